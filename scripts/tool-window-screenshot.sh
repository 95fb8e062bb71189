#!/usr/bin/env bash
# Screenshots of the colour, text and time tool windows on a virtual X display, with a fixture project of
# one text object whose X, Y and Z run on a time-controlled movement with a three-point curve. The
# fixture's mobrix2.ini shows the windows; a click on the object's bar focuses it (xdotool), and the three
# windows follow the focus: tool-color.png (circle, RGB and HSV sliders, palette, the target in the title),
# tool-text.png (the object's text) and tool-time.png (the three-point curve); after a click on a palette
# cell, tool-color-set.png shows the text colour taken from it, and tool-time-dragged.png the curve after
# its middle point was dragged with the mouse.
#   scripts/tool-window-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup tool-window-screenshot "${1:-.}" "${2:-}" xvfb-run import convert xdotool python3
[ -z "${SHOT_KEEP:-}" ] || trap - EXIT
mkdir -p "$work/xdg/mobrix2"

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
curve = "0,0,0.25,0,0.4,0.8,0.15,0,1,1,0.25,0"
move = f"-200.00,200.00,直線移動(時間制御),0|{curve}"
lines = ["[project]", "version=2003800", f"file={work}/demo.mbp2", "display.scene=0", "preview.scene=0",
         "[scene.0]", "scene=0", "name=Demo", "video.width=640", "video.height=360", "video.rate=30",
         "video.scale=1", "cursor.frame=45",
         "[0]", "layer=0", "frame=0,149", "[0.0]", "effect.name=テキスト", "テキスト=Mobrix Tavlek2",
         "[0.1]", "effect.name=標準描画", f"X={move}", f"Y={move}", f"Z={move}"]
open(f"{work}/demo.mbp2", "w", encoding="utf-8").write("\n".join(lines) + "\n")
# The colour window floats, wide enough for both slider groups; the other two stay docked.
ini = ["[Window.setting.color]", "hide=0", "floating=1", "x=760", "y=60", "w=500", "h=420",
       "[Window.setting.text]", "hide=0", "[Window.setting.time]", "hide=0"]
open(f"{work}/xdg/mobrix2/mobrix2.ini", "w", encoding="utf-8", newline="\r\n").write("\n".join(ini) + "\n")
PY

# The text object's bar on the timeline and a palette cell of the colour window on the 1280 x 800 screen.
export X_BAR=${TOOL_SHOT_BAR_X:-420} Y_BAR=${TOOL_SHOT_BAR_Y:-543}
export X_CELL=${TOOL_SHOT_CELL_X:-1027} Y_CELL=${TOOL_SHOT_CELL_Y:-215}
export X_POINT=${TOOL_SHOT_POINT_X:-873} Y_POINT=${TOOL_SHOT_POINT_Y:-560}
export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  export XDG_DATA_HOME=$SHOT_WORK/xdg
  "$SHOT_PROGRAM" "$SHOT_WORK/demo.mbp2" > "$SHOT_WORK/program.log" 2>&1 &
  pid=$!
  sleep 7
  import -window root "$SHOT_OUT/tool-start.png"
  xdotool mousemove $X_BAR $Y_BAR; sleep 0.3; xdotool click 1; sleep 0.5
  # Away from the bar, so that its tooltip does not cover the windows.
  xdotool mousemove 420 620; sleep 0.5; xdotool mousemove 100 300; sleep 1
  import -window root "$SHOT_OUT/tool-focused.png"
  # The floating colour window and the two docked windows below the preview.
  convert "$SHOT_OUT/tool-focused.png" -crop 500x420+760+60 +repage "$SHOT_OUT/tool-color.png"
  convert "$SHOT_OUT/tool-focused.png" -crop 256x200+513+497 +repage "$SHOT_OUT/tool-text.png"
  convert "$SHOT_OUT/tool-focused.png" -crop 256x200+769+497 +repage "$SHOT_OUT/tool-time.png"
  # A palette cell (red) taken as the text colour: the sliders, the preview and the text follow.
  xdotool mousemove $X_CELL $Y_CELL; sleep 0.3; xdotool click 1; sleep 1
  import -window root "$SHOT_OUT/tool-color-set.png"
  # The curve'"'"'s middle point dragged down and right with the mouse: one undo step, the item follows.
  xdotool mousemove $X_POINT $Y_POINT; sleep 0.3; xdotool mousedown 1; sleep 0.2
  for step in 1 2 3 4 5 6; do xdotool mousemove $((X_POINT + step * 5)) $((Y_POINT + step * 7)); sleep 0.1; done
  xdotool mouseup 1; sleep 0.5; xdotool mousemove 100 300; sleep 0.5
  import -window root "$SHOT_WORK/dragged.png"
  convert "$SHOT_WORK/dragged.png" -crop 256x200+769+497 +repage "$SHOT_OUT/tool-time-dragged.png"
  kill -TERM $pid; wait $pid || true
'
echo "tool-window-screenshot: $out/tool-color.png $out/tool-text.png $out/tool-time.png $out/tool-color-set.png $out/tool-time-dragged.png"
