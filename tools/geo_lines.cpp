#include "geo_lines.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tarnwick_tool {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips digits from `*i`; how many there were.
std::size_t SkipDigits(const std::string& t, std::size_t* i) {
  std::size_t start = *i;
  while (*i < t.size() && IsDigit(t[*i])) ++*i;
  return *i - start;
}

// A decimal number as the whole of `text`: sign, digits with an optional
// point, an optional exponent. Hexadecimal, "inf" and "nan", which strtod
// would take, are no coordinates.
bool ReadDecimal(const std::string& text, double* value) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = SkipDigits(text, &i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits += SkipDigits(text, &i);
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (SkipDigits(text, &i) == 0) return false;
  }
  if (i != text.size()) return false;
  *value = std::strtod(text.c_str(), nullptr);
  return std::isfinite(*value);
}

char HemisphereLetter(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return (c == 'N' || c == 'S' || c == 'E' || c == 'W') ? c : 0;
}
bool IsLatitudeLetter(char c) { return c == 'N' || c == 'S'; }
bool IsLongitudeLetter(char c) { return c == 'E' || c == 'W'; }

const int kNoMark = -1;
const int kNextUnit = 3;  // ':' between parts

// The unit of the mark at `*i` (0 degrees, 1 minutes, 2 seconds, kNextUnit
// for ':'), moving past it; kNoMark when there is none.
int ReadMark(const std::string& t, std::size_t* i) {
  static const struct {
    const char* text;
    int unit;
  } kMarks[] = {{"d", 0},  {"D", 0},         {"\xC2\xB0", 0},     {"''", 2},          {"'", 1},
                {"\"", 2}, {":", kNextUnit}, {"\xE2\x80\xB2", 1}, {"\xE2\x80\xB3", 2}};
  for (const auto& mark : kMarks) {
    std::size_t length = std::strlen(mark.text);
    if (t.compare(*i, length, mark.text) == 0) {
      *i += length;
      return mark.unit;
    }
  }
  return kNoMark;
}

// Reads `text` as an angle (see the header); "" on success, else the reason.
std::string ReadAngle(const std::string& text, Coordinate* c) {
  const std::string malformed = "not a number: '" + text + "'";
  std::size_t i = 0;
  bool hasSign = i < text.size() && (text[i] == '+' || text[i] == '-');
  bool negative = hasSign && text[i] == '-';
  if (hasSign) ++i;
  char hemisphere = i < text.size() ? HemisphereLetter(text[i]) : 0;
  if (hemisphere != 0) ++i;
  static const double kPerDegree[] = {1, 60, 3600};
  double degrees = 0;
  int last = -1;  // the unit of the part before
  bool fraction = false;
  while (i < text.size() && (IsDigit(text[i]) || text[i] == '.')) {
    if (fraction) return malformed;  // only the last part has a fraction
    std::size_t start = i;
    std::size_t digits = SkipDigits(text, &i);
    if (i < text.size() && text[i] == '.') {
      ++i;
      fraction = true;
      digits += SkipDigits(text, &i);
    }
    if (digits == 0) return malformed;
    double part = std::strtod(text.substr(start, i - start).c_str(), nullptr);
    int mark = ReadMark(text, &i);
    int unit = (mark == kNoMark || mark == kNextUnit) ? last + 1 : mark;
    // Degrees first, then the smaller parts in order.
    if ((last < 0 && unit != 0) || unit <= last || unit > 2) return malformed;
    if (unit > 0 && part >= 60) return "minutes and seconds must be below 60: '" + text + "'";
    degrees += part / kPerDegree[unit];
    last = unit;
    if (mark == kNoMark) break;  // an unmarked part is the last
  }
  if (last < 0) return malformed;
  if (hemisphere == 0 && i < text.size() && HemisphereLetter(text[i]) != 0) {
    hemisphere = HemisphereLetter(text[i++]);
  }
  // Thousands of digits make an infinite angle.
  if (i != text.size() || (hasSign && hemisphere != 0) || !std::isfinite(degrees)) return malformed;
  if (hemisphere == 'S' || hemisphere == 'W') negative = true;
  c->value = negative ? -degrees : degrees;
  c->angle = true;
  c->hemisphere = hemisphere;
  return "";
}

// One coordinate as written; "" on success, else the reason.
std::string ReadCoordinate(const std::string& text, Coordinate* c) {
  c->text = text;
  if (ReadDecimal(text, &c->value)) return "";
  return ReadAngle(text, c);
}

}  // namespace

CoordinateLine ParseCoordinateLine(const std::string& line) {
  CoordinateLine result;
  std::size_t hash = line.find('#');
  std::string data = line.substr(0, hash);
  if (hash != std::string::npos) result.comment = line.substr(hash);
  const char* const kEmptyField = "a comma needs a coordinate on each side";
  bool afterComma = false;
  std::size_t i = 0;
  while (i < data.size()) {
    if (IsBlank(data[i])) {
      ++i;
      continue;
    }
    if (data[i] == ',') {
      // "117,,39" and "117,39," miss a coordinate; they are not (117, 39).
      if (result.coordinates.empty() || afterComma) {
        result.error = kEmptyField;
        return result;
      }
      afterComma = true;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < data.size() && !IsBlank(data[end]) && data[end] != ',') ++end;
    Coordinate c;
    result.error = ReadCoordinate(data.substr(i, end - i), &c);
    if (!result.error.empty()) return result;
    result.coordinates.push_back(c);
    afterComma = false;
    i = end;
  }
  if (afterComma) result.error = kEmptyField;
  result.passThrough = result.error.empty() && result.coordinates.empty();
  return result;
}

bool PlainNumbers(const std::vector<Coordinate>& coordinates, std::vector<double>* numbers,
                  std::string* error) {
  numbers->clear();
  for (const Coordinate& c : coordinates) {
    if (c.angle) {
      *error = "an angle where a number is expected: '" + c.text + "'";
      return false;
    }
    numbers->push_back(c.value);
  }
  return true;
}

bool LonLatNumbers(const std::vector<Coordinate>& coordinates, std::vector<double>* numbers,
                   std::string* error) {
  std::vector<Coordinate> c = coordinates;
  if (c.size() >= 2 && IsLatitudeLetter(c[0].hemisphere) && IsLongitudeLetter(c[1].hemisphere)) {
    std::swap(c[0], c[1]);
  }
  numbers->clear();
  for (std::size_t i = 0; i < c.size(); ++i) {
    bool fits = i == 0   ? !IsLatitudeLetter(c[i].hemisphere)
                : i == 1 ? !IsLongitudeLetter(c[i].hemisphere)
                         : !c[i].angle;
    if (!fits) {
      *error = std::string(i < 2 && c[i].hemisphere != 0 ? "hemisphere letter out of place"
                                                         : "an angle where a number is expected") +
               ": '" + c[i].text + "'";
      return false;
    }
    numbers->push_back(c[i].value);
  }
  return true;
}

std::string FormatFixed(double value, int digits) {
  if (value == 0) value = 0;  // -0 becomes +0
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  std::string out = text;
  // A value that rounds to zero prints without its sign.
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

}  // namespace tarnwick_tool
