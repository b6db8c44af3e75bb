#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts each game from an extracted package as its desktop entry says (Exec=
# found on PATH in the tree's games directory, as Debian's PATH has /usr/games;
# working directory Path= inside the tree) on
# the current X display, waits for its window, checks that the window's class
# is the entry's StartupWMClass (how the desktop matches the window to the
# entry), and closes it again. Then, as a player typing in a terminal would:
# `pellory` started in an empty directory plays the installed level (drawn, no
# error box), and the level editor opens that level with File > Open Shipped
# Level.
# Usage (under scripts/with-xvfb): launch_test.sh ROOT PREFIX GAMES [GAMESDIR]
set -euo pipefail
root=$1
prefix=$2
IFS=, read -r -a games <<<"${3:-}"
gamesdir=${4:-games}
tmp=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
# The programs' settings (the editor's recent files, Quarrow's records) go to
# this run's own folder, never the user's or another test's.
export XDG_CONFIG_HOME=$tmp/config
fail() {
  echo "FAIL: $*" >&2
  import -window root "$PWD/packaging_deb_failure.png" 2>/dev/null &&
    echo "screen at the failure: $PWD/packaging_deb_failure.png" >&2
  [ -s "$tmp/game.log" ] && { echo "--- program output:" >&2; cat "$tmp/game.log" >&2; }
  exit 1
}
wait_for() { # seconds command...: polls every 0.2 s
  local tries=$(($1 * 5))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
entry_value() { sed -n "/^\[Desktop Entry\]/,/^\[/{s/^$2=//p}" "$1" | head -n1; }
window_class() { xprop -id "$1" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p'; }

# start ID: runs the entry's Exec in its Path (or a scratch directory) in the
# background; sets pid and entry.
start() {
  entry=$root$prefix/share/applications/$1.desktop
  local exec path
  exec=$(entry_value "$entry" Exec)
  path=$(entry_value "$entry" Path)
  [ -n "$exec" ] || fail "$entry has no Exec"
  local cwd=$tmp
  if [ -n "$path" ]; then
    cwd=$root$path
    [ -d "$cwd" ] || fail "$1: Path=$path does not exist in the package"
  fi
  # Exec= holds a bare command, perhaps with a field code for a file to open,
  # which a start from the menu leaves empty; split it like the desktop does.
  read -r -a argv <<<"${exec%% %[fFuU]}"
  (cd "$cwd" && PATH="$root$prefix/$gamesdir:$PATH" exec "${argv[@]}") >"$tmp/game.log" 2>&1 &
  pid=$!
}
# start_in DIR PROGRAM [ARGS...]: starts an installed program from the tree's
# games directory (on PATH) in DIR, in the background; sets pid.
start_in() {
  local cwd=$1
  shift
  (cd "$cwd" && PATH="$root$prefix/$gamesdir:$PATH" exec "$@") >"$tmp/game.log" 2>&1 &
  pid=$!
}
# A window named like Pellory's that is not its 640 x 480 one: the error box
# (which SDL shows from a child process, in a window xdotool's search skips).
error_box() {
  xwininfo -root -tree | grep -E '"Pellory": ' | grep -vq ' 640x480[+]'
}
# Pixels that are not black below the text display in a picture of the window.
lit_below_text() {
  convert "$1" -crop 640x400+0+80 +repage -fx 'r+g+b>0.05 ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}
# The game's window, if it has appeared; sets win.
find_window() { # name_regex width height
  local w
  for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    if xwininfo -id "$w" | grep -q "Width: $2\$" && xwininfo -id "$w" | grep -q "Height: $3\$"; then
      win=$w
      return 0
    fi
  done
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
  return 1
}
check_class() {
  local want got
  want=$(entry_value "$entry" StartupWMClass)
  got=$(window_class "$win")
  [ -n "$want" ] && [ "$got" = "$want" ] || fail "window class '$got', the entry says StartupWMClass=$want"
  klass=$got
}
ended() { ! kill -0 "$pid" 2>/dev/null; }

for game in "${games[@]}"; do
  case $game in
    pellory)
      # SDL's default renderer loads Mesa's swrast driver under Xvfb, which
      # leaks a few blocks and is unloaded before the leak check, so they
      # cannot be suppressed by name. The software renderer keeps that driver
      # out; what is tested here (the entry's Exec and Path, the window, its
      # class, a clean exit) does not depend on the renderer.
      export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
      start io.kelvane.Pellory
      wait_for 60 find_window '^Pellory$' 640 480 ||
        fail "no 640 x 480 Pellory window (an error box means 123.map was not in its working directory)"
      check_class
      # Esc ends the game; it must leave cleanly (the sanitizers check at exit).
      xdotool windowactivate --sync "$win" 2>/dev/null || true
      xdotool key Escape
      wait_for 30 ended || fail "Pellory did not end on Esc"
      rc=0
      wait "$pid" || rc=$?
      pid=
      [ "$rc" -eq 0 ] || fail "Pellory exited with status $rc"
      echo "Pellory: window shown from the package, class $klass, ended on Esc"

      # Typed in a terminal in a directory without a level: the installed one.
      mkdir "$tmp/empty"
      start_in "$tmp/empty" pellory
      wait_for 60 find_window '^Pellory$' 640 480 || fail "pellory from an empty directory: no window"
      xdotool windowactivate --sync "$win" 2>/dev/null || true
      # The level is drawn once the walker has landed and the frames run.
      shot=$PWD/packaging_deb_pellory_empty_dir.png
      drawn() { import -window "$win" "$shot" 2>/dev/null && [ "$(lit_below_text "$shot")" -gt 10000 ]; }
      wait_for 30 drawn || fail "pellory from an empty directory: no level drawn (see $shot)"
      ! error_box || fail "pellory from an empty directory shows an error box"
      grep -q 'cannot play' "$tmp/game.log" && fail "pellory from an empty directory: $(cat "$tmp/game.log")"
      [ -z "$(ls -A "$tmp/empty")" ] || fail "pellory wrote into its working directory: $(ls -A "$tmp/empty")"
      xdotool key Escape
      wait_for 30 ended || fail "Pellory did not end on Esc"
      rc=0
      wait "$pid" || rc=$?
      pid=
      [ "$rc" -eq 0 ] || fail "Pellory (empty directory) exited with status $rc"
      echo "Pellory: from an empty directory, the installed level drawn ($(lit_below_text "$shot") lit pixels), no error box"
      ;;
    quarrow)
      start io.kelvane.Quarrow
      wait_for 60 find_window '^Quarrow' 230 280 || fail "no 230 x 280 Quarrow window"
      check_class
      kill "$pid"
      wait_for 30 ended || fail "Quarrow did not end"
      wait "$pid" 2>/dev/null || true
      pid=
      echo "Quarrow: window shown from the package, class $klass"
      ;;
    pellory-edit)
      start io.kelvane.PelloryEdit
      wait_for 60 find_window 'Pellory Level Editor$' 1100 760 || fail "no Pellory Level Editor window"
      check_class
      # File > Open Shipped Level: the installed level in one step.
      xdotool windowactivate --sync "$win" 2>/dev/null || true
      windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
      before=$(windows)
      xdotool key alt+f
      menu_open() { [ "$(windows)" -gt "$before" ]; }
      wait_for 30 menu_open || fail "File menu did not open on Alt+F"
      xdotool key h
      shipped() { xdotool getwindowname "$win" | grep -q '^123\.map - Pellory Level Editor$'; }
      wait_for 30 shipped || fail "File > Open Shipped Level: the title is '$(xdotool getwindowname "$win")'"
      kill "$pid"
      wait_for 30 ended || fail "the level editor did not end"
      wait "$pid" 2>/dev/null || true
      pid=
      echo "Level editor: window shown from the package, class $klass, the shipped level opened from the File menu"
      ;;
  esac
done
