#!/usr/bin/env bash
# The real program on the headless host: it starts in a copy of the default data, closes its
# window after a few frames, ends normally and leaves no debug log behind.
# Usage: headless_run.sh ZORVANE DATA_DIR
set -u
zorvane=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
cp -r "$data/." "$work/data/"
echo "left from an earlier run" > "$work/data/error.lst"
# The options go to a file of the run, never to the user's own.
export ZORVANE_REGISTRY="$work/registry"

ZORVANE_HOST=headless ZORVANE_DATA="$work/data" ZORVANE_HEADLESS_FRAMES=30 timeout 60 "$zorvane"
rc=$?
if [ $rc -ne 0 ]; then
    echo "zorvane exited with $rc, expected 0"
    exit 1
fi
if [ -e "$work/data/error.lst" ]; then
    echo "error.lst is still there after a normal end"
    exit 1
fi
for folder in SaveGame Capture Gallery Temp Custom; do
    if [ ! -d "$work/data/$folder" ]; then
        echo "the writable folder $folder was not made"
        exit 1
    fi
done

# Without its data folder the program says so and fails.
ZORVANE_HOST=headless ZORVANE_DATA="$work/missing" timeout 60 "$zorvane" 2> "$work/stderr"
rc=$?
if [ $rc -eq 0 ] || ! grep -q "data folder" "$work/stderr"; then
    echo "a missing data folder gave exit code $rc and: $(cat "$work/stderr")"
    exit 1
fi
echo "ok"
