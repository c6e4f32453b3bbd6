// Library load. The statics of this file run when the shared library is
// loaded, in this order, before any export can be called:
//   1. the application object, whose start-up runs;
//   2. the five scratch pools, unless a PoolLifetime of an earlier unit
//      built them already (every unit that includes the core header has one,
//      ahead of its own statics: the first builds the pools, the last one
//      destroyed frees them, so no static string outlives its pool);
//   3. the four ellipsoids (CGeoCoordinateSystem::Beijing54, XiAn80, WGS84,
//      CGCS2000, geodesy/ellipsoids.cpp) and the model's debug-trace flag
//      (gltf::g_traceLoads, true until the first successful load), which are
//      constant-initialised data: they hold their values before any code of
//      the library or of a host runs, so no initialisation order can catch
//      them unbuilt.
// At unload the run time destroys them in reverse order; the pools free all
// their chunks then.
#include "module/app.h"

#include "tarnwick/core.h"

namespace TarnwickLib {

CTarnwickApp::CTarnwickApp() { started_ = InitInstance(); }

bool CTarnwickApp::InitInstance() { return CModuleApp::InitInstance(); }

namespace {

struct ModuleStatics {
  CTarnwickApp app;
  ModuleStatics() {
    _TempDataStr64();
    _TempDataStr128();
    _TempDataStr256();
    _TempDataStr512();
    _TempData1024B();
  }
};

ModuleStatics& Statics() {
  static ModuleStatics statics;
  return statics;
}

// Builds the module's statics at load.
const bool g_loaded = (Statics(), true);

}  // namespace

CTarnwickApp& TheApp() { return Statics().app; }

}  // namespace TarnwickLib
