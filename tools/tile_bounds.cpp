/*
 * Computes the axis-aligned box around a model's vertex positions, with the matrix helpers that
 * takes. ModelBox starts from the scene roots, AddNode carries the accumulated transform down the
 * tree, and AddPositions decodes vertices and grows one shared Box. Matrices are column-major: row
 * r of column c is at c * 4 + r, with the translation at 12 to 14. The walk expects a model whose
 * accessors fit inside their buffer views.
 */
#include "tile_bounds.h"

#include <cmath>
#include <set>

#include "interchange/gltf_tables.h"

namespace tarnwick_tool {

using tarnwick_interchange::ComponentBytes;
using tarnwick_interchange::ComponentsOf;
using tarnwick_interchange::ElementBytes;
using tarnwick_interchange::ReadComponent;
using TarnwickLib::CglTFAccessor;
using TarnwickLib::CglTFBufferView;
using TarnwickLib::CglTFMesh;
using TarnwickLib::CglTFNode;
using TarnwickLib::CHCGeoModel;

Matrix4 Identity4() { return Matrix4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The product applies b first, then a, so a parent's matrix goes on the left.
Matrix4 Multiply4(const Matrix4& a, const Matrix4& b) {
  Matrix4 m{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
      m[c * 4 + r] = sum;
    }
  }
  return m;
}

std::array<double, 3> Apply4(const Matrix4& m, const std::array<double, 3>& p) {
  std::array<double, 3> q;
  // Treats p as a point, so the translation is added. The bottom row is not used, which is right
  // only for affine matrices.
  for (int r = 0; r < 3; ++r) q[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
  return q;
}

// Transposes the rotation and turns the translation back through it. This is the inverse only for
// rotation plus translation; scale or shear would give a wrong result. A pure shift by (5, 0, 0)
// gives (-5, 0, 0).
Matrix4 InverseRigid4(const Matrix4& m) {
  Matrix4 inv = Identity4();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inv[c * 4 + r] = m[r * 4 + c];
  }
  for (int r = 0; r < 3; ++r) {
    inv[12 + r] = -(inv[r] * m[12] + inv[4 + r] * m[13] + inv[8 + r] * m[14]);
  }
  return inv;
}

// Maps (x, y, z) to (x, -z, y); ZUpToYUp maps to (x, z, -y) and undoes it.
Matrix4 YUpToZUp() { return Matrix4{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}; }
Matrix4 ZUpToYUp() { return Matrix4{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}; }

void Box::Add(const std::array<double, 3>& p) {
  for (int k = 0; k < 3; ++k) {
    // While the box is empty its bounds mean nothing, so the first point sets both.
    if (empty || p[k] < lo[k]) lo[k] = p[k];
    if (empty || p[k] > hi[k]) hi[k] = p[k];
  }
  empty = false;
}

void Box::Add(const Box& other) {
  if (other.empty) return;
  Add(other.lo);
  Add(other.hi);
}

std::array<std::array<double, 3>, 8> Box::Corners() const {
  std::array<std::array<double, 3>, 8> corners{};
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the high side in x, y and z: corner 5 is high x, low y, high z.
    corners[i] = {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]};
  }
  return corners;
}

double Box::Diagonal() const {
  if (empty) return 0;
  double d2 = 0;
  for (int k = 0; k < 3; ++k) d2 += (hi[k] - lo[k]) * (hi[k] - lo[k]);
  return std::sqrt(d2);
}

// Centre first, then three half-axis vectors. An x range of 0 to 4 gives b[0] = 2 and b[3] = 2;
// the y and z half lengths land in b[7] and b[11].
std::array<double, 12> Box::TilesBox() const {
  std::array<double, 12> b{};
  for (int k = 0; k < 3; ++k) {
    b[k] = (lo[k] + hi[k]) / 2;
    b[3 + k * 4] = (hi[k] - lo[k]) / 2;  // half-axis k lies along axis k
  }
  return b;
}

// Boxes the eight moved corners, so under rotation the result can be larger than the contents
// need. An empty box stays empty.
Box Box::Transformed(const Matrix4& m) const {
  Box out;
  if (!empty) {
    for (const auto& corner : Corners()) out.Add(Apply4(m, corner));
  }
  return out;
}

Matrix4 NodeTransform(const CglTFNode& node) {
  // A matrix takes precedence; the separate parts are then ignored.
  if (node.Matrix() != nullptr) {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m[i] = node.Matrix()[i];
    return m;
  }
  return TrsMatrix(node.Translation() != nullptr ? node.Translation()->v : nullptr,
                   node.Rotation() != nullptr ? node.Rotation()->v : nullptr,
                   node.Scale() != nullptr ? node.Scale()->v : nullptr);
}

