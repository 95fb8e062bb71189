#!/usr/bin/env bash
# A screenshot of one frame of a small project with an object per colour filter (a keyed colour bar, a
# gradient, a mosaic, a composite of a PNG, a fading figure, colour correction, a monochrome tint, noise,
# edges, a luminance key), rendered by the program's own render service and shown in a probe panel of
# the main window on a virtual X display; the colours of the shot are checked against the frame.
#   scripts/colour-filters-screenshot.sh <probe program> <program folder> <output folder>
# The probe (tests/app/screenshot/ColourFiltersProbe.cpp) writes the screen points of the frame with their
# colours (samples.txt); the shot is colour-filters.png in the output folder. Exit 77 (skipped) without
# xvfb-run, ImageMagick or python3.
set -euo pipefail

probe=$1
program_folder=$2
out=$(realpath -m "$3")

source "$(dirname "$0")/lib/probe-session.sh"
probe_require_tools colour-filters-screenshot xvfb-run import convert python3

rm -rf "$out"
mkdir -p "$out/work" "$out/fixture"
fixture=$out/fixture

# A colour bar (red, green, blue), a grey ramp and a small picture to composite.
convert -size 40x60 xc:red xc:lime xc:blue +append "$fixture/bars.png"
convert -size 120x60 gradient:white-black -rotate 90 "$fixture/ramp.png"
convert -size 32x32 plasma:fractal -seed 3 "$fixture/picture.png" 2>/dev/null ||
  convert -size 32x32 gradient:yellow-magenta "$fixture/picture.png"

python3 - "$fixture" <<'PY'
import sys
fixture = sys.argv[1]
square = {"図形の種類": "四角形", "サイズ": "100", "色": "ff8000"}
# (input, its items, filters with their items) on a 640 x 320 scene, in a grid of 5 x 2 cells.
objects = [
    ("画像ファイル", {"ファイル": f"{fixture}/bars.png"}, [("クロマキー", {"基準色": "00ff00"})]),
    ("図形", square, [("グラデーション", {"形状": "円形", "幅": "60", "終了色": "0000ff"})]),
    ("画像ファイル", {"ファイル": f"{fixture}/ramp.png"}, [("モザイク", {"サイズ": "12"})]),
    ("図形", square, [("画像合成", {"画像": f"{fixture}/picture.png", "拡大率": "200"})]),
    ("図形", square, [("フェード", {"イン": "2", "アウト": "0"})]),
    ("画像ファイル", {"ファイル": f"{fixture}/bars.png"}, [("色調補正", {"色相": "120"})]),
    ("画像ファイル", {"ファイル": f"{fixture}/ramp.png"}, [("単色化", {"色": "00c0ff", "輝度を保持する": "1"})]),
    ("図形", square, [("ノイズ", {"周期X": "4", "周期Y": "4"})]),
    ("画像ファイル", {"ファイル": f"{fixture}/bars.png"}, [("エッジ抽出", {"輝度エッジを抽出": "0"})]),
    ("画像ファイル", {"ファイル": f"{fixture}/ramp.png"}, [("ルミナンスキー", {"基準輝度": "2048", "輝度範囲": "0"})]),
]
lines = ["[project]", "version=2003800", f"file={fixture}/colour.mbp2", "display.scene=0", "preview.scene=0",
         "[scene.0]", "scene=0", "name=Colour", "video.width=640", "video.height=320", "video.rate=30",
         "video.scale=1", "cursor.frame=30"]
for index, (source, items, filters) in enumerate(objects):
    x, y = -256 + 128 * (index % 5), -80 + 160 * (index // 5)
    lines += [f"[{index}]", f"layer={index}", "frame=0,99"]
    effects = [(source, items), ("標準描画", {"X": str(x), "Y": str(y)})] + filters
    for k, (name, values) in enumerate(effects):
        lines += [f"[{index}.{k}]", f"effect.name={name}"] + [f"{key}={value}" for key, value in values.items()]
open(f"{fixture}/colour.mbp2", "w", encoding="utf-8").write("\n".join(lines) + "\n")
PY

export SCREENSHOT_PROBE=$probe SCREENSHOT_PROGRAM=$program_folder SCREENSHOT_OUT=$out
export SCREENSHOT_LIB=$(cd "$(dirname "$0")" && pwd)/lib/probe-session.sh
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  source "$SCREENSHOT_LIB"
  probe_session_environment
  "$SCREENSHOT_PROBE" "$SCREENSHOT_PROGRAM" "$SCREENSHOT_OUT/work" "$SCREENSHOT_OUT/fixture/colour.mbp2" 30 \
    >"$SCREENSHOT_OUT/probe.log" 2>&1 &
  probe_pid=$!
  status=0
  if probe_wait_for samples.txt; then
    sleep 0.3
    import -window root "$SCREENSHOT_OUT/colour-filters.png" || status=1
  else
    echo "colour-filters-screenshot: the probe wrote no samples" >&2
    status=1
  fi
  probe_stop
  exit $status
' || { echo "colour-filters-screenshot: the run failed; the probe said:"; cat "$out/probe.log" 2>/dev/null; exit 1; }

shot=$out/colour-filters.png
failures=0
count=0
while read -r x y expected rest; do
  actual=$(convert "$shot" -format "%[hex:p{$x,$y}]" info: | cut -c1-6 | tr 'A-F' 'a-f')
  count=$((count + 1))
  # Channels may differ by the display's rounding.
  if python3 -c "import sys; a, e = sys.argv[1], sys.argv[2]; sys.exit(0 if all(abs(int(a[i:i+2], 16) - int(e[i:i+2], 16)) <= 2 for i in (0, 2, 4)) else 1)" "$actual" "$expected"; then
    :
  else
    echo "FAIL $rest at ($x, $y): $actual, expected $expected"
    failures=$((failures + 1))
  fi
done <"$out/work/samples.txt"
if [ "$count" -eq 0 ]; then
  echo "colour-filters-screenshot: no samples"
  exit 1
fi
if [ "$failures" -ne 0 ]; then
  echo "colour-filters-screenshot: $failures of $count sample(s) differ; see $shot"
  exit 1
fi
echo "colour-filters-screenshot: the shown frame matches the rendered one at $count points ($shot)"
