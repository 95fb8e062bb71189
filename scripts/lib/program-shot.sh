# Shared by the screenshot scripts that start the built program on a virtual X display (sourced).

# shot_setup NAME OUT BUILD TOOLS...: the output folder ($out), the program ($program), a work folder
# ($work, removed at exit) with the program's home and runtime folders. Exits 2 when the program is not
# built or a tool is missing.
shot_setup() {
  local name=$1 tool
  out=$(realpath "${2:-.}")
  build=$(realpath "${3:-$root/build}")
  shift 3
  program="$build/bin/mobrix2"
  [ -x "$program" ] || { echo "$name: $program is not built" >&2; exit 2; }
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is not installed" >&2; exit 2; }
  done
  mkdir -p "$out"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
}

# shot_demo_project: the timeline and menu screenshots' project in $work/demo.mbp2: a figure with a section
# point, a text, an image ($work/pic.png), a sound with its waveform ($work/tone.wav), a filter object, a
# camera control and a scene change, the cursor at frame 120.
shot_demo_project() {
PYTHONPATH="$root/scripts/lib" python3 - "$work" <<'PY'
from project import with_first_items, write_project
import math, struct, sys, wave
work = sys.argv[1]
with wave.open(f"{work}/tone.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 220 * i / 48000)
                                                   * (0.3 + 0.7 * abs(math.sin(i / 9000)))))
                           for i in range(48000 * 3)))
objects = [
    ("0,60,149", ["図形", "標準描画"], {}),
    ("30,200", ["テキスト", "標準描画"], {}),
    ("0,120", ["画像ファイル", "標準描画"], {"ファイル": f"{work}/pic.png"}),
    ("0,89", ["音声ファイル", "音声再生"], {"ファイル": f"{work}/tone.wav"}),
    ("50,150", ["フィルタオブジェクト", "ぼかし"], {}),
    ("0,300", ["カメラ制御"], {}),
    ("140,160", ["シーンチェンジ"], {}),
]
write_project(f"{work}/demo.mbp2", "Demo", 120, with_first_items(objects))
PY
convert -size 64x36 gradient:red-blue "$work/pic.png"
}

# shot_program_screen PROJECT SHOT SECONDS: the program opened on PROJECT on a 1280 × 800 virtual display,
# the whole screen written to $out/SHOT after SECONDS, then the program ended; its output in
# $work/program.log.
shot_program_screen() {
  SHOT_WORK=$work SHOT_OUT=$out SHOT_PROGRAM=$program SHOT_PROJECT=$1 SHOT_NAME=$2 SHOT_WAIT=$3 \
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    set -u
    export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8 HOME=$SHOT_WORK/home XDG_RUNTIME_DIR=$SHOT_WORK/run
    "$SHOT_PROGRAM" "$SHOT_PROJECT" > "$SHOT_WORK/program.log" 2>&1 &
    pid=$!
    sleep "$SHOT_WAIT"
    import -window root "$SHOT_OUT/$SHOT_NAME"
    kill -TERM $pid; wait $pid || true
  '
}
