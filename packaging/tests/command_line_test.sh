#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every program's command line, as a table: --help and --version answer on
# standard output with status 0 and the build's version; an unknown option,
# a missing or bad value and an extra argument are usage errors on standard
# error with status 2, and nothing on standard output. Each case runs twice:
# without any display, and with one (run this under scripts/with-xvfb; the
# cases with a display are skipped, and said so, when DISPLAY is unset).
# Usage: command_line_test.sh VERSION GAMESDIR_OR_PROGRAMS...
#   each further argument a program file (pellory, pellory-edit, pellory-map)
#   or a directory holding them.
set -uo pipefail
version=$1
shift
declare -A path
for a in "$@"; do
  for p in pellory pellory-edit pellory-map; do
    if [ -d "$a" ] && [ -x "$a/$p" ]; then path[$p]=$(realpath "$a/$p"); fi
    if [ -f "$a" ] && [ "$(basename "$a")" = "$p" ]; then path[$p]=$(realpath "$a"); fi
  done
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The programs' settings (the editor's recent files, Quarrow's records) go to
# this run's own folder, never the user's or another test's.
export XDG_CONFIG_HOME=$tmp/config
display=${DISPLAY:-}
failures=0
cases=0

# row STATUS STDOUT STDERR PROGRAM ARGS...: STDOUT and STDERR are extended
# regular expressions the output must match, or "" for no output at all.
# With modes=none before it, a row runs without a display only.
row() {
  local want=$1 out=$2 err=$3 prog=$4
  shift 4
  if [ -z "${path[$prog]:-}" ]; then
    echo "FAIL: no program $prog given" >&2
    failures=$((failures + 1))
    return
  fi
  local mode
  for mode in ${modes:-none display}; do
    local -a env=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u QT_QPA_PLATFORM)
    if [ "$mode" = display ]; then
      [ -n "$display" ] || continue
      env+=(DISPLAY="$display" SDL_VIDEODRIVER=x11 QT_QPA_PLATFORM=xcb)
    fi
    cases=$((cases + 1))
    local rc=0
    (cd "$tmp" && timeout 60 "${env[@]}" "${path[$prog]}" "$@") >"$tmp/out" 2>"$tmp/err" || rc=$?
    local what="$prog $* ($mode)" bad=
    [ "$rc" -eq "$want" ] || bad+=" status $rc, expected $want;"
    if [ -z "$out" ]; then
      [ ! -s "$tmp/out" ] || bad+=" stdout not empty;"
    else
      grep -qE -- "$out" "$tmp/out" || bad+=" stdout lacks /$out/;"
    fi
    if [ -z "$err" ]; then
      [ ! -s "$tmp/err" ] || bad+=" stderr not empty;"
    else
      grep -qE -- "$err" "$tmp/err" || bad+=" stderr lacks /$err/;"
    fi
    if [ -n "$bad" ]; then
      echo "FAIL: $what:$bad" >&2
      sed 's/^/  stdout: /' "$tmp/out" | head -5 >&2
      sed 's/^/  stderr: /' "$tmp/err" | head -5 >&2
      failures=$((failures + 1))
    fi
    # A usage error or an answer starts nothing: no window, no file.
    if [ -n "$(ls -A "$tmp" | grep -vxE 'out|err')" ]; then
      echo "FAIL: $what left files: $(ls -A "$tmp")" >&2
      failures=$((failures + 1))
      find "$tmp" -mindepth 1 ! -name out ! -name err -exec rm -rf {} +
    fi
  done
}

