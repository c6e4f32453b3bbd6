/*
 * Turns a parsed glTF 1.0 or 2.0 document into an ImportModel: one packed byte buffer, and views,
 * accessors, meshes, nodes and scene roots that name each other by string id. ReadGltf settles the
 * version and runs a Reader, whose passes go in dependency order, each leaving id lists and byte
 * ranges that later ones look up. File buffers come first in the packed buffer, decoded meshopt
 * views are appended behind them, and accessors that cannot point at source bytes get views of
 * their own. Broken references, ranges or types throw Error, while content the model has no place
 * for is reported through the LossList.
 */
#include "interchange/gltf_reader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "interchange/accessor_decode.h"
#include "interchange/base64.h"
#include "interchange/compressed_geometry.h"
#include "interchange/error.h"
#include "interchange/gltf_tables.h"
#include "interchange/uri.h"

namespace tarnwick_interchange {

namespace {

using Json = nlohmann::ordered_json;

// The largest count of a buffer view or accessor that is taken at all: every
// element has at least one byte and a packed buffer holds at most 2^31-1.
const std::uint64_t kMaxCount = 0x7FFFFFFF;
// The least bound on the bytes accessors may copy out of their views.
const std::uint64_t kMaxSynthesized = 256u << 20;

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// A count or an index: a whole number, also when a writer gave it as "3.0".
bool WholeNumber(const Json& value, std::uint64_t* out) {
  // The parser stores a whole number without a sign as unsigned, so a negative integer passes
  // neither this test nor the float test below and is refused.
  if (value.is_number_unsigned()) {
    *out = value.get<std::uint64_t>();
    return true;
  }
  if (!value.is_number_float()) return false;
  double d = value.get<double>();
  // The bound is 2^53, up to which a double holds every whole number exactly. Written as a negated
  // range, the test also refuses NaN. So 3.0 gives 3, while 3.5 and -1.0 are refused.
  if (!(d >= 0 && d <= 9007199254740992.0) || std::floor(d) != d) return false;
  *out = static_cast<std::uint64_t>(d);
  return true;
}

// Compressed geometry: decoded where this build has the decoder, else
// refused, not guessed at.
const char kDraco[] = "KHR_draco_mesh_compression";
// MeshoptOf tries these names in this order, so an object that carries both extensions is read by
// the first.
const char* const kMeshopt[] = {"EXT_meshopt_compression", "KHR_meshopt_compression"};

// True for an extension that is not a compression at all: the answer only says that the name is no
// reason to stop the import. Whether the extension is understood is a separate question, put to
// kUnderstood.
bool CanDecode(const std::string& extension) {
  if (extension == kDraco) return CanDecodeDraco();
  if (extension == kMeshopt[0] || extension == kMeshopt[1]) return CanDecodeMeshopt();
  return true;
}

// The meshopt extension object of a buffer or buffer view, or null.
const nlohmann::ordered_json* MeshoptOf(const nlohmann::ordered_json& object) {
  auto extensions = object.find("extensions");
  if (extensions == object.end() || !extensions->is_object()) return nullptr;
  for (const char* name : kMeshopt) {
    // The result points into the document, so it is valid only as long as the document is neither
    // changed nor destroyed.
    auto found = extensions->find(name);
    if (found != extensions->end() && found->is_object()) return &*found;
  }
  return nullptr;
}

// Whether `object`'s only extensions are `names` (so that "extensions" is
// no loss).
bool OnlyExtensions(const nlohmann::ordered_json& object,
                    std::initializer_list<const char*> names) {
  // False when there is no extensions object, true when it is empty. A view with
  // EXT_meshopt_compression and one unlisted extension gives false, and the caller then reports
  // its whole "extensions" member as left out.
  auto extensions = object.find("extensions");
  if (extensions == object.end() || !extensions->is_object()) return false;
  for (auto it = extensions->begin(); it != extensions->end(); ++it) {
    bool listed = false;
    for (const char* name : names) listed = listed || it.key() == name;
    if (!listed) return false;
  }
  return true;
}
// Extensions the import understands (the rest are listed as left out).
const char* const kUnderstood[] = {"KHR_binary_glTF",
                                   "KHR_mesh_quantization",
                                   "WEB3D_quantized_attributes",
                                   "CESIUM_RTC",
                                   kDraco,
                                   "EXT_meshopt_compression",
                                   "KHR_meshopt_compression"};

bool Contains(const char* const* list, std::size_t n, const std::string& name) {
  for (std::size_t i = 0; i < n; ++i) {
    if (name == list[i]) return true;
  }
  return false;
}

// A source view: its bytes lie at [start, start + length) of the packed buffer.
struct ViewRange {
  // An offset into the whole packed buffer, not into the source buffer: if the first buffer put
  // 100 bytes into an empty model, a view at byteOffset 20 of the second starts at 120. Offsets
  // are kept rather than pointers because the packed buffer still grows, and may move, after the
  // views are read.
  std::size_t start = 0, length = 0;
  long long stride = 0;  // glTF 2.0 byteStride, 0 when packed
  int target = 0;
};

// Serves for one run: the id lists, the maps and the byte counts only grow and are not reset
// between passes. It holds references to the document, the source, the model and the loss list, so
// all four must outlive it.
class Reader {
 public:
  Reader(const Json& doc, const GltfSource& source, ImportModel* model, LossList* losses)
      : doc_(doc), src_(source), model_(*model), losses_(*losses) {}

  // The order matters. Views need the buffer starts, Draco data needs the view ranges, accessors
  // need the Draco output, meshes need the accessor ids, nodes the mesh ids and scenes the node
  // ids. Compression is checked first so that a file this build cannot decode fails before a
  // buffer is fetched.
  void Run(int version) {
    version_ = version;
    RefuseCompression();
    ReadBuffers();
    ReadViews();
    DecodeDraco();
    ReadAccessors();
    ReadMeshes();
    ReadNodes();
    ChooseScene();
    NoteTopLevel();
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw Error(src_.where + message); }

  // A member that must be a whole number in [0, limit] when present.
  std::uint64_t Count(const Json& object, const char* key, const std::string& what,
                      std::uint64_t fallback, std::uint64_t limit = kMaxCount) const {
    // The fallback is returned without being checked against the limit. With the default limit a
    // value stays below 2^31, so the sum or product of two such counts cannot wrap in 64 bits,
    // which the range checks further down rely on.
    auto found = object.find(key);
    if (found == object.end()) return fallback;
    std::uint64_t n = 0;
    if (!WholeNumber(*found, &n) || n > limit) {
      Fail(what + ": " + key + " is not a count (" + found->dump() + ")");
    }
    return n;
  }

