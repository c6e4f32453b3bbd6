#!/bin/bash
# Installs the Debian packages that building and testing Tarnwick needs, where
# they are missing, and any further packages named as arguments (a check's own
# needs). A package of another architecture is named as package:arch (for
# instance wine32:i386); that architecture is added to dpkg first. Safe to run
# again; does nothing when all are present.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev googletest   # test suite
  libgeographiclib-dev                   # geodesy oracle in the tests
  libcli11-dev                           # the tarnwick command-line tool
  nlohmann-json3-dev                     # interchange files (glTF, 3D Tiles tables)
  libdraco-dev libmeshoptimizer-dev      # compressed glTF 2.0 geometry on import
  libbenchmark-dev                       # bench/
  locales                                # localedef sources: the comma-locale tests
  python3-dev python3-pybind11 python3-numpy python3-pytest   # the Python module
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  for p in "${missing[@]}"; do
    case $p in
      *:*)
        arch=${p##*:}
        [ "$arch" = "$(dpkg --print-architecture)" ] ||
          dpkg --print-foreign-architectures | grep -qx "$arch" || $SUDO dpkg --add-architecture "$arch"
        ;;
    esac
  done
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
