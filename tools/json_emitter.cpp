/*
 * Builds JSON text in one string as calls arrive, and converts strings to UTF-8 on the way. Commas
 * are not the caller's concern: values and keys pass through BeforeValue, which reads the first_
 * stack and the afterKey_ flag to decide whether one is due. Begin and End calls must pair up,
 * since End pops the entry that Begin pushed.
 */
#include "json_emitter.h"

#include <iconv.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common.h"

namespace tarnwick_tool {

namespace {

// The lead byte gives the sequence length and the rest must have the form 10xxxxxx. The GBK pair
// C4 E3 fails: C4 announces two bytes, but E3 >> 6 is 3, not 2.
bool IsUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    }
    i += n;
  }
  return true;
}

}  // namespace

std::string ToUtf8(const std::string& text) {
  if (IsUtf8(text)) return text;
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  // A GBK character of one or two bytes becomes at most three in UTF-8, so three times the input
  // size is enough.
  std::string out(text.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* to = &out[0];
  std::size_t outLeft = out.size();
  std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  // Input that iconv rejects comes back unchanged, not half converted.
  if (done == static_cast<std::size_t>(-1)) return text;
  out.resize(out.size() - outLeft);
  return out;
}

void JsonEmitter::BeforeValue() {
  // A value right after its key takes no comma, because the key already wrote the one between
  // members. Two members a and b thus give {"a":1,"b":2}.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
}

void JsonEmitter::BeginObject() {
  BeforeValue();
  out_ += '{';
  first_.push_back(true);
}

void JsonEmitter::EndObject() {
  out_ += '}';
  first_.pop_back();
}

void JsonEmitter::BeginArray() {
  BeforeValue();
  out_ += '[';
  first_.push_back(true);
}

void JsonEmitter::EndArray() {
  out_ += ']';
  first_.pop_back();
}

void JsonEmitter::Key(const std::string& key) {
  String(key);
  out_ += ':';
  afterKey_ = true;
}

void JsonEmitter::String(const std::string& text) {
  BeforeValue();
  out_ += '"';
  for (char ch : ToUtf8(text)) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += ch;
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out_ += escape;
    } else {
      out_ += ch;
    }
  }
  out_ += '"';
}

void JsonEmitter::Number(double value) {
  // Tested before BeforeValue, so a throw leaves the text and comma state as they were.
  if (!std::isfinite(value)) throw ToolError("a value that is not finite cannot be written to JSON");
  BeforeValue();
  char text[40];
  if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0) {
    // Whole numbers below 2^53 print without exponent or point; the test against 0 turns negative
    // zero into plain 0.
    std::snprintf(text, sizeof text, "%.0f", value == 0 ? 0.0 : value);
  } else {
    // The shortest of %.15g .. %.17g that reads back as the same double.
    for (int digits = 15; digits <= 17; ++digits) {
      // 0.1 passes at 15 digits, while 0.1 + 0.2 needs 17: 0.30000000000000004.
      std::snprintf(text, sizeof text, "%.*g", digits, value);
      if (std::strtod(text, nullptr) == value) break;
    }
  }
  out_ += text;
}

void JsonEmitter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonEmitter::Member(const std::string& key, const std::string& text) {
  Key(key);
  String(text);
}

void JsonEmitter::Member(const std::string& key, double value) {
  Key(key);
  Number(value);
}

void JsonEmitter::NumberArray(const std::string& key, const double* values, int count) {
  Key(key);
  BeginArray();
  for (int i = 0; i < count; ++i) Number(values[i]);
  EndArray();
}

void JsonEmitter::StringArray(const std::string& key, const std::vector<std::string>& items) {
  Key(key);
  BeginArray();
  for (const std::string& item : items) String(item);
  EndArray();
}

}  // namespace tarnwick_tool
