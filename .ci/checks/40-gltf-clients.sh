#!/bin/bash
# Real glTF clients read what `tarnwick model export` writes.
# - glTF 2.0: the demo model and every model of the shared corpus
#   (../shared/corpus: gltf1, gltf1-files, tiles1, tiles2017) that imports are
#   exported as .glb and as .gltf; gltf-validator must report zero errors and
#   zero warnings for each.
# - Geometry: gltf-pipeline's own upgrade of every original glTF 1.0 file,
#   and of the glTF 1.0 inside every b3dm, i3dm and composite tile (taken
#   out by extract.js), is compared, array by array (counts, component
#   types, types, decoded values, min and max), with our glTF 2.0 export of
#   that file: identical.
# - glTF 1.0 (--gltf-version 1): gltf-pipeline reads each export and upgrades
#   it; gltf-validator must report zero errors for every result.
# Both clients come from npm into a temporary folder; the scripts they run are
# in gltf-clients/ beside this file.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)
scripts="$repo/.ci/checks/gltf-clients"
shared="$(cd "$repo/.." && pwd)/shared"
if [ ! -d "$shared/corpus/gltf1" ] || [ ! -d "$shared/corpus/tiles1" ]; then
  echo "40-gltf-clients: SKIPPED: the shared corpus ($shared/corpus) is not beside the clone"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
# Node may come with its own npm from outside Debian, which Debian's npm
# package cannot join; the packages are asked for only when a command is missing.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  bash scripts/deps.sh nodejs npm
fi

work=$(mktemp -d /tmp/tarnwick-gltf-clients.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The tool: the one the test stage built, else a build of our own.
tool="$repo/build/tools/tarnwick"
if [ ! -x "$tool" ]; then
  bash scripts/deps.sh
  cmake -S "$repo" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BUILD_TESTS=OFF \
    -DTARNWICK_BUILD_EXAMPLES=OFF >/dev/null
  cmake --build "$work/build" -j"$(nproc)" --target tarnwick-cli >/dev/null
  tool="$work/build/tools/tarnwick"
fi

echo "installing gltf-pipeline and gltf-validator from npm into $work/npm"
mkdir -p "$work/npm"
timeout 600 npm install --prefix "$work/npm" --no-audit --no-fund --loglevel=error \
  gltf-pipeline@4.3.1 gltf-validator@2.0.0-dev.3.10 >/dev/null
cp "$scripts/validate.js" "$scripts/compare.js" "$scripts/extract.js" "$work/npm/"
pipeline="$work/npm/node_modules/.bin/gltf-pipeline"

mkdir -p "$work/models" "$work/out" "$work/ref"
"$tool" demo "$work/demo" >/dev/null
stems=("$work/demo/demo")
originals=("")  # the file a stem came from, for the geometry check
skipped=0
n=0
while IFS= read -r -d '' file; do
  n=$((n + 1))
  stem="$work/models/$n-$(basename "$file" | tr -c 'A-Za-z0-9._\n-' '_')"
  if "$tool" model import "$file" -o "$stem" >/dev/null 2>"$stem.err"; then
    stems+=("$stem")
    originals+=("$file")
  else
    echo "not imported: $file: $(tail -n 1 "$stem.err")"
    skipped=$((skipped + 1))
  fi
done < <(find "$shared/corpus/gltf1" "$shared/corpus/gltf1-files" "$shared/corpus/tiles1" \
           "$shared/corpus/tiles2017" -type f \
           \( -name '*.gltf' -o -name '*.glb' -o -name '*.b3dm' -o -name '*.i3dm' -o -name '*.cmpt' \) \
           -print0 | sort -z)

version2=()
upgraded=()
pairs=()
for i in "${!stems[@]}"; do
  stem=${stems[$i]}
  name=$(basename "$stem")
  for kind in glb gltf; do
    "$tool" model export "$stem" -o "$work/out/$name.$kind" >/dev/null 2>/dev/null
    version2+=("$work/out/$name.$kind")
    "$tool" model export "$stem" --gltf-version 1 -o "$work/out/$name.v1.$kind" >/dev/null 2>/dev/null
    timeout 120 "$pipeline" -i "$work/out/$name.v1.$kind" -o "$work/out/$name.v1.$kind.v2.gltf" >/dev/null
    upgraded+=("$work/out/$name.v1.$kind.v2.gltf")
  done
  original=${originals[$i]}
  case "$original" in
    *.gltf | *.glb)
      timeout 120 "$pipeline" -i "$original" -o "$work/ref/$name.gltf" >/dev/null
      pairs+=("$work/ref/$name.gltf" "$work/out/$name.glb")
      ;;
    *.b3dm | *.i3dm | *.cmpt)
      # The embedded glTF files (one per inner tile of a composite), each
      # upgraded; a glTF given by URI is not compared here.
      if models=$(node "$work/npm/extract.js" "$original" "$work/ref/$name.embedded.glb"); then
        refs=()
        IFS=, read -r -a embedded <<<"$models"
        for model in "${embedded[@]}"; do
          timeout 120 "$pipeline" -i "$model" -o "$model.gltf" >/dev/null
          refs+=("$model.gltf")
        done
        pairs+=("$(IFS=,; echo "${refs[*]}")" "$work/out/$name.glb")
      else
        echo "not compared: $original: its glTF is not embedded"
      fi
      ;;
  esac
done
echo "exported ${#stems[@]} models (the demo and $(( ${#stems[@]} - 1 )) of the corpus; $skipped not" \
     "imported), each as glTF 2.0 and 1.0, .glb and .gltf"
echo "--- glTF 2.0 exports: gltf-validator, errors and warnings fail"
timeout 300 node "$work/npm/validate.js" --strict "${version2[@]}"
echo "--- geometry of the glTF 2.0 exports against gltf-pipeline's upgrade of each original" \
     "(the glTF inside each tile)"
timeout 300 node "$work/npm/compare.js" "${pairs[@]}"
echo "--- glTF 1.0 exports upgraded by gltf-pipeline: gltf-validator, errors fail"
timeout 300 node "$work/npm/validate.js" "${upgraded[@]}"
echo "40-gltf-clients: every glTF 2.0 export is valid without a warning and holds the geometry of the" \
     "original; every glTF 1.0 export passed gltf-pipeline and gltf-validator"
