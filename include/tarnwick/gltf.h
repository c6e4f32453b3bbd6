// Tarnwick geometry model: buffer views, accessors, primitives with their
// attribute sets, meshes, nodes and the scene (the CglTF... classes and
// CglScene), held by CHCGeoModel, which loads and saves them as a glTF
// 1.0-style JSON scene description plus one packed binary buffer.
//
// Stored form. SaveToJson appends, in this order, "accessors",
// "bufferViews", "meshes", "nodes", "scenes" and "buffers" to a JSON object
// and hands out the packed buffer: the bytes of every buffer view back to
// back in the order of "bufferViews", with no header, padding or alignment.
// Every view belongs to the one buffer "binary_glTF", described as
// {"byteLength": n, "type": "arraybuffer", "uri": "data:,"}.
//
// Ownership. The glTF classes are handles: each object holds one pointer to
// a private record. Containers own what is added to them (the pointer passed
// to AddBufferView, AddAccessor, AddMesh, AddNode, AddPrimitive,
// SetAttributes) and lend what they return (Item, Get..., the names). Entries
// that refer to another object by pointer (an accessor's view, an attribute's
// accessor, a node's child) do not own it: the caller keeps that object alive,
// normally by adding it to the model. Such an entry reports the object's
// current name, so it may be created before the object has been named.
// Before a container of a model destroys its items (the accessors or the
// buffer views replaced by assignment or Load, the nodes by assignment), every
// entry of that model that points at one of them is turned into the id it
// names, the item's name at that moment; no sequence of calls on a model
// makes an entry read a destroyed item.
// Copy assignment of every class makes a deep copy: the target gets records
// of its own and never shares one with the source; pointer references are
// copied as pointers (see each operator=).
//
// Names. Ids are compared case-insensitively as multibyte strings of the ANSI
// code page (ASCII letters only change case; a double-byte character is one
// character). Adding an object whose name is empty or already taken gives it
// the first free id of the form "bv_%d", "ar_%d", "mesh_%d" or "node_%d",
// trying the container's current count first and counting upward.
//
// Threads. Nothing here takes a lock: a model and its containers are used by
// one thread at a time.
//
// Failure. Loads return false; CHCGeoModel::LoadFromJson then sets the
// model's error status to code 5 (CHCObject::eLoadFailed) with a GBK message
// naming the container that failed. Nothing here throws, apart from the
// global allocation operator's std::bad_alloc. No JSON tree or buffer, however
// broken, makes a load read outside the buffer it is given.
#ifndef TARNWICK_GLTF_H_
#define TARNWICK_GLTF_H_

#include "tarnwick/core.h"
#include "tarnwick/export.h"

namespace TarnwickLib {

class CMyJsonObj;
namespace internal {
struct ModelLinks;
}  // namespace internal

// Three consecutive values, components 0, 1 and 2 in memory order.
template <class T>
struct CHCVec3Base {
  T v[3];
  T& operator[](int i) { return v[i]; }
  const T& operator[](int i) const { return v[i]; }
};

// Four consecutive doubles (a node's rotation quaternion, x y z w).
struct CHCVec4d {
  double v[4];
  double& operator[](int i) { return v[i]; }
  const double& operator[](int i) const { return v[i]; }
};

// ---------------------------------------------------------------------------
// Buffer views
// ---------------------------------------------------------------------------

// A named, contiguous slice of the packed buffer: the member of "bufferViews"
// written as {"buffer": "binary_glTF", "byteOffset": o, "byteLength": n} plus
// "target" when the target is not 0.
class TARNWICK_API CglTFBufferView {
 public:
  // The glTF buffer target; any 32-bit value is carried through unchanged.
  enum ETarget : int {
    eTargetNone = 0,
    eArrayBuffer = 34962,         // vertex data
    eElementArrayBuffer = 34963,  // index data
  };

  // A view over `byteLength` bytes at `data`, with byteOffset 0 and an empty
  // name. With needDel true the view takes over `data`, which must come from
  // new unsigned char[] / new char[], and frees it with delete[]; with needDel
  // false it borrows `data`, which the caller keeps alive as long as the view
  // (including every save of the model).
  CglTFBufferView(void* data, int byteLength, bool needDel, ETarget target);
  ~CglTFBufferView();

