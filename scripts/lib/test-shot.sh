# Shared by the screenshot scripts that run a drawing test of the build on a virtual X display (sourced;
# the script sets $root).

# test_shot NAME OUT BUILD TEST FILTER: runs the test program tests/TEST of the build folder (default
# $root/build) with the gtest filter under Xvfb with the xcb platform; the test writes its PNGs into the
# output folder OUT (default: the current one), $out afterwards. Exits 2 when the test is not built.
test_shot() {
  local name=$1 test=$4 filter=$5 binary run
  out=$(realpath "${2:-.}")
  build=$(realpath "${3:-$root/build}")
  mkdir -p "$out"
  binary="$build/tests/$test"
  if [ ! -x "$binary" ]; then
    echo "$name: $binary is not built (cmake --build $build)" >&2
    exit 2
  fi
  run=$(mktemp -d)
  MOBRIX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb MOBRIX_UNATTENDED=1 XDG_RUNTIME_DIR="$run" LANG=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$binary" --gtest_filter="$filter" || { rm -rf "$run"; return 1; }
  rm -rf "$run"
}
