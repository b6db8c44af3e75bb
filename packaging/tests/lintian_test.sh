#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's package checker on the package of this build, at information level
# (lintian --display-info): fails on any error, warning or information tag
# but those accepted below, each of which docs/packaging.md lists with its
# reason, and those the package overrides itself. Pedantic tags are printed
# for the log. The package of an optimised
# build is hardened as Debian's are (HARDENED=ON) and must show no tag at all;
# the sanitized test build is not hardened (its checks overlap and
# fortification needs the optimiser), so there the hardening tags are
# expected. Everything else lintian judges (file places, control fields,
# copyright, changelog, man pages, desktop entries, sections) is the same
# for both.
# Usage: lintian_test.sh BUILD_DIR HARDENED
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
hardened=${2:-ON}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Tags that may stay, each a tag or a tag with the start of its details;
# keep docs/packaging.md's list in step.
# The package's own overrides (packaging/lintian-overrides) take the misread
# pieces of merged strings; a build whose compiler merged none leaves that
# override unused.
accepted=(
  "unused-override spelling-error-in-binary"
)
if [ "$hardened" != ON ]; then
  accepted+=(hardening-no-bindnow hardening-no-fortify-functions hardening-no-pie
             hardening-no-relro hardening-no-stackprotector)
fi

deb=$(bash "$here/build_deb.sh" "$build" "$tmp/out")
# lintian only advises against root ("not recommended"); it checks the same.
rc=0
lintian --display-info --display-level '>=pedantic' --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || rc=$?
grep -v 'running with root privileges is not recommended' "$tmp/lintian.log" || true
if grep -q '^E: ' "$tmp/lintian.log" || [ "$rc" -ne 0 ]; then
  echo "FAIL: lintian reports errors (status $rc) on $(basename "$deb")" >&2
  exit 1
fi
# "W: package: tag [details]", "I: package: tag [details]": each one must be
# an accepted tag, or begin with an accepted tag and details.
unexpected=
while IFS= read -r found; do
  ok=
  for a in "${accepted[@]}"; do
    if [ "$found" = "$a" ] || [[ $found == "$a "* ]] || [[ $a == *" "* && $found == "$a"* ]]; then
      ok=1
      break
    fi
  done
  [ -n "$ok" ] || unexpected+="${unexpected:+; }$found"
done < <(sed -n 's/^[WI]: [^:]*: //p' "$tmp/lintian.log" | sort -u)
if [ -n "$unexpected" ]; then
  echo "FAIL: lintian warns or informs: $unexpected (fix it, or accept it in lintian_test.sh with its reason in docs/packaging.md)" >&2
  exit 1
fi
echo "lintian --display-info: nothing unexplained on $(basename "$deb") (hardened: $hardened)"
