#!/bin/bash
# Builds the HTML API reference from the public headers with docs/Doxyfile,
# where every doxygen warning fails the run, and checks that each header's
# own documentation reached the reference and that no public class is left
# without a comment.
set -euo pipefail
cd "$(dirname "$0")/../.."
export DEBIAN_FRONTEND=noninteractive
bash scripts/deps.sh doxygen mawk

out=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-doxygen.XXXXXX")
trap 'rm -rf "$out"' EXIT
export TARNWICK_DOCS_DIR="$out"
doxygen --version
doxygen docs/Doxyfile

# The input filter turns the headers' comments into documentation; had it
# failed, doxygen would still succeed, with pages that say nothing.
status=0
for h in include/tarnwick/*.h; do
  page="$out/html/$(basename "$h" .h)_8h.html"
  if [ ! -f "$page" ] || ! grep -q "Detailed Description" "$page"; then
    echo "no documentation of $h in the reference"
    status=1
  fi
done

# Every public class opens with its contract.
undocumented=$( (cat docs/Doxyfile
  echo "EXTRACT_ALL = NO"
  echo "WARN_IF_UNDOCUMENTED = YES"
  echo "WARN_AS_ERROR = NO"
  echo "GENERATE_HTML = NO") | doxygen - 2>&1 | grep "Compound .* is not documented" | sort -u || true)
if [ -n "$undocumented" ]; then
  echo "public classes without a comment:"
  echo "$undocumented"
  status=1
fi
[ $status -eq 0 ] && echo "API reference built: $(find "$out/html" -name '*.html' | wc -l) pages"
exit $status
