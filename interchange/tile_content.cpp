/*
 * Turns the parts of a tile around its glTF into model nodes and side files. Instance tables, in
 * the property form or the older fixed-size records, become one matrix per instance, and
 * MakeInstances then replaces the model's roots by that many nodes, each over a renamed copy of
 * the node tree. Matrices are built in the tile's z-up frame and turned into the model's y-up
 * frame at the end. A tile's centre becomes a translated root above whatever roots exist at that
 * moment. TableSet gathers tables and writes them out as one JSON index plus binary files.
 */
#include "interchange/tile_content.h"

#include <cmath>
#include <cstring>
#include <set>

#include "interchange/error.h"
#include "tarnwick/geodesy.h"

namespace tarnwick_interchange {

namespace {

// Column-major 4x4 matrices, as glTF writes them.
typedef std::vector<double> Matrix;

// Gives a * b, so b acts first on a point. Element (row r, column c) is at c * 4 + r.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix out(16, 0.0);
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a[static_cast<std::size_t>(k * 4 + r)] * b[static_cast<std::size_t>(c * 4 + k)];
      out[static_cast<std::size_t>(c * 4 + r)] = sum;
    }
  }
  return out;
}

// glTF content is y-up; the tile's instance frame is z-up: a quarter turn
// about x takes y to z.
const Matrix kYUpToZUp = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
// The model itself stays y-up glTF like every other tile's: an instance in
// the z-up frame is seen from the y-up one through the inverse turn.
const Matrix kZUpToYUp = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};

// The largest number of nodes the instances may make: each instance copies
// the glTF's node tree.
const std::size_t kMaxInstanceNodes = 1000000;

