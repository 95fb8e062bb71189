#!/usr/bin/env bash
# Screenshots of the program on a virtual X display with the fixture input, filter and output plug-ins in
# the user's data folder beside a module.ini that trusts them, and a project holding a file of the input
# plug-in's format (".fxm") as a movie with the fixture filter on it and as a sound: fplugin-timeline.png
# shows the two bars, the preview drawn from the plug-in's frame through the filter and the level of its
# tone; fplugin-bar.png the movie bar's tooltip with the length the plug-in reports (30 frames, one
# second). The run's log is kept as fplugin-program.log; its registration lines are printed.
#   scripts/fplugin-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup fplugin-screenshot "${1:-.}" "${2:-}" xvfb-run import xdotool python3
fixtures="$build/tests/fixture-plugins"
data="$work/home/.local/share/mobrix2"
mkdir -p "$data/Plugin"
trust=""
for file in fixture_input.mbi2 fixture_filter.mbf2 fixture_output.mbo2; do
  [ -f "$fixtures/$file" ] || { echo "fplugin-screenshot: $fixtures/$file is not built" >&2; exit 2; }
  cp "$fixtures/$file" "$data/Plugin/$file"
  trust+="[$file]"$'\r\n'"trust=1"$'\r\n'
done
printf '%s' "$trust" > "$data/module.ini"
# The log file keeps the INFO lines of the run.
printf '[Logger]\r\nFileLogLevel=2\r\n' > "$data/mobrix2.ini"
# The input plug-in makes its pictures and tones itself; the file only has to exist.
printf 'fixture' > "$work/clip.fxm"

PYTHONPATH="$root/scripts/lib" python3 - "$work" <<'PY'
from project import with_first_items, write_project
import sys
work = sys.argv[1]
objects = [
    ("0,29", ["動画ファイル", "標準描画", "Fixture filter"], {"ファイル": f"{work}/clip.fxm"}),
    ("0,59", ["音声ファイル", "音声再生"], {"ファイル": f"{work}/clip.fxm"}),
]
write_project(f"{work}/demo.mbp2", "Demo", 10, with_first_items(objects))
PY

export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  "$SHOT_PROGRAM" "$SHOT_WORK/demo.mbp2" > "$SHOT_WORK/program.out" 2>&1 &
  pid=$!
  sleep 7
  import -window root "$SHOT_OUT/fplugin-timeline.png"
  # The pointer resting on the movie bar of layer 1 shows its tooltip.
  xdotool mousemove 385 543; sleep 2
  import -window root "$SHOT_OUT/fplugin-bar.png"
  kill -TERM $pid; wait $pid || true
'
cat "$data"/Log/mobrix2_*.log > "$out/fplugin-program.log" 2>/dev/null || true
grep -a -E "register (input|output|filter) plugin \[Fixture|register effect \[Fixture" "$out/fplugin-program.log" || true
echo "fplugin-screenshot: $out/fplugin-timeline.png $out/fplugin-bar.png $out/fplugin-program.log"
