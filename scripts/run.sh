#!/usr/bin/env bash
# Sets up, builds and starts the editor. Arguments are passed to the program (a project file, -restart).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target mobrix2
exec build/bin/mobrix2 "$@"
