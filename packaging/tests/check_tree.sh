#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks an installed tree of the games: programs, Pellory's level, desktop
# entries, metainfo, icons in every size, man pages, copyright and changelog.
# The files lie under ROOT/PREFIX (ROOT is empty for a real install, the
# extraction directory for a package); the programs in PREFIX/GAMESDIR (games
# by default); the level in PREFIX/share/games/pellory, where Pellory's entry
# starts it. pellory-map is a program with a man page and no menu entry.
# Usage: check_tree.sh ROOT PREFIX GAMES [GAMESDIR]
#        (GAMES: comma-separated, e.g. pellory,quarrow,pellory-map)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packaging=$(cd "$here/.." && pwd)
root=$1
prefix=$2
IFS=, read -r -a games <<<"${3:-}"
gamesdir=${4:-games}
dir=$root$prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_file() { [ -f "$dir/$1" ] || fail "missing $prefix/$1"; }
# expect_gzip FILE SOURCE: FILE is SOURCE compressed as Debian compresses
# documentation (gzip -9n): the header holds no name and no time (flags and
# mtime zero, so the bytes are the same on every build) and says maximum
# compression; it unpacks to SOURCE exactly.
expect_gzip() {
  local f=$dir/$1 header
  [ -f "$f" ] || { fail "missing $prefix/$1"; return; }
  header=$(od -A n -t x1 -N 10 "$f" | tr -d ' \n')
  [[ $header == 1f8b08000000000002* ]] ||
    fail "$prefix/$1 is not compressed with gzip -9n (header $header)"
  gzip -dc "$f" | cmp -s - "$2" || fail "$prefix/$1 does not unpack to $2"
}
# The value of KEY in the [Desktop Entry] group of a desktop file.
entry_value() { sed -n "/^\[Desktop Entry\]/,/^\[/{s/^$2=//p}" "$1" | head -n1; }

[ ${#games[@]} -gt 0 ] || fail "no game to check"
for game in "${games[@]}"; do
  case $game in
    pellory) id=io.kelvane.Pellory ;;
    quarrow) id=io.kelvane.Quarrow ;;
    pellory-edit) id=io.kelvane.PelloryEdit ;;
    pellory-map) id= ;;
    *) fail "unknown game $game"; continue ;;
  esac
  program=$gamesdir/$game
  [ -x "$dir/$program" ] || fail "$prefix/$program missing or not executable"
  if [ "$gamesdir" != bin ] && [ -e "$dir/bin/$game" ]; then
    fail "$prefix/bin/$game: the programs belong in $prefix/$gamesdir"
  fi
  # An RPATH into the build tree would make the installed program load
  # whatever lies there now.
  if [ -f "$dir/$program" ] && readelf -d "$dir/$program" | grep -qE '\((RUN)?PATH\)'; then
    fail "$prefix/$program carries a run path: $(readelf -d "$dir/$program" | grep -E 'PATH')"
  fi
  # Debian drops the compiler's notes from packaged programs.
  if [ -f "$dir/$program" ] && [ "${PQ_EXPECT_STRIPPED:-0}" = 1 ] &&
    readelf -S -W "$dir/$program" | grep -qE ' \.comment | \.note '; then
    fail "$prefix/$program keeps a .comment or .note section"
  fi
  expect_gzip "share/man/man6/$game.6.gz" "$packaging/man/$game.6"
  [ -n "$id" ] || continue
  desktop=share/applications/$id.desktop
  expect_file "$desktop"
  expect_file "share/metainfo/$id.metainfo.xml"
  expect_file "share/icons/hicolor/scalable/apps/$id.svg"
  for s in 16 32 48 64 128 256; do
    png=share/icons/hicolor/${s}x${s}/apps/$id.png
    if [ -f "$dir/$png" ]; then
      got=$(identify -format '%m %wx%h' "$dir/$png" 2>&1) || true
      [ "$got" = "PNG ${s}x${s}" ] || fail "$png is not a ${s}x${s} PNG: $got"
    else
      fail "missing $prefix/$png"
    fi
  done
  [ -f "$dir/$desktop" ] || continue
  # The program, and at most a field code for the file it opens.
  exec_line=$(entry_value "$dir/$desktop" Exec)
  want_exec=$game
  # The game's menu entry opens its journey.
  [ "$game" = pellory ] && want_exec="pellory --journey"
  [ "${exec_line%% %[fFuU]}" = "$want_exec" ] || fail "$desktop: Exec is '$exec_line', not $want_exec"
  [ "$(entry_value "$dir/$desktop" Icon)" = "$id" ] || fail "$desktop: Icon is not $id"
  if [ "$game" = pellory ]; then
    expect_file share/games/pellory/123.map
    expect_file share/games/pellory/journey/01-meadow.map
    expect_file share/games/pellory/journey/01-meadow.level
    [ ! -e "$dir/share/pellory" ] || fail "$prefix/share/pellory: the level belongs in share/games/pellory"
    path=$(entry_value "$dir/$desktop" Path)
    [ "$path" = "$prefix/share/games/pellory" ] ||
      fail "$desktop: Path is '$path', the level is in $prefix/share/games/pellory"
  fi
done
expect_file share/doc/pellory-quarrow/README.md
expect_file share/doc/pellory-quarrow/copyright
if [ -f "$dir/share/doc/pellory-quarrow/copyright" ] &&
  ! cmp -s "$dir/share/doc/pellory-quarrow/copyright" "$packaging/copyright"; then
  fail "$prefix/share/doc/pellory-quarrow/copyright differs from packaging/copyright"
fi
expect_gzip share/doc/pellory-quarrow/changelog.gz "$packaging/changelog"

[ "$failures" -eq 0 ] || { echo "$failures problem(s) in the tree under $dir" >&2; exit 1; }
echo "tree under $dir: complete"
