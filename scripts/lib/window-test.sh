# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the real-window test scripts (which run inside scripts/with-xvfb):
# a scratch directory $work, the program under test in $pid ended on exit, a
# failure that shows the logs the script left in $work, and a wait for a
# window by its name.

work=$(mktemp -d)
pid=
window_test_cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap window_test_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    local log
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $log:" >&2; cat "$log" >&2; }
    done
    exit 1
}

# find_window NAME_REGEX [TENTHS]: prints the id of the newest visible window
# whose name matches, waiting up to TENTHS tenths of a second (default 200);
# fails at once when the program in $pid has ended.
find_window() {
    local wid= tries=${2:-200}
    for _ in $(seq "$tries"); do
        wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1 || true)
        [ -n "$wid" ] && { echo "$wid"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# wait_for TENTHS COMMAND...: runs COMMAND every tenth of a second until it
# succeeds (returns 0) or TENTHS tries have failed (returns 1); once the
# program in $pid has ended, COMMAND has one last try. For conditions the
# script can see (a window that stays, pixels on the screen, the program
# gone), in place of a guessed sleep that a loaded machine could outrun.
wait_for() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || {
            "$@"
            return
        }
        sleep 0.1
    done
    return 1
}

# ended: succeeds once the program in $pid has ended.
ended() { ! kill -0 "$pid" 2>/dev/null; }

# stable_window NAME_REGEX: succeeds when the newest visible window of that
# name is the one the last call saw (SDL may remake its X window once while
# it makes the renderer), leaving its id in $wid.
stable_window_last=
stable_window() {
    wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1 || true)
    if [ -n "$wid" ] && [ "$wid" = "$stable_window_last" ]; then
        return 0
    fi
    stable_window_last=$wid
    return 1
}

# settled_shot FILE: shoots the window $wid into FILE and succeeds when its
# pixels are those of the last call's picture (painted, nothing moving).
settled_shot_last=
settled_shot() {
    import -window "$wid" "$1" 2>/dev/null || return 1
    local sig
    sig=$(convert "$1" -format '%#' info: 2>/dev/null) || return 1
    [ "$sig" = "$settled_shot_last" ] && return 0
    settled_shot_last=$sig
    return 1
}

# focus_window: activates the window $wid and waits until it has the keyboard
# focus; keys typed before that would go nowhere on a loaded machine.
has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ] && return 0
    xdotool windowactivate "$wid" >/dev/null 2>&1 || true
    return 1
}
# Up to 30 s: with 10 the editor's test missed the focus twice in whole-suite
# runs on a machine loaded past its cores, and passed when run again.
focus_window() { wait_for 300 has_focus; }
