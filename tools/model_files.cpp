/*
 * Moves a geometry model between its JSON and buffer files and the library's object. Loading reads
 * both files, parses the text, then hands tree and bytes to LoadModel; saving goes through
 * SaveModel, which only fills strings, and WriteStoredModel, which puts them on disk. Failures
 * become ToolError, with the library's own message where it gives one.
 */
#include "model_files.h"

#include <climits>

#include "common.h"
#include "json_emitter.h"
#include "json_util.h"

namespace tarnwick_tool {

namespace {

using TarnwickLib::CHCGeoModel;
using TarnwickLib::CHCObjPtr;
using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;

}  // namespace

std::string ErrorText(const TarnwickLib::CHCObject& object) {
  const char* message = object.GetErrorMsg();
  std::string text = message != nullptr ? message : "";
  // With no message the numeric code is shown, so the text is never empty.
  if (text.empty()) text = "error " + std::to_string(static_cast<int>(object.GetErrorCode()));
  return ToUtf8(text);
}

CHCObjPtr<CHCGeoModel> LoadModel(CMyJsonObj* json, const std::string& buffer, const std::string& where) {
  // LoadFromJson takes the length as an int, so a larger size must be refused before the cast
  // below.
  if (buffer.size() > static_cast<std::size_t>(INT_MAX)) {
    throw ToolError(where + "the buffer has more than 2^31-1 bytes");
  }
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  if (!model->LoadFromJson(json, buffer.data(), static_cast<int>(buffer.size()))) {
    throw ToolError(where + ErrorText(*model));
  }
  return model;
}

void LoadStoredModel(const std::string& stem, StoredModel* out) {
  std::string jsonPath = stem + ".json";
  std::string text = ReadFile(jsonPath);
  out->buffer = ReadFile(stem + ".bin");
  out->json.reset(new CMyJsonObj);
  std::string error;
  if (!LoadJsonText(jsonPath, text, out->json.get(), &error)) throw ToolError(error);
  out->model = LoadModel(out->json.get(), out->buffer, Where(jsonPath, 0));
}

void SaveModel(const CHCGeoModel& model, std::string* text, std::string* buffer) {
  CMyJsonObj json;
  void* data = nullptr;
  int length = 0;
  if (!model.SaveToJson(&json, data, length)) throw ToolError("the model cannot be packed into one buffer");
  unsigned char* bytes = static_cast<unsigned char*>(data);
  buffer->assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  // The caller owns the buffer SaveToJson hands back. It is freed as unsigned char, since deleting
  // through a void pointer is undefined, and only after the copy.
  delete[] bytes;
  CHCString out = json.CreateJson(true);
  text->assign(static_cast<const char*>(out), static_cast<std::size_t>(out.GetLength()));
}

void WriteStoredModel(const std::string& stem, const std::string& text, const std::string& buffer) {
  WriteFile(stem + ".json", text.data(), text.size());
  WriteFile(stem + ".bin", buffer.data(), buffer.size());
}

}  // namespace tarnwick_tool
