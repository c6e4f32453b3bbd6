// Standard JSON read with a bound on its nesting. The JSON library parses
// with a stack of its own, but copying, comparing and writing a value recurse
// once per level: a few hundred kilobytes of '[' in a downloaded file would
// end the process on a stack overflow far from the parse. No glTF asset or
// tile table nests anywhere near the bound.
#ifndef TARNWICK_INTERCHANGE_JSON_DEPTH_H_
#define TARNWICK_INTERCHANGE_JSON_DEPTH_H_

#include <nlohmann/json.hpp>

namespace tarnwick_interchange {

const int kMaxJsonDepth = 512;

// Parses [first, last) as nlohmann::ordered_json::parse does; arrays and
// objects nested deeper than kMaxJsonDepth are left out and `*tooDeep` set.
template <typename Iterator>
nlohmann::ordered_json ParseDepthBounded(Iterator first, Iterator last, bool allowExceptions,
                                         bool* tooDeep) {
  using Json = nlohmann::ordered_json;
  *tooDeep = false;
  return Json::parse(
      first, last,
      [tooDeep](int depth, Json::parse_event_t event, Json&) {
        bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= kMaxJsonDepth) *tooDeep = true;
        return !(opens && depth >= kMaxJsonDepth);
      },
      allowExceptions);
}

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_JSON_DEPTH_H_
