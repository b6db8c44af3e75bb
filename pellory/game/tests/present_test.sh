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

# Scratch directory, cleanup, fail and find_window.
source "$(dirname "$0")/../../../scripts/lib/window-test.sh"

cp "$map" "$work/123.map"
cd "$work"
"$game" >"$work/game.log" 2>&1 &
pid=$!
wid=$(find_window '^Pellory$' 300) || fail "no window named Pellory (or the game ended first)"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus "$wid" 2>/dev/null || true
# Frames reach the window: the red text display shows.
red_shown() {
    import -window "$wid" "$work/shot.png" 2>/dev/null || return 1
    red=$(convert "$work/shot.png" -crop 220x75+0+0 +repage \
        -fx '(r>0.75 && g<0.25 && b<0.25) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
    [ "$red" -gt 50 ]
}
red=0
wait_for 300 red_shown || true # the check below says what went wrong

gl=$(grep -E 'libGLX|libEGL|_dri\.so|libgallium|llvmpipe|libLLVM' "/proc/$pid/maps" | awk '{print $6}' | sort -u || true)
[ -z "$gl" ] || fail "a GL driver is loaded: $gl"

[ "$red" -gt 50 ] || fail "no red text display in the window ($red red pixels)"
echo "present ok: software renderer, no GL loaded, $red red text pixels on screen"
