// Reading the tilesets and binary glTF 2.0 content the tool writes, the way a
// 3D Tiles viewer places them: content nodes, the y-up to z-up turn, the
// tile's transform. Matrices are column-major.
#ifndef TARNWICK_TESTS_TOOLS_TILE_READER_H_
#define TARNWICK_TESTS_TOOLS_TILE_READER_H_

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tool_test {

using Json = nlohmann::json;
using Vec3 = std::array<double, 3>;
using Mat4 = std::array<double, 16>;

Mat4 Identity();
Mat4 Mul(const Mat4& a, const Mat4& b);
Vec3 Apply(const Mat4& m, const Vec3& p);
// A glTF node's matrix, or its translation, rotation and scale.
Mat4 NodeMatrix(const Json& node);
std::uint32_t U32(const std::string& bytes, std::size_t at);

struct Glb {
  Json json;
  std::string bin;
};
// Checks the binary glTF 2.0 framing byte by byte and splits the chunks.
Glb SplitGlb(const std::string& bytes);
// The positions of `tile`'s content (a .glb in `dir`) in the tile's frame.
std::vector<Vec3> TilePositions(const std::string& dir, const Json& tile);
// The tile's "transform", or the identity.
Mat4 TileTransform(const Json& tile);

}  // namespace tool_test

#endif  // TARNWICK_TESTS_TOOLS_TILE_READER_H_
