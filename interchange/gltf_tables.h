// The tables of glTF element kinds and component types, for the import, the
// export, the checks and the 3D Tiles tables alike.
#ifndef TARNWICK_INTERCHANGE_GLTF_TABLES_H_
#define TARNWICK_INTERCHANGE_GLTF_TABLES_H_

#include <string>

#include "tarnwick/gltf.h"

namespace tarnwick_interchange {

// glTF component type codes.
enum ComponentType {
  kByte = 5120,
  kUnsignedByte = 5121,
  kShort = 5122,
  kUnsignedShort = 5123,
  kInt = 5124,  // 3D Tiles tables only; not a glTF accessor type
  kUnsignedInt = 5125,
  kFloat = 5126,
  kDouble = 5130,  // 3D Tiles tables only
};

// Bytes of one component, 0 for an unknown code.
int ComponentBytes(int componentType);
// The component at `p` (little-endian, unaligned) as a double; an unknown
// code reads as 0.
double ReadComponent(const unsigned char* p, int componentType);
// Writes `value` as one component (converted, integers rounded toward zero).
void WriteComponent(double value, int componentType, unsigned char* p);

// Components of "SCALAR" ... "MAT4" (exact case), 0 for anything else.
int ComponentsOfType(const std::string& type);
// Components of an accessor's element kind, 0 outside eScalar..eMat4.
int ComponentsOf(TarnwickLib::CglTFAccessor::EType type);
// "SCALAR" ... "MAT4", or the number.
std::string TypeName(TarnwickLib::CglTFAccessor::EType type);
// The element kind named `type`; false for an unknown name.
bool TypeOfName(const std::string& type, TarnwickLib::CglTFAccessor::EType* out);
// Bytes of one element of `accessor` (packed, as the model reads it), 0
// when its component type or kind is unknown.
long long ElementBytes(const TarnwickLib::CglTFAccessor& accessor);

// The code of a 3D Tiles table component name ("BYTE" ... "DOUBLE"), 0 for
// an unknown name.
int ComponentTypeOfTableName(const std::string& name);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_GLTF_TABLES_H_
