// `model import`: a glTF 1.0 asset (.gltf with data URIs or buffer files
// beside it, a binary .glb, or the binary glTF inside a .b3dm or .i3dm tile)
// turned into the library's stored form. The asset's JSON is read with the
// library's reader and rearranged into the tree the model loads: every
// buffer is appended to one packed buffer and each bufferView's offset moved
// by its buffer's place in it; the scene the top-level "scene" names becomes
// "defaultScene". The model then loads the tree with LoadFromJson and saves
// it again; what it cannot hold is listed on standard error.
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base64.h"
#include "commands.h"
#include "common.h"
#include "json_util.h"
#include "model_check.h"
#include "model_files.h"
#include "tile_headers.h"

namespace tarnwick_tool {

namespace {

using TarnwickLib::CHCGeoModel;
using TarnwickLib::CHCObjPtr;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

// The id of the one buffer of the stored form.
const char kPackedBuffer[] = "binary_glTF";

// The asset as found in the input file.
struct Asset {
  // The whole input when it is plain text, else the content range cut out of the binary glTF.
  std::string jsonText;
  // Also set for .b3dm and .i3dm tiles, since their inner model is split the same way. BufferBytes
  // hands out the body only when this is set.
  bool binary = false;
  std::string body;  // the binary body of a .glb
};

// Tiles are recognised by extension, a binary glTF by its first four bytes whatever the file is
// called. Anything else is taken as JSON text, including an input shorter than four bytes, because
// compare then reports a difference rather than throwing.
Asset ReadAsset(const std::string& path) {
  std::string bytes = ReadFile(path);
  std::string ext = LowerExtension(path);
  Asset asset;
  // The range starts as the whole input. For a tile, FindTileModel gets to replace it with that of
  // the embedded model, so SplitGlb below serves both cases.
  ByteRange model;
  model.size = bytes.size();
  std::string error;
  if (ext == "b3dm" || ext == "i3dm") {
    if (!FindTileModel(bytes, ext, &model, &error)) throw ToolError(Where(path, 0) + error);
  } else if (bytes.compare(0, 4, "glTF") != 0) {
    asset.jsonText = bytes;
    return asset;
  }
  GlbParts parts;
  if (!SplitGlb(bytes, model, &parts, &error)) throw ToolError(Where(path, 0) + error);
  asset.binary = true;
  asset.jsonText = bytes.substr(parts.content.offset, parts.content.size);
  asset.body = bytes.substr(parts.body.offset, parts.body.size);
  return asset;
}

// Gives -1 for a character that is not a hex digit, so callers can test and convert with the same
// function.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' not followed by two hex digits is copied as it stands rather than refused. For example
// "a%20b" becomes "a b" (2 * 16 + 0 = 32), while "%G1" stays "%G1".
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The length test comes first so that the two digits are read only when both exist.
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The library's reader keeps a string's escapes as written (but for \" and
// \t); a URI is used by its meaning, so the escapes that may appear in one
// are resolved here: \/ \\ and \u00XX for bytes below 0x80.
std::string UnescapeJson(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char next = s[i + 1];
    if (next == '/' || next == '\\') {
      out += next;
      // Skipping the second character keeps the output of one escape from starting another: two
      // backslashes followed by "/" give one backslash and "/", not a lone "/".
      ++i;
    } else if (next == 'u' && i + 5 < s.size() && s.compare(i + 2, 2, "00") == 0 && HexValue(s[i + 4]) >= 0 &&
               HexValue(s[i + 4]) < 8 && HexValue(s[i + 5]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 4]) * 16 + HexValue(s[i + 5]));
      i += 5;
    } else {
      // An escape not handled above keeps its backslash; the character after it is copied by the
      // next round.
      out += s[i];
    }
  }
  return out;
}

// What the stored form cannot keep, counted per kind for one summary.
class LossList {
 public:
  // The text itself is the key, so equal losses from different objects merge into one line. Two
  // nodes that both have an unheld "name" give one entry with the count 2.
  void Add(const std::string& what) { ++counts_[what]; }
  void Report() const {
    for (const auto& entry : counts_) {
      Warn("not held by the model, left out: " + entry.first +
           (entry.second > 1 ? " (" + std::to_string(entry.second) + " times)" : ""));
    }
  }

 private:
  std::map<std::string, int> counts_;
};

