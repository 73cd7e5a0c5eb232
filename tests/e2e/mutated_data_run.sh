#!/usr/bin/env bash
# The real program on the headless host with one start-up file damaged at a time (fixed seed): every run
# ends by itself within its frame limit, with status 0 and no sanitizer report, whatever the damage.
# Usage: mutated_data_run.sh ZORVANE DATA_DIR
set -u
zorvane=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
cp -r "$data/." "$work/data/"
export ZORVANE_REGISTRY="$work/registry"
# The first run writes the options file, which is then damaged like the others.
ZORVANE_HOST=headless ZORVANE_DATA="$work/data" ZORVANE_HEADLESS_FRAMES=2 timeout 60 "$zorvane" >/dev/null 2>&1

files=(Mask.bmp Strings.txt Collection/Interface86.ICF Collection/Master.ICF Collection/NumButton.bmp
       Collection/ani01.bmp Collection/ani032.bmp
       Sound/music1.wav Sound/ButtonDown.wav "$ZORVANE_REGISTRY")
counts=(4294967295 2147483648 2147483647 65536 0)
RANDOM=20261215
failures=0
runs=0
for file in "${files[@]}"; do
    path=$file
    [ "${file:0:1}" = / ] || path="$work/data/$file"
    if [ ! -s "$path" ]; then
        echo "$file is missing or empty: nothing to damage"
        exit 1
    fi
    cp "$path" "$work/original"
    size=$(stat -c %s "$path")
    for round in 1 2 3 4 5 6; do
        cp "$work/original" "$path"
        # Most damage lands in the first kilobyte, where the headers and counts are.
        span=$size
        [ $((RANDOM % 3)) -ne 0 ] && [ "$size" -gt 1024 ] && span=1024
        at=$(( (RANDOM * 32768 + RANDOM) % span ))
        case $((RANDOM % 3)) in
        0) what="cut at $at"
           truncate -s "$at" "$path" ;;
        1) value=${counts[$((RANDOM % ${#counts[@]}))]}
           what="count $value at $at"
           printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((value & 255)) $(((value >> 8) & 255)) \
               $(((value >> 16) & 255)) $(((value >> 24) & 255)))" |
               dd of="$path" bs=1 seek="$at" conv=notrunc status=none ;;
        2) what="flipped bytes at $at"
           printf '\xff\x00\xa5' | dd of="$path" bs=1 seek="$at" conv=notrunc status=none ;;
        esac
        runs=$((runs + 1))
        rm -f "$work/data/error.lst"
        ZORVANE_HOST=headless ZORVANE_DATA="$work/data" ZORVANE_HEADLESS_FRAMES=30 timeout 60 "$zorvane" \
            >"$work/out" 2>&1
        rc=$?
        if [ $rc -ne 0 ]; then
            echo "$file, $what: exit code $rc"
            tail -n 20 "$work/out"
            [ -e "$work/data/error.lst" ] && tail -n 5 "$work/data/error.lst"
            failures=$((failures + 1))
        fi
    done
    cp "$work/original" "$path"
done
if [ $failures -ne 0 ]; then
    echo "$failures of $runs damaged runs failed"
    exit 1
fi
echo "ok: $runs damaged runs"
