#!/bin/bash
# Fuzzing: builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs each for a bounded time starting
# from its committed seeds (fuzz/corpus/<target>). A crash, a leak, a failed
# check inside a harness or an input slower than the time-out fails the step;
# the input is kept in build-fuzz/artifacts/<target>/ for reproduction
# (build-fuzz/fuzz/<target> <file>).
#   FUZZ_SECONDS   time per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/../.."
export DEBIAN_FRONTEND=noninteractive
seconds=${FUZZ_SECONDS:-60}
build=build-fuzz

# libFuzzer and the sanitizer run-times of the clang that Debian installs.
bash scripts/deps.sh clang libclang-rt-14-dev

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=OFF \
  -DTARNWICK_SANITIZE=address,undefined -DTARNWICK_BUILD_FUZZ=ON \
  -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_EXAMPLES=OFF -DTARNWICK_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
# The targets are the ones fuzz/CMakeLists.txt lists, which it writes down
# for this script.
mapfile -t targets <"$build/fuzz/targets.txt"
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz/targets.txt"; exit 1; }

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "${targets[@]}"; do
  # The run grows a scratch copy of the seeds, never the committed corpus.
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts"
  echo "--- $target: ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=8192 -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$work" "fuzz/corpus/$target" >"$build/$target.log" 2>&1; then
    tail -n 60 "$build/$target.log"
    failed+=("$target")
  else
    grep -E '^stat::number_of_executed_units|DONE +cov' "$build/$target.log" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]} (inputs in $build/artifacts/)"
  exit 1
fi
echo "fuzzing passed"