  // Deep copy: name, offset, length and target are copied; owned bytes are
  // copied into a new array that this view owns, borrowed bytes stay
  // borrowed (both views then borrow the caller's bytes).
  CglTFBufferView& operator=(const CglTFBufferView& other);

  // Null gives the empty name.
  void SetName(const char* name);
  const char* Name() const;
  // The bytes themselves (not a copy); null for an empty view.
  void* Data() const;
  int ByteLen() const;
  // Position of the first byte in the packed buffer.
  int ByteOffset() const;
  bool NeedDel() const;
  ETarget Target() const;

 protected:
  CglTFBufferView();
  // Reads "byteOffset", "byteLength" (required numbers) and "target"
  // (optional) and copies the slice out of the `srcLen` bytes at `src`.
  // Fails when the slice does not lie inside them; data is then null.
  bool Load(const CMyJsonObj* json, const void* src, int srcLen);
  // A new JSON object; the caller owns it.
  CMyJsonObj* Save() const;

 private:
  CglTFBufferView(const CglTFBufferView&) = delete;
  friend class CglTFBufferViews;
  struct Record;
  Record* m_pRecord;
};

// The ordered views of a model. Each added view is placed at the end of the
// packed buffer: its byteOffset is the sum of the lengths added before it.
class TARNWICK_API CglTFBufferViews {
 public:
  CglTFBufferViews();
  ~CglTFBufferViews();
  // Deep copy of every view (see CglTFBufferView::operator=) and of the
  // buffer length; accessors that point to the source's views keep doing so.
  // In a model, accessors that pointed at the views replaced name them by id.
  CglTFBufferViews& operator=(const CglTFBufferViews& other);

  // Takes ownership of `view` (not null), names it "bv_%d" when its name is
  // empty or taken, places it at the end of the buffer and appends it.
  // Returns the view's name (lent).
  const char* AddBufferView(CglTFBufferView* view);
  // REQUIRES: 0 <= index < Count().
  CglTFBufferView* Item(int index) const;
  // The first view whose name matches ignoring case; null when none.
  CglTFBufferView* GetBufferView(const char* name) const;
  int Count() const;
  // Size of the packed buffer.
  int BufferLen() const;

  // Appends the views of the "bufferViews" object of `json`, each sliced out
  // of the `len` bytes at `data`, after the views already held. Members that
  // are not objects are skipped. Returns false when "bufferViews" is missing
  // or not an object, or at the first view that does not load (the views
  // added before it stay).
  bool Load(const CMyJsonObj* json, const void* data, int len);
  // Appends "bufferViews" (an object, also when empty) to `json`.
  void Save(CMyJsonObj* json) const;

 private:
  friend struct internal::ModelLinks;
  CglTFBufferViews(const CglTFBufferViews&) = delete;
  struct Record;
  Record* m_pRecord;
};

// ---------------------------------------------------------------------------
// Accessors
// ---------------------------------------------------------------------------

// How to read typed elements out of a buffer view: the member of "accessors"
// written as {"bufferView", "byteOffset", "componentType", "count", "type"}
// plus "min" and "max" when set.
class TARNWICK_API CglTFAccessor {
 public:
  // glTF component type numbers; any other value is carried through.
  enum EComponentType : int {
    eByte = 5120,
    eUnsignedByte = 5121,
    eShort = 5122,
    eUnsignedShort = 5123,
    eUnsignedInt = 5125,
    eFloat = 5126,
  };
  // Element kinds, written as "SCALAR" ... "MAT4".
  enum EType : int {
    eScalar = 0,
    eVec2 = 1,
    eVec3 = 2,
    eVec4 = 3,
    eMat2 = 4,
    eMat3 = 5,
    eMat4 = 6,
  };