  // A missing member and an empty string both give "", so a caller that must tell them apart tests
  // contains itself, as ReadBuffers does for "uri".
  std::string String(const Json& object, const char* key, const std::string& what) const {
    auto found = object.find(key);
    if (found == object.end()) return "";
    if (!found->is_string()) Fail(what + ": " + key + " is not a string");
    return found->get<std::string>();
  }

  // The members of a 1.0 object or the items of a 2.0 array, as (id, value).
  // 2.0 ids are the items' names where those are unique and not empty, else
  // "<kind>_<index>".
  std::vector<std::pair<std::string, const Json*>> Items(const char* key, const char* kind) const {
    // The pointers in the result refer to the items inside doc_. The order is the document's own,
    // also for 1.0 objects, because ordered_json keeps members as written. For 2.0 this makes
    // position i in the result the same as glTF index i, which Ref depends on.
    std::vector<std::pair<std::string, const Json*>> out;
    auto found = doc_.find(key);
    if (found == doc_.end()) return out;
    if (version_ == 1) {
      if (!found->is_object()) Fail(std::string("\"") + key + "\" is not an object");
      for (auto it = found->begin(); it != found->end(); ++it) {
        if (!it.value().is_object())
          Fail(std::string(kind) + " " + Quote(it.key()) + " is not an object");
        out.push_back(std::make_pair(it.key(), &it.value()));
      }
      return out;
    }
    if (!found->is_array()) Fail(std::string("\"") + key + "\" is not an array");
    // Names are counted before an id is given out, because a name used twice must be turned down
    // at its first use too. Mesh names "a", "a", "b" and "" give the ids mesh_0, mesh_1, b and
    // mesh_3.
    std::map<std::string, int> uses;
    for (const Json& item : *found) {
      if (item.is_object() && item.contains("name") && item["name"].is_string()) {
        uses[item["name"].get<std::string>()]++;
      }
    }
    // Unique names are reserved ahead of the loop so that a made-up id cannot take one that a
    // later item owns. If mesh 0 and mesh 1 have no name and mesh 2 is called "mesh_1", then mesh
    // 1 gets "mesh_1_" and mesh 2 keeps its name.
    std::set<std::string> taken;
    for (const auto& entry : uses) {
      if (entry.second == 1 && !entry.first.empty()) taken.insert(entry.first);
    }
    for (std::size_t i = 0; i < found->size(); ++i) {
      const Json& item = (*found)[i];
      if (!item.is_object())
        Fail(std::string(kind) + " " + std::to_string(i) + " is not an object");
      std::string name =
          item.contains("name") && item["name"].is_string() ? item["name"].get<std::string>() : "";
      std::string id =
          !name.empty() && uses[name] == 1 ? name : std::string(kind) + "_" + std::to_string(i);
      while (id != name && taken.count(id) != 0) id += "_";
      taken.insert(id);
      out.push_back(std::make_pair(id, &item));
    }
    return out;
  }

  // The id a 2.0 index or a 1.0 id refers to in `ids`.
  std::string Ref(const Json& value, const std::vector<std::string>& ids,
                  const std::string& what) const {
    if (version_ == 1) {
      if (!value.is_string()) Fail(what + " is not an id");
      std::string id = value.get<std::string>();
      // The set is cached under the list's address and size, so a list that has grown since gets a
      // fresh set. The address is only a sound key while the list stays in place, so pass the
      // Reader's member lists and not a local vector whose address may be used again.
      std::set<std::string>& known = idSets_[std::make_pair(&ids, ids.size())];
      if (known.empty()) known.insert(ids.begin(), ids.end());
      if (known.count(id) == 0) Fail(what + " " + Quote(id) + " does not exist");
      return id;
    }
    // In 2.0 the reference is a position, so `ids` must be in document order and complete. With
    // ids a, b, c the value 2 gives "c" and 3 fails. A null, which callers pass for a missing
    // member, is no whole number and fails as well.
    std::uint64_t n = 0;
    if (!WholeNumber(value, &n) || n >= ids.size())
      Fail(what + " " + value.dump() + " does not exist");
    return ids[static_cast<std::size_t>(n)];
  }

  // Accessors copied out of their views (interleaved, sparse, quantized or
  // without a view) take new bytes: many accessors over one large view, or
  // a count with no bytes behind it, could otherwise ask for any amount.
  // The copies may take twice the file's buffers, and at least 256 MiB.
  void Budget(const std::string& what, std::uint64_t bytes) {
    // Called before the bytes are allocated. With 10 MiB of buffers the limit is 256 MiB, with 200
    // MiB it is 400 MiB. Testing bytes against the limit first keeps `limit - bytes` from wrapping
    // below zero, and comparing copied_ with that difference avoids a sum that could overflow.
    std::uint64_t limit =
        std::max<std::uint64_t>(kMaxSynthesized, 2 * static_cast<std::uint64_t>(buffersSize_));
    if (bytes > limit || copied_ > limit - bytes) {
      Fail(what + ": copying its " + std::to_string(bytes) +
           " bytes out of their view would take more than " + std::to_string(limit) +
           " bytes of copies");
    }
    copied_ += bytes;
  }

  // glTF 2.0 names become ids; glTF 1.0 names are beside the ids, and the
  // model has no place for them.
  bool IsName(const std::string& key) const { return version_ == 2 && key == "name"; }

  // Being named in either list is enough to refuse the file when the decoder is not built in, even
  // if the extension is used but not required.
  void RefuseCompression() {
    for (const char* key : {"extensionsUsed", "extensionsRequired"}) {
      auto found = doc_.find(key);
      if (found == doc_.end() || !found->is_array()) continue;
      for (const Json& name : *found) {
        if (!name.is_string()) continue;
        std::string n = name.get<std::string>();
        if (!CanDecode(n)) {
          Fail("the geometry is compressed with " + n +
               ", which this build cannot decode; decompress it first");
        }
        // Only extensionsUsed feeds the loss list, so an extension that stands in both lists is
        // not counted twice.
        if (std::string(key) == "extensionsUsed" &&
            !Contains(kUnderstood, sizeof kUnderstood / sizeof *kUnderstood, n)) {
          losses_.Add("extension " + n);
        }
      }
    }
  }

