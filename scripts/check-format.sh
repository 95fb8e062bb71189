#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format 14 makes of it, and lists the files.
#   scripts/check-format.sh          check (CI)
#   scripts/check-format.sh --fix    reformat the files in place
# The formatter is pinned: another version formats some constructs differently, so a check against it
# would flag files that are formatted correctly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
formatter=clang-format-14
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.c')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 "$formatter" -i
  exit 0
fi

# One formatter run per file, in parallel; a file whose formatted text differs is printed.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -I{} sh -c '"$0" "$1" | cmp -s - "$1" || echo "$1"' "$formatter" {} | sort)
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: these files are not formatted (scripts/check-format.sh --fix):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