  // Empty accessor: empty name and view id, no view, no min or max, and
  // byteOffset, componentType, count and type 0.
  CglTFAccessor();
  // An accessor on the view with id `bufferView`. `min` and `max` (either may
  // be null) each point to one element in the component's value type; they
  // are copied when the element size (components x component bytes) is not
  // 0. It is 0 for MAT3, MAT4, a type outside 0..6 and a component type other
  // than 5120, 5121, 5122, 5123 and 5126: then no min or max is kept.
  CglTFAccessor(const char* bufferView, int byteOffset, EComponentType componentType, int count,
                EType type, const void* min, const void* max);
  // The same on a view object (not owned), whose current name is the view id.
  CglTFAccessor(const CglTFBufferView* view, int byteOffset, EComponentType componentType,
                int count, EType type, const void* min, const void* max);
  // Copies name, view id and view pointer; min and max are copied by the
  // element-size rule above (so a MAT3/MAT4 copy has none).
  CglTFAccessor(const CglTFAccessor& other);
  ~CglTFAccessor();

  // Set the view id (null gives the empty id) or the view pointer, and the
  // other fields as the constructors do. Passing this accessor's own
  // minValue()/maxValue() is safe.
  void Set(const char* bufferView, int byteOffset, EComponentType componentType, int count,
           EType type, const void* min, const void* max);
  void Set(const CglTFBufferView* view, int byteOffset, EComponentType componentType, int count,
           EType type, const void* min, const void* max);
  const CglTFAccessor& operator=(const CglTFAccessor& other);

  void SetName(const char* name);
  const char* Name() const;
  // The view's current name when a view pointer is set, else the view id.
  const char* BufferView() const;
  int ByteOffset() const;
  EComponentType DataComponentType() const;
  int DataCount() const;
  EType DataType() const;
  // One element's values (lent), or null.
  const void* minValue() const;
  const void* maxValue() const;

 protected:
  // Reads one accessor; fails when "bufferView", "byteOffset",
  // "componentType" or "count" is missing, when one of the three numbers is
  // not a number, or when "type" is not one of the seven strings (any case).
  bool Load(const CMyJsonObj* json);
  CMyJsonObj* Save() const;

 private:
  friend struct internal::ModelLinks;
  friend class CglTFAccessors;
  struct Record;
  Record* m_pRecord;
};

// The model's accessors, in insertion order with unique ids ("ar_%d" for
// unnamed ones); owns every accessor added and lends what it returns.
class TARNWICK_API CglTFAccessors {
 public:
  CglTFAccessors();
  ~CglTFAccessors();
  // Deep copy of every accessor (by the copy constructor). In a model,
  // attribute entries that pointed at the accessors replaced name them by id
  // (as Load does).
  CglTFAccessors& operator=(const CglTFAccessors& other);

  // Takes ownership of `accessor` (not null), names it "ar_%d" when its name
  // is empty or taken, appends it; returns its name (lent).
  const char* AddAccessor(CglTFAccessor* accessor);
  // REQUIRES: 0 <= index < Count().
  CglTFAccessor* Item(int index) const;
  // The first accessor whose name matches ignoring case; null when none.
  CglTFAccessor* GetAccessor(const char* name) const;
  int Count() const;

  // Replaces the content with the "accessors" object of `json`. Returns false
  // when it is missing or not an object, or at the first member that does not
  // load (the accessors added before it stay).
  bool Load(const CMyJsonObj* json);
  void Save(CMyJsonObj* json) const;

 private:
  friend struct internal::ModelLinks;
  CglTFAccessors(const CglTFAccessors&) = delete;
  struct Record;
  Record* m_pRecord;
};

// ---------------------------------------------------------------------------
// Primitives and attributes
// ---------------------------------------------------------------------------

// The attribute set of a primitive, written as its "attributes" object: the
// positions (and every loaded key that is neither NORMAL... nor TEXCOORD...),
// then the normals, then the texture coordinates. An entry without a name is
// written as "POSITION" / "NORMAL" when it is the only unnamed entry of its
// list, else "POSITION_%d" / "NORMAL_%d"; texture coordinates always as
// "TEXCOORD_%d". Numbers count the unnamed entries of a list from 0.
class TARNWICK_API CglTFPrimitiveAttributes {
 public:
  CglTFPrimitiveAttributes();
  ~CglTFPrimitiveAttributes();

