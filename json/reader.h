// The reader of CMyJsonObj::Load.
#ifndef TARNWICK_JSON_READER_H_
#define TARNWICK_JSON_READER_H_

#include "json/record.h"

namespace TarnwickLib {
namespace json {

// Reads the object text at the start of `text` (after blanks) into `into`,
// an object without members, taking every value, list and text from
// `arena`, which `into` owns. On failure returns false and sets *message;
// what was read stays in the arena. A null text fails as a text without an
// object.
bool ReadObjectText(const char* text, Arena* arena, CMyJsonObj* into, CHCString* message);

}  // namespace json
}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_READER_H_
