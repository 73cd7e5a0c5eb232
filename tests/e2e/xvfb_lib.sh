# Sourced by the scripts that run the real program in an SDL window under Xvfb.

# Exits 77 (skipped) when one of the tools is not installed.
needs_tools() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is not installed"
            exit 77
        fi
    done
}

# Sets work to a scratch folder, removed on exit, holding a copy of data folder $1; makes folder $2.
make_work() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/data" "$2"
    cp -r "$1/." "$work/data/"
}

# Runs $work/inside.sh on a fresh X display with the program $1 in a window, its output in $2. The
# inside script can source $LIB for start and finish.
run_inside() {
    # The X and audio libraries keep allocations until exit; our own leaks are caught by the
    # headless runs.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    unset ZORVANE_HOST
    export ZV="$1" WORK="$work" OUT="$2" LIB="${BASH_SOURCE[0]}"
    export ZORVANE_DATA="$work/data" ZORVANE_WINDOWED=1 SDL_AUDIODRIVER=dummy
    export ZORVANE_REGISTRY="$work/registry"
    # A script that founds a city and walks many steps may ask for longer (XVFB_TIMEOUT seconds).
    timeout "${XVFB_TIMEOUT:-110}" xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inside.sh"
}

# Inside: starts the program with its log named after $1 and waits for its window; sets pid and wid.
start() {
    "$ZV" > "$WORK/zorvane-$1.log" 2>&1 &
    pid=$!
    # The window may be replaced while the display mode is set: look again until one answers.
    wid=""
    for _ in $(seq 60); do
        wid=$(timeout 30 xdotool search --sync --name '^Zorvane$' 2>/dev/null | tail -1)
        [ -n "$wid" ] && xdotool getwindowgeometry "$wid" >/dev/null 2>&1 && break
        wid=""
        sleep 0.5
    done
    if [ -z "$wid" ]; then
        echo "no window titled Zorvane appeared"
        kill "$pid" 2>/dev/null
        cat "$WORK/zorvane-$1.log"
        exit 1
    fi
    xdotool windowfocus --sync "$wid"
    sleep 1 # the intro notice and the title's first frames
}

# Inside: waits for the program started as $1 to end and prints its log; sets rc, and ended to 1
# when it ended by itself.
finish() {
    ended=0
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || { ended=1; break; }
        sleep 0.1
    done
    kill "$pid" 2>/dev/null
    wait "$pid"
    rc=$?
    cat "$WORK/zorvane-$1.log"
}

# Inside: a new city greets with the notice of its rank and then the tutorial's first window; Enter
# closes each. Their screenshots are $OUT/$1-notice.png and $OUT/$1-tutorial.png.
greet_city() {
    sleep 1
    import -window "$wid" "$OUT/$1-notice.png"
    xdotool key Return
    for _ in $(seq 60); do grep -aq "TrainingWindow: step" "$ZORVANE_DATA/error.lst" && break; sleep 0.5; done
    grep -aq "TrainingWindow: step" "$ZORVANE_DATA/error.lst" || { echo "no tutorial window after the rank notice"; exit 1; }
    sleep 1
    import -window "$wid" "$OUT/$1-tutorial.png"
    xdotool key Return
}

# Inside: founds a city from the title by mouse and waits until it runs, its greetings answered.
# The new-city dialog is centred on the 800x600 window at (100, 50): the second row of the list is
# Rivermouth, the second difficulty radio 一般, then OK. Screenshots are named after $1.
found_city() {
    # The first menu button takes a click once its hover animation has ended.
    xdotool mousemove --window "$wid" 140 60
    sleep 2
    xdotool click 1
    sleep 3
    xdotool mousemove --window "$wid" 200 130 click 1
    sleep 1
    xdotool mousemove --window "$wid" 146 389 click 1
    sleep 1
    xdotool mousemove --window "$wid" 470 505
    sleep 1
    xdotool click 1
    # The city is running once the game screen logged its last step of setting up; a loaded machine
    # may take longer than a few seconds.
    for _ in $(seq 60); do
        iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null | grep -aq "^Step6" && break
        sleep 0.5
    done
    greet_city "$1"
}

# Inside: found_city for a loaded machine, where the first menu button may not take the first click:
# it is clicked again until the new-city dialog has logged that it opened, then the city is founded
# as found_city does.
found_city_patiently() {
    local opened=0
    for _ in 1 2 3 4 5; do
        xdotool mousemove --window "$wid" 140 60
        sleep 2
        xdotool click 1
        for _ in $(seq 20); do
            grep -aq "^NewCityDialog: open" "$ZORVANE_DATA/error.lst" && { opened=1; break; }
            sleep 0.5
        done
        [ $opened -eq 1 ] && break
    done
    [ $opened -eq 1 ] || { echo "the new-city dialog did not open"; exit 1; }
    sleep 1
    xdotool mousemove --window "$wid" 200 130 click 1
    sleep 1
    xdotool mousemove --window "$wid" 146 389 click 1
    sleep 1
    xdotool mousemove --window "$wid" 470 505
    sleep 1
    xdotool click 1
    for _ in $(seq 60); do
        iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null | grep -aq "^Step6" && break
        sleep 0.5
    done
    greet_city "$1"
}
