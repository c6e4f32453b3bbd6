#!/bin/bash
# The tilesets the tool writes, read by real clients: the demo's tileset
# (`tarnwick demo`) and every tileset of ../shared/corpus/tiles1 upgraded by
# `tarnwick tiles upgrade`.
#   - gltf-validator: every .glb written has 0 errors and 0 warnings;
#   - 3d-tiles-tools' own `upgrade --targetVersion 1.1` of each corpus tileset
#     gives the same tile tree and the same decoded geometry per content;
#   - loaders.gl's 3D Tiles loader parses every tileset.json and content;
#   - the viewer page (viewer/index.html, CesiumJS) in headless Chromium with
#     software WebGL, served from 127.0.0.1: every tile loads, none fails, the
#     picture differs from the empty globe, and no request leaves 127.0.0.1.
# Screenshots of each run go to build/tiles-screenshots/. Chromium comes from
# Debian; the npm packages go into a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)
shared="$(cd "$repo/.." && pwd)/shared"

# Node may come from elsewhere than Debian (with its own npm): Debian's is
# asked for only when there is none.
node_packages=()
command -v node >/dev/null && command -v npm >/dev/null || node_packages=(nodejs npm)
bash scripts/deps.sh chromium python3 "${node_packages[@]}"

work=$(mktemp -d /tmp/tarnwick-tiles-viewer.XXXXXX)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tool="$repo/build/tools/tarnwick"
if [ ! -x "$tool" ]; then
  cmake -S "$repo" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BUILD_TESTS=OFF \
    -DTARNWICK_BUILD_EXAMPLES=OFF >/dev/null
  cmake --build "$work/build" -j"$(nproc)" --target tarnwick-cli >/dev/null
  tool="$work/build/tools/tarnwick"
fi

echo "installing cesium, puppeteer-core, gltf-validator, loaders.gl and 3d-tiles-tools from npm into $work/npm"
mkdir -p "$work/npm"
PUPPETEER_SKIP_DOWNLOAD=1 timeout 900 npm install --prefix "$work/npm" --no-audit --no-fund --loglevel=error \
  cesium@1.140.0 puppeteer-core@24.43.1 gltf-validator@2.0.0-dev.3.10 @loaders.gl/core@4.5.5 \
  @loaders.gl/3d-tiles@4.5.4 3d-tiles-tools@0.5.4 >/dev/null
cp .ci/tiles/*.js .ci/tiles/*.mjs "$work/npm/"

# The site: the viewer page beside CesiumJS, and the tilesets under it.
site="$work/site"
mkdir -p "$site/tilesets"
cp viewer/index.html "$site/"
ln -s "$work/npm/node_modules" "$site/node_modules"
"$tool" demo "$work/demo" >/dev/null
cp -r "$work/demo/tileset" "$site/tilesets/demo"
cases=("demo=tilesets/demo/tileset.json")

# Every model of the glTF corpus that imports, side by side in one tileset
# of several tiles under one root.
if [ -d "$shared/corpus/gltf1" ]; then
  stems=() lons=() lats=()
  n=0
  while IFS= read -r -d '' file; do
    n=$((n + 1))
    stem="$work/models/$n-$(basename "${file%.*}" | tr -c 'A-Za-z0-9_\n-' '_')"
    mkdir -p "$work/models"
    if "$tool" model import "$file" -o "$stem" >/dev/null 2>&1; then
      stems+=("$stem")
      lons+=(--lon "$(python3 -c "print(116.3913 + 0.00005 * $n)")")
      lats+=(--lat 39.9075)
    else
      echo "not imported (the model import's own check reports it): $file"
    fi
  done < <(find "$shared/corpus/gltf1" "$shared/corpus/gltf1-files" -type f \( -name '*.gltf' -o -name '*.glb' \) \
             -print0 | sort -z)
  # glTF files are y up.
  "$tool" tiles build "${stems[@]}" "${lons[@]}" "${lats[@]}" --height 44 --up-axis y \
    -o "$site/tilesets/models" >/dev/null
  echo "tiles build: ${#stems[@]} corpus models in one tileset"
  cases+=("models=tilesets/models/tileset.json")
fi

if [ -d "$shared/corpus/tiles1" ]; then
  for dir in "$shared"/corpus/tiles1/*; do
    name=$(basename "$dir")
    [ -f "$dir/tileset.json" ] || continue
    if ! "$tool" tiles upgrade "$dir/tileset.json" "$site/tilesets/$name" >"$work/$name.out" 2>"$work/$name.err"; then
      cat "$work/$name.err"
      echo "45-tiles-viewer: tiles upgrade failed on $name"
      exit 1
    fi
    timeout 300 "$work/npm/node_modules/.bin/3d-tiles-tools" upgrade -i "$dir/tileset.json" \
      -o "$work/reference/$name/tileset.json" --targetVersion 1.1 >"$work/$name.reference.log" 2>&1
    timeout 300 node "$work/npm/compare_upgrade.js" "$site/tilesets/$name" "$work/reference/$name"
    if [ -n "$(find "$site/tilesets/$name" -name '*.glb' -print -quit)" ]; then
      cases+=("$name=tilesets/$name/tileset.json")
    else
      echo "$name: no content left to show (its content files are not in the corpus)"
    fi
  done
else
  echo "45-tiles-viewer: the shared corpus ($shared/corpus/tiles1) is absent: only the demo's tileset is checked"
fi

mapfile -t glbs < <(find "$site/tilesets" -name '*.glb' | sort)
timeout 300 node "$work/npm/validate_glb.js" "${glbs[@]}"
mapfile -t tilesets < <(find "$site/tilesets" -maxdepth 2 -name tileset.json | sort)
(cd "$work/npm" && timeout 300 node loaders_check.mjs "${tilesets[@]}")

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" >"$work/http.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
  sleep 0.2
done
shots="$repo/build/tiles-screenshots"
mkdir -p "$shots"
(cd "$work/npm" && timeout 600 node render_check.js "http://127.0.0.1:$port" "$shots" "${cases[@]}")
echo "45-tiles-viewer: every tileset passed the validator, loaders.gl and the viewer; screenshots in $shots"
