#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's Maintainer field as a packager sets it: a "Name <address>"
# given with -DCPACK_DEBIAN_PACKAGE_MAINTAINER reaches the built package, and
# values Debian's tools cannot read as one named address stop the configuration
# with a message instead of ending up in a package. A configuration without
# the games keeps this quick.
# Usage: maintainer_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
configure() { # maintainer
  cmake -S "$source_dir" -B "$tmp/build" -G Ninja -DBUILD_PELLORY=OFF -DBUILD_QUARROW=OFF \
    -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF -DCPACK_DEBIAN_PACKAGE_MAINTAINER="$1" \
    >"$tmp/configure.log" 2>&1
}

good='A. Packager <packager@example.org>'
configure "$good" || { cat "$tmp/configure.log" >&2; fail "configure with Maintainer '$good'"; }
deb=$(bash "$(dirname "$0")/build_deb.sh" "$tmp/build" "$tmp/out")
got=$(dpkg-deb -f "$deb" Maintainer)
[ "$got" = "$good" ] || fail "the package's Maintainer is '$got', configured '$good'"

bad=(
  'Kelvane'                                    # no address
  '<packager@example.org>'                     # no name
  'A Packager packager@example.org'            # address not in <>
  'A Packager <packager.example.org>'          # no @
  'A Packager <packager@localhost>'            # no domain
  'A <a@example.org>, B <b@example.org>'       # two people in one field
  ''
)
for value in "${bad[@]}"; do
  if configure "$value"; then
    fail "Maintainer '$value' was accepted"
  fi
  grep -q 'CPACK_DEBIAN_PACKAGE_MAINTAINER is' "$tmp/configure.log" ||
    { cat "$tmp/configure.log" >&2; fail "Maintainer '$value' failed without saying why"; }
done
echo "Maintainer: set from the cache variable, ${#bad[@]} malformed values refused"
