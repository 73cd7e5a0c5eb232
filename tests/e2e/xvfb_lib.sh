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
    # A script that founds a city and walks many steps may ask for longer (XVFB_TIMEOUT seconds), and
    # one that runs the 1024 x 768 mode for a larger display (XVFB_SCREEN).
    timeout "${XVFB_TIMEOUT:-110}" xvfb-run -a -s "-screen 0 ${XVFB_SCREEN:-1024x768x24}" bash "$work/inside.sh"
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

# Inside: a new city greets with the notice of its rank (a city started from a picture has none) and
# then the tutorial's first window; each is answered once the log tells it opened. Their screenshots
# are $OUT/$1-notice.png and $OUT/$1-tutorial.png.
greet_city() {
    wait_log "^LevelNotice: rank|^TrainingWindow: step" 0 90 || { echo "no greeting of the new city"; exit 1; }
    if [ "$(log_count "^LevelNotice: rank")" -gt 0 ]; then
        sleep 1
        import -window "$wid" "$OUT/$1-notice.png"
        answer_boxes || exit 1
    fi
    wait_log "^TrainingWindow: step" 0 60 || { echo "no tutorial window after the rank notice"; exit 1; }
    sleep 1
    import -window "$wid" "$OUT/$1-tutorial.png"
    answer_boxes || exit 1
}

# Inside: clicks the title's first menu button (新城市, at TITLE_X, TITLE_Y in the 1024 x 768 mode)
# until the new-city dialog has logged that it opened: the button takes a click once its hover
# animation has ended, and a loaded machine may lose the first one.
open_new_city_dialog() {
    local opened=0
    for _ in 1 2 3 4 5; do
        xdotool mousemove --window "$wid" "${TITLE_X:-140}" "${TITLE_Y:-60}"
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
    xdotool mousemove --window "$wid" $((470 + ${DIALOG_DX:-0})) $((505 + ${DIALOG_DY:-0}))
    sleep 1
    xdotool click 1
    for _ in $(seq 60); do
        iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null | grep -aq "^Step6" && break
        sleep 0.5
    done
    greet_city "$1"
}

# Inside: as found_city, in free development (the second mode radio), whose city may build as many
# stations as it likes.
found_free_city() {
    open_new_city_dialog
    xdotool mousemove --window "$wid" $((200 + ${DIALOG_DX:-0})) $((130 + ${DIALOG_DY:-0})) click 1
    sleep 1
    xdotool mousemove --window "$wid" $((325 + ${DIALOG_DX:-0})) $((461 + ${DIALOG_DY:-0})) click 1
    sleep 1
    confirm_new_city "$1"
}

# Inside: founds a city from the title by mouse and waits until it runs, its greetings answered.
# The new-city dialog is centred on the 800x600 window at (100, 50), moved by DIALOG_DX, DIALOG_DY on
# a larger one: the second row of the list is Rivermouth, the second difficulty radio 一般, then OK.
# Screenshots are named after $1.
found_city() {
    open_new_city_dialog
    xdotool mousemove --window "$wid" $((200 + ${DIALOG_DX:-0})) $((130 + ${DIALOG_DY:-0})) click 1
    sleep 1
    xdotool mousemove --window "$wid" $((146 + ${DIALOG_DX:-0})) $((389 + ${DIALOG_DY:-0})) click 1
    sleep 1
    confirm_new_city "$1"
}

