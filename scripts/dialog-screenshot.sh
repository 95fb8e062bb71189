#!/usr/bin/env bash
# Takes a screenshot of a dialog with every item kind on a virtual X display: runs the gallery test under
# Xvfb with the xcb platform and writes dialog-items.png into the folder given (default: the current one).
#   scripts/dialog-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath "${1:-.}")
build=$(realpath "${2:-$root/build}")
mkdir -p "$out"
binary="$build/tests/test_window_dialog_DialogGalleryTest"
if [ ! -x "$binary" ]; then
  echo "dialog-screenshot: $binary is not built (cmake --build $build)" >&2
  exit 2
fi
MOBRIX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$binary"
echo "dialog-screenshot: $out/dialog-items.png"
