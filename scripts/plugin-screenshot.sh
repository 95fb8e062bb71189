#!/usr/bin/env bash
# Screenshots of the program on a virtual X display with the fixture common plug-in installed in the
# user's data folder beside a module.ini that trusts it: plugin-panel.png shows its panel docked with the
# plug-in's own X window inside and the lane's layer menu open on "プラグイン"; plugin-object.png shows
# the object that the chosen entry's edit section made. The run's log is kept as plugin-program.log.
#   scripts/plugin-screenshot.sh [output folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath "${1:-.}")
build=$(realpath "${2:-$root/build}")
program="$build/bin/mobrix2"
fixture="$build/tests/fixture-plugins/fixture_panel.mbx2"
[ -x "$program" ] || { echo "plugin-screenshot: $program is not built" >&2; exit 2; }
[ -f "$fixture" ] || { echo "plugin-screenshot: $fixture is not built" >&2; exit 2; }
for tool in xvfb-run import xdotool; do
  command -v "$tool" >/dev/null || { echo "plugin-screenshot: $tool is not installed" >&2; exit 2; }
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/home/.local/share/mobrix2"
mkdir -p "$data/Plugin" "$work/run"
chmod 700 "$work/run"
cp "$fixture" "$data/Plugin/fixture_panel.mbx2"
printf '[fixture_panel.mbx2]\r\ntrust=1\r\n' > "$data/module.ini"
# The log file keeps the INFO and PLUGIN lines of the run; a plug-in panel starts hidden, so a saved
# layout shows it docked on the right.
printf '[Logger]\r\nFileLogLevel=2\r\n[Window.Fixture panel]\r\nleft=0.8\r\ntop=0.3\r\nright=1\r\nbottom=0.7\r\narea=1\r\nhide=0\r\n' \
  > "$data/mobrix2.ini"

export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  # Not unattended: the context menu must really open. The start-up notice box is closed with Enter.
  export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  "$SHOT_PROGRAM" > "$SHOT_WORK/program.out" 2>&1 &
  pid=$!
  sleep 7
  xdotool key Return; sleep 1
  # The layer menu of the lane on layer 3, open on its "プラグイン" sub-menu.
  xdotool mousemove 520 600; sleep 0.3; xdotool click 3; sleep 1
  xdotool mousemove 580 494; sleep 1.2
  import -window root "$SHOT_OUT/plugin-panel.png"
  # The fixture entry of the sub-menu: its edit section makes a named figure at the cursor on layer 3.
  xdotool mousemove 700 494; sleep 0.3; xdotool mousemove 820 494; sleep 0.5; xdotool click 1; sleep 1.5
  xdotool mousemove 640 600; sleep 0.5
  import -window root "$SHOT_OUT/plugin-object.png"
  kill -TERM $pid; wait $pid || true
'
cat "$data"/Log/mobrix2_*.log > "$out/plugin-program.log" 2>/dev/null || true
grep -a -E "register common plugin|register layer menu|register window client|\[PLUGIN\]" "$out/plugin-program.log" || true
echo "plugin-screenshot: $out/plugin-panel.png $out/plugin-object.png $out/plugin-program.log"
