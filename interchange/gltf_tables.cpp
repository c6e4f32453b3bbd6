/*
 * Translates between glTF's numeric codes and names for component and element types and the sizes
 * the import works with, and moves single components between raw bytes and double. The lookups
 * scan or index small constant tables, and a size or code lookup answers 0 for what it does not
 * know, so callers test for 0 before using the result. Reading and writing share one pair of
 * byte-copy helpers. Nothing here keeps state.
 */
#include "interchange/gltf_tables.h"

#include <cstdint>
#include <cstring>

namespace tarnwick_interchange {

namespace {

using TarnwickLib::CglTFAccessor;

// Both arrays run in the order of CglTFAccessor::EType from eScalar to eMat4: an enum value is
// used directly as an index, and an index is cast back to the enum. Change the arrays together,
// along with the literal 7 in the loops.
const char* const kTypeNames[] = {"SCALAR", "VEC2", "VEC3", "VEC4", "MAT2", "MAT3", "MAT4"};
const int kTypeComponents[] = {1, 2, 3, 4, 4, 9, 16};

struct TableName {
  const char* name;
  int code;
};
const TableName kTableNames[] = {{"BYTE", kByte},   {"UNSIGNED_BYTE", kUnsignedByte},
                                 {"SHORT", kShort}, {"UNSIGNED_SHORT", kUnsignedShort},
                                 {"INT", kInt},     {"UNSIGNED_INT", kUnsignedInt},
                                 {"FLOAT", kFloat}, {"DOUBLE", kDouble}};

// Copying through memcpy allows p to have any alignment, where a cast pointer would need an
// aligned address.
template <typename T>
T Load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void Store(T v, unsigned char* p) {
  std::memcpy(p, &v, sizeof v);
}

// `value` clamped into the range of T before the conversion, which would be
// undefined outside it.
template <typename T>
T Clamp(double value, double lo, double hi) {
  // Written as a negation so that NaN, which fails every comparison, also lands here and becomes
  // lo. With the range 0 to 255, 300 gives 255, -4 gives 0 and 7.9 gives 7.
  if (!(value >= lo)) return static_cast<T>(lo);
  if (value > hi) return static_cast<T>(hi);
  return static_cast<T>(value);
}

}  // namespace

int ComponentBytes(int componentType) {
  switch (componentType) {
    case kByte:
    case kUnsignedByte:
      return 1;
    case kShort:
    case kUnsignedShort:
      return 2;
    case kInt:
    case kUnsignedInt:
    case kFloat:
      return 4;
    case kDouble:
      return 8;
    default:
      return 0;
  }
}

double ReadComponent(const unsigned char* p, int componentType) {
  switch (componentType) {
    case kByte:
      return Load<std::int8_t>(p);
    case kUnsignedByte:
      return p[0];
    case kShort:
      return Load<std::int16_t>(p);
    case kUnsignedShort:
      return Load<std::uint16_t>(p);
    case kInt:
      return Load<std::int32_t>(p);
    case kUnsignedInt:
      return Load<std::uint32_t>(p);
    case kFloat:
      return Load<float>(p);
    case kDouble:
      return Load<double>(p);
    default:
      return 0;
  }
}

void WriteComponent(double value, int componentType, unsigned char* p) {
  switch (componentType) {
    case kByte:
      Store(Clamp<std::int8_t>(value, -128, 127), p);
      break;
    case kUnsignedByte:
      Store(Clamp<std::uint8_t>(value, 0, 255), p);
      break;
    case kShort:
      Store(Clamp<std::int16_t>(value, -32768, 32767), p);
      break;
    case kUnsignedShort:
      Store(Clamp<std::uint16_t>(value, 0, 65535), p);
      break;
    case kInt:
      // Both 32-bit limits are exact in a double, so the clamp itself cannot round past the range.
      Store(Clamp<std::int32_t>(value, -2147483648.0, 2147483647.0), p);
      break;
    case kUnsignedInt:
      Store(Clamp<std::uint32_t>(value, 0, 4294967295.0), p);
      break;
    case kFloat:
      Store(static_cast<float>(value), p);
      break;
    case kDouble:
      Store(value, p);
      break;
    // An unknown code leaves the bytes at p as they were.
    default:
      break;
  }
}

int ComponentsOfType(const std::string& type) {
  for (int i = 0; i < 7; ++i) {
    if (type == kTypeNames[i]) return kTypeComponents[i];
  }
  return 0;
}

int ComponentsOf(CglTFAccessor::EType type) {
  return type >= CglTFAccessor::eScalar && type <= CglTFAccessor::eMat4 ? kTypeComponents[type] : 0;
}

std::string TypeName(CglTFAccessor::EType type) {
  return type >= CglTFAccessor::eScalar && type <= CglTFAccessor::eMat4
             ? kTypeNames[type]
             : std::to_string(static_cast<int>(type));
}

// On an unknown name *out is not touched, so it holds a usable kind only after a true result.
bool TypeOfName(const std::string& type, CglTFAccessor::EType* out) {
  for (int i = 0; i < 7; ++i) {
    if (type == kTypeNames[i]) {
      *out = static_cast<CglTFAccessor::EType>(i);
      return true;
    }
  }
  return false;
}

// Three floats give 4 * 3 = 12. The first factor is widened so that the product is a long long,
// ready for multiplying by large element counts.
long long ElementBytes(const CglTFAccessor& accessor) {
  return static_cast<long long>(ComponentBytes(accessor.DataComponentType())) *
         ComponentsOf(accessor.DataType());
}

int ComponentTypeOfTableName(const std::string& name) {
  for (const TableName& t : kTableNames) {
    if (name == t.name) return t.code;
  }
  return 0;
}

}  // namespace tarnwick_interchange
