#!/bin/bash
# ThreadSanitizer: a separate build of the library and the tests with
# -fsanitize=thread, then the tests that share strings and pools between
# threads (the hardening stress test on eight threads and the core's string
# thread test, the JSON trees moved between threads). Any data race report
# fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."
export DEBIAN_FRONTEND=noninteractive
bash scripts/deps.sh
if ! grep -q hardening tests/CMakeLists.txt; then
  echo "tests/hardening is not part of the build: add hardening to the list in tests/CMakeLists.txt"
  exit 1
fi
build=build-tsan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=thread \
  -DTARNWICK_BUILD_EXAMPLES=OFF -DTARNWICK_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target test_hardening test_core test_json

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
run() {
  # ThreadSanitizer cannot map its shadow memory under the widest address
  # randomisation of some kernels; the run is repeated without it then.
  local log
  log=$(mktemp)
  if "$@" >"$log" 2>&1; then
    tail -n 3 "$log"
    rm -f "$log"
    return 0
  fi
  if grep -q "unexpected memory mapping" "$log" && command -v setarch >/dev/null; then
    rm -f "$log"
    setarch "$(uname -m)" -R "$@"
    return
  fi
  cat "$log"
  rm -f "$log"
  return 1
}
run "$build/tests/hardening/test_hardening" --gtest_filter='ThreadStress.*'
run "$build/tests/core/test_core" --gtest_filter='StringThreads.*'
run "$build/tests/json/test_json" --gtest_filter='JsonThreads.*'
echo "ThreadSanitizer passed"
