#!/usr/bin/env bash
# Installs what is missing, builds the game (Release), makes the default data and starts it. The test
# programs are left to ./test.sh; the benchmark program is built beside the game.
# ZORVANE_WINDOWED=1 opens a window instead of full screen.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
exec "$build/zorvane" "$@"
