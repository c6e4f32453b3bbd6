// The debug-output sink: the same state on every system. The sink starts as
// the system's own debugger output and a host may install its own.
#include "platform/platform.h"
#include "tarnwick/core.h"

namespace TarnwickLib {
namespace platform {

namespace {

struct SinkState {
  Lock lock;
  DebugOutputSink sink = SystemDebugOutput;
  void* context = nullptr;
};

SinkState& Sink() {
  static SinkState* state = new SinkState();  // lives to the end of the process
  return *state;
}

}  // namespace

void DebugOutput(const char* text) {
  SinkState& s = Sink();
  DebugOutputSink sink;
  void* context;
  {
    LockGuard guard(s.lock);
    sink = s.sink;
    context = s.context;
  }
  sink(text ? text : "", context);
}

}  // namespace platform

void SetDebugOutputSink(DebugOutputSink sink, void* context) {
  platform::SinkState& s = platform::Sink();
  platform::LockGuard guard(s.lock);
  s.sink = sink ? sink : platform::SystemDebugOutput;
  s.context = sink ? context : nullptr;
}

}  // namespace TarnwickLib
