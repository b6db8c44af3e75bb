#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One version everywhere: every man page's header and every metainfo's newest
# release name the build's version (the programs' --version is checked by the
# command-line table, the package's by packaging_deb).
# Usage: version_test.sh PACKAGING_DIR VERSION
set -euo pipefail
packaging=$1
version=$2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
for page in "$packaging"/man/*.6; do
  # .TH NAME SECTION DATE "Product VERSION" MANUAL
  th=$(grep -m1 '^\.TH ' "$page")
  product=$(grep -o '"[^"]*"' <<<"$th" | sed -n 2p)
  [ "${product##* }" = "$version\"" ] ||
    fail "$(basename "$page"): '$th' does not name version $version"
done
for info in "$packaging"/*.metainfo.xml; do
  newest=$(grep -m1 -o '<release version="[^"]*"' "$info" | sed 's/.*"\(.*\)"/\1/')
  [ "$newest" = "$version" ] || fail "$(basename "$info"): newest release '$newest', not $version"
done
[ "$failures" -eq 0 ] || exit 1
echo "man pages and metainfo: version $version"
