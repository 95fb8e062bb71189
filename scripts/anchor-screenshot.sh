#!/usr/bin/env bash
# Screenshots of the anchors of an edit-preview frame, drawn by the anchor control in a probe panel of the
# program's own services: before and after a synthetic drag of the X/Y filter's point.
#
#   scripts/anchor-screenshot.sh <probe program> <program folder> <output folder>
#
# Writes before.png and after.png to the output folder and fails when the two are the same (the drag
# moved nothing). Exit 77 (skipped) without xvfb-run or ImageMagick.
set -euo pipefail

probe=$1
program_folder=$2
out=$3

source "$(dirname "$0")/lib/probe-session.sh"
probe_require_tools anchor-screenshot xvfb-run import compare

rm -rf "$out"
mkdir -p "$out/work"

export SCREENSHOT_PROBE=$probe SCREENSHOT_PROGRAM=$program_folder SCREENSHOT_OUT=$out
export SCREENSHOT_LIB=$(cd "$(dirname "$0")" && pwd)/lib/probe-session.sh
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  source "$SCREENSHOT_LIB"
  probe_session_environment
  probe_start
  status=0
  if probe_wait_for first.txt; then
    sleep 0.5
    import -window root "$SCREENSHOT_OUT/before.png" || status=1
  else
    echo "anchor-screenshot: the probe drew no anchors" >&2
    status=1
  fi
  if [ $status = 0 ] && probe_wait_for second.txt; then
    sleep 0.5
    import -window root "$SCREENSHOT_OUT/after.png" || status=1
  else
    status=1
  fi
  probe_stop
  exit $status
' || { echo "anchor-screenshot: the run failed; the probe said:"; cat "$out/probe.log" 2>/dev/null; exit 1; }

changed=$(compare -metric AE "$out/before.png" "$out/after.png" null: 2>&1 || true)
echo "pixels changed by the drag: $changed"
[ "${changed%% *}" != 0 ] || { echo "FAIL the drag changed nothing"; exit 1; }
