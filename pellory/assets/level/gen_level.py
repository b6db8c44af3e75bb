#!/usr/bin/env python3
"""Lays out Pellory's default level and writes its text form (123.txt).

123.txt is the level's source: the build turns it into 123.map with
`pellory-map build`. This script is how the text was laid out; after editing
it, run `python3 gen_level.py > 123.txt` and commit both. Hand edits to
123.txt are fine too, but then this script no longer matches.

Conventions (see the tile catalogue): floors run left to right in 32 px
tiles with the tile at (x, min(y1, y2)); a wall is vertical; blocks are 32 px
squares; bars are 24 px pieces. The order of the records matters: walls come
before the floors that start at them (LinkNeighbours only looks back), and
the game moves lines 179 and 180.
"""

import sys

GROUND = 1280  # meadow, ridge and far meadow
CAVE = 1640  # cave floor: the elevator's lowest point (1280 + 360)
SHELF = 1440  # the dock from which the lift starts
BASIN = 1504  # basin floor under the lift's sweep

out = []  # ("#", text) or (x1, y1, x2, y2, tx, ty, tile, note)


def comment(text=""):
    out.append(("#", text))


def rec(x1, y1, x2, y2, tx, ty, tile, note=""):
    out.append((x1, y1, x2, y2, tx, ty, tile, note))


def count():
    return sum(1 for r in out if r[0] != "#")


# --- fill -----------------------------------------------------------------

def hidden(x, p, note, tile="S1", tile_y=None):
    """A tile (by default the earth tile S1 at (x, p)) carried by a 1 px wall
    at x + 16 that lies 24 px inside the earth: no probe ever reaches it (a
    foot is caught at most 7 px below a surface, and walls are probed 12 px
    above the foot), and walls are no item places. Fills the ground below the
    surface tiles and draws blocks that stand where nobody can walk."""
    rec(x + 16, p + 24, x + 16, p + 25, x, p if tile_y is None else tile_y, tile, note)


def filled(bottom, build):
    """Runs build(), which adds surface tiles, and fills the earth under each
    of them down to `bottom`: fillers are stacked 56 px apart from the bottom
    up and listed before the surface tiles, so each one's grass lies under
    the earth of the one drawn after it."""
    start = len(out)
    build()
    made = out[start:]
    del out[start:]
    for r in made:
        if r[0] == "#" or not r[6].startswith("S"):
            continue
        x1, y1, x2, y2, tx, ty, tile, note = r
        if ty + 64 >= bottom:
            continue
        low = max(y1, y2)  # the surface's lowest point in this tile
        p = max(bottom - 64, low)
        while True:
            hidden(tx, p, "fill")
            if p <= ty + 56:
                break
            p = max(p - 56, low)
    out.extend(made)


# --- floors ---------------------------------------------------------------

def flat(x0, x1, y, left_end=False, right_end=False, flowers=()):
    """Flat floor tiles from x0 to x1; S7/S8 round the ends of a ledge."""
    for x in range(x0, x1, 32):
        tile = "S2" if x in flowers else "S1"
        if left_end and x == x0:
            tile = "S7"
        if right_end and x == x1 - 32:
            tile = "S8"
        rec(x, y, x + 32, y, x, y, tile)


def flat_to(x0, x1, y):
    """flat() that returns its end point, to chain with slope()."""
    flat(x0, x1, y)
    return x1, y


def slope(x, y, kind, n):
    """n slope tiles from (x, y); returns the end point. S3/S4 are 16 over
    32, S5/S6 32 over 32; S3/S5 rise to the right, S4/S6 fall."""
    dy = {"S3": -16, "S4": 16, "S5": -32, "S6": 32}[kind]
    for _ in range(n):
        rec(x, y, x + 32, y + dy, x, min(y, y + dy), kind)
        x, y = x + 32, y + dy
    return x, y


def hill(x, base):
    """The rounded hill S9..S16: 256 px wide, 44 px high."""
    ends = [0, 24, 36, 42, 44, 42, 36, 24, 0]
    for i in range(8):
        y1, y2 = base - ends[i], base - ends[i + 1]
        rec(x + 32 * i, y1, x + 32 * i + 32, y2, x + 32 * i, min(y1, y2), "S%d" % (9 + i))