  void ReadBuffers() {
    bool first = true;
    for (const auto& item : Items("buffers", "buffer")) {
      const Json& b = *item.second;
      std::string what = "buffer " + Quote(item.first);
      std::string uri = String(b, "uri", what);
      std::string bytes;
      const Json* meshopt = MeshoptOf(b);
      // The buffer is still entered with its declared size and an empty place in the packed
      // buffer, so that references to it resolve and the range check in ReadViews has a size to
      // compare with. ReadViews then refuses a view in it that has no compressed data.
      if (meshopt != nullptr && meshopt->contains("fallback") && (*meshopt)["fallback"] == true &&
          !b.contains("uri")) {
        // Bytes that only compressed views stand for: none are read.
        first = false;
        bufferStart_[item.first] = model_.buffer.size();
        bufferSize_[item.first] = static_cast<std::size_t>(Count(b, "byteLength", what, 0));
        fallbacks_.insert(item.first);
        bufferIds_.push_back(item.first);
        continue;
      }
      // The binary body of a container belongs to one buffer. Version 1 marks that buffer by its
      // id or by the URI "data:,", version 2 by its place: the first buffer, provided it has no
      // uri. This is why `first` is also cleared for a fallback buffer.
      bool glbBody =
          src_.glbBody != nullptr &&
          ((src_.glbVersion == 1 &&
            (item.first == "binary_glTF" || item.first == "KHR_binary_glTF" || uri == "data:,")) ||
           (src_.glbVersion == 2 && first && !b.contains("uri")));
      if (glbBody) {
        bytes = *src_.glbBody;
      } else if (!b.contains("uri")) {
        Fail(what + " has no \"uri\"");
      } else {
        bytes = ReadUri(src_.baseDir, uri, src_.allowOutsideFiles, src_.where, what);
      }
      first = false;
      // Without a byteLength the buffer takes all the bytes that were read. Otherwise the length
      // may be smaller than what was read but not larger: a body of 1028 bytes with byteLength
      // 1025 is cut to 1025, and one with byteLength 1030 fails.
      std::uint64_t length = Count(b, "byteLength", what, bytes.size());
      if (length > bytes.size()) {
        Fail(what + " holds " + std::to_string(bytes.size()) + " bytes, its byteLength says " +
             std::to_string(length));
      }
      bytes.resize(static_cast<std::size_t>(length));  // a binary body may be padded
      if (model_.buffer.size() + bytes.size() > kMaxCount)
        Fail("the buffers hold more than 2^31-1 bytes");
      bufferStart_[item.first] = model_.buffer.size();
      bufferSize_[item.first] = bytes.size();
      bufferIds_.push_back(item.first);
      model_.buffer += bytes;
      // Updated only in this pass, so decoded views appended to the packed buffer later do not
      // raise the limit that Budget derives from it.
      buffersSize_ = model_.buffer.size();
    }
  }

  void ReadViews() {
    for (const auto& item : Items("bufferViews", "bufferView")) {
      const Json& v = *item.second;
      std::string what = "bufferView " + Quote(item.first);
      if (!v.contains("buffer")) Fail(what + " names no buffer");
      std::string buffer = Ref(v["buffer"], bufferIds_, what + " buffer");
      auto start = bufferStart_.find(buffer);
      if (start == bufferStart_.end())
        Fail(what + " names buffer " + Quote(buffer) + ", which does not exist");
      std::uint64_t offset = Count(v, "byteOffset", what, 0);
      // glTF 1.0 lets byteLength default to 0; 2.0 asks for it.
      if (version_ == 2 && !v.contains("byteLength")) Fail(what + " has no byteLength");
      std::uint64_t length = Count(v, "byteLength", what, 0);
      // Both terms are below 2^31, so the sum cannot wrap. Offset 100 with length 50 needs a
      // buffer of at least 150 bytes. For a compressed view this tests the place its plain bytes
      // would have; the compressed bytes have a check of their own in DecodeMeshoptView.
      if (offset + length > bufferSize_[buffer]) {
        Fail(what + " needs bytes " + std::to_string(offset) + " to " +
             std::to_string(offset + length) + " of buffer " + Quote(buffer) + ", which has " +
             std::to_string(bufferSize_[buffer]));
      }
      ViewRange range;
      range.start = start->second + static_cast<std::size_t>(offset);
      range.length = static_cast<std::size_t>(length);
      const Json* meshopt = MeshoptOf(v);
      if (meshopt != nullptr) {
        // Only the start moves. The length stays the view's byteLength, because DecodeMeshoptView
        // pads its output to exactly that, so accessors use the view as if it had been stored
        // plain.
        range.start = DecodeMeshoptView(what, *meshopt, length);
      } else if (fallbacks_.count(buffer) != 0) {
        Fail(what + " lies in buffer " + Quote(buffer) +
             ", a fallback for compressed views that holds no bytes");
      }
      // Accessors take this value only for 2.0; a 1.0 accessor carries its own byteStride.
      range.stride = static_cast<long long>(Count(v, "byteStride", what, 0, 255));
      range.target = static_cast<int>(Count(v, "target", what, 0, 65535));
      ranges_[item.first] = range;
      viewIds_.push_back(item.first);
      ImportView out;
      out.id = item.first;
      out.start = range.start;
      out.length = range.length;
      out.target = range.target;
      model_.views.push_back(out);
      for (auto it = v.begin(); it != v.end(); ++it) {
        static const std::set<std::string> kHeld = {"buffer", "byteOffset", "byteLength",
                                                    "byteStride", "target"};
        // A meshopt extension has been decoded by now and is no loss. If another extension stands
        // beside it, the whole "extensions" member is reported.
        if (kHeld.count(it.key()) == 0 && !IsName(it.key()) &&
            !(it.key() == "extensions" && OnlyExtensions(v, {kMeshopt[0], kMeshopt[1]})))
          losses_.Add("bufferView member \"" + it.key() + "\"");
      }
    }
  }

