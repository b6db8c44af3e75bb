#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quarrow's command line without a window system: run with no display and the
# xcb platform, where opening a window fails (with a word and status 1). Every case is a row of the
# table: the arguments, the exit status, and a pattern that standard output
# (or, for an error, standard error) must match.
#
# Usage: cli_test.sh QUARROW_BINARY
set -euo pipefail
prog=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prog" "$@"; }

count=$(run --layouts | grep -cE '^[0-9]+ [^ ]+$')
last=$count
over=$((count + 1))

# args | status | where | extended regex that must match somewhere
cases=(
  "--version|0|out|^Quarrow 1\.0\.0$"
  "--help|0|out|^Usage: quarrow \\[options\\]"
  "--help|0|out|--solve"
  "--help|0|out|--layouts"
  "--help|0|out|--version"
  "--help-all|0|out|--layouts"
  "--layouts|0|out|^1 经典开局$"
  "--solve|0|out|^1 1 3$"
  "--solve 1|0|out|^[0-9] [0-4] [0-4]$"
  "--solve $last|0|out|^1 1 3$"
  "--bogus|2|err|bogus"
  "--solve --bogus|2|err|bogus"
  "extra|2|err|unexpected argument 'extra'"
  "--layouts extra|2|err|unexpected argument 'extra'"
  "--solve 0|2|err|no layout '0'"
  "--solve $over|2|err|no layout '$over'"
  "--solve x|2|err|no layout 'x'"
  "--solve -1|2|err|^quarrow: no layout '-1': the layouts are 1 to"
  "-1|2|err|unexpected argument '-1'"
  "|1|err|^quarrow: the puzzle window needs a display, and none could be opened \\(DISPLAY is not set\\)"
  "--solve 1 2|2|err|one layout number"
  "--solve --layouts|2|err|exclude"
)
for row in "${cases[@]}"; do
  IFS='|' read -r args want where pattern <<<"$row"
  # shellcheck disable=SC2086 # the arguments are words
  set +e
  run $args >"$tmp/out" 2>"$tmp/err"
  got=$?
  set -e
  [ "$got" = "$want" ] || fail "quarrow $args exited $got, not $want: $(head -3 "$tmp/err")"
  if [ -n "$pattern" ] && ! grep -qE -- "$pattern" "$tmp/$where"; then
    fail "quarrow $args: std$where does not match '$pattern': $(head -5 "$tmp/$where")"
  fi
  if [ "$want" = 2 ]; then
    [ ! -s "$tmp/out" ] || fail "quarrow $args printed to stdout on a usage error"
    grep -q -- "--help" "$tmp/err" || fail "quarrow $args: the usage error names no --help"
  fi
done

# A display that is named but not there is no display either: a word and
# status 1, not Qt's abort.
set +e
env DISPLAY=:"$((RANDOM + 4000))" QT_QPA_PLATFORM=xcb "$prog" >"$tmp/out" 2>"$tmp/err"
got=$?
set -e
[ "$got" = 1 ] || fail "with an absent display, quarrow exited $got, not 1: $(tail -3 "$tmp/err")"
grep -q "needs a display, and none could be opened (DISPLAY is :" "$tmp/err" ||
  fail "with an absent display, quarrow said: $(tail -3 "$tmp/err")"

# With a display the words are read the same way, before any window opens:
# here the offscreen platform, on which a window would open and wait.
for args in "--bogus" "extra" "--solve 99"; do
  set +e
  # shellcheck disable=SC2086 # the arguments are words
  QT_QPA_PLATFORM=offscreen timeout 20 "$prog" $args >"$tmp/out" 2>"$tmp/err"
  got=$?
  set -e
  [ "$got" = 2 ] || fail "with a display, quarrow $args exited $got, not 2"
  grep -q -- "--help" "$tmp/err" || fail "with a display, quarrow $args: no usage error"
done

# --solve: the original's fewest moves (the solver's tests check the length
# against a search of their own), every line "block column row", the last one
# bringing the big block to the exit.
run --solve >"$tmp/out"
[ "$(wc -l <"$tmp/out")" = 116 ] || fail "--solve printed $(wc -l <"$tmp/out") lines, not 116"
if grep -vxE '[0-9] [0-4] [0-4]' "$tmp/out" >"$tmp/bad"; then
  fail "--solve printed lines not of the form 'block column row': $(head -3 "$tmp/bad")"
fi
[ "$(tail -n1 "$tmp/out")" = "1 1 3" ] || fail "the last move does not bring the big block to (1, 3)"

# --layouts: "N NAME", five rows of four cells, a blank line between layouts;
# the first is the original, numbered as the rules number the blocks.
run --layouts >"$tmp/out"
awk -v n="$count" '
  BEGIN { want = 1; line = 0 }
  { line++ }
  (line - 1) % 7 == 0 { if ($0 !~ "^" want " [^ ]+$") { print "header " line ": " $0; bad = 1 } want++; next }
  (line - 1) % 7 == 6 { if ($0 != "") { print "separator " line ": " $0; bad = 1 } next }
  { if ($0 !~ /^[0-9.] [0-9.] [0-9.] [0-9.]$/) { print "row " line ": " $0; bad = 1 } }
  END { if (line != 7 * n - 1) { print line " lines for " n " layouts"; bad = 1 } exit bad }
' "$tmp/out" || fail "--layouts is not in its form"
[ "$(sed -n 2,6p "$tmp/out" | tr '\n' '/')" = "2 1 1 3/2 1 1 3/4 6 6 5/4 8 9 5/7 . . 0/" ] ||
  fail "--layouts does not begin with the original: $(sed -n 1,6p "$tmp/out")"
[ "$count" -ge 12 ] || fail "only $count layouts"
echo PASS