// Records the members of `object` outside `held` as lost, named "where.key".
void NoteUnheldMembers(const CMyJsonObj* object, const char* const* held, const std::string& where,
                       LossList* losses) {
  // `held` must end with a null pointer, which is what stops the inner loop. `object` is
  // dereferenced at once, so callers check that the value is an object first.
  for (int i = 0; i < object->ValueCount(); ++i) {
    std::string key = KeyAt(object, i);
    bool kept = false;
    for (const char* const* h = held; *h != nullptr; ++h) kept = kept || key == *h;
    if (!kept) losses->Add(where + " member \"" + key + "\"");
  }
}

// Reads the parsed document without changing it and builds a second tree beside it, with the
// packed bytes that go with that tree. Build is meant to run once, before tree(), buffer() and
// losses() are used. The asset and the document are held by reference and pointer, so both must
// outlive the importer.
class Importer {
 public:
  Importer(const std::string& path, const Asset& asset, const CMyJsonObj* doc)
      : path_(path), where_(Where(path, 0)), asset_(asset), doc_(doc), tree_(new CMyJsonObj) {}

  // The tree for LoadFromJson and its packed buffer.
  void Build() {
    // Buffers come first because views are placed by the buffer starts recorded here. Accessors
    // come before views because converting one can add a view, and CopyViews writes out the added
    // ones along with the asset's own.
    CombineBuffers();
    CopyAccessors();
    CopyViews();
    CopyMeshes();
    CopyNodes();
    ChooseScene();
    NoteTopLevel();
  }
  // The importer keeps ownership, so the pointer is good only while the importer lives.
  CMyJsonObj* tree() { return tree_.get(); }
  const std::string& buffer() const { return packed_; }
  const LossList& losses() const { return losses_; }

 private:
  // Marked noreturn so that callers can go on after a failed check as if the condition held,
  // without a return of their own.
  [[noreturn]] void Fail(const std::string& message) const { throw ToolError(where_ + message); }

