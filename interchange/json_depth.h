// Standard JSON read with a bound on its nesting, in time linear in its size.
//
// The JSON library parses with a stack of its own, but copying, comparing
// and writing a value recurse once per level: a few hundred kilobytes of '['
// in a downloaded file would end the process on a stack overflow far from
// the parse. No glTF asset or tile table nests anywhere near the bound.
//
// The library's own parse into an ordered_json looks up every member of an
// object among those before it, so an object of n members (the nodes of a
// glTF 1.0 file) took n^2 / 2 comparisons: 100,000 nodes, a 1.2 MB file,
// took 8 seconds. Here each object keeps an index of its members while it
// is read. A member named twice keeps its first place and its last value,
// as the library's parse does.
#ifndef TARNWICK_INTERCHANGE_JSON_DEPTH_H_
#define TARNWICK_INTERCHANGE_JSON_DEPTH_H_

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarnwick_interchange {

const int kMaxJsonDepth = 512;

namespace json_depth_detail {

using Json = nlohmann::ordered_json;

class Builder : public nlohmann::json_sax<Json> {
 public:
  Builder(bool allowExceptions, bool* tooDeep)
      : allowExceptions_(allowExceptions), tooDeep_(tooDeep) {}

  Json& result() { return root_; }
  bool failed() const { return failed_; }

  bool null() override { return Add(Json()); }
  bool boolean(bool v) override { return Add(Json(v)); }
  bool number_integer(number_integer_t v) override { return Add(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Add(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Add(Json(v)); }
  bool string(string_t& v) override { return Add(Json(std::move(v))); }
  bool binary(binary_t&) override { return false; }  // JSON text has none
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    failed_ = true;
    // Thrown on as the library's parse throws them: callers tell the kinds.
    if (allowExceptions_) {
      if (const auto* syntax = dynamic_cast<const Json::parse_error*>(&e)) throw *syntax;
      if (const auto* range = dynamic_cast<const Json::out_of_range*>(&e)) throw *range;
    }
    return false;
  }

 private:
  struct Container {
    Json* value;
    std::unordered_map<std::string, std::size_t> members;  // objects: name -> place
  };

  // Places `value` in the open container (or as the whole text); returns
  // where it now lives.
  Json* Place(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Container& top = open_.back();
    if (top.value->is_array()) {
      top.value->get_ref<Json::array_t&>().push_back(std::move(value));
      return &top.value->get_ref<Json::array_t&>().back();
    }
    Json::object_t& members = top.value->get_ref<Json::object_t&>();
    auto known = top.members.find(key_);
    if (known != top.members.end()) {
      Json& member = (members.begin() + static_cast<std::ptrdiff_t>(known->second))->second;
      member = std::move(value);
      return &member;
    }
    top.members.emplace(key_, members.size());
    members.emplace_back(std::move(key_), std::move(value));
    return &members.back().second;
  }

  bool Add(Json&& value) {
    Place(std::move(value));
    return true;
  }

  bool Open(Json&& container) {
    if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      *tooDeep_ = true;
      failed_ = true;
      return false;
    }
    Json* placed = Place(std::move(container));
    open_.push_back(Container{placed, {}});
    return true;
  }

  bool Close() {
    open_.pop_back();
    return true;
  }

  bool allowExceptions_;
  bool* tooDeep_;
  bool failed_ = false;
  Json root_;
  std::vector<Container> open_;
  std::string key_;
};

}  // namespace json_depth_detail

// Parses [first, last) as nlohmann::ordered_json::parse does (throwing its
// parse_error or out_of_range when `allowExceptions`, else giving a
// discarded value); text nested deeper than kMaxJsonDepth sets `*tooDeep`
// and gives a discarded value.
template <typename Iterator>
nlohmann::ordered_json ParseDepthBounded(Iterator first, Iterator last, bool allowExceptions,
                                         bool* tooDeep) {
  *tooDeep = false;
  json_depth_detail::Builder builder(allowExceptions, tooDeep);
  bool ok = nlohmann::ordered_json::sax_parse(first, last, &builder);
  if (!ok || builder.failed())
    return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
  return std::move(builder.result());
}

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_JSON_DEPTH_H_
