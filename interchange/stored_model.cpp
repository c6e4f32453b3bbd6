/*
 * Reads and writes a geometry model as a pair of files, a scene description and a packed buffer,
 * through the library's own JSON reader and writer. Loading goes from text to the dialect reader,
 * then to LoadModel, which hands the parsed tree and the buffer to a new model; saving runs the
 * other way. Failures become Error exceptions with the file's name in front, and much of the code
 * serves to turn the reader's message into a line number.
 */
#include "interchange/stored_model.h"

#include <climits>

#include "interchange/error.h"
#include "interchange/files.h"
#include "interchange/text.h"

namespace tarnwick_interchange {

namespace {

using TarnwickLib::CHCGeoModel;
using TarnwickLib::CHCObjPtr;
using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;

// The reader's messages end in an excerpt of at most this many bytes of the
// text, taken where the fault lies.
const std::size_t kExcerptBytes = 50;

int LineOf(const std::string& text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  int line = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

// A line of 0 means that the place is unknown, and leaves the number out.
std::string Where(const std::string& path, int line) {
  std::string where = DisplayName(path);
  if (line > 0) where += ":" + std::to_string(line);
  return where + ": ";
}

// Where in `text` the reader's message points: the line of its excerpt, or 0
// when that cannot be told. A short excerpt ran into the end of the text, so
// its place is fixed; a full one is placed only when it occurs exactly once.
int LineOfFault(const std::string& text, const std::string& message) {
  // This message carries no excerpt. The fault is the first character that is not white space, or
  // the end of the text when there is none.
  if (message == "Can't find {") {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    return LineOf(text, first == std::string::npos ? text.size() : first);
  }
  std::size_t colon = message.find(": ");
  if (colon == std::string::npos) return 0;
  std::string excerpt = message.substr(colon + 2);
  // With 120 bytes of text and an excerpt of 20, the place can only be offset 100. The comparison
  // confirms it, so a message whose tail is not an excerpt gives 0 instead of a wrong line.
  if (excerpt.size() < kExcerptBytes) {
    if (excerpt.size() > text.size()) return 0;
    std::size_t at = text.size() - excerpt.size();
    return text.compare(at, excerpt.size(), excerpt) == 0 ? LineOf(text, at) : 0;
  }
  std::size_t at = text.find(excerpt);
  // The second search starts one byte on, so that overlapping repeats count as well.
  if (at == std::string::npos || text.find(excerpt, at + 1) != std::string::npos) return 0;
  return LineOf(text, at);
}

}  // namespace

bool LoadDialectText(const std::string& path, const std::string& text, CMyJsonObj* json,
                     std::string* error) {
  std::size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    *error = Where(path, LineOf(text, nul)) + "NUL byte in the text";
    return false;
  }
  if (json->Load(text.c_str())) return true;
  std::string message = static_cast<const char*>(json->GetErrMsg());
  if (message.empty()) message = "not a complete JSON object";
  *error = Where(path, LineOfFault(text, message)) + message;
  return false;
}

// The model is loaded from the copies held in `out`, not from the arguments, which may go away
// after the call. When this throws, `out` may already have its new buffer and tree but still its
// former model.
void LoadStoredModelText(const std::string& text, const std::string& buffer,
                         const std::string& name, StoredModel* out) {
  out->buffer = buffer;
  out->json.reset(new CMyJsonObj);
  std::string error;
  if (!LoadDialectText(name, text, out->json.get(), &error)) throw Error(error);
  out->model = LoadModel(out->json.get(), out->buffer, DisplayName(name) + ": ");
}

// A null or empty message falls back to the numeric code, so the caller always has something to
// show.
std::string ErrorText(const TarnwickLib::CHCObject& object) {
  const char* message = object.GetErrorMsg();
  std::string text = message != nullptr ? message : "";
  if (text.empty()) text = "error " + std::to_string(static_cast<int>(object.GetErrorCode()));
  return CodePageToUtf8(text);
}

CHCObjPtr<CHCGeoModel> LoadModel(CMyJsonObj* json, const std::string& buffer,
                                 const std::string& where) {
  // The library takes the length as an int; a larger size would not survive the cast below.
  if (buffer.size() > static_cast<std::size_t>(INT_MAX)) {
    throw Error(where + "the buffer has more than 2^31-1 bytes");
  }
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  if (!model->LoadFromJson(json, buffer.data(), static_cast<int>(buffer.size()))) {
    throw Error(where + ErrorText(*model));
  }
  return model;
}

void LoadStoredModel(const std::string& stem, StoredModel* out) {
  std::string jsonPath = stem + ".json";
  std::string text = ReadFile(jsonPath);
  out->buffer = ReadFile(stem + ".bin");
  out->json.reset(new CMyJsonObj);
  std::string error;
  if (!LoadDialectText(jsonPath, text, out->json.get(), &error)) throw Error(error);
  out->model = LoadModel(out->json.get(), out->buffer, DisplayName(jsonPath) + ": ");
}

// `text` and `buffer` are assigned only after the library has packed the model, so a refusal
// leaves both as they were.
void SaveModel(const CHCGeoModel& model, std::string* text, std::string* buffer) {
  CMyJsonObj json;
  void* data = nullptr;
  int length = 0;
  if (!model.SaveToJson(&json, data, length))
    throw Error("the model cannot be packed into one buffer");
  unsigned char* bytes = static_cast<unsigned char*>(data);
  buffer->assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  // The library hands over the array, so it is copied first and then released here, as the
  // unsigned char array it is cast to.
  delete[] bytes;
  CHCString out = json.CreateJson(true);
  text->assign(static_cast<const char*>(out), static_cast<std::size_t>(out.GetLength()));
}

void WriteStoredModel(const std::string& stem, const std::string& text, const std::string& buffer) {
  WriteFile(stem + ".json", text.data(), text.size());
  WriteFile(stem + ".bin", buffer.data(), buffer.size());
}

}  // namespace tarnwick_interchange
