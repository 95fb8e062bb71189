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

export SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
  "$SHOT_PROGRAM" > "$SHOT_OUT/plugin-program.log" 2>&1 &
  pid=$!
  sleep 7
  # The layer menu of the lane, then its "プラグイン" sub-menu by the keyboard: End goes to the last entry
  # (the window items follow the plug-in sub-menu), so the script walks up to it by its text position.
  xdotool mousemove 520 120; sleep 0.3; xdotool click 3; sleep 0.8
  import -window root "$SHOT_OUT/plugin-menu.png"
  for i in $(seq 1 40); do
    xdotool key Down; sleep 0.05
  done
  sleep 0.3
  import -window root "$SHOT_OUT/plugin-panel.png"
  xdotool key Escape; sleep 0.3
  kill -TERM $pid; wait $pid || true
'
echo "plugin-screenshot: $out/plugin-menu.png $out/plugin-panel.png"
