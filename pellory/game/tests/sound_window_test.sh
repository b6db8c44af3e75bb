#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's sounds in a real window (run inside scripts/with-xvfb):
# SDL's disk audio driver writes what the game mixes to a file. A jump and its
# landing are heard; M mutes and is kept; a run with --mute opens no audio
# device at all.
# Usage: sound_window_test.sh path/to/pellory path/to/sound_find path/to/pellory-map
set -euo pipefail
game=$1
find_sound=$2
map_tool=$3

unset SDL_VIDEODRIVER # the X11 driver, not the headless one
export SDL_RENDER_VSYNC=0 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export SDL_AUDIODRIVER=disk

source "$(dirname "$0")/../../../scripts/lib/window-test.sh"

# The items of the game stand where the map's floors put them, at random: on
# these maps none can stand where a sound would be made over another. A long
# floor whose tile lies far below (no item put on it is ever touched), the
# lines the game needs, and its two platforms far away.
quiet_map() {
    {
        echo "0 1280 4000 1280 0 5000 S1"
        for i in $(seq 1 178); do echo "-2000 -2000 -2000 -2000 -2000 -2000 W2"; done
        echo "6000 -3000 6096 -3000 6000 -3000 l1"
        echo "6200 -3000 6296 -3000 6200 -3000 l1"
        for i in $(seq 0 "$1"); do
            # floors of their own far below, each putting its item on the way
            # right, 40 px apart (so no two burst in the same frame)
            echo "$((9000 + 10 * i)) 3000 $((9005 + 10 * i)) 3000 $((400 + 40 * i)) 1276 S1"
        done
    } >"$work/$2.txt"
    "$map_tool" build "$work/$2.txt" "$work/$2.map" >"$work/build.log" 2>&1 || fail "pellory-map build failed"
}
quiet_map -1 quiet
quiet_map 100 fruit

cd "$work"
export XDG_CONFIG_HOME="$work/config"
export SDL_DISKAUDIOFILE="$work/mixed.raw"
"$game" quiet.map >"$work/game.log" 2>&1 &
pid=$!
find_window '^Pellory$' >/dev/null || fail "no window named Pellory"
for _ in $(seq 5); do
    wait_for 100 stable_window '^Pellory$' || fail "the Pellory window went away"
done
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus "$wid" 2>/dev/null || true
focus_window || fail "the window never got the keyboard focus"

heard() { "$find_sound" "$work/mixed.raw" "$@" >>"$work/find.log" 2>&1; }
# The walker lands at the start; then a jump sounds, and its landing after it
# (the mix is written in real time: wait for it, not for a guess). Each sound
# is waited for before the next is made, so that none is mixed over another.
wait_for 100 heard land.wav || fail "the landing at the start was not heard"
xdotool keydown Up
wait_for 100 heard jump.wav || { xdotool keyup Up; fail "the jump was not heard"; }
xdotool keyup Up
wait_for 100 heard land.wav 2 || fail "the jump's landing was not heard"

xdotool key m
wait_for 50 grep -qx 'mute yes' "$work/config/pellory/sound.conf" ||
    fail "M did not keep the sound off"
xdotool key m
wait_for 50 grep -qx 'mute no' "$work/config/pellory/sound.conf" || fail "M did not turn it on again"

xdotool key Escape
wait_for 100 ended || fail "Esc did not end the game"
wait "$pid" || fail "the game ended with status $?"
pid=

# --mute: no audio device is opened, so the disk driver writes nothing.
rm -f "$work/mixed.raw"
"$game" --mute quiet.map >"$work/muted.log" 2>&1 &
pid=$!
find_window '^Pellory$' >/dev/null || fail "no window with --mute"
wait_for 100 stable_window '^Pellory$' || fail "the muted window went away"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus "$wid" 2>/dev/null || true
focus_window || fail "the muted window never got the focus"
xdotool keydown Up
sleep 0.5 # a stretch of play; nothing is to be written in it
xdotool keyup Up
[ ! -e "$work/mixed.raw" ] || fail "--mute still opened the audio device"
grep -qx 'mute no' "$work/config/pellory/sound.conf" || fail "--mute changed what is kept"
xdotool key Escape
wait_for 100 ended || fail "Esc did not end the muted game"
wait "$pid" || fail "the muted game ended with status $?"
pid=

# Fruit bursting: walking right into the first item of many.
rm -f "$work/mixed.raw"
"$game" fruit.map >"$work/fruit.log" 2>&1 &
pid=$!
find_window '^Pellory$' >/dev/null || fail "no window with fruit"
wait_for 100 stable_window '^Pellory$' || fail "the window with fruit went away"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus "$wid" 2>/dev/null || true
focus_window || fail "the window with fruit never got the focus"
xdotool keydown Right
wait_for 150 heard burst.wav || { xdotool keyup Right; fail "no fruit was heard bursting"; }
xdotool keyup Right
xdotool key Escape
wait_for 100 ended || fail "Esc did not end the game with fruit"
wait "$pid" || fail "the game with fruit ended with status $?"
pid=
echo "sounds heard in a real window"
