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
# The shots are checked against the layout of this 1280 × 800 screen: the edit preview pane spans
# 257 .. 990 × 33 .. 445 with the 640 × 360 frame fitted into it, the meter at x 992 .. 1020, the player's
# buttons on y 474, the scene preview's pane at the right, above the object setting window. A shot that
# differs fails the script.
python3 - "$out" <<'PY'
import subprocess, sys
out = sys.argv[1]
failures = []

def load(name):
    data = subprocess.run(["convert", f"{out}/{name}", "-depth", "8", "rgb:-"], capture_output=True,
                          check=True).stdout
    size = subprocess.run(["identify", "-format", "%w %h", f"{out}/{name}"], capture_output=True, text=True,
                          check=True).stdout.split()
    return data, int(size[0]), int(size[1])

def pixel(image, x, y):
    data, w, _ = image
    i = (y * w + x) * 3
    return tuple(data[i:i + 3])

def near(colour, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))

def expect(what, ok):
    if not ok:
        failures.append(what)

def white_run(image, y, x0, x1):
    xs = [x for x in range(x0, x1) if near(pixel(image, x, y), (255, 255, 255), 30)]
    return (min(xs), max(xs)) if xs else None

def expect_run(image, what, y, x0, x1, centre, width):
    run = white_run(image, y, x0, x1)
    expect(f"{what}: white on row {y} {run}, wanted centre {centre} width {width}",
           run is not None and abs((run[0] + run[1]) / 2 - centre) <= 3 and abs(run[1] - run[0] - width) <= 5)

shot = load("preview.png")
moved = load("preview-moved.png")
scene = load("scene-preview.png")
# The fitted frame: black in its corners, the figure (a 200 pixel disc, 229 on screen) at its centre, the
# figure's dashed outline in the anchor colour around it.
for x, y in ((262, 38), (985, 440)):
    expect(f"frame corner {x},{y} black {pixel(shot, x, y)}", near(pixel(shot, x, y), (0, 0, 0)))
expect_run(shot, "figure", 239, 257, 990, 623, 229)
r, g, b = pixel(shot, 509, 200)
expect(f"figure outline at 509,200 {(r, g, b)}", r > 120 and g < 90 and b < 90)
# The meter lit by the tone: green below, yellow above.
r, g, b = pixel(shot, 1000, 300)
expect(f"meter green at 1000,300 {(r, g, b)}", g > 180 and r < 120)
r, g, b = pixel(shot, 1000, 100)
expect(f"meter yellow at 1000,100 {(r, g, b)}", r > 200 and g > 160 and b < 120)
# Play and stop in the text colour.
for x in (749, 780):
    expect(f"player button icon at {x},474 {pixel(shot, x, 474)}", near(pixel(shot, x, 474), (230, 230, 230)))
# After the drag of 80, 40 pixels: the figure there, its old place black, the timeline as it was.
expect_run(moved, "moved figure", 279, 257, 990, 703, 229)
expect(f"old place at 540,239 black {pixel(moved, 540, 239)}", near(pixel(moved, 540, 239), (0, 0, 0)))
same = all(pixel(shot, x, y) == pixel(moved, x, y) for y in range(530, 586, 2) for x in range(369, 1000, 3))
expect("the timeline's bars changed by the drag", same)
# The scene preview on the second scene (above the docked object setting window): its 300 pixel square
# (103 on screen) in the middle of its pane.
expect_run(scene, "second scene's square", 322, 1027, 1247, 1137, 103)
expect(f"scene preview frame corner black {pixel(scene, 1030, 265)}", near(pixel(scene, 1030, 265), (0, 0, 0)))
if failures:
    print("preview-screenshot: the shots differ from the expected layout:", *failures, sep="\n  ", file=sys.stderr)
    sys.exit(1)
PY
echo "preview-screenshot: $out/preview.png $out/preview-moved.png $out/scene-preview.png"
