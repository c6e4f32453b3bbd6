/*
 * Replaces the repeated node trees of a glTF scene with one node per mesh that carries the
 * transforms of its instances as attributes. UseGpuInstancing first compares each root's tree with
 * the first one's, then collects the mesh nodes of that first tree, multiplies every root's
 * transform into each of their chains and splits the products into translation, rotation and
 * scale. Only when all of that has succeeded does it append the arrays to the binary chunk, swap
 * the node list and write `glb`.
 */
#include "tile_instancing.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "interchange/framing.h"
#include "tile_bounds.h"

namespace tarnwick_tool {

namespace {

using Json = nlohmann::ordered_json;

// A node's local transform: its matrix, else T * R * S.
Matrix4 Local(const Json& node) {
  Matrix4 m = Identity4();
  if (node.contains("matrix")) {
    for (int i = 0; i < 16; ++i) m[i] = node["matrix"][i].get<double>();
    return m;
  }
  // A member that is absent gives a null pointer, which TrsMatrix takes as the identity for that
  // part.
  double t[3], r[4], sc[3];
  auto read = [&node](const char* name, double* out, int n) {
    if (!node.contains(name)) return static_cast<const double*>(nullptr);
    for (int k = 0; k < n; ++k) out[k] = node[name][k].get<double>();
    return static_cast<const double*>(out);
  };
  return TrsMatrix(read("translation", t, 3), read("rotation", r, 4), read("scale", sc, 3));
}

// Whether the trees under nodes a and b have the same shape, meshes and
// local transforms (the roots' own transforms not compared).
bool SameTree(const Json& nodes, int a, int b, bool compareTransform, int depth) {
  // Bounds the recursion, so a child list that loops back ends in a refusal.
  if (depth > 64) return false;
  const Json &x = nodes[a], &y = nodes[b];
  if (x.value("mesh", -1) != y.value("mesh", -1)) return false;
  if (compareTransform) {
    for (const char* key : {"matrix", "translation", "rotation", "scale"}) {
      // Compared as JSON values, so a translation of [0, 0, 0] on one side and none on the other
      // counts as a difference.
      if (x.value(key, Json()) != y.value(key, Json())) return false;
    }
  }
  Json xc = x.value("children", Json::array()), yc = y.value("children", Json::array());
  if (xc.size() != yc.size()) return false;
  for (std::size_t i = 0; i < xc.size(); ++i) {
    if (!SameTree(nodes, xc[i].get<int>(), yc[i].get<int>(), true, depth + 1)) return false;
  }
  return true;
}

struct MeshNode {
  std::string name;
  int mesh;
  Matrix4 chain;  // from below the instance root down to this node
};

void CollectMeshNodes(const Json& nodes, int index, const Matrix4& above,
                      std::vector<MeshNode>* out) {
  const Json& node = nodes[index];
  Matrix4 m = Multiply4(above, Local(node));
  if (node.contains("mesh")) out->push_back({node.value("name", ""), node["mesh"].get<int>(), m});
  for (const Json& c : node.value("children", Json::array()))
    CollectMeshNodes(nodes, c.get<int>(), m, out);
}

struct Trs {
  double t[3], r[4], s[3];
};

// Splits m into translation, rotation (x, y, z, w) and scale; false when
// it is not a rotation with a positive scale per axis.
bool Decompose(const Matrix4& m, Trs* out) {
  // Elements 3, 7, 11 and 15 are the bottom row, which is 0, 0, 0, 1 for an affine matrix.
  if (std::fabs(m[3]) + std::fabs(m[7]) + std::fabs(m[11]) > 1e-12 || std::fabs(m[15] - 1) > 1e-12)
    return false;
  double c[3][3];  // c[k] = column k, normalised
  for (int k = 0; k < 3; ++k) {
    double len =
        std::sqrt(m[k * 4] * m[k * 4] + m[k * 4 + 1] * m[k * 4 + 1] + m[k * 4 + 2] * m[k * 4 + 2]);
    // Written as a negation so that a NaN length fails too.
    if (!(len > 1e-12)) return false;
    out->s[k] = len;
    for (int r = 0; r < 3; ++r) c[k][r] = m[k * 4 + r] / len;
    out->t[k] = m[12 + k];
  }
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      // The dot product of unit columns is the cosine of their angle; a value away from 0 means
      // shear, which TRS cannot hold.
      if (std::fabs(c[a][0] * c[b][0] + c[a][1] * c[b][1] + c[a][2] * c[b][2]) > 1e-6) return false;
    }
  }
  double det = c[0][0] * (c[1][1] * c[2][2] - c[2][1] * c[1][2]) -
               c[1][0] * (c[0][1] * c[2][2] - c[2][1] * c[0][2]) +
               c[2][0] * (c[0][1] * c[1][2] - c[1][1] * c[0][2]);
  // Lengths are positive, so a mirror shows only here: scale (-1, 1, 1) gives lengths 1, 1, 1 and
  // a determinant of -1. Scale (-1, -1, 1) passes, as a half turn about z.
  if (det <= 0) return false;
  // R(row, col) = c[col][row]; the quaternion by the largest of its four
  // candidates, which keeps the square root away from zero.
  auto R = [&c](int row, int col) { return c[col][row]; };
  double trace = R(0, 0) + R(1, 1) + R(2, 2), x, y, z, w;
  // For the identity the trace is 3, s is 0.25 and the quaternion comes out as (0, 0, 0, 1).
  if (trace > 0) {
    double s = 0.5 / std::sqrt(trace + 1);
    w = 0.25 / s, x = (R(2, 1) - R(1, 2)) * s, y = (R(0, 2) - R(2, 0)) * s,
    z = (R(1, 0) - R(0, 1)) * s;
  } else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2)) {
    double s = 2 * std::sqrt(1 + R(0, 0) - R(1, 1) - R(2, 2));
    w = (R(2, 1) - R(1, 2)) / s, x = 0.25 * s, y = (R(0, 1) + R(1, 0)) / s,
    z = (R(0, 2) + R(2, 0)) / s;
  } else if (R(1, 1) > R(2, 2)) {
    double s = 2 * std::sqrt(1 + R(1, 1) - R(0, 0) - R(2, 2));
    w = (R(0, 2) - R(2, 0)) / s, x = (R(0, 1) + R(1, 0)) / s, y = 0.25 * s,
    z = (R(1, 2) + R(2, 1)) / s;
  } else {
    double s = 2 * std::sqrt(1 + R(2, 2) - R(0, 0) - R(1, 1));
    w = (R(1, 0) - R(0, 1)) / s, x = (R(0, 2) + R(2, 0)) / s, y = (R(1, 2) + R(2, 1)) / s,
    z = 0.25 * s;
  }
  double n = std::sqrt(x * x + y * y + z * z + w * w);
  out->r[0] = x / n, out->r[1] = y / n, out->r[2] = z / n, out->r[3] = w / n;
  return true;
}

