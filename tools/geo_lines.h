// Coordinate lines as users of stream conversion tools write them:
// coordinates separated by blanks or by one comma, '#' comments, blank lines.
//
// A coordinate is a decimal number (`-33.5`, `6.4e6`) or an angle in
// degrees, minutes and seconds: `117d30'15"E`, `-39d54.45'`, `N39:54:27`,
// `117.5E`. The marks are d or ° for degrees, ' or ′ for minutes, " or ″ or ''
// for seconds, or ':' between the parts; a last part without a mark is the
// unit after the one before it (`117d30` is 117d30'). Degrees come first, the
// parts in order, only the last with a fraction, minutes and seconds below 60.
// A sign or one hemisphere letter (N, S, E, W, either case, before or after)
// gives the direction; S and W are negative.
#ifndef TARNWICK_TOOLS_GEO_LINES_H_
#define TARNWICK_TOOLS_GEO_LINES_H_

#include <string>
#include <vector>

#include "tarnwick/geodesy.h"

namespace tarnwick_tool {

struct Coordinate {
  std::string text;     // as written, for messages
  double value = 0;     // the number, or the angle in degrees
  bool angle = false;   // written with angle marks or a hemisphere letter
  char hemisphere = 0;  // 'N', 'S', 'E' or 'W' when a letter was given
};

struct CoordinateLine {
  bool passThrough = false;             // blank or comment-only: print it unchanged
  std::vector<Coordinate> coordinates;  // in order
  std::string comment;                  // a trailing "# ..." of a data line, or ""
  std::string error;                    // why the line is bad, or ""
};

// Splits one line (without its newline).
CoordinateLine ParseCoordinateLine(const std::string& line);

// The coordinates as plain numbers (metres, or a,invf): false with `error`
// set when one is written as an angle.
bool PlainNumbers(const std::vector<Coordinate>& coordinates, std::vector<double>* numbers,
                  std::string* error);

// LON LAT followed by plain numbers. Hemisphere letters must fit the place:
// a latitude letter on the first and a longitude letter on the second
// coordinate swap the two (`39d54'N 117d30'E`); any other misplaced letter is
// an error.
bool LonLatNumbers(const std::vector<Coordinate>& coordinates, std::vector<double>* numbers,
                   std::string* error);

// `value` with `digits` digits after the point; zero never prints as "-0".
std::string FormatFixed(double value, int digits);

// A ready-made ellipsoid by name (any case), or "a,invf". Throws UsageError.
TarnwickLib::CGeoCoordinateSystem ChooseEllipsoid(const std::string& text);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_GEO_LINES_H_
