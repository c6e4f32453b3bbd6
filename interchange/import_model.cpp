/*
 * Keeps an imported model consistent while it grows and turns it into the JSON tree of the stored
 * form. Views, accessors, meshes and nodes refer to each other by string id, and the views address
 * ranges of one shared byte buffer. Adding a view appends its bytes there, and absorbing another
 * model appends its whole buffer, shifting its views and prefixing its ids. StoredTree comes last:
 * it first checks that the names can be converted, then writes each collection as an object keyed
 * by id. The buffer's bytes are not part of that tree, which refers to them by a fixed buffer
 * name.
 */
#include "interchange/import_model.h"

#include <set>

#include "interchange/error.h"
#include "interchange/text.h"

namespace tarnwick_interchange {

namespace {

using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

// The library's own id: what it is called in the stored form.
const char kPackedBuffer[] = "binary_glTF";

// Converts names and lists into the library's JSON values, with the source's location at hand so
// that a conversion error can say where it arose.
class TreeWriter {
 public:
  explicit TreeWriter(const std::string& where) : where_(where) {}

  std::string Text(const std::string& utf8) const {
    std::string out;
    if (!Utf8ToCodePage(utf8, &out)) {
      throw Error(where_ + "the name \"" + utf8 +
                  "\" cannot be written in the process's code page");
    }
    return out;
  }

  // The returned value is a raw pointer, which StoredTree hands straight to AddItem. An empty list
  // gives an array of length 0.
  CMyJsonValue* Numbers(const std::vector<double>& values) const {
    std::vector<CMyJsonValue*> items;
    for (double v : values) items.push_back(new CMyJsonValue(v));
    return new CMyJsonValue(items.data(), static_cast<int>(items.size()));
  }

  CMyJsonValue* Strings(const std::vector<std::string>& values) const {
    std::vector<CMyJsonValue*> items;
    for (const std::string& v : values) items.push_back(new CMyJsonValue(Text(v).c_str()));
    return new CMyJsonValue(items.data(), static_cast<int>(items.size()));
  }

