#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The journey in a real window (run inside scripts/with-xvfb): the chooser,
# Enter plays the first level, Esc pauses it, the pause screen leads back to
# the chooser, Esc there ends the game. Then the first level's route (from
# pellory-map) is replayed to the flag, the results show and the records are
# written; started again, the chooser shows the level finished.
# Usage: journey_window_test.sh path/to/pellory path/to/pellory-map SHOTS_DIR
set -euo pipefail
game=$1
maptool=$2
shots=$3

unset SDL_VIDEODRIVER # the X11 driver, not the headless one
export SDL_RENDER_VSYNC=0
export SDL_RENDER_DRIVER=software
export SDL_FRAMEBUFFER_ACCELERATION=0

source "$(dirname "$0")/../../../scripts/lib/window-test.sh"

export XDG_DATA_HOME="$work/data"
journey_dir="$(dirname "$game")/journey"
mkdir -p "$shots"
cd "$work"

shot() { import -window "$wid" "$work/$1.png" 2>/dev/null && cp "$work/$1.png" "$shots/$1.png"; }
# count NAME WxH+X+Y FX: pixels of the region of picture NAME where FX holds.
count() {
    convert "$work/$1.png" -crop "$2" +repage -fx "$3 ? 1 : 0" -format '%[fx:round(mean*w*h)]' info:
}
gold='(r>0.9 && g>0.75 && g<0.9 && b<0.4)'
red='(r>0.75 && g<0.25 && b<0.25)'
green='(g>0.5 && r<0.7 && b<0.5 && g>r+0.15)'
rim='(r>0.9 && g>0.78 && g<0.9 && b>0.4 && b<0.55)'

start() {
    "$game" "$@" >>"$work/game.log" 2>&1 &
    pid=$!
    find_window '^Pellory$' >/dev/null || fail "no window named Pellory (or the game ended first)"
    for _ in $(seq 5); do
        wait_for 100 stable_window '^Pellory$' || fail "the Pellory window went away"
    done
    focus_window || fail "the window never had the keyboard focus"
}
stop() {
    wait_for 200 ended || fail "still running 20 s after $1"
    set +e
    wait "$pid"
    local rc=$?
    set -e
    pid=
    [ "$rc" -eq 0 ] || fail "exit status $rc after $1"
}

chooser_up() { settled_shot "$work/chooser.png" && [ "$(count chooser 200x50+20+10 "$gold")" -gt 200 ]; }
level_up() { shot level && [ "$(count level 220x75+0+0 "$red")" -gt 50 ]; }
paused_up() { settled_shot "$work/pause.png" && [ "$(count pause 250x8+196+96 "$rim")" -gt 300 ]; }

start --journey
wait_for 200 chooser_up || fail "no chooser with its gold title"
cp "$work/chooser.png" "$shots/chooser.png"
xdotool key Return
wait_for 200 level_up || fail "Enter on the first level did not show the level with its text display"
xdotool key Escape
wait_for 200 paused_up || fail "Esc in the level did not show the pause screen"
cp "$work/pause.png" "$shots/pause.png"
# Down three times: "Levels" (past "Restart" and the sound row).
xdotool key Down
xdotool key Down
xdotool key Down
xdotool key Return
settled_shot_last=
wait_for 200 chooser_up || fail "Levels on the pause screen did not lead back to the chooser"
xdotool key Escape
stop "Esc in the chooser"
[ ! -e "$XDG_DATA_HOME/pellory/progress.txt" ] || fail "records written with no level finished"

# The first level's route, played through the input to the flag.
"$maptool" reach "$journey_dir/01-meadow.map" --route-to-exit "$work/route.keys" >"$work/maptool.log"
start --journey --level 1 --replay "$work/route.keys"
finished() { grep -q '^level 01-meadow .* finished yes best-frames [0-9]' "$XDG_DATA_HOME/pellory/progress.txt" 2>/dev/null; }
wait_for 1200 finished || fail "the route did not finish the level (no records written)"
results_up() { settled_shot "$work/results.png" && [ "$(count results 364x8+138+88 "$rim")" -gt 300 ]; }
wait_for 200 results_up || fail "no results screen after the flag"
cp "$work/results.png" "$shots/results.png"
xdotool key Escape
settled_shot_last=
wait_for 200 chooser_up || fail "Esc on the results did not show the chooser"
xdotool key Escape
stop "Esc in the chooser after the results"

# Started again: the level shows its tick and its best time is kept.
start --journey
wait_for 200 chooser_up || fail "no chooser on the second start"
cp "$work/chooser.png" "$shots/chooser-again.png"
ticks=$(count chooser 16x16+32+98 "$green")
[ "$ticks" -gt 10 ] || fail "the finished level shows no tick ($ticks green pixels)"
# The window's close box ends the game at once: openbox's Alt+F4 asks the
# window to close as its close box does (WM_DELETE_WINDOW).
xdotool key alt+F4
stop "the window was asked to close"
echo "journey window ok: chooser, level, pause, back to the chooser; route to the flag, results, records kept ($(cat "$XDG_DATA_HOME/pellory/progress.txt" | tail -n1))"