  // Each appends an entry that refers to its accessor by id or by object (not
  // owned). Null ids and names give empty strings.
  void AddPosition(const char* accessorId, const char* name);
  void AddPosition(const CglTFAccessor* accessor, const char* name);
  void AddNormal(const char* accessorId, const char* name);
  void AddNormal(const CglTFAccessor* accessor, const char* name);
  void AddTexcoord(const char* accessorId, const char* name);
  void AddTexcoord(const CglTFAccessor* accessor, const char* name);

  // For the entry at `index` (REQUIRES: 0 <= index < count): *accessorId
  // receives the accessor's current name or the entry's id, *name the
  // entry's name; either pointer may be null.
  void GetPositionAccessor(int index, const char** accessorId, const char** name) const;
  void GetNormalAccessor(int index, const char** accessorId, const char** name) const;
  void GetTexcoordAccessor(int index, const char** accessorId, const char** name) const;
  int PositionAccessorCount() const;
  int NormalAccessorCount() const;
  int TexcoordAccessorCount() const;

  // Replaces each list by copies of the entries of `other`'s list.
  const CglTFPrimitiveAttributes& operator=(const CglTFPrimitiveAttributes& other);

 protected:
  // Appends the string members of the "attributes" object of `json`; fails
  // when it is missing or not an object.
  bool Load(const CMyJsonObj* json);
  // Appends "attributes" (an object, also when empty) to `json`.
  void Save(CMyJsonObj* json) const;

 private:
  friend struct internal::ModelLinks;
  CglTFPrimitiveAttributes(const CglTFPrimitiveAttributes&) = delete;
  friend class CglTFPrimitive;
  struct Record;
  Record* m_pRecord;
};

// One drawable piece of a mesh: {"attributes", "indices", "material", "mode"}.
class TARNWICK_API CglTFPrimitive {
 public:
  // glTF primitive modes; any value is carried through.
  enum EMode : int {
    ePoints = 0,
    eLines = 1,
    eLineLoop = 2,
    eLineStrip = 3,
    eTriangles = 4,
    eTriangleStrip = 5,
    eTriangleFan = 6,
  };

  // Empty indices and material, mode 4, no attribute set.
  CglTFPrimitive();
  ~CglTFPrimitive();
  // Deep copy: the strings, the mode and a new attribute set copied from
  // `other`'s (none when `other` has none). The set held before is
  // destroyed.
  CglTFPrimitive& operator=(const CglTFPrimitive& other);

  void SetIndices(const char* id);
  void SetMaterial(const char* id);
  void SetMode(EMode mode);
  // Takes ownership of `attributes`. A set held before is NOT destroyed: the
  // caller who replaces a set stays responsible for the old one.
  void SetAttributes(CglTFPrimitiveAttributes* attributes);
  const char* Indices() const;
  const char* Material() const;
  EMode Mode() const;
  // The attribute set (lent), or null.
  CglTFPrimitiveAttributes* Attributes() const;

 protected:
  // Reads one primitive into a new attribute set; fails when "attributes" is
  // not an object or "indices" or "material" is not a string.
  bool Load(const CMyJsonObj* json);
  // A new JSON object; the caller owns it. A primitive without an attribute
  // set writes an empty "attributes" object, so the result loads again.
  CMyJsonObj* Save() const;

 private:
  CglTFPrimitive(const CglTFPrimitive&) = delete;
  friend class CglTFMesh;
  struct Record;
  Record* m_pRecord;
};

// ---------------------------------------------------------------------------
// Meshes
// ---------------------------------------------------------------------------

// Either a list of owned primitives, written as {"primitives": [...]}, or a
// reference to a geometry block kept outside the model, written as
// {"BLOCK": name}. A block mesh has no primitives.
class TARNWICK_API CglTFMesh {
 public:
  CglTFMesh();
  // Null or empty `block` gives a mesh of primitives.
  explicit CglTFMesh(const char* block);
  ~CglTFMesh();
  // Deep copy of the name, the block and every primitive.
  CglTFMesh& operator=(const CglTFMesh& other);

  void SetName(const char* name);
  const char* Name() const;
  // The block name, or null for a mesh of primitives.
  const char* BlockName() const;
  // Appends and takes ownership of `primitive`, returning true; returns false
  // (ownership stays with the caller) when the mesh is a block mesh.
  bool AddPrimitive(CglTFPrimitive* primitive);
  // REQUIRES: 0 <= index < Count().
  CglTFPrimitive* Item(int index) const;
  int Count() const;

