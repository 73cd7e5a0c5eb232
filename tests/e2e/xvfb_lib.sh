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

# Runs the headless whole-program tests matching $2 of the test program $1 with the variable $3 set
# to $work/export, where they leave the cities they saved and the screen points of their clicks for
# the window run; exits with the message $4 when they fail. The cities go to the data folder's
# SaveGame, the points to $work/points.txt.
headless_export() {
    if ! (cd "$work" && env "$3=$work/export" ZORVANE_HOST=headless "$1" --gtest_filter="$2" \
        > "$work/headless.log" 2>&1); then
        tail -50 "$work/headless.log"
        echo "$4"
        exit 1
    fi
    if compgen -G "$work/export/*.zvs" >/dev/null; then
        cp "$work/export/"*.zvs "$work/data/SaveGame/"
    fi
    cp "$work/export/points.txt" "$work/points.txt"
    cat "$work/points.txt"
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

# Inside: clicks the title's first menu button (新城市) until the new-city dialog has logged that it
# opened: the button takes a click once its hover animation has ended, and a loaded machine may lose
# the first one.
open_new_city_dialog() {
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
}

# Inside: OK on the new-city dialog, then waits until the city runs (the game screen logged its last
# step of setting up; a loaded machine may take longer than a few seconds) and answers its greetings.
confirm_new_city() {
    xdotool mousemove --window "$wid" 470 505
    sleep 1
    xdotool click 1
    for _ in $(seq 60); do
        iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null | grep -aq "^Step6" && break
        sleep 0.5
    done
    greet_city "$1"
}

# Inside: founds a city from the title by mouse and waits until it runs, its greetings answered.
# The new-city dialog is centred on the 800x600 window at (100, 50): the second row of the list is
# Rivermouth, the second difficulty radio 一般, then OK. Screenshots are named after $1.
found_city() {
    open_new_city_dialog
    xdotool mousemove --window "$wid" 200 130 click 1
    sleep 1
    xdotool mousemove --window "$wid" 146 389 click 1
    sleep 1
    confirm_new_city "$1"
}

# Inside: founds a city of the first template as the dialog opens on it, then as found_city.
found_first_city() {
    open_new_city_dialog
    confirm_new_city "$1"
}

# Inside: the windows a running city opens and waits on, as its log tells of them: message boxes
# (such as "注意：失業率升高"), the tutorial's windows and the rank notices, counted together.
city_windows() {
    grep -ac -e "^MessageBox\[" -e "TrainingWindow: step" -e "^LevelNotice: rank" "$ZORVANE_DATA/error.lst" 2>/dev/null
}

# Inside: answers every window city_windows counts beyond the $answered already answered: Escape
# closes a message box (and declines a question), Enter the tutorial's window and a rank notice. Sets
# answered to the new count.
answer_windows() {
    local seen kind
    seen=$(city_windows)
    while [ "${seen:-0}" -gt "$answered" ]; do
        answered=$((answered + 1))
        kind=$(grep -a -e "^MessageBox\[" -e "TrainingWindow: step" -e "^LevelNotice: rank" "$ZORVANE_DATA/error.lst" |
            sed -n "${answered}p")
        sleep 0.5
        case "$kind" in
        MessageBox*) xdotool key Escape ;;
        *) xdotool key Return ;;
        esac
        sleep 0.3
        seen=$(city_windows)
    done
}

# Inside: the log as UTF-8; bytes that are no Big5 text (a name cut in the middle of a character) are
# dropped rather than ending the conversion there.
log_text() {
    iconv -c -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null
}

# Inside: the number of lines of the log that match the extended pattern $1.
log_count() {
    log_text | grep -acE "$1"
}

# Inside: waits until the log holds more than $2 lines matching the extended pattern $1, for at most
# $3 seconds (30 unless given); returns 1 when it does not.
wait_log() {
    local limit=$((${3:-30} * 4))
    for _ in $(seq "$limit"); do
        [ "$(log_count "$1")" -gt "$2" ] && return 0
        sleep 0.25
    done
    return 1
}

# Inside: waits for at most $2 seconds (30 unless given) until the file $1 exists and is not empty;
# returns 1 when it does not.
wait_file() {
    for _ in $(seq $((${2:-30} * 4))); do
        [ -s "$1" ] && return 0
        sleep 0.25
    done
    return 1
}

# Inside: answers the box whose line the log has just written ($1) with its OK button, or Enter for
# a rank notice; again while the window shows what it showed before (a box is drawn some time after
# its line on a loaded machine). The event boxes stand 470x255 and the tutorial's 500x290 in the
# middle of the 800x600 window.
answer_box() {
    local before="$WORK/box-before.png" after="$WORK/box-after.png" d
    sleep 1
    for _ in 1 2 3 4; do
        import -window "$wid" "$before"
        case "$1" in
        EventNotice*) xdotool mousemove --window "$wid" 400 404 click 1 ;;
        TrainingWindow*) xdotool mousemove --window "$wid" 400 424 click 1 ;;
        *) xdotool key Return ;;
        esac
        sleep 1
        import -window "$wid" "$after"
        d=$(compare -metric AE -fuzz 2% "$before" "$after" null: 2>&1 | cut -d' ' -f1)
        case "$d" in '' | *[!0-9]*) return ;; esac
        [ "$d" -gt 20000 ] && return
    done
}

