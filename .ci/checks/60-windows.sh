#!/bin/bash
# Cross-builds Tarnwick.dll for 32-bit Windows with MinGW-w64 and runs the test
# suite under Wine with the ANSI code page 936, so that GBK text and GBK file
# names go through the real Windows conversions.
#
# GoogleTest is built for Windows from Debian's sources (/usr/src/googletest).
# Each test runs as its own Windows process (CTest through Wine), so a crash
# fails one test and the rest still run.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$(pwd)
export DEBIAN_FRONTEND=noninteractive

# ---- Packages ------------------------------------------------------------------
bash scripts/deps.sh g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix wine wine32:i386 locales

jobs=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-windows.XXXXXX")
export WINEPREFIX="$work/wine"
stop_wine() { WINEPREFIX="$work/wine" wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap stop_wine EXIT
toolchain="$src/cmake/mingw-i686.cmake"

# ---- GoogleTest for Windows ----------------------------------------------------------
cmake -S /usr/src/googletest -B "$work/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$work/gtest" >/dev/null
cmake --build "$work/gtest-build" -j"$jobs" >/dev/null
cmake --install "$work/gtest-build" >/dev/null

# ---- Tarnwick.dll and the test suite -------------------------------------------------
# The tool is a Linux host built on Linux-side packages; it is not cross-built.
# Tests are listed when CTest runs (PRE_TEST), not at build time under Wine.
build="$work/build"
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$work/gtest" -DTARNWICK_BUILD_TOOLS=OFF \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
if ! cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  exit 1
fi
grep -E 'warning|error' "$work/build.log" || true
test -f "$build/Tarnwick.dll" || { echo "Tarnwick.dll was not built"; exit 1; }
echo "Tarnwick.dll imports:"
i686-w64-mingw32-objdump -p "$build/Tarnwick.dll" | sed -n 's/^\s*DLL Name: /  /p'

# ---- Wine with the Chinese ANSI code page ----------------------------------------------
# The compiler's run-time DLLs (one copy shared by Tarnwick.dll and every
# host, so exceptions and the heap cross the DLL boundary) and the library.
runtime_dir() { dirname "$(i686-w64-mingw32-g++-posix -print-file-name="$1")"; }
export WINEPATH="$(runtime_dir libstdc++-6.dll);$(runtime_dir libwinpthread-1.dll);$build"
# Wine takes its Windows locale, and with it the ANSI code page, from the
# Linux locale of LC_CTYPE, and names Linux files in that locale's charset.
# A Chinese locale with UTF-8 gives code page 936 and file names that hold
# any character; it is built for this run only (LOCPATH), and set per
# command, as this shell need not have it.
mkdir -p "$work/locale"
localedef -i zh_CN -f UTF-8 "$work/locale/zh_CN.UTF-8"
chinese=(env LOCPATH="$work/locale" LC_ALL=zh_CN.UTF-8)
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs, and no debugger on a crash: a crashed
# test prints its backtrace and fails at once.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
mkdir -p "$WINEPREFIX"
wineserver -p  # one server for all the test processes
"${chinese[@]}" wineboot --init >/dev/null 2>&1 || true

cat >"$work/acp.c" <<'EOF'
#include <windows.h>
#include <stdio.h>
int main(void) { printf("%u\n", GetACP()); return 0; }
EOF
i686-w64-mingw32-gcc-posix "$work/acp.c" -o "$work/acp.exe"
acp=$("${chinese[@]}" wine "$work/acp.exe" 2>/dev/null | tr -d '\r')
echo "Wine ANSI code page: $acp"
[ "$acp" = 936 ] || { echo "Wine did not take code page 936 from LC_ALL=zh_CN.UTF-8"; exit 1; }

status=0
# Now and then a test process dies under Wine after its test has passed, at
# process exit (about one suite run in ten to thirty). It is Wine's, not the
# library's: the Unix process of Wine dies of SIGSEGV (status 139, no Windows
# exception) when a thread is still starting as the process exits. A core dump
# shows the main thread in NtTerminateProcess and the other thread in its
# first server call, where the exit's abort signal arrives and Wine's own
# handler faults in NtCurrentTeb. The thread is GoogleTest's: on Windows its
# thread-local values (SCOPED_TRACE's trace stack) start a watcher thread for
# each thread that uses them, which nothing waits for. Programs run over and
# over, eight processes at a time: library tests with SCOPED_TRACE died 31
# times in 7,000 runs, a library test without it 0 in 4,000, a GoogleTest
# program with one SCOPED_TRACE and without the library 8 in 4,000, a C
# program that starts one thread and returns from main 5 in 4,000, and
# GoogleTest programs with a joined thread, a thread_local string and OLE
# strings but no SCOPED_TRACE 0 in 8,000. So failed tests run once more,
# alone: a test that fails again fails the step, one that passes is listed
# with a warning.
if ! timeout 900 "${chinese[@]}" ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300; then
  echo "-- running the failed tests again, one at a time"
  if timeout 600 "${chinese[@]}" ctest --test-dir "$build" --rerun-failed --output-on-failure -j1 --timeout 300; then
    echo "WARNING: tests above failed once and passed when run again (crash at exit under Wine)"
  else
    status=1
  fi
fi

# ---- The installed DLL in a Windows host -------------------------------------------------
# The find_package example host, cross-built against the installed tree
# (bin/Tarnwick.dll, lib/libTarnwick.dll.a, the CMake package) and run.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$src/examples/find_package_host" -B "$work/host" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/host" >/dev/null
(cd "$work" && WINEPATH="$WINEPATH;$work/prefix/bin" "${chinese[@]}" wine "$work/host/find_package_host.exe") ||
  status=1
exit $status
