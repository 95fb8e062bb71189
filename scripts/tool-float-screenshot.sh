#!/usr/bin/env bash
# Screenshots of the colour, time, text and layer setting windows floated out of the main window, on a
# virtual X display with a window manager (openbox): each floats in a window without the desktop's caption,
# so its own bar is its one title. The program's mobrix2.ini floats the four windows side by side; the
# script writes the whole screen (tool-float.png), one picture of each window cut from it
# (tool-float-color.png, -time, -text, -layer) and, per window, the frame the window manager put around
# it (_NET_FRAME_EXTENTS, all 0 for a window without its decorations). Exit 1 when a window is missing or
# framed.
#   scripts/tool-float-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup tool-float-screenshot "${1:-.}" "${2:-}" xvfb-run import convert xdotool xprop xwininfo openbox
mkdir -p "$work/xdg/mobrix2"

# Each window at its own place on the 1280 x 800 screen.
cat >"$work/xdg/mobrix2/mobrix2.ini" <<'INI'
[Window.setting.color]
hide=0
floating=1
x=40
y=420
w=420
h=340
[Window.setting.time]
hide=0
floating=1
x=480
y=420
w=300
h=340
[Window.setting.text]
hide=0
floating=1
x=800
y=420
w=440
h=160
[Window.layer.setting]
hide=0
floating=1
x=800
y=600
w=440
h=180
INI

rm -f "$out/frames.txt"
export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  export XDG_DATA_HOME=$SHOT_WORK/xdg
  openbox >"$SHOT_WORK/wm.log" 2>&1 &
  wm=$!
  sleep 0.5
  "$SHOT_PROGRAM" > "$SHOT_WORK/program.log" 2>&1 &
  pid=$!
  sleep 8
  import -window root "$SHOT_OUT/tool-float.png"
  # The layer window names its layer in its caption.
  for entry in color:色設定 time:時間制御 text:テキスト編集 "layer:(レイヤー設定|Layer)"; do
    name=${entry%%:*} title=${entry#*:}
    id=$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | head -1 || true)
    if [ -z "$id" ]; then echo "$name missing" >>"$SHOT_OUT/frames.txt"; continue; fi
    geometry=$(xwininfo -id "$id" | awk "/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4} /Width:/ {w=\$2} /Height:/ {h=\$2} END {print w \"x\" h \"+\" x \"+\" y}")
    convert "$SHOT_OUT/tool-float.png" -crop "$geometry" +repage "$SHOT_OUT/tool-float-$name.png"
    echo "$name $(xprop -id "$id" _NET_FRAME_EXTENTS | sed "s/.*= //")" >>"$SHOT_OUT/frames.txt"
  done
  kill -TERM $pid; wait $pid || true
  kill -TERM $wm 2>/dev/null || true
'
status=0
while read -r name extents; do
  if [ "$extents" = "0, 0, 0, 0" ]; then
    echo "ok   $name floats with its own bar as its one title"
  else
    echo "FAIL $name: frame $extents"
    status=1
  fi
done <"$out/frames.txt"
rm -f "$out/frames.txt"
echo "tool-float-screenshot: $out/tool-float.png and one picture per window"
exit $status