std::vector<double> Cross(const double* a, const double* b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// An oct-encoded unit vector (two components in [0, range]) decoded.
void OctDecode(double x, double y, double range, double* out) {
  // Maps the range to -1..1, so 0 becomes -1 and 65535 becomes 1.
  double u = x / range * 2.0 - 1.0, v = y / range * 2.0 - 1.0;
  double z = 1.0 - std::fabs(u) - std::fabs(v);
  // A negative z means the lower half of the octahedron, which is folded out over the corners of
  // the square. The corner (65535, 65535) gives u = v = 1 and z = -1, and unfolds to (0, 0, -1).
  if (z < 0) {
    // The fold of v needs u as it was before the line below changes it.
    double ou = u;
    u = (1.0 - std::fabs(v)) * (ou >= 0 ? 1.0 : -1.0);
    v = (1.0 - std::fabs(ou)) * (v >= 0 ? 1.0 : -1.0);
  }
  // The point lies on the octahedron, not on the sphere, so it still has to be normalized. For
  // input in range its length cannot be zero.
  double n = std::sqrt(u * u + v * v + z * z);
  out[0] = u / n;
  out[1] = v / n;
  out[2] = z / n;
}

// Reads the instance properties of one feature table and combines them into matrices. It keeps a
// reference to the table, which must outlive it, and Matrices has to set the count before any
// per-instance property is read.
class Instances {
 public:
  Instances(const Table& table, const std::string& where) : table_(table), where_(where) {}

  [[noreturn]] void Fail(const std::string& message) const { throw Error(where_ + message); }

  // Returns false only for a property that is absent; one that is present but unreadable throws.
  // Callers can thus try alternatives without hiding a damaged table.
  bool Read(const char* name, int components, const char* type, std::vector<double>* out) const {
    std::string error;
    if (ReadProperty(table_, name, count_, components, type, out, &error)) return true;
    if (!error.empty()) Fail("instanced tile: " + error);
    return false;
  }

  // A property with one value for the whole tile rather than one per instance. Empty when absent,
  // so callers test the size.
  std::vector<double> Global(const char* name, std::size_t n) const {
    auto found = table_.json.find(name);
    if (found == table_.json.end()) return {};
    std::string error;
    std::vector<double> out;
    if (!ReadProperty(table_, name, 1, static_cast<int>(n), "FLOAT", &out, &error)) {
      Fail(std::string("instanced tile: ") + name + ": " + error);
    }
    return out;
  }

  // The position is required, while orientation and scale are optional. `rtc` serves only to find
  // the local east, north and up directions; the matrices stay relative to the centre, which has
  // to be applied separately.
  std::vector<Matrix> Matrices(const std::vector<double>& rtc) {
    auto length = table_.json.find("INSTANCES_LENGTH");
    if (length == table_.json.end() || !length->is_number_unsigned()) {
      Fail("instanced tile: the feature table gives no INSTANCES_LENGTH");
    }
    count_ = length->get<std::size_t>();
    std::vector<double> positions;
    if (!Read("POSITION", 3, "FLOAT", &positions)) {
      std::vector<double> q = Global("QUANTIZED_VOLUME_OFFSET", 3),
                          s = Global("QUANTIZED_VOLUME_SCALE", 3);
      if (!Read("POSITION_QUANTIZED", 3, "UNSIGNED_SHORT", &positions) || q.size() != 3 ||
          s.size() != 3) {
        Fail("instanced tile: neither POSITION nor POSITION_QUANTIZED with its quantized volume");
      }
      // Spreads 0..65535 over the quantized volume, axis by axis: with offset 100 and scale 50, 0
      // gives 100 and 65535 gives 150.
      for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = q[i % 3] + positions[i] / 65535.0 * s[i % 3];
    }
    std::vector<double> up, right;
    // Up and right count only as a pair. If either is missing, the oct-encoded pair is tried, and
    // after that EAST_NORTH_UP.
    bool oriented = Read("NORMAL_UP", 3, "FLOAT", &up) && Read("NORMAL_RIGHT", 3, "FLOAT", &right);
    if (!oriented) {
      std::vector<double> upOct, rightOct;
      if (Read("NORMAL_UP_OCT32P", 2, "UNSIGNED_SHORT", &upOct) &&
          Read("NORMAL_RIGHT_OCT32P", 2, "UNSIGNED_SHORT", &rightOct)) {
        up.resize(count_ * 3);
        right.resize(count_ * 3);
        for (std::size_t i = 0; i < count_; ++i) {
          OctDecode(upOct[2 * i], upOct[2 * i + 1], 65535.0, &up[3 * i]);
          OctDecode(rightOct[2 * i], rightOct[2 * i + 1], 65535.0, &right[3 * i]);
        }
        oriented = true;
      }
    }
    auto enu = table_.json.find("EAST_NORTH_UP");
    // Explicit normals win over this flag, and only a JSON true sets it.
    bool eastNorthUp = !oriented && enu != table_.json.end() && *enu == true;
    std::vector<double> scale, scale3;
    Read("SCALE", 1, "FLOAT", &scale);
    Read("SCALE_NON_UNIFORM", 3, "FLOAT", &scale3);
    std::vector<Matrix> out;
    for (std::size_t i = 0; i < count_; ++i) {
      const double* p = &positions[3 * i];
      // Starts as a plain translation. The branches below replace only the upper 3x3 part, so an
      // instance without orientation keeps the tile's axes.
      Matrix m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p[0], p[1], p[2], 1};
      if (oriented) {
        // Right x up completes a right-handed set of columns: (1,0,0) and (0,1,0) give (0,0,1),
        // which is the identity.
        std::vector<double> forward = Cross(&right[3 * i], &up[3 * i]);
        for (int r = 0; r < 3; ++r) {
          m[static_cast<std::size_t>(r)] = right[3 * i + static_cast<std::size_t>(r)];
          m[static_cast<std::size_t>(4 + r)] = up[3 * i + static_cast<std::size_t>(r)];
          m[static_cast<std::size_t>(8 + r)] = forward[static_cast<std::size_t>(r)];
        }
      } else if (eastNorthUp) {
        double frame[4][4];
        // The directions depend on the place on the globe, so the centre must be added here. The
        // position alone may be a small offset from it.
        double x = p[0] + (rtc.empty() ? 0 : rtc[0]), y = p[1] + (rtc.empty() ? 0 : rtc[1]),
               z = p[2] + (rtc.empty() ? 0 : rtc[2]);
        TarnwickLib::CGeoCoordinateSystem::EastNorthUpToFixedFrame(
            x, y, z, false, frame, TarnwickLib::CGeoCoordinateSystem::WGS84);
        for (int c = 0; c < 3; ++c) {
          // The library's frame is indexed by row first, the matrix by column first.
          for (int r = 0; r < 3; ++r) m[static_cast<std::size_t>(c * 4 + r)] = frame[r][c];
        }
      }
      // Both scales may be present, and they multiply: 2 with (1, 1, 3) gives (2, 2, 6).
      double s[3] = {1, 1, 1};
      if (!scale.empty()) s[0] = s[1] = s[2] = scale[i];
      if (!scale3.empty()) {
        for (int k = 0; k < 3; ++k) s[k] *= scale3[3 * i + static_cast<std::size_t>(k)];
      }
      // Scaling the columns applies the scale before the rotation, along the instance's own axes.
      // The fourth column is left alone, so the position does not move.
      for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) m[static_cast<std::size_t>(c * 4 + r)] *= s[c];
      }
      // Read from the right: the y-up content is turned to z-up, placed, and turned back. A
      // position of (10, 20, 30) ends up as (10, 30, -20).
      out.push_back(Multiply(kZUpToYUp, Multiply(m, kYUpToZUp)));
    }
    return out;
  }

 private:
  const Table& table_;
  std::string where_;
  std::size_t count_ = 0;
};

}  // namespace

