#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Quarrow as a real window (run it through scripts/with-xvfb), for what a
# player meets beyond the first moves, checked on root-window screenshots:
# the demo starts on the start picture and a key it ignores says so for a
# moment in the top band's place; with the layout band shown the drag corner
# stays free, shows the move cursor and still drags the window; a solve with
# a hint is a record with help, shown in the band and kept in the settings;
# at the next start the start picture is as ever and L goes back to the
# layout played last.
#
# Usage: real_window_play_test.sh QUARROW_BINARY CURSOR_PROBE
# Screenshots are kept in ./quarrow_real_window_play/.
set -euo pipefail

prog=$1
probe=$2
shots=$PWD/quarrow_real_window_play
mkdir -p "$shots"
rm -f "$shots"/*.png
source "$(dirname "$0")/../../scripts/lib/window-test.sh"
export XDG_CONFIG_HOME=$work/config

shot() { import -window root "$work/now.png"; convert "$work/now.png" -crop "230x280+$wx+$wy" +repage "$work/win.png"; }
keep() { cp "$work/win.png" "$shots/$1.png"; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$wid")"; wx=$X; wy=$Y; }
# Differing pixels of a region (WxH+X+Y) of two window pictures.
differ() {
  convert "$1" -crop "$3" +repage "$work/a.png"
  convert "$2" -crop "$3" +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}
same() { [ "$(differ "$1" "$2" "$3")" = 0 ]; }
# The window shows picture $1 in region $2 now.
shows() { shot; same "$work/win.png" "$1" "$2"; }
shows_not() { shot; ! same "$work/win.png" "$1" "$2"; }
popup_open() { [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ]; }
no_popup() { ! popup_open; }
park() { xdotool mousemove 1 1; }
whole=230x280+0+0
band=200x30+15+0
below_band=230x240+0+40
corner=15x15+0+0

start() {
  "$prog" >"$work/quarrow.log" 2>&1 &
  pid=$!
  wid=$(find_window '^Quarrow' 300) || fail "no window appeared"
  wait_for 100 settled_shot "$work/settle.png" || fail "the window does not settle"
  geometry
}
menu_entry() { # the keys that pick the entry from no active one
  xdotool mousemove $((wx + 115)) $((wy + 140)) click 3
  wait_for 50 popup_open || fail "right click opened no menu"
  sleep 0.3 # the menu grabs the keyboard as it maps
  local key
  for key in "$@"; do xdotool key "$key"; done
  xdotool key Return
  wait_for 50 no_popup || fail "the menu did not close"
}
focus() { focus_window || fail "the window never had the keyboard focus"; }

# --- the start picture, then the demo: a key it ignores says so -------------
start
park
shot
keep 1-start
cp "$work/win.png" "$work/start.png"
menu_entry Down Down Down # ★K☆K★, 开始游戏, 开始演示
focus
wait_for 20 shows "$work/start.png" "$whole" || { keep 2-demo; fail "the demo does not start on the start picture"; }
keep 2-demo
xdotool key Tab
wait_for 30 shows_not "$work/start.png" "$band" || { keep 3-note; fail "Tab in the demo said nothing"; }
keep 3-note
same "$work/win.png" "$work/start.png" "$below_band" || fail "the note covers more than the band's place"
same "$work/win.png" "$work/start.png" "$corner" || fail "the note covers the drag corner"
wait_for 60 shows "$work/start.png" "$whole" || { keep 3-note-gone; fail "the note does not go"; }
# The demo plays on: a click is its first line.
xdotool mousemove $((wx + 115)) $((wy + 140)) click 1
wait_for 30 shows_not "$work/start.png" "$whole" || fail "the demo's first step did not play"
keep 4-demo-step

# --- a layout key ends the demo; the band keeps the corner free ---------------
xdotool key n
wait_for 30 shows_not "$work/start.png" "$band" || { keep 5-layout; fail "N showed no band"; }
keep 5-layout
cp "$work/win.png" "$work/layout2.png"
same "$work/win.png" "$work/start.png" "$corner" || fail "the band covers the drag corner"
xdotool mousemove $((wx + 100)) $((wy + 150))
sleep 0.2
board_cursor=$("$probe") || fail "cursor_probe failed"
in_corner() { [ "$("$probe")" != "$board_cursor" ]; }
xdotool mousemove $((wx + 7)) $((wy + 7))
wait_for 30 in_corner || fail "no other cursor over the drag corner ($board_cursor)"
corner_cursor=$("$probe")
echo "cursor over the board: $board_cursor; over the corner: $corner_cursor"
xdotool mousemove $((wx + 16)) $((wy + 7))
back_to_board() { [ "$("$probe")" = "$board_cursor" ]; }
wait_for 30 back_to_board || fail "the corner's cursor stays beside the corner"
# A drag from the corner still moves the window, and nothing on the board.
old_x=$wx
old_y=$wy
xdotool mousemove $((wx + 5)) $((wy + 5)) mousedown 1
xdotool mousemove $((wx + 8)) $((wy + 8))
sleep 0.2 # give the window manager the pointer grab of its move
for step in 10 20 30 40; do
  xdotool mousemove $((old_x + 8 + step)) $((old_y + 8 + step))
  sleep 0.05
done
moved() { geometry; [ "$wx" != "$old_x" ] || [ "$wy" != "$old_y" ]; }
wait_for 50 moved || { xdotool mouseup 1; fail "the corner drag did not move the window"; }
xdotool mouseup 1
park
settled() { local px=$wx py=$wy; sleep 0.1; geometry; [ "$px" = "$wx" ] && [ "$py" = "$wy" ]; }
wait_for 50 settled || fail "the window does not come to rest"
wait_for 20 shows "$work/layout2.png" "$whole" || { keep 6-dragged; fail "the drag changed the picture"; }
keep 6-dragged

# --- layout 2 solved with a hint: a record with help, in the band ----------
focus
xdotool key h
wait_for 30 shows_not "$work/layout2.png" "$whole" || fail "H showed no hint"
keep 7-hint
"$prog" --solve 2 >"$work/solution" || fail "quarrow --solve 2 failed"
# The anchors of layout 2: the first cell of each block in reading order.
declare -A col row
r=0
while read -r a b c d; do
  cells=("$a" "$b" "$c" "$d")
  for c in 0 1 2 3; do
    n=${cells[$c]}
    if [ "$n" != . ] && [ -z "${col[$n]:-}" ]; then col[$n]=$c; row[$n]=$r; fi
  done
  r=$((r + 1))
done < <("$prog" --layouts | sed -n '9,13p')
changed() { shot; ! same "$work/win.png" "$work/before-move.png" "$whole"; }
move=0
while read -r p c r; do
  move=$((move + 1))
  shot
  cp "$work/win.png" "$work/before-move.png"
  xdotool mousemove $((wx + 40 + 50 * col[$p])) $((wy + 40 + 50 * row[$p])) mousedown 1 \
    mousemove $((wx + 40 + 50 * c)) $((wy + 40 + 50 * r)) mouseup 1
  col[$p]=$c
  row[$p]=$r
  if ! popup_open; then
    wait_for 30 changed || { keep 8-stuck; fail "move $move (block $p to $c,$r) not shown"; }
  fi
done <"$work/solution"
park
wait_for 50 popup_open || { shot; keep 8-no-win; fail "the solution did not win"; }
box=$(xdotool search --onlyvisible --pid "$pid" | grep -vx "$wid" | head -n1)
xdotool windowactivate --sync "$box"
xdotool key Return
wait_for 50 no_popup || fail "the win box did not close"
# The layout set out afresh, once the box has gone from the screen.
wait_for 50 shows "$work/layout2.png" "$below_band" || { keep 9-record; fail "layout 2 is not set out again"; }
shows_not "$work/layout2.png" "$band" || { keep 9-record; fail "the band shows no record"; }
keep 9-record
conf=$XDG_CONFIG_HOME/Kelvane/Quarrow.conf
section() { awk -v want="[$1]" '/^\[/ { s = $0; next } s == want' "$conf"; }
section records | grep -q "=$move\$" || fail "no record with help of $move moves in $conf: $(cat "$conf")"
[ -z "$(section records-unaided)" ] || fail "a solve with a hint was kept as one without: $(cat "$conf")"
section last | grep -q "^layout=" || fail "the layout played last is not in $conf: $(cat "$conf")"

# --- the next start: the start picture, and L goes back to layout 2 --------
menu_entry Up # from no active entry, Up wraps round to the last: 结束游戏
wait_for 100 ended || fail "结束游戏 did not end the program"
wait "$pid" || fail "the program ended with status $?"
start
park
wait_for 30 shows "$work/start.png" "$whole" || { keep 10-restart; fail "the next start is not the start picture"; }
keep 10-restart
focus
xdotool key l
wait_for 30 shows "$work/layout2.png" "$below_band" || { keep 11-back; fail "L did not set out layout 2"; }
shows_not "$work/layout2.png" "$band" || fail "the band after L shows no record"
keep 11-back
menu_entry Up
wait_for 100 ended || fail "结束游戏 did not end the program"
pid=
echo PASS
