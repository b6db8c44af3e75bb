#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A journey level made in the real window (run inside scripts/with-xvfb),
# driven by xdotool: on the new level, with the Reach overlay on, the maker
# places a fruit on the ground, one high in the sky and moves the exit with
# the Exit tool; the screenshot shows the reachable fruit ringed green and
# the other crossed red; Save writes the map and its description, and
# pellory-map reads the description and finds the sky fruit uncollectable.
# Usage: journey_window_test.sh EDITOR MAP_TOOL
# Screenshots stay in ./editor_journey_window/ for a look.
set -euo pipefail
editor=$1
maptool=$2

shots=$PWD/editor_journey_window
mkdir -p "$shots"
rm -f "$shots"/*.png
source "$(dirname "$0")/../../../../scripts/lib/window-test.sh"
source "$(dirname "$0")/editor_screen.sh"

export XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM SDL_VIDEODRIVER

shot() { import -window "$1" "$shots/$2.png"; }
wait_title() {
    for _ in $(seq "${3:-100}"); do
        [[ "$(xdotool getwindowname "$1" 2>/dev/null)" =~ $2 ]] && return 0
        sleep 0.1
    done
    fail "window title never matched $2: $(xdotool getwindowname "$1")"
}
# near PNG X Y R G B: pixels within 24 of that colour in the 40x40 box about X,Y.
near() {
    convert "$1" -crop 40x40+$(($2 - 20))+$(($3 - 20)) +repage -depth 8 txt:- |
        awk -F'[,:() ]+' -v r="$4" -v g="$5" -v b="$6" 'NR>1 {
            d = ($3>r?$3-r:r-$3) + ($4>g?$4-g:g-$4) + ($5>b?$5-b:b-$5); if (d < 24) n++ }
            END { print n + 0 }'
}

cd "$work"
"$editor" >"$work/editor.log" 2>&1 &
pid=$!
wid=$(find_window 'Untitled.*Pellory Level Editor') || fail "no editor window"
xdotool windowmove --sync "$wid" 0 0 windowsize --sync "$wid" 1280 1000
focus_window || fail "the window does not take the keyboard focus"

# Home puts the start in the middle; two steps out show 4 level pixels a
# screen pixel.
xdotool key --clearmodifiers Home
xdotool key --clearmodifiers ctrl+minus
xdotool key --clearmodifiers ctrl+minus
zoom=4
shot "$wid" zoomed
for _ in $(seq 50); do
    sleep 0.1
    cp "$shots/zoomed.png" "$work/before.png"
    shot "$wid" zoomed
    [ "$(compare -metric AE "$work/before.png" "$shots/zoomed.png" null: 2>&1 || true)" = 0 ] || continue
    read -r cx cy < <(start_mark "$shots/zoomed.png")
    [ "${cx:-0}" -gt 0 ] && [ "${cy:-0}" -gt 0 ] && break
done
[ "${cx:-0}" -gt 0 ] || fail "the start mark is not on screen"
sx() { echo $((cx + ($1 - 160) / zoom)); }
sy() { echo $((cy + ($1 - 1206) / zoom)); }
click() {
    xdotool mousemove --window "$wid" "$(sx "$1")" "$(sy "$2")" click 1
    sleep 0.1
}

xdotool key --clearmodifiers ctrl+r
xdotool key f
click 600 1248 # a fruit on the ground
click 600 640  # and one far above any jump
xdotool key x
click 1200 1280 # the exit moved onto the ground nearer the start
xdotool key s
wait_title "$wid" '^Untitled\*'

# The overlay's check of this level: a ring about the ground fruit, a cross
# over the sky fruit (each in the box about its picture's middle).
marked() {
    shot "$wid" marked || return 1
    ground=$(near "$shots/marked.png" "$(sx 612)" "$(sy 1260)" 40 220 80)
    sky=$(near "$shots/marked.png" "$(sx 612)" "$(sy 652)" 255 40 40)
    flag=$(near "$shots/marked.png" "$(sx 1200)" "$(sy 1248)" 40 220 80)
    [ "$ground" -gt 8 ] && [ "$sky" -gt 8 ] && [ "$flag" -gt 8 ]
}
wait_for 300 marked || fail "no marks: ground fruit $ground green, sky fruit $sky red, flag $flag green"

# Save as "hill": both files.
xdotool key --clearmodifiers ctrl+s
dialog=$(find_window 'Save Level') || fail "no save dialog"
(wid=$dialog && focus_window) || fail "the save dialog does not take the keyboard focus"
xdotool type hill
xdotool key Return
wait_title "$wid" '^hill\.map - '
[ -s "$work/hill.map" ] || fail "no map saved"
[ -s "$work/hill.level" ] || fail "no description saved beside it"
shot "$wid" saved
"$maptool" level "$work/hill.map" >"$work/level.txt" || fail "pellory-map level: $(cat "$work/level.txt")"
grep -qx 'exit 1200,1280' "$work/level.txt" || fail "the exit: $(cat "$work/level.txt")"
grep -qx 'fruit 600,1248' "$work/level.txt" || fail "the ground fruit: $(cat "$work/level.txt")"
# A screen pixel is 4 level pixels here: the sky fruit snaps within a grid step.
sky_fruit=$(grep -x 'fruit 600,6[3-5][0-9]' "$work/level.txt") ||
    fail "the sky fruit: $(cat "$work/level.txt")"
if "$maptool" check "$work/hill.map" >"$work/check.log" 2>&1; then
    fail "the sky fruit passed the check"
fi
grep -q "$sky_fruit.*cannot be collected" "$work/check.log" ||
    fail "the check does not name the sky fruit: $(cat "$work/check.log")"

focus_window || fail "the window does not take the keyboard focus"
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the editor did not end on Ctrl+Q"
wait "$pid" || fail "the editor ended with status $?"
pid=
echo "placed two fruit and the exit: ground fruit ($ground green pixels) and flag ($flag) reached," \
    "sky fruit crossed ($sky red pixels); saved hill.map and hill.level; the check names the sky fruit"
