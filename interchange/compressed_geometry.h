// Compressed glTF 2.0 geometry: Draco meshes (KHR_draco_mesh_compression)
// and meshopt buffer views (EXT_meshopt_compression and
// KHR_meshopt_compression), decoded through the system's libdraco and
// libmeshoptimizer. A build without one of them says so (Can...), and the
// import refuses such data with a message.
#ifndef TARNWICK_INTERCHANGE_COMPRESSED_GEOMETRY_H_
#define TARNWICK_INTERCHANGE_COMPRESSED_GEOMETRY_H_

#include <cstddef>
#include <memory>
#include <string>

namespace tarnwick_interchange {

bool CanDecodeDraco();
bool CanDecodeMeshopt();

// One decoded Draco mesh or point cloud.
class DracoGeometry {
 public:
  DracoGeometry();
  ~DracoGeometry();
  // Decodes `bytes`; false with `error` when they are not Draco data.
  bool Decode(const std::string& bytes, std::string* error);
  long long Points() const;
  long long Faces() const;  // 0 for a point cloud
  // The values of the attribute of unique id `id` for every point, as
  // `components` components of glTF `componentType` each, packed.
  bool Attribute(long long id, int components, int componentType, std::string* out,
                 std::string* error) const;
  // The three corners of every face as glTF `componentType` indices.
  bool Indices(int componentType, std::string* out, std::string* error) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Decodes one meshopt-compressed buffer view: `count` elements of `stride`
// bytes from `size` bytes at `data`, with `mode` "ATTRIBUTES", "TRIANGLES"
// or "INDICES" and `filter` "NONE", "OCTAHEDRAL", "QUATERNION" or
// "EXPONENTIAL". The caller bounds count x stride. False with `error` for
// data or parameters the decoder does not take.
bool DecodeMeshopt(const unsigned char* data, std::size_t size, std::size_t count,
                   std::size_t stride, const std::string& mode, const std::string& filter,
                   std::string* out, std::string* error);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_COMPRESSED_GEOMETRY_H_
