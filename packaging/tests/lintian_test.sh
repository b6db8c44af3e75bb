#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's package checker on the package of this build: fails on any error.
# Warnings and the rest are printed for the log; the ones that remain and why
# are listed in HACKING.md. What lintian judges here (file places, control
# fields, copyright, changelog, man pages, desktop entries) is the same for a
# Release and a sanitized build; only Depends differs (the sanitizer
# runtimes), which lintian does not judge.
# Usage: lintian_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

deb=$(bash "$here/build_deb.sh" "$build" "$tmp/out")
# lintian only advises against root ("not recommended"); it checks the same.
rc=0
lintian --display-level '>=pedantic' --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || rc=$?
grep -v 'running with root privileges is not recommended' "$tmp/lintian.log" || true
if grep -q '^E: ' "$tmp/lintian.log" || [ "$rc" -ne 0 ]; then
  echo "FAIL: lintian reports errors (status $rc) on $(basename "$deb")" >&2
  exit 1
fi
echo "lintian: no error on $(basename "$deb")"
