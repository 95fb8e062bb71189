#!/usr/bin/env bash
# A screenshot of the edit preview on a virtual X display with the default scripts and a user script: a
# project with a figure that the default filters 揺らぎ and 透明化 move right and fade, the default object
# カウンター (its message shows only in a text object: it draws nothing), and the custom object
# script-api-demo.obj2 (beside this script), put into the user's script folder with a module.ini that
# trusts it. script-api.png shows the frame: the user script's plane shaded by its pixel shader with the
# block of pixels it wrote, its red triangle and its text, and the faded figure swayed 60 pixels right.
# The program's log is kept as script-api-program.log; a script run that fails fails the script.
#   scripts/script-api-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup script-api-screenshot "${1:-.}" "${2:-}" xvfb-run import convert identify python3
data="$work/home/.local/share/mobrix2"
mkdir -p "$data/Script"
cp "$root/scripts/script-api-demo.obj2" "$data/Script/"
printf '[script-api-demo.obj2]\r\ntrust=1\r\n' > "$data/module.ini"

PYTHONPATH="$root/scripts/lib" python3 - "$work" <<'PY'
from project import write_project
import sys
work = sys.argv[1]
objects = [
    ("0,149", [("図形", {}), ("揺らぎ", {"振幅": "60"}), ("透明化", {}), ("標準描画", {})]),
    ("0,149", [("カウンター", {}), ("標準描画", {})]),
    ("0,149", [("script-api-demo", {}), ("標準描画", {})]),
]
# At frame 38 the sway is at its right end: sin(2π × 38 / 30) ≈ 1.
write_project(f"{work}/demo.mbp2", "ScriptApi", 38, objects)
PY

shot_program_screen "$work/demo.mbp2" script-api.png 8
cp "$work/program.log" "$out/script-api-program.log"
cat "$data"/Log/mobrix2_*.log >> "$out/script-api-program.log" 2>/dev/null || true

# The shot is checked against the layout of this 1280 × 800 screen: the edit preview pane spans
# 257 .. 990 × 33 .. 445 with the 640 × 360 frame fitted into it. A shot that differs fails the script.
python3 - "$out" <<'PY'
import subprocess, sys
out = sys.argv[1]
name = f"{out}/script-api.png"
data = subprocess.run(["convert", name, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
width = int(subprocess.run(["identify", "-format", "%w", name], capture_output=True, text=True, check=True).stdout)
scale = (990 - 257) / 640

def pixel(fx, fy):
    """The screen pixel showing frame pixel (fx, fy)."""
    x, y = round(257 + fx * scale), round(33 + fy * scale)
    i = (y * width + x) * 3
    return tuple(data[i:i + 3])

failures = []
def expect(what, fx, fy, test):
    colour = pixel(fx, fy)
    if not test(*colour):
        failures.append(f"{what} at frame {fx},{fy}: {colour}")

# The plane (frame x 20 .. 260, y 50 .. 170): blue at its left, red at its right, the written block yellow.
expect("shaded plane, left", 30, 90, lambda r, g, b: b > 180 and r < 80)
expect("shaded plane, right", 250, 90, lambda r, g, b: r > 180 and b < 80)
expect("written pixels", 140, 110, lambda r, g, b: r > 200 and g > 200 and b < 60)
# The triangle, upper right, and the black beside its tip.
expect("triangle", 480, 90, lambda r, g, b: r > 200 and g < 60 and b < 60)
expect("beside the triangle", 420, 140, lambda r, g, b: max(r, g, b) < 40)
# The text: white strokes on the row through its middle, below the centre.
row = [pixel(fx, 290) for fx in range(200, 440)]
if sum(1 for r, g, b in row if min(r, g, b) > 200) < 10:
    failures.append("no white text strokes on frame row 290")
# The default filters: the 100 pixel figure moved 60 right of the centre, at half its alpha.
expect("faded figure", 380, 180, lambda r, g, b: all(100 < c < 160 for c in (r, g, b)))
expect("where the figure was", 320, 180, lambda r, g, b: max(r, g, b) < 40)
if "script exception" in open(f"{out}/script-api-program.log", encoding="utf-8", errors="replace").read():
    failures.append("a script run failed (see script-api-program.log)")
if failures:
    print("script-api-screenshot: the shot differs from the expected frame:", *failures, sep="\n  ", file=sys.stderr)
    sys.exit(1)
PY
echo "script-api-screenshot: $out/script-api.png $out/script-api-program.log"
