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
