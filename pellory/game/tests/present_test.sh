#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program in a real window (inside scripts/with-xvfb) with the renderer it
# picks itself: on a machine with no GPU render node it must present through
# SDL's software renderer and load no GL driver at all (Mesa's software GL
# costs several times the CPU and memory), and the frames must reach the
# window. Skipped (77) where a render node exists.
# Usage: present_test.sh path/to/pellory path/to/123.map
set -euo pipefail
game=$(realpath "$1")
map=$(realpath "$2")
if compgen -G '/dev/dri/renderD*' >/dev/null; then
    echo "a GPU render node exists: the GL renderer is the right choice here"
    exit 77
fi
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
export SDL_RENDER_VSYNC=0

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/game.log" ] && cat "$work/game.log" >&2
    exit 1
}

cp "$map" "$work/123.map"
cd "$work"
"$game" >"$work/game.log" 2>&1 &
pid=$!
wid=
for _ in $(seq 300); do
    wid=$(xdotool search --onlyvisible --name '^Pellory$' 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its window appeared"
    sleep 0.1
done
[ -n "$wid" ] || fail "no window named Pellory"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus "$wid" 2>/dev/null || true
sleep 1.5

gl=$(grep -E 'libGLX|libEGL|_dri\.so|libgallium|llvmpipe|libLLVM' "/proc/$pid/maps" | awk '{print $6}' | sort -u || true)
[ -z "$gl" ] || fail "a GL driver is loaded: $gl"

import -window "$wid" "$work/shot.png"
red=$(convert "$work/shot.png" -crop 220x75+0+0 +repage \
    -fx '(r>0.75 && g<0.25 && b<0.25) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
[ "$red" -gt 50 ] || fail "no red text display in the window ($red red pixels)"
echo "present ok: software renderer, no GL loaded, $red red text pixels on screen"
