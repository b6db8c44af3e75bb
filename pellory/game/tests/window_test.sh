#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program in a real window (run inside scripts/with-xvfb): it opens
# 640x480 with the text display, holding Right walks the figure and scrolls the
# view, and Esc ends the process.
# Usage: window_test.sh path/to/pellory path/to/123.map
set -euo pipefail
game=$1
map=$2

unset SDL_VIDEODRIVER # the X11 driver, not the headless one
export SDL_RENDER_VSYNC=0
# The software renderer: no GL driver is loaded (and unloaded again before
# the leak check, where its allocations could not be attributed).
export SDL_RENDER_DRIVER=software
export SDL_FRAMEBUFFER_ACCELERATION=0

# Scratch directory, cleanup, fail and find_window.
source "$(dirname "$0")/../../../scripts/lib/window-test.sh"

cp "$map" "$work/123.map"
cd "$work"
"$game" >"$work/game.log" 2>&1 &
pid=$!

find_window '^Pellory$' >/dev/null || fail "no window named Pellory (or the game ended first)"
# SDL may remake the X window when it makes the renderer: take the one that
# stays (the same id for five checks in a row).
for _ in $(seq 5); do
    wait_for 100 stable_window '^Pellory$' || fail "the Pellory window went away"
done

size=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "640x480" ] || fail "window is $size, not 640x480"

xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus "$wid" 2>/dev/null || true

shot() { import -window "$wid" "$work/$1.png"; }
# Pixels of pure-ish red in the text display's corner.
red_in_corner() {
    convert "$work/$1.png" -crop 220x75+0+0 +repage \
        -fx '(r>0.75 && g<0.25 && b<0.25) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}
# Mean x of the walker's blue head (the only strongly blue pixels in view).
head_x() {
    convert "$work/$1.png" -crop 640x405+0+75 +repage -depth 8 txt:- |
        awk -F'[,:() ]+' 'NR>1 && $5>140 && $3<90 && $4<130 {s+=$1; n++}
                          END {if (n>20) printf "%d\n", s/n; else print -1}'
}

# Where the head is in picture NAME, "x y", for telling when the walker rests.
head_pos() {
    convert "$work/$1.png" -crop 640x405+0+75 +repage -depth 8 txt:- |
        awk -F'[,:() ]+' 'NR>1 && $5>140 && $3<90 && $4<130 {s+=$1; t+=$2; n++}
                          END {if (n>20) printf "%d %d\n", s/n, t/n; else print -1}'
}
# still NAME: shoots NAME and succeeds when the head is where the last call
# saw it.
still() {
    shot "$1"
    local p
    p=$(head_pos "$1")
    [ "$p" != -1 ] && [ "$p" = "${head_seen:-}" ] && return 0
    head_seen=$p
    return 1
}

# Frames run and the walker lands: its head stops moving.
wait_for 200 still before || fail "no walker came to rest in the picture"
red=$(red_in_corner before)
[ "$red" -gt 50 ] || fail "no red text display in the top-left corner ($red red pixels)"
x1=$(head_x before)
[ "$x1" -ge 0 ] || fail "no walker in the picture"

# Right is held until the walker is well to the right and the view scrolls.
ground_scroll() {
    convert "$work/before.png" -crop 640x90+0+205 +repage "$work/ground1.png"
    convert "$work/$1.png" -crop 180x90+380+205 +repage "$work/ground2.png"
    compare -metric RMSE -subimage-search "$work/ground1.png" "$work/ground2.png" null: 2>&1 || true
}
walked_on() {
    shot after
    local x match found
    x=$(head_x after)
    [ "$x" -gt $((x1 + 60)) ] || return 1
    match=$(ground_scroll after)
    found=$(echo "$match" | sed -n 's/.*@ \([0-9]*\),.*/\1/p')
    [ -n "$found" ] && [ $((found - 380)) -ge 10 ]
}
xdotool keydown Right
wait_for 200 walked_on || true # the checks below say what went wrong
xdotool keyup Right
head_seen=
wait_for 100 still after || fail "the walker did not stop after Right was let go"
x2=$(head_x after)
red=$(red_in_corner after)
[ "$red" -gt 50 ] || fail "text display gone after walking ($red red pixels)"
# The walker starts left of the middle and walks right; once past the middle
# the view scrolls under it: the ground of the second picture is the ground
# of the first moved left.
[ "$x2" -gt $((x1 + 60)) ] || fail "walker did not move right: head at $x1, then $x2"
match=$(ground_scroll after)
# "804.7 (0.0123) @ 435,0": the error, then where the piece sits in the first picture.
error=$(echo "$match" | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
found=$(echo "$match" | sed -n 's/.*@ \([0-9]*\),.*/\1/p')
[ -n "$found" ] || fail "could not compare the ground: $match"
scroll=$((found - 380))
awk -v e="$error" 'BEGIN {exit !(e < 0.1)}' || fail "the ground changed beyond a scroll: $match"
[ "$scroll" -ge 10 ] || fail "the view did not scroll (ground moved $scroll px)"
# On over the first crate to the two-block crate, which stops the walker at
# x ~887 whatever the frame timing: the view's left edge is then over the
# hill's earth, whose tiles the old anchoring dropped 16 px early. The earth
# below the grass (level rows 1296..1343, screen rows 256..303 with the
# walker on the meadow) must reach the screen's left edge.
# Up is a jump's press (held half a second, as a player would); Right is
# held until the crate has stopped the walker.
at_the_crate() {
    still far && [ "$(head_x far)" -ge 300 ]
}
head_seen=
xdotool keydown Right keydown Up
sleep 0.5
xdotool keyup Up
wait_for 300 at_the_crate || true # the checks below say what went wrong
xdotool keyup Right
shot far
x3=$(head_x far)
[ "$x3" -ge 300 ] || fail "walker not in the middle after walking on (head at $x3)"
notch=$(convert "$work/far.png" -crop 16x48+0+256 +repage \
    -fx '(r<0.02 && g<0.02 && b<0.02) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
[ "$notch" -eq 0 ] || fail "black notch at the left edge of the earth ($notch pixels)"
earth=$(convert "$work/far.png" -crop 640x48+0+256 +repage \
    -fx '(r<0.02 && g<0.02 && b<0.02) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
[ "$earth" -eq 0 ] || fail "black in the earth band ($earth pixels)"

xdotool key --window "$wid" Escape 2>/dev/null || xdotool key Escape
wait_for 200 ended || fail "still running 20 s after Esc"
set +e
wait "$pid"
rc=$?
set -e
pid=
[ "$rc" -eq 0 ] || fail "exit status $rc after Esc"
echo "window ok: 640x480, red text, head x $x1 -> $x2, view scrolled $scroll px, then head at $x3 with the earth unbroken to the left edge, Esc ended it"
