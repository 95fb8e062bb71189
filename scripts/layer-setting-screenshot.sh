#!/usr/bin/env bash
# Takes a screenshot of the main window with the layer setting panel docked and shown, its title bar and
# its four sliders, on a virtual X display: runs the panel's drawing test under Xvfb with the xcb platform
# and writes layer-setting.png into the folder given (default: the current one).
#   scripts/layer-setting-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath "${1:-.}")
build=$(realpath "${2:-$root/build}")
mkdir -p "$out"
binary="$build/tests/test_app_LayerSettingPanelTest"
if [ ! -x "$binary" ]; then
  echo "layer-setting-screenshot: $binary is not built (cmake --build $build)" >&2
  exit 2
fi
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
MOBRIX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 XDG_RUNTIME_DIR="$run" LANG=C.UTF-8 \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$binary" --gtest_filter='*PanelDrawsItsTitleLabelsAndSliders'
echo "layer-setting-screenshot: $out/layer-setting.png"
