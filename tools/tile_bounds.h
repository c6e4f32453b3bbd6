// The space a model takes, from the positions its primitives actually hold,
// and the 4x4 transforms that carry it to the tile's frame and to the Earth.
// Matrices are 16 doubles in column-major order, as glTF and 3D Tiles store
// them: element (row r, column c) is m[c * 4 + r].
#ifndef TARNWICK_TOOLS_TILE_BOUNDS_H_
#define TARNWICK_TOOLS_TILE_BOUNDS_H_

#include <array>
#include <string>

#include "tarnwick/gltf.h"

namespace tarnwick_tool {

using Matrix4 = std::array<double, 16>;

Matrix4 Identity4();
// a * b: b applies first.
Matrix4 Multiply4(const Matrix4& a, const Matrix4& b);
// The point p carried by m.
std::array<double, 3> Apply4(const Matrix4& m, const std::array<double, 3>& p);
// The inverse of a turn followed by a move (a rotation part that is
// orthonormal): its transpose, and the move undone.
Matrix4 InverseRigid4(const Matrix4& m);
// glTF's y-up frame to the z-up frame of a tile, (x, y, z) to (x, -z, y),
// as 3D Tiles turns glTF content; and back.
Matrix4 YUpToZUp();
Matrix4 ZUpToYUp();

// The node's own transform: its matrix, else T * R * S.
Matrix4 NodeTransform(const TarnwickLib::CglTFNode& node);

// T * R * S of a glTF node, column-major: translation (x, y, z), rotation
// as a unit quaternion (x, y, z, w), scale (x, y, z); a null part is the
// identity.
Matrix4 TrsMatrix(const double* translation, const double* rotation, const double* scale);

// An axis-aligned box; empty until a point is added.
struct Box {
  std::array<double, 3> lo{}, hi{};
  bool empty = true;

  void Add(const std::array<double, 3>& p);
  void Add(const Box& other);
  // The 8 corners (none when empty).
  std::array<std::array<double, 3>, 8> Corners() const;
  // Length of the diagonal, 0 when empty.
  double Diagonal() const;
  // The 3D Tiles "box": centre, then the three half-axis vectors.
  std::array<double, 12> TilesBox() const;
  // The box around this one's corners carried by m.
  Box Transformed(const Matrix4& m) const;
};

// The positions of every primitive reachable from the scene's roots, each
// carried by the matrices and TRS of the nodes above it. The root node named
// `placedRoot` contributes no matrix of its own (it became the tile's
// transform). REQUIRES: CheckModel(model) found no problems.
Box ModelBox(const TarnwickLib::CHCGeoModel& model, const std::string& placedRoot);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_TILE_BOUNDS_H_