 protected:
  bool Load(const CMyJsonObj* json);
  CMyJsonObj* Save() const;

 private:
  CglTFMesh(const CglTFMesh&) = delete;
  friend class CglTFMeshes;
  struct Record;
  Record* m_pRecord;
};

// The model's meshes, in insertion order with unique ids ("mesh_%d" for
// unnamed ones); owns every mesh added and lends what it returns.
class TARNWICK_API CglTFMeshes {
 public:
  CglTFMeshes();
  ~CglTFMeshes();
  CglTFMeshes& operator=(const CglTFMeshes& other);

  // Takes ownership of `mesh` (not null), names it "mesh_%d" when its name is
  // empty or taken, appends it; returns its name (lent).
  const char* AddMesh(CglTFMesh* mesh);
  CglTFMesh* Item(int index) const;
  CglTFMesh* GetMesh(const char* name) const;
  int Count() const;

  // Replaces the content with the "meshes" object of `json`; false when it is
  // missing or not an object, or at the first mesh that does not load.
  bool Load(const CMyJsonObj* json);
  void Save(CMyJsonObj* json) const;

 private:
  CglTFMeshes(const CglTFMeshes&) = delete;
  struct Record;
  Record* m_pRecord;
};

// ---------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------

// A node of the scene hierarchy: {"children", "meshes"} plus "matrix",
// "scale", "translation" and "rotation" when set. Transform values are kept
// and written exactly as given; a node may hold a matrix and TRS at once.
class TARNWICK_API CglTFNode {
 public:
  CglTFNode();
  ~CglTFNode();
  // Deep copy; child entries that point to node objects keep pointing to the
  // same objects (CglTFNodes::operator= redirects them to its copies).
  CglTFNode& operator=(const CglTFNode& other);

  void SetName(const char* name);
  const char* Name() const;
  // Appends a copy of `meshId`; null is ignored.
  void AddMesh(const char* meshId);
  int MeshCount() const;
  // REQUIRES: 0 <= index < MeshCount().
  const char* GetMesh(int index) const;
  // A child by id (null gives the empty id) or by node object (not owned).
  void AddChildren(const char* nodeId);
  void AddChildren(const CglTFNode* node);
  int ChildrenCount() const;
  // The child node's current name, or the entry's id.
  // REQUIRES: 0 <= index < ChildrenCount().
  const char* GetChildren(int index) const;

  // Copies 16 doubles; null removes the matrix.
  void SetMatrix(const double* matrix);
  const double* Matrix() const;
  // Copy the values; null removes them.
  void SetTranslation(const CHCVec3Base<double>* t);
  void SetRotation(const CHCVec4d* r);
  void SetScale(const CHCVec3Base<double>* s);
  // Lent, or null when absent.
  const CHCVec3Base<double>* Translation() const;
  const CHCVec4d* Rotation() const;
  const CHCVec3Base<double>* Scale() const;

 protected:
  // Never fails; malformed members are left out.
  bool Load(const CMyJsonObj* json);
  CMyJsonObj* Save() const;

 private:
  CglTFNode(const CglTFNode&) = delete;
  friend class CglTFNodes;
  struct Record;
  Record* m_pRecord;
};

// The model's nodes, in insertion order with unique ids ("node_%d" for
// unnamed ones); owns every node added and lends what it returns.
class TARNWICK_API CglTFNodes {
 public:
  CglTFNodes();
  ~CglTFNodes();
  // Deep copy of every node. Child entries that point to nodes of `other`
  // are redirected to the corresponding copies, those that point to the nodes
  // replaced here name them by id, and pointers to any other node are kept.
  CglTFNodes& operator=(const CglTFNodes& other);

  // Takes ownership of `node` (not null), names it "node_%d" when its name is
  // empty or taken, appends it; returns its name (lent).
  const char* AddNode(CglTFNode* node);
  CglTFNode* Item(int index) const;
  CglTFNode* GetNode(const char* name) const;
  int Count() const;

