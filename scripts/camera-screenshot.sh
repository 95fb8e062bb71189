#!/usr/bin/env bash
# Screenshots of the edit preview on a virtual X display with a lit 3-D scene under a camera: a カメラ制御
# with a shadow-casting 並行光源 and an 環境光 over a floor, two figures turned by a グループ制御 and a cube
# model (モデルファイル) whose turn runs twice as fast under a 時間制御; after the camera range a 部分フィルタ
# with a mosaic over the left part of the frame and a フィルタオブジェクト tinting the whole frame.
# camera.png at frame 0, camera-later.png at frame 40, camera-free.png at frame 40 with the free view on
# (seen from the side, the camera grid and the scene camera's frustum drawn). The run's log must report the
# GPU's ordered-access support ("D3D ROVsSupported : ") and hold no object's render error.
#   scripts/camera-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup camera-screenshot "${1:-.}" "${2:-}" xvfb-run import convert python3

# A cube of 100 pixels (one model unit) with a normal per face, in one orange material.
cat > "$work/cube.mtl" <<'MTL'
newmtl orange
Kd 1 0.55 0.1
MTL
cat > "$work/cube.obj" <<'OBJ'
mtllib cube.mtl
v -0.5 -0.5 -0.5
v 0.5 -0.5 -0.5
v 0.5 0.5 -0.5
v -0.5 0.5 -0.5
v -0.5 -0.5 0.5
v 0.5 -0.5 0.5
v 0.5 0.5 0.5
v -0.5 0.5 0.5
vn 0 0 -1
vn 0 0 1
vn -1 0 0
vn 1 0 0
vn 0 -1 0
vn 0 1 0
usemtl orange
f 1//1 4//1 3//1 2//1
f 5//2 6//2 7//2 8//2
f 1//3 5//3 8//3 4//3
f 2//4 3//4 7//4 6//4
f 1//5 2//5 6//5 5//5
f 4//6 8//6 7//6 3//6
OBJ

PYTHONPATH="$root/scripts/lib" python3 - "$work" <<'PY'
from project import write_project
import sys
work = sys.argv[1]
objects = [
    # The camera above and in front of the floor, over the next six layers.
    ("0,89", [("カメラ制御", {"Y": "-450", "Z": "-900", "対象レイヤー数": "6"}),
              ("並行光源(カメラ制御)", {"緯度": "30", "経度": "-35", "明るさ": "110", "影を付ける": "1",
                                     "影の範囲": "2500"}),
              ("環境光(カメラ制御)", {"明るさ": "35"})]),
    # The floor: a grey square laid flat just below the camera grid's plane (Y = 0).
    ("0,89", [("図形", {"図形の種類": "四角形", "サイズ": "900", "色": "c8c8c8"}),
              ("標準描画", {"Y": "1", "X軸回転": "90"})]),
    # The group turns the two figures below it about Y.
    ("0,89", [("グループ制御", {"Y軸回転": "-25", "対象レイヤー数": "2"})]),
    ("0,89", [("図形", {"図形の種類": "四角形", "サイズ": "140", "色": "ff4040"}),
              ("標準描画", {"X": "-200", "Y": "-70"})]),
    ("0,89", [("図形", {"図形の種類": "星型", "サイズ": "180", "色": "40a0ff"}),
              ("標準描画", {"X": "200", "Y": "-90"})]),
    # The time control plays the cube's turn twice over the object's length.
    ("0,89", [("時間制御(オブジェクト)", {"繰り返し": "2", "対象レイヤー数": "1"})]),
    ("0,89", [("モデルファイル", {"ファイル": f"{work}/cube.obj"}),
              ("標準描画", {"Y": "-50", "Z": "-150", "Y軸回転": "0,360,直線移動,0"})]),
    # After the camera range, on the finished 2-D frame.
    ("0,89", [("部分フィルタ", {"X": "-200", "Y": "-20", "サイズ": "200", "ぼかし": "20"}),
              ("モザイク", {"サイズ": "10"})]),
    ("0,89", [("フィルタオブジェクト", {}), ("単色化", {"強さ": "25", "色": "ffd8a0"})]),
]
write_project(f"{work}/camera.mbp2", "Camera", 0, objects)
PY