# A named pipe nothing writes to: reading or writing it would wait for good.
# Beside the working directory, which must stay empty.
pipes=$(mktemp -d)
trap 'rm -rf "$tmp" "$pipes"' EXIT
mkfifo "$pipes/pipe"
v=${version//./\\.}
#   status stdout                     stderr                                      program       arguments
row 0 "^Usage: pellory \[--start X,Y\] \[--replay FILE\] \[--mute\] \[MAP\]" "" pellory --help
row 0 "^Usage: pellory "              ""                                          pellory       -h
row 0 "^pellory $v\$"                 ""                                          pellory       --version
row 2 ""                              "^pellory: unknown option '--bogus'"        pellory       --bogus
row 2 ""                              "unknown option '-x'"                       pellory       a.map -x
row 2 ""                              "only one map"                              pellory       a.map b.map
row 2 ""                              "needs a value"                             pellory       --start
row 2 ""                              "two whole numbers"                         pellory       --start 1,2,3 a.map
row 2 ""                              "two whole numbers"                         pellory       --start=2147483648,0
row 2 ""                              "two whole numbers"                         pellory       --start x,y
row 2 ""                              "'--replay' needs a file"                   pellory       --replay
row 2 ""                              "^pellory: cannot replay /nonexistent/w: no such file or folder" pellory --replay /nonexistent/w a.map
row 2 ""                              "cannot replay /: it is a folder"           pellory       --replay / a.map
row 2 ""                              "takes no map and no --start"               pellory       --journey a.map
row 2 ""                              "^pellory: --level needs --journey"         pellory       --level 1
row 2 ""                              "a level number from 1 to 99"               pellory       --journey --level 100
row 2 ""                              "needs --level N"                           pellory       --journey --replay k
row 0 "^Usage: pellory-edit \[options\] \[MAP\]" ""                               pellory-edit  --help
row 0 "^pellory-edit $v\$"            ""                                          pellory-edit  --version
row 2 ""                              "^pellory-edit: Unknown option 'bogus'"     pellory-edit  --bogus
row 2 ""                              "only one map"                              pellory-edit  a.map b.map
row 0 "^pellory-edit $v\$"            ""                                          pellory-edit  -platform offscreen --version
row 2 ""                              "^pellory-edit: only one map"               pellory-edit  -platform offscreen a.map -style=Fusion b.map
modes=none row 1 "" "^pellory-edit: needs a display to open its window \(DISPLAY is not set\)" pellory-edit
row 0 "^usage: pellory-map build"     ""                                          pellory-map   --help
row 0 "^pellory-map $v\$"             ""                                          pellory-map   --version
row 2 ""                              "^pellory-map: no command given"            pellory-map
row 2 ""                              "^pellory-map: unknown option '--bogus'"    pellory-map   --bogus
row 2 ""                              "unknown option '--bogus'"                  pellory-map   check a.map --bogus
row 2 ""                              "no command takes"                          pellory-map   check a.map b.map
row 2 ""                              "no command takes"                          pellory-map   dump
row 2 ""                              "no command takes"                          pellory-map   frobnicate a.map
row 2 ""                              "needs a map and a picture"                 pellory-map   render a.map
row 2 ""                              "unknown option '--art'"                    pellory-map   render a.map out.ppm --art dir
row 1 ""                              "^pellory-map: $pipes/pipe: cannot read it: it is a named pipe, not a regular file$" pellory-map build "$pipes/pipe" o.map
row 1 ""                              "^pellory-map: cannot write $pipes/pipe: it exists already \(--force replaces it\)$" pellory-map new "$pipes/pipe"
row 1 ""                              "^pellory-map: cannot write /nonexistent/o.map: the folder /nonexistent does not exist$" pellory-map new /nonexistent/o.map
row 2 ""                              "unknown option '--bogus'"                  pellory-map   render a.map out.ppm --bogus
row 2 ""                              "'--version' takes no arguments"            pellory-map   --version extra
row 0 "reach <map> \[--from X,Y\] \[--why LINE\] \[--route-to-exit FILE\]" ""                             pellory-map   --help
row 2 ""                              "--why wants a line number, not 'x'"        pellory-map   reach a.map --why x
row 1 ""                              "^pellory-map: /nonexistent/a.map: "        pellory-map   level /nonexistent/a.map
row 2 ""                              "takes no --from"                           pellory-map   reach a.map --from 1,2 --route-to-exit r
row 2 ""                              "takes no --why"                            pellory-map   reach a.map --why 3 --route-to-exit r

[ -n "$display" ] || echo "note: DISPLAY is unset; the cases with a display were skipped"
[ "$failures" -eq 0 ] || { echo "$failures of $cases command-line cases failed" >&2; exit 1; }
echo "command lines: $cases cases as expected"
