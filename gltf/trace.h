// The module-wide switch of the geometry model's load traces.
//
// True from library load until the first successful CHCGeoModel::LoadFromJson
// in the process, false afterwards. It is constant-initialised (no
// constructor runs), so it holds its value before any other static object of
// the library is constructed and after they are destroyed. Loads on several
// threads at once may each send the traces; relaxed atomic access keeps that
// behaviour without a data race.
#ifndef TARNWICK_GLTF_TRACE_H_
#define TARNWICK_GLTF_TRACE_H_

#include <atomic>

namespace TarnwickLib {
namespace gltf {

extern std::atomic<bool> g_traceLoads;

}  // namespace gltf
}  // namespace TarnwickLib

#endif  // TARNWICK_GLTF_TRACE_H_
