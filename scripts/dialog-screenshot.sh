#!/usr/bin/env bash
# Takes screenshots on a virtual X display: runs the dialog gallery test, the writers' save dialog with its
# panel, a text field with its scroll bar and the scene, shortcut key, effect menu and install dialogs under
# Xvfb with the xcb platform, and writes dialog-items.png, save-dialog-panel.png, edit-scroll-bar.png,
# scene.png, shortcut.png, effect-menu.png and trust.png into the folder given (default: the current one). The save
# dialog runs unattended (its message boxes and the dialog itself take scripted answers) and is drawn as
# it would open; so does the text field, whose window shows the start-up warning box otherwise.
#   scripts/dialog-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath "${1:-.}")
build=$(realpath "${2:-$root/build}")
mkdir -p "$out"
for name in window_dialog_DialogGalleryTest plugin_WholeExportTest window_control_EditScrollBarControlTest \
  menu_dialog_DialogScreenshotsTest; do
  if [ ! -x "$build/tests/test_$name" ]; then
    echo "dialog-screenshot: $build/tests/test_$name is not built (cmake --build $build)" >&2
    exit 2
  fi
done
screen=(xvfb-run -a -s "-screen 0 1280x1024x24")
MOBRIX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb "${screen[@]}" "$build/tests/test_window_dialog_DialogGalleryTest"
MOBRIX_SCREENSHOT_DIR="$out" MOBRIX_UNATTENDED=1 QT_QPA_PLATFORM=xcb "${screen[@]}" \
  "$build/tests/test_plugin_WholeExportTest" --gtest_filter='SaveDialogPanelTest.TheDialogIsDrawnWithThePanelUnderItsControls'
MOBRIX_SCREENSHOT_DIR="$out" MOBRIX_UNATTENDED=1 QT_QPA_PLATFORM=xcb "${screen[@]}" \
  "$build/tests/test_window_control_EditScrollBarControlTest" --gtest_filter='*FieldAndBarAreDrawnSideBySide'
MOBRIX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb "${screen[@]}" "$build/tests/test_menu_dialog_DialogScreenshotsTest"
echo "dialog-screenshot: $out/dialog-items.png $out/save-dialog-panel.png $out/edit-scroll-bar.png $out/scene.png" \
  "$out/shortcut.png $out/effect-menu.png $out/trust.png"
