// The writer of CMyJsonObj::CreateJson.
#ifndef TARNWICK_JSON_WRITER_H_
#define TARNWICK_JSON_WRITER_H_

#include "json/record.h"

namespace TarnwickLib {
namespace json {

// The object text of `object` at the empty indentation, compact or formatted.
CHCString WriteObjectText(const CMyJsonObjRecord* object, bool formatted);

}  // namespace json
}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_WRITER_H_
