// `demo`: the library's main job from end to end. A small terrain patch is
// built in memory in its own east-north-up frame and placed on WGS84 by the
// frame's matrix; the model is saved, written through a package file and
// read back, loaded again, saved a second time (which must give the same
// text and bytes), exported as a binary glTF 2.0 file, and written as a 3D
// Tiles tileset (DIR/tileset/) that a viewer can show on the globe.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "common.h"
#include "interchange/gltf_export.h"
#include "interchange/model_check.h"
#include "interchange/stored_model.h"
#include "json_util.h"
#include "tarnwick/geodesy.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"
#include "tarnwick/package.h"

namespace tarnwick_tool {

using tarnwick_interchange::CheckModel;
using tarnwick_interchange::LoadModel;
using tarnwick_interchange::SaveModel;
using tarnwick_interchange::WriteStoredModel;

namespace {

using TarnwickLib::CGeoCoordinateSystem;
using TarnwickLib::CglTFAccessor;
using TarnwickLib::CglTFBufferView;
using TarnwickLib::CglTFMesh;
using TarnwickLib::CglTFNode;
using TarnwickLib::CglTFPrimitive;
using TarnwickLib::CglTFPrimitiveAttributes;
using TarnwickLib::CHCGeoModel;
using TarnwickLib::CHCObjPtr;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::IPackageReadWrite;
using TarnwickLib::ITarnwick;

// The embedded default: a patch of 9 x 9 posts 10 m apart with gentle hills,
// near the centre of Beijing.
const int kPosts = 9;
// Distance between neighbouring posts; 9 posts span 8 * 10 = 80 m on each side.
const double kSpacing = 10.0;  // m
const double kLongitude = 116.3913;
const double kLatitude = 39.9075;
// This is the height of local up = 0. Hill gives 0 at the local origin, so the centre post stands
// at exactly this height.
const double kHeight = 44.0;  // m above the ellipsoid

// One grid as flat arrays. Positions and normals run in parallel, three floats for each post, and
// a value in indices counts posts, not floats; three indices make a triangle.
struct Patch {
  std::vector<float> positions;  // east, north, up (m)
  std::vector<float> normals;
  std::vector<unsigned short> indices;
};

// Height of the hills at local (x, y) and its gradient.
double Hill(double x, double y, double* dx, double* dy) {
  // Amplitude in metres and wave numbers in radians per metre. The slopes below are the exact
  // derivatives of the returned height, so they stay within 3/20 = 0.15 eastwards and 3/25 = 0.12
  // northwards. Changing the height formula means changing them too.
  const double a = 3.0, kx = 1.0 / 20, ky = 1.0 / 25;
  *dx = a * kx * std::cos(x * kx) * std::cos(y * ky);
  *dy = -a * ky * std::sin(x * kx) * std::sin(y * ky);
  return a * std::sin(x * kx) * std::cos(y * ky);
}

Patch MakePatch() {
  Patch p;
  // Centres the grid on the local origin: 8 * 10 / 2 = 40, so x and y run from -40 to 40.
  double half = (kPosts - 1) * kSpacing / 2;
  for (int j = 0; j < kPosts; ++j) {
    for (int i = 0; i < kPosts; ++i) {
      double x = i * kSpacing - half, y = j * kSpacing - half, dx, dy;
      double z = Hill(x, y, &dx, &dy);
      // The normal of z = f(x, y) is (-dx, -dy, 1) scaled to unit length; the 1 keeps the length
      // from being zero. At the centre dx is 0.15 and dy is 0, so length is about 1.0112 and the
      // normal about (-0.148, 0, 0.989).
      double length = std::sqrt(dx * dx + dy * dy + 1);
      const double position[] = {x, y, z}, normal[] = {-dx / length, -dy / length, 1 / length};
      for (int k = 0; k < 3; ++k) {
        p.positions.push_back(static_cast<float>(position[k]));
        p.normals.push_back(static_cast<float>(normal[k]));
      }
    }
  }
  // Stops one post short in both directions, as each cell also uses the next column and row: 8 * 8
  // cells give 128 triangles.
  for (int j = 0; j + 1 < kPosts; ++j) {
    for (int i = 0; i + 1 < kPosts; ++i) {
      // Relies on the loops above storing posts row by row with i running fastest. The first cell
      // has a = 0, b = 1, c = 9, d = 10, which gives the triangles 0, 1, 10 and 0, 10, 9.
      unsigned short a = static_cast<unsigned short>(j * kPosts + i),
                     b = static_cast<unsigned short>(a + 1);
      unsigned short c = static_cast<unsigned short>(a + kPosts),
                     d = static_cast<unsigned short>(c + 1);
      const unsigned short quad[] = {a, b, d, a, d, c};  // counter-clockwise seen from above
      p.indices.insert(p.indices.end(), quad, quad + 6);
    }
  }
  return p;
}

// A view that owns a copy of `bytes`.
CglTFBufferView* NewView(const void* bytes, std::size_t size, CglTFBufferView::ETarget target) {
  // The view is told below that it owns its memory, so it needs its own block; the vector's
  // storage would otherwise have two owners.
  unsigned char* copy = new unsigned char[size];
  std::memcpy(copy, bytes, size);
  return new CglTFBufferView(copy, static_cast<int>(size), true, target);
}

// Component-wise bounds of `values` taken three at a time.
void Bounds3(const std::vector<float>& values, float lo[3], float hi[3]) {
  // Starts from the first triple, so `values` must hold at least three floats. After that i % 3
  // picks the component, which matches the order east, north, up.
  for (int k = 0; k < 3; ++k) lo[k] = hi[k] = values[k];
  for (std::size_t i = 0; i < values.size(); ++i) {
    lo[i % 3] = std::fmin(lo[i % 3], values[i]);
    hi[i % 3] = std::fmax(hi[i % 3], values[i]);
  }
}

// Adds an accessor over a whole view of float triples and returns its id. The count is in vectors,
// not floats: 243 values make 81.
const char* AddVec3Accessor(CHCGeoModel* model, const char* view,
                            const std::vector<float>& values) {
  float lo[3], hi[3];
  Bounds3(values, lo, hi);
  return model->Accessors()->AddAccessor(new CglTFAccessor(view, 0, CglTFAccessor::eFloat,
                                                           static_cast<int>(values.size() / 3),
                                                           CglTFAccessor::eVec3, lo, hi));
}

// The east-north-up frame at the patch's place, column-major as a glTF
// node's "matrix": local metres east, north and up to geocentric metres.
void PlaceOnWgs84(double matrix[16]) {
  double X, Y, Z, m[4][4];
  // The frame call takes a geocentric point, so longitude, latitude and height are converted
  // first.
  CGeoCoordinateSystem::LonLat2ECI(kLongitude, kLatitude, kHeight, X, Y, Z,
                                   CGeoCoordinateSystem::WGS84);
  CGeoCoordinateSystem::EastNorthUpToFixedFrame(X, Y, Z, true, m, CGeoCoordinateSystem::WGS84);
  for (int col = 0; col < 4; ++col) {
    // Turns m[row][col] into column-major order: m[0][3] goes to matrix[12], where glTF keeps the
    // x translation.
    for (int row = 0; row < 4; ++row) matrix[col * 4 + row] = m[row][col];
  }
}

CHCObjPtr<CHCGeoModel> BuildModel(const Patch& patch) {
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  // The model is put together from the bottom up, because each Add call returns the id that the
  // next layer refers to: views, accessors, mesh, node, scene. The ids are copied into strings at
  // once, so nothing below depends on how long the returned pointers stay valid.
  std::string positions = model->BufferViews()->AddBufferView(
      NewView(patch.positions.data(), patch.positions.size() * sizeof(float),
              CglTFBufferView::eArrayBuffer));
  std::string normals = model->BufferViews()->AddBufferView(NewView(
      patch.normals.data(), patch.normals.size() * sizeof(float), CglTFBufferView::eArrayBuffer));
  std::string indices = model->BufferViews()->AddBufferView(
      NewView(patch.indices.data(), patch.indices.size() * sizeof(unsigned short),
              CglTFBufferView::eElementArrayBuffer));

  std::string positionAccessor = AddVec3Accessor(model, positions.c_str(), patch.positions);
  std::string normalAccessor = AddVec3Accessor(model, normals.c_str(), patch.normals);
  // Bounds of the index values: 81 posts are numbered 0 to 80, and the cells together use both
  // ends. The type must match eUnsignedShort.
  unsigned short lo = 0, hi = static_cast<unsigned short>(kPosts * kPosts - 1);
  std::string indexAccessor = model->Accessors()->AddAccessor(
      new CglTFAccessor(indices.c_str(), 0, CglTFAccessor::eUnsignedShort,
                        static_cast<int>(patch.indices.size()), CglTFAccessor::eScalar, &lo, &hi));

  CglTFPrimitiveAttributes* attributes = new CglTFPrimitiveAttributes;
  attributes->AddPosition(positionAccessor.c_str(), "POSITION");
  attributes->AddNormal(normalAccessor.c_str(), "NORMAL");
  CglTFPrimitive* primitive = new CglTFPrimitive;
  primitive->SetAttributes(attributes);
  primitive->SetIndices(indexAccessor.c_str());
  primitive->SetMaterial("terrain");
  primitive->SetMode(CglTFPrimitive::eTriangles);
  CglTFMesh* mesh = new CglTFMesh;
  mesh->SetName("terrain");
  mesh->AddPrimitive(primitive);
  std::string meshName = model->Meshes()->AddMesh(mesh);

  CglTFNode* node = new CglTFNode;
  node->SetName("terrain_enu");
  node->AddMesh(meshName.c_str());
  double matrix[16];
  PlaceOnWgs84(matrix);
  // The large geocentric offset sits in this matrix of doubles while the vertices stay within some
  // 40 m of the origin. Stored directly as geocentric floats, coordinates of several million
  // metres would be spaced up to half a metre apart.
  node->SetMatrix(matrix);
  // The scene refers to the node by the id under which the node table stored it, so the inner call
  // has to come first.
  model->Scene()->AddNode(model->Nodes()->AddNode(node));
  return model;
}

// Writes the scene description and the buffer as a string, a 32-bit length
// and a raw block; returns the file's length.
unsigned long long WritePackage(const std::string& path, const std::string& text,
                                const std::string& buffer) {
  ITarnwick* tools = TarnwickLib::_Tarnwick(nullptr);
  IPackageReadWrite* stream = tools->Open(path.c_str(), true);
  if (stream == nullptr) throw ToolError(path + ": cannot create the package file");
  std::unique_ptr<IPackageReadWrite> owner(stream);
  stream->WriteString(text.c_str());
  // The length goes before the block so that ReadPackage can size its buffer. The order and types
  // of these three writes must match the reads there.
  stream->WriteValue1(static_cast<int>(buffer.size()));
  if (!stream->WriteData(buffer.data(), static_cast<int>(buffer.size())))
    throw ToolError(path + ": write failed");
  unsigned long long length = stream->GetLength();
  tools->Close(stream);
  return length;
}

void ReadPackage(const std::string& path, std::string* text, std::string* buffer) {
  ITarnwick* tools = TarnwickLib::_Tarnwick(nullptr);
  IPackageReadWrite* stream = tools->Open(path.c_str(), false);
  if (stream == nullptr) throw ToolError(path + ": cannot open the package file");
  std::unique_ptr<IPackageReadWrite> owner(stream);
  TarnwickLib::CString read;
  int length = 0;
  // The checks run from left to right, so length is looked at only after it was read. A negative
  // length, or one greater than the whole file, is rejected before any memory is allocated for it.
  if (!stream->ReadString(read) || !stream->ReadValue1(&length) || length < 0 ||
      static_cast<unsigned long long>(length) > stream->GetLength()) {
    throw ToolError(path + ": the package file is short or damaged");
  }
  text->assign(static_cast<const char*>(read), static_cast<std::size_t>(read.GetLength()));
  // Sized before the read, as ReadData fills the string in place. For a length of 0, &(*buffer)[0]
  // is still a valid address, that of the terminator.
  buffer->assign(static_cast<std::size_t>(length), '\0');
  if (!stream->ReadData(&(*buffer)[0], length))
    throw ToolError(path + ": the package file is short");
  tools->Close(stream);
}

}  // namespace

int RunDemo(const DemoOptions& options) {
  std::string dir = options.directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Has to come before the first write, since the package and the other outputs go below this
  // folder.
  MakeDirectory(dir);
  std::string stem = dir + "/demo";

  Patch patch = MakePatch();
  CHCObjPtr<CHCGeoModel> built = BuildModel(patch);
  std::printf(
      "built a %d x %d terrain patch (%zu vertices, %zu triangles) placed at longitude %.4f, "
      "latitude "
      "%.4f, height %.1f m on WGS84 by its east-north-up frame\n",
      kPosts, kPosts, patch.positions.size() / 3, patch.indices.size() / 3, kLongitude, kLatitude,
      kHeight);
  // These two stay unchanged as the reference for the package round trip and for the second save.
  std::string text, buffer;
  SaveModel(*built, &text, &buffer);
  std::printf("saved: scene description %zu bytes, packed buffer %zu bytes\n", text.size(),
              buffer.size());

  std::string package = stem + ".pkg";
  unsigned long long packageBytes = WritePackage(package, text, buffer);
  std::string readText, readBuffer;
  ReadPackage(package, &readText, &readBuffer);
  if (readText != text || readBuffer != buffer)
    throw ToolError(package + ": read back differs from what was written");
  std::printf("package: %s (%llu bytes) written and read back unchanged\n", package.c_str(),
              packageBytes);

  CMyJsonObj json;
  std::string error;
  if (!LoadDialectText(package, readText, &json, &error)) throw ToolError(error);
  CHCObjPtr<CHCGeoModel> loaded = LoadModel(&json, readBuffer, Where(package, 0));
  // The references between the parts are checked before the model is saved or exported again; only
  // the first problem is reported.
  std::vector<std::string> problems = CheckModel(*loaded);
  if (!problems.empty()) throw ToolError("the loaded model: " + problems[0]);
  // Saving the loaded model again shows that loading kept everything SaveModel writes; a value
  // lost or altered on the way would change the text or the buffer.
  std::string againText, againBuffer;
  SaveModel(*loaded, &againText, &againBuffer);
  if (againText != text || againBuffer != buffer)
    throw ToolError("the second save differs from the first");
  std::printf(
      "loaded again: %d buffer views, %d accessors, %d mesh, %d node; a second save gives the same "
      "JSON "
      "and bytes\n",
      loaded->constBufferViews()->Count(), loaded->constAccessors()->Count(),
      loaded->constMeshes()->Count(), loaded->constNodes()->Count());

  WriteStoredModel(stem, againText, againBuffer);
  std::printf("stored form: %s.json, %s.bin\n", stem.c_str(), stem.c_str());
  std::string glb =
      tarnwick_interchange::ExportGltf(*loaded, tarnwick_interchange::ExportOptions(), nullptr);
  WriteFile(stem + ".glb", glb.data(), glb.size());
  std::printf("glTF 2.0 binary: %s.glb (%zu bytes)\n", stem.c_str(), glb.size());
  TilesBuildOptions tiles;
  // tiles build works on stored models, so WriteStoredModel must have written this stem already.
  // lon and lat stay empty, which leaves the model where its root node's matrix puts it: 44 m
  // above the ellipsoid, well within kTilesNearSurface.
  tiles.stems = {stem};
  tiles.output = dir + "/tileset";
  RunTilesBuild(tiles);
  return kExitOk;
}

}  // namespace tarnwick_tool
