#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh              the normal build, in build/
#   scripts/test.sh --sanitize   under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/
#   scripts/test.sh --tsan       the concurrency tests under ThreadSanitizer, in build-tsan/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

mode=${1:-normal}
jobs=$(nproc)
werror=OFF
[ -n "${CI:-}" ] && werror=ON
case "$mode" in
  normal)     dir=build;      flags=() ;;
  --sanitize) dir=build-asan; flags=(-DMOBRIX_SANITIZE=ON -DMOBRIX_BENCHMARKS=OFF) ;;
  --tsan)     dir=build-tsan; flags=(-DMOBRIX_TSAN=ON -DMOBRIX_BENCHMARKS=OFF) ;;
  *) echo "usage: scripts/test.sh [--sanitize|--tsan]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja -DMOBRIX_WERROR=$werror "${flags[@]}" >/dev/null
target=()
# Under ThreadSanitizer only the concurrency tests are built and run (label "concurrency").
[ "$mode" = "--tsan" ] && target=(--target concurrency_tests)
cmake --build "$dir" -j "$jobs" "${target[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
# Only the GL driver's own leaks are suppressed, by library name.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
label=()
[ "$mode" = "--tsan" ] && label=(-L concurrency --no-tests=ignore)
ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${label[@]}"
