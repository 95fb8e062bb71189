#!/usr/bin/env bash
# Takes a screenshot of the main window with the layer setting panel docked and shown, its title bar and
# its four sliders, on a virtual X display: runs the panel's drawing test under Xvfb with the xcb platform
# and writes layer-setting.png into the folder given (default: the current one).
#   scripts/layer-setting-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/test-shot.sh"
test_shot layer-setting-screenshot "${1:-}" "${2:-}" test_app_LayerSettingPanelTest '*PanelDrawsItsTitleLabelsAndSliders'
echo "layer-setting-screenshot: $out/layer-setting.png"
