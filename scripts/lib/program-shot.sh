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
