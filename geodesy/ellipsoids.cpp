// The four ready-made ellipsoids.
//
// They are constant-initialised rather than built by calling set() while the
// library loads: a host's static objects (in another module, or in another
// translation unit of a static build) may be constructed before this file's
// dynamic initialisers would run, and must still find the values in place.
// A constexpr constructor with literal arguments is a constant initialiser,
// so the values sit in the data segment from the start.
//
// Each table is exactly what set(a, invf) computes, printed with 17
// significant digits (which round-trip every double). The tests compare every
// member with set() bit for bit, so a table that drifts from the formulas
// fails there.
#include "tarnwick/geodesy.h"

namespace TarnwickLib {

// clang-format off
CGeoCoordinateSystem CGeoCoordinateSystem::Beijing54(
    6378245.0,                 // a
    6356863.0187730473,        // b
    298.3,                     // invf
    0.081813334016931083,      // e
    0.082088521820551916,      // e'
    40682009280025.0,          // a^2
    40409707439444.383,        // b^2
    0.0016789791806581683,     // n
    6367558.4970123041,        // a*A0
    0.0025184647775237596,     // B2
    3.6998858962068764e-06,    // B4
    7.4446047831951984e-09,    // B6
    0.99832453864853166,       // A0
    0.0025142464643137536,     // A2
    2.6382891499464434e-06,    // A4
    3.4165783147131278e-09);   // A6

CGeoCoordinateSystem CGeoCoordinateSystem::XiAn80(
    6378140.0,                 // a
    6356755.2881575283,        // b
    298.257,                   // invf
    0.081819221455523311,      // e
    0.082094468872591628,      // e'
    40680669859600.0,          // a^2
    40408337793518.703,        // b^2
    0.0016792216471821057,     // n
    6367452.1329258364,        // a*A0
    0.0025188284755792911,     // B2
    3.7009545931223198e-06,    // B4
    7.4478305435009814e-09,    // B6
    0.99832429719727644,       // A0
    0.0025146089453786363,     // A2
    2.6390505538350317e-06,    // A4
    3.4180537598376811e-09);   // A6

CGeoCoordinateSystem CGeoCoordinateSystem::WGS84(
    6378137.0,                 // a
    6356752.3142451793,        // b
    298.257223563,             // invf
    0.08181919084262157,       // e
    0.082094437949694565,      // e'
    40680631590769.0,          // a^2
    40408299984661.445,        // b^2
    0.0016792203863836958,     // n
    6367449.1459608171,        // a*A0
    0.0025188265843906748,     // B2
    3.7009490356204949e-06,    // B4
    7.4478137675038309e-09,    // B6
    0.99832429845279536,       // A0
    0.0025146070605187097,     // A2
    2.6390465943376315e-06,    // A4
    3.4180460865958072e-09);   // A6

CGeoCoordinateSystem CGeoCoordinateSystem::CGCS2000(
    6378137.0,                 // a
    6356752.3141403561,        // b
    298.257222101,             // invf
    0.08181919104281582,       // e
    0.082094438151917609,      // e'
    40680631590769.0,          // a^2
    40408299983328.773,        // b^2
    0.0016792203946287435,     // n
    6367449.1459084488,        // a*A0
    0.0025188265967581876,     // B2
    3.7009490719640127e-06,    // B4
    7.4478138772111321e-09,    // B6
    0.99832429844458481,       // A0
    0.0025146070728448212,     // A2
    2.6390466202309026e-06,    // A4
    3.4180461367752219e-09);   // A6
// clang-format on

}  // namespace TarnwickLib
