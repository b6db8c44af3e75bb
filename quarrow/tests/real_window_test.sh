#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Quarrow as a real window on an X server with a window manager (run it through
# scripts/with-xvfb), driven by xdotool and checked on root-window screenshots:
# it opens 230 × 280, centred, borderless and on top; a press on block 7 and a
# release to its right moves it; Ctrl+Z shows the start picture again and
# Ctrl+Shift+Z the moved one; a drag by the top-left corner moves the window
# and nothing on the board; the next click moves a block again; undo brings
# back the start, `quarrow --solve` played by clicks wins with the whole title
# on the win box; the menu entry "结束游戏" ends the program.
#
# Usage: real_window_test.sh QUARROW_BINARY BITBACK_BMP
# Screenshots are kept in ./quarrow_real_window/ for a look after a failure.
set -euo pipefail

prog=$1
bitback=$2
shots=$PWD/quarrow_real_window
mkdir -p "$shots"
rm -f "$shots"/*.png
tmp=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$tmp/quarrow.log" ] && { echo "--- program output:" >&2; cat "$tmp/quarrow.log" >&2; }
  exit 1
}

# Polls a command until it succeeds: at most $1 seconds, 0.1 s apart.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

shot() { import -window root "$1"; }
# Number of differing pixels between a 50 × 50 cell of a screenshot and a
# 50 × 50 region of BITBACK.
cell_matches() { # screenshot x y bitback_x bitback_y
  convert "$1" -crop "50x50+$2+$3" +repage "$tmp/a.png"
  convert "$bitback" -crop "50x50+$4+$5" +repage "$tmp/b.png"
  [ "$(compare -metric AE "$tmp/a.png" "$tmp/b.png" null: 2>&1)" = 0 ]
}
# A small block stands in cell (c, r), or the cell is empty (the board's own
# picture shows), for the window at ($wx, $wy).
small_block_at() { cell_matches "$tmp/now.png" $((wx + 15 + 50 * $1)) $((wy + 15 + 50 * $2)) 0 200; }
empty_at() {
  cell_matches "$tmp/now.png" $((wx + 15 + 50 * $1)) $((wy + 15 + 50 * $2)) \
    $((200 + 15 + 50 * $1)) $((15 + 50 * $2))
}
board_shows() { # "c r small|empty" ...
  shot "$tmp/now.png"
  local cell
  for cell in "$@"; do
    set -- $cell
    if [ "$3" = small ]; then small_block_at "$1" "$2" || return 1; else empty_at "$1" "$2" || return 1; fi
  done
}
# The pointer leaves the window after each gesture, so that nothing the
# pointer's rest might bring up is in the screenshots.
park() { xdotool mousemove 10 10; }
window_crop() { convert "$1" -crop "230x280+$wx+$wy" +repage "$2"; }
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$wid")"; wx=$X; wy=$Y; ww=$WIDTH; wh=$HEIGHT; }

# The win below would keep a record: in a settings folder of the run's own.
export XDG_CONFIG_HOME=$tmp/config
"$prog" >"$tmp/quarrow.log" 2>&1 &
pid=$!

wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n1) ||
  fail "no window appeared"
[ -n "$wid" ] || fail "no window appeared"

# --- the window: size, place, title, no frame, on top -----------------------
read -r sw sh < <(xdotool getdisplaygeometry)
geometry
[ "$ww" = 230 ] && [ "$wh" = 280 ] || fail "window is ${ww}x${wh}, not 230x280"
[ "$wx" = $(((sw - 230) / 2)) ] && [ "$wy" = $(((sh - 280) / 2)) ] ||
  fail "window at ($wx, $wy), not centred on ${sw}x${sh}"
[ "$(xdotool getwindowname "$wid")" = "Quarrow★☆★Kelvane☆★☆" ] ||
  fail "title is '$(xdotool getwindowname "$wid")'"
xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "not kept on top"
extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS)
echo "$extents" | grep -q '= 0, 0, 0, 0' || fail "window has a frame: $extents"

# --- a press on block 7 and a release to its right ---------------------------
wait_for 10 board_shows "0 4 small" "1 4 empty" "2 4 empty" "3 4 small" ||
  fail "start layout not shown"
cp "$tmp/now.png" "$shots/1-start.png"
window_crop "$tmp/now.png" "$tmp/start-window.png"
xdotool mousemove $((wx + 40)) $((wy + 240)) mousedown 1 \
  mousemove $((wx + 90)) $((wy + 240)) mouseup 1
park
wait_for 10 board_shows "0 4 empty" "1 4 small" "2 4 empty" "3 4 small" ||
  { cp "$tmp/now.png" "$shots/2-moved.png"; fail "block 7 did not move right"; }
cp "$tmp/now.png" "$shots/2-moved.png"
window_crop "$tmp/now.png" "$tmp/moved-window.png"

# --- undo and redo with real keys ---------------------------------------------
xdotool windowactivate --sync "$wid"
shows_window() { shot "$tmp/now.png"; window_crop "$tmp/now.png" "$tmp/now-window.png"; same_picture "$tmp/now-window.png" "$1"; }
xdotool key ctrl+z
wait_for 10 shows_window "$tmp/start-window.png" ||
  { cp "$tmp/now.png" "$shots/2a-undone.png"; fail "Ctrl+Z did not show the start picture"; }
cp "$tmp/now.png" "$shots/2a-undone.png"
xdotool key ctrl+shift+z
wait_for 10 shows_window "$tmp/moved-window.png" ||
  { cp "$tmp/now.png" "$shots/2b-redone.png"; fail "Ctrl+Shift+Z did not show the moved picture"; }
cp "$tmp/now.png" "$shots/2b-redone.png"
convert "$tmp/now.png" -crop "230x280+$wx+$wy" +repage "$tmp/window-before-drag.png"

# --- drag by the corner: the window moves, the board does not ----------------
# The press is on block 0, which could move left; the drag's end must not
# reach the board as a release.
old_x=$wx
old_y=$wy
xdotool mousemove $((wx + 190)) $((wy + 240)) mousedown 1
xdotool mousemove $((wx + 5)) $((wy + 5))
sleep 0.2 # give the window manager the pointer grab of its move
for step in 10 20 30 40 50 60; do
  xdotool mousemove $((old_x + 5 + step)) $((old_y + 5 + step * 2 / 3))
  sleep 0.05
done
moved() { geometry; [ "$wx" != "$old_x" ] || [ "$wy" != "$old_y" ]; }
wait_for 5 moved || { xdotool mouseup 1; fail "corner drag did not move the window"; }
xdotool mouseup 1
park
settled() { local px=$wx py=$wy; sleep 0.1; geometry; [ "$px" = "$wx" ] && [ "$py" = "$wy" ]; }
wait_for 5 settled || fail "window does not come to rest"
echo "dragged from ($old_x, $old_y) to ($wx, $wy)"
[ "$wx" -gt "$old_x" ] && [ "$wy" -gt "$old_y" ] || fail "window moved the wrong way"
unchanged() {
  shot "$tmp/now.png"
  convert "$tmp/now.png" -crop "230x280+$wx+$wy" +repage "$tmp/window-after-drag.png"
  [ "$(compare -metric AE "$tmp/window-before-drag.png" "$tmp/window-after-drag.png" null: 2>&1)" = 0 ]
}
wait_for 5 unchanged || { cp "$tmp/now.png" "$shots/3-dragged.png"; fail "the drag changed the board"; }
cp "$tmp/now.png" "$shots/3-dragged.png"

# --- the next click works normally: block 0 one cell left -------------------
xdotool mousemove $((wx + 190)) $((wy + 240)) mousedown 1 \
  mousemove $((wx + 140)) $((wy + 240)) mouseup 1
park
wait_for 10 board_shows "0 4 empty" "1 4 small" "2 4 small" "3 4 empty" ||
  { cp "$tmp/now.png" "$shots/4-after-drag-click.png"; fail "click after the drag did nothing"; }
cp "$tmp/now.png" "$shots/4-after-drag-click.png"

# --- back to the start by undo, then `quarrow --solve` played by clicks -------
popup_open() { [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ]; }
xdotool windowactivate --sync "$wid"
xdotool key ctrl+z ctrl+z
wait_for 10 shows_window "$tmp/start-window.png" ||
  { cp "$tmp/now.png" "$shots/5-undone.png"; fail "two undos did not bring back the start"; }
"$prog" --solve >"$tmp/solution" || fail "quarrow --solve failed"
# Anchors of the start layout, followed as the moves are played.
declare -A col=([2]=0 [1]=1 [3]=3 [4]=0 [6]=1 [5]=3 [8]=1 [9]=2 [7]=0 [0]=3)
declare -A row=([2]=0 [1]=0 [3]=0 [4]=2 [6]=2 [5]=2 [8]=3 [9]=3 [7]=4 [0]=4)
# Block sizes in cells: 1 the big block, 2 to 5 standing, 6 lying, the rest single.
block_w() { case $1 in 1 | 6) echo 2 ;; *) echo 1 ;; esac; }
block_h() { case $1 in 1 | 2 | 3 | 4 | 5) echo 2 ;; *) echo 1 ;; esac; }
# A cell the block at (oc, or) leaves when it moves to (c, r).
vacated() { # p oc or c r
  local w h x y
  w=$(block_w "$1")
  h=$(block_h "$1")
  for ((x = $2; x < $2 + w; x++)); do
    for ((y = $3; y < $3 + h; y++)); do
      if ((x < $4 || x >= $4 + w || y < $5 || y >= $5 + h)); then
        echo "$x $y empty"
        return
      fi
    done
  done
}
move=0
while read -r p c r; do
  move=$((move + 1))
  left=$(vacated "$p" "${col[$p]}" "${row[$p]}" "$c" "$r")
  xdotool mousemove $((wx + 40 + 50 * col[$p])) $((wy + 40 + 50 * row[$p])) mousedown 1 \
    mousemove $((wx + 40 + 50 * c)) $((wy + 40 + 50 * r)) mouseup 1
  col[$p]=$c
  row[$p]=$r
  # Each move is seen on the screen before the next is sent: a loaded
  # machine then cannot run the gestures together.
  if ! popup_open; then
    wait_for 10 board_shows "$left" ||
      { cp "$tmp/now.png" "$shots/6-no-win.png"; fail "move $move (block $p to $c,$r) not shown"; }
  fi
done <"$tmp/solution"
park
wait_for 10 popup_open || { shot "$shots/6-no-win.png"; fail "the solution did not win"; }
box=$(xdotool search --onlyvisible --pid "$pid" | grep -vx "$wid" | head -n1)
[ "$(xdotool getwindowname "$box")" = "Quarrow★☆★Kelvane☆★☆" ] ||
  fail "win box caption is '$(xdotool getwindowname "$box")'"
shot "$shots/6-win.png"
xdotool windowactivate --sync "$box"
xdotool key Return
box_closed() { ! popup_open; }
wait_for 10 box_closed || fail "the win box did not close"
wait_for 10 shows_window "$tmp/start-window.png" ||
  { cp "$tmp/now.png" "$shots/7-after-win.png"; fail "the start layout is not back after the win"; }

# --- the menu: right click, then its last entry "结束游戏" --------------------
xdotool mousemove $((wx + 115)) $((wy + 140)) click 3
wait_for 10 popup_open || fail "right click opened no menu"
sleep 0.2 # the menu grabs the keyboard as it maps
shot "$shots/5-menu.png"
# From no active entry, Up wraps round to the last one.
xdotool key Up
xdotool key Return
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_for 15 ended || fail "the program did not end"
rc=0
wait "$pid" || rc=$?
pid=
[ "$rc" = 0 ] || fail "the program ended with status $rc"
echo "PASS"