  // A meshopt-compressed view: its elements decoded and appended to the
  // packed buffer, where the view's bytes then start.
  std::size_t DecodeMeshoptView(const std::string& view, const Json& ext, std::uint64_t length) {
    std::string what = view + " meshopt data";
    // A missing buffer member becomes null here, which Ref refuses with a message, so no separate
    // test is needed.
    std::string buffer = Ref(ext.value("buffer", Json()), bufferIds_, what + " buffer");
    if (fallbacks_.count(buffer) != 0) Fail(what + " lies in a fallback buffer");
    for (const char* key : {"byteLength", "byteStride", "count"}) {
      if (!ext.contains(key)) Fail(what + " has no " + key);
    }
    std::uint64_t offset = Count(ext, "byteOffset", what, 0);
    std::uint64_t size = Count(ext, "byteLength", what, 0);
    std::uint64_t stride = Count(ext, "byteStride", what, 0, 256);
    std::uint64_t count = Count(ext, "count", what, 0);
    if (offset + size > bufferSize_[buffer]) {
      Fail(what + " needs bytes " + std::to_string(offset) + " to " +
           std::to_string(offset + size) + " of buffer " + Quote(buffer) + ", which has " +
           std::to_string(bufferSize_[buffer]));
    }
    // The product is below 2^39 and cannot wrap. With a byteLength of 1600, 100 elements of 16
    // bytes fit and 101, needing 1616, do not.
    if (count * stride > length) {
      Fail(what + " decodes to " + std::to_string(count) + " x " + std::to_string(stride) +
           " bytes, more than the view's byteLength " + std::to_string(length));
    }
    // The charge is the view's full length and not count x stride, since the result is padded to
    // that length below.
    Budget(what, length);
    std::string decoded, error;
    // This points into the packed buffer and goes stale once that buffer grows. The decoder
    // therefore writes to a string of its own, which is appended only after decoding has finished.
    const unsigned char* data = reinterpret_cast<const unsigned char*>(model_.buffer.data()) +
                                bufferStart_[buffer] + offset;
    if (!DecodeMeshopt(data, static_cast<std::size_t>(size), static_cast<std::size_t>(count),
                       static_cast<std::size_t>(stride), String(ext, "mode", what),
                       ext.contains("filter") ? String(ext, "filter", what) : "NONE", &decoded,
                       &error)) {
      Fail(what + ": " + error);
    }
    // The elements may fill less than the view declares. Zeros make up the rest, so that the whole
    // range recorded for the view has bytes behind it.
    decoded.resize(static_cast<std::size_t>(length), '\0');
    if (model_.buffer.size() + decoded.size() > kMaxCount)
      Fail("the buffers and decoded views hold more than 2^31-1 bytes");
    std::size_t start = model_.buffer.size();
    model_.buffer += decoded;
    return start;
  }

  // The accessor a primitive's attribute or indices name: (index, object).
  std::pair<std::size_t, const Json*> AccessorAt(const Json& ref, const std::string& what) const {
    // Works on the raw index because Draco data is decoded before ReadAccessors runs, when no
    // accessor ids exist yet. The index returned is the key of decoded_.
    auto accessors = doc_.find("accessors");
    std::uint64_t n = 0;
    if (accessors == doc_.end() || !accessors->is_array() || !WholeNumber(ref, &n) ||
        n >= accessors->size() || !(*accessors)[static_cast<std::size_t>(n)].is_object()) {
      Fail(what + " " + ref.dump() + " does not exist");
    }
    return std::make_pair(static_cast<std::size_t>(n), &(*accessors)[static_cast<std::size_t>(n)]);
  }

  void KeepDecoded(std::size_t accessor, std::string bytes, const std::string& what) {
    // Primitives may share an accessor, and each then decodes it again. Equal bytes are accepted;
    // different bytes are an error, because an accessor can hold only one set of elements.
    auto found = decoded_.find(accessor);
    if (found != decoded_.end() && found->second != bytes)
      Fail(what + ": accessor " + std::to_string(accessor) + " is decoded differently twice");
    decoded_[accessor] = std::move(bytes);
  }

  // KHR_draco_mesh_compression: each primitive's Draco data is decoded into
  // the accessors it names that have no bufferView (those with one keep the
  // uncompressed copy the file also holds).
  void DecodeDraco() {
    auto meshes = doc_.find("meshes");
    if (version_ != 2 || meshes == doc_.end() || !meshes->is_array()) return;
    for (std::size_t m = 0; m < meshes->size(); ++m) {
      const Json& mesh = (*meshes)[m];
      // Malformed meshes and primitives are passed over here without a message, since ReadMeshes
      // goes over them again and fails on a missing primitives array or attributes object.
      if (!mesh.is_object() || !mesh.contains("primitives") || !mesh["primitives"].is_array())
        continue;
      for (std::size_t p = 0; p < mesh["primitives"].size(); ++p) {
        const Json& prim = mesh["primitives"][p];
        if (!prim.is_object() || !prim.contains("extensions") || !prim["extensions"].is_object() ||
            !prim["extensions"].contains(kDraco))
          continue;
        std::string what = "mesh " + std::to_string(m) + " primitive " + std::to_string(p);
        // RefuseCompression goes by the document's extension lists. This test catches a primitive
        // that uses the extension although neither list names it.
        if (!CanDecodeDraco()) {
          Fail(what + " is compressed with " + kDraco +
               ", which this build cannot decode; decompress it first");
        }
        const Json& ext = prim["extensions"][kDraco];
        std::string view =
            Ref(ext.value("bufferView", Json()), viewIds_, what + " Draco bufferView");
        const ViewRange& range = ranges_[view];
        DracoGeometry geometry;
        std::string error;
        if (!geometry.Decode(model_.buffer.substr(range.start, range.length), &error))
          Fail(what + ": " + error);
        if (!ext.contains("attributes") || !ext["attributes"].is_object() ||
            !prim.contains("attributes") || !prim["attributes"].is_object())
          Fail(what + ": Draco data without attributes");
        for (auto it = ext["attributes"].begin(); it != ext["attributes"].end(); ++it) {
          std::string aw = what + " Draco attribute " + it.key();
          std::uint64_t id = 0;
          if (!prim["attributes"].contains(it.key()) || !WholeNumber(it.value(), &id))
            Fail(aw + " is not an attribute of the primitive");
          auto accessor = AccessorAt(prim["attributes"][it.key()], aw + " accessor");
          const Json& a = *accessor.second;
          if (a.contains("bufferView")) continue;
          // Run before the attribute is decoded, so that a wrong count or an exhausted budget
          // stops the import before the bytes are produced.
          DecodedSize(aw, a, geometry.Points(), "points");
          std::string bytes;
          int type = static_cast<int>(Count(a, "componentType", aw, 0, 65535));
          if (!geometry.Attribute(static_cast<long long>(id),
                                  ComponentsOfType(String(a, "type", aw)), type, &bytes, &error))
            Fail(aw + ": " + error);
          KeepDecoded(accessor.first, std::move(bytes), aw);
        }
        if (prim.contains("indices")) {
          auto accessor = AccessorAt(prim["indices"], what + " indices");
          const Json& a = *accessor.second;
          // The indices are the last step for a primitive, so this moves on to the next one with
          // nothing left undone.
          if (a.contains("bufferView")) continue;
          // Each face has three corners: 12 faces need an index accessor with a count of 36.
          DecodedSize(what + " indices", a, geometry.Faces() * 3, "face corners");
          std::string bytes;
          if (!geometry.Indices(static_cast<int>(Count(a, "componentType", what, 0, 65535)), &bytes,
                                &error))
            Fail(what + " indices: " + error);
          KeepDecoded(accessor.first, std::move(bytes), what);
        }
      }
    }
  }

