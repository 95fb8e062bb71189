#!/usr/bin/env bash
# Takes screenshots of the main window with the object setting window shown, on a virtual X display:
# a figure with two filters focused (the gauge, the header buttons and three blocks with their rows) as
# setting.png, after a mouse drag of its 拡大率 cell as setting-dragged.png, and after Ctrl+Z (the Edit
# menu's 元に戻す) as setting-undone.png; a figure with a mask and an image composite (the rows that choose
# a shape, a file, a scene or the virtual buffer) as setting-sources.png; a 合成モード field pressed, its
# option list open under it, as setting-option-list.png; the time window's and the scene list's titles
# ending before their buttons in a narrow main window as time-title.png and scene-list-title.png. Written
# into the folder given (default: the current one).
#   scripts/setting-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/test-shot.sh"
test_shot setting-screenshot "${1:-}" "${2:-}" test_app_SettingWindowTest '*WindowDrawsTheGaugeBlocksAndADraggedValue*'
test_shot setting-screenshot "${1:-}" "${2:-}" test_app_SettingSourceRowsTest '*TheSourceRowsAreDrawn*'
test_shot setting-screenshot "${1:-}" "${2:-}" test_app_SettingWindowTest '*TheOptionFieldOpensTheList*'
test_shot setting-screenshot "${1:-}" "${2:-}" test_app_TitleBarsTest '*'
echo "setting-screenshot: $out/setting.png $out/setting-dragged.png $out/setting-undone.png $out/setting-sources.png $out/setting-option-list.png $out/time-title.png $out/scene-list-title.png"
