#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quarrow --solve, --help and --version answer on standard output without a
# window system: run with no display and the xcb platform, where opening a
# window would fail.
#
# Usage: cli_test.sh QUARROW_BINARY
set -euo pipefail
prog=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prog" "$@"; }

run --solve >"$tmp/out" 2>"$tmp/err" || fail "--solve exited $?: $(cat "$tmp/err")"
lines=$(wc -l <"$tmp/out")
# The fewest single-cell moves from the start layout (the solver's tests check
# that against a search of their own).
[ "$lines" = 116 ] || fail "--solve printed $lines lines, not 116"
if grep -vxE '[0-9] [0-4] [0-4]' "$tmp/out" >"$tmp/bad"; then
  fail "--solve printed lines not of the form 'block column row': $(head -3 "$tmp/bad")"
fi
[ "$(tail -n1 "$tmp/out")" = "1 1 3" ] || fail "the last move does not bring the big block to (1, 3)"

run --version >"$tmp/out" || fail "--version exited $?"
grep -qx 'Quarrow 1.0.0.0' "$tmp/out" || fail "--version printed '$(cat "$tmp/out")'"
run --help >"$tmp/out" || fail "--help exited $?"
grep -q -- '--solve' "$tmp/out" || fail "--help does not list --solve"
grep -q -- '--version' "$tmp/out" || fail "--help does not list --version"
if run --solve --no-such-option >"$tmp/out" 2>"$tmp/err"; then
  fail "an unknown option was accepted"
fi
grep -q 'no-such-option' "$tmp/err" || fail "an unknown option is not named: $(cat "$tmp/err")"
echo PASS
