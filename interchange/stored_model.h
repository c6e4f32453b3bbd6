// The library's stored form of a geometry model on disk: STEM.json, the scene
// description as the library's writer formats it, and STEM.bin, the packed
// buffer. This is the one place where the library's own JSON dialect is
// read and written; every interchange file goes through a standard reader.
#ifndef TARNWICK_INTERCHANGE_STORED_MODEL_H_
#define TARNWICK_INTERCHANGE_STORED_MODEL_H_

#include <memory>
#include <string>

#include "tarnwick/core.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

namespace tarnwick_interchange {

struct StoredModel {
  TarnwickLib::CHCObjPtr<TarnwickLib::CHCGeoModel> model;
  std::unique_ptr<TarnwickLib::CMyJsonObj> json;  // the scene description as read
  std::string buffer;                             // the packed buffer as read
};

// Reads STEM.json and STEM.bin and loads them with LoadFromJson. Throws
// Error naming the file, or the model's own message.
void LoadStoredModel(const std::string& stem, StoredModel* out);
// Loads the stored form from memory: `text` in the library's dialect and
// `buffer`; `name` names the text in messages. Throws Error.
void LoadStoredModelText(const std::string& text, const std::string& buffer,
                         const std::string& name, StoredModel* out);

// Loads `json` with `buffer` into a new model; throws Error with the model's
// message after `where` when the library refuses them.
TarnwickLib::CHCObjPtr<TarnwickLib::CHCGeoModel> LoadModel(TarnwickLib::CMyJsonObj* json,
                                                           const std::string& buffer,
                                                           const std::string& where);

// The stored form of `model`: the formatted scene description and the packed
// buffer. Throws Error when the model cannot be saved.
void SaveModel(const TarnwickLib::CHCGeoModel& model, std::string* text, std::string* buffer);

// Writes STEM.json and STEM.bin.
void WriteStoredModel(const std::string& stem, const std::string& text, const std::string& buffer);

// An object's error message as UTF-8 (the library writes its messages in
// GBK).
std::string ErrorText(const TarnwickLib::CHCObject& object);

// The library's reader on `text`; on failure false with `error` set to
// "WHERE[:LINE]: message" (`path` names the file). A NUL byte fails too: the
// reader would stop there and leave the rest unread.
bool LoadDialectText(const std::string& path, const std::string& text,
                     TarnwickLib::CMyJsonObj* json, std::string* error);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_STORED_MODEL_H_
