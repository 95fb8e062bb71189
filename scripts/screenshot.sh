#!/usr/bin/env bash
# A screenshot of the main window on a virtual X display, checked against its layout.
#
#   scripts/screenshot.sh <probe program> <program folder> <output folder>
#
# The probe (tests/app/screenshot) shows the main window of the program's own services with two docked
# panels and the footer, and writes the screen points of the layout's rectangles with the colour expected
# at each (samples.txt). This script takes the screenshot (screenshot.png in the output folder), reads the
# pixel at every point and fails when one differs; it also checks that the menu bar covers the window's
# top. Exit 77 (skipped) without xvfb-run or ImageMagick.
set -euo pipefail

probe=$1
program_folder=$2
out=$3

source "$(dirname "$0")/lib/probe-session.sh"
probe_require_tools screenshot xvfb-run import convert

rm -rf "$out"
mkdir -p "$out/work"

# Everything runs inside the virtual display's session: the probe, the wait for its samples, the shot.
export SCREENSHOT_PROBE=$probe SCREENSHOT_PROGRAM=$program_folder SCREENSHOT_OUT=$out
export SCREENSHOT_LIB=$(cd "$(dirname "$0")" && pwd)/lib/probe-session.sh
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -u
  source "$SCREENSHOT_LIB"
  probe_session_environment
  probe_start
  status=0
  if probe_wait_for samples.txt; then
    sleep 0.3
    import -window root "$SCREENSHOT_OUT/screenshot.png" || status=1
  else
    echo "screenshot: the probe wrote no samples" >&2
    status=1
  fi
  probe_stop
  exit $status
' || { echo "screenshot: the run failed; the probe said:"; cat "$out/probe.log" 2>/dev/null; exit 1; }

shot=$out/screenshot.png
pixel() { convert "$shot" -format "%[hex:p{$1,$2}]" info: | cut -c1-6 | tr 'A-F' 'a-f'; }

failures=0
while read -r first second third rest; do
  if [ "$first" = bar ]; then
    # The bar's own colour is the desktop style's: it only has to differ from what the window draws.
    colour=$(pixel "$second" "$((third + 2))")
    case "$colour" in
      ffff00 | 00ff00 | ff0000 | 000080)
        echo "FAIL menu bar at ($second, $((third + 2))): $colour is the window's own drawing"
        failures=$((failures + 1))
        ;;
      *) echo "ok   menu bar at ($second, $((third + 2))): $colour" ;;
    esac
    continue
  fi
  colour=$(pixel "$first" "$second")
  if [ "$colour" = "$third" ]; then
    echo "ok   $rest at ($first, $second): $colour"
  else
    echo "FAIL $rest at ($first, $second): $colour, expected $third"
    failures=$((failures + 1))
  fi
done <"$out/work/samples.txt"

if [ "$failures" -ne 0 ]; then
  echo "screenshot: $failures sample(s) differ; see $shot"
  exit 1
fi
echo "screenshot: the layout matches ($shot)"
