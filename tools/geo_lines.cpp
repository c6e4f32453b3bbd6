#include "geo_lines.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarnwick_tool {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == ','; }

}  // namespace

CoordinateLine ParseCoordinateLine(const std::string& line) {
  CoordinateLine result;
  std::size_t hash = line.find('#');
  std::string data = line.substr(0, hash);
  if (hash != std::string::npos) result.comment = line.substr(hash);
  std::size_t i = 0;
  while (i < data.size()) {
    if (IsSeparator(data[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < data.size() && !IsSeparator(data[end])) ++end;
    std::string token = data.substr(i, end - i);
    char* stop = nullptr;
    double value = std::strtod(token.c_str(), &stop);
    if (stop == token.c_str() || *stop != '\0' || !std::isfinite(value)) {
      result.error = "not a number: '" + token + "'";
      return result;
    }
    result.numbers.push_back(value);
    i = end;
  }
  result.passThrough = result.numbers.empty();
  return result;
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
