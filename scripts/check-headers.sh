#!/usr/bin/env bash
# Compiles every header of src/, tests/, tools/ and bench/ on its own, so each carries the includes it
# needs. Syntax only: nothing is linked or kept. A header of src/, tools/ or bench/ whose own .cpp
# beside it includes it first is compiled on its own by the build itself (./test.sh builds right
# after), so only the others are compiled here; the tests are built in batches, so every header of
# tests/ is compiled here.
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
# Whether the .cpp beside header $1 starts with its include.
first_in_own_source() {
    local source=${1%.h}.cpp first
    [ -f "$source" ] || return 1
    first=$(grep -m1 '^#include' "$source" | sed -E 's/#include [<"]([^">]+)[">].*/\1/')
    [ -n "$first" ] && [[ "$1" == */"$first" ]]
}
headers=()
while IFS= read -r header; do
    if [[ "$header" != tests/* ]] && first_in_own_source "$header"; then
        continue
    fi
    headers+=("$header")
done < <(git ls-files 'src/*.h' 'tests/*.h' 'tools/*.h' 'bench/*.h')
report=$(printf '%s\n' "${headers[@]}" |
    xargs -P "$(nproc)" -I{} bash -c 'flags=($flags_string); check "$1"' _ {})
if [ -n "$report" ]; then
    echo "$report"
    echo "check-headers: $(grep -c 'does not compile' <<<"$report") header(s) do not compile on their own" >&2
    exit 1
fi
echo "check-headers: every header compiles on its own (${#headers[@]} here, the rest in the build)"
