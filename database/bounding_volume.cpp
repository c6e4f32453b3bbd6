// Bounding volumes. They keep no coordinates, so a copy of any volume is a
// plain CHCBoundingVolume and every extent is empty.
#include "database/facade_access.h"

namespace TarnwickLib {

using database::Consume;
using database::NewObject;

// ---------------------------------------------------------------------------
// CHCBoundingVolume
// ---------------------------------------------------------------------------

CHCBoundingVolume::CHCBoundingVolume() {}
CHCBoundingVolume::~CHCBoundingVolume() {}

// The blob goes to Consume and nowhere else, and no member is written, so the volume is the same
// before and after and the result is true for every blob.
bool CHCBoundingVolume::FromBlob(CHCObjPtr<CHCBlob> blob) {
  Consume(blob);
  return true;
}
bool CHCBoundingVolume::SaveToBlob(CHCObjPtr<CHCBlob> blob) const {
  Consume(blob);
  return true;
}
void CHCBoundingVolume::SaveToJson(CMyJsonObj*) const {}
// NewObject gets no argument here, so nothing of this volume can reach the result.
CHCObjPtr<CHCBoundingVolume> CHCBoundingVolume::Clone() const {
  return NewObject<CHCBoundingVolume>();
}
CHCExtent CHCBoundingVolume::GaussExtent(const CProCoordinateSystem*) const { return CHCExtent(); }

// Does not go through FromBlob: the volume is made first, from no input, and the blob is only
// handed to Consume afterwards.
CHCObjPtr<CHCBoundingVolume> CHCBoundingVolume::CreateFromBlob(CHCObjPtr<CHCBlob> blob) {
  CHCObjPtr<CHCBoundingVolume> volume = NewObject<CHCBoundingVolume>();
  Consume(blob);
  return volume;
}

// ---------------------------------------------------------------------------
// CHCBVRegion
// ---------------------------------------------------------------------------

CHCBVRegion::CHCBVRegion() {}
// The parameters are unnamed because none is read; a region built from six numbers equals a
// default one.
CHCBVRegion::CHCBVRegion(double, double, double, double, double, double, bool) {}
CHCBVRegion::CHCBVRegion(const CHCVec3Base<double>&, const CHCVec3Base<double>&,
                         const CProCoordinateSystem*) {}
// Deliberately the default base constructor: the copy starts with a record
// of its own and none of the source's error status.
CHCBVRegion::CHCBVRegion(const CHCBVRegion&) : CHCBoundingVolume() {}
CHCBVRegion::~CHCBVRegion() {}
// Leaves the target untouched, its base part included, so self-assignment needs no check.
const CHCBVRegion& CHCBVRegion::operator=(const CHCBVRegion&) { return *this; }

bool CHCBVRegion::FromBlob(CHCObjPtr<CHCBlob> blob) {
  Consume(blob);
  return true;
}
bool CHCBVRegion::SaveToBlob(CHCObjPtr<CHCBlob> blob) const {
  Consume(blob);
  return true;
}
void CHCBVRegion::SaveToJson(CMyJsonObj*) const {}
// The result is a plain CHCBoundingVolume, not a CHCBVRegion, so it must not be cast down to the
// region type.
CHCObjPtr<CHCBoundingVolume> CHCBVRegion::Clone() const { return NewObject<CHCBoundingVolume>(); }
CHCExtent CHCBVRegion::GaussExtent(const CProCoordinateSystem*) const { return CHCExtent(); }

// The flag makes no difference. All four sides are 0.0, so West equals East and South equals
// North.
double CHCBVRegion::West(bool) const { return 0.0; }
double CHCBVRegion::South(bool) const { return 0.0; }
double CHCBVRegion::East(bool) const { return 0.0; }
double CHCBVRegion::North(bool) const { return 0.0; }
double CHCBVRegion::MinHeight() const { return 0.0; }
double CHCBVRegion::MaxHeigh() const { return 0.0; }

}  // namespace TarnwickLib
