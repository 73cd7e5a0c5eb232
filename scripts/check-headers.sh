#!/usr/bin/env bash
# Compiles every header of src/, tests/, tools/ and bench/ on its own, so each carries the includes it
# needs. Syntax only: nothing is linked or kept.
set -uo pipefail
cd "$(dirname "$0")/.."
cxx=${CXX:-g++}
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -finput-charset=UTF-8 -fexec-charset=CP950
       -Isrc -Itests -Itools -Ibench $(pkg-config --cflags freetype2 sdl2)
       # What the build defines for the tests and the font code.
       -DZV_TEST_DATA_DIR='""' -DZV_TEST_OUTPUT_DIR='""' -DZV_SOURCE_DIR='""' -DZV_BINARY_DIR='""'
       -DZV_FONT_DIR='""')
check() {
    local header=$1 out
    # From the header's own folder too, as its own quoted includes are found there.
    if ! out=$(echo "#include \"$header\"" | "$cxx" "${flags[@]}" -I"$(dirname "$header")" -x c++ - 2>&1); then
        printf '%s does not compile on its own:\n%s\n' "$header" "$out"
        return 1
    fi
}
export -f check
export cxx
export flags_string="${flags[*]}"
report=$(git ls-files 'src/*.h' 'tests/*.h' 'tools/*.h' 'bench/*.h' |
    xargs -P "$(nproc)" -I{} bash -c 'flags=($flags_string); check "$1"' _ {})
if [ -n "$report" ]; then
    echo "$report"
    echo "check-headers: $(grep -c 'does not compile' <<<"$report") header(s) do not compile on their own" >&2
    exit 1
fi
echo "check-headers: every header compiles on its own"
