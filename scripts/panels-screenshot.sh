#!/usr/bin/env bash
# Screenshots of the information panels on a virtual X display: explorer.png (the media explorer on a
# fixture folder in the details view, names in natural order, the footer from the shipped templates, the
# log and the histogram shown by the fixture's mobrix2.ini, "*" in the title after an edit),
# explorer-dropped.png after a picture was dragged from the explorer onto the edit preview with the mouse
# (xdotool): a new bar on the timeline, and explorer-restart.png after the program was closed and started again (the same folder,
# view, columns and bookmark).
#   scripts/panels-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup panels-screenshot "${1:-.}" "${2:-}" xvfb-run import convert xdotool python3
[ -z "${SHOT_KEEP:-}" ] || trap - EXIT
mkdir -p "$work/media/folder" "$work/xdg/mobrix2"
for name in clip10 Clip2 clip1; do convert -size 32x18 gradient:orange-purple "$work/media/$name.png"; done
convert -size 64x36 gradient:red-blue "$work/media/picture.png"

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
lines = ["[project]", "version=2003800", f"file={work}/demo.mbp2", "display.scene=0", "preview.scene=0",
         "[scene.0]", "scene=0", "name=Demo", "video.width=640", "video.height=360", "video.rate=30",
         "video.scale=1", "cursor.frame=30",
         "[0]", "layer=0", "frame=0,149", "[0.0]", "effect.name=図形", "[0.1]", "effect.name=標準描画"]
open(f"{work}/demo.mbp2", "w", encoding="utf-8").write("\n".join(lines) + "\n")
ini = ["[Window.explorer:1]", f"FolderPath={work}/media", "[Window.log]", "hide=0",
       "[Window.graph.histogram]", "hide=0"]
open(f"{work}/xdg/mobrix2/mobrix2.ini", "w", encoding="utf-8", newline="\r\n").write("\n".join(ini) + "\n")
bookmarks = ["[bookmark.0]", "name=Clips", f"path={work}/media"]
open(f"{work}/xdg/mobrix2/explorer.ini", "w", encoding="utf-8", newline="\r\n").write("\n".join(bookmarks) + "\n")
PY

export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  export XDG_DATA_HOME=$SHOT_WORK/xdg
  "$SHOT_PROGRAM" "$SHOT_WORK/demo.mbp2" > "$SHOT_WORK/program.log" 2>&1 &
  pid=$!
  sleep 7
  ox=0; oy=0
  xdotool search --name "demo.mbp2" getwindowname > "$SHOT_OUT/title-opened.txt" 2>&1 || true
  # An edit: the figure bar of layer 1 dragged 30 frames to the right.
  xdotool mousemove $((ox + 380)) $((oy + 642)); sleep 0.3; xdotool mousedown 1; sleep 0.2
  for dx in 390 400 410; do xdotool mousemove $((ox + dx)) $((oy + 642)); sleep 0.1; done
  xdotool mouseup 1; sleep 0.5
  # The title carries the modified mark now (no window manager draws it here).
  xdotool search --name "demo.mbp2" getwindowname > "$SHOT_OUT/title-edited.txt" 2>&1 || true
  import -window root "$SHOT_OUT/explorer.png"
  # The picture dragged out of the explorer onto the edit preview: a bar on the first free layer.
  xdotool mousemove $((ox + 40)) $((oy + 129)); sleep 0.3; xdotool mousedown 1; sleep 0.3
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((ox + 40 + step * 50)) $((oy + 129 + step * 33)); sleep 0.15
  done
  sleep 0.5; xdotool mouseup 1; sleep 1.5
  import -window root "$SHOT_OUT/explorer-dropped.png"
  kill -TERM $pid; wait $pid || true
  # Started again: the explorer opens where it was left.
  "$SHOT_PROGRAM" > "$SHOT_WORK/program2.log" 2>&1 &
  pid=$!
  sleep 7
  import -window root "$SHOT_OUT/explorer-restart.png"
  kill -TERM $pid; wait $pid || true
'
[ -n "${SHOT_KEEP:-}" ] && echo "panels-screenshot: work folder $work"
echo "panels-screenshot: $out/explorer.png $out/explorer-dropped.png $out/explorer-restart.png"
