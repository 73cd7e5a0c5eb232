#!/usr/bin/env bash
# Map information in the real SDL window under Xvfb: the headless run of the same works (a road, a
# railway and a train station in a city of the first template) leaves its saved city, the screen
# points of the road, the station, the town's school and the nearest water, and the arrow keys it
# scrolled with to reach them; the city is loaded from the title by mouse, and after the same keys a
# right click on each opens the map information with that object's sentences (read in the game's
# log), which Enter closes; on the school and the water the toolbar's query tool is then held down,
# and the selection panel shows the building page and the land page (logged and on the screen) until
# it is let go. Esc and Enter leave to the title. The screenshots are kept in the output
# folder.
# Usage: mapinfo_window.sh ZORVANE DATA_DIR OUTPUT_DIR E2E_TESTS. Exits 77 (skipped) without Xvfb or
# xdotool.
set -u
zorvane=$1
data=$2
out=$3
e2e=$4
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/mapinfo-*.png
rm -f "$work/data/SaveGame/"*.zvs
headless_export "$e2e" 'MapInfoRunTest.*' ZV_MAPINFO_EXPORT "the headless run of the works failed"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null; }
shot() { sleep 0.3; import -window "$wid" "$OUT/mapinfo-$1.png"; }
start mapinfo
# The second menu button, once its hover animation has ended: the load dialog with the saved city in
# its first row (which it previews at once); OK loads it.
for _ in 1 2 3; do
    xdotool mousemove --window "$wid" 140 115
    sleep 2
    xdotool click 1
    sleep 2
    log | grep -aq "^LoadCityDialog:" && break
done
shot load
xdotool mousemove --window "$wid" 470 505
sleep 0.3
xdotool click 1
for _ in $(seq 60); do log | grep -aq "^Step6" && break; sleep 0.5; done
sleep 2
# A tutorial window that a loaded city may open is closed first.
answer_boxes
xdotool mousemove --window "$wid" 400 300
shot city
while read -r key rest; do
    if [ "$key" = keys ]; then
        # The arrow keys the headless run scrolled with, one drawn frame apart.
        xdotool mousemove --window "$wid" 400 300
        for k in $rest; do
            xdotool key "$k"
            sleep 0.3
        done
        sleep 1
        continue
    fi
    if [ "$key" = query ]; then
        read -r qx qy <<< "$rest"
        continue
    fi
    read -r sx sy cx cy <<< "$rest"
    # The program takes its input in order, so the click meets the scrolled view however long a
    # loaded machine takes over the frames between: only the answer may come late. A box the city
    # opened meanwhile (its tutorial's next step) takes the click: it is answered and the click made
    # again.
    for try in 1 2 3; do
        answer_boxes
        xdotool mousemove --window "$wid" "$sx" "$sy"
        sleep 0.5
        xdotool click 3
        for _ in $(seq $((try == 3 ? 100 : 30))); do log | grep -aq "^MapInfo\[$cx,$cy\]" && break 2; sleep 0.3; done
    done
    sleep 0.5
    shot "$key"
    # The sentences start on the line of the cell and run over the next few lines.
    log | grep -a -A4 "^MapInfo\[$cx,$cy\]" > "$OUT/mapinfo-$key.txt"
    xdotool key Return
    sleep 0.8
    case "$key" in school | water) ;; *) continue ;; esac
    # The query tool held down on the same point: the selection panel shows its page while the
    # button is held and the logo once it is let go.
    xdotool mousemove --window "$wid" "$qx" "$qy" click 1
    sleep 0.5
    xdotool mousemove --window "$wid" "$sx" "$sy"
    sleep 0.3
    before=$(log | grep -ac "^PanelEvent: ")
    xdotool mousedown 1
    for _ in $(seq 50); do
        log | grep -a "^PanelEvent: " | tail -n +$((before + 1)) | grep -aq "^PanelEvent: [bl]" && break
        sleep 0.2
    done
    sleep 0.5
    shot "panel-$key"
    xdotool mouseup 1
    sleep 0.8
    shot "panel-$key-up"
    log | grep -a "^PanelEvent: " | tail -n +$((before + 1)) > "$OUT/mapinfo-panel-$key.txt"
done < "$WORK/points.txt"
shot closed
log > "$OUT/mapinfo-log.txt"
quit_program mapinfo
says() {
    grep -aq "$2" "$OUT/mapinfo-$1.txt" || { echo "the map information of the $1 does not say $2:"; cat "$OUT/mapinfo-$1.txt"; exit 1; }
}
says road "一條雙線道路"
says station "火車站"
says station "站名\["
says school "國民小學"
says school "學校"
says water "這裡是水域"
# The query's pages: the school's building page (name, the category 學校, grade, reach, costs,
# capacity, use and coverage), the water's land page; the logo once the button is let go.
shows() {
    grep -aq "$2" "$OUT/mapinfo-panel-$1.txt" || { echo "the panel on the $1 does not show $2:"; cat "$OUT/mapinfo-panel-$1.txt"; exit 1; }
}
shows school "^PanelEvent: building | 名稱   .* | 功能   學校 | 等級   .* | 影響範圍 [0-9]*公尺 | 建造費 .* | 維護費 .* | 容量 [0-9]*人 | 使用率 [0-9]*% | 總覆蓋率 [0-9]*%$"
shows water "^PanelEvent: land | 不分區 | 密度\[0\] | 地價\[[0-9]*\] | 聚集\[[0-9]*\] | 便利\[[0-9]*\] | 連接\[[0-9]\] | 污染\[[0-9]*\] | 活力\[-*[0-9]*\] | 學校 | 圖書館 | 醫院 | 警察局 | 消防隊 | 休閒 | 宗教 | 剩餘工作人口:.* | 剩餘消費人口:[^|]*$"
for key in school water; do
    [ "$(tail -n 1 "$OUT/mapinfo-panel-$key.txt")" = "PanelEvent: logo" ] || { echo "letting go on the $key did not bring the logo back"; exit 1; }
done
differs() { compare -metric AE -fuzz 2% "$OUT/mapinfo-$1.png" "$OUT/mapinfo-$2.png" null: 2>&1 | cut -d' ' -f1; }
for key in road station school water; do
    d=$(differs city "$key")
    echo "city / $key: $d pixels differ"
    case "$d" in ''|*[!0-9]*) echo "could not compare city and $key"; exit 1 ;; esac
    [ "$d" -gt 20000 ] || { echo "no window on the $key's screenshot"; exit 1; }
done
# On the screen: the panel's page area holds a page while the button is held, the logo after, and
# the school's page is not the water's.
page_differs() {
    convert "$OUT/mapinfo-$1.png" -crop 170x150+600+400 +repage "$OUT/page-a.png"
    convert "$OUT/mapinfo-$2.png" -crop 170x150+600+400 +repage "$OUT/page-b.png"
    d=$(compare -metric AE -fuzz 2% "$OUT/page-a.png" "$OUT/page-b.png" null: 2>&1 | cut -d' ' -f1)
    rm -f "$OUT/page-a.png" "$OUT/page-b.png"
    echo "panel $1 / $2: $d pixels differ"
    case "$d" in ''|*[!0-9]*) echo "could not compare the panel of $1 and $2"; exit 1 ;; esac
    [ "$d" -gt 500 ] || { echo "the panel of $1 looks as that of $2"; exit 1; }
}
page_differs panel-school panel-school-up
page_differs panel-water panel-water-up
page_differs panel-school panel-water
echo ok
INSIDE

export XVFB_TIMEOUT=200
run_inside "$zorvane" "$out"
