/*
 * Turns a tile table's JSON text and binary body into a Table, then reads single properties out of
 * it as doubles. ParseTable has to succeed first, as ReadProperty looks names up in the parsed
 * object. Both report trouble through `error` and do not throw for malformed JSON or bad
 * references.
 */
#include "interchange/feature_table.h"

#include "interchange/gltf_tables.h"

namespace tarnwick_interchange {

namespace {

// The set is built with an explicit length because its last character is a NUL, which would
// otherwise end it. For a text of only a BOM and blanks, the last kept byte is 2 and start is 3,
// so the result is empty.
std::string WithoutBomAndPadding(const std::string& text) {
  std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  std::size_t end = text.find_last_not_of(std::string(" \t\r\n\0", 5));
  if (end == std::string::npos || end < start) return "";
  return text.substr(start, end + 1 - start);
}

}  // namespace

bool ParseTable(const std::string& jsonText, const std::string& binary, Table* table,
                std::string* error) {
  std::string text = WithoutBomAndPadding(jsonText);
  table->binary = binary;
  if (text.empty()) {
    table->json = nlohmann::ordered_json::object();
    return true;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
  table->json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (table->json.is_discarded() || !table->json.is_object()) {
    *error = "the table is not a JSON object";
    return false;
  }
  return true;
}

bool ReadProperty(const Table& table, const std::string& name, std::size_t count, int components,
                  const std::string& defaultComponentType, std::vector<double>* values,
                  std::string* error) {
  // Cleared first, because an empty `error` with a false result is how the caller knows the
  // property is absent.
  error->clear();
  values->clear();
  auto found = table.json.find(name);
  if (found == table.json.end()) return false;
  const nlohmann::ordered_json& p = *found;
  // Elements are at most what the body or the JSON could hold, so this
  // bound keeps a hostile count from allocating without end.
  const std::uint64_t want =
      static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(components);
  if (p.is_array()) {
    if (p.size() != want) {
      *error = name + " holds " + std::to_string(p.size()) + " numbers, " + std::to_string(want) +
               " expected";
      return false;
    }
    // If a value is not a number, those before it stay in `values`, so use them only when the
    // result is true.
    for (const nlohmann::ordered_json& v : p) {
      if (!v.is_number()) {
        *error = name + " holds a value that is not a number";
        return false;
      }
      values->push_back(v.get<double>());
    }
    return true;
  }
  // A bare number is refused here too, even when one value is wanted. Negative or fractional
  // offsets fail the unsigned test.
  if (!p.is_object() || !p.contains("byteOffset") || !p["byteOffset"].is_number_unsigned()) {
    *error = name + " is neither an array nor a reference into the binary body";
    return false;
  }
  std::string typeName = defaultComponentType;
  if (p.contains("componentType")) {
    if (!p["componentType"].is_string()) {
      *error = name + ": componentType is not a name";
      return false;
    }
    typeName = p["componentType"].get<std::string>();
  }
  int type = ComponentTypeOfTableName(typeName);
  if (type == 0) {
    *error = name + ": unknown componentType " + typeName;
    return false;
  }
  std::uint64_t offset = p["byteOffset"].get<std::uint64_t>();
  std::uint64_t bytes = static_cast<std::uint64_t>(ComponentBytes(type));
  // The offset is tested first so the subtraction cannot wrap, and dividing avoids overflow in
  // want * bytes. With a 40-byte body, offset 8 and 4-byte components, 8 numbers fit: two VEC3
  // pass, three are refused. It also bounds the reserve below.
  if (offset > table.binary.size() || want > (table.binary.size() - offset) / bytes) {
    *error = name + ": bytes " + std::to_string(offset) + " to " +
             std::to_string(offset + want * bytes) + " run past the binary body of " +
             std::to_string(table.binary.size()) + " bytes";
    return false;
  }
  values->reserve(static_cast<std::size_t>(want));
  const unsigned char* at = reinterpret_cast<const unsigned char*>(table.binary.data()) + offset;
  for (std::uint64_t i = 0; i < want; ++i) values->push_back(ReadComponent(at + i * bytes, type));
  return true;
}

}  // namespace tarnwick_interchange
