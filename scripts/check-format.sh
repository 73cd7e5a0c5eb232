#!/usr/bin/env bash
# Fails when a source of src/, tests/, tools/ or bench/ is not as clang-format (.clang-format) writes it.
# `clang-format -i FILE` mends one.
set -uo pipefail
cd "$(dirname "$0")/.."
if git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
    'bench/*.cpp' 'bench/*.h' | xargs -0 clang-format --dry-run -Werror; then
    echo "check-format: every source is formatted"
else
    echo "check-format: run clang-format -i on the files above" >&2
    exit 1
fi
