#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A new level made as a new maker would, in the real window (run inside
# scripts/with-xvfb), driven by xdotool and counted: the editor opens on a new
# level that plays; the maker draws 2,000 px of ground after a gap, a slope,
# more ground and a wall, saves, and plays it with F5. Then pellory-map check
# passes on the saved map and its records are what was drawn.
# Usage: make_level_test.sh EDITOR GAME MAP_TOOL
# Screenshots stay in ./editor_make_level/ for a look after a failure.
set -euo pipefail
editor=$1
game=$2
maptool=$3

shots=$PWD/editor_make_level
mkdir -p "$shots"
rm -f "$shots"/*.png
# Scratch directory, cleanup, fail and find_window.
source "$(dirname "$0")/../../../../scripts/lib/window-test.sh"
# start_mark: where the editor shows the walker's start.
source "$(dirname "$0")/editor_screen.sh"

export XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM SDL_VIDEODRIVER
export SDL_RENDER_VSYNC=0 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0

actions=0
act() { actions=$((actions + 1)); }
shot() { import -window "$1" "$shots/$2.png"; }
# Waits until the window's name matches (tenths of a second, default 100).
wait_title() {
    for _ in $(seq "${3:-100}"); do
        [[ "$(xdotool getwindowname "$1" 2>/dev/null)" =~ $2 ]] && return 0
        sleep 0.1
    done
    fail "window title never matched $2: $(xdotool getwindowname "$1")"
}
# The editor starts in the scratch folder, on no file: a new level.
cd "$work"
"$editor" >"$work/editor.log" 2>&1 &
pid=$!
wid=$(find_window 'Untitled.*Pellory Level Editor') || fail "no editor window"
xdotool windowmove --sync "$wid" 0 0 windowsize --sync "$wid" 1280 1000
focus_window || fail "the window does not take the keyboard focus"
shot "$wid" start

# --- where the level is on screen: Home puts the start in the middle of the
# view; four zoom steps out show 16 level pixels a screen pixel.
xdotool key --clearmodifiers Home; act
for _ in 1 2 3 4; do
    xdotool key --clearmodifiers ctrl+minus; act
done
zoom=16
# Until the picture settles (every key handled) and shows the start.
shot "$wid" zoomed
for _ in $(seq 50); do
    sleep 0.1
    cp "$shots/zoomed.png" "$work/before.png"
    shot "$wid" zoomed
    [ "$(compare -metric AE "$work/before.png" "$shots/zoomed.png" null: 2>&1 || true)" = 0 ] || continue
    read -r cx cy < <(start_mark "$shots/zoomed.png")
    [ "${cx:-0}" -gt 0 ] && [ "${cy:-0}" -gt 0 ] && break
    sleep 0.1
done
[ "${cx:-0}" -gt 0 ] || fail "the start mark is not on screen"
# Level point -> window point at this zoom.
sx() { echo $((cx + ($1 - 160) / zoom)); }
sy() { echo $((cy + ($1 - 1206) / zoom)); }
drag() { # x1 y1 x2 y2 in level pixels, one pointer action
    local ax ay bx by
    ax=$(sx "$1") ay=$(sy "$2") bx=$(sx "$3") by=$(sy "$4")
    xdotool mousemove --window "$wid" "$ax" "$ay" mousedown 1
    for i in 1 2 3 4; do
        sleep 0.05
        xdotool mousemove --window "$wid" $((ax + (bx - ax) * i / 4)) $((ay + (by - ay) * i / 4))
    done
    sleep 0.05
    xdotool mouseup 1
    act
}

# --- the level: after the lift, a gap; 2,112 px of ground; a gap to jump;
# a slope up; ground on to a wall at the right edge.
xdotool key g; act
drag 2080 1280 4192 1280
shot "$wid" ground
wait_title "$wid" '^Untitled\*'
drag 4288 1280 4608 1120
drag 4608 1120 4992 1120
xdotool key w; act
drag 4992 1120 4992 896
shot "$wid" drawn

# --- save as "made" (the dialog adds .map), then play it with F5
xdotool key --clearmodifiers ctrl+s; act
dialog=$(find_window 'Save Level') || fail "no save dialog"
(wid=$dialog && focus_window) || fail "the save dialog does not take the keyboard focus"
xdotool type made; actions=$((actions + 4))
xdotool key Return; act
wait_title "$wid" '^made\.map - '
[ -s "$work/made.map" ] || fail "nothing saved"
shot "$wid" saved
focus_window || fail "the window does not take the keyboard focus"
xdotool key --clearmodifiers F5; act
gwid=$(find_window '^Pellory$') || fail "F5 did not start the game"
# The game's window shows before it draws: wait for the level.
game_lit() {
    shot "$gwid" game || return 1
    lit=$(convert "$shots/game.png" -crop 640x400+0+80 +repage -fx '(r+g+b>0.1)?1:0' \
        -format '%[fx:round(mean*w*h)]' info:)
    [ "$lit" -gt 20000 ]
}
wait_for 100 game_lit || fail "the game shows no level ($lit lit pixels)"
xdotool key --window "$gwid" Escape 2>/dev/null || xdotool key Escape; act
for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Pellory$' >/dev/null 2>&1 || break
    sleep 0.1
done
focus_window || fail "the window does not take the keyboard focus"
xdotool key --clearmodifiers ctrl+q; act
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the editor did not end on Ctrl+Q"
wait "$pid" || fail "the editor ended with status $?"
pid=

[ "$actions" -lt 40 ] || fail "$actions actions: a new level should take fewer than 40"

# --- what was made
"$maptool" check "$work/made.map" >"$work/check.log" || fail "pellory-map check failed"
grep -q '^problems: none' "$work/check.log" || fail "the made level has problems"
"$maptool" dump "$work/made.map" | grep -v '^#' | grep . >"$work/made.txt"
# The longest run of ground segments that share their end points, the
# slopes, the walls, and the gaps between runs.
read -r longest slopes walls gaps < <(awk '
    $1 != $3 && $2 != "" {
        if (NR > 1 && $1 == px && $2 == py) run += $3 - $1; else {
            if (run > 0 && $1 - px >= 64 && $1 - px <= 128) gaps++
            run = $3 - $1
        }
        if (run > longest) longest = run
        if ($2 != $4) slopes++
        px = $3; py = $4
    }
    $1 == $3 && $2 != $4 { walls++ }
    END { print longest + 0, slopes + 0, walls + 0, gaps + 0 }' "$work/made.txt")
[ "$longest" -ge 2000 ] || fail "longest continuous ground $longest px"
[ "$slopes" -ge 10 ] || fail "only $slopes slope segments"
[ "$walls" -ge 2 ] || fail "no new wall ($walls walls)"
[ "$gaps" -ge 1 ] || fail "no gap to jump"
echo "made a level in $actions actions: ground $longest px continuous, $slopes slope segments," \
    "$walls walls, $gaps gaps; check clean; the game shows it ($lit lit pixels)"