// The former roots become the children of one new root, which moves them all. If instances are
// placed after this call, the new node is copied below each instance's matrix like any other. An
// empty translation leaves the node without one.
void AddRootTranslation(ImportModel* model, const std::string& id,
                        const std::vector<double>& translation) {
  ImportNode root;
  root.id = model->UniqueId("node", id);
  root.children = model->roots;
  // The centre is in the tile's z-up frame and the glTF it is put into is
  // y-up: (x, y, z) up there is (x, z, -y) here.
  root.translation = translation.size() == 3
                         ? std::vector<double>{translation[0], translation[2], -translation[1]}
                         : translation;
  model->nodes.push_back(root);
  model->roots.assign(1, root.id);
}

// Empty when the table gives no centre; a centre that cannot be read throws.
std::vector<double> RtcCenter(const Table& featureTable, const std::string& where) {
  std::vector<double> out;
  std::string error;
  if (!ReadProperty(featureTable, "RTC_CENTER", 1, 3, "FLOAT", &out, &error) && !error.empty()) {
    throw Error(where + "feature table: " + error);
  }
  return out;
}

namespace {

// Replaces the roots of `model` by one node per matrix, each over a copy of
// the model's node tree.
void MakeInstances(const std::vector<Matrix>& matrices, const std::string& where,
                   ImportModel* model, LossList* losses) {
  // The extra 1 is the instance's own node. 1,000 instances of 999 nodes make exactly 1,000,000
  // and pass; one more instance is refused. The test comes before any copying.
  if (matrices.size() * (model->nodes.size() + 1) > kMaxInstanceNodes) {
    throw Error(where + "instanced tile: " + std::to_string(matrices.size()) + " instances of " +
                std::to_string(model->nodes.size()) + " nodes would make more than " +
                std::to_string(kMaxInstanceNodes) + " nodes");
  }
  std::vector<ImportNode> source = model->nodes;
  std::vector<std::string> roots = model->roots;
  std::vector<ImportNode> nodes;
  std::vector<std::string> instanceRoots;
  for (std::size_t i = 0; i < matrices.size(); ++i) {
    ImportNode instance;
    instance.id = "instance_" + std::to_string(i);
    instance.matrix = matrices[i];
    // Every node is copied once, its references renamed alike: a copy of a
    // tree is a tree, and a hostile graph costs no more than its size.
    std::string prefix = instance.id + "/";
    // Mesh ids are left as they are, so the copies share the meshes. Only node ids and child
    // references get the prefix, as in "instance_3/wheel" for a node "wheel".
    for (const ImportNode& n : source) {
      ImportNode copy = n;
      copy.id = prefix + n.id;
      for (std::string& c : copy.children) c = prefix + c;
      nodes.push_back(copy);
    }
    for (const std::string& r : roots) instance.children.push_back(prefix + r);
    nodes.push_back(instance);
    instanceRoots.push_back(instance.id);
  }
  // The original nodes are dropped, since only their copies are reachable from the new roots.
  model->nodes = nodes;
  model->roots = instanceRoots;
  losses->Note("instanced tile: " + std::to_string(matrices.size()) +
               " instances became nodes sharing the mesh");
}

}  // namespace

