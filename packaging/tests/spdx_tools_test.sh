#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The license-line check and scripts/add-spdx on a small scratch repository:
# the check names exactly the tracked source files without the line (data,
# fuzz seeds and untracked files are not its business), add-spdx puts the line
# where each kind of file can take it without breaking (below #! and a Python
# coding line), keeps scripts executable and touches nothing else, the check
# then passes, and a second add-spdx changes nothing.
# Usage: spdx_tools_test.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/spdx_check.sh
add=$here/../../scripts/add-spdx
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
lic='SPDX-License-Identifier: GPL-3.0-or-later'

repo=$tmp/repo
mkdir -p "$repo/src" "$repo/fuzz/corpus" "$repo/art"
cd "$repo"
git init -q .
printf 'int main() {}\n' >src/main.cpp
printf '#pragma once\n// %s\n' "$lic" >src/done.h # already carries it
printf '#!/usr/bin/env python3\n# -*- coding: utf-8 -*-\nprint(1)\n' >tool.py
printf '#!/bin/sh\necho run\n' >run
chmod 755 run
printf 'project(x)\n' >CMakeLists.txt
: >empty.cmake
printf '#!not a script\n' >fuzz/corpus/seed # a seed may start with anything
printf '1 2 3 4 5 6 7\n' >art/level.txt
printf '\x89PNG\r\n' >art/pic.png
git add .
printf 'int x;\n' >src/untracked.cpp

out=$(bash "$check" "$repo" 2>&1) && fail "the check passed with files lacking the line"
listed=$(bash "$check" --list "$repo" | sort)
want=$(printf '%s\n' CMakeLists.txt empty.cmake run src/main.cpp tool.py | sort)
[ "$listed" = "$want" ] || fail "the check listed:
$listed
expected:
$want"
grep -q "5 file(s)" <<<"$out" || fail "the check's summary: $out"

data_before=$(md5sum fuzz/corpus/seed art/level.txt art/pic.png src/done.h src/untracked.cpp)
bash "$add" "$repo" >/dev/null
expect_lines() { # file first-lines...
  local f=$1
  shift
  local got want
  got=$(head -n $# "$f")
  want=$(printf '%s\n' "$@")
  [ "$got" = "$want" ] || fail "$f begins
$got
expected
$want"
}
expect_lines src/main.cpp "// $lic" 'int main() {}'
expect_lines tool.py '#!/usr/bin/env python3' '# -*- coding: utf-8 -*-' "# $lic" 'print(1)'
expect_lines run '#!/bin/sh' "# $lic" 'echo run'
expect_lines CMakeLists.txt "# $lic" 'project(x)'
expect_lines empty.cmake "# $lic"
[ -x run ] || fail "add-spdx left the script not executable"
[ "$(md5sum fuzz/corpus/seed art/level.txt art/pic.png src/done.h src/untracked.cpp)" = "$data_before" ] ||
  fail "add-spdx changed a file that is not a tracked source file without the line"

bash "$check" "$repo" >/dev/null || fail "the check fails after add-spdx"
sums=$(git ls-files -z | xargs -0 md5sum)
bash "$add" "$repo" >/dev/null
[ "$(git ls-files -z | xargs -0 md5sum)" = "$sums" ] || fail "a second add-spdx changed files"
echo "spdx check and add-spdx: as expected"
