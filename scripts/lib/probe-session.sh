# Shared by the screenshot scripts that run a probe program on a virtual X display (sourced).

# Exits 77 (skipped) when one of the tools is missing; the first argument names the script.
probe_require_tools() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$name: $tool is not installed; skipped"
      exit 77
    fi
  done
}

# Inside the display's session: the program's environment, with its home and runtime folders in the
# output folder ($SCREENSHOT_OUT).
probe_session_environment() {
  export QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 LANG=C.UTF-8
  export HOME="$SCREENSHOT_OUT/work" XDG_RUNTIME_DIR="$SCREENSHOT_OUT/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# Starts the probe on the program folder with the work folder; its process id in $probe_pid.
probe_start() {
  "$SCREENSHOT_PROBE" "$SCREENSHOT_PROGRAM" "$SCREENSHOT_OUT/work" >"$SCREENSHOT_OUT/probe.log" 2>&1 &
  probe_pid=$!
}

# Waits up to 20 s for the probe to write a file into the work folder; fails when it ends first.
probe_wait_for() {
  for _ in $(seq 1 200); do
    [ -f "$SCREENSHOT_OUT/work/$1" ] && return 0
    kill -0 "$probe_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

probe_stop() {
  kill -TERM "$probe_pid" 2>/dev/null || true
  wait "$probe_pid" || true
}
