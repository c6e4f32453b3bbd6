#!/bin/bash
# Real glTF clients read what `tarnwick model export` writes. The demo model
# and every model of the shared corpus (../shared/corpus/gltf1 and tiles1)
# that imports are exported as .glb and as .gltf; gltf-pipeline reads each
# file and upgrades it to glTF 2.0, and gltf-validator must report zero
# errors for every result. Both come from npm into a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)
shared="$(cd "$repo/.." && pwd)/shared"
if [ ! -d "$shared/corpus/gltf1" ] || [ ! -d "$shared/corpus/tiles1" ]; then
  echo "40-gltf-clients: SKIPPED: the shared corpus ($shared/corpus) is not beside the clone"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
# Node may come with its own npm from outside Debian, which Debian's npm
# package cannot join; the packages are asked for only when a command is missing.
if command -v node >/dev/null && command -v npm >/dev/null; then
  bash scripts/deps.sh
else
  bash scripts/deps.sh nodejs npm
fi

work=$(mktemp -d /tmp/tarnwick-gltf-clients.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The tool: the one the test stage built, else a build of our own.
tool="$repo/build/tools/tarnwick"
if [ ! -x "$tool" ]; then
  cmake -S "$repo" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BUILD_TESTS=OFF \
    -DTARNWICK_BUILD_EXAMPLES=OFF >/dev/null
  cmake --build "$work/build" -j"$(nproc)" --target tarnwick-cli >/dev/null
  tool="$work/build/tools/tarnwick"
fi

echo "installing gltf-pipeline and gltf-validator from npm into $work/npm"
mkdir -p "$work/npm"
timeout 600 npm install --prefix "$work/npm" --no-audit --no-fund --loglevel=error \
  gltf-pipeline@4.3.1 gltf-validator@2.0.0-dev.3.10 >/dev/null
pipeline="$work/npm/node_modules/.bin/gltf-pipeline"

cat > "$work/npm/validate.js" <<'JS'
// Validates glTF 2.0 files; prints each file's counts and every error and
// warning; exits 1 when any file has an error.
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');
async function main() {
  let failed = 0;
  for (const file of process.argv.slice(2)) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
      uri: path.basename(file),
      externalResourceFunction: (uri) =>
        Promise.resolve(new Uint8Array(fs.readFileSync(path.join(path.dirname(file), decodeURIComponent(uri))))),
    });
    const issues = report.issues;
    console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ${issues.numInfos} infos`);
    for (const m of issues.messages) {
      if (m.severity <= 1) {
        console.log(`  ${m.severity === 0 ? 'ERROR' : 'warning'} ${m.code} ${m.pointer || ''}: ${m.message}`);
      }
    }
    if (issues.numErrors > 0) failed++;
  }
  process.exit(failed ? 1 : 0);
}
main().catch((e) => { console.error(e); process.exit(2); });
JS

mkdir -p "$work/models" "$work/out"
"$tool" demo "$work/demo" >/dev/null
stems=("$work/demo/demo")
skipped=0
n=0
while IFS= read -r -d '' file; do
  n=$((n + 1))
  stem="$work/models/$n-$(basename "$file" | tr -c 'A-Za-z0-9._\n-' '_')"
  if "$tool" model import "$file" -o "$stem" >/dev/null 2>"$stem.err"; then
    stems+=("$stem")
  else
    echo "not imported: $file: $(tail -n 1 "$stem.err")"
    skipped=$((skipped + 1))
  fi
done < <(find "$shared/corpus/gltf1" "$shared/corpus/tiles1" -type f \
           \( -name '*.gltf' -o -name '*.glb' -o -name '*.b3dm' -o -name '*.i3dm' \) -print0 | sort -z)

upgraded=()
for stem in "${stems[@]}"; do
  name=$(basename "$stem")
  for kind in glb gltf; do
    "$tool" model export "$stem" -o "$work/out/$name.$kind" >/dev/null 2>/dev/null
    timeout 120 "$pipeline" -i "$work/out/$name.$kind" -o "$work/out/$name.$kind.v2.gltf" >/dev/null
    upgraded+=("$work/out/$name.$kind.v2.gltf")
  done
done
echo "exported ${#stems[@]} models (the demo and $(( ${#stems[@]} - 1 )) of the corpus; $skipped not imported), each as .glb and .gltf"
timeout 300 node "$work/npm/validate.js" "${upgraded[@]}"
echo "40-gltf-clients: every exported file passed gltf-pipeline and gltf-validator"
