#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The editor's desktop entry and metainfo validate, and an install into a
# scratch prefix carries the program, its entry, metainfo, icons and man page.
# Usage: install_test.sh BUILD_DIR PACKAGING_DIR
set -euo pipefail
build=$1
packaging=$2
id=io.kelvane.PelloryEdit
desktop-file-validate "$packaging/$id.desktop"
appstreamcli validate --no-net "$packaging/$id.metainfo.xml"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
[ -x "$prefix/games/pellory-edit" ] || fail "games/pellory-edit missing"
for f in "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg"; do
    [ -f "$prefix/$f" ] || fail "$f missing"
done
# The man page, compressed or not.
ls "$prefix"/share/man/man6/pellory-edit.6* >/dev/null 2>&1 || fail "man page missing"
for s in 16 32 48 64 128 256; do
    got=$(identify -format '%m %wx%h' "$prefix/share/icons/hicolor/${s}x${s}/apps/$id.png" 2>&1) ||
        true
    [ "$got" = "PNG ${s}x${s}" ] || fail "${s}x${s} icon: $got"
done
"$prefix/games/pellory-edit" --version | grep -q '^pellory-edit ' || fail "--version"
[ "$failures" -eq 0 ] || exit 1
echo "editor install complete under $prefix"
