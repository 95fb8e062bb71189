#!/usr/bin/env bash
# Takes three screenshots of the main window with the object setting window shown, on a virtual X display:
# a figure with two filters focused (the gauge, the header buttons and three blocks with their rows) as
# setting.png, after a mouse drag of its 拡大率 cell as setting-dragged.png, and after Ctrl+Z (the Edit
# menu's 元に戻す) as setting-undone.png, written into the folder given (default: the current one).
#   scripts/setting-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath "${1:-.}")
build=$(realpath "${2:-$root/build}")
mkdir -p "$out"
binary="$build/tests/test_app_SettingWindowTest"
if [ ! -x "$binary" ]; then
  echo "setting-screenshot: $binary is not built (cmake --build $build)" >&2
  exit 2
fi
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
MOBRIX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 XDG_RUNTIME_DIR="$run" LANG=C.UTF-8 \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$binary" --gtest_filter='*WindowDrawsTheGaugeBlocksAndADraggedValue*'
echo "setting-screenshot: $out/setting.png $out/setting-dragged.png $out/setting-undone.png"