  // Tries the sources in order: the binary body, a data URI, then a file. The result is the full
  // content found there; CombineBuffers trims it to byteLength.
  std::string BufferBytes(const std::string& id, const CMyJsonObj* buffer) const {
    std::string uri;
    bool hasUri = StringMember(buffer, "uri", &uri);
    uri = UnescapeJson(uri);
    // This must precede the check for a missing "uri", since the buffer standing for the binary
    // body is accepted by its id alone.
    if (asset_.binary && (id == "binary_glTF" || id == "KHR_binary_glTF" || uri == "data:,")) return asset_.body;
    if (!hasUri) Fail("buffer \"" + id + "\" has no \"uri\"");
    if (uri.compare(0, 5, "data:") == 0) {
      std::size_t comma = uri.find(',');
      if (comma == std::string::npos) Fail("buffer \"" + id + "\": data URI without ','");
      std::string header = uri.substr(5, comma - 5);
      std::string payload = uri.substr(comma + 1);
      // The marker counts only at the very end of the header, as in
      // "application/octet-stream;base64". Without it the payload is percent-encoded text.
      if (header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0) {
        std::string bytes;
        if (!DecodeBase64(payload, &bytes)) Fail("buffer \"" + id + "\": the data URI is not valid base64");
        return bytes;
      }
      return PercentDecode(payload);
    }
    std::size_t colon = uri.find(':');
    std::size_t slash = uri.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
      Fail("buffer \"" + id + "\": only data URIs and files beside the asset are read, not " + uri);
    }
    // "-" is not a real path and has no directory; a relative name is then opened as written.
    std::string dir = DirectoryOf(path_ == "-" ? std::string() : path_);
    std::string file = PercentDecode(uri);
    if (file[0] != '/' && !dir.empty()) file = dir + "/" + file;
    return ReadFile(file);
  }

  // Appends the buffers in document order and records where each begins. With buffers of 100 and
  // 40 bytes the starts are 0 and 100, so a view at offset 8 of the second lies at 108 in the
  // packed buffer.
  void CombineBuffers() {
    const CMyJsonObj* buffers = ObjectMember(doc_, "buffers");
    if (buffers == nullptr) Fail("no \"buffers\" object");
    for (int i = 0; i < buffers->ValueCount(); ++i) {
      std::string id = KeyAt(buffers, i);
      CMyJsonValue* v = ValueAt(buffers, i);
      if (!v->IsObj()) Fail("buffer \"" + id + "\" is not an object");
      std::string bytes = BufferBytes(id, v->ValueObj());
      long long length = 0;
      if (CountMember(v->ValueObj(), "byteLength", &length)) {
        // Too few bytes is an error, too many is not: a 1028-byte source with byteLength 1026
        // loses its last 2 bytes. Without a usable byteLength the whole source is kept.
        if (static_cast<std::size_t>(length) > bytes.size()) {
          Fail("buffer \"" + id + "\" holds " + std::to_string(bytes.size()) + " bytes, its byteLength says " +
               std::to_string(length));
        }
        bytes.resize(static_cast<std::size_t>(length));  // a binary body may be padded
      }
      bufferStart_[id] = packed_.size();
      bufferSize_[id] = bytes.size();
      packed_ += bytes;
    }
  }

  // Where each source view lies in the packed buffer.
  struct View {
    std::size_t start = 0;
    std::size_t length = 0;
  };

  // Resolves a view on first use and remembers it. Both CopyAccessors and CopyViews come through
  // here, so a view's bounds are checked whether or not an accessor uses it.
  View SourceView(const std::string& id) {
    auto found = views_.find(id);
    // The lookup is more than a cache: views added by MoveToOwnView exist only in this map, and
    // the search of the document below would fail for them.
    if (found != views_.end()) return found->second;
    const CMyJsonObj* view = ObjectMember(ObjectMember(doc_, "bufferViews"), id.c_str());
    if (view == nullptr) Fail("bufferView \"" + id + "\" does not exist");
    std::string buffer;
    long long offset = 0, length = 0;
    if (!StringMember(view, "buffer", &buffer)) Fail("bufferView \"" + id + "\" names no buffer");
    // A missing byteOffset means 0, but one that is present and unusable is an error rather than
    // silently 0.
    if (Member(view, "byteOffset") != nullptr && !CountMember(view, "byteOffset", &offset)) {
      Fail("bufferView \"" + id + "\": byteOffset is not a count");
    }
    if (!CountMember(view, "byteLength", &length)) Fail("bufferView \"" + id + "\": byteLength is not a count");
    auto start = bufferStart_.find(buffer);
    if (start == bufferStart_.end()) Fail("bufferView \"" + id + "\" names buffer \"" + buffer + "\", which does not exist");
    // Checked against the view's own buffer, not the packed one. Otherwise a view that is too long
    // would run on into the bytes of the next buffer unnoticed.
    if (static_cast<unsigned long long>(offset + length) > bufferSize_[buffer]) {
      Fail("bufferView \"" + id + "\" runs past the end of buffer \"" + buffer + "\"");
    }
    View v;
    v.start = start->second + static_cast<std::size_t>(offset);
    v.length = static_cast<std::size_t>(length);
    views_[id] = v;
    return v;
  }

  // The `count` elements of `elementBytes` bytes each of an accessor, found
  // `stride` bytes apart in its view, packed back to back.
  std::string ElementsOf(const std::string& id, const CMyJsonObj* accessor, long long stride, int elementBytes,
                         std::string* viewId) {
    long long offset = 0, count = 0;
    StringMember(accessor, "bufferView", viewId);
    CountMember(accessor, "byteOffset", &offset);
    CountMember(accessor, "count", &count);
    View view = SourceView(*viewId);
    // The last element needs its own bytes but not a full stride after it. With offset 12, stride
    // 32, 12-byte elements and count 3, the end is 12 + 2 * 32 + 12 = 88, which fits a 96-byte
    // view; counting three full strides would give 108 and refuse it. A count of 0 skips the test
    // and yields an empty string.
    if (count > 0 && static_cast<unsigned long long>(offset + (count - 1) * stride + elementBytes) > view.length) {
      Fail("accessor \"" + id + "\" runs past the end of bufferView \"" + *viewId + "\"");
    }
    std::string packed;
    // In the same example the copies start at 12, 44 and 76 within the view, giving 36 bytes in a
    // row.
    for (long long i = 0; i < count; ++i) {
      packed.append(packed_, view.start + static_cast<std::size_t>(offset + i * stride),
                    static_cast<std::size_t>(elementBytes));
    }
    return packed;
  }

  // Appends `bytes` as a new view named after accessor `id` and points the
  // accessor at its start. The view takes the target of `sourceView`.
  std::string MoveToOwnView(const std::string& id, CMyJsonObj* accessor, const std::string& sourceView,
                            const std::string& bytes, const std::string& suffix) {
    std::string newId = id + suffix;
    // The name must be free among both the asset's views and those added so far, as both end up in
    // one object. Underscores are added until it is.
    while (ObjectMember(ObjectMember(doc_, "bufferViews"), newId.c_str()) != nullptr || views_.count(newId) != 0) {
      newId += "_";
    }
    View added;
    added.start = packed_.size();
    added.length = bytes.size();
    // The packed buffer grows only at its end, so the starts already recorded for buffers and
    // views stay right.
    packed_ += bytes;
    views_[newId] = added;
    extraViews_.push_back(newId);
    extraViewSource_[newId] = sourceView;
    // The old placement is removed before the new one is added. byteStride is not put back,
    // because the elements are now contiguous.
    accessor->DelItem("bufferView");
    accessor->DelItem("byteOffset");
    accessor->DelItem("byteStride");
    accessor->AddItem("bufferView", newId.c_str());
    accessor->AddItem("byteOffset", 0);
    return newId;
  }

  // An accessor whose elements are not back to back (byteStride larger than
  // an element) would be read as packed by the model, so its elements are
  // copied out into a view of their own.
  void Unstride(const std::string& id, CMyJsonObj* accessor, long long stride, int elementBytes) {
    // The accessor's old view id is fetched by ElementsOf before MoveToOwnView overwrites it; it
    // is still needed to find the target of the new view.
    std::string viewId;
    std::string packed = ElementsOf(id, accessor, stride, elementBytes, &viewId);
    std::string newId = MoveToOwnView(id, accessor, viewId, packed, "_unstrided");
    Warn("accessor \"" + id + "\": interleaved elements (byteStride " + std::to_string(stride) +
         ") copied into a view of their own, \"" + newId + "\"");
  }

  static CMyJsonValue* NumberArray(const std::vector<double>& values) {
    std::vector<CMyJsonValue*> items;
    for (double v : values) items.push_back(new CMyJsonValue(v));
    return new CMyJsonValue(items.data(), static_cast<int>(items.size()));
  }

  // Quantized attributes (WEB3D_quantized_attributes) hold integers that
  // the accessor's decodeMatrix, an (n+1) x (n+1) column-major matrix for n
  // components, maps to the real values. The model has no place for the
  // matrix, so the values are decoded here into floats in a view of their
  // own; min and max are taken from the decoded values.
  void Dequantize(const std::string& id, CMyJsonObj* accessor, const CMyJsonObj* quantized, long long stride,
                  int componentType, int components) {
    // Each check here precedes any change to the accessor. The component count also sizes the
    // matrix and divides the byte count below, so zero must stop here.
    if (components == 0) Fail("accessor \"" + id + "\": unknown type of its quantized values");
    if (componentType != 5121 && componentType != 5123) {
      Fail("accessor \"" + id + "\": quantized values must be unsigned bytes or shorts");
    }
    int n1 = components + 1;
    CMyJsonValue* matrix = Member(quantized, "decodeMatrix");
    if (matrix == nullptr || matrix->ValueArrLength() != n1 * n1) {
      Fail("accessor \"" + id + "\": the decodeMatrix of its quantized values is missing or not " +
           std::to_string(n1) + " x " + std::to_string(n1));
    }
    std::vector<double> m(static_cast<std::size_t>(n1 * n1));
    for (int i = 0; i < n1 * n1; ++i) {
      CMyJsonValue* item = matrix->ValueArrItem(i);
      if (!item->IsNumber()) Fail("accessor \"" + id + "\": the decodeMatrix holds a value that is not a number");
      m[static_cast<std::size_t>(i)] = item->ValueNumber();
    }
    int bytes = ComponentBytes(componentType);
    int elementBytes = bytes * components;
    std::string viewId;
    // A stride of 0 stands for elements placed back to back, so the element size takes its place.
    std::string raw = ElementsOf(id, accessor, stride != 0 ? stride : elementBytes, elementBytes, &viewId);
    std::size_t count = raw.size() / static_cast<std::size_t>(elementBytes);
    std::string decoded(count * components * sizeof(float), '\0');
    std::vector<double> lo(components, 0), hi(components, 0);
    for (std::size_t e = 0; e < count; ++e) {
      const unsigned char* q = reinterpret_cast<const unsigned char*>(raw.data()) + e * elementBytes;
      for (int r = 0; r < components; ++r) {
        // Entry c * n1 + r is column c, row r, so the last column holds the constant added to each
        // component. For three components n1 is 4 and row 0 uses m[0], m[4], m[8] and m[12]. With
        // m[0] = 0.5, m[4] = m[8] = 0 and m[12] = 10, a stored 200 decodes to 10 + 100 = 110. The
        // matrix's last row is not used.
        double v = m[static_cast<std::size_t>(components * n1 + r)];
        for (int c = 0; c < components; ++c) v += m[static_cast<std::size_t>(c * n1 + r)] * ReadComponent(q + c * bytes, componentType);
        // The value is narrowed before it is compared, so min and max equal values that are really
        // stored, not their unrounded doubles.
        float f = static_cast<float>(v);
        std::memcpy(&decoded[(e * components + r) * sizeof(float)], &f, sizeof f);
        // The first element sets both bounds; starting from the initial 0 would give a wrong min
        // for values that are all positive.
        if (e == 0 || f < lo[r]) lo[r] = f;
        if (e == 0 || f > hi[r]) hi[r] = f;
      }
    }
    MoveToOwnView(id, accessor, viewId, decoded, "_decoded");
    // These members describe the integers, not the floats that replaced them. count and type stay,
    // as decoding changes neither.
    accessor->DelItem("componentType");
    accessor->DelItem("min");
    accessor->DelItem("max");
    accessor->DelItem("extensions");
    accessor->AddItem("componentType", 5126);
    // With no elements there are no bounds, so min and max are left out instead of being written
    // as zeros.
    if (count > 0) {
      accessor->AddItem("min", NumberArray(lo));
      accessor->AddItem("max", NumberArray(hi));
    }
    Warn("accessor \"" + id + "\": quantized values decoded to floats with its decodeMatrix");
  }

  // Works on a clone of each accessor, while stride, type and extension are read from the
  // untouched source. An accessor that needs no conversion keeps its view and offset, which remain
  // correct because offsets are relative to the view.
  void CopyAccessors() {
    static const char* const kHeld[] = {"bufferView", "byteOffset", "byteStride", "componentType", "count",
                                        "type", "min", "max", nullptr};
    const CMyJsonObj* accessors = ObjectMember(doc_, "accessors");
    CMyJsonObj* out = new CMyJsonObj;
    tree_->AddItem("accessors", out);
    if (accessors == nullptr) return;
    for (int i = 0; i < accessors->ValueCount(); ++i) {
      std::string id = KeyAt(accessors, i);
      CMyJsonValue* v = ValueAt(accessors, i);
      if (!v->IsObj()) continue;
      const CMyJsonObj* src = v->ValueObj();
      CMyJsonObj* copy = src->Clone();
      out->AddItem(id.c_str(), copy);
      long long stride = 0, componentType = 0;
      std::string type;
      CountMember(src, "byteStride", &stride);
      CountMember(src, "componentType", &componentType);
      StringMember(src, "type", &type);
      int elementBytes = ComponentBytes(static_cast<int>(componentType)) * ComponentsOfType(type);
      const CMyJsonObj* quantized = ObjectMember(ObjectMember(src, "extensions"), "WEB3D_quantized_attributes");
      if (quantized != nullptr) {
        Dequantize(id, copy, quantized, stride, static_cast<int>(componentType), ComponentsOfType(type));
        // Dequantize has already gathered the elements and placed them back to back, so the stride
        // handling below must not run on them.
        continue;
      }
      NoteUnheldMembers(src, kHeld, "accessor", &losses_);
      // For three floats an element is 12 bytes: a stride of 0 or 12 leaves the accessor in place,
      // 24 has it copied out, and 8 is an error because elements would overlap.
      if (stride != 0 && elementBytes > 0 && stride != elementBytes) {
        if (stride < elementBytes) Fail("accessor \"" + id + "\": byteStride is smaller than one element");
        Unstride(id, copy, stride, elementBytes);
      }
    }
  }

  // Writes the views afresh, with offsets into the packed buffer. A source view whose accessors
  // were all moved elsewhere is still written, and its bytes stay in the buffer.
  void CopyViews() {
    static const char* const kHeld[] = {"buffer", "byteOffset", "byteLength", "target", nullptr};
    const CMyJsonObj* views = ObjectMember(doc_, "bufferViews");
    CMyJsonObj* out = new CMyJsonObj;
    tree_->AddItem("bufferViews", out);
    std::vector<std::string> ids;
    for (int i = 0; views != nullptr && i < views->ValueCount(); ++i) {
      if (ValueAt(views, i)->IsObj()) ids.push_back(KeyAt(views, i));
    }
    // Added views follow the asset's own. CopyAccessors must be finished by now, or their
    // accessors would name views absent from the tree.
    ids.insert(ids.end(), extraViews_.begin(), extraViews_.end());
    for (const std::string& id : ids) {
      View v = SourceView(id);
      CMyJsonObj* view = new CMyJsonObj;
      view->AddItem("buffer", kPackedBuffer);
      view->AddItem("byteOffset", static_cast<double>(v.start));
      view->AddItem("byteLength", static_cast<double>(v.length));
      bool extra = extraViewSource_.count(id) != 0;
      // An added view has no entry in the document, so its target is read from the view its
      // elements came from.
      const CMyJsonObj* src = ObjectMember(views, extra ? extraViewSource_[id].c_str() : id.c_str());
      CMyJsonValue* target = Member(src, "target");
      if (target != nullptr) view->AddItem("target", target->Clone());
      // Added views are passed over, else the members of their source view would be counted twice.
      if (!extra) NoteUnheldMembers(src, kHeld, "bufferView", &losses_);
      out->AddItem(id.c_str(), view);
    }
  }

  void CopyMeshes() {
    static const char* const kHeldMesh[] = {"primitives", "BLOCK", nullptr};
    static const char* const kHeldPrimitive[] = {"attributes", "indices", "material", "mode", nullptr};
    const CMyJsonObj* meshes = ObjectMember(doc_, "meshes");
    // The clone is edited below, so the document stays as it was read.
    CMyJsonObj* out = meshes != nullptr ? meshes->Clone() : new CMyJsonObj;
    tree_->AddItem("meshes", out);
    for (int i = 0; i < out->ValueCount(); ++i) {
      CMyJsonValue* mesh = ValueAt(out, i);
      if (!mesh->IsObj()) continue;
      NoteUnheldMembers(mesh->ValueObj(), kHeldMesh, "mesh", &losses_);
      CMyJsonValue* primitives = Member(mesh->ValueObj(), "primitives");
      for (int p = 0; primitives != nullptr && p < primitives->ValueArrLength(); ++p) {
        CMyJsonValue* primitive = primitives->ValueArrItem(p);
        if (!primitive->IsObj()) continue;
        CMyJsonObj* object = primitive->ValueObj();
        NoteUnheldMembers(object, kHeldPrimitive, "primitive", &losses_);
        // A primitive without indices is drawn in vertex order; the model
        // keeps that as an empty id.
        if (Member(object, "indices") == nullptr) object->AddItem("indices", "");
        // As with indices, a missing material is written as an empty id, so both members exist on
        // each primitive object.
        if (Member(object, "material") == nullptr) object->AddItem("material", "");
      }
    }
  }

  void CopyNodes() {
    static const char* const kHeld[] = {"children", "meshes", "matrix", "translation", "rotation", "scale", nullptr};
    const CMyJsonObj* nodes = ObjectMember(doc_, "nodes");
    tree_->AddItem("nodes", nodes != nullptr ? nodes->Clone() : new CMyJsonObj);
    for (int i = 0; nodes != nullptr && i < nodes->ValueCount(); ++i) {
      if (ValueAt(nodes, i)->IsObj()) NoteUnheldMembers(ValueAt(nodes, i)->ValueObj(), kHeld, "node", &losses_);
    }
  }

  // The scene named by "scene" wins, then one called "defaultScene", then the first in the
  // document. With scenes a, b and c and "scene" set to "b", b is stored as "defaultScene" while a
  // and c are listed as lost.
  void ChooseScene() {
    const CMyJsonObj* scenes = ObjectMember(doc_, "scenes");
    std::string chosen;
    if (!StringMember(doc_, "scene", &chosen)) {
      if (ObjectMember(scenes, "defaultScene") != nullptr) {
        chosen = "defaultScene";
      } else if (scenes != nullptr && scenes->ValueCount() > 0) {
        chosen = KeyAt(scenes, 0);
      }
    }
    const CMyJsonObj* source = ObjectMember(scenes, chosen.c_str());
    CMyJsonValue* nodes = source != nullptr ? Member(source, "nodes") : nullptr;
    // A named scene that is missing is an error, while an asset with no scene to choose passes
    // with a warning and an empty node list.
    if (!chosen.empty() && source == nullptr) Fail("the scene \"" + chosen + "\" does not exist");
    CMyJsonObj* scene = new CMyJsonObj;
    if (nodes != nullptr) {
      scene->AddItem("nodes", nodes->Clone());
    } else {
      // Gives the call an array address to go with the element count of 0, so "nodes" is present
      // but empty.
      CMyJsonValue* none = nullptr;
      scene->AddItem("nodes", &none, 0);
    }
    CMyJsonObj* all = new CMyJsonObj;
    all->AddItem("defaultScene", scene);
    tree_->AddItem("scenes", all);
    if (chosen.empty()) Warn("the asset has no scene: the model's scene is empty");
    if (!chosen.empty() && chosen != "defaultScene") {
      Warn("the scene \"" + chosen + "\" becomes the default scene");
    }
    for (int i = 0; scenes != nullptr && i < scenes->ValueCount(); ++i) {
      if (KeyAt(scenes, i) != chosen) losses_.Add("scene \"" + KeyAt(scenes, i) + "\"");
    }
  }

  void NoteTopLevel() {
    static const char* const kHeld[] = {"accessors", "bufferViews", "buffers", "meshes", "nodes", "scene",
                                        "scenes", "asset", "extensionsUsed", "extensionsRequired", nullptr};
    // Whole sections that do not carry over are reported with their size, so three materials give
    // "materials" (3 entries). An empty section loses nothing and is not mentioned.
    for (int i = 0; i < doc_->ValueCount(); ++i) {
      std::string key = KeyAt(doc_, i);
      CMyJsonValue* v = ValueAt(doc_, i);
      bool held = false;
      for (const char* const* h = kHeld; *h != nullptr; ++h) held = held || key == *h;
      if (held) continue;
      // Extensions are listed one by one, as the name of each tells more than their number.
      if (key == "extensions" && v->IsObj()) {
        for (int k = 0; k < v->ValueObj()->ValueCount(); ++k) {
          losses_.Add("extension " + KeyAt(v->ValueObj(), k));
        }
        continue;
      }
      int count = v->IsObj() ? v->ValueObj()->ValueCount() : v->IsArr() ? v->ValueArrLength() : 1;
      if (count > 0) losses_.Add("\"" + key + "\" (" + std::to_string(count) + (count == 1 ? " entry)" : " entries)"));
    }
  }

  std::string path_;
  // The prefix for error messages, built once from the path.
  std::string where_;
  const Asset& asset_;
  const CMyJsonObj* doc_;
  std::unique_ptr<CMyJsonObj> tree_;
  // Holds the source buffers first, then the bytes of the added views.
  std::string packed_;
  std::map<std::string, std::size_t> bufferStart_;
  std::map<std::string, std::size_t> bufferSize_;
  // Starts here are positions in the packed buffer, not offsets within a source buffer.
  std::map<std::string, View> views_;
  std::vector<std::string> extraViews_;                  // views made for unstrided accessors
  std::map<std::string, std::string> extraViewSource_;   // and the views they came from
  LossList losses_;
};

}  // namespace

