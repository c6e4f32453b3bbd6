// The library's stored form of a geometry model on disk: STEM.json, the scene
// description as the library's writer formats it, and STEM.bin, the packed
// buffer.
#ifndef TARNWICK_TOOLS_MODEL_FILES_H_
#define TARNWICK_TOOLS_MODEL_FILES_H_

#include <memory>
#include <string>

#include "tarnwick/core.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

namespace tarnwick_tool {

struct StoredModel {
  TarnwickLib::CHCObjPtr<TarnwickLib::CHCGeoModel> model;
  std::unique_ptr<TarnwickLib::CMyJsonObj> json;  // the scene description as read
  std::string buffer;                             // the packed buffer as read
};

// Reads STEM.json and STEM.bin and loads them with LoadFromJson. Throws
// ToolError naming the file, or the model's own message.
void LoadStoredModel(const std::string& stem, StoredModel* out);

// Loads `json` with `buffer` into a new model; throws ToolError with the
// model's message after `where` when the library refuses them.
TarnwickLib::CHCObjPtr<TarnwickLib::CHCGeoModel> LoadModel(TarnwickLib::CMyJsonObj* json, const std::string& buffer,
                                                           const std::string& where);

// The stored form of `model`: the formatted scene description and the packed
// buffer. Throws ToolError when the model cannot be saved.
void SaveModel(const TarnwickLib::CHCGeoModel& model, std::string* text, std::string* buffer);

// Writes STEM.json and STEM.bin.
void WriteStoredModel(const std::string& stem, const std::string& text, const std::string& buffer);

// An object's error message for a UTF-8 terminal: the library writes its
// messages in GBK, so they are converted when they are not UTF-8 already.
std::string ErrorText(const TarnwickLib::CHCObject& object);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_MODEL_FILES_H_
