// Entries that point at items of another container, and what a model does
// before those items go.
//
// Three kinds of entry refer to an object by pointer: an accessor's view, an
// attribute's accessor and a node's child. A container that replaces or
// clears its items (assignment, Load) destroys the objects such entries may
// point at. The accessors and the buffer views of a model therefore tell the
// model first (DropListener), and the model turns every entry of its own
// that points at one of those items into the id it names, the item's
// current name. Child entries point between nodes of one container: the
// nodes' assignment handles them itself (node.cpp). Nothing points at
// meshes, primitives or the scene.
#ifndef TARNWICK_GLTF_MODEL_LINKS_H_
#define TARNWICK_GLTF_MODEL_LINKS_H_

#include <unordered_set>

#include "tarnwick/gltf.h"

namespace TarnwickLib {
namespace gltf {

// Told by a container of a model before its items are destroyed; the items
// are still alive and named during the call.
class DropListener {
 public:
  virtual void BeforeDrop(const CglTFAccessors& accessors) = 0;
  virtual void BeforeDrop(const CglTFBufferViews& views) = 0;

 protected:
  ~DropListener() = default;
};

}  // namespace gltf

namespace internal {

// Befriended by the classes whose records these reach.
struct ModelLinks {
  // The listener the container tells before it drops its items (null: none).
  // A container's destruction tells nobody: the model is going as a whole.
  static void Listen(CglTFAccessors& accessors, gltf::DropListener* listener);
  static void Listen(CglTFBufferViews& views, gltf::DropListener* listener);

  // Every accessor of `accessors` whose view pointer is one of the views of
  // `views` refers to that view by its id instead.
  static void NameViewsById(const CglTFAccessors& accessors, const CglTFBufferViews& views);
  // Every entry of `attributes` whose accessor is in `dropped` refers to it
  // by its id instead; the entries keep their lists, order and names.
  static void NameAccessorsById(CglTFPrimitiveAttributes& attributes,
                                const std::unordered_set<const CglTFAccessor*>& dropped);
};

}  // namespace internal
}  // namespace TarnwickLib

#endif  // TARNWICK_GLTF_MODEL_LINKS_H_
