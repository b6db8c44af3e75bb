#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` of the build into a temporary prefix, then the tree check
# and AppStream's own check of the installed metainfo, desktop entries and
# icons together.
# Usage: install_test.sh BUILD_DIR GAMES [GAMESDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
games=${2:-}
gamesdir=${3:-games}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

prefix=$tmp/usr
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
bash "$here/check_tree.sh" "" "$prefix" "$games" "$gamesdir"
if [[ ",$games," == *,pellory,* ]]; then
  cmp "$build/pellory/123.map" "$prefix/share/games/pellory/123.map" ||
    { echo "FAIL: the installed level differs from the built one" >&2; exit 1; }
fi
# validate-tree reads <root>/usr/share: the metainfo's desktop-id must name an
# installed entry, and the entry's icon must exist. It is given the io.kelvane
# components alone, so a file installed by another part of the build is judged
# by that part's own checks, not here.
own=$tmp/own/usr/share
mkdir -p "$own/applications" "$own/metainfo"
cp "$prefix"/share/applications/io.kelvane.*.desktop "$own/applications/"
cp "$prefix"/share/metainfo/io.kelvane.*.metainfo.xml "$own/metainfo/"
cp -r "$prefix/share/icons" "$own/"
appstreamcli validate-tree --no-net "$tmp/own"
