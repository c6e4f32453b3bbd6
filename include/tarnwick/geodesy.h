// Tarnwick geodesy: reference ellipsoids (CGeoCoordinateSystem) with the
// geocentric and east-north-up conversions, and Gauss-Krueger zones
// (CProCoordinateSystem) with the forward and inverse projection.
//
// Both classes are plain values: fixed-size arrays of doubles with no heap
// storage, no base class and no virtual operations. Nothing is validated and
// nothing reports failure; degenerate input gives NaN (or, where stated, other
// non-finite) results, and every operation returns after a bounded amount of
// work for every input, NaN and infinities included.
//
// Units. Lengths are metres; longitudes and latitudes at the interface are
// degrees (east and north positive); the geocentric frame is Earth-fixed with
// X towards longitude 0 on the equator, Y towards longitude 90 east and Z
// towards the north pole. Plane coordinates are x = easting and y = northing,
// both including the zone's false offsets.
//
// Threads. All conversions are pure functions of their arguments. The four
// static ellipsoids are meant to be read; a thread that calls `set` on one of
// them while another converts with it gets no protection.
//
// Static objects. The four ellipsoids are constant-initialised: they hold
// their values before any code runs, so a host's own static objects may copy
// them or convert with them during their construction, in any order.
#ifndef TARNWICK_GEODESY_H_
#define TARNWICK_GEODESY_H_

#include "tarnwick/export.h"

namespace TarnwickLib {

// A reference ellipsoid given by its semi-major axis a and inverse flattening
// invf, together with the constants derived from them. The object is exactly
// sixteen doubles, in this order:
//    1 a      semi-major axis (m)
//    2 b      semi-minor axis (1 - 1/invf)*a (m)
//    3 invf   inverse flattening
//    4 e      first eccentricity sqrt(1 - (b/a)^2)
//    5 e'     second eccentricity sqrt((a/b)^2 - 1)
//    6 a^2    a*a (m^2)
//    7 b^2    b*b (m^2)
//    8 n      third flattening (1 - b/a)/(1 + b/a)
//    9 a*A0   a times member 13 (m)
//   10 B2     3n/2 - 27n^3/32          footpoint-latitude series
//   11 B4     21n^2/16 - 55n^4/32
//   12 B6     151n^3/96
//   13 A0     1 - e^2/4 - 3e^4/64 - 5e^6/256      meridian-arc series
//   14 A2     3e^2/8 + 3e^4/32 + 45e^6/1024
//   15 A4     15e^4/256 + 45e^6/1024
//   16 A6     35e^6/3072
// Members 2 and 4 to 16 always follow from 1 and 3; only `set` and copying
// (the implicit copy constructor and assignment) change an object.
//
// Domain of `set`: a > 0 and invf > 1; invf = +infinity gives a sphere. Other
// values are stored and give meaningless or NaN constants.
class TARNWICK_API CGeoCoordinateSystem {
 public:
  // The ready-made ellipsoids (a in metres, invf):
  //   Beijing54  6378245.0  298.3
  //   XiAn80     6378140.0  298.257
  //   WGS84      6378137.0  298.257223563
  //   CGCS2000   6378137.0  298.257222101
  // Each holds exactly what `set` computes from its two values.
  static CGeoCoordinateSystem Beijing54;
  static CGeoCoordinateSystem XiAn80;
  static CGeoCoordinateSystem WGS84;
  static CGeoCoordinateSystem CGCS2000;

  // A copy of Beijing54 (all sixteen members).
  CGeoCoordinateSystem();
  // set(a, invf).
  CGeoCoordinateSystem(double a, double invf);

  // Stores a (m) and invf (for example 298.3, not its reciprocal) and
  // computes every derived member.
  void set(double a, double invf);

  // True exactly when |a1 - a2| < 0.001 m and |invf1 - invf2| < 1e-6; a NaN
  // in either difference gives false (and != gives true).
  bool operator==(const CGeoCoordinateSystem& other) const;
  bool operator!=(const CGeoCoordinateSystem& other) const;

  // Geodetic to geocentric. lon and lat in degrees, h above the ellipsoid
  // along its normal in metres; X, Y, Z in metres. Angles outside [-90, 90]
  // and [-180, 180] wrap as angles do. NaN or infinite
  // input gives non-finite output. Measured against an exact reference for
  // heights from -6000 km to +40000 km: within 3e-8 m.
  static void LonLat2ECI(double lon, double lat, double h, double& X, double& Y, double& Z,
                         const CGeoCoordinateSystem& cs);

