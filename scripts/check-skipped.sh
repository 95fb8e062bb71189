#!/usr/bin/env bash
# Compares the tests a CTest run skipped with the README's list of skipped tests, so that the list stays
# true: every test the README says a build skips is skipped there, every test a run skipped is on the
# list, and every name on the list is a test of the normal build.
#   scripts/check-skipped.sh <normal|--sanitize|--tsan> <build folder> <the run's CTest output>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=$1
dir=$2
output=$3

# The names in backticks of each bullet of the README's list, one "<kind> <name>" a line. A bullet runs
# from its "- " line to the next one; the list ends at the clang bullet.
listed=$(awk '
  /^Tests skipped in some builds/ { inside = 1; next }
  inside && /^- under clang/ { exit }
  inside && /^- under AddressSanitizer or ThreadSanitizer:/ { kind = "both" }
  inside && /^- under AddressSanitizer:/ { kind = "asan" }
  inside && /^- under ThreadSanitizer:/ { kind = "tsan" }
  inside && /^- where the machine lacks/ { kind = "machine" }
  inside && kind != "" {
    line = $0
    while (match(line, /`[A-Za-z0-9_]+\.[A-Za-z0-9_]+`/)) {
      print kind, substr(line, RSTART + 1, RLENGTH - 2)
      line = substr(line, RSTART + RLENGTH)
    }
  }' "$root/README.md")
[ -n "$listed" ] || { echo "check-skipped: the README has no list of skipped tests" >&2; exit 1; }

# A CTest name without its parameters: "Loops/Suite.Name/dialog" is "Suite.Name".
base_name() { tr '/' '\n' <<<"$1" | grep -m1 '\.' || true; }

# The tests this build holds, and the ones the run skipped.
present=$(ctest --test-dir "$dir" -N | sed -n 's/^ *Test *#[0-9]*: *//p' | while read -r t; do base_name "$t"; done | sort -u)
skipped=$(sed -n 's/^.*Test *#[0-9]*: *\([^ ]*\) .*\*\*\*Skipped.*$/\1/p' "$output" |
  while read -r t; do base_name "$t"; done | sort -u)

case "$mode" in
  normal)     kinds="" ;;
  --sanitize) kinds="both asan" ;;
  --tsan)     kinds="both tsan" ;;
  *) echo "usage: scripts/check-skipped.sh <normal|--sanitize|--tsan> <build folder> <output>" >&2; exit 2 ;;
esac
# Skipped in every run of this build (where the build holds the test), and allowed to be skipped.
expected=$(for k in $kinds; do awk -v k="$k" '$1 == k { print $2 }' <<<"$listed"; done | sort -u |
  comm -12 - <(printf '%s\n' "$present"))
allowed=$( { printf '%s\n' "$expected"; awk '$1 == "machine" { print $2 }' <<<"$listed"; } | sed '/^$/d' | sort -u)

status=0
while read -r t; do
  [ -n "$t" ] || continue
  echo "check-skipped: $t was skipped but the README's list does not name it for this build" >&2
  status=1
done < <(comm -23 <(printf '%s\n' "$skipped" | sed '/^$/d') <(printf '%s\n' "$allowed"))
while read -r t; do
  [ -n "$t" ] || continue
  echo "check-skipped: the README says this build skips $t, but it ran" >&2
  status=1
done < <(comm -23 <(printf '%s\n' "$expected" | sed '/^$/d') <(printf '%s\n' "$skipped"))
if [ "$mode" = normal ]; then
  while read -r t; do
    [ -n "$t" ] || continue
    echo "check-skipped: the README's list names $t, which is no test" >&2
    status=1
  done < <(comm -23 <(awk '{ print $2 }' <<<"$listed" | sort -u) <(printf '%s\n' "$present"))
fi
[ $status -eq 0 ] && echo "check-skipped: the README's list matches the $(grep -c . <<<"$skipped" || true) skipped name(s) of this run"
exit $status
