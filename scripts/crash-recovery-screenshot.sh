#!/usr/bin/env bash
# What a crash costs, on a virtual X display: the program opens a small project with the automatic backup
# every minute, the figure's bar is dragged 60 frames to the right (xdotool), the backup is written at the
# first tick, and the program is killed with SIGKILL (edited.png before). Started again, after the software
# GPU's warning, it asks whether to restore the project (recovery-question.png); OK (Enter) opens the
# backup with the moved bar (recovered.png).
#   scripts/crash-recovery-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/program-shot.sh"
shot_setup crash-recovery-screenshot "${1:-.}" "${2:-}" xvfb-run import convert xdotool python3

shot_demo_project
data=$work/home/.local/share/mobrix2
mkdir -p "$data"
printf '[Edit]\r\nAutoBackupInterval=1\r\nEditResume=0\r\n' > "$data/mobrix2.ini"

export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program SHOT_DATA=$data
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  MOBRIX_UNATTENDED=1 "$SHOT_PROGRAM" "$SHOT_WORK/demo.mbp2" > "$SHOT_WORK/program.log" 2>&1 &
  pid=$!
  sleep 7
  # The edit: the figure bar of layer 1 dragged 60 frames to the right.
  xdotool mousemove 440 542; sleep 0.3; xdotool mousedown 1; sleep 0.2
  for x in 450 460 470 480 490 500; do xdotool mousemove $x 542; sleep 0.1; done
  xdotool mouseup 1; sleep 0.3; xdotool mousemove 700 500; sleep 0.5
  import -window root "$SHOT_OUT/edited.png"
  # The first tick of the one-minute timer writes the backup.
  for i in $(seq 1 90); do
    ls "$SHOT_DATA"/Backup/AutoBackup_*.mbp2 >/dev/null 2>&1 && break
    sleep 1
  done
  sleep 1
  kill -KILL $pid; wait $pid 2>/dev/null || true
  ls -l "$SHOT_DATA" "$SHOT_DATA/Backup" > "$SHOT_WORK/after-kill.txt" 2>&1
  "$SHOT_PROGRAM" > "$SHOT_WORK/program2.log" 2>&1 &
  pid=$!
  sleep 8
  # The software GPU'"'"'s warning comes first on this display; the question follows it.
  xdotool key Return; sleep 2
  import -window root "$SHOT_OUT/recovery-question.png"
  xdotool key Return; sleep 3; xdotool mousemove 700 500; sleep 0.5
  import -window root "$SHOT_OUT/recovered.png"
  kill -TERM $pid; wait $pid || true
'
cat "$work/after-kill.txt"
echo "crash-recovery-screenshot: $out/edited.png $out/recovery-question.png $out/recovered.png"