void PlaceInstances(const Table& featureTable, const std::vector<double>& rtc,
                    const std::string& where, ImportModel* model, LossList* losses) {
  MakeInstances(Instances(featureTable, where).Matrices(rtc), where, model, losses);
}

// Each record starts with longitude and latitude as two doubles in radians. The remaining 2 or 4
// bytes of a record are skipped.
void PlaceLegacyInstances(const std::string& instances, std::uint32_t count,
                          const std::string& where, ImportModel* model, LossList* losses) {
  // Protects the division below, and leaves the model with its own roots, where an empty list of
  // matrices would remove all its nodes.
  if (count == 0) return;
  std::size_t each = instances.size() / count;
  // The remainder matters as well: 61 bytes for 3 instances also divide to 20, but leave one byte
  // over.
  if ((each != 18 && each != 20) || instances.size() % count != 0) {
    throw Error(where + "instanced tile: " + std::to_string(instances.size()) +
                " bytes of instances for " + std::to_string(count) + " instances");
  }
  std::vector<Matrix> matrices;
  const TarnwickLib::CGeoCoordinateSystem& wgs84 = TarnwickLib::CGeoCoordinateSystem::WGS84;
  for (std::uint32_t i = 0; i < count; ++i) {
    double lonLat[2];
    // Copied rather than read in place, because records of 18 or 20 bytes do not keep the doubles
    // aligned.
    std::memcpy(lonLat, instances.data() + static_cast<std::size_t>(i) * each, sizeof lonLat);
    const double kDegrees = 180.0 / 3.14159265358979323846;
    double x, y, z;
    TarnwickLib::CGeoCoordinateSystem::LonLat2ECI(lonLat[0] * kDegrees, lonLat[1] * kDegrees, 0, x,
                                                  y, z, wgs84);
    double frame[4][4];
    TarnwickLib::CGeoCoordinateSystem::EastNorthUpToFixedFrame(x, y, z, true, frame, wgs84);
    Matrix m(16);
    // The whole frame is taken, fourth column included, as nothing else puts the position into the
    // matrix. Matrices takes only the 3x3 part and sets its own translation.
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) m[static_cast<std::size_t>(c * 4 + r)] = frame[r][c];
    }
    matrices.push_back(Multiply(kZUpToYUp, Multiply(m, kYUpToZUp)));
  }
  MakeInstances(matrices, where, model, losses);
}

// Keeps a table for Files, which numbers the tables in the order of these calls. A table with no
// JSON, no binary and no batch length is left out and takes no number.
void TableSet::Add(const std::string& content, const std::string& kind, const std::string& json,
                   const std::string& binary, unsigned batchLength) {
  if (json.empty() && binary.empty() && batchLength == 0) return;
  Table parsed;
  std::string error;
  Entry entry;
  entry.content = content;
  entry.kind = kind;
  if (ParseTable(json, binary, &parsed, &error)) {
    entry.json = parsed.json;
  } else {
    entry.json = json;  // kept as its text when it is not JSON
  }
  entry.binary = binary;
  entry.batchLength = batchLength;
  list_.push_back(entry);
}

// The names are suffixes, for the caller to complete. The index refers to each binary by the same
// suffix that is put in `files`.
void TableSet::Files(std::vector<std::pair<std::string, std::string>>* files) const {
  nlohmann::ordered_json tables = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < list_.size(); ++i) {
    const Entry& e = list_[i];
    nlohmann::ordered_json j = {{"content", e.content}, {"kind", e.kind}, {"json", e.json}};
    if (e.batchLength != 0) j["batchLength"] = e.batchLength;
    if (!e.binary.empty()) {
      // Numbered by the table's place in the list, so numbers can be missing: if only the second
      // table has a binary, the only one is ".tables.1.bin".
      std::string suffix = ".tables." + std::to_string(i) + ".bin";
      j["binary"] = suffix;
      j["byteLength"] = e.binary.size();
      files->push_back(std::make_pair(suffix, e.binary));
    }
    tables.push_back(j);
  }
  nlohmann::ordered_json doc = {{"tables", tables}};
  // The index goes to the front, before the binaries and anything already in `files`. Text kept
  // from a table that did not parse may not be valid UTF-8; the replace handler writes substitutes
  // where dump would otherwise throw.
  files->insert(
      files->begin(),
      std::make_pair(
          ".tables.json",
          doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n"));
}

}  // namespace tarnwick_interchange
