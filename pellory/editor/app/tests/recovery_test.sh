#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unsaved changes outlive a SIGTERM, in the real window (run inside
# scripts/with-xvfb): ground drawn on a new level, the editor ended by
# SIGTERM; the next start asks whether to recover them, and yes brings the
# level back as unsaved changes; ended again, the copy kept holds the drawn
# ground.
# Usage: recovery_test.sh EDITOR MAP_TOOL
# Screenshots stay in ./editor_recovery/ for a look after a failure.
set -euo pipefail
editor=$1
maptool=$2

shots=$PWD/editor_recovery
mkdir -p "$shots"
rm -f "$shots"/*.png
source "$(dirname "$0")/../../../../scripts/lib/window-test.sh"

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
unset QT_QPA_PLATFORM
kept=$work/data/Kelvane/pellory-edit/recovery

wait_title() {
    for _ in $(seq 100); do
        [[ "$(xdotool getwindowname "$wid" 2>/dev/null)" =~ $1 ]] && return 0
        sleep 0.1
    done
    fail "window title never matched $1: $(xdotool getwindowname "$wid")"
}
end_by_sigterm() {
    kill -TERM "$pid"
    wait_for 100 ended || fail "the editor did not end on SIGTERM"
    local rc=0
    wait "$pid" || rc=$?
    pid=
    [ "$rc" -eq 143 ] || fail "the editor ended with status $rc, not 143"
}

cd "$work"
"$editor" >"$work/editor.log" 2>&1 &
pid=$!
wid=$(find_window 'Untitled.*Pellory Level Editor') || fail "no editor window"
xdotool windowmove --sync "$wid" 0 0 windowsize --sync "$wid" 1280 1000
focus_window || fail "the window does not take the keyboard focus"
xdotool key g
xdotool mousemove --window "$wid" 300 300 mousedown 1
for x in 400 500 600; do
    sleep 0.05
    xdotool mousemove --window "$wid" "$x" 300
done
xdotool mouseup 1
wait_title '^Untitled\*'
import -window "$wid" "$shots/drawn.png"
end_by_sigterm
grep -q "unsaved changes are kept" "$work/editor.log" || fail "no word of the kept changes"
ls "$kept"/level-*.map >/dev/null 2>&1 || fail "nothing kept in $kept"
lines=$("$maptool" dump "$kept"/level-*.map | grep -v '^#' | grep -c .)
[ "$lines" -gt 181 ] || fail "the kept copy holds $lines lines, not the drawn ground"

"$editor" >"$work/editor2.log" 2>&1 &
pid=$!
wid=$(find_window 'Recover unsaved changes') || fail "the next start offers nothing"
focus_window || fail "the question does not take the keyboard focus"
wait_for 50 settled_shot "$shots/offered.png" || fail "the question never settled"
xdotool key alt+y
wid=$(find_window 'Pellory Level Editor') || fail "no editor window"
wait_title '^Untitled\*'
import -window "$wid" "$shots/recovered.png"
[ -z "$(ls "$kept")" ] || fail "the kept copy is offered again: $(ls "$kept")"
end_by_sigterm
again=$("$maptool" dump "$kept"/level-*.map | grep -v '^#' | grep -c .)
[ "$again" -eq "$lines" ] || fail "recovered $again lines, kept $lines"
echo "SIGTERM kept $lines lines; the next start offered them and took them back"