  // Geocentric to geodetic: the inverse of LonLat2ECI. lon in [-180, 180],
  // lat in [-90, 90] (degrees), h in metres, negative below the surface.
  //
  // The point P is first moved to the surface point p, the nearest point of
  // the surface (a Newton iteration, steps below); lon and lat are those of
  // the ellipsoid normal at p and |h| = |P - p|, negative when P - p points
  // towards the centre (so the surface point (a, 0, 0) itself gives
  // h = -0.0).
  //
  // Steps, measured on 2 million points per ellipsoid (a = 6378137 m, from
  // the centre tolerance out to 1e150 m from the centre): at most 2 for
  // invf >= 298 (the four ellipsoids here), 3 for invf >= 30, 4 for
  // invf >= 10 and 8 for invf >= 6. Flatter ellipsoids need more. From
  // invf 2.5 to 6: up to 5 steps where s = X^2/a^2 + Y^2/a^2 + Z^2/b^2 is
  // at least 0.5 (less than about 0.29 of the radii below the surface).
  // Below invf 2.5: up to 7 steps above the surface at invf 1.5, up to 37 at
  // invf 1.0001. Deeper inside (s < 0.5; below the surface under invf 2.5)
  // up to 1 point in 1000 reaches the cap of 63 steps and gives NaN results.
  //
  // Centre tolerance. When X^2/a^2 + Y^2/a^2 + Z^2/b^2 < 0.1 (P closer to the
  // centre than about 0.32 of the radii, that is more than about 4350 km
  // below the surface) p is the radial projection of P onto the surface
  // instead: lon and lat are the geodetic coordinates of that surface point
  // and h = -|P - p|. There the results are NOT the geodetic coordinates of
  // P. Measured departure from them: latitude up to 0.43 degrees and height
  // up to 80 m just inside the boundary, 0.70 degrees and 131 m at 5000 km
  // below the surface, 3.2 degrees and 590 m at 6000 km, 18 degrees and
  // 3.3 km at 6300 km; the longitude is exact.
  //
  // Accuracy outside the centre tolerance on the four ellipsoids here,
  // measured against an exact reference for heights from -4350 km to
  // +40000 km: longitude within 3e-14 degrees (on the ground), height within
  // 3.2 micrometres (the iteration stops once the surface equation holds to
  // 1e-12, that is within about 3 micrometres of the surface), latitude
  // within 4e-12 degrees up to 0.2 degrees from a pole. Nearer a pole the
  // latitude, the arc sine of the normal's z component, loses precision: at
  // c degrees from the pole it stays within 7e-13/c degrees and never
  // departs by more than 8e-7 degrees (reached within 1e-6 degrees, 10 cm,
  // of the pole); at 1 m from the pole that is 9 mm. These bounds are not
  // promised for flatter ellipsoids, which do less well; measured there:
  // latitude to 5e-11 degrees at invf 6, and deep inside those below invf 6
  // departures of up to 0.004 degrees and 800 m.
  //
  // NaN results: the centre (0, 0, 0); NaN or infinite input; points whose
  // squared coordinates overflow (beyond about 1e154 m from the centre); the
  // few deep points of strongly flattened ellipsoids above. Within
  // about 1e-145 m of the centre the squares lose precision and then
  // underflow: the results are inaccurate, then NaN.
  static void ECI2LonLat(double X, double Y, double Z, double& lon, double& lat, double& h,
                         const CGeoCoordinateSystem& cs);

  // The 4x4 transform from the east-north-up frame at the geocentric point
  // (X, Y, Z) (m) to the geocentric frame, written into m[row][column]: the
  // columns 0, 1, 2 are the east, north and up unit vectors, column 3 is
  // (X, Y, Z, 1) when withOrigin is true and (0, 0, 0, 1) when false, and
  // row 3 is (0, 0, 0, 1). Up is the normal of the ellipsoid scaled to pass
  // through the point, (X/a^2, Y/a^2, Z/b^2) normalised: the geodetic vertical
  // on the surface, leaning away from it by up to 3e-8 degrees per metre of
  // height. NaN entries: at any point of the polar axis (X = Y = 0, where
  // east has no direction; the centre included) in east and north, and at
  // the centre also in up.
  static void EastNorthUpToFixedFrame(double X, double Y, double Z, bool withOrigin, double m[4][4],
                                      const CGeoCoordinateSystem& cs);

  // Read access to the sixteen members (units as in the table above).
  double GetA() const { return m_a; }
  double GetB() const { return m_b; }
  double GetInvF() const { return m_invf; }
  double GetE() const { return m_e; }
  double GetEPrime() const { return m_ep; }
  double GetASquared() const { return m_a2; }
  double GetBSquared() const { return m_b2; }
  double GetN() const { return m_n; }
  double GetAA0() const { return m_aA0; }
  double GetB2() const { return m_B2; }
  double GetB4() const { return m_B4; }
  double GetB6() const { return m_B6; }
  double GetA0() const { return m_A0; }
  double GetA2() const { return m_A2; }
  double GetA4() const { return m_A4; }
  double GetA6() const { return m_A6; }

