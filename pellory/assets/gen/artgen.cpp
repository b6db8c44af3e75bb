// SPDX-License-Identifier: GPL-3.0-or-later
// Draws every sprite sheet of the platformer procedurally and writes each as a 24-bit BMP.
//
// Usage: pellory_artgen <output directory>
//
// The pictures it draws are under this program's license, GPL-3.0-or-later.
//
// The output is fully deterministic: the same source gives the same bytes, which the
// build checks against the committed files. Shapes are supersampled 4 x 4; edges are
// smoothed only against art, never against a sheet's key colour, so no fringe of
// half-key pixels shows once the key is dropped. Every finished sheet is checked so that
// no art pixel lands on (or collapses at 16 bits onto) its key colour.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Working colour, components 0..255 as reals.
struct Col {
    double r = 0, g = 0, b = 0;
};

Col C(int r, int g, int b) {
    return {double(r), double(g), double(b)};
}
Col toCol(Rgb c) {
    return {double(c.r), double(c.g), double(c.b)};
}

Col mix(Col a, Col b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Col scale(Col a, double f) {
    return {a.r * f, a.g * f, a.b * f};
}

std::uint8_t channel(double v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}
Rgb toRgb(Col c) {
    return {channel(c.r), channel(c.g), channel(c.b)};
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
double smooth(double e0, double e1, double v) {
    double t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Small integer hash so that "random" details are the same on every run and machine.
std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
double rnd(std::uint32_t seed, std::uint32_t i) {
    return double(hash(seed * 0x9e3779b9U + i) >> 8) / double(1U << 24);
}

struct Vec {
    double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(Vec a, double f) {
    return {a.x * f, a.y * f};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
double len(Vec a) {
    return std::sqrt(dot(a, a));
}

// Distance from p to the segment a-b.
double segDist(Vec p, Vec a, Vec b) {
    Vec ab = b - a;
    double l2 = dot(ab, ab);
    double t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return len(p - (a + ab * t));
}

Vec dirDeg(double deg) {
    return {std::sin(deg * Pi / 180), std::cos(deg * Pi / 180)};
}

// One picture: a whole sheet, or a tile. Pixels start as the key colour (or, for opaque
// pictures, as a marker colour that must be fully painted over).
struct Sheet {
    std::string file;
    int w = 0, h = 0;
    std::optional<Rgb> key;
    std::vector<Rgb> px;

    Sheet(std::string name, int width, int height, std::optional<Rgb> keyColour)
        : file(std::move(name)), w(width), h(height), key(keyColour),
          px(std::size_t(width) * std::size_t(height), keyColour.value_or(Rgb{1, 2, 3})) {}

    Rgb& at(int x, int y) { return px[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
    const Rgb& at(int x, int y) const {
        return px[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    }
    bool isKey(int x, int y) const { return key && at(x, y) == *key; }
};

// Paints a shape given as a colour function over real coordinates (pixel (x, y) spans
// [x, x+1) x [y, y+1)); the function returns nothing outside the shape. Over key colour
// a pixel is taken whole or not at all; over art it is blended by its coverage.
template <class F> void paint(Sheet& s, int x0, int y0, int x1, int y1, F&& shape) {
    constexpr int N = 4;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, s.w);
    y1 = std::min(y1, s.h);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Col sum;
            int n = 0;
            for (int j = 0; j < N; ++j) {
                for (int i = 0; i < N; ++i) {
                    double sx = x + (i + 0.5) / N;
                    double sy = y + (j + 0.5) / N;
                    if (std::optional<Col> c = shape(sx, sy)) {
                        sum.r += c->r;
                        sum.g += c->g;
                        sum.b += c->b;
                        ++n;
                    }
                }
            }
            if (n == 0) {
                continue;
            }
            Col c = scale(sum, 1.0 / n);
            double cover = double(n) / (N * N);
            Rgb& d = s.at(x, y);
            if (s.key && d == *s.key) {
                if (cover >= 0.5) {
                    d = toRgb(c);
                }
            } else {
                d = toRgb(mix(toCol(d), c, cover));
            }
        }
    }
}

// Sets one pixel outright (for single-pixel details such as grass blades).
void plot(Sheet& s, int x, int y, Col c) {
    if (x >= 0 && y >= 0 && x < s.w && y < s.h) {
        s.at(x, y) = toRgb(c);
    }
}

// ---------------------------------------------------------------------------------------
// Ground tiles S1..S16: grass band over earth, the walkable surface a straight line.

constexpr Rgb GroundKey{12, 0, 255};
constexpr double GrassBase = 7.0; // mean thickness of the grass band, measured vertically

const Col GrassTop = C(176, 236, 104);
const Col GrassMid = C(96, 196, 52);
const Col GrassLow = C(58, 150, 40);
const Col GrassEdge = C(40, 112, 34);
const Col Earth = C(160, 104, 58);
const Col EarthDeep = C(128, 80, 44);
const Col EarthShadow = C(102, 64, 38);
const Col StrataLight = C(186, 132, 80);
const Col StrataDark = C(116, 74, 42);

// Underside of the grass, periodic over the 32-pixel tile width so tiles join.
double grassBottom(double x) {
    return GrassBase + 0.6 * std::sin(2 * Pi * 2 * x / 32) +
           0.4 * std::sin(2 * Pi * 5 * x / 32 + 1);
}

// Colour of ground at tile column x and depth d below the surface; depends only on x
// modulo 32 and on d, so neighbouring tiles at any heights meet without a seam.
Col groundColour(double x, double d) {
    double gb = grassBottom(x);
    if (d < gb) {
        if (d < 1.25) {
            return GrassTop;
        }
        if (d < gb - 2.0) {
            return mix(GrassMid, GrassLow, (d - 1.25) / (gb - 3.25));
        }
        return GrassEdge;
    }
    double e = d - gb;
    Col c = mix(Earth, EarthDeep, e / 46);
    c = mix(c, EarthShadow, (1 - e / 3) * 0.7);
    static constexpr std::array<double, 3> strata{14, 27, 41};
    for (std::size_t k = 0; k < strata.size(); ++k) {
        double wave = 1.2 * std::sin(2 * Pi * (double(k) + 1) * x / 32 + double(k) * 2.1);
        double u = d - (strata[k] + wave);
        if (u >= 0 && u < 1.2) {
            c = mix(c, StrataLight, 0.55);
        } else if (u >= 1.2 && u < 2.2) {
            c = mix(c, StrataDark, 0.45);
        }
    }
    return c;
}

struct GroundTile {
    double yl, yr; // surface rows at the left (x = 0) and right (x = 32) edge
    int roundEnd;  // -1 rounded left end, +1 rounded right end, 0 none
    bool flowers;
};

constexpr double EndRadius = 10.0;

// Depth below the outline for a rounded end piece, measured along its curve, or nullopt
// outside the ground. xe is the distance from the rounded edge.
std::optional<double> endDepth(double xe, double y) {
    const double r = EndRadius;
    if (xe >= r) {
        return y;
    }
    if (y < r) {
        double dist = len(Vec{xe - r, y - r});
        if (dist >= r) {
            return std::nullopt;
        }
        return r - dist;
    }
    return xe + 0.9 * (y - r);
}

void drawPebbles(Sheet& s, int ox, int oy, const GroundTile& t, std::uint32_t seed) {
    int count = 3 + int(rnd(seed, 0) * 2);
    for (int i = 0; i < count; ++i) {
        double rx = 1.5 + rnd(seed, 10 + i) * 1.2;
        double ry = 1.1 + rnd(seed, 20 + i) * 0.8;
        double cx = 4.5 + rnd(seed, 30 + i) * 23;
        double surf = t.yl + (t.yr - t.yl) * cx / 32;
        double top = surf + 13;
        double bottom = 60 - ry;
        if (top >= bottom) {
            continue;
        }
        double cy = top + rnd(seed, 40 + i) * (bottom - top);
        if (t.roundEnd != 0) {
            double xe = t.roundEnd < 0 ? cx : 32 - cx;
            if (xe < rx + 3) {
                continue;
            }
        }
        Col light = mix(C(204, 186, 156), C(176, 150, 118), rnd(seed, 50 + i));
        paint(s, ox + int(cx - rx) - 1, oy + int(cy - ry) - 1, ox + int(cx + rx) + 2,
              oy + int(cy + ry) + 2, [&](double x, double y) -> std::optional<Col> {
                  double u = (x - ox - cx) / rx, v = (y - oy - cy) / ry;
                  double q = u * u + v * v;
                  if (q >= 1) {
                      return std::nullopt;
                  }
                  double lit = clamp01(0.55 - 0.45 * u - 0.55 * v);
                  return mix(C(112, 84, 62), light, lit);
              });
        // a soft shadow under the stone
        paint(s, ox + int(cx - rx), oy + int(cy + ry) - 1, ox + int(cx + rx) + 1,
              oy + int(cy + ry) + 2, [&](double x, double y) -> std::optional<Col> {
                  double u = (x - ox - cx) / rx, v = (y - oy - cy - ry * 0.9) / (ry * 0.6);
                  if (u * u + v * v >= 1 || (x - ox - cx) * (x - ox - cx) / (rx * rx) +
                                                    (y - oy - cy) * (y - oy - cy) / (ry * ry) <
                                                1) {
                      return std::nullopt;
                  }
                  return scale(Earth, 0.78);
              });
    }
}

// First art row of column x of a picture, or -1 if the column is all key colour.
int topRow(const Sheet& s, int ox, int oy, int x, int h) {
    for (int y = 0; y < h; ++y) {
        if (!s.isKey(ox + x, oy + y)) {
            return y;
        }
    }
    return -1;
}

void drawGround(Sheet& s, int ox, int oy, int h, const GroundTile& t, std::uint32_t seed) {
    auto surf = [&](double x) { return t.yl + (t.yr - t.yl) * x / 32; };
    paint(s, ox, oy, ox + 32, oy + h, [&](double px, double py) -> std::optional<Col> {
        double x = px - ox, y = py - oy;
        double d = y - surf(x);
        if (d <= 0) {
            return std::nullopt;
        }
        if (t.roundEnd == 0) {
            return groundColour(x, d);
        }
        double xe = t.roundEnd < 0 ? x : 32 - x;
        std::optional<double> de = endDepth(xe, d);
        if (!de) {
            return std::nullopt;
        }
        Col c = *de < grassBottom(x) ? groundColour(x, *de) : groundColour(x, std::max(d, 9.0));
        // the rounded side is shaded as it turns away from the light
        if (xe < 3 && d > EndRadius) {
            c = mix(c, t.roundEnd < 0 ? EarthDeep : EarthShadow, (3 - xe) / 3 * 0.6);
        }
        return c;
    });
    drawPebbles(s, ox, oy, t, seed);

    // The surface row of every column, taken before anything pokes above it.
    std::array<int, 32> tops{};
    for (int x = 0; x < 32; ++x) {
        tops[std::size_t(x)] = topRow(s, ox, oy, x, h);
    }
    // Tiny blades above the surface, one or two pixels, kept off the tile edges.
    for (int i = 0; i < 6; ++i) {
        int x = 2 + int(rnd(seed, 100 + i) * 28);
        if (t.roundEnd != 0) {
            int xe = t.roundEnd < 0 ? x : 31 - x;
            if (xe < int(EndRadius) + 1) {
                continue;
            }
        }
        int top = tops[std::size_t(x)];
        if (top <= 0) {
            continue;
        }
        int tall = rnd(seed, 200 + i) < 0.4 ? 2 : 1;
        for (int k = 1; k <= tall && top - k >= 0; ++k) {
            plot(s, ox + x, oy + top - k, k == 1 ? C(150, 222, 84) : C(184, 240, 112));
        }
    }
    if (t.flowers) {
        static constexpr std::array<int, 3> xs{7, 17, 26};
        for (std::size_t i = 0; i < xs.size(); ++i) {
            int x = xs[i];
            int top = tops[std::size_t(x)];
            if (top < 1) {
                // the petal above the surface needs one row of room
                top = 1;
            }
            Col petal = i == 1 ? C(250, 164, 204) : C(246, 246, 236);
            int fy = top + 1;
            plot(s, ox + x, oy + fy - 1, petal);
            plot(s, ox + x - 1, oy + fy, petal);
            plot(s, ox + x + 1, oy + fy, petal);
            plot(s, ox + x, oy + fy + 1, petal);
            plot(s, ox + x, oy + fy, C(250, 214, 64));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Golden wooden blocks.

constexpr Rgb BlockKey{255, 0, 246};

const Col WoodRim = C(150, 96, 30);
const Col WoodLight = C(250, 216, 120);
const Col WoodBase = C(226, 172, 66);
const Col WoodShade = C(190, 132, 44);
const Col WoodGap = C(146, 94, 32);

Col grain(double x, double y, double phase) {
    double g = 0.5 + 0.5 * std::sin(x * 0.9 + 2.2 * std::sin(y * 0.45 + phase) + phase);
    return mix(WoodBase, C(210, 152, 54), g * 0.55);
}

void nail(Sheet& s, int x, int y) {
    plot(s, x, y, C(236, 236, 228));
    plot(s, x + 1, y, C(176, 170, 160));
    plot(s, x, y + 1, C(176, 170, 160));
    plot(s, x + 1, y + 1, C(120, 100, 70));
}

// A 32 x 32 block at (ox, oy). brace: framed with a cross brace; else horizontal planks.
// chamferTop: the two top corners are cut by key colour (for a block standing free).
void drawBlock(Sheet& s, int ox, int oy, bool brace, bool chamferTop) {
    paint(s, ox, oy, ox + 32, oy + 32, [&](double px, double py) -> std::optional<Col> {
        double x = px - ox, y = py - oy;
        if (chamferTop && (x + y < 3 || (32 - x) + y < 3)) {
            return std::nullopt;
        }
        double edge = std::min(std::min(x, 32 - x), std::min(y, 32 - y));
        if (edge < 1.5) {
            return WoodRim;
        }
        // bevel: light from the top left
        if (edge < 2.5) {
            return (x < 2.5 || y < 2.5) && x + y < 32 ? WoodLight : WoodShade;
        }
        if (!brace) {
            // three planks with dark joints
            double row = (y - 2.5) / 9.0;
            int plank = std::clamp(int(row), 0, 2);
            double inPlank = y - 2.5 - plank * 9.0;
            if (plank > 0 && inPlank < 1.0) {
                return WoodGap;
            }
            Col c = grain(x, y, plank * 1.7);
            if (inPlank < 2.0) {
                c = mix(c, WoodLight, 0.35);
            }
            if (inPlank > 7.5) {
                c = mix(c, WoodShade, 0.5);
            }
            return c;
        }
        // braced crate: inner frame, then two diagonal boards over a darker back
        if (edge < 5.5) {
            Col c = grain(x, y, 0.7);
            return edge < 3.5 ? mix(c, WoodLight, 0.25) : mix(c, WoodShade, 0.3);
        }
        double d1 = std::abs(x - y) / std::sqrt(2.0);
        double d2 = std::abs(x + y - 32) / std::sqrt(2.0);
        double d = std::min(d1, d2);
        if (d < 3.4) {
            Col c = mix(grain(x + y, x - y, 2.0), WoodLight, 0.2);
            return d > 2.5 ? WoodGap : c;
        }
        // the boards behind the brace, in shadow
        return mix(grain(x, y * 0.2, 3.1), C(170, 110, 36), 0.6);
    });
    if (!brace) {
        for (int plank = 0; plank < 3; ++plank) {
            int y = oy + 5 + plank * 9;
            nail(s, ox + 4, y);
            nail(s, ox + 26, y);
        }
    } else {
        nail(s, ox + 3, oy + 3);
        nail(s, ox + 27, oy + 3);
        nail(s, ox + 3, oy + 27);
        nail(s, ox + 27, oy + 27);
        nail(s, ox + 15, oy + 15);
    }
}

// ---------------------------------------------------------------------------------------
// Glossy green platform pieces.

constexpr Rgb CapsuleKey{230, 31, 214};
constexpr Rgb BarKey{223, 12, 201};

// Colour at depth d below the top of a glossy bar of thickness t: bright rim, a gloss
// band, the body darkening downwards, a dark lower rim. Depends on depth only, so pieces
// join at any angle.
Col glossy(double d, double t) {
    double u = d / t;
    Col c = mix(C(110, 220, 100), C(22, 120, 52), std::pow(clamp01(u), 0.8));
    double band = smooth(0.06, 0.12, u) * (1 - smooth(0.22, 0.34, u));
    c = mix(c, C(222, 255, 212), band * 0.85);
    if (d < 1.25) {
        c = C(168, 244, 150);
    }
    if (d > t - 1.5) {
        c = C(18, 92, 44);
    }
    return c;
}

// Darkens towards a curved outline so the rounded ends look round.
Col rimShade(Col c, double distToEdge) {
    return mix(C(18, 92, 44), c, smooth(0.0, 3.0, distToEdge));
}

void drawCapsule(Sheet& s) {
    const double r = 16;
    paint(s, 0, 0, 96, 32, [&](double x, double y) -> std::optional<Col> {
        double edge;
        if (x < r) {
            edge = r - len(Vec{x - r, y - r});
        } else if (x > 96 - r) {
            edge = r - len(Vec{x - (96 - r), y - r});
        } else {
            edge = 99;
        }
        if (edge <= 0) {
            return std::nullopt;
        }
        Col c = glossy(y, 32);
        c = rimShade(c, edge);
        // specular spot
        double u = (x - 24) / 7.0, v = (y - 6.5) / 2.2;
        if (u * u + v * v < 1) {
            c = mix(c, C(246, 255, 240), 0.85);
        }
        return c;
    });
}

// n1 (roundLeft), n2 (middle), n5 (roundRight), 24 x 24.
void drawBarFlat(Sheet& s, int roundSide) {
    const double r = 12;
    paint(s, 0, 0, 24, 24, [&](double x, double y) -> std::optional<Col> {
        Col c = glossy(y, 24);
        double xe = roundSide < 0 ? x : roundSide > 0 ? 24 - x : 99;
        if (xe < r) {
            double edge = r - len(Vec{xe - r, y - r});
            if (edge <= 0) {
                return std::nullopt;
            }
            c = rimShade(c, edge);
        }
        return c;
    });
}

// n3 (rising to the right) or n4 (falling), 24 x 48, the bar 24 thick below its surface.
void drawBarSlope(Sheet& s, bool rising) {
    paint(s, 0, 0, 24, 48, [&](double x, double y) -> std::optional<Col> {
        double surf = rising ? 24 - x : x;
        double d = y - surf;
        if (d <= 0 || d >= 24) {
            return std::nullopt;
        }
        return glossy(d, 24);
    });
}

// ---------------------------------------------------------------------------------------
// The walker: a stick figure with a ball head, 72 x 97 per pose.

constexpr Rgb Black{0, 0, 0};

// A foot tilt of Plant means: tilt the toe down just far enough to touch the ground (the
// pushing-off foot of a stride).
constexpr double Plant = 1000;

struct Pose {
    double legA, kneeA, footA; // near leg: hip angle from vertical (+ forward), knee bend, toe tilt
    double legB, kneeB, footB; // far leg
    double armA, elbowA;       // near arm
    double armB, elbowB;       // far arm
    double lean;               // torso lean forward
};

// One full stride in five poses; pose 0 doubles as the standing pose.
constexpr std::array<Pose, 5> Stride{{
    {4, 3, 0, -4, 3, 0, 10, 14, -10, 10, 0},
    {24, 3, -10, -22, 20, Plant, -24, 20, 26, 36, 4},
    {0, 6, 0, 8, 56, 16, -6, 16, 8, 22, 4},
    {-22, 20, Plant, 24, 3, -10, 26, 36, -24, 20, 4},
    {8, 56, 16, 0, 6, 0, 8, 22, -6, 16, 4},
}};

constexpr double Thigh = 17, Shin = 17, Foot = 6.5, Torso = 24, UpperArm = 13.5, Forearm = 12.5;
constexpr double HeadR = 10.5;

struct Leg {
    Vec hip, knee, ankle, toe, heel;
};

constexpr double LegWidth = 4.0, FootWidth = 3.2;

void setFoot(Leg& l, double footDeg) {
    Vec f{std::cos(footDeg * Pi / 180), std::sin(footDeg * Pi / 180)};
    l.toe = l.ankle + f * Foot;
    l.heel = l.ankle - f * 1.5;
}

Leg leg(double hipDeg, double kneeDeg, double footDeg) {
    Leg l;
    l.knee = dirDeg(hipDeg) * Thigh;
    l.ankle = l.knee + dirDeg(hipDeg - kneeDeg) * Shin;
    setFoot(l, footDeg == Plant ? 0 : footDeg);
    return l;
}

// Lowest edge of a leg's strokes.
double legBottom(const Leg& l) {
    return std::max({l.ankle.y + LegWidth / 2, l.toe.y + FootWidth / 2, l.heel.y + FootWidth / 2});
}

struct Stroke {
    Vec a, b;
    double width;
};

void drawWalker(Sheet& s, int ox, const Pose& p, int dir) {
    // Build the figure relative to the hip, x forward, y down.
    Leg la = leg(p.legA, p.kneeA, p.footA);
    Leg lb = leg(p.legB, p.kneeB, p.footB);
    double lowest =
        std::max(p.footA == Plant ? 0.0 : legBottom(la), p.footB == Plant ? 0.0 : legBottom(lb));
    for (auto [l, tilt] : {std::pair{&la, p.footA}, std::pair{&lb, p.footB}}) {
        if (tilt == Plant) {
            double reach = (lowest - FootWidth / 2 - l->ankle.y) / Foot;
            setFoot(*l, std::asin(std::clamp(reach, 0.0, 0.9)) * 180 / Pi);
        }
    }
    // The feet rest on row 90: the lowest stroke edge is the top of row 91.
    const Vec hip{36.5, 91.0 - lowest};
    Vec up{std::sin(p.lean * Pi / 180), -std::cos(p.lean * Pi / 180)};
    Vec neck = up * Torso;
    Vec shoulder = up * (Torso - 2.5);
    Vec head = neck + up * (HeadR + 1.0);
    auto arm = [&](double a, double e) {
        Vec elbow = shoulder + dirDeg(a) * UpperArm;
        Vec hand = elbow + dirDeg(a + e) * Forearm;
        return std::array<Vec, 3>{shoulder, elbow, hand};
    };
    std::array<Vec, 3> aa = arm(p.armA, p.elbowA);
    std::array<Vec, 3> ab = arm(p.armB, p.elbowB);

    auto place = [&](Vec v) { return Vec{ox + hip.x + dir * v.x, hip.y + v.y}; };

    auto strokes = [&](const std::vector<Stroke>& list, Col colour) {
        double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
        std::vector<Stroke> placed;
        for (const Stroke& st : list) {
            Stroke q{place(st.a), place(st.b), st.width};
            placed.push_back(q);
            for (Vec v : {q.a, q.b}) {
                minx = std::min(minx, v.x);
                maxx = std::max(maxx, v.x);
                miny = std::min(miny, v.y);
                maxy = std::max(maxy, v.y);
            }
        }
        paint(s, int(minx) - 3, int(miny) - 3, int(maxx) + 4, int(maxy) + 4,
              [&](double x, double y) -> std::optional<Col> {
                  for (const Stroke& q : placed) {
                      if (segDist({x, y}, q.a, q.b) < q.width / 2) {
                          return colour;
                      }
                  }
                  return std::nullopt;
              });
    };
    auto legStrokes = [&](const Leg& l) {
        return std::vector<Stroke>{
            {l.hip, l.knee, LegWidth}, {l.knee, l.ankle, LegWidth}, {l.heel, l.toe, FootWidth}};
    };
    auto armStrokes = [&](const std::array<Vec, 3>& a) {
        return std::vector<Stroke>{{a[0], a[1], 3.5}, {a[1], a[2], 3.5}};
    };
    const Col farLimb = C(160, 166, 184);
    const Col nearLimb = C(244, 244, 250);

    strokes(armStrokes(ab), farLimb);
    strokes(legStrokes(lb), farLimb);
    strokes({{Vec{0, 0}, neck, 4.5}}, nearLimb);
    strokes(legStrokes(la), nearLimb);

    // The head: a shaded blue ball lit from the upper left, with an eye looking ahead.
    Vec hc = place(head);
    paint(s, int(hc.x - HeadR) - 1, int(hc.y - HeadR) - 1, int(hc.x + HeadR) + 2,
          int(hc.y + HeadR) + 2, [&](double x, double y) -> std::optional<Col> {
              double u = (x - hc.x) / HeadR, v = (y - hc.y) / HeadR;
              double q = u * u + v * v;
              if (q >= 1) {
                  return std::nullopt;
              }
              double z = std::sqrt(1 - q);
              // light direction (-0.45, -0.6, 0.66)
              double lambert = clamp01(-0.45 * u - 0.6 * v + 0.66 * z);
              Col c = mix(C(22, 52, 150), C(70, 140, 240), lambert);
              double specular = std::pow(clamp01((-0.45 * u - 0.6 * v + 0.66 * z) * 1.0), 24);
              c = mix(c, C(236, 246, 255), specular);
              // rim light on the far side keeps the dark edge clear of the black key
              c = mix(c, C(56, 96, 200), smooth(0.75, 1.0, q) * 0.5);
              return c;
          });
    Vec eye = hc + Vec{dir * HeadR * 0.52, -HeadR * 0.12};
    paint(s, int(eye.x) - 3, int(eye.y) - 3, int(eye.x) + 4, int(eye.y) + 4,
          [&](double x, double y) -> std::optional<Col> {
              double u = (x - eye.x) / 2.0, v = (y - eye.y) / 2.6;
              if (u * u + v * v >= 1) {
                  return std::nullopt;
              }
              double pu = (x - eye.x - dir * 0.7) / 1.1, pv = (y - eye.y - 0.3) / 1.5;
              return pu * pu + pv * pv < 1 ? C(30, 36, 96) : C(240, 246, 255);
          });

    strokes(armStrokes(aa), nearLimb);
}

// ---------------------------------------------------------------------------------------
// Items: cherries and apple, both turning about a vertical axis. An item stands 22 rows
// above its floor line, so its bottom row (22) sits just inside the grass.

// A shaded ball lit from the upper left.
std::optional<Col> ball(double x, double y, Vec c, double r, Col dark, Col lit, Col shine) {
    double u = (x - c.x) / r, v = (y - c.y) / r;
    double q = u * u + v * v;
    if (q >= 1) {
        return std::nullopt;
    }
    double z = std::sqrt(1 - q);
    double l = -0.5 * u - 0.55 * v + 0.67 * z;
    Col col = mix(dark, lit, clamp01(l * 1.1));
    col = mix(col, shine, std::pow(clamp01(l), 20));
    return col;
}

void drawCherries(Sheet& s, int ox, double angle) {
    const Vec joint{ox + 12.0, 5.0};
    struct Berry {
        Vec c;
        double r, z;
    };
    std::array<Berry, 2> berries;
    for (int i = 0; i < 2; ++i) {
        double a = angle + i * Pi;
        double z = std::sin(a);
        berries[std::size_t(i)] = {
            {ox + 12.0 + 5.2 * std::cos(a), 18.0 - 0.6 * z}, 5.0 + 0.35 * z, z};
    }
    std::sort(berries.begin(), berries.end(),
              [](const Berry& a, const Berry& b) { return a.z < b.z; });

    const Col stem = C(104, 150, 40);
    for (const Berry& b : berries) {
        // stem from the joint to the top of the berry, bowed outwards
        Vec top = b.c + Vec{0, -b.r + 1};
        Vec mid = Vec{(joint.x + top.x) / 2 + (top.x - joint.x) * 0.25, (joint.y + top.y) / 2};
        paint(s, ox, 0, ox + 24, 24, [&](double x, double y) -> std::optional<Col> {
            if (segDist({x, y}, joint, mid) < 0.8 || segDist({x, y}, mid, top) < 0.8) {
                return stem;
            }
            return std::nullopt;
        });
        double shade = 0.82 + 0.18 * (b.z + 1) / 2;
        paint(s, ox, 0, ox + 24, 24, [&](double x, double y) {
            return ball(x, y, b.c, b.r, scale(C(140, 14, 34), shade), scale(C(232, 36, 52), shade),
                        C(255, 214, 214));
        });
    }
    // the leaf turns with the pair: seen edge-on it narrows
    double la = angle + Pi / 2;
    Vec tip = joint + Vec{7.5 * std::cos(la), -2.5};
    double width = 0.7 + 1.4 * std::abs(std::sin(la));
    paint(s, ox, 0, ox + 24, 24, [&](double x, double y) -> std::optional<Col> {
        Vec ab = tip - joint;
        double l2 = dot(ab, ab);
        if (l2 < 1e-9) {
            return std::nullopt;
        }
        double t = dot(Vec{x, y} - joint, ab) / l2;
        if (t <= 0 || t >= 1) {
            return std::nullopt;
        }
        double w = width * std::pow(std::sin(t * Pi), 0.7);
        if (segDist({x, y}, joint, tip) >= w) {
            return std::nullopt;
        }
        return mix(C(60, 170, 50), C(140, 220, 90), t);
    });
}

void drawApple(Sheet& s, int ox, double angle) {
    const Vec c{ox + 12.0, 14.5};
    const double r = 9.0;
    paint(s, ox, 0, ox + 24, 24, [&](double x, double y) -> std::optional<Col> {
        // two overlapping lobes and a dimple at the top make the apple shape
        double u = (x - c.x) / r, v = (y - c.y) / r;
        double lobe = std::min(len(Vec{u - 0.18, v * 1.05}), len(Vec{u + 0.18, v * 1.05}));
        double dimple = 0.2 * std::exp(-u * u * 18) * smooth(-1.2, -0.6, -v);
        if (lobe + dimple >= 0.95) {
            return std::nullopt;
        }
        double q = std::min(1.0, u * u + v * v);
        double z = std::sqrt(1 - q * 0.98);
        double l = -0.5 * u - 0.55 * v + 0.67 * z;
        Col col = mix(C(44, 120, 34), C(150, 222, 70), clamp01(l * 1.1));
        // a blush and speckles on the skin turn with the apple
        // a sunlit patch on one side shows the turn: its centre moves round the axis
        double patch = u * std::sin(-angle) + v * 0.15 + z * std::cos(-angle);
        col = mix(col, C(222, 232, 110), smooth(0.78, 0.97, patch) * 0.6);
        for (int k = 0; k < 5; ++k) {
            double sl = k * 1.9 - angle;
            double sx = std::sin(sl) * 0.7, sz = std::cos(sl);
            double sy = -0.4 + 0.18 * k;
            if (sz > 0.2 && (u - sx) * (u - sx) + (v - sy) * (v - sy) < 0.006) {
                col = mix(col, C(220, 250, 150), 0.7);
            }
        }
        col = mix(col, C(250, 255, 236), std::pow(clamp01(l), 22));
        return col;
    });
    // stem on the axis, leaf turning about it
    const Vec stemTop{ox + 12.5, 2.2}, stemBase{ox + 12.0, 7.0};
    paint(s, ox, 0, ox + 24, 24, [&](double x, double y) -> std::optional<Col> {
        if (segDist({x, y}, stemBase, stemTop) < 0.9) {
            return C(132, 92, 44);
        }
        return std::nullopt;
    });
    Vec tip = Vec{stemTop.x + 7.0 * std::cos(angle), 2.0 - 0.8 * std::sin(angle)};
    double width = 0.7 + 1.3 * std::abs(std::sin(angle));
    Vec root{ox + 12.4, 4.5};
    paint(s, ox, 0, ox + 24, 24, [&](double x, double y) -> std::optional<Col> {
        Vec ab = tip - root;
        double l2 = dot(ab, ab);
        if (l2 < 1e-9) {
            return std::nullopt;
        }
        double t = dot(Vec{x, y} - root, ab) / l2;
        if (t <= 0 || t >= 1) {
            return std::nullopt;
        }
        if (segDist({x, y}, root, tip) >= width * std::pow(std::sin(t * Pi), 0.7)) {
            return std::nullopt;
        }
        return mix(C(40, 150, 50), C(120, 214, 84), t);
    });
}

// ---------------------------------------------------------------------------------------
// Burst dots: exact pixels.

constexpr Rgb White{255, 255, 255};

Sheet dotRound() {
    Sheet s("tspr02.bmp", 5, 5, White);
    const Col dark = C(32, 194, 204), light = C(97, 212, 219);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            int d2 = (x - 2) * (x - 2) + (y - 2) * (y - 2);
            if (d2 == 8) {
                continue; // the corners stay white
            }
            // darkest at the centre, lightest on the outermost ring (distance sqrt 5)
            s.at(x, y) = toRgb(mix(dark, light, std::sqrt(double(d2) / 5.0)));
        }
    }
    return s;
}

Sheet dotShape(const char* file, const std::vector<std::array<int, 2>>& cells) {
    Sheet s(file, 5, 5, White);
    for (const auto& c : cells) {
        s.at(c[0], c[1]) = {28, 193, 203};
    }
    return s;
}

// ---------------------------------------------------------------------------------------
// The journey: the exit's flag, the checkpoints' posts, the screens' backdrop and the
// chooser's marks. Drawn like the rest: shaded shapes, wood and gloss.

constexpr Rgb JourneyKey{255, 0, 246};

// The flag, 32 x 64 a pattern, its foot (the pole's foot) at the bottom centre. The
// pennant waves: two patterns a half wave apart.
void drawFlag(Sheet& s, int ox, double phase) {
    const double poleX = ox + 15.0;
    // a stone for the pole to stand in
    paint(s, ox, 54, ox + 32, 64, [&](double x, double y) -> std::optional<Col> {
        double u = (x - (ox + 16.0)) / 9.0, v = (y - 64.0) / 8.0;
        if (u * u + v * v >= 1) {
            return std::nullopt;
        }
        double l = clamp01(0.6 - 0.5 * u - 0.6 * v);
        return mix(C(104, 104, 116), C(196, 196, 204), l);
    });
    // the pole, wood with a light edge
    paint(s, ox, 4, ox + 32, 60, [&](double x, double) -> std::optional<Col> {
        double d = x - poleX;
        if (d < 0 || d >= 2.5) {
            return std::nullopt;
        }
        return mix(WoodLight, WoodRim, d / 2.5);
    });
    // a gold knob on top
    paint(s, ox, 0, ox + 32, 8, [&](double x, double y) {
        return ball(x, y, {poleX + 1.25, 3.5}, 3.2, C(170, 120, 20), C(255, 214, 80),
                    C(255, 250, 220));
    });
    // the pennant: red with a white band, flying right, a wave along it
    paint(s, ox, 6, ox + 32, 34, [&](double x, double y) -> std::optional<Col> {
        double t = (x - (poleX + 2.5)) / 13.5; // 0 at the pole, 1 at the tip
        if (t < 0 || t > 1) {
            return std::nullopt;
        }
        double wave = 2.2 * std::sin(phase + t * 2 * Pi) * t;
        double top = 7.0 + wave + 3.0 * t, bottom = 27.0 + wave - 7.0 * t;
        if (y < top || y >= bottom) {
            return std::nullopt;
        }
        double v = (y - top) / (bottom - top);
        double lit = 0.75 + 0.25 * std::cos(phase + t * 2 * Pi);
        Col c = (v > 0.4 && v < 0.6) ? C(250, 244, 236) : C(220, 40, 48);
        return scale(c, lit);
    });
}

// A checkpoint's post, 16 x 48, its foot at the bottom centre: a wooden post with a
// lamp on top, dark until the walker touches it, then glowing.
void drawPost(Sheet& s, int ox, bool lit) {
    const double cx = ox + 8.0;
    paint(s, ox, 12, ox + 16, 48, [&](double x, double y) -> std::optional<Col> {
        double d = x - (cx - 1.5);
        if (d < 0 || d >= 3.0) {
            return std::nullopt;
        }
        return grain(d, y, 0.3);
    });
    // the foot block
    paint(s, ox, 42, ox + 16, 48, [&](double x, double) -> std::optional<Col> {
        double d = std::abs(x - cx);
        if (d >= 4.5) {
            return std::nullopt;
        }
        return mix(WoodBase, WoodShade, d / 4.5);
    });
    if (lit) {
        // a soft halo round the lamp
        paint(s, ox, 0, ox + 16, 20, [&](double x, double y) -> std::optional<Col> {
            double d = len(Vec{x - cx, y - 7.0});
            if (d >= 7.8 || d < 5.0) {
                return std::nullopt;
            }
            return mix(C(255, 240, 150), C(250, 190, 60), (d - 5.0) / 2.8);
        });
    }
    paint(s, ox, 0, ox + 16, 16, [&](double x, double y) {
        return lit ? ball(x, y, {cx, 7.0}, 5.0, C(220, 150, 30), C(255, 236, 120), C(255, 255, 236))
                   : ball(x, y, {cx, 7.0}, 5.0, C(60, 72, 96), C(130, 146, 170), C(210, 220, 236));
    });
    // the lamp's cap
    paint(s, ox, 0, ox + 16, 4, [&](double x, double y) -> std::optional<Col> {
        if (std::abs(x - cx) >= 3.5 || y < 1.0) {
            return std::nullopt;
        }
        return WoodRim;
    });
}

// The screens' backdrop, one opaque 128 x 128 tile: the level's night sky, a little
// darker, with stars scattered over it (a few brighter, with a glow); it repeats
// without a seam.
Sheet screenBackdrop() {
    constexpr int N = 128;
    Sheet s("jspr02.bmp", N, N, std::nullopt);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            double wave = 0.5 + 0.5 * std::sin((x + y) * 2 * Pi / N);
            s.at(x, y) = toRgb(mix(C(14, 20, 52), C(22, 34, 78), 0.35 + 0.3 * wave));
        }
    }
    for (std::uint32_t i = 0; i < 26; ++i) {
        const int x = 2 + int(rnd(7000U, 2 * i) * (N - 4));
        const int y = 2 + int(rnd(7000U, 2 * i + 1) * (N - 4));
        const bool bright = i % 5 == 0;
        const Col core = bright ? C(244, 246, 255) : C(150, 160, 210);
        plot(s, x, y, core);
        if (bright) {
            for (const auto& d : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                plot(s, x + d[0], y + d[1], C(110, 122, 184));
            }
        }
    }
    return s;
}

// The chooser's marks, 16 x 16 each: a padlock (a level still closed) and a green tick
// (a level finished).
Sheet chooserMarks() {
    Sheet s("jspr03.bmp", 32, 16, JourneyKey);
    paint(s, 0, 0, 16, 8, [&](double x, double y) -> std::optional<Col> {
        double d = len(Vec{x - 8.0, y - 7.5});
        if (y > 8 || d < 3.0 || d >= 5.0) {
            return std::nullopt;
        }
        return C(176, 180, 196);
    });
    paint(s, 0, 7, 16, 16, [&](double x, double y) -> std::optional<Col> {
        if (x < 2.5 || x >= 13.5 || y >= 15.5) {
            return std::nullopt;
        }
        double l = clamp01((13.5 - x) / 11.0 * 0.6 + (15.5 - y) / 8.5 * 0.4);
        if (len(Vec{x - 8.0, y - 10.5}) < 1.4 ||
            (std::abs(x - 8.0) < 0.7 && y > 10.5 && y < 13.5)) {
            return C(96, 64, 20);
        }
        return mix(C(178, 124, 30), C(250, 206, 90), l);
    });
    paint(s, 16, 0, 32, 16, [&](double x, double y) -> std::optional<Col> {
        const Vec a{18.5, 8.5}, b{22.5, 12.5}, c{29.5, 3.5};
        double d = std::min(segDist({x, y}, a, b), segDist({x, y}, b, c));
        if (d >= 2.0) {
            return std::nullopt;
        }
        return mix(C(150, 236, 110), C(50, 150, 40), d / 2.0);
    });
    return s;
}

// ---------------------------------------------------------------------------------------
// Checks and output.

std::uint16_t rgb565(Rgb c) {
    return std::uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}
std::uint16_t rgb565Rounded(Rgb c) {
    int r = std::min(31, (c.r + 4) >> 3), g = std::min(63, (c.g + 2) >> 2),
        b = std::min(31, (c.b + 4) >> 3);
    return std::uint16_t((r << 11) | (g << 5) | b);
}

// Every art pixel must stay clearly away from the key colour: at least 24 apart in some
// channel, and distinct from the key after reduction to 16 bits (truncating or rounding).
bool checkSheet(const Sheet& s) {
    bool ok = true;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            Rgb c = s.at(x, y);
            if (!s.key) {
                if (c == Rgb{1, 2, 3}) {
                    std::fprintf(stderr, "%s: pixel (%d, %d) left unpainted\n", s.file.c_str(), x,
                                 y);
                    ok = false;
                }
                continue;
            }
            Rgb k = *s.key;
            if (c == k) {
                continue;
            }
            int far = std::max({std::abs(c.r - k.r), std::abs(c.g - k.g), std::abs(c.b - k.b)});
            if (far < 24 || rgb565(c) == rgb565(k) || rgb565Rounded(c) == rgb565Rounded(k)) {
                std::fprintf(stderr, "%s: pixel (%d, %d) = (%d, %d, %d) is too close to the key\n",
                             s.file.c_str(), x, y, c.r, c.g, c.b);
                ok = false;
            }
        }
    }
    return ok;
}

void put16(std::vector<std::uint8_t>& o, std::uint32_t v) {
    o.push_back(std::uint8_t(v));
    o.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    put16(o, v & 0xffffU);
    put16(o, v >> 16);
}

bool writeBmp(const Sheet& s, const std::string& dir) {
    const std::uint32_t stride = (std::uint32_t(s.w) * 3 + 3) & ~3U;
    const std::uint32_t image = stride * std::uint32_t(s.h);
    std::vector<std::uint8_t> o;
    o.reserve(54 + image);
    o.push_back('B');
    o.push_back('M');
    put32(o, 54 + image); // file size
    put32(o, 0);          // reserved
    put32(o, 54);         // offset of the pixels
    put32(o, 40);         // BITMAPINFOHEADER
    put32(o, std::uint32_t(s.w));
    put32(o, std::uint32_t(s.h)); // positive: rows bottom-up
    put16(o, 1);                  // planes
    put16(o, 24);                 // bits per pixel
    put32(o, 0);                  // BI_RGB
    put32(o, image);
    put32(o, 2835); // 72 dpi
    put32(o, 2835);
    put32(o, 0); // no colour table
    put32(o, 0);
    for (int y = s.h - 1; y >= 0; --y) {
        for (int x = 0; x < s.w; ++x) {
            const Rgb& c = s.at(x, y);
            o.push_back(c.b);
            o.push_back(c.g);
            o.push_back(c.r);
        }
        for (std::uint32_t pad = std::uint32_t(s.w) * 3; pad < stride; ++pad) {
            o.push_back(0);
        }
    }
    std::string path = dir + "/" + s.file;
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(o.data()), std::streamsize(o.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

std::string tileName(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "pspr%02d.bmp", i);
    return buf;
}

std::vector<Sheet> makeAll() {
    std::vector<Sheet> out;

    Sheet walker("bspr00.bmp", 720, 97, Black);
    for (int k = 0; k < 5; ++k) {
        // Facing right the poses play 0, 4, 3, 2, 1: pattern j shows stride pose (5 - j) % 5.
        drawWalker(walker, k * 72, Stride[std::size_t((5 - k) % 5)], +1);
        // Facing left they play 5, 6, 7, 8, 9: pattern 5 + k shows stride pose k.
        drawWalker(walker, (5 + k) * 72, Stride[std::size_t(k)], -1);
    }
    out.push_back(std::move(walker));

    // Ground S1..S16 (surface rows at x = 0 and x = 32 of the tile).
    const std::array<GroundTile, 16> ground{{
        {0, 0, 0, false},
        {0, 0, 0, true},
        {16, 0, 0, false},
        {0, 16, 0, false},
        {32, 0, 0, false},
        {0, 32, 0, false},
        {0, 0, -1, false},
        {0, 0, +1, false},
        {24, 0, 0, false},
        {12, 0, 0, false},
        {6, 0, 0, false},
        {2, 0, 0, false},
        {0, 2, 0, false},
        {0, 6, 0, false},
        {0, 12, 0, false},
        {0, 24, 0, false},
    }};
    for (int i = 0; i < 16; ++i) {
        Sheet t(tileName(i), 32, 64, GroundKey);
        drawGround(t, 0, 0, 64, ground[std::size_t(i)], 1000U + std::uint32_t(i));
        out.push_back(std::move(t));
    }

    // W1..W4: W2 and W3 are opaque blocks; W1 and W4 stand on a grass piece below them.
    for (int i = 16; i < 20; ++i) {
        bool brace = i == 18 || i == 19;
        if (i == 17 || i == 18) {
            Sheet t(tileName(i), 32, 32, std::nullopt);
            drawBlock(t, 0, 0, brace, false);
            out.push_back(std::move(t));
        } else {
            Sheet t(tileName(i), 32, 64, BlockKey);
            drawGround(t, 0, 32, 32, {0, 0, 0, false}, 2000U + std::uint32_t(i));
            drawBlock(t, 0, 0, brace, true);
            out.push_back(std::move(t));
        }
    }

    Sheet capsule(tileName(20), 96, 32, CapsuleKey);
    drawCapsule(capsule);
    out.push_back(std::move(capsule));
    Sheet n1(tileName(21), 24, 24, BarKey);
    drawBarFlat(n1, -1);
    out.push_back(std::move(n1));
    Sheet n2(tileName(22), 24, 24, std::nullopt);
    drawBarFlat(n2, 0);
    out.push_back(std::move(n2));
    Sheet n3(tileName(23), 24, 48, BarKey);
    drawBarSlope(n3, true);
    out.push_back(std::move(n3));
    Sheet n4(tileName(24), 24, 48, BarKey);
    drawBarSlope(n4, false);
    out.push_back(std::move(n4));
    Sheet n5(tileName(25), 24, 24, BarKey);
    drawBarFlat(n5, +1);
    out.push_back(std::move(n5));

    Sheet cherries("tspr00.bmp", 168, 24, Black);
    for (int k = 0; k < 7; ++k) {
        drawCherries(cherries, k * 24, 2 * Pi * k / 7);
    }
    out.push_back(std::move(cherries));
    Sheet apple("tspr01.bmp", 192, 24, Black);
    for (int k = 0; k < 8; ++k) {
        // played back and forth, so the eight poses span half a turn
        drawApple(apple, k * 24, Pi * k / 7);
    }
    out.push_back(std::move(apple));

    out.push_back(dotRound());
    out.push_back(dotShape("tspr03.bmp", {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}}));
    out.push_back(dotShape("tspr04.bmp", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    out.push_back(dotShape(
        "tspr05.bmp", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));

    Sheet flag("jspr00.bmp", 64, 64, JourneyKey);
    for (int k = 0; k < 2; ++k) {
        drawFlag(flag, k * 32, Pi * k);
    }
    out.push_back(std::move(flag));
    Sheet post("jspr01.bmp", 32, 48, JourneyKey);
    drawPost(post, 0, false);
    drawPost(post, 16, true);
    out.push_back(std::move(post));
    out.push_back(screenBackdrop());
    out.push_back(chooserMarks());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n",
                     argc > 0 ? argv[0] : "pellory_artgen");
        return 2;
    }
    std::vector<Sheet> sheets = makeAll();
    bool ok = true;
    for (const Sheet& s : sheets) {
        ok = checkSheet(s) && ok;
    }
    if (!ok) {
        return 1;
    }
    for (const Sheet& s : sheets) {
        if (!writeBmp(s, argv[1])) {
            return 1;
        }
    }
    return 0;
}
