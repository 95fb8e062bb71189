#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh              the normal build, in build/
#   scripts/test.sh --sanitize   under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/
#   scripts/test.sh --tsan       the concurrency tests under ThreadSanitizer, in build-tsan/
#   scripts/test.sh --fuzz       the whole tree, tests included, built with clang, and a bounded libFuzzer run of every
#                                reader of outside data, in build-fuzz/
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
  --fuzz)     dir=build-fuzz; flags=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: scripts/test.sh [--sanitize|--tsan|--fuzz]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja -DMOBRIX_WERROR=$werror "${flags[@]}" >/dev/null
target=()
# Under ThreadSanitizer only the concurrency tests are built and run (label "concurrency").
[ "$mode" = "--tsan" ] && target=(--target concurrency_tests)
# The clang build compiles the whole tree, tests and benchmarks included, so that clang's own warnings are
# errors in CI too; of its tests only the fuzz runs run (the normal build runs the rest).
cmake --build "$dir" -j "$jobs" "${target[@]}"

export QT_QPA_PLATFORM=offscreen
# The GL driver loads LLVM, whose thread-local storage the sanitizer cannot walk at exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
# Only the GL driver's own leaks are suppressed, by library name.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Only the software GL driver's own threads are suppressed, by library name.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp}
label=()
[ "$mode" = "--tsan" ] && label=(-L concurrency --no-tests=ignore)
[ "$mode" = "--fuzz" ] && label=(-L fuzz --no-tests=error)
output="$dir/ctest-output.txt"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${label[@]}" | tee "$output"
# The README's list of skipped tests is checked against what this run skipped (the fuzz run skips none).
[ "$mode" = "--fuzz" ] || bash scripts/check-skipped.sh "$mode" "$dir" "$output"