  // Replaces the content with the object members of the "nodes" object of
  // `json`; false when it is missing or not an object.
  bool Load(const CMyJsonObj* json);
  void Save(CMyJsonObj* json) const;

 private:
  CglTFNodes(const CglTFNodes&) = delete;
  struct Record;
  Record* m_pRecord;
};

// ---------------------------------------------------------------------------
// Scene
// ---------------------------------------------------------------------------

// The root node ids, read and written as
// {"scenes": {"defaultScene": {"nodes": [ids]}}}. Ids are not checked.
class TARNWICK_API CglScene {
 public:
  CglScene();
  ~CglScene();
  CglScene& operator=(const CglScene& other);

  // Null gives the empty id.
  void AddNode(const char* nodeId);
  // REQUIRES: 0 <= index < Count().
  const char* Item(int index) const;
  int Count() const;

  // Replaces the ids with those of "scenes"/"defaultScene"/"nodes"; false
  // when a level is missing or of the wrong kind, or at the first id that is
  // not a string (the ids before it stay).
  bool Load(const CMyJsonObj* json);
  void Save(CMyJsonObj* json) const;

 private:
  CglScene(const CglScene&) = delete;
  struct Record;
  Record* m_pRecord;
};

// ---------------------------------------------------------------------------
// The geometry model
// ---------------------------------------------------------------------------

// A reference-counted model holding the five containers. Share it through
// CHCObjPtr; copying is withdrawn.
class TARNWICK_API CHCGeoModel : public CHCObject {
 public:
  // A new empty model; its only reference is in the result.
  static CHCObjPtr<CHCGeoModel> Create();

  // The containers, lent for the model's lifetime.
  CglTFAccessors* Accessors();
  const CglTFAccessors* constAccessors() const;
  CglTFBufferViews* BufferViews();
  const CglTFBufferViews* constBufferViews() const;
  CglTFMeshes* Meshes() const;
  const CglTFMeshes* constMeshes() const;
  CglTFNodes* Nodes();
  const CglTFNodes* constNodes() const;
  CglScene* Scene();
  const CglScene* constScene() const;

  // Loads accessors, meshes, nodes, the scene and last the buffer views
  // (appended to those held; the others are replaced), slicing each view out
  // of the `len` bytes at `data`. `json` and `data` stay the caller's; the
  // "buffers" member is not read. On failure returns false and sets the
  // error status to code 5 with the GBK message "Load Accessors失败",
  // "Load Meshes失败", "Load Nodes失败", "Load Scene失败" or
  // "Load BufferViews失败" for the first container that failed; the
  // containers loaded before it keep their new content.
  // Until the first successful load in the process, every call sends the
  // trace "dbg: %X %X %X %X %X" (the first five bytes of data, fewer when len
  // is smaller) to the debug-output sink, and the successful one also sends
  // "dbg: %s %X,%X,%X" (the first view's name and first three bytes, fewer
  // when the view is shorter; only "dbg:" when there is no view).
  bool LoadFromJson(CMyJsonObj* json, const void* data, int len);

  // Appends the scene description to `json` (pass an empty object) and sets
  // `data` to a new array of `len` bytes, the packed buffer, which the caller
  // frees with delete[] (cast to unsigned char*). Returns false, appends
  // nothing and sets data null and len 0 only when the views no longer tile
  // the buffer: a view with a negative length, more than 2^31-1 bytes in
  // all, or a view whose length changed (by assignment) after it was placed.
  // A view over null data packs as zero bytes.
  bool SaveToJson(CMyJsonObj* json, void*& data, int& len) const;

  // An (always empty) collection when a mesh names a geometry block / when a
  // primitive names a material; an empty pointer otherwise.
  CHCObjPtr<CHCStringCollection> UsedBlocks() const;
  CHCObjPtr<CHCStringCollection> UsedMaterials() const;

 protected:
  CHCGeoModel();
  virtual ~CHCGeoModel();

 private:
  CHCGeoModel(const CHCGeoModel&) = delete;
  CHCGeoModel& operator=(const CHCGeoModel&) = delete;
  struct Record;
  Record* m_pRecord;
};

}  // namespace TarnwickLib

#endif  // TARNWICK_GLTF_H_