// Appends `values` as 32-bit floats in a view of their own; returns the
// index of a new accessor of `type` over them.
int AddFloats(const std::vector<double>& values, int components, const char* type, std::string* bin,
              Json* gltf) {
  while (bin->size() % 4 != 0) bin->push_back('\0');
  std::size_t start = bin->size();
  for (double v : values) {
    float f = static_cast<float>(v);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    // Low byte first whatever the host's order, as glTF buffers are little-endian.
    for (int i = 0; i < 4; ++i) bin->push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  }
  (*gltf)["bufferViews"].push_back(
      {{"buffer", 0}, {"byteOffset", start}, {"byteLength", bin->size() - start}});
  (*gltf)["accessors"].push_back({{"bufferView", (*gltf)["bufferViews"].size() - 1},
                                  {"componentType", 5126},
                                  {"count", values.size() / components},
                                  {"type", type}});
  return static_cast<int>((*gltf)["accessors"].size() - 1);
}

}  // namespace

bool UseGpuInstancing(std::string* glb, std::string* reason) {
  tarnwick_interchange::GlbParts parts;
  if (!tarnwick_interchange::ReadGlb(*glb, &parts, reason)) return false;
  Json gltf = Json::parse(parts.json);
  const Json& nodes = gltf.value("nodes", Json::array());
  Json roots = gltf["scenes"][gltf.value("scene", 0)].value("nodes", Json::array());
  if (roots.empty()) {
    *reason = "no instances";
    return false;
  }
  for (const Json& r : roots) {
    // Roots may differ in their own transforms, since those become the instance attributes.
    if (!SameTree(nodes, roots[0].get<int>(), r.get<int>(), false, 0)) {
      *reason = "the instances are not copies of one node tree";
      return false;
    }
  }
  std::vector<MeshNode> meshNodes;
  for (const Json& c : nodes[roots[0].get<int>()].value("children", Json::array())) {
    // Chains start from the identity below the root, because the root's transform is multiplied in
    // separately for each instance.
    CollectMeshNodes(nodes, c.get<int>(), Identity4(), &meshNodes);
  }
  if (meshNodes.empty() || nodes[roots[0].get<int>()].contains("mesh")) {
    *reason = "the instances hold no mesh below their own node";
    return false;
  }

  // Every instance's transform of every mesh, split into TRS.
  std::vector<std::vector<Trs>> trs(meshNodes.size());
  double centre[3] = {0, 0, 0};
  for (const Json& r : roots) {
    Matrix4 instance = Local(nodes[r.get<int>()]);
    for (std::size_t j = 0; j < meshNodes.size(); ++j) {
      Trs split;
      if (!Decompose(Multiply4(instance, meshNodes[j].chain), &split)) {
        *reason = "an instance's transform is not a rotation and scale";
        return false;
      }
      // Root order is kept, and feature ids added later as _FEATURE_ID_0 are matched to the
      // instances by this order.
      trs[j].push_back(split);
      for (int k = 0; k < 3; ++k) centre[k] += split.t[k];
    }
  }
  double total = static_cast<double>(roots.size() * meshNodes.size());
  for (double& c : centre) c /= total;

  std::string bin = parts.bin;
  Json out =
      Json::array({{{"name", "instances"}, {"translation", {centre[0], centre[1], centre[2]}}}});
  Json children = Json::array();
  for (std::size_t j = 0; j < meshNodes.size(); ++j) {
    std::vector<double> t, r, s;
    for (const Trs& x : trs[j]) {
      // Near 4,000,000 a float steps by 0.25, near 100 by less than 0.00001, so the mean is
      // subtracted in double before AddFloats narrows the values.
      for (int k = 0; k < 3; ++k) t.push_back(x.t[k] - centre[k]), s.push_back(x.s[k]);
      r.insert(r.end(), x.r, x.r + 4);
    }
    Json attributes = {{"TRANSLATION", AddFloats(t, 3, "VEC3", &bin, &gltf)},
                       {"ROTATION", AddFloats(r, 4, "VEC4", &bin, &gltf)},
                       {"SCALE", AddFloats(s, 3, "VEC3", &bin, &gltf)}};
    Json node = Json::object();
    if (!meshNodes[j].name.empty()) node["name"] = meshNodes[j].name;
    node["mesh"] = meshNodes[j].mesh;
    node["extensions"]["EXT_mesh_gpu_instancing"]["attributes"] = attributes;
    // Taken before the push, size() is the index the new node will have; index 0 is the parent.
    children.push_back(out.size());
    out.push_back(node);
  }
  out[0]["children"] = children;
  // The old nodes go as a whole; the meshes they named stay and are referred to by the same
  // indices.
  gltf["nodes"] = out;
  gltf["scenes"][gltf.value("scene", 0)]["nodes"] = Json::array({0});
  // AddFloats has lengthened the chunk, so the declared length of buffer 0 has to follow.
  gltf["buffers"][0]["byteLength"] = bin.size();
  gltf["extensionsUsed"].push_back("EXT_mesh_gpu_instancing");
  *glb = tarnwick_interchange::WriteGlb(2, gltf.dump(), bin);
  return true;
}

}  // namespace tarnwick_tool
