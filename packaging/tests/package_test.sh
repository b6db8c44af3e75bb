#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of this build with cpack, checks its control fields
# and file list, extracts it (nothing is installed on the system) and starts
# each game from the extracted files the way its desktop entry says, under a
# private X server.
# Usage: package_test.sh BUILD_DIR GAMES [GAMESDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$1
games=${2:-}
gamesdir=${3:-games}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

deb=$(bash "$here/build_deb.sh" "$build" "$tmp/out")

version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$(dpkg-deb -f "$deb" Package)" = pellory-quarrow ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
[ "$(basename "$deb")" = "pellory-quarrow_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
expect_dep() {
  grep -qE "(^|, )$1( |,|$)" <<<"$depends" || fail "Depends lacks $1"
}
expect_dep libc6
if [[ ",$games," == *,pellory,* ]]; then
  for d in libsdl2-2.0-0 libsdl2-ttf-2.0-0 fonts-dejavu-core; do expect_dep "$d"; done
fi
if [[ ",$games," == *,quarrow,* ]]; then
  for d in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-wqy-microhei; do expect_dep "$d"; done
fi

# Every file under /usr, none under /usr/local or elsewhere.
dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/files"
stray=$(grep -vE '^\./(usr/.*)?$' "$tmp/files"; grep -E '^\./usr/local/' "$tmp/files") || true
[ -z "$stray" ] || fail "files outside /usr: $stray"

dpkg-deb -x "$deb" "$tmp/root"
# The package's programs are stripped (cpack), and with them the compiler's notes.
PQ_EXPECT_STRIPPED=1 bash "$here/check_tree.sh" "$tmp/root" /usr "$games" "$gamesdir"

# The map tool draws the installed level with its tiles from the package
# alone: the pictures are the game's own, built into the program.
if [[ ",$games," == *,pellory-map,* && ",$games," == *,pellory,* ]]; then
  "$tmp/root/usr/$gamesdir/pellory-map" render --no-lines "$tmp/root/usr/share/games/pellory/123.map" \
    "$tmp/level.ppm" >/dev/null || fail "pellory-map render of the installed level failed"
  # Sky alone (no tiles) is a gradient of some 50 colours; the tiles bring
  # thousands.
  colours=$(identify -format '%k' "$tmp/level.ppm")
  [ "$colours" -gt 1000 ] || fail "pellory-map render drew no tiles ($colours colours)"
  echo "pellory-map render: the installed level with its tiles ($colours colours)"
fi

"$source_dir/scripts/with-xvfb" bash "$here/launch_test.sh" "$tmp/root" /usr "$games" "$gamesdir"
# The installed programs' command lines, typed anywhere, with the package's
# version.
if [[ ",$games," == *,pellory,*pellory-edit,*pellory-map,* ]]; then
  "$source_dir/scripts/with-xvfb" bash "$here/command_line_test.sh" "$version" "$tmp/root/usr/$gamesdir"
fi