  // An accessor filled from Draco data must have as many elements as the
  // data decoded, and the copy counts against the bound on copies.
  void DecodedSize(const std::string& what, const Json& a, long long decoded, const char* unit) {
    // A missing count reads as 0 and so fails unless the data decoded to nothing. For 100 VEC3
    // elements of 4-byte floats the budget is charged 100 x (3 x 4) = 1200 bytes.
    std::uint64_t count = Count(a, "count", what, 0);
    if (count != static_cast<std::uint64_t>(decoded)) {
      Fail(what + ": its accessor's count is " + std::to_string(count) + ", the Draco data has " +
           std::to_string(decoded) + " " + unit);
    }
    int components = ComponentsOfType(String(a, "type", what));
    int bytes = ComponentBytes(static_cast<int>(Count(a, "componentType", what, 0, 65535)));
    if (components == 0 || bytes == 0) Fail(what + ": its accessor has an unknown type");
    Budget(what, count * static_cast<std::uint64_t>(components * bytes));
  }

  // The `count` elements of `elementBytes` each, `stride` apart from
  // `offset` in view `viewId`, packed back to back. Throws when they do
  // not all lie inside the view: offset + stride x (count - 1) + element.
  // With `copy` false only the check is made.
  std::string Elements(const std::string& what, const std::string& viewId, std::uint64_t offset,
                       std::uint64_t stride, std::uint64_t elementBytes, std::uint64_t count,
                       bool copy = true) {
    auto found = ranges_.find(viewId);
    if (found == ranges_.end())
      Fail(what + " names bufferView " + Quote(viewId) + ", which does not exist");
    const ViewRange& view = found->second;
    // Returning here keeps `count - 1` below from wrapping for an unsigned zero. An accessor
    // without elements needs no bytes, so its offset is not compared with the view.
    if (count == 0) return "";
    // The last element counts with its own size, not a full stride. Three elements of 12 bytes, 16
    // apart from offset 4, end at 4 + 16 x 2 + 12 = 48, so a view of 48 bytes is enough although
    // the stride would run on to 52.
    std::uint64_t end =
        offset + stride * (count - 1) + elementBytes;  // count and stride are bounded
    if (count > view.length || end > view.length) {
      Fail(what + " needs bytes " + std::to_string(offset) + " to " + std::to_string(end) +
           " of bufferView " + Quote(viewId) + ", which has " + std::to_string(view.length));
    }
    // A check alone takes no new bytes and is not charged to the budget. The empty result then
    // means "leave the elements in their view", not that there are none.
    if (!copy) return "";
    Budget(what, count * elementBytes);
    std::string packed;
    packed.reserve(static_cast<std::size_t>(count * elementBytes));
    for (std::uint64_t i = 0; i < count; ++i) {
      packed.append(model_.buffer, view.start + static_cast<std::size_t>(offset + i * stride),
                    static_cast<std::size_t>(elementBytes));
    }
    return packed;
  }

  // All or nothing: one item that is not a number empties the result, so [1, "x", 3] gives no
  // values rather than two shifted ones. For min and max this means no bounds; FixedNumbers and
  // Dequantize see a wrong size and fail.
  static std::vector<double> Numbers(const Json& array) {
    std::vector<double> out;
    if (!array.is_array()) return out;
    for (const Json& v : array) {
      if (!v.is_number()) return std::vector<double>();
      out.push_back(v.get<double>());
    }
    return out;
  }

