#!/usr/bin/env bash
# Sets up the machine, builds Puzzlewick and starts it: in a window where a display exists,
# otherwise a clear message and a headless demo. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPW_TESTS=OFF -DPW_BENCH=OFF >/dev/null
cmake --build build --target puzzlewick
exec build/src/app/puzzlewick "$@"
