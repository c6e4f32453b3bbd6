#!/bin/bash
# Valgrind memcheck over the whole test suite on the release build: every
# test binary runs under memcheck, and any invalid access, use of an
# uninitialised value or leak (definite, indirect or possible) fails the step.
# Blocks still reachable at exit (the debug-output sink's state, which lives
# to the end of the process on purpose) are not leaks. No test is filtered out: the suite takes about a minute and a half
# of CPU under memcheck.
set -euo pipefail
cd "$(dirname "$0")/../.."
export DEBIAN_FRONTEND=noninteractive
bash scripts/deps.sh valgrind

build=build  # the release build of scripts/test.sh, reused when present
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

logs="$build/valgrind"
rm -rf "$logs"
mkdir -p "$logs"
mapfile -t binaries < <(find "$build/tests" -type f -name 'test_*' -perm -u+x | sort)
if [ ${#binaries[@]} -eq 0 ]; then
  echo "no test binaries under $build/tests"
  exit 1
fi

memcheck() {
  local binary=$1 log status=0
  log="$2/$(basename "$binary").log"
  timeout 900 valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
    --num-callers=30 --suppressions=.ci/valgrind.supp "$binary" --gtest_brief=1 >"$log" 2>&1 || status=$?
  case $status in
    0) echo "clean: $(basename "$binary")"; return 0 ;;
    99) echo "FAILED: $(basename "$binary"): memcheck found errors" ;;
    124) echo "FAILED: $(basename "$binary"): timed out under memcheck" ;;
    *) echo "FAILED: $(basename "$binary"): a test failed (exit $status)" ;;
  esac
  tail -n 80 "$log"
  return 1
}
export -f memcheck
if printf '%s\n' "${binaries[@]}" | xargs -P "$(nproc)" -I{} bash -c 'memcheck "$1" "$2"' _ {} "$logs"; then
  echo "valgrind memcheck passed"
else
  echo "valgrind memcheck failed (logs in $logs)"
  exit 1
fi