  void ReadAccessors() {
    for (const auto& item : Items("accessors", "accessor")) {
      const Json& src = *item.second;
      std::string what = "accessor " + Quote(item.first);
      // Counts accessors in document order, which makes it the same index that DecodeDraco used as
      // the key of decoded_.
      std::size_t index = accessorsRead_++;
      ImportAccessor a;
      a.id = item.first;
      a.componentType = static_cast<int>(Count(src, "componentType", what, 0, 65535));
      a.type = String(src, "type", what);
      a.count = static_cast<long long>(Count(src, "count", what, 0));
      int components = ComponentsOfType(a.type);
      int bytes = ComponentBytes(a.componentType);
      if (components == 0) Fail(what + ": unknown type " + Quote(a.type));
      if (bytes == 0 || a.componentType == kInt || a.componentType == kDouble) {
        Fail(what + ": unknown componentType " + std::to_string(a.componentType));
      }
      std::uint64_t element =
          static_cast<std::uint64_t>(components) * static_cast<std::uint64_t>(bytes);
      std::uint64_t offset = Count(src, "byteOffset", what, 0);
      a.min = Numbers(src.value("min", Json()));
      a.max = Numbers(src.value("max", Json()));
      if (src.contains("normalized") && src["normalized"] == true)
        losses_.Add("accessor flag \"normalized\"");
      std::string view =
          src.contains("bufferView") ? Ref(src["bufferView"], viewIds_, what + " bufferView") : "";
      // The stride is the accessor's own in 1.0 and its view's in 2.0. Zero means packed, and then
      // the element size is used as the step. A stride equal to the element size is treated as
      // packed too, so such an accessor can stay in its source view.
      std::uint64_t stride =
          version_ == 1 ? Count(src, "byteStride", what, 0, 255)
                        : (view.empty() ? 0 : static_cast<std::uint64_t>(ranges_[view].stride));
      if (stride != 0 && stride < element)
        Fail(what + ": byteStride " + std::to_string(stride) + " is smaller than one element");
      const Json* quantized = nullptr;
      if (src.contains("extensions") && src["extensions"].is_object() &&
          src["extensions"].contains("WEB3D_quantized_attributes")) {
        quantized = &src["extensions"]["WEB3D_quantized_attributes"];
      }
      bool sparse = version_ == 2 && src.contains("sparse");
      if (view.empty() && version_ == 1) Fail(what + " names no bufferView");
      // Filled only when the elements need new bytes: interleaved, sparse, quantized,
      // Draco-decoded or without a view. For a plain accessor Elements just checks the range, this
      // stays empty, and the accessor keeps its source view and offset.
      std::string packed;
      if (!view.empty())
        packed = Elements(what, view, offset, stride != 0 ? stride : element, element, a.count,
                          (stride != 0 && stride != element) || sparse || quantized != nullptr);
      bool repacked = stride != 0 && stride != element;
      auto draco = decoded_.find(index);
      if (view.empty() && draco != decoded_.end()) {
        // The bytes can be moved out because each accessor index comes up once in this loop. Float
        // bounds are then taken from the decoded values instead of the file's min and max.
        packed = std::move(draco->second);
        repacked = true;
        if (a.componentType == kFloat) FloatBounds(packed, components, &a.min, &a.max);
      } else if (view.empty()) {
        // Zeros (then the sparse values) that no byte of the file backs.
        Budget(what, static_cast<std::uint64_t>(a.count) * element);
        packed.assign(static_cast<std::size_t>(a.count) * static_cast<std::size_t>(element), '\0');
        repacked = true;
      }
      // Comes after the base elements are in place, whether copied from a view, decoded or
      // zero-filled, because the sparse values overwrite some of them.
      if (sparse) {
        ApplySparse(what, src["sparse"], components, bytes, a.count, &packed);
        repacked = true;
      }
      if (quantized != nullptr) {
        // The component type may change to float only after this call, since Dequantize reads the
        // type of the raw values from `a`. The bounds are redone from the floats because the
        // file's min and max need not be in decoded units.
        packed = Dequantize(what, *quantized, a, components, packed);
        a.componentType = kFloat;
        repacked = true;
        losses_.Note(what + ": quantized values decoded to floats with its decodeMatrix");
        FloatBounds(packed, components, &a.min, &a.max);
      } else if (repacked && sparse) {
        // The replaced elements may lie outside bounds given for the base values, so sparse
        // accessors are stored without min and max.
        a.min.clear();
        a.max.clear();
      }
      if (repacked) {
        // The elements now lie packed from the start of a view of their own, hence byteOffset 0.
        // The suffix tells why the view was made, and the target of the source view carries over;
        // an accessor without a view gets 0.
        a.view = model_.AddView(
            item.first + (quantized != nullptr || draco != decoded_.end() ? "_decoded"
                          : sparse                                        ? "_dense"
                                                                          : "_unstrided"),
            packed, view.empty() ? 0 : TargetOf(view));
        a.byteOffset = 0;
        if (stride != 0 && stride != element) interleaved_++;
      } else {
        a.view = view;
        a.byteOffset = static_cast<long long>(offset);
      }
      model_.accessors.push_back(a);
    }
    if (interleaved_ > 0) {
      losses_.Note(std::to_string(interleaved_) +
                   " accessor(s) with interleaved elements (a byteStride) copied "
                   "into views of their own");
    }
  }

  int TargetOf(const std::string& view) const {
    auto found = ranges_.find(view);
    return found == ranges_.end() ? 0 : found->second.target;
  }

  // Sparse values replace the dense ones at their indices.
  void ApplySparse(const std::string& what, const Json& sparse, int components, int bytes,
                   long long count, std::string* packed) {
    std::uint64_t n = Count(sparse, "count", what + " sparse", 0);
    if (!sparse.contains("indices") || !sparse.contains("values"))
      Fail(what + ": sparse without indices or values");
    const Json& indices = sparse["indices"];
    const Json& values = sparse["values"];
    std::string indexView =
        Ref(indices.value("bufferView", Json()), viewIds_, what + " sparse indices bufferView");
    std::string valueView =
        Ref(values.value("bufferView", Json()), viewIds_, what + " sparse values bufferView");
    int indexType =
        static_cast<int>(Count(indices, "componentType", what + " sparse indices", 0, 65535));
    if (indexType != kUnsignedByte && indexType != kUnsignedShort && indexType != kUnsignedInt) {
      Fail(what + ": sparse indices of componentType " + std::to_string(indexType));
    }
    std::uint64_t element = static_cast<std::uint64_t>(components * bytes);
    std::uint64_t indexBytes = static_cast<std::uint64_t>(ComponentBytes(indexType));
    // Both arrays are tightly packed, so the element size serves as the stride. Elements checks
    // their ranges and charges both copies to the budget.
    std::string idx = Elements(what + " sparse indices", indexView,
                               Count(indices, "byteOffset", what, 0), indexBytes, indexBytes, n);
    std::string val = Elements(what + " sparse values", valueView,
                               Count(values, "byteOffset", what, 0), element, element, n);
    for (std::uint64_t i = 0; i < n; ++i) {
      // A double holds every 32-bit index exactly, so the comparison with the count and the cast
      // back lose nothing.
      double at = ReadComponent(reinterpret_cast<const unsigned char*>(idx.data()) + i * indexBytes,
                                indexType);
      if (at >= static_cast<double>(count))
        Fail(what + ": sparse index " + std::to_string(static_cast<long long>(at)) +
             " past its count");
      // Old and new pieces have the same size, so the string keeps its length. With 12-byte
      // elements, index 5 overwrites bytes 60 to 71. If an index occurs twice, the later value
      // stays.
      packed->replace(static_cast<std::size_t>(at) * element, element, val, i * element, element);
    }
  }

  // WEB3D_quantized_attributes: the model has no place for the decode
  // matrix, so the values are decoded into floats (accessor_decode.h).
  std::string Dequantize(const std::string& what, const Json& quantized, const ImportAccessor& a,
                         int components, const std::string& raw) const {
    if (a.componentType != kUnsignedByte && a.componentType != kUnsignedShort) {
      Fail(what + ": quantized values must be unsigned bytes or shorts");
    }
    // The matrix is square with one row more than there are components: VEC3 values need 4 x 4 =
    // 16 numbers. A missing matrix or one with an item that is not a number arrives here empty and
    // fails the size test.
    int n1 = components + 1;
    std::vector<double> m = Numbers(quantized.value("decodeMatrix", Json()));
    if (m.size() != static_cast<std::size_t>(n1 * n1)) {
      Fail(what + ": the decodeMatrix of its quantized values is missing or not " +
           std::to_string(n1) + " x " + std::to_string(n1));
    }
    return DecodeQuantized(m, a.componentType, components, raw);
  }

