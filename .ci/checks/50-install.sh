#!/bin/bash
# Installs Tarnwick into a temporary prefix, shared and static, and builds
# and runs the two example hosts against each install: one through
# find_package(Tarnwick), one through pkg-config. A broken install fails here.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$(pwd)
export DEBIAN_FRONTEND=noninteractive
bash scripts/deps.sh binutils

jobs=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "install check: $*" >&2; exit 1; }

# install_tree KIND SHARED: builds the library (and the tool) and installs it
# into $work/KIND/prefix.
install_tree() {
  local kind=$1 shared=$2 build="$work/$1/build"
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS="$shared" \
    -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_EXAMPLES=OFF >/dev/null
  cmake --build "$build" -j"$jobs" >"$work/$kind/build.log" 2>&1 || { cat "$work/$kind/build.log"; fail "$kind build failed"; }
  cmake --install "$build" --prefix "$work/$kind/prefix" >/dev/null
  # The build tree goes away: nothing installed may point back into it.
  rm -rf "$build"
}

# hosts KIND PKG_CONFIG_ARGS: builds and runs both example hosts on the tree.
hosts() {
  local kind=$1 pcargs=$2 prefix="$work/$1/prefix"
  local pcdir
  pcdir=$(dirname "$(find "$prefix" -name tarnwick.pc -print -quit)")
  local libdir
  libdir=$(dirname "$pcdir")

  echo "-- $kind: find_package host"
  cmake -S "$src/examples/find_package_host" -B "$work/$kind/fp" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/$kind/fp" >/dev/null
  (cd "$work/$kind" && "$work/$kind/fp/find_package_host")

  echo "-- $kind: pkg-config host ($(PKG_CONFIG_PATH="$pcdir" pkg-config $pcargs --cflags --libs tarnwick))"
  cp -r "$src/examples/pkgconfig_host" "$work/$kind/pc"
  PKG_CONFIG_PATH="$pcdir" make -s -C "$work/$kind/pc" PKG_CONFIG="pkg-config $pcargs"
  LD_LIBRARY_PATH="$libdir" "$work/$kind/pc/pkgconfig_host"
}

echo "-- shared install"
install_tree shared ON
prefix="$work/shared/prefix"
(cd "$prefix" && find . \( -type f -o -type l \) | sort)
lib=$(find "$prefix" -name libtarnwick.so.1.0.0 -print -quit)
[ -n "$lib" ] || fail "libtarnwick.so.1.0.0 not installed"
libdir=$(dirname "$lib")
[ "$(readlink "$libdir/libtarnwick.so.1")" = libtarnwick.so.1.0.0 ] || fail "libtarnwick.so.1 is not a link to libtarnwick.so.1.0.0"
[ -L "$libdir/libtarnwick.so" ] || fail "no development link libtarnwick.so"
soname=$(objdump -p "$lib" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libtarnwick.so.1 ] || fail "SONAME is '$soname', not libtarnwick.so.1"
for h in "$src"/include/tarnwick/*.h; do
  [ -f "$prefix/include/tarnwick/$(basename "$h")" ] || fail "header $(basename "$h") not installed"
done
for f in TarnwickConfig.cmake TarnwickConfigVersion.cmake TarnwickTargets.cmake; do
  [ -f "$libdir/cmake/Tarnwick/$f" ] || fail "$f not installed"
done
[ -x "$prefix/bin/tarnwick" ] || fail "the tarnwick tool is not installed"
if grep -rl "$work/shared/build" "$prefix" >/dev/null 2>&1; then
  fail "installed files name the build tree: $(grep -rl "$work/shared/build" "$prefix")"
fi
hosts shared ""
# The Python package, when the build made one, imports from the install alone.
package=$(find "$prefix" -path '*/tarnwick/__init__.py' -print -quit)
if [ -n "$package" ]; then
  for python in python3 /usr/bin/python3; do "$python" -c "import numpy" 2>/dev/null && break; done
  echo "-- Python module ($python, $(dirname "$package"))"
  (cd "$work" && PYTHONPATH="$(dirname "$(dirname "$package")")" "$python" -c \
    "import tarnwick; print(tarnwick.geodesy.to_ecef(116.39, 39.91, 50))") || fail "the Python module does not import"
fi

echo "-- static install"
install_tree static OFF
[ -n "$(find "$work/static/prefix" -name libtarnwick.a -print -quit)" ] || fail "libtarnwick.a not installed"
hosts static "--static"
echo "install check passed"
