/*
 * Unpacks Draco and meshopt geometry into the tightly packed bytes that glTF accessors and buffer
 * views describe. Each codec is chosen at compile time: with its macro undefined, the same
 * functions exist but fail with a message, so callers link either way. For Draco, Decode must
 * succeed first; it fills the state that the counts, attributes and indices are then read from.
 * Meshopt needs no object: one call checks the parameters, decodes, then undoes the filter in
 * place.
 */
#include "interchange/compressed_geometry.h"

#include <cstdint>

#include "interchange/gltf_tables.h"

#ifdef TARNWICK_HAVE_DRACO
#include <draco/compression/decode.h>
#include <draco/mesh/mesh.h>
#endif
#ifdef TARNWICK_HAVE_MESHOPT
#include <meshoptimizer.h>
#endif

namespace tarnwick_interchange {

#ifdef TARNWICK_HAVE_DRACO

bool CanDecodeDraco() { return true; }

// `cloud` owns the decoded object and `mesh` is a second, typed view of that same object, never to
// be deleted. It is null when the data held a point cloud, and it goes stale as soon as `cloud` is
// replaced, so the two must be set together.
struct DracoGeometry::Impl {
  std::unique_ptr<draco::PointCloud> cloud;
  const draco::Mesh* mesh = nullptr;
};

namespace {

// Writes one value of `components` Ts for each point, in point order. On false, `out` already has
// its full size but is only partly filled, so the caller must discard it.
template <typename T>
bool ConvertAll(const draco::PointAttribute& attribute, long long points, int components,
                std::string* out) {
  out->assign(static_cast<std::size_t>(points) * static_cast<std::size_t>(components) * sizeof(T),
              '\0');
  T* values = reinterpret_cast<T*>(&(*out)[0]);
  for (long long p = 0; p < points; ++p) {
    // Draco lets several points share one stored value, so the point index has to be mapped to a
    // value index first. Reading values by point index would mix up vertices wherever the mapping
    // is not one to one.
    draco::AttributeValueIndex at =
        attribute.mapped_index(draco::PointIndex(static_cast<std::uint32_t>(p)));
    if (at.value() >= attribute.size() ||
        !attribute.ConvertValue<T>(at, static_cast<std::int8_t>(components),
                                   values + p * components)) {
      return false;
    }
  }
  return true;
}

}  // namespace

DracoGeometry::DracoGeometry() : impl_(new Impl) {}
// Defined here rather than in the header because unique_ptr can delete Impl only where it is a
// complete type.
DracoGeometry::~DracoGeometry() {}

bool DracoGeometry::Decode(const std::string& bytes, std::string* error) {
  draco::DecoderBuffer buffer;
  buffer.Init(bytes.data(), bytes.size());
  draco::Decoder decoder;
  // Draco's point cloud entry point also accepts mesh data and then returns a Mesh through its
  // base class, so one call serves both kinds and the dynamic_cast below tells them apart. A
  // failed decode returns before impl_ is touched, leaving earlier results in place.
  auto decoded = decoder.DecodePointCloudFromBuffer(&buffer);
  if (!decoded.ok()) {
    *error = "the Draco data cannot be decoded: " + decoded.status().error_msg_string();
    return false;
  }
  impl_->cloud = std::move(decoded).value();
  impl_->mesh = dynamic_cast<const draco::Mesh*>(impl_->cloud.get());
  return true;
}

// `cloud` is null until Decode has succeeded, so this and the methods built on it may be called
// only after that.
long long DracoGeometry::Points() const { return impl_->cloud->num_points(); }

long long DracoGeometry::Faces() const {
  return impl_->mesh != nullptr ? impl_->mesh->num_faces() : 0;
}

bool DracoGeometry::Attribute(long long id, int components, int componentType, std::string* out,
                              std::string* error) const {
  // The range test comes before the narrowing cast: an id of 4294967296 would otherwise wrap to 0
  // and pick a different attribute.
  const draco::PointAttribute* attribute =
      id >= 0 && id <= 0xFFFFFFFFLL
          ? impl_->cloud->GetAttributeByUniqueId(static_cast<std::uint32_t>(id))
          : nullptr;
  if (attribute == nullptr) {
    *error = "the Draco data has no attribute " + std::to_string(id);
    return false;
  }
  // A differing count is refused, since the output is laid out with the accessor's count and must
  // match what the accessor reads.
  if (attribute->num_components() != components) {
    *error = "Draco attribute " + std::to_string(id) + " has " +
             std::to_string(attribute->num_components()) + " components, its accessor " +
             std::to_string(components);
    return false;
  }
  long long points = Points();
  bool ok = false;
  // Each glTF component type selects the C++ type that Draco converts to; another type leaves `ok`
  // false and ends in the error below.
  switch (componentType) {
    case kByte:
      ok = ConvertAll<std::int8_t>(*attribute, points, components, out);
      break;
    case kUnsignedByte:
      ok = ConvertAll<std::uint8_t>(*attribute, points, components, out);
      break;
    case kShort:
      ok = ConvertAll<std::int16_t>(*attribute, points, components, out);
      break;
    case kUnsignedShort:
      ok = ConvertAll<std::uint16_t>(*attribute, points, components, out);
      break;
    case kUnsignedInt:
      ok = ConvertAll<std::uint32_t>(*attribute, points, components, out);
      break;
    case kFloat:
      ok = ConvertAll<float>(*attribute, points, components, out);
      break;
    default:
      break;
  }
  if (!ok) *error = "Draco attribute " + std::to_string(id) + " cannot be converted";
  return ok;
}

bool DracoGeometry::Indices(int componentType, std::string* out, std::string* error) const {
  int bytes = ComponentBytes(componentType);
  if (componentType != kUnsignedByte && componentType != kUnsignedShort &&
      componentType != kUnsignedInt) {
    *error = "indices of componentType " + std::to_string(componentType);
    return false;
  }
  long long faces = Faces();
  long long points = Points();
  // Three indices per face: 2 faces as unsigned shorts take 12 bytes. A point cloud has no faces
  // and yields an empty string.
  out->assign(static_cast<std::size_t>(faces) * 3 * static_cast<std::size_t>(bytes), '\0');
  unsigned char* p = reinterpret_cast<unsigned char*>(&(*out)[0]);
  double largest = componentType == kUnsignedByte    ? 255
                   : componentType == kUnsignedShort ? 65535
                                                     : 4294967295.0;
  for (long long f = 0; f < faces; ++f) {
    const draco::Mesh::Face& face =
        impl_->mesh->face(draco::FaceIndex(static_cast<std::uint32_t>(f)));
    for (int c = 0; c < 3; ++c) {
      std::uint32_t v = face[c].value();
      // Two separate limits: the index must name an existing point, and it must fit the output
      // type. Point 65536 of a 70000-point mesh exists but would not fit an unsigned short. The
      // loop stops at the first bad corner, with `out` partly written.
      if (v >= points || v > largest) {
        *error = "Draco face " + std::to_string(f) + " names point " + std::to_string(v) +
                 (v >= points ? ", past the points" : ", beyond its indices' component type");
        return false;
      }
      WriteComponent(v, componentType, p);
      p += bytes;
    }
  }
  return true;
}

#else

bool CanDecodeDraco() { return false; }
// Impl must still be complete for the destructor. impl_ stays null in this build, and none of the
// functions below dereferences it.
struct DracoGeometry::Impl {};
DracoGeometry::DracoGeometry() {}
DracoGeometry::~DracoGeometry() {}
bool DracoGeometry::Decode(const std::string&, std::string* error) {
  *error = "this build cannot decode Draco data";
  return false;
}
long long DracoGeometry::Points() const { return 0; }
long long DracoGeometry::Faces() const { return 0; }
bool DracoGeometry::Attribute(long long, int, int, std::string*, std::string* error) const {
  *error = "this build cannot decode Draco data";
  return false;
}
bool DracoGeometry::Indices(int, std::string*, std::string* error) const {
  *error = "this build cannot decode Draco data";
  return false;
}

#endif

#ifdef TARNWICK_HAVE_MESHOPT

bool CanDecodeMeshopt() { return true; }

bool DecodeMeshopt(const unsigned char* data, std::size_t size, std::size_t count,
                   std::size_t stride, const std::string& mode, const std::string& filter,
                   std::string* out, std::string* error) {
  // Sets the message and returns false, so that each check can refuse in one statement.
  auto refuse = [error](const std::string& why) {
    *error = why;
    return false;
  };
  // The parameters are checked before anything is allocated or decoded. Vertex data has its own
  // stride rule, while both index modes need 2- or 4-byte indices and take no filter.
  bool attributes = mode == "ATTRIBUTES";
  if (attributes) {
    if (stride == 0 || stride % 4 != 0 || stride > 256)
      return refuse("byteStride " + std::to_string(stride) +
                    " for ATTRIBUTES (a multiple of 4 up to 256)");
  } else if (mode == "TRIANGLES" || mode == "INDICES") {
    if (stride != 2 && stride != 4)
      return refuse("byteStride " + std::to_string(stride) + " for " + mode + " (2 or 4)");
    if (mode == "TRIANGLES" && count % 3 != 0)
      return refuse("count " + std::to_string(count) + " for TRIANGLES (a multiple of 3)");
    if (filter != "NONE") return refuse("filter " + filter + " for " + mode);
  } else {
    return refuse("unknown mode \"" + mode + "\"");
  }
  bool known = filter == "NONE" || (filter == "OCTAHEDRAL" && (stride == 4 || stride == 8)) ||
               (filter == "QUATERNION" && stride == 8) || filter == "EXPONENTIAL";
  if (!known) return refuse("filter \"" + filter + "\" with byteStride " + std::to_string(stride));
  // The filters work in place, so `out` has its final size from the start. With no elements the
  // function succeeds here without looking at `data`.
  out->assign(count * stride, '\0');
  if (count == 0) return true;
  void* dest = &(*out)[0];
  int result = attributes            ? meshopt_decodeVertexBuffer(dest, count, stride, data, size)
               : mode == "TRIANGLES" ? meshopt_decodeIndexBuffer(dest, count, stride, data, size)
                                     : meshopt_decodeIndexSequence(dest, count, stride, data, size);
  if (result != 0)
    return refuse("the meshopt data cannot be decoded (" + std::to_string(result) + ")");
  // Filters apply to the decoded bytes, so they run only after decoding succeeded. At most one
  // matches; "NONE" leaves the bytes as they are.
  if (filter == "OCTAHEDRAL") meshopt_decodeFilterOct(dest, count, stride);
  if (filter == "QUATERNION") meshopt_decodeFilterQuat(dest, count, stride);
  if (filter == "EXPONENTIAL") meshopt_decodeFilterExp(dest, count, stride);
  return true;
}

#else

bool CanDecodeMeshopt() { return false; }
bool DecodeMeshopt(const unsigned char*, std::size_t, std::size_t, std::size_t, const std::string&,
                   const std::string&, std::string*, std::string* error) {
  *error = "this build cannot decode meshopt data";
  return false;
}

#endif

}  // namespace tarnwick_interchange