 private:
  // All sixteen members as given, in storage order. Constant initialisation
  // of the static ellipsoids goes through here.
  constexpr CGeoCoordinateSystem(double a, double b, double invf, double e, double ep, double a2,
                                 double b2, double n, double aA0, double B2, double B4, double B6,
                                 double A0, double A2, double A4, double A6)
      : m_a(a),
        m_b(b),
        m_invf(invf),
        m_e(e),
        m_ep(ep),
        m_a2(a2),
        m_b2(b2),
        m_n(n),
        m_aA0(aA0),
        m_B2(B2),
        m_B4(B4),
        m_B6(B6),
        m_A0(A0),
        m_A2(A2),
        m_A4(A4),
        m_A6(A6) {}

  double m_a;
  double m_b;
  double m_invf;
  double m_e;
  double m_ep;
  double m_a2;
  double m_b2;
  double m_n;
  double m_aA0;
  double m_B2;
  double m_B4;
  double m_B6;
  double m_A0;
  double m_A2;
  double m_A4;
  double m_A6;
};

// A Gauss-Krueger (transverse Mercator) zone: an ellipsoid, the central
// meridian L0 (degrees), the false easting FE and false northing FN (m) and
// the scale factor k on the central meridian. The object is exactly twenty
// doubles: the sixteen of its CGeoCoordinateSystem, then L0, FE, FN, k. It
// holds its own copy of the ellipsoid; later changes to the object it was
// built from do not reach it. No zone number is derived and no range is
// enforced: the longitude may lie on either side of L0.
//
// The projection is the classical series: the meridian arc in powers of e^2
// to e^6, the footpoint latitude in powers of n to n^4, and the expansions in
// the longitude difference (forward) or in the reduced easting (inverse) to
// the sixth order.
//
// Valid range. Measured against an exact transverse Mercator on the four
// ellipsoids (k = 1, latitudes up to +-89.9 degrees), the worst plane
// distance of GeoToGauss and the worst ground distance of GaussToGeo:
//   |lon - L0| <= 3 degrees     1.0 mm     0.5 mm   (China: 0.55, 0.44 mm)
//   |lon - L0| <= 4.5 degrees   2 mm       7 mm
//   |lon - L0| <= 6 degrees     12 mm      48 mm
//   |lon - L0| <= 9 degrees     0.2 m      0.83 m
//   |lon - L0| <= 12 degrees    1.5 m      6.4 m
//   |lon - L0| <= 15 degrees    7 m        32 m
// Near the central meridian the truncated meridian-arc series dominates
// (about 1 mm at mid-latitudes); further out the truncated expansions in the
// longitude difference do, growing roughly with its seventh power. For
// millimetres keep points within 3 degrees of L0 (a 6-degree zone); within
// 6 degrees the error stays under 5 cm.
// GaussToGeo(GeoToGauss(p)) returns p to within 1e-8 degrees (on the ground)
// up to 3 degrees from L0, 4.4e-7 degrees up to 6.
//
// Non-finite results: a scale factor of 0 in GaussToGeo; NaN or infinite
// input. Latitude +-90 does not overflow (tan of the pole's latitude in
// radians stays finite in double precision): GeoToGauss gives the pole's
// image (FE, FN +- k times the quarter meridian, within 0.3 mm) for every
// longitude, and GaussToGeo takes it back to (L0, +-90). GaussToGeo of
// northings beyond the pole's, or of points far from the central meridian at
// high latitude, gives meaningless values.
class TARNWICK_API CProCoordinateSystem {
 public:
  // Beijing54, L0 = 120, FE = 500000, FN = 0, k = 1.
  CProCoordinateSystem();
  // A copy of geo and the four values, in this order.
  CProCoordinateSystem(const CGeoCoordinateSystem& geo, double centralMeridian, double falseEasting,
                       double falseNorthing, double scale);

  // The same on an existing object.
  void set(const CGeoCoordinateSystem& geo, double centralMeridian, double falseEasting,
           double falseNorthing, double scale);

  // True exactly when |da| < 0.001, |dinvf| < 1e-6, |dL0| < 1e-6,
  // |dFE| < 0.001, |dFN| < 0.001 and |dk| < 0.001; a NaN difference gives
  // false (and != gives true).
  bool operator==(const CProCoordinateSystem& other) const;
  bool operator!=(const CProCoordinateSystem& other) const;

  // Forward: lon, lat in degrees to easting x and northing y in metres.
  static void GeoToGauss(double lon, double lat, double& x, double& y,
                         const CProCoordinateSystem& pcs);
  // Inverse: easting x and northing y in metres to lon, lat in degrees.
  static void GaussToGeo(double x, double y, double& lon, double& lat,
                         const CProCoordinateSystem& pcs);

  const CGeoCoordinateSystem& GetGeoCoordinateSystem() const { return m_geo; }
  double GetCentralMeridian() const { return m_L0; }
  double GetFalseEasting() const { return m_FE; }
  double GetFalseNorthing() const { return m_FN; }
  double GetScale() const { return m_k; }

 private:
  CGeoCoordinateSystem m_geo;
  double m_L0;
  double m_FE;
  double m_FN;
  double m_k;
};

}  // namespace TarnwickLib

#endif  // TARNWICK_GEODESY_H_
