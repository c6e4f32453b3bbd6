// A writer of standard JSON (RFC 8259) for the files other programs read:
// strings escaped, numbers in the shortest form that reads back exactly.
// The library's own dialect writer is for the stored form; glTF readers
// expect the standard.
#ifndef TARNWICK_TOOLS_JSON_EMITTER_H_
#define TARNWICK_TOOLS_JSON_EMITTER_H_

#include <string>
#include <vector>

namespace tarnwick_tool {

class JsonEmitter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The key of the next member of the current object.
  void Key(const std::string& key);
  // Text in UTF-8; text that is not UTF-8 is taken as GBK and converted.
  void String(const std::string& text);
  // Throws ToolError for NaN and infinities, which JSON cannot hold.
  void Number(double value);
  void Bool(bool value);

  // Shorthands for a member.
  void Member(const std::string& key, const std::string& text);
  void Member(const std::string& key, double value);
  void NumberArray(const std::string& key, const double* values, int count);
  void StringArray(const std::string& key, const std::vector<std::string>& items);

  const std::string& Text() const { return out_; }

 private:
  void BeforeValue();
  std::string out_;
  std::vector<bool> first_;  // per open container: no value written yet
  bool afterKey_ = false;
};

// `text` in UTF-8: unchanged when it is valid UTF-8, else converted from GBK.
std::string ToUtf8(const std::string& text);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_JSON_EMITTER_H_
