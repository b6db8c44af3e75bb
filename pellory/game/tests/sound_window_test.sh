#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's sounds in a real window (run inside scripts/with-xvfb):
# SDL's disk audio driver writes what the game mixes to a file. A jump and its
# landing are heard; M mutes and is kept; a run with --mute opens no audio
# device at all; fruit bursts; and in the journey the chooser's moves and
# choice, a checkpoint, boarding the lift, a fall out of the level and the
# flag.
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

# start WHAT COMMAND...: runs the game in $pid and waits for its window to
# stay and to have the keyboard focus; WHAT names it in a failure.
start() {
    local what=$1
    shift
    "$@" >>"$work/game.log" 2>&1 &
    pid=$!
    find_window '^Pellory$' >/dev/null || fail "no window for $what"
    for _ in $(seq 5); do
        wait_for 100 stable_window '^Pellory$' || fail "the window for $what went away"
    done
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus "$wid" 2>/dev/null || true
    focus_window || fail "the window for $what never got the keyboard focus"
}

cd "$work"
export XDG_CONFIG_HOME="$work/config"
export SDL_DISKAUDIOFILE="$work/mixed.raw"
start "the game" "$game" quiet.map

heard() { "$find_sound" "$work/mixed.raw" "$@" >>"$work/find.log" 2>&1; }
# The walker lands at the start; then a jump sounds, and its landing after it
# (the mix is written in real time: wait for it, not for a guess). Each sound
# is waited for before the next is made, so that none is mixed over another.
wait_for 100 heard land.wav 1 whole || fail "the landing at the start was not heard"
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
start "--mute" "$game" --mute quiet.map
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
start "the fruit" "$game" fruit.map
xdotool keydown Right
wait_for 150 heard burst.wav || { xdotool keyup Right; fail "no fruit was heard bursting"; }
xdotool keyup Right
xdotool key Escape
wait_for 100 ended || fail "Esc did not end the game with fruit"
wait "$pid" || fail "the game with fruit ended with status $?"
pid=
# The journey, on a level of this test's own: a copy of the game whose
# journey folder (beside it) holds two copies of it, so the chooser can move.
# The walker starts at 800; right of it a checkpoint post, then the lift at
# the floor's end (walked off mid-air: a fall out of the level); the flag
# stands left of the start.
mkdir -p "$work/bin/journey"
cp "$game" "$work/bin/pellory"
{
    echo "0 1280 1500 1280 0 5000 S1"
    for i in $(seq 1 178); do echo "-2000 -2000 -2000 -2000 -2000 -2000 W2"; done
    echo "1500 1280 1596 1280 1500 1280 l1"
    echo "6200 -3000 6296 -3000 6200 -3000 l1"
} >"$work/trip.txt"
"$map_tool" build "$work/trip.txt" "$work/bin/journey/01-trip.map" >"$work/build.log" 2>&1 ||
    fail "pellory-map build of the journey level failed"
cp "$work/bin/journey/01-trip.map" "$work/bin/journey/02-trip.map"
for n in 01 02; do
    printf 'pellory-level 1\nname Trip %s\nstart 800,1279\nexit 200,1280\ncheckpoint 1100,1280\n' "$n" \
        >"$work/bin/journey/$n-trip.level"
done
export XDG_DATA_HOME="$work/data"
rm -f "$work/mixed.raw"
start "the journey" "$work/bin/pellory" --journey
xdotool key Down
wait_for 100 heard menumove.wav 1 whole || fail "no move heard in the chooser"
xdotool key Up
wait_for 100 heard menumove.wav 2 whole || fail "no second move heard in the chooser"
xdotool key Return
wait_for 100 heard menuchoose.wav 1 whole || fail "choosing the level was not heard"
xdotool keydown Right
wait_for 150 heard checkpoint.wav || { xdotool keyup Right; fail "the checkpoint was not heard"; }
wait_for 150 heard board.wav || { xdotool keyup Right; fail "boarding the lift was not heard"; }
wait_for 150 heard fellout.wav || { xdotool keyup Right; fail "the fall out of the level was not heard"; }
xdotool keyup Right
xdotool keydown Left
wait_for 200 heard exit.wav || { xdotool keyup Left; fail "the flag was not heard"; }
xdotool keyup Left
# Esc on the results goes to the chooser, Esc there ends the journey.
for _ in 1 2 3; do
    xdotool key Escape
    wait_for 30 ended && break
done
ended || fail "Esc on the results and in the chooser did not end the journey"
wait "$pid" || fail "the journey ended with status $?"
pid=
echo "sounds heard in a real window"
