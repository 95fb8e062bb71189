#!/usr/bin/env bash
# Screenshots of the program on a virtual X display with a small project of several object kinds (a
# figure with a section point, a text, an image, a sound with its waveform, a filter object, a camera
# control and a scene change): timeline.png as opened from the command line, then timeline-moved.png
# after the figure's bar was dragged 60 frames to the right with the mouse (xdotool).
#   scripts/timeline-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup timeline-screenshot "${1:-.}" "${2:-}" xvfb-run import convert xdotool python3

python3 - "$work" <<'PY'
import math, struct, sys, wave
work = sys.argv[1]
with wave.open(f"{work}/tone.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 220 * i / 48000)
                                                   * (0.3 + 0.7 * abs(math.sin(i / 9000)))))
                           for i in range(48000 * 3)))
objects = [
    ("0,60,149", ["図形", "標準描画"], {}),
    ("30,200", ["テキスト", "標準描画"], {}),
    ("0,120", ["画像ファイル", "標準描画"], {"ファイル": f"{work}/pic.png"}),
    ("0,89", ["音声ファイル", "音声再生"], {"ファイル": f"{work}/tone.wav"}),
    ("50,150", ["フィルタオブジェクト", "ぼかし"], {}),
    ("0,300", ["カメラ制御"], {}),
    ("140,160", ["シーンチェンジ"], {}),
]
lines = ["[project]", "version=2003800", f"file={work}/demo.mbp2", "display.scene=0", "preview.scene=0",
         "[scene.0]", "scene=0", "name=Demo", "video.width=640", "video.height=360", "video.rate=30",
         "video.scale=1", "cursor.frame=120"]
for index, (frames, effects, items) in enumerate(objects):
    lines += [f"[{index}]", f"layer={index}", f"frame={frames}"]
    for k, name in enumerate(effects):
        lines += [f"[{index}.{k}]", f"effect.name={name}"]
        if k == 0:
            lines += [f"{key}={value}" for key, value in items.items()]
open(f"{work}/demo.mbp2", "w", encoding="utf-8").write("\n".join(lines) + "\n")
PY
convert -size 64x36 gradient:red-blue "$work/pic.png"

export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  "$SHOT_PROGRAM" "$SHOT_WORK/demo.mbp2" > "$SHOT_WORK/program.log" 2>&1 &
  pid=$!
  sleep 7
  import -window root "$SHOT_OUT/timeline.png"
  # The figure bar of layer 1 starts at the lane'"'"'s left edge; at the default zoom a pixel is a frame.
  xdotool mousemove 440 68; sleep 0.3; xdotool mousedown 1; sleep 0.2
  for x in 450 460 470 480 490 500; do xdotool mousemove $x 68; sleep 0.1; done
  xdotool mouseup 1; sleep 0.3; xdotool mousemove 700 500; sleep 0.5
  import -window root "$SHOT_OUT/timeline-moved.png"
  kill -TERM $pid; wait $pid || true
'
echo "timeline-screenshot: $out/timeline.png $out/timeline-moved.png"
