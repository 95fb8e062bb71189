#!/usr/bin/env bash
# Screenshots of the three error boxes that name the file and the reason, on a virtual X display: the
# probe's program, started once for each, saves a project under a too long name (error-save.png), makes a
# scene of an empty AVI file (error-refusal.png) and exports into a missing folder (error-export.png). The
# runs' logs are kept as error-boxes.log.
#   scripts/error-boxes-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath "${1:-.}")
build=$(realpath "${2:-$root/build}")
probe="$build/tests/mobrix_error_boxes_probe"
[ -x "$probe" ] || { echo "error-boxes-screenshot: $probe is not built" >&2; exit 2; }
for tool in xvfb-run import xdotool; do
  command -v "$tool" >/dev/null || { echo "error-boxes-screenshot: $tool is not installed" >&2; exit 2; }
done
mkdir -p "$out"
rm -f "$out/error-boxes.log"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
chmod 700 "$work/run"
export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROBE=$probe MOBRIX_APP_DIR=$build/bin
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  set -u
  # Not unattended: the boxes must really open.
  export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 XDG_RUNTIME_DIR=$SHOT_WORK/run
  for name in save refusal export; do
    rm -rf "$SHOT_WORK/program"
    "$SHOT_PROBE" "$SHOT_WORK/program" $name > "$SHOT_WORK/program-$name.out" 2>&1 &
    pid=$!
    for i in $(seq 1 200); do [ -f "$SHOT_WORK/program/started" ] && break; sleep 0.1; done
    # The start-up notice of the software renderer comes first.
    sleep 2; xdotool key Return; sleep 2
    import -window root "$SHOT_OUT/error-$name.png"
    cat "$SHOT_WORK"/program/data/Log/*.log >> "$SHOT_OUT/error-boxes.log" 2>/dev/null || true
    kill -TERM $pid; wait $pid || true
  done
'
echo "error-boxes-screenshot: $out/error-save.png $out/error-refusal.png $out/error-export.png"
