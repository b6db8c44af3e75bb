#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lists every git-tracked source, build and script file (C and C++, CMake,
# shell, Python, anything starting with #!) that lacks the project's license
# line, `SPDX-License-Identifier: GPL-3.0-or-later`, in its first five lines,
# and fails if there is one. Data is not looked at: pictures, maps, level and
# demo texts, fuzz seeds. scripts/add-spdx adds the missing lines.
# Usage: spdx_check.sh [--list] [REPO]   (REPO: this checkout by default;
#        --list prints the files and exits 0, for scripts/add-spdx)
set -euo pipefail
list_only=0
if [ "${1:-}" = --list ]; then
  list_only=1
  shift
fi
repo=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
if ! git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "spdx_check: $repo is not a git checkout; nothing to check" >&2
  exit 77
fi
license='SPDX-License-Identifier: GPL-3.0-or-later'

is_source() {
  case $1 in
    fuzz/corpus/* | */fuzz/corpus/*) return 1 ;;
    *.cpp | *.cc | *.cxx | *.c | *.h | *.hpp | *.cmake | *.sh | *.py | CMakeLists.txt | */CMakeLists.txt) return 0 ;;
  esac
  # An executable script without an extension (scripts/test, .ci/run).
  [ "$(head -c 2 "$repo/$1" 2>/dev/null | tr -d '\0')" = '#!' ]
}

missing=()
while IFS= read -r -d '' file; do
  [ -f "$repo/$file" ] || continue # deleted in the work tree
  is_source "$file" || continue
  head -n 5 "$repo/$file" | grep -qF "$license" || missing+=("$file")
done < <(git -C "$repo" ls-files -z)

if [ "$list_only" -eq 1 ]; then
  [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
  exit 0
fi
if [ ${#missing[@]} -gt 0 ]; then
  printf '%s\n' "${missing[@]}"
  echo "FAIL: ${#missing[@]} file(s) without '$license' in their first lines; scripts/add-spdx adds it" >&2
  exit 1
fi
echo "every source file carries '$license'"
