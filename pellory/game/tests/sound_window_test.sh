#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's sounds in a real window (run inside scripts/with-xvfb):
# SDL's disk audio driver writes what the game mixes to a file. A jump and its
# landing are heard; M mutes and is kept; a run with --mute opens no audio
# device at all.
# Usage: sound_window_test.sh path/to/pellory path/to/123.map path/to/sound_find
set -euo pipefail
game=$1
map=$2
find_sound=$3

unset SDL_VIDEODRIVER # the X11 driver, not the headless one
export SDL_RENDER_VSYNC=0 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export SDL_AUDIODRIVER=disk

source "$(dirname "$0")/../../../scripts/lib/window-test.sh"

cp "$map" "$work/123.map"
cd "$work"
export XDG_CONFIG_HOME="$work/config"
export SDL_DISKAUDIOFILE="$work/mixed.raw"
"$game" >"$work/game.log" 2>&1 &
pid=$!
find_window '^Pellory$' >/dev/null || fail "no window named Pellory"
for _ in $(seq 5); do
    wait_for 100 stable_window '^Pellory$' || fail "the Pellory window went away"
done
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus "$wid" 2>/dev/null || true
focus_window || fail "the window never got the keyboard focus"

heard() { "$find_sound" "$work/mixed.raw" "$1" >>"$work/find.log" 2>&1; }
# The walker lands at the start; a jump then sounds, and so does its landing
# after it (the mix is written in real time: wait for it, not for a guess).
xdotool keydown Up
wait_for 100 heard jump.wav || { xdotool keyup Up; fail "the jump was not heard"; }
xdotool keyup Up
wait_for 100 heard land.wav || fail "no landing heard"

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
"$game" --mute >"$work/muted.log" 2>&1 &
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
echo "sounds heard in a real window"
