#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the PNG icon sizes of both games from their SVG into the hicolor tree
# beside this script. The PNGs are committed; run this after changing an SVG.
# rsvg-convert (librsvg2-bin) writes no time stamp, so the same SVG and the same
# librsvg give byte-identical files.
set -euo pipefail
cd "$(dirname "$0")/hicolor"
sizes=(16 32 48 64 128 256)
for svg in scalable/apps/*.svg; do
  name=$(basename "$svg" .svg)
  for s in "${sizes[@]}"; do
    mkdir -p "${s}x${s}/apps"
    rsvg-convert --width "$s" --height "$s" --format png "$svg" --output "${s}x${s}/apps/$name.png"
  done
done