// Builds translation * rotation * scale, so scale acts first; a null part is left out. The
// rotation is a quaternion in x, y, z, w order and must have unit length. With z = w = 0.7071 the
// first column becomes (0, 1, 0), a quarter turn about z.
Matrix4 TrsMatrix(const double* translation, const double* rotation, const double* scale) {
  Matrix4 m = Identity4();
  if (scale != nullptr) {
    for (int k = 0; k < 3; ++k) m[k * 5] = scale[k];
  }
  if (rotation != nullptr) {
    const double x = rotation[0], y = rotation[1], z = rotation[2], w = rotation[3];
    const Matrix4 r{1 - 2 * (y * y + z * z),
                    2 * (x * y + z * w),
                    2 * (x * z - y * w),
                    0,
                    2 * (x * y - z * w),
                    1 - 2 * (x * x + z * z),
                    2 * (y * z + x * w),
                    0,
                    2 * (x * z + y * w),
                    2 * (y * z - x * w),
                    1 - 2 * (x * x + y * y),
                    0,
                    0,
                    0,
                    0,
                    1};
    m = Multiply4(r, m);
  }
  if (translation != nullptr) {
    for (int k = 0; k < 3; ++k) m[12 + k] += translation[k];
  }
  return m;
}

namespace {

void AddPositions(const CHCGeoModel& model, const CglTFMesh& mesh, const Matrix4& m, Box* box) {
  for (int p = 0; p < mesh.Count(); ++p) {
    const TarnwickLib::CglTFPrimitiveAttributes* set = mesh.Item(p)->Attributes();
    if (set == nullptr) continue;
    for (int i = 0; i < set->PositionAccessorCount(); ++i) {
      const char* id = nullptr;
      const char* name = nullptr;
      set->GetPositionAccessor(i, &id, &name);
      const CglTFAccessor* a = model.constAccessors()->GetAccessor(id);
      // Positions need three components, so unknown accessors and narrower kinds are skipped.
      if (a == nullptr || ComponentsOf(a->DataType()) < 3) continue;
      const CglTFBufferView* v = model.constBufferViews()->GetBufferView(a->BufferView());
      const unsigned char* data = static_cast<const unsigned char*>(v->Data()) + a->ByteOffset();
      long long element = ElementBytes(*a);
      int bytes = ComponentBytes(a->DataComponentType());
      for (long long e = 0; e < a->DataCount(); ++e) {
        // Elements are taken as packed: the step is the element size, with no separate stride.
        const unsigned char* at = data + e * element;
        std::array<double, 3> q = {ReadComponent(at, a->DataComponentType()),
                                   ReadComponent(at + bytes, a->DataComponentType()),
                                   ReadComponent(at + 2 * bytes, a->DataComponentType())};
        box->Add(Apply4(m, q));
      }
    }
  }
}

void AddNode(const CHCGeoModel& model, const CglTFNode& node, const Matrix4& parent, bool placed,
             std::set<const CglTFNode*>* seen, Box* box) {
  // The set spans the whole walk, so a node reached twice counts only at its first place.
  if (!seen->insert(&node).second)
    return;  // CheckModel rules out cycles; this keeps the walk finite anyway
  // For a placed node `parent` is used as it stands and its own transform is left out. Children
  // are passed false, so theirs apply as usual.
  Matrix4 m = placed ? parent : Multiply4(parent, NodeTransform(node));
  for (int k = 0; k < node.MeshCount(); ++k) {
    const CglTFMesh* mesh = model.constMeshes()->GetMesh(node.GetMesh(k));
    if (mesh != nullptr) AddPositions(model, *mesh, m, box);
  }
  for (int c = 0; c < node.ChildrenCount(); ++c) {
    const CglTFNode* child = model.constNodes()->GetNode(node.GetChildren(c));
    if (child != nullptr) AddNode(model, *child, m, false, seen, box);
  }
}

}  // namespace

// The root named `placedRoot` is measured without its own transform. The box stays empty if no
// positions are found.
Box ModelBox(const CHCGeoModel& model, const std::string& placedRoot) {
  Box box;
  std::set<const CglTFNode*> seen;
  for (int i = 0; i < model.constScene()->Count(); ++i) {
    const CglTFNode* root = model.constNodes()->GetNode(model.constScene()->Item(i));
    if (root != nullptr)
      AddNode(model, *root, Identity4(), placedRoot == root->Name(), &seen, &box);
  }
  return box;
}

}  // namespace tarnwick_tool
