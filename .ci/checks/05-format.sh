#!/bin/bash
# Every C++ source and header the repository tracks is formatted as
# .clang-format says; prints the files that are not and fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh clang-format
bad=()
while IFS= read -r f; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
if [ ${#bad[@]} -gt 0 ]; then
  echo "not formatted (run clang-format -i on them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "format: $(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp' | wc -l) files formatted"
