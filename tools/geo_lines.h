// Coordinate lines as users of stream conversion tools write them: numbers
// separated by blanks or commas, '#' comments, blank lines.
#ifndef TARNWICK_TOOLS_GEO_LINES_H_
#define TARNWICK_TOOLS_GEO_LINES_H_

#include <string>
#include <vector>

#include "tarnwick/geodesy.h"

namespace tarnwick_tool {

struct CoordinateLine {
  bool passThrough = false;     // blank or comment-only: print it unchanged
  std::vector<double> numbers;  // the coordinates, in order
  std::string comment;          // a trailing "# ..." of a data line, or ""
  std::string error;            // why the line is bad, or ""
};

// Splits one line (without its newline). Every number must be a complete
// finite decimal number.
CoordinateLine ParseCoordinateLine(const std::string& line);

// `value` with `digits` digits after the point; zero never prints as "-0".
std::string FormatFixed(double value, int digits);

// A ready-made ellipsoid by name (any case), or "a,invf". Throws UsageError.
TarnwickLib::CGeoCoordinateSystem ChooseEllipsoid(const std::string& text);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_GEO_LINES_H_