# Inside: lets the city run until the log holds more than $2 lines matching the extended pattern $1,
# for at most $3 seconds; each event box, rank notice and tutorial window it opens on the way is
# answered, and it returns once two seconds have passed without one after the lines came. The boxes
# before its first call are taken as answered.
# Returns 1 when the lines do not come.
run_city() {
    local boxes="^(EventNotice|LevelNotice): |^TrainingWindow: step" quiet=0
    # The boxes answered so far, kept from one call to the next: a box may open between two.
    answered_boxes=${answered_boxes:-$(log_count "$boxes")}
    for _ in $(seq $(($3 * 4))); do
        if [ "$(log_count "$boxes")" -gt "$answered_boxes" ]; then
            answer_box "$(log_text | grep -aE "$boxes" | tail -1)"
            answered_boxes=$(log_count "$boxes")
            quiet=0
        elif [ "$(log_count "$1")" -gt "$2" ]; then
            quiet=$((quiet + 1))
            [ $quiet -ge 8 ] && return 0
        fi
        sleep 0.25
    done
    return 1
}

# Inside: 1 when a modal box (a notice, the tutorial, an event or mood box) covers the middle of the
# window: its parchment shows at four points that a map view never all paints that pale.
box_shown() {
    local shot="$WORK/box-probe.png" p
    import -window "$wid" "$shot" 2>/dev/null || return 1
    for p in 200,200 600,200 200,380 600,380; do
        convert "$shot" -format "%[fx:p{$p}.r>0.85 && p{$p}.g>0.78 && p{$p}.b>0.6 ? 1 : 0]" info: |
            grep -q 1 || return 1
    done
}

# Inside: answers with Enter every modal box that is shown now; the count answered goes to boxes.
answer_boxes() {
    boxes=${boxes:-0}
    for _ in 1 2 3 4 5; do
        box_shown || return 0
        xdotool key Return
        boxes=$((boxes + 1))
        sleep 0.7
    done
}

# The game day of the saved city file $1: the first word after GLOBALDATA, the day mixed with the key
# that stands just before PATHDATA.
saved_day() {
    local at key global word
    at=$(grep -obUa "PATHDATA:" "$1" | head -1 | cut -d: -f1)
    global=$(grep -obUa "GLOBALDATA:" "$1" | head -1 | cut -d: -f1)
    [ -n "$at" ] && [ -n "$global" ] || { echo -1; return; }
    key=$(od -An -tu4 -j $((at - 4)) -N4 "$1" | tr -d ' ')
    word=$(od -An -tu4 -j $((global + 11)) -N4 "$1" | tr -d ' ')
    echo $(((word ^ (((key << 16) | (key >> 16)) & 0xFFFFFFFF)) & 0xFFFFFFFF))
}

# Inside: leaves the city for the title: Esc asks and Enter answers yes; an Esc that went to a box the
# city opened meanwhile is followed by another. Returns 1 when the game screen did not end.
leave_city() {
    for _ in 1 2 3; do
        xdotool key Escape
        sleep 1
        xdotool key Return
        wait_log "terminate MainApp" 0 10 && return 0
    done
    return 1
}

# Inside: answers in turn every event box, rank notice and tutorial window the log has told of since
# the last call (as run_city does, without its wait for a quiet city), then any box still covering
# the map. The boxes before its first call are taken as answered.
answer_open_boxes() {
    local lines="^(EventNotice|LevelNotice): |^TrainingWindow: step"
    answered_boxes=${answered_boxes:-$(log_count "$lines")}
    for _ in 1 2 3 4 5 6; do
        [ "$(log_count "$lines")" -gt "$answered_boxes" ] || break
        answered_boxes=$((answered_boxes + 1))
        answer_box "$(log_text | grep -aE "$lines" | sed -n "${answered_boxes}p")"
    done
    answer_boxes
}

# Inside: loads the city the load dialog offers first from the title: the second menu button, once
# its hover animation has ended, then OK; waits until the city runs. Returns 1 when the dialog did
# not open or the city did not start.
load_first_saved_city() {
    for _ in 1 2 3; do
        xdotool mousemove --window "$wid" 140 115
        sleep 2
        xdotool click 1
        wait_log "^LoadCityDialog:" 0 5 && break
    done
    wait_log "^LoadCityDialog:" 0 1 || return 1
    xdotool mousemove --window "$wid" 470 505 click 1
    wait_log "^Step6" 0 60
}

# Inside: lets the city run until the log holds a line matching the extended pattern $1, for at most
# $2 seconds by the clock (a loaded machine stretches counted waits), answering the boxes it opens on
# the way as answer_open_boxes does. Returns 1 when the line does not come.
run_city_until() {
    local end=$((SECONDS + $2))
    while [ $SECONDS -lt "$end" ]; do
        [ "$(log_count "$1")" -gt 0 ] && return 0
        answer_open_boxes
        sleep 0.5
    done
    [ "$(log_count "$1")" -gt 0 ]
}
