#!/usr/bin/env bash
# Screenshots of the main menus on a virtual X display, with the timeline screenshot's project open: each
# of the five menus of the bar opened with the mouse (xdotool) and shot as menu-file.png, menu-edit.png,
# menu-display.png, menu-setting.png and menu-etc.png; then the figure's bar is dragged, Ctrl+Z pressed and
# menu-undone.png shows the bar back in place (the key reached the undo item through the shortcut table).
#   scripts/menu-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup menu-screenshot "${1:-.}" "${2:-}" xvfb-run import convert xdotool python3

shot_demo_project

# Where the bar's menu titles and the figure bar of layer 1 are on the 1280 x 800 screen.
export X_FILE=33 X_EDIT=83 X_DISPLAY=121 X_SETTING=160 X_ETC=204 Y_BAR=10 X_BAR=440 Y_FIGURE=542
export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program SHOT_MODE=${MENU_SHOT_MODE:-all}
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  "$SHOT_PROGRAM" "$SHOT_WORK/demo.mbp2" > "$SHOT_WORK/program.log" 2>&1 &
  pid=$!
  sleep 7
  import -window root "$SHOT_OUT/menu-start.png"
  if [ "$SHOT_MODE" = all ]; then
    for entry in file:$X_FILE edit:$X_EDIT display:$X_DISPLAY setting:$X_SETTING etc:$X_ETC; do
      name=${entry%%:*}; x=${entry#*:}
      xdotool mousemove "$x" "$Y_BAR" click 1; sleep 0.8
      import -window root "$SHOT_OUT/menu-$name.png"
      xdotool key Escape; sleep 0.4
    done
    # The figure bar of layer 1, dragged 60 frames to the right, then Ctrl+Z.
    xdotool mousemove $X_BAR $Y_FIGURE; sleep 0.3; xdotool mousedown 1; sleep 0.2
    for step in 10 20 30 40 50 60; do xdotool mousemove $((X_BAR + step)) $Y_FIGURE; sleep 0.1; done
    xdotool mouseup 1; sleep 0.3; xdotool mousemove 700 500; sleep 0.5
    import -window root "$SHOT_OUT/menu-moved.png"
    xdotool key ctrl+z; sleep 0.8
    import -window root "$SHOT_OUT/menu-undone.png"
  fi
  kill -TERM $pid; wait $pid || true
'
echo "menu-screenshot: $out/menu-file.png ... $out/menu-etc.png, $out/menu-undone.png"
