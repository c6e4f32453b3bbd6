// The C library's vector math, where the system has it: two sines and two
// cosines in one pair of calls.
//
// CMake defines TARNWICK_HAVE_LIBMVEC where the C library ships its vector
// math library (glibc's libmvec on x86-64 Linux). Its two-lane SSE2 sine and
// cosine are within 4 ulps and compute both angles at once, a third faster
// than two scalar sine-cosine pairs. The library has no header of its own for
// them: the functions are declared here under their vector-ABI names
// (_ZGV, b for SSE, N2 for two unmasked lanes, v for one vector argument).
// Elsewhere the pair is the scalar std::sin and std::cos.
#ifndef TARNWICK_PLATFORM_VECTOR_MATH_H_
#define TARNWICK_PLATFORM_VECTOR_MATH_H_

#include <cmath>

#if defined(TARNWICK_HAVE_LIBMVEC)
#include <emmintrin.h>
extern "C" __m128d _ZGVbN2v_sin(__m128d);
extern "C" __m128d _ZGVbN2v_cos(__m128d);
#endif

namespace TarnwickLib {
namespace platform {

struct SinCos2 {
  double sinA, cosA, sinB, cosB;
};

// The sines and cosines of the angles a and b (radians). The two-lane results
// may differ from the scalar functions' by a few ulps.
inline SinCos2 SinCosOf(double a, double b) {
  SinCos2 r;
#if defined(TARNWICK_HAVE_LIBMVEC)
  const __m128d x = _mm_set_pd(b, a);
  const __m128d s = _ZGVbN2v_sin(x);
  const __m128d c = _ZGVbN2v_cos(x);
  r.sinA = _mm_cvtsd_f64(s);
  r.sinB = _mm_cvtsd_f64(_mm_unpackhi_pd(s, s));
  r.cosA = _mm_cvtsd_f64(c);
  r.cosB = _mm_cvtsd_f64(_mm_unpackhi_pd(c, c));
#else
  r.sinA = std::sin(a);
  r.cosA = std::cos(a);
  r.sinB = std::sin(b);
  r.cosB = std::cos(b);
#endif
  return r;
}

}  // namespace platform
}  // namespace TarnwickLib

#endif  // TARNWICK_PLATFORM_VECTOR_MATH_H_
