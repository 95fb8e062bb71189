#!/usr/bin/env bash
# Screenshots of a panel floated out of the main window and of the same panel's window maximised, on a
# virtual X display, each checked against the panel's layout.
#
#   scripts/floating-screenshot.sh <probe program> <program folder> <output folder>
#
# The probe (tests/app/screenshot/FloatingPanelProbe.cpp) floats a panel whose one control covers it
# whole, and writes the screen points to check with the colour expected at each: floated.txt first, then,
# once this script asks for it, maximised.txt. The shots are floated.png and maximised.png in the output
# folder. Maximising is the window manager's: the script starts openbox on the display when it is
# installed; without one the maximised shot only shows that the request changed nothing, and its check is
# skipped. The floating window must be owned by the main window as the desktop sees it: its
# WM_TRANSIENT_FOR names the main window, and (with openbox) after a click in the main window the
# window manager's stacking order still has it above the main window. Exit 77 (skipped) without xvfb-run,
# ImageMagick, xdotool or xprop.
set -euo pipefail

probe=$1
program_folder=$2
out=$3

source "$(dirname "$0")/lib/probe-session.sh"
probe_require_tools floating-screenshot xvfb-run import convert xdotool xprop

rm -rf "$out"
mkdir -p "$out/work"

export SCREENSHOT_PROBE=$probe SCREENSHOT_PROGRAM=$program_folder SCREENSHOT_OUT=$out
export SCREENSHOT_LIB=$(cd "$(dirname "$0")" && pwd)/lib/probe-session.sh
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -u
  source "$SCREENSHOT_LIB"
  probe_session_environment
  wm=
  if command -v openbox >/dev/null 2>&1; then
    openbox >"$SCREENSHOT_OUT/wm.log" 2>&1 &
    wm=$!
    touch "$SCREENSHOT_OUT/work/wm"
    sleep 0.5
  fi
  probe_start
  status=0
  if probe_wait_for floated.txt; then
    sleep 0.3
    import -window root "$SCREENSHOT_OUT/floated.png" || status=1
    windows=$SCREENSHOT_OUT/work/windows.txt
    float_id=$(awk "\$1 == \"floating\" { print \$2 }" "$windows")
    xprop -id "$float_id" WM_TRANSIENT_FOR >"$SCREENSHOT_OUT/work/owner.txt" 2>&1
    if [ -n "$wm" ]; then
      # A click in the main window raises it; an owned window stays above it.
      xdotool mousemove $(awk "\$1 == \"click\" { print \$2, \$3 }" "$windows") click 1
      sleep 0.5
      xprop -root _NET_CLIENT_LIST_STACKING >"$SCREENSHOT_OUT/work/stacking.txt" 2>&1
    fi
    touch "$SCREENSHOT_OUT/work/next"
    if probe_wait_for maximised.txt; then
      sleep 0.3
      import -window root "$SCREENSHOT_OUT/maximised.png" || status=1
    else
      echo "floating-screenshot: the probe did not maximise its window" >&2
      status=1
    fi
  else
    echo "floating-screenshot: the probe wrote no samples" >&2
    status=1
  fi
  probe_stop
  if [ -n "$wm" ]; then kill -TERM "$wm" 2>/dev/null || true; fi
  exit $status
' || { echo "floating-screenshot: the run failed; the probe said:"; cat "$out/probe.log" 2>/dev/null; exit 1; }

failures=0
check() {
  local shot=$1 samples=$2
  while read -r x y expected name; do
    colour=$(convert "$shot" -format "%[hex:p{$x,$y}]" info: | cut -c1-6 | tr 'A-F' 'a-f')
    if [ "$colour" = "$expected" ]; then
      echo "ok   $(basename "$shot") $name at ($x, $y): $colour"
    else
      echo "FAIL $(basename "$shot") $name at ($x, $y): $colour, expected $expected"
      failures=$((failures + 1))
    fi
  done <"$samples"
}
check "$out/floated.png" "$out/work/floated.txt"

# The owner as the desktop reads it, and the stacking after the click (bottom first).
main_hex=$(printf '0x%x' "$(awk '$1 == "main" { print $2 }' "$out/work/windows.txt")")
float_hex=$(printf '0x%x' "$(awk '$1 == "floating" { print $2 }' "$out/work/windows.txt")")
owner=$(sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p' "$out/work/owner.txt")
if [ "$owner" = "$main_hex" ]; then
  echo "ok   floating window $float_hex is owned by the main window $main_hex"
else
  echo "FAIL floating window $float_hex: WM_TRANSIENT_FOR is '${owner:-none}', expected the main window $main_hex"
  failures=$((failures + 1))
fi
if [ -f "$out/work/wm" ]; then
  stacking=$(sed -n 's/.*window id # //p' "$out/work/stacking.txt" | tr -d ' ' | tr ',' '\n')
  main_at=$(grep -nx "$main_hex" <<<"$stacking" | cut -d: -f1)
  float_at=$(grep -nx "$float_hex" <<<"$stacking" | cut -d: -f1)
  if [ -n "$main_at" ] && [ -n "$float_at" ] && [ "$float_at" -gt "$main_at" ]; then
    echo "ok   after a click in the main window the floating window stays above it"
  else
    echo "FAIL after a click in the main window the stacking is: $(tr '\n' ' ' <<<"$stacking")(main $main_hex, floating $float_hex)"
    failures=$((failures + 1))
  fi
fi
if [ -f "$out/work/wm" ]; then
  check "$out/maximised.png" "$out/work/maximised.txt"
else
  echo "floating-screenshot: no window manager (openbox) on the display; the maximised shot is not checked"
fi

if [ "$failures" -ne 0 ]; then
  echo "floating-screenshot: $failures sample(s) differ; see $out/floated.png and $out/maximised.png"
  exit 1
fi
echo "floating-screenshot: the floated and the maximised panel match ($out/floated.png, $out/maximised.png)"
