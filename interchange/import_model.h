// The model an import builds before the library sees it: glTF 1.0 and 2.0
// assets, tile instances and the inner tiles of a composite all become this
// one shape (ids in UTF-8, one packed buffer), which is then written as the
// stored form's scene description and loaded by the library.
#ifndef TARNWICK_INTERCHANGE_IMPORT_MODEL_H_
#define TARNWICK_INTERCHANGE_IMPORT_MODEL_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tarnwick/json.h"

namespace tarnwick_interchange {

struct ImportView {
  std::string id;
  std::size_t start = 0, length = 0;  // in the packed buffer
  int target = 0;                     // 0: none
};

struct ImportAccessor {
  std::string id, view;
  long long byteOffset = 0, count = 0;
  int componentType = 0;
  std::string type;
  std::vector<double> min, max;  // empty: none
};

struct ImportPrimitive {
  std::vector<std::pair<std::string, std::string>> attributes;  // semantic, accessor id
  std::string indices, material;                                // "" when none
  int mode = 4;
};

struct ImportMesh {
  std::string id;
  std::vector<ImportPrimitive> primitives;
};

struct ImportNode {
  std::string id;
  std::vector<std::string> children, meshes;
  std::vector<double> matrix, translation, rotation, scale;  // empty: not set
};

struct ImportModel {
  std::string buffer;
  std::vector<ImportView> views;
  std::vector<ImportAccessor> accessors;
  std::vector<ImportMesh> meshes;
  std::vector<ImportNode> nodes;
  std::vector<std::string> roots;

  // Appends `bytes` to the buffer as a new view; returns its id.
  std::string AddView(const std::string& idBase, const std::string& bytes, int target);
  // An id not yet used among `kind`'s ids ("view", "accessor", "mesh", "node").
  std::string UniqueId(const std::string& kind, const std::string& base) const;
  // Moves `other` in: its ids get `prefix`, its roots are returned.
  std::vector<std::string> Absorb(const ImportModel& other, const std::string& prefix);

 private:
  mutable std::set<std::string> viewIds_;  // the ids of views[0, viewIdsSeen_)
  mutable std::size_t viewIdsSeen_ = 0;
};

// What the stored form cannot hold, counted per kind for one message each.
class LossList {
 public:
  void Add(const std::string& kind, int count = 1) { counts_[kind] += count; }
  void Note(const std::string& message) { notes_.push_back(message); }
  // One line per kind ("KIND (N)") after the notes, in a stable order.
  std::vector<std::string> Lines() const;

 private:
  std::map<std::string, int> counts_;
  std::vector<std::string> notes_;
};

// The scene description of `model` for LoadFromJson, in the process's code
// page. Throws Error naming `where` for an id that the code page cannot
// write.
std::unique_ptr<TarnwickLib::CMyJsonObj> StoredTree(const ImportModel& model,
                                                    const std::string& where);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_IMPORT_MODEL_H_
