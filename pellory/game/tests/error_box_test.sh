#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A map that cannot be read, in a real window (run inside scripts/with-xvfb):
# the game shows its error box, names the file on stderr, and SIGTERM or
# SIGINT ends it while the box is still up (the box blocks the game's own
# event loop, where a quit would otherwise wait).
# Usage: error_box_test.sh path/to/pellory
set -euo pipefail
game=$1

unset SDL_VIDEODRIVER # the X11 driver, not the headless one
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0

source "$(dirname "$0")/../../../scripts/lib/window-test.sh"

# The error box: a window named like the game's, but not the 640 x 480 one.
# (SDL shows it from a child process, in a window xdotool's search skips.)
error_box() {
    xwininfo -root -tree | awk '/"Pellory": / && $0 !~ / 640x480[+]/ {print $1; found=1}
                                END {exit !found}'
}

# Job control: a background job of a script would start with SIGINT ignored,
# and an ignored signal must stay ignored.
set -m
for sig in TERM INT; do
    cd "$work"
    "$game" "$work/no such.map" >"$work/game.log" 2>&1 &
    pid=$!
    box=
    for _ in $(seq 300); do
        box=$(error_box) && break
        kill -0 "$pid" 2>/dev/null || fail "the game ended before its error box showed"
        sleep 0.1
    done
    [ -n "$box" ] || fail "no error box within 30 s"
    if [ "$sig" = TERM ] && [ -n "${PELLORY_ERROR_BOX_SHOT:-}" ]; then
        import -window root "$PELLORY_ERROR_BOX_SHOT"
    fi
    grep -qF "pellory: cannot play the map $work/no such.map: File not found" "$work/game.log" ||
        fail "stderr does not name the map"
    # Still up after the signal would have been read by a running event loop.
    kill -"$sig" "$pid"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "SIG$sig did not end the game while its error box was up"
    # ... and the box goes with it.
    for _ in $(seq 100); do
        error_box >/dev/null || break
        sleep 0.1
    done
    error_box >/dev/null && fail "the error box stayed on the screen after the game ended"
    rc=0
    wait "$pid" || rc=$?
    pid=
    want=$((128 + $(kill -l "$sig")))
    [ "$rc" -eq "$want" ] || fail "exit status $rc after SIG$sig, expected $want"
    echo "SIG$sig ended the game at its error box (status $rc)"
done
