#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's package checker on the package of this build: fails on any error,
# and on any warning but those accepted below, each of which HACKING.md lists
# with its reason (none at present). The rest (information, pedantic) is
# printed for the log. What lintian judges here (file places, control
# fields, copyright, changelog, man pages, desktop entries) is the same for a
# Release and a sanitized build; only Depends differs (the sanitizer
# runtimes), which lintian does not judge.
# Usage: lintian_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Warning tags that may stay; keep HACKING.md's list in step.
accepted_warnings=()

deb=$(bash "$here/build_deb.sh" "$build" "$tmp/out")
# lintian only advises against root ("not recommended"); it checks the same.
rc=0
lintian --display-level '>=pedantic' --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || rc=$?
grep -v 'running with root privileges is not recommended' "$tmp/lintian.log" || true
if grep -q '^E: ' "$tmp/lintian.log" || [ "$rc" -ne 0 ]; then
  echo "FAIL: lintian reports errors (status $rc) on $(basename "$deb")" >&2
  exit 1
fi
# "W: package: tag [details]"
unexpected=$(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$tmp/lintian.log" | sort -u |
  grep -vxF -f <(printf '%s\n' "${accepted_warnings[@]}" "") || true)
if [ -n "$unexpected" ]; then
  echo "FAIL: lintian warns: $unexpected (fix it, or accept it in lintian_test.sh with its reason in HACKING.md)" >&2
  exit 1
fi
echo "lintian: no error, no unexplained warning on $(basename "$deb")"
