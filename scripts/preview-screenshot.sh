#!/usr/bin/env bash
# Screenshots of the preview windows on a virtual X display with a small project: a figure and a tone in
# the first scene, a figure in a second scene. preview.png as opened from the command line (the frame
# fitted into the edit preview with the figure's anchors, the player bar and the level meter lit by the
# tone); preview-moved.png after the figure's anchor was dragged with the mouse (xdotool); scene-preview.png
# with the scene preview shown on the second scene.
#   scripts/preview-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup preview-screenshot "${1:-.}" "${2:-}" xvfb-run import xdotool python3
mkdir -p "$work/home/.config"

python3 - "$work" <<'PY'
import math, struct, sys, wave
work = sys.argv[1]
with wave.open(f"{work}/tone.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<h", int(20000 * math.sin(2 * math.pi * 440 * i / 48000)))
                           for i in range(48000 * 5)))
lines = ["[project]", "version=2003800", f"file={work}/demo.mbp2", "display.scene=0", "preview.scene=1",
         "[scene.0]", "scene=0", "name=Root", "video.width=640", "video.height=360", "video.rate=30",
         "video.scale=1", "cursor.frame=30",
         "[scene.1]", "scene=1", "name=Second", "video.width=640", "video.height=360", "video.rate=30",
         "video.scale=1",
         "[0]", "layer=0", "frame=0,149", "[0.0]", "effect.name=図形", "サイズ=200", "[0.1]", "effect.name=標準描画",
         "[1]", "layer=1", "frame=0,149", "[1.0]", "effect.name=音声ファイル", f"ファイル={work}/tone.wav",
         "[1.1]", "effect.name=音声再生",
         "[2]", "scene=1", "layer=0", "frame=0,99", "[2.0]", "effect.name=図形", "図形の種類=四角形", "サイズ=300",
         "[2.1]", "effect.name=標準描画"]
open(f"{work}/demo.mbp2", "w", encoding="utf-8").write("\n".join(lines) + "\n")
PY

export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  "$SHOT_PROGRAM" "$SHOT_WORK/demo.mbp2" > "$SHOT_WORK/program.log" 2>&1 &
  pid=$!
  sleep 8
  # The figure sits at the frame'"'"'s centre, the middle of the edit preview pane; a double click on its
  # anchor makes it the focus object, whose anchors are drawn.
  x=${PREVIEW_ANCHOR_X:-703}; y=${PREVIEW_ANCHOR_Y:-279}
  xdotool mousemove $x $y; sleep 0.5; xdotool click --repeat 2 --delay 80 1; sleep 1
  xdotool mousemove 5 700; sleep 1
  import -window root "$SHOT_OUT/preview.png"
  xdotool mousemove $x $y; sleep 0.8; xdotool mousedown 1; sleep 0.2
  for d in 10 20 30 40 50 60 70 80; do xdotool mousemove $((x + d)) $((y + d / 2)); sleep 0.1; done
  xdotool mouseup 1; sleep 0.5; xdotool mousemove 5 700; sleep 1
  import -window root "$SHOT_OUT/preview-moved.png"
  kill -TERM $pid; wait $pid || true
'
# Second run: the scene preview shown below the edit preview (its stored placement), on the second scene.
data="$work/home/.local/share/mobrix2"
mkdir -p "$data"
# The first run wrote its settings at exit; the scene preview's section becomes shown (the first value of a
# key wins, so the stored one is replaced, not appended to).
python3 - "$data/mobrix2.ini" <<'PY'
import re, sys
path = sys.argv[1]
try:
    text = open(path, encoding="utf-8").read()
except FileNotFoundError:
    text = ""
text = re.sub(r"(?ms)^\[Window\.scene\.preview\].*?(?=^\[|\Z)", "", text)
text += "[Window.scene.preview]\nhide=0\narea=1\nleft=0.8\ntop=0.3\nright=1\nbottom=1\n"
open(path, "w", encoding="utf-8").write(text)
PY
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  "$SHOT_PROGRAM" "$SHOT_WORK/demo.mbp2" > "$SHOT_WORK/program2.log" 2>&1 &
  pid=$!
  sleep 8
  import -window root "$SHOT_OUT/scene-preview.png"
  kill -TERM $pid; wait $pid || true
'
echo "preview-screenshot: $out/preview.png $out/preview-moved.png $out/scene-preview.png"