  std::vector<std::string> AccessorIds() const {
    std::vector<std::string> ids;
    for (const ImportAccessor& a : model_.accessors) ids.push_back(a.id);
    return ids;
  }

  std::string MaterialId(const Json& value, const std::string& what) {
    // A 1.0 id is passed on without a look at whether the material exists, and a value that is not
    // a string gives no material. A 2.0 index is resolved, with the id list built on first use.
    // Only the id is kept: the materials themselves are counted as left out by NoteTopLevel.
    if (version_ == 1) return value.is_string() ? value.get<std::string>() : "";
    if (materialIds_.empty()) {
      for (const auto& item : Items("materials", "material")) materialIds_.push_back(item.first);
    }
    return Ref(value, materialIds_, what + " material");
  }

  void ReadMeshes() {
    // Kept in a member because Ref caches its lookup set under the list's address. It can be taken
    // only now, when ReadAccessors has stored all accessors in document order.
    accessorIds_ = AccessorIds();
    const std::vector<std::string>& accessors = accessorIds_;
    for (const auto& item : Items("meshes", "mesh")) {
      const Json& src = *item.second;
      std::string what = "mesh " + Quote(item.first);
      ImportMesh mesh;
      mesh.id = item.first;
      auto primitives = src.find("primitives");
      if (primitives == src.end() || !primitives->is_array())
        Fail(what + " has no primitives array");
      for (std::size_t p = 0; p < primitives->size(); ++p) {
        const Json& prim = (*primitives)[p];
        std::string pw = what + " primitive " + std::to_string(p);
        if (!prim.is_object() || !prim.contains("attributes") || !prim["attributes"].is_object()) {
          Fail(pw + " has no attributes object");
        }
        ImportPrimitive out;
        for (auto it = prim["attributes"].begin(); it != prim["attributes"].end(); ++it) {
          out.attributes.push_back(
              std::make_pair(it.key(), Ref(it.value(), accessors, pw + " attribute " + it.key())));
        }
        if (prim.contains("indices"))
          out.indices = Ref(prim["indices"], accessors, pw + " indices");
        if (prim.contains("material")) out.material = MaterialId(prim["material"], pw);
        // Mode 4, triangles, is the glTF default, and 0 to 6 are the modes it defines.
        out.mode = static_cast<int>(Count(prim, "mode", pw, 4, 6));
        for (auto it = prim.begin(); it != prim.end(); ++it) {
          static const std::set<std::string> kHeld = {"attributes", "indices", "material", "mode"};
          if (kHeld.count(it.key()) == 0 &&
              !(it.key() == "extensions" && OnlyExtensions(prim, {kDraco})))
            losses_.Add("primitive member \"" + it.key() + "\"");
        }
        mesh.primitives.push_back(out);
      }
      for (auto it = src.begin(); it != src.end(); ++it) {
        if (it.key() != "primitives" && !IsName(it.key()))
          losses_.Add("mesh member \"" + it.key() + "\"");
      }
      meshIds_.push_back(mesh.id);
      model_.meshes.push_back(mesh);
    }
  }

  std::vector<double> FixedNumbers(const Json& node, const char* key, std::size_t n,
                                   const std::string& what) const {
    // An empty result means the member was absent, so the model can tell "not given" from a value.
    // When the member is there it must have exactly n numbers: a matrix of 15 fails.
    if (!node.contains(key)) return std::vector<double>();
    std::vector<double> v = Numbers(node[key]);
    if (v.size() != n) Fail(what + ": " + key + " is not " + std::to_string(n) + " numbers");
    return v;
  }

  void ReadNodes() {
    std::vector<std::pair<std::string, const Json*>> items = Items("nodes", "node");
    // The ids of all nodes are collected before the first node is read, because a child may stand
    // later in the document than its parent.
    for (const auto& item : items) nodeIds_.push_back(item.first);
    for (const auto& item : items) {
      const Json& src = *item.second;
      std::string what = "node " + Quote(item.first);
      ImportNode node;
      node.id = item.first;
      if (src.contains("children")) {
        if (!src["children"].is_array()) Fail(what + ": children is not an array");
        for (const Json& c : src["children"])
          node.children.push_back(Ref(c, nodeIds_, what + " child"));
      }
      // A 1.0 node can hold several meshes and a 2.0 node at most one; both end up in the same
      // list, so users of the model need not know the version.
      if (version_ == 1 && src.contains("meshes")) {
        if (!src["meshes"].is_array()) Fail(what + ": meshes is not an array");
        for (const Json& m : src["meshes"]) node.meshes.push_back(Ref(m, meshIds_, what + " mesh"));
      }
      if (version_ == 2 && src.contains("mesh"))
        node.meshes.push_back(Ref(src["mesh"], meshIds_, what + " mesh"));
      node.matrix = FixedNumbers(src, "matrix", 16, what);
      node.translation = FixedNumbers(src, "translation", 3, what);
      node.rotation = FixedNumbers(src, "rotation", 4, what);
      node.scale = FixedNumbers(src, "scale", 3, what);
      static const std::set<std::string> kHeld = {"children",    "meshes",   "mesh", "matrix",
                                                  "translation", "rotation", "scale"};
      for (auto it = src.begin(); it != src.end(); ++it) {
        if (kHeld.count(it.key()) == 0 && !IsName(it.key()))
          losses_.Add("node member \"" + it.key() + "\"");
      }
      model_.nodes.push_back(node);
    }
  }

