#!/bin/bash
# Smoke run of the benchmark suite: proves that bench/ still builds (Release)
# and that every benchmark runs to the end without reporting an error. The
# figures of this run mean nothing; docs/PERFORMANCE.md says how to measure.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh rapidjson-dev nlohmann-json3-dev libsimdjson-dev libproj-dev python3-pyproj
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BUILD_BENCH=ON \
  -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_EXAMPLES=OFF -DTARNWICK_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tarnwick_bench
log=$(mktemp)
trap 'rm -f "$log"' EXIT
timeout 300 "$build/bench/tarnwick_bench" --benchmark_min_time=0.01 2>&1 | tee "$log"
# A benchmark that fails (a load error, a number text unlike the C
# library's) reports an error and is skipped; the run itself still exits 0.
if grep -q "ERROR OCCURRED" "$log"; then
  echo "benchmark errors:" >&2
  grep "ERROR OCCURRED" "$log" >&2
  exit 1
fi
# The Python module's geodesy beside pyproj, on few points.
if [ -d "$build/python" ]; then
  python=$(sed -n 's/^TARNWICK_PYTHON_EXECUTABLE:INTERNAL=//p' "$build/CMakeCache.txt")
  cmake --build "$build" -j"$(nproc)" --target tarnwick_python
  PYTHONPATH="$build/python" timeout 300 "$python" bench/python_geodesy_bench.py --points 10000 --repeat 1
fi