def bar(x, y, middles):
    """A green bar ledge: rounded left end, middle pieces, rounded right end."""
    pieces = ["n1"] + ["n2"] * middles + ["n5"]
    for i, tile in enumerate(pieces):
        rec(x + 24 * i, y, x + 24 * i + 24, y, x + 24 * i, y, tile)
    return x + 24 * len(pieces)


# --- blocks ----------------------------------------------------------------

def crate(x, y, n, note="", ground=True):
    """A stack of n wooden blocks standing on the ground y at x..x+32, which
    the walker must jump. Its walls end at the ground, so no floor passes
    them. The ground goes on under the stack as a floor showing the bottom
    block on its grass (W1): a walker that slips in at the top corner (the
    wall probe stops a step only up to 1 px past a wall) lands there, hidden
    behind the blocks, and jumps out onto the top."""
    top = y - 32 * n
    for k, fx in enumerate((x, x + 32)):
        # Each face shows one of the middle blocks (or repeats the top one).
        row = top + 32 * min(1 + k, n - 1) if n > 1 else top
        rec(fx, top, fx, y, x, row, "W2", note)
    hidden(x, y, note + ": earth under it")
    rec(x, top, x + 32, top, x, top, "W2", note + ": top")
    if ground:
        rec(x, y, x + 32, y, x, y - 32, "W1", note + ": ground under it")
    else:
        # In the sky a walker that slips in falls through to the ground below.
        hidden(x, y, note + ": bottom block", tile="W1", tile_y=y - 32)


def gate(x, y, n, note):
    """A walk-through stack of n cross-braced blocks at x..x+32 on the floor
    y. Both walls reach 32 px below the floor, and every floor that starts at
    a wall begins above that wall's lower end, so LinkNeighbours makes the wall
    a pass wall of that floor: walking left the walker goes through (behind
    the blocks, which are drawn over it); walking right it is stopped and must
    jump the stack. The floor under the stack is split at its middle so that
    each half starts at one wall, and the floor left of the stack runs right
    to left so that it starts at the left wall: whatever the walker's x, the
    line under its foot at each wall is linked to that wall."""
    top = y - 32 * n
    rec(x, top, x, y + 32, x, top + 32, "W3", note + ": left wall, pass wall")
    rec(x + 32, top, x + 32, y + 32, x, y - 64 if n > 2 else top, "W3",
        note + ": right wall, pass wall")
    hidden(x, y, note + ": earth under it")
    rec(x, top, x + 32, top, x, top, "W3", note + ": top")
    rec(x + 32, y, x + 16, y, x, y - 32, "W4", note + ": under, from the right wall")
    rec(x, y, x + 16, y, x, y - 32, "W4", note + ": under, from the left wall")
    rec(x, y, x - 32, y, x - 32, y, "S1", note + ": floor left of it, from the left wall")


def column(x, y, n, face, note, reach_up=None):
    """An unclimbable wall of n blocks standing on y at x..x+32 (cave ends,
    level edges), with walls on the face the walker meets (face: "left" or
    "right"), one per block, each drawing its block. reach_up extends the
    top wall, without blocks, up to that y: nothing can jump over it. No
    floor line on top or at the foot: nobody can stand there."""
    top = y - 32 * n
    fx = x if face == "left" else x + 32
    if reach_up is not None:
        rec(fx, reach_up, fx, top, x, top, "W2", note + ": reaching up")
    for k in range(n - 1):
        rec(fx, top + 32 * k, fx, top + 32 * k + 32, x, top + 32 * k, "W2", note)
    rec(fx, y - 32, fx, y, x, y - 64, "W2", note)
    hidden(x, y, note + ": earth under it")
    hidden(x, y, note + ": foot block", tile="W1", tile_y=y - 32)


def step_wall(x, y_top, y_bottom, tile_x, tile_y, tile, note):
    """The face of a step between two floors, drawn with the ground tile it
    belongs to (the tile is drawn twice, to the same pixels)."""
    rec(x, y_top, x, y_bottom, tile_x, tile_y, tile, note)


# ===========================================================================