  void ChooseScene() {
    std::vector<std::pair<std::string, const Json*>> scenes = Items("scenes", "scene");
    sceneIds_.clear();
    for (const auto& s : scenes) sceneIds_.push_back(s.first);
    const std::vector<std::string>& ids = sceneIds_;
    std::string chosen;
    // The document's own choice comes first and must exist, even when there are no scenes at all.
    // Without it, 1.0 prefers a scene whose id is "defaultScene"; otherwise the first scene in
    // document order is taken.
    if (doc_.contains("scene")) {
      chosen = Ref(doc_["scene"], ids, "the default scene");
    } else if (!scenes.empty()) {
      chosen = version_ == 1 && doc_["scenes"].contains("defaultScene") ? "defaultScene"
                                                                        : scenes[0].first;
    }
    if (scenes.empty()) {
      // No scene: every node that is no other node's child is a root.
      std::set<std::string> children;
      // With node A holding child B, and C on its own, the children are {B} and the roots are A
      // and C. All child lists are gathered before the first root is picked, since a parent may
      // follow its child.
      for (const ImportNode& n : model_.nodes)
        children.insert(n.children.begin(), n.children.end());
      for (const ImportNode& n : model_.nodes) {
        if (children.count(n.id) == 0) model_.roots.push_back(n.id);
      }
      if (!model_.nodes.empty())
        losses_.Note("the asset has no scene: its top nodes become the model's scene");
      return;
    }
    std::string others;
    for (const auto& s : scenes) {
      if (s.first == chosen) {
        // A chosen scene without nodes is accepted and leaves the model with no roots.
        if (s.second->contains("nodes")) {
          for (const Json& n : (*s.second)["nodes"])
            model_.roots.push_back(Ref(n, nodeIds_, "scene node"));
        }
      } else {
        others += (others.empty() ? "" : ", ") + Quote(s.first);
      }
    }
    if (!others.empty()) {
      losses_.Note("the asset has " + std::to_string(scenes.size()) + " scenes: " + Quote(chosen) +
                   " (the default) is imported, left out: " + others);
    }
  }

  void NoteTopLevel() {
    static const std::set<std::string> kHeld = {
        "accessors",  "bufferViews", "buffers", "meshes",         "nodes",
        "scene",      "scenes",      "asset",   "extensionsUsed", "extensionsRequired",
        "extensions", "extras"};
    for (auto it = doc_.begin(); it != doc_.end(); ++it) {
      if (kHeld.count(it.key()) != 0) continue;
      // A container counts with its number of entries, so three materials are reported as 3 and an
      // empty array is not reported at all. Any other value counts as 1.
      int count =
          it.value().is_object() || it.value().is_array() ? static_cast<int>(it.value().size()) : 1;
      if (count > 0) losses_.Add(it.key(), count);
    }
    if (doc_.contains("extensions") && doc_["extensions"].is_object()) {
      for (auto it = doc_["extensions"].begin(); it != doc_["extensions"].end(); ++it) {
        if (it.key() != "CESIUM_RTC") losses_.Add("extension " + it.key());
      }
    }
  }

  const Json& doc_;
  const GltfSource& src_;
  ImportModel& model_;
  LossList& losses_;
  int version_ = 1;
  // Both are keyed by buffer id. The start is an offset into the packed buffer; the size is the
  // one declared for a fallback buffer, which has no bytes there.
  std::map<std::string, std::size_t> bufferStart_, bufferSize_;
  std::vector<std::string> bufferIds_, viewIds_, accessorIds_, meshIds_, nodeIds_, materialIds_,
      sceneIds_;
  std::map<std::string, ViewRange> ranges_;
  std::size_t accessorsRead_ = 0;
  std::set<std::string> fallbacks_;             // buffers that hold no bytes
  std::map<std::size_t, std::string> decoded_;  // accessor index -> Draco-decoded elements
  int interleaved_ = 0;
  std::size_t buffersSize_ = 0;  // the bytes of the file's buffers
  std::uint64_t copied_ = 0;     // the bytes copied out of views so far
  // The ids of each list Ref looks in, for lookups in log time.
  mutable std::map<std::pair<const std::vector<std::string>*, std::size_t>, std::set<std::string>>
      idSets_;
};

}  // namespace

Json ParseGltfJson(const std::string& text, const std::string& where) {
  // Skips a UTF-8 byte order mark, so that the parser starts at the first character of the JSON.
  // Text shorter than three bytes compares unequal and is parsed from its beginning.
  std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  try {
    Json doc = Json::parse(text.begin() + static_cast<std::ptrdiff_t>(start), text.end());
    if (!doc.is_object()) throw Error(where + "the glTF JSON is not an object");
    return doc;
  } catch (const Json::exception& e) {  // a syntax error, or a number out of range
    throw Error(where + "not valid JSON: " + e.what());
  }
}

int GltfVersionOf(const Json& doc, const GltfSource& source) {
  std::string version;
  if (doc.contains("asset") && doc["asset"].is_object() && doc["asset"].contains("version")) {
    const Json& v = doc["asset"]["version"];
    // A version written as the number 2.0 instead of a string is dumped to "2.0" and goes through
    // the same test.
    version = v.is_string() ? v.get<std::string>() : v.dump();
  }
  if (version.empty()) {
    // Early 1.0 files give no version; their containers are objects.
    if (source.glbVersion == 2) return 2;
    // In 1.0 these members are objects keyed by id, in 2.0 arrays, so one array among them settles
    // the matter.
    for (const char* key : {"meshes", "accessors", "nodes", "buffers"}) {
      if (doc.contains(key) && doc[key].is_array()) return 2;
    }
    return 1;
  }
  // A file that needs a newer reader says so in minVersion.
  if (doc["asset"].contains("minVersion") && doc["asset"]["minVersion"].is_string()) {
    // Tested before the version itself: an asset of version 2.1 with minVersion 2.0 is read, while
    // one with minVersion 2.1 is refused.
    std::string minVersion = doc["asset"]["minVersion"].get<std::string>();
    if (minVersion != "1.0" && minVersion != "2.0") {
      throw Error(source.where + "the asset needs a glTF " + minVersion +
                  " reader (1.0 and 2.0 are read)");
    }
  }
  // Only the part before the first dot decides: "2.1" and "2" are both read as 2.0, "0.8" as 1.0,
  // and "10.0" is refused because its major part is "10".
  std::string major = version.substr(0, version.find('.'));
  if (major == "1" || major == "0") return 1;
  if (major == "2") return 2;
  throw Error(source.where + "glTF version " + version + " is not read (1.0 and 2.0 are)");
}

// The version is settled before the model is touched. If a later pass throws, the model and the
// loss list keep what was added up to then, so a caller should drop both after an Error.
void ReadGltf(const Json& doc, const GltfSource& source, ImportModel* model, LossList* losses) {
  Reader(doc, source, model, losses).Run(GltfVersionOf(doc, source));
}

}  // namespace tarnwick_interchange
