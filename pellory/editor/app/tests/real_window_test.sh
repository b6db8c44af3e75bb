#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The level editor as a real window (run inside scripts/with-xvfb), driven by
# xdotool: open the shipped level, draw a floor, undo, redo, save, quit,
# reopen, check the saved map with pellory-map, then play it with the game.
# Usage: real_window_test.sh EDITOR GAME MAP_TOOL MAP
# Screenshots stay in ./editor_real_window/ for a look after a failure.
set -euo pipefail
editor=$1
game=$2
maptool=$3
shipped=$4

shots=$PWD/editor_real_window
mkdir -p "$shots"
rm -f "$shots"/*.png
# Scratch directory, cleanup, fail and find_window.
source "$(dirname "$0")/../../../../scripts/lib/window-test.sh"

# The editor's recent-file list goes to a scratch settings folder.
export XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM SDL_VIDEODRIVER
export SDL_RENDER_VSYNC=0 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
cp "$shipped" "$work/level.map"
records=$(($(stat -c %s "$work/level.map") / 28))

shot() { import -window "$wid" "$shots/$1.png"; }
# Pixels of the floor colour (90, 230, 90) in a 40 x 9 box around the new line.
floor_pixels() {
    convert "$shots/$1.png" -crop 40x9+$((mx - 20))+$((my - 4)) +repage -depth 8 txt:- |
        awk -F'[,:() ]+' 'NR>1 && $3>=70 && $3<=110 && $4>=210 && $5>=70 && $5<=110 {n++}
                          END {print n+0}'
}
start_editor() {
    "$editor" "$work/level.map" >"$work/editor$1.log" 2>&1 &
    pid=$!
    wid=$(find_window 'level\.map.*Pellory Level Editor') || fail "no editor window"
    focus_window || fail "the window does not take the keyboard focus"
    # Painted and still: two pictures alike.
    settled_shot_last=
    wait_for 150 settled_shot "$shots/start$1.png" || fail "the editor window never settled"
}
quit_editor() {
    xdotool key --clearmodifiers ctrl+q
    wait_for 100 ended || fail "the editor did not end on Ctrl+Q"
    wait "$pid" || fail "the editor ended with status $?"
    pid=
}

# --- draw, undo, redo, save
start_editor 1
# Somewhere in the open sky above the start, in window coordinates.
x1=450 x2=610 my=200
mx=$(((x1 + x2) / 2))
shot opened
[ "$(floor_pixels opened)" -eq 0 ] || fail "floor colour where the new line will go"
xdotool key d
xdotool mousemove --window "$wid" "$x1" "$my" mousedown 1
for x in $(seq $((x1 + 20)) 20 "$x2"); do
    xdotool mousemove --sync --window "$wid" "$x" "$my"
done
xdotool mouseup 1
# floor_shown NAME / floor_gone NAME: shoot NAME and look for the new floor.
floor_shown() { shot "$1" && [ "$(floor_pixels "$1")" -gt 20 ]; }
floor_gone() { shot "$1" && [ "$(floor_pixels "$1")" -eq 0 ]; }
wait_for 100 floor_shown drawn || fail "the new floor is not drawn"
xdotool key --clearmodifiers ctrl+z
wait_for 100 floor_gone undone || fail "undo left the floor"
xdotool key --clearmodifiers ctrl+shift+z
wait_for 100 floor_shown redone || fail "redo did not bring the floor back"
title=$(xdotool getwindowname "$wid")
[[ "$title" == level.map\** ]] || fail "no modified mark in the title: $title"
xdotool key --clearmodifiers ctrl+s
saved_title() { [[ "$(xdotool getwindowname "$wid")" == level.map\ * ]]; }
wait_for 100 saved_title || true # the check below says what went wrong
title=$(xdotool getwindowname "$wid")
[[ "$title" == level.map\ * ]] || fail "still marked modified after saving: $title"
quit_editor

saved=$(($(stat -c %s "$work/level.map") / 28))
[ "$saved" -eq $((records + 1)) ] || fail "saved $saved records, expected $((records + 1))"
"$maptool" check "$work/level.map" >"$work/check.log" || fail "pellory-map check failed"
grep -q '^problems: none' "$work/check.log" || fail "the saved map has problems"
# The new floor is the last record: flat, left to right, with the flat grass tile.
last=$("$maptool" dump "$work/level.map" | grep -v '^#' | grep . | tail -n1)
read -r ax ay bx by tx ty tile _ <<<"$last"
[ "$ay" = "$by" ] && [ "$ax" -lt "$bx" ] && [ "$tx" = "$ax" ] && [ "$ty" = "$ay" ] &&
    [ "$tile" = S1 ] || fail "unexpected new record: $last"

# --- reopen: the floor is there and nothing is modified
start_editor 2
# Waited for like the drawing above: a loaded machine may show the window
# settled before the level's lines are painted.
wait_for 100 floor_shown reopened || fail "the saved floor is not shown after reopening"
title=$(xdotool getwindowname "$wid")
[[ "$title" == level.map\ * ]] || fail "reopened level marked modified: $title"
quit_editor

# --- the game plays the saved map from another working directory
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && exec "$game" "$work/level.map") >"$work/game.log" 2>&1 &
pid=$!
wid=$(find_window '^Pellory$') || fail "no game window"
# SDL may remake its X window once: take the one that stays.
for _ in $(seq 5); do
    wait_for 100 stable_window '^Pellory$' || fail "the game window went away"
done
lit_pixels() {
    convert "$shots/game.png" -crop 640x400+0+80 +repage -fx '(r+g+b>0.1)?1:0' \
        -format '%[fx:round(mean*w*h)]' info:
}
level_shown() { shot game && lit=$(lit_pixels) && [ "$lit" -gt 20000 ]; }
lit=0
wait_for 150 level_shown || true # the check below says what went wrong
grep -q '^Pellory: ' "$work/game.log" && fail "the game showed an error"
[ "$lit" -gt 20000 ] || fail "the game shows no level ($lit lit pixels)"
xdotool key --window "$wid" Escape 2>/dev/null || xdotool key Escape
wait_for 100 ended || fail "the game did not end on Esc"
wait "$pid" || fail "the game ended with status $?"
pid=
echo "editor window ok: drew, undid, redid, saved $saved records (check clean), reopened; game shows it ($lit lit pixels)"