int RunModelImport(const ModelImportOptions& options) {
  // The asset and the document are declared before the importer, which refers to both, and so
  // outlive it.
  Asset asset = ReadAsset(options.input);
  CMyJsonObj doc;
  std::string error;
  if (!LoadJsonText(options.input, asset.jsonText, &doc, &error)) throw ToolError(error);
  Importer importer(options.input, asset, &doc);
  importer.Build();
  CHCObjPtr<CHCGeoModel> model = LoadModel(importer.tree(), importer.buffer(), Where(options.input, 0));
  // Reported after the model has loaded, so an asset that fails to load ends with its error and
  // without a list of losses.
  importer.losses().Report();
  std::string text, buffer;
  SaveModel(*model, &text, &buffer);
  // Writing comes last: an exception from reading, building, loading or saving leaves before any
  // output is started.
  WriteStoredModel(options.outStem, text, buffer);
  // The counts are taken from the loaded model and the byte count from its saved buffer, so the
  // line describes what was stored rather than what the asset contained.
  std::printf("%s.json, %s.bin: %d accessors, %d buffer views, %d meshes, %d nodes, %zu buffer bytes\n",
              options.outStem.c_str(), options.outStem.c_str(), model->constAccessors()->Count(),
              model->constBufferViews()->Count(), model->constMeshes()->Count(), model->constNodes()->Count(),
              buffer.size());
  return kExitOk;
}

}  // namespace tarnwick_tool
