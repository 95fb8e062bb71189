#!/usr/bin/env bash
# Screenshots of the program with its default script files on a virtual X display: a project with a default
# script object, a figure carrying a default script filter, a default scene-change script and a text holding
# the tag <?=1+2?>. script-timeline.png shows their bars as opened; script-layer-menu.png the lane's layer
# menu (right click on an empty lane) with the default scripts under カスタムオブジェクト and アニメーション効果.
# The program's log is kept as script-program.log: it names both engines and every default entry.
#   scripts/script-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup script-screenshot "${1:-.}" "${2:-}" xvfb-run import xdotool python3

PYTHONPATH="$root/scripts/lib" python3 - "$work" <<'PY'
from project import with_first_items, write_project
import sys
work = sys.argv[1]
objects = [
    ("0,149", ["カウンター", "標準描画"], {}),
    ("0,149", ["図形", "揺らぎ", "標準描画"], {}),
    ("30,200", ["テキスト", "標準描画"], {"テキスト": "<?=1+2?>"}),
    ("140,160", ["クロス"], {}),
]
write_project(f"{work}/scripts.mbp2", "Scripts", 60, with_first_items(objects))
PY

export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  "$SHOT_PROGRAM" "$SHOT_WORK/scripts.mbp2" > "$SHOT_WORK/program.log" 2>&1 &
  pid=$!
  sleep 7
  import -window root "$SHOT_OUT/script-timeline.png"
  # An empty stretch of the fifth lane: the layer menu.
  xdotool mousemove 700 186; sleep 0.3; xdotool click 3; sleep 1
  import -window root "$SHOT_OUT/script-layer-menu.png"
  xdotool key Escape; sleep 0.3
  kill -TERM $pid; wait $pid || true
'
cp "$work/program.log" "$out/script-program.log"
find "$work" -name "mobrix2_*.log" -exec cat {} + >> "$out/script-program.log" 2>/dev/null || true
echo "script-screenshot: $out/script-timeline.png $out/script-layer-menu.png $out/script-program.log"
