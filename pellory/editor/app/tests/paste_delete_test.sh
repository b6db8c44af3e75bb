#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Paste, then Delete, in the real window (run inside scripts/with-xvfb),
# driven by xdotool: on a new level with a 32 px grid, a wall drawn with W on
# the ground, box-selected with S, copied and pasted. The paste lands on a
# floor's end, so the document puts the pasted wall before that floor; Delete
# must then remove exactly the pasted wall (both faces) and its blocks. The saved map is
# the new level and the one drawn wall, every floor tile still there.
# Usage: paste_delete_test.sh EDITOR MAP_TOOL
# Screenshots stay in ./editor_paste_delete/ for a look after a failure.
set -euo pipefail
editor=$1
maptool=$2

shots=$PWD/editor_paste_delete
mkdir -p "$shots"
rm -f "$shots"/*.png
source "$(dirname "$0")/../../../../scripts/lib/window-test.sh"
source "$(dirname "$0")/editor_screen.sh"

export XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM

shot() { import -window "$wid" "$shots/$1.png"; }
wait_title() {
    for _ in $(seq "${2:-100}"); do
        [[ "$(xdotool getwindowname "$wid" 2>/dev/null)" =~ $1 ]] && return 0
        sleep 0.1
    done
    fail "window title never matched $1: $(xdotool getwindowname "$wid")"
}
# settled NAME: shoots until two pictures in a row are the same (every key
# handled and painted).
settled() {
    shot "$1"
    for _ in $(seq 50); do
        sleep 0.1
        cp "$shots/$1.png" "$work/before.png"
        shot "$1"
        [ "$(compare -metric AE "$work/before.png" "$shots/$1.png" null: 2>&1 || true)" = 0 ] &&
            return 0
    done
    fail "the window never settled for $1"
}

cd "$work"
"$editor" >"$work/editor.log" 2>&1 &
pid=$!
wid=$(find_window 'Untitled.*Pellory Level Editor') || fail "no editor window"
xdotool windowmove --sync "$wid" 0 0 windowsize --sync "$wid" 1280 1000
focus_window || fail "the window does not take the keyboard focus"

# Actual size, the start in the middle; View > Grid > 32 px (the last one).
xdotool key --clearmodifiers ctrl+0 Home
xdotool key --clearmodifiers alt+v
xdotool key g Down Down Down Down Return
settled start
read -r cx cy < <(start_mark "$shots/start.png")
[ "${cx:-0}" -gt 0 ] && [ "${cy:-0}" -gt 0 ] || fail "the start mark is not on screen"
sx() { echo $((cx + $1 - 160)); }
sy() { echo $((cy + $1 - 1206)); }
drag() { # x1 y1 x2 y2 in level pixels
    local ax ay bx by
    ax=$(sx "$1") ay=$(sy "$2") bx=$(sx "$3") by=$(sy "$4")
    xdotool mousemove --window "$wid" "$ax" "$ay" mousedown 1
    for i in 1 2 3 4; do
        sleep 0.05
        xdotool mousemove --window "$wid" $((ax + (bx - ax) * i / 4)) $((ay + (by - ay) * i / 4))
    done
    sleep 0.05
    xdotool mouseup 1
}

xdotool key w
drag 448 1216 448 1280
wait_title '^Untitled\*'
settled wall
xdotool key s
drag 404 1204 460 1228
settled boxed
xdotool key --clearmodifiers ctrl+c ctrl+v
settled pasted
xdotool key Delete
settled deleted

xdotool key --clearmodifiers ctrl+s
dialog=$(find_window 'Save Level') || fail "no save dialog"
(wid=$dialog && focus_window) || fail "the save dialog does not take the keyboard focus"
xdotool type pasted
xdotool key Return
wait_title '^pasted\.map - '
[ -s "$work/pasted.map" ] || fail "nothing saved"
xdotool key --clearmodifiers ctrl+q
wait_for 100 ended || fail "the editor did not end on Ctrl+Q"
wait "$pid" || fail "the editor ended with status $?"
pid=

"$maptool" dump "$work/pasted.map" | grep -v '^#' | grep . >"$work/pasted.txt"
cp "$work/pasted.txt" "$shots/pasted.txt"
# The new level's lines and the drawn wall: its two faces (the W tool lays a
# wall line on each side of the blocks) and its block; no pasted wall at x 448
# (its left face) or 480; the floor tile from 480 to 512 on the ground still
# there.
lines=$(wc -l <"$work/pasted.txt")
walls448=$(awk '$1 == 448 && $3 == 448 && $2 != $4' "$work/pasted.txt" | wc -l)
drawn448=$(awk '$1 == 448 && $3 == 448 && $2 == 1216 && $4 == 1280' "$work/pasted.txt" | wc -l)
face416=$(awk '$1 == 416 && $3 == 416 && $2 == 1216 && $4 == 1280' "$work/pasted.txt" | wc -l)
walls480=$(awk '$1 == 480 && $3 == 480 && $2 != $4' "$work/pasted.txt" | wc -l)
floor=$(awk '$1 == 480 && $2 == 1280 && $3 == 512 && $4 == 1280' "$work/pasted.txt" | wc -l)
[ "$lines" -eq 184 ] || fail "$lines lines saved, not the 181 of a new level and the wall's 3"
[ "$drawn448" -eq 1 ] && [ "$face416" -eq 1 ] || fail "the drawn wall is gone"
[ "$walls448" -eq 1 ] || fail "the pasted wall's left face was not deleted"
[ "$walls480" -eq 0 ] || fail "the pasted wall was not deleted"
[ "$floor" -eq 1 ] || fail "the floor tile 480,1280-512,1280 was deleted"
"$maptool" check "$work/pasted.map" >"$work/check.log" || fail "pellory-map check failed"
echo "paste then delete removed exactly the pasted wall: $lines lines, the floor tile kept"