comment("Pellory's default level: the text form of 123.map.")
comment("One record a line: x1 y1 x2 y2 tileX tileY tile (S1..S16, W1..W4, l1, n1..n5).")
comment("Level pixels, x right, y down. The record's position is the line's position in")
comment("the map: the game moves lines 179 and 180, and a wall links only to floors")
comment("after it (walls are listed before their floors in every area).")
comment("Laid out by gen_level.py.")
comment()
comment("Areas, left to right:")
comment("  Meadow      x 0..1664 on y 1280: the start (160, 1206), crates to jump, a hill,")
comment("              a raised knoll, green bars.")
comment("  Elevator    x 1664..1760: line 180 rides from the meadow (1280) down to the")
comment("              cave (1640) and back, all the time.")
comment("  Cave        x 1216..2208 on y 1640, under the meadow: reached by falling down")
comment("              the shaft, left only by the elevator.")
comment("  Ridge       x 1760..2400 on y 1280: a walk-through gate, a tall crate, bars.")
comment("  Dock        slopes down to the dock (y 1440) and on into the basin; the lift")
comment("              (line 179) waits one jump right of the dock, 64 above the basin.")
comment("  Basin       x 2720..3520 on y 1504: under the lift's sweep.")
comment("  Lift        line 179 starts when the walker stands on it, swings right 600")
comment("              and up 1146 (up-right for 300 ticks, then up-left to the top).")
comment("  Far meadow  x 3520..5120: slopes up from the basin, a hill, a second gate,")
comment("              a block house with bars on it, the right boundary.")
comment("  Sky         x 3488..4560, y 552..196: islands and bars reached by walking")
comment("              right off the lift at the right end of its swing.")
comment()

# --- lines 0..178 ------------------------------------------------------------

comment("== Meadow: the level's left edge: 6 blocks, and a wall on up to the top ==")
column(0, GROUND, 6, "right", "left edge", reach_up=0)

comment("== Meadow: crates to jump (walls end at the floor: no passing) ==")
crate(384, GROUND, 1, "crate, 1 block")
crate(896, GROUND, 2, "crate, 2 blocks")
crate(928, GROUND, 1, "crate, 1 block")

comment("== Meadow: ground from the boundary to the knoll, with a rounded hill ==")


def meadow():
    flat(32, 384, GROUND, flowers=(96, 224, 320))
    flat(416, 512, GROUND)
    hill(512, GROUND)
    flat(768, 896, GROUND, flowers=(800,))
    flat(960, 1152, GROUND, flowers=(1024, 1088))


filled(GROUND + 64, meadow)

comment("== Meadow: the knoll, up and down gentle slopes, a block on top ==")
# The knoll's earth under the block, bottom up, then the block.
hidden(1376, GROUND, "fill")
hidden(1376, GROUND - 48, "fill")
crate(1376, GROUND - 96, 1, "block on the knoll")


def knoll():
    x, y = slope(1152, GROUND, "S3", 6)  # up to 1184
    flat(x, 1376, y)
    flat(1408, 1440, y)
    x, y = slope(1440, y, "S4", 6)  # back down to 1280 at 1632
    flat(x, 1664, GROUND, right_end=True)


filled(GROUND + 64, knoll)

comment("== Meadow: green bars over the ground (jump through them from below) ==")
bar(992, 1168, 3)
bar(1304, 1076, 2)  # over the knoll
bar(240, 1176, 2)

comment("== Cave: its ends (block walls up to the meadow's earth) and crates ==")
# Up to just under the meadow's earth: no jump gets over them.
column(1184, CAVE, 9, "right", "cave, left end")
column(2208, CAVE, 9, "left", "cave, right end")
crate(1952, CAVE, 2, "cave crate")
crate(2080, CAVE, 1, "cave crate")

comment("== Cave: floor. Under the shaft it is listed before line 180, so where both")
comment("   catch the walker the platform wins: coming down it scoops the walker up. ==")
# The camera may go down to the level's lowest line + 32: reach under the cave
# floor so that its earth shows whole.
rec(1712, CAVE + 36, 1712, CAVE + 64, 1696, CAVE, "S1", "bedrock mark (earth tile)")


def cave():
    flat(1216, 1280, CAVE, flowers=(1248,))
    hill(1280, CAVE)
    flat(1536, 1952, CAVE, flowers=(1600, 1856))
    flat(1984, 2080, CAVE)
    flat(2112, 2208, CAVE, flowers=(2144,))


filled(CAVE + 64, cave)
comment("== Cave: bars ==")
bar(1344, 1548, 2)
bar(1800, 1540, 3)
bar(2080, 1552, 3)

comment("== Ridge: a walk-through gate (W3 blocks) ==")
gate(1888, GROUND, 3, "gate 1")

comment("== Ridge: a tall crate and bars ==")
crate(2176, GROUND, 3, "crate, 3 blocks")
bar(2056, 1176, 2)

