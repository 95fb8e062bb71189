#!/usr/bin/env bash
# Screenshots of the program on a virtual X display with a small project of several object kinds (a
# figure with a section point, a text, an image, a sound with its waveform, a filter object, a camera
# control and a scene change): timeline.png as opened from the command line, then timeline-moved.png
# after the figure's bar was dragged 60 frames to the right with the mouse (xdotool).
#   scripts/timeline-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup timeline-screenshot "${1:-.}" "${2:-}" xvfb-run import convert xdotool python3

shot_demo_project

export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  "$SHOT_PROGRAM" "$SHOT_WORK/demo.mbp2" > "$SHOT_WORK/program.log" 2>&1 &
  pid=$!
  sleep 7
  import -window root "$SHOT_OUT/timeline.png"
  # The figure bar of layer 1 starts at the lane'"'"'s left edge; at the default zoom a pixel is a frame.
  xdotool mousemove 440 542; sleep 0.3; xdotool mousedown 1; sleep 0.2
  for x in 450 460 470 480 490 500; do xdotool mousemove $x 542; sleep 0.1; done
  xdotool mouseup 1; sleep 0.3; xdotool mousemove 700 500; sleep 0.5
  import -window root "$SHOT_OUT/timeline-moved.png"
  kill -TERM $pid; wait $pid || true
'
echo "timeline-screenshot: $out/timeline.png $out/timeline-moved.png"