cursor() {
  sed -i "s/^cursor.frame=.*/cursor.frame=$1/" "$work/camera.mbp2"
}
# The stored view options of the render worker, and every log line into the program's log file (the first
# value of a key wins, so the sections are replaced).
view_options() {
  local data="$work/home/.local/share/mobrix2"
  mkdir -p "$data"
  python3 - "$data/mobrix2.ini" "$1" <<'PY'
import re, sys
path, free = sys.argv[1], sys.argv[2]
try:
    text = open(path, encoding="utf-8").read()
except FileNotFoundError:
    text = ""
text = re.sub(r"(?ms)^\[(Render\.video|Logger)\].*?(?=^\[|\Z)", "", text)
text += f"[Render.video]\nCameraGrid=1\nCameraFreeView={free}\n[Logger]\nFileLogLevel=1\n"
open(path, "w", encoding="utf-8").write(text)
PY
}

view_options 0
cursor 0
shot_program_screen "$work/camera.mbp2" camera.png 9
cp "$work/program.log" "$work/run1.log"
cursor 40
shot_program_screen "$work/camera.mbp2" camera-later.png 9
cp "$work/program.log" "$work/run2.log"
# The free view from the right, above and behind the scene camera; its frustum and the grid are drawn.
sed -i "s/^cursor.frame=40$/cursor.frame=40\ndisplay.camera=1500,-1300,-2200,0,0,0/" "$work/camera.mbp2"
view_options 1
shot_program_screen "$work/camera.mbp2" camera-free.png 9
cp "$work/program.log" "$work/run3.log"
# The program's own log files (the device's capabilities, the objects' errors) after its console output.
cat "$work/run1.log" "$work/run2.log" "$work/run3.log" > "$out/camera-screenshot.log"
find "$work/home" -name 'mobrix2_*.log' -exec cat {} + >> "$out/camera-screenshot.log"

rovs=$(grep -o "D3D ROVsSupported : [01]" "$out/camera-screenshot.log" | head -1 || true)
[ -n "$rovs" ] || { echo "camera-screenshot: the log does not report the ordered-access support" >&2; exit 1; }
echo "camera-screenshot: $rovs"
if grep -n "render error\|\[ERROR\]" "$out/camera-screenshot.log"; then
  echo "camera-screenshot: the program logged an error (above)" >&2
  exit 1
fi

# The edit preview pane of the shipped layout on this 1280 × 800 screen spans 257 .. 990 × 33 .. 445 with
# the 640 × 360 frame fitted into it. The scene must be drawn there (more than a few colours), the cube's
# turn must move between the frames, and the free view must differ from the camera's own.
python3 - "$out" <<'PY'
import subprocess, sys
out = sys.argv[1]

def pane(name):
    return subprocess.run(["convert", f"{out}/{name}", "-crop", "733x412+257+33", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True).stdout

shots = {name: pane(name) for name in ("camera.png", "camera-later.png", "camera-free.png")}
failures = []
for name, data in shots.items():
    colours = len({data[i:i + 3] for i in range(0, len(data), 3 * 7)})
    if colours < 200:
        failures.append(f"{name}: only {colours} colours in the preview pane")

def changed(a, b):
    return sum(1 for i in range(0, len(a), 3) if max(abs(a[i + c] - b[i + c]) for c in range(3)) > 24)

for a, b in (("camera.png", "camera-later.png"), ("camera-later.png", "camera-free.png")):
    n = changed(shots[a], shots[b])
    print(f"camera-screenshot: {n} pane pixels differ between {a} and {b}")
    if n < 500:
        failures.append(f"{a} and {b} are nearly the same ({n} pixels differ)")
if failures:
    print("camera-screenshot:", *failures, sep="\n  ", file=sys.stderr)
    sys.exit(1)
PY
echo "camera-screenshot: $out/camera.png $out/camera-later.png $out/camera-free.png"
