#!/usr/bin/env bash
# Installs what is missing, checks the layers, the formatting and that every header compiles on its
# own, builds the sanitizer test build and runs every test.
# Extra arguments go to ctest, e.g. ./test.sh -L platform. The long runs (label "long": the 50-year
# soak, five years on the largest map) are left out; run them with ctest -L soak or -L large.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
scripts/check-layers.sh
scripts/check-format.sh
scripts/check-headers.sh
jobs=$(nproc)
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 900 -LE long "$@"
