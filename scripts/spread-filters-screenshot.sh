#!/usr/bin/env bash
# Screenshots of the edit preview on a virtual X display with a small project of one object per blur,
# light, distortion and outline filter (a grid of small figures), a figure crossing the bottom row under
# モーションブラー and a 放射ブラー scene change over the whole frame: spread-filters.png at frame 40, after the
# player bar's next-frame button stepped the preview from frame 30 (so that the trail has frames behind
# it), and spread-filters-change.png in the middle of the scene change (frame 70). The run's log must not
# hold "no scene change func" (the scene change's kernel is missing) nor an object's render error.
#   scripts/spread-filters-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup spread-filters-screenshot "${1:-.}" "${2:-}" xvfb-run import convert xdotool python3

convert -size 64x64 gradient:white-black "$work/map.png"
PYTHONPATH="$root/scripts/lib" python3 - "$work" <<'PY'
from project import write_project
import sys
work = sys.argv[1]
square = {"図形の種類": "四角形", "サイズ": "36", "色": "ff8000"}
star = {"図形の種類": "星型", "サイズ": "44", "色": "40c0ff"}
# (filter, its items) per cell of a 6 x 4 grid on a 640 x 360 scene.
filters = [
    ("放射ブラー", {"範囲": "40"}),
    ("方向ブラー", {"範囲": "12", "角度": "30"}),
    ("レンズブラー", {"範囲": "6", "光の強さ": "40"}),
    ("グロー", {"強さ": "120", "拡散": "20", "しきい値": "20"}),
    ("発光", {"強さ": "150", "拡散": "30", "しきい値": "20"}),
    ("閃光", {"強さ": "60"}),
    ("拡散光", {"強さ": "80", "拡散": "12"}),
    ("ライト", {"強さ": "150", "拡散": "12"}),
    ("色ずれ", {"ずれ幅": "6"}),
    ("波紋", {"幅": "10", "高さ": "6", "速度": "0"}),
    ("ラスター", {"横幅": "8", "高さ": "6"}),
    ("極座標変換", {}),
    ("ディスプレイスメントマップ", {"変形方法": "移動変形", "変形X": "10", "変形Y": "10"}),
    ("振動", {"X": "4", "Y": "4"}),
    ("縁取り", {"サイズ": "4", "縁色": "ffffff"}),
    ("枠線", {"サイズ": "3", "枠色": "ffffff"}),
    ("ドロップシャドウ", {"X": "6", "Y": "6", "濃さ": "80"}),
    ("凸エッジ", {"幅": "6", "高さ": "2"}),
]

def cell(index):
    col, row = index % 6, index // 6
    return -320 + 53 + 106 * col, -180 + 45 + 90 * row

objects = []
for index, (name, items) in enumerate(filters):
    x, y = cell(index)
    source = star if index % 2 else square
    objects.append(("0,99", [("図形", source), ("標準描画", {"X": str(x), "Y": str(y)}), (name, items)]))
# A square crossing the bottom row, one cell every 25 frames, blurred along its way.
x0, y = cell(19)
x1, _ = cell(23)
objects.append(("0,99", [("図形", square), ("標準描画", {"X": f"{x0},{x1},直線移動,0", "Y": str(y)}),
                         ("モーションブラー", {"間隔": "2", "分解能": "10"})]))
# The scene change over everything, from frame 60 to 79.
objects.append(("60,79", [("シーンチェンジ", {"種類": "放射ブラー"})]))
write_project(f"{work}/spread.mbp2", "Spread", 30, objects)
PY

export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program
# The player bar's next-frame button in the shipped layout on this screen.
export SHOT_NEXT_X=${NEXT_FRAME_X:-839} SHOT_NEXT_Y=${NEXT_FRAME_Y:-474}
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  "$SHOT_PROGRAM" "$SHOT_WORK/spread.mbp2" > "$SHOT_WORK/program.log" 2>&1 &
  pid=$!
  sleep 8
  step() {
    for _ in $(seq "$1"); do xdotool mousemove "$SHOT_NEXT_X" "$SHOT_NEXT_Y" click 1; sleep 0.25; done
    xdotool mousemove 5 760; sleep 1.5
  }
  step 10
  import -window root "$SHOT_OUT/spread-filters.png"
  step 30
  import -window root "$SHOT_OUT/spread-filters-change.png"
  kill -TERM $pid; wait $pid || true
'
data="$work/home/.local/share/mobrix2"
cat "$data"/Log/mobrix2_*.log > "$out/spread-filters.log" 2>/dev/null || true
if grep -a -q "no scene change func" "$out/spread-filters.log"; then
  echo "spread-filters-screenshot: the log holds \"no scene change func\"" >&2
  exit 1
fi
if grep -a -E "object skipped" "$out/spread-filters.log"; then
  echo "spread-filters-screenshot: an object failed to render" >&2
  exit 1
fi
echo "spread-filters-screenshot: $out/spread-filters.png $out/spread-filters-change.png $out/spread-filters.log"