 private:
  std::string where_;
};

// The converted strings are thrown away, as only the exception matters. The names visited must
// cover all those StoredTree passes through Text: a new name field written there needs a line here
// too, or its failure would come halfway through the build.
void CheckNames(const ImportModel& model, const TreeWriter& w) {
  for (const ImportAccessor& a : model.accessors) {
    w.Text(a.id);
    w.Text(a.view);
  }
  for (const ImportView& v : model.views) w.Text(v.id);
  for (const ImportMesh& m : model.meshes) {
    w.Text(m.id);
    for (const ImportPrimitive& p : m.primitives) {
      for (const auto& a : p.attributes) {
        w.Text(a.first);
        w.Text(a.second);
      }
      w.Text(p.indices);
      w.Text(p.material);
    }
  }
  for (const ImportNode& n : model.nodes) {
    w.Text(n.id);
    for (const std::string& c : n.children) w.Text(c);
    for (const std::string& m : n.meshes) w.Text(m);
  }
  for (const std::string& r : model.roots) w.Text(r);
}

}  // namespace

// Appends underscores until the id is free: with "pos" and "pos_" taken, "pos" gives "pos__". The
// result is not reserved, so the caller must add its item before asking again, or it gets the same
// id twice. A kind other than view, accessor or mesh is looked up among the nodes.
std::string ImportModel::UniqueId(const std::string& kind, const std::string& base) const {
  std::set<std::string> taken;
  if (kind == "view") {
    // Views are only ever appended, so the ids seen so far stay valid: an
    // import that adds a view per accessor does not look at all of them again.
    for (std::size_t i = viewIdsSeen_; i < views.size(); ++i) viewIds_.insert(views[i].id);
    viewIdsSeen_ = views.size();
    std::string id = base;
    while (viewIds_.count(id) != 0) id += "_";
    return id;
  } else if (kind == "accessor") {
    for (const ImportAccessor& a : accessors) taken.insert(a.id);
  } else if (kind == "mesh") {
    for (const ImportMesh& m : meshes) taken.insert(m.id);
  } else {
    for (const ImportNode& n : nodes) taken.insert(n.id);
  }
  std::string id = base;
  while (taken.count(id) != 0) id += "_";
  return id;
}

std::string ImportModel::AddView(const std::string& idBase, const std::string& bytes, int target) {
  ImportView view;
  view.id = UniqueId("view", idBase);
  // Each added view starts at a multiple of 4, as the data it holds may be
  // floats.
  buffer.resize((buffer.size() + 3) / 4 * 4, '\0');
  // Taken after the padding, so a buffer of 10 bytes grows to 12 and the view starts at 12. The
  // filler bytes belong to no view.
  view.start = buffer.size();
  view.length = bytes.size();
  view.target = target;
  buffer += bytes;
  views.push_back(view);
  return view.id;
}

// The prefix is what keeps the two sets of ids apart, since no uniqueness check is made here; it
// must be one that causes no clash with ids already present. The loops work on copies, leaving the
// other model unchanged.
std::vector<std::string> ImportModel::Absorb(const ImportModel& other, const std::string& prefix) {
  buffer.resize((buffer.size() + 3) / 4 * 4, '\0');
  // As the shift is a multiple of 4, absorbed views keep their alignment: with a shift of 12, a
  // view at 8 moves to 20. Accessor offsets stay as they are, being relative to their view.
  std::size_t shift = buffer.size();
  buffer += other.buffer;
  for (ImportView v : other.views) {
    v.id = prefix + v.id;
    v.start += shift;
    views.push_back(v);
  }
  for (ImportAccessor a : other.accessors) {
    a.id = prefix + a.id;
    a.view = prefix + a.view;
    accessors.push_back(a);
  }
  for (ImportMesh m : other.meshes) {
    m.id = prefix + m.id;
    for (ImportPrimitive& p : m.primitives) {
      for (auto& attribute : p.attributes) attribute.second = prefix + attribute.second;
      // An empty string means the primitive has no indices; a prefix would turn it into a
      // reference to an accessor that does not exist.
      if (!p.indices.empty()) p.indices = prefix + p.indices;
    }
    meshes.push_back(m);
  }
  for (ImportNode n : other.nodes) {
    n.id = prefix + n.id;
    for (std::string& c : n.children) c = prefix + c;
    for (std::string& m : n.meshes) m = prefix + m;
    nodes.push_back(n);
  }
  // The absorbed roots are returned under their new ids and not added to this model's roots, so
  // the caller decides where they hang.
  std::vector<std::string> out;
  for (const std::string& r : other.roots) out.push_back(prefix + r);
  return out;
}

// Notes come first, then one line per counted entry. The number is shown from two upward, so an
// entry met once has no suffix and one met three times ends in " (3)".
std::vector<std::string> LossList::Lines() const {
  std::vector<std::string> out = notes_;
  for (const auto& entry : counts_) {
    out.push_back("not held by the model, left out: " + entry.first +
                  (entry.second > 1 ? " (" + std::to_string(entry.second) + ")" : ""));
  }
  return out;
}

std::unique_ptr<CMyJsonObj> StoredTree(const ImportModel& model, const std::string& where) {
  TreeWriter w(where);
  // Every name is converted once before the tree is built, so that a name
  // the code page cannot write fails before any node is allocated.
  CheckNames(model, w);
  std::unique_ptr<CMyJsonObj> tree(new CMyJsonObj);
  CMyJsonObj* accessors = new CMyJsonObj;
  tree->AddItem("accessors", accessors);
  for (const ImportAccessor& a : model.accessors) {
    CMyJsonObj* j = new CMyJsonObj;
    j->AddItem("bufferView", w.Text(a.view).c_str());
    // Offsets, lengths and counts are passed as doubles, which hold whole numbers exactly up to
    // 2^53, well past the range of an int.
    j->AddItem("byteOffset", static_cast<double>(a.byteOffset));
    j->AddItem("componentType", a.componentType);
    j->AddItem("count", static_cast<double>(a.count));
    j->AddItem("type", a.type.c_str());
    if (!a.min.empty()) j->AddItem("min", w.Numbers(a.min));
    if (!a.max.empty()) j->AddItem("max", w.Numbers(a.max));
    accessors->AddItem(w.Text(a.id).c_str(), j);
  }
  CMyJsonObj* views = new CMyJsonObj;
  tree->AddItem("bufferViews", views);
  for (const ImportView& v : model.views) {
    CMyJsonObj* j = new CMyJsonObj;
    j->AddItem("buffer", kPackedBuffer);
    j->AddItem("byteOffset", static_cast<double>(v.start));
    j->AddItem("byteLength", static_cast<double>(v.length));
    // A target of 0 stands for none and is left out, as are empty bounds and empty node
    // transforms. Indices and material are written even when empty.
    if (v.target != 0) j->AddItem("target", v.target);
    views->AddItem(w.Text(v.id).c_str(), j);
  }
  CMyJsonObj* meshes = new CMyJsonObj;
  tree->AddItem("meshes", meshes);
  for (const ImportMesh& m : model.meshes) {
    // Primitives have no id, so they go into an array in model order, unlike the collections keyed
    // by id.
    std::vector<CMyJsonValue*> primitives;
    for (const ImportPrimitive& p : m.primitives) {
      CMyJsonObj* j = new CMyJsonObj;
      CMyJsonObj* attributes = new CMyJsonObj;
      for (const auto& a : p.attributes)
        attributes->AddItem(w.Text(a.first).c_str(), w.Text(a.second).c_str());
      j->AddItem("attributes", attributes);
      j->AddItem("indices", w.Text(p.indices).c_str());
      j->AddItem("material", w.Text(p.material).c_str());
      j->AddItem("mode", p.mode);
      primitives.push_back(new CMyJsonValue(j));
    }
    CMyJsonObj* j = new CMyJsonObj;
    j->AddItem("primitives",
               new CMyJsonValue(primitives.data(), static_cast<int>(primitives.size())));
    meshes->AddItem(w.Text(m.id).c_str(), j);
  }
  CMyJsonObj* nodes = new CMyJsonObj;
  tree->AddItem("nodes", nodes);
  for (const ImportNode& n : model.nodes) {
    CMyJsonObj* j = new CMyJsonObj;
    j->AddItem("children", w.Strings(n.children));
    j->AddItem("meshes", w.Strings(n.meshes));
    if (!n.matrix.empty()) j->AddItem("matrix", w.Numbers(n.matrix));
    if (!n.translation.empty()) j->AddItem("translation", w.Numbers(n.translation));
    if (!n.rotation.empty()) j->AddItem("rotation", w.Numbers(n.rotation));
    if (!n.scale.empty()) j->AddItem("scale", w.Numbers(n.scale));
    nodes->AddItem(w.Text(n.id).c_str(), j);
  }
  // The model has one list of roots, so a single scene is written, under a fixed key.
  CMyJsonObj* scene = new CMyJsonObj;
  scene->AddItem("nodes", w.Strings(model.roots));
  CMyJsonObj* scenes = new CMyJsonObj;
  scenes->AddItem("defaultScene", scene);
  tree->AddItem("scenes", scenes);
  return tree;
}

}  // namespace tarnwick_interchange
