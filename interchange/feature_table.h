// 3D Tiles feature and batch tables: a JSON header whose members are either
// values (arrays, or one global value) or references into the binary body
// ({"byteOffset": N, "componentType": "FLOAT", "type": "VEC3"}).
#ifndef TARNWICK_INTERCHANGE_FEATURE_TABLE_H_
#define TARNWICK_INTERCHANGE_FEATURE_TABLE_H_

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tarnwick_interchange {

struct Table {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  std::string binary;
};

// Reads the JSON header (a leading BOM and trailing blanks or NULs allowed;
// empty text gives an empty object). False with `error` set when it is not
// a JSON object.
bool ParseTable(const std::string& jsonText, const std::string& binary, Table* table,
                std::string* error);

// The property `name` of `count` elements of `components` numbers each, as
// doubles: a JSON array of count x components numbers, or a binary
// reference whose componentType (else `defaultComponentType`, such as
// "FLOAT") names the stored type. False when the property is absent
// (`error` empty) or broken (`error` set: past the body, wrong length,
// unknown type).
bool ReadProperty(const Table& table, const std::string& name, std::size_t count, int components,
                  const std::string& defaultComponentType, std::vector<double>* values,
                  std::string* error);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_FEATURE_TABLE_H_