# Inside: founds a city of the first template as the dialog opens on it, then as found_city.
found_first_city() {
    open_new_city_dialog
    confirm_new_city "$1"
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

# Inside: what stops the city until the player answers it, as the log tells it opening and ending:
# message boxes (an event's, a mood's such as "注意：失業率升高", the leave question), the tutorial's
# windows, the rank notices and a promotion's fireworks.
box_opens='^MessageBox[[]|^TrainingWindow: step|^LevelNotice: rank|^Fireworks: start'
box_ends='^MessageBox closed: |^TrainingWindow: closed|^LevelNotice: closed|^Fireworks: end'

# Inside: the number of boxes (and shows) standing open now.
open_boxes() {
    log_text | awk -v o="$box_opens" -v e="$box_ends" '$0 ~ o { n++ } $0 ~ e { n-- } END { print n + 0 }'
}

# Inside: answers every box standing open, each with Escape until the log tells it ended: Escape
# closes a notice and the tutorial's window, gives a message box its Esc answer (declining a
# question) and ends the fireworks. A key the program has not yet read is only sent again after a
# long wait; should it then reach the city instead, it asks the leave question, which is answered
# no in turn. Enter is never sent: on the city it would hide the panels. The count answered goes on
# in boxes. Returns 1 when a box does not end.
answer_boxes() {
    boxes=${boxes:-0}
    local ended tries=0
    while [ "$(open_boxes)" -gt 0 ]; do
        tries=$((tries + 1))
        [ $tries -le 20 ] || { echo "a box stands open after 20 answers"; return 1; }
        ended=$(log_count "$box_ends")
        xdotool key Escape
        wait_log "$box_ends" "$ended" 8 && boxes=$((boxes + 1))
    done
    return 0
}

# Inside: answers the boxes that open until none has opened for $1 seconds (3 unless given). A paused
# city's clock still ticks: the tutorial moves on through the goals a town (or a loaded city) already
# meets and opens its window a few ticks after the city starts. Returns 1 when a box does not end.
settle_boxes() {
    local quiet=0 limit=$((${1:-3} * 4)) opened
    opened=$(log_count "$box_opens")
    while [ $quiet -lt $limit ]; do
        sleep 0.25
        if [ "$(open_boxes)" -gt 0 ]; then
            answer_boxes || return 1
        fi
        if [ "$(log_count "$box_opens")" -ne "$opened" ]; then
            opened=$(log_count "$box_opens")
            quiet=0
        else
            quiet=$((quiet + 1))
        fi
    done
    return 0
}

# Inside: lets the city run until the log holds more than $2 lines matching the extended pattern $1,
# for at most $3 seconds, answering every box that opens on the way; it returns once two seconds
# have passed without one after the lines came. Returns 1 when the lines do not come.
run_city() {
    local quiet=0 until=$((SECONDS + $3))
    while [ $SECONDS -lt $until ]; do
        if [ "$(open_boxes)" -gt 0 ]; then
            answer_boxes || return 1
            quiet=0
        elif [ "$(log_count "$1")" -gt "$2" ]; then
            quiet=$((quiet + 1))
            [ $quiet -ge 8 ] && return 0
        fi
        sleep 0.25
    done
    return 1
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

# Inside: leaves the city for the title: every box is answered, Esc asks the leave question and Enter,
# once the log tells the question stands, answers yes. Returns 1 when the game screen did not end.
leave_city() {
    local asked ended question='^MessageBox[[][0-9]+[]]: 你確定要離開遊戲了嗎'
    ended=$(log_count "^terminate MainApp")
    for _ in 1 2 3; do
        answer_boxes || return 1
        asked=$(log_count "$question")
        xdotool key Escape
        # An Esc that a box opening meanwhile took asks nothing: the next round answers that box.
        wait_log "$question" "$asked" 10 || continue
        [ "$(open_boxes)" -eq 1 ] || continue
        xdotool key Return
        wait_log "^terminate MainApp" "$ended" 10 && return 0
    done
    return 1
}

# Inside: loads the city the load dialog offers first from the title: the second menu button, once
# its hover animation has ended, then OK; waits until the city runs, the game screen having set up
# $1 cities before in this run (0 unless given). Returns 1 when the dialog did not open or the city
# did not start.
load_first_saved_city() {
    for _ in 1 2 3; do
        xdotool mousemove --window "$wid" 140 115
        sleep 2
        xdotool click 1
        wait_log "^LoadCityDialog:" 0 5 && break
    done
    wait_log "^LoadCityDialog:" 0 1 || return 1
    xdotool mousemove --window "$wid" 470 505 click 1
    wait_log "^Step6" "${1:-0}" 60
}

# Inside: opens the line editor from the running city: the fifth category, then 路線編輯, the last
# button of its page; again when a box took a click. Returns 1 when the editor did not open.
open_line_editor() {
    for _ in 1 2 3 4; do
        answer_boxes
        xdotool mousemove --window "$wid" 391 586 click 1
        sleep 1.5
        answer_boxes
        xdotool mousemove --window "$wid" 246 552 click 1
        wait_log "^Initialize PathEditor" 0 10 && return 0
    done
    return 1
}

# Inside: leaves the city for the title, closes the program there (F12) and checks that it ended by
# itself with code 0 (the log of the program started as $1 is printed). Exits 1 when it did not.
quit_program() {
    leave_city || { echo "the game screen did not end"; kill -9 "$pid"; exit 1; }
    xdotool key F12
    finish "$1"
    [ "$ended" -eq 1 ] && [ "$rc" -eq 0 ] || { echo "zorvane ended with $rc (ended $ended)"; exit 1; }
}

# Inside: in the line editor's list of lines (or bus routes), 新增 adds one and Enter, once the name box
# has logged that it opened, takes the name it offers; 編輯 then lets the editor's map pick the stops:
# a click at each "x y" line of standard input. The name box's screenshot is $OUT/$1-name.png.
# Returns 1 when no name was asked for.
add_line_with_stops() {
    local names x y
    names=$(log_count "^NameInputDialog: ")
    xdotool mousemove --window "$wid" 39 315 click 1
    wait_log "^NameInputDialog: " "$names" 10 || return 1
    sleep 1
    import -window "$wid" "$OUT/$1-name.png"
    xdotool key Return
    sleep 1
    xdotool mousemove --window "$wid" 239 315 click 1
    sleep 1
    # The map's pick follows the pointer a frame after it moves.
    while read -r x y; do
        xdotool mousemove --window "$wid" "$x" "$y"
        sleep 0.7
        xdotool click 1
        sleep 1.5
    done
}

# Inside: raises the count of the edited line's vehicles by two (the increase area under the count
# button's "+"), then 返回 to the list and 返回 out of the editor. The screenshots are $OUT/$1-$2.png of
# the line and $OUT/$1-list.png of the list.
close_line_with_two() {
    for _ in 1 2; do
        xdotool mousemove --window "$wid" 41 445 click 1
        sleep 0.5
    done
    sleep 0.5
    import -window "$wid" "$OUT/$1-$2.png"
    xdotool mousemove --window "$wid" 189 315 click 1
    sleep 1.5
    import -window "$wid" "$OUT/$1-list.png"
    xdotool mousemove --window "$wid" 189 315 click 1
}