comment("== Ridge: ground ==")
flat(1760, 1856, GROUND, left_end=True)
flat(1920, 2176, GROUND, flowers=(1984,))
flat(2208, 2400, GROUND, flowers=(2272,))

comment("== Dock: down from the ridge to the dock and on down into the basin ==")


def dock():
    x, y = slope(2400, GROUND, "S6", 4)  # 1408
    x, y = slope(x, y, "S4", 2)  # 1440
    x, y = flat_to(x, 2656, SHELF)
    slope(x, y, "S6", 2)  # 1504 at 2720


filled(BASIN + 64, dock)

comment("== Basin: under the lift's sweep ==")
flat(2720, 3520, BASIN, flowers=(2848, 3008, 3232, 3424))

comment("== Far meadow: slopes up from the basin ==")


def rise():
    x, y = slope(3520, BASIN, "S3", 6)  # 1408
    slope(x, y, "S5", 4)  # 1280 at 3840


filled(BASIN + 64, rise)

comment("== Far meadow: second walk-through gate, crates, hill, block house ==")
gate(4288, GROUND, 3, "gate 2")
crate(4032, GROUND, 2, "crate, 2 blocks")
crate(4864, GROUND, 2, "block house")
crate(4896, GROUND, 2, "block house")
column(5088, GROUND, 6, "left", "right edge", reach_up=0)
flat(3840, 4032, GROUND, flowers=(3904,))
flat(4064, 4256, GROUND, flowers=(4160,))


def far_meadow():
    flat(4320, 4416, GROUND)
    hill(4416, GROUND)
    flat(4672, 4864, GROUND, flowers=(4736, 4800))
    flat(4928, 5088, GROUND)


filled(GROUND + 64, far_meadow)
bar(4184, 1172, 2)
bar(4860, 1124, 2)  # on the block house's roof line

comment("== Sky: a staircase of islands and bars over the far meadow. The first island")
comment("   starts 8 px right of the lift's turning point (x 3480, y 540 after 300 frames):")
comment("   walk off the lift onto it. (A jump off the rising lift cannot leave it: the")
comment("   lift rises 3 px a frame into the foot's 8.) Each step is under 96 px and the")
comment("   next ledge overlaps the one below it, so a straight jump reaches it. ==")
crate(4328, 196, 1, "block on the summit", ground=False)
flat(3488, 3808, 552, left_end=True, right_end=True, flowers=(3584, 3712))
bar(3736, 460, 3)
flat(3808, 4096, 372, left_end=True, right_end=True, flowers=(3936,))
bar(4040, 284, 2)
flat(4104, 4328, 196, left_end=True, flowers=(4168, 4264))
flat(4360, 4392, 196, right_end=True)
bar(4520, 420, 4)  # a step on the way down to the far meadow

# ===========================================================================

# The game moves the lines at positions 179 and 180: they go in after the
# 179th record, wherever that falls. Inserting floors keeps every wall before
# the floors it links to.
MOVERS = [
    ("#", ""),
    ("#", "== Lines 179 and 180: the moving platforms (capsules, l1) =="),
    (2784, SHELF, 2880, SHELF, 2784, SHELF, "l1",
     "the lift: waits at the dock, then swings up-right/up-left"),
    (1664, GROUND, 1760, GROUND, 1664, GROUND, "l1",
     "the elevator: meadow (1280) <-> cave (1640), from the start"),
    ("#", ""),
    ("#", "(the area above goes on)"),
]
lines = []
records = 0
for r in out:
    if r[0] != "#":
        if records == 179:
            lines.extend(MOVERS)
        records += 1
    lines.append(r)
assert records > 179
# The cave floor under the shaft must come before line 180 (see the cave).
under_shaft = [i for i, r in enumerate(x for x in out if x[0] != "#")
               if r[1] == CAVE and 1664 <= r[0] < 1760 and r[1] == r[3]]
assert len(under_shaft) == 3 and max(under_shaft) < 179, under_shaft
w = sys.stdout.write
pos = 0
for r in lines:
    if r[0] == "#":
        w(("# " + r[1]).rstrip() + "\n")
        continue
    x1, y1, x2, y2, tx, ty, tile, note = r
    text = "%6d %6d %6d %6d %6d %6d %-3s" % (x1, y1, x2, y2, tx, ty, tile)
    text += "  # %d%s" % (pos, (": " + note) if note else "")
    w(text + "\n")
    pos += 1
sys.stderr.write("%d lines\n" % pos)
