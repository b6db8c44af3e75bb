// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the puzzle's pictures: BITBACK.bmp (430 × 280, 24-bit: block pictures
// on the left, the empty board on the right 230 pixels) and the window icon
// quarrow.png (64 × 64 RGBA).
//
// Usage: quarrow_artgen OUTPUT_DIR
//
// The pictures it draws are under this program's license, GPL-3.0-or-later.
//
// Only integer hashing, polynomials and square roots are used, so the output is
// the same bit for bit on every machine and compiler that follows IEEE 754.
#include "bmp_encode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Renders both images in memory and encodes them by hand, without an image library. `main` calls
// `DrawBitback` and `DrawIcon`, which each build a `Canvas`, let the drawing helpers paint on it
// in layers and pass the result to `WriteBmp` or `WritePng`. A shape is a function whose sign
// tells inside from outside, a material is a function giving a colour for a point, and
// `Canvas::Fill` joins the two. Later fills cover earlier ones, so the order of calls within a
// drawing matters. Colours stay doubles on a 0 to 255 scale until the encoders round them to
// bytes.
struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

Rgb operator*(Rgb c, double k) {
    return {c.r * k, c.g * k, c.b * k};
}
Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb Mix(Rgb a, Rgb b, double t) {
    return a * (1 - t) + b * t;
}
Rgb Lighten(Rgb c, double t) {
    return Mix(c, {255, 255, 255}, t);
}
Rgb Darken(Rgb c, double t) {
    return c * (1 - t);
}
double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
// Eases from 0 at `e0` to 1 at `e1`, flat at both ends. The edges may be given in falling order,
// which `DrawBlock` uses for its gloss, but must differ because their difference is the divisor.
double SmoothStep(double e0, double e1, double x) {
    const double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Distance above the next lower whole number. The cast truncates toward zero, so negatives are
// shifted by 1 first: -0.25 becomes -1.25, truncates to -1 and gives 0.75. A negative whole number
// gives 1 instead of 0; `WoodAt` gets a ring strength of 0 from either.
double Frac(double v) {
    return v - static_cast<double>(static_cast<std::int64_t>(v < 0 ? v - 1 : v));
}

// --- value noise ------------------------------------------------------------

double Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // Repeatable pseudo-random value in [0, 1) for a lattice point. The casts to unsigned make
    // negative coordinates and overflowing products wrap in a defined way, which signed arithmetic
    // would not.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 24 bits over 2^24 are exact in a double, so no rounding enters here.
    return static_cast<double>(h & 0xffffffu) / static_cast<double>(0x1000000);
}

double Noise(double x, double y, std::uint32_t seed) {
    // Truncation would round negative coordinates up, so they are lowered by 1 to reach the
    // lattice cell on their left or above. At -1 this gives cell -2 with `tx` = 1, which still
    // yields the value of lattice point -1.
    const double fx = x < 0 ? x - 1 : x;
    const double fy = y < 0 ? y - 1 : y;
    const auto ix = static_cast<std::int32_t>(fx);
    const auto iy = static_cast<std::int32_t>(fy);
    const double tx = x - ix;
    const double ty = y - iy;
    // Easing the weights makes the slope zero at lattice points, so the cell borders do not show
    // as creases.
    const double sx = tx * tx * (3 - 2 * tx);
    const double sy = ty * ty * (3 - 2 * ty);
    const double a = Hash(ix, iy, seed);
    const double b = Hash(ix + 1, iy, seed);
    const double c = Hash(ix, iy + 1, seed);
    const double d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Three octaves, each at double the frequency and with its own seed so that the layers do not line
// up. The weights add up to 1, which keeps the result in the range of `Noise`.
double Fbm(double x, double y, std::uint32_t seed) {
    return 0.55 * Noise(x, y, seed) + 0.3 * Noise(2 * x, 2 * y, seed + 1) +
           0.15 * Noise(4 * x, 4 * y, seed + 2);
}

// --- materials --------------------------------------------------------------

struct Wood {
    Rgb light;
    Rgb dark;
    // Rings per pixel across the grain: 0.2 puts a ring every 5 pixels before the warp bends them.
    double ringsPerPixel;
    // Picks the noise pattern. `DrawWoodBlock` replaces it for every block, so the palette's value
    // counts only where `WoodAt` is called with the palette entry itself.
    std::uint32_t seed;
};

// Growth rings run along the grain (vertical or horizontal), wander with
// low-frequency noise and carry fine fibres across.
Rgb WoodAt(const Wood& wood, double x, double y, bool vertical) {
    const double along = vertical ? y : x;
    const double across = vertical ? x : y;
    // Both terms change much more slowly along the grain than across it, so the rings bend gently
    // instead of breaking up. The result stays below 6.8, which moves a ring by less than 34
    // pixels after the factor 5 below.
    const double warp = 6.0 * Fbm(across * 0.015, along * 0.006, wood.seed) +
                        0.8 * Noise(across * 0.1, along * 0.03, wood.seed + 7);
    const double t = Frac((across + 5.0 * warp) * wood.ringsPerPixel);
    // One ring per period: it darkens slowly from 0.55 to 0.95 and drops back sharply by 1.0, so
    // the strength is 0 at both ends and the periods join without a step.
    const double ring = SmoothStep(0.55, 0.95, t) * (1 - SmoothStep(0.95, 1.0, t));
    const double fibre = Noise(across * 0.9, along * 0.04, wood.seed + 13);
    // The three weights sum to 1, so the tone spans the range from `light` to `dark`. The seed
    // offsets 7, 13 and 21 keep the noise layers independent of each other.
    const double tone = Clamp01(0.25 * Fbm(across * 0.03, along * 0.03, wood.seed + 21) +
                                0.55 * ring + 0.2 * fibre);
    return Mix(wood.light, wood.dark, tone);
}

// --- shapes -----------------------------------------------------------------

// Signed distance from (px, py) to a rounded rectangle (negative inside).
double RoundRectDistance(double px, double py, double x0, double y0, double x1, double y1,
                         double radius) {
    const double cx = (x0 + x1) / 2;
    const double cy = (y0 + y1) / 2;
    // The rectangle is shrunk by `radius` and the distance to that core is taken, then `radius` is
    // subtracted again, which rounds the corners. For 0..10 squared with radius 2, the centre
    // gives -3 - 2 = -5, while the corner (10, 10) gives 2.83 - 2 = 0.83 and so lies outside.
    // `radius` must not exceed half the shorter side.
    const double qx = std::abs(px - cx) - ((x1 - x0) / 2 - radius);
    const double qy = std::abs(py - cy) - ((y1 - y0) / 2 - radius);
    const double ox = std::max(qx, 0.0);
    const double oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

class Canvas {
public:
    Canvas(int width, int height, Rgb fill)
        : W(width), H(height), Pixels(static_cast<size_t>(width * height), fill),
          Alpha(static_cast<size_t>(width * height), 1.0) {}

    int Width() const { return W; }
    int Height() const { return H; }
    // No bounds check: an `x` beyond the row lands in a neighbouring row, and a `y` beyond the
    // picture leaves the array. `Fill` clips its box to the canvas before it comes here.
    Rgb& At(int x, int y) { return Pixels[static_cast<size_t>(y * W + x)]; }
    double& AlphaAt(int x, int y) { return Alpha[static_cast<size_t>(y * W + x)]; }

    // Blends `shade` over the area where `distance` < 0, anti-aliased with
    // 4 × 4 samples per pixel. Both take pixel-centre coordinates.
    void Fill(int x0, int y0, int x1, int y1, const std::function<double(double, double)>& distance,
              const std::function<Rgb(double, double)>& shade) {
        // The box is half-open and clipped to the canvas, so shapes may reach past the edge. It
        // must enclose the whole shape, since whatever lies outside it is not drawn.
        for (int y = std::max(0, y0); y < std::min(H, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x) {
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx) {
                        // Only the sign counts, so a shape function need not return a true
                        // distance; the diamond and the chevrons rely on this.
                        if (distance(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) < 0) {
                            ++inside;
                        }
                    }
                }
                if (inside > 0) {
                    // The share of the 16 samples inside is the blend weight: 4 inside give 0.25.
                    // `shade` is asked once, at the pixel centre, which on an edge pixel can lie
                    // slightly outside the shape.
                    const double cover = inside / 16.0;
                    At(x, y) = Mix(At(x, y), shade(x + 0.5, y + 0.5), cover);
                }
            }
        }
    }

    void WriteBmp(const std::string& path) const {
        const std::vector<std::uint8_t> out = pq::bmp::Encode24(W, H, [this](int x, int y) {
            const Rgb c = Pixels[static_cast<size_t>(y * W + x)];
            return pq::bmp::Rgb{Byte(c.r), Byte(c.g), Byte(c.b)};
        });
        Save(path, out);
    }

    // RGBA PNG with stored (uncompressed) deflate blocks: no zlib needed.
    void WritePng(const std::string& path) const {
        // The uncompressed stream: every row is led by its filter byte, so the 64 × 64 icon takes
        // 64 * (1 + 256) = 16448 bytes.
        std::vector<std::uint8_t> raw;
        for (int y = 0; y < H; ++y) {
            raw.push_back(0); // filter: none
            for (int x = 0; x < W; ++x) {
                const size_t i = static_cast<size_t>(y * W + x);
                raw.push_back(Byte(Pixels[i].r));
                raw.push_back(Byte(Pixels[i].g));
                raw.push_back(Byte(Pixels[i].b));
                raw.push_back(Byte(Alpha[i] * 255));
            }
        }
        std::vector<std::uint8_t> zlib = {0x78, 0x01};
        for (size_t pos = 0; pos < raw.size();) {
            // A stored block has a 16-bit length, so longer data is split. Each block carries a
            // final flag, its length and the length's complement, both low byte first; the flag is
            // 1 only on the block that reaches the end of `raw`.
            const size_t n = std::min<size_t>(65535, raw.size() - pos);
            zlib.push_back(pos + n == raw.size() ? 1 : 0);
            zlib.push_back(n & 0xff);
            zlib.push_back((n >> 8) & 0xff);
            zlib.push_back(~n & 0xff);
            zlib.push_back((~n >> 8) & 0xff);
            zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                        raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
            pos += n;
        }
        // Adler-32, which closes the zlib stream. It runs over the uncompressed bytes, not over
        // the block headers, and is stored high byte first.
        std::uint32_t a = 1;
        std::uint32_t b = 0;
        for (const std::uint8_t v : raw) {
            a = (a + v) % 65521;
            b = (b + a) % 65521;
        }
        AppendBig32(zlib, (b << 16) | a);

        std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<std::uint8_t> header;
        AppendBig32(header, static_cast<std::uint32_t>(W));
        AppendBig32(header, static_cast<std::uint32_t>(H));
        header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
        AppendChunk(out, "IHDR", header);
        AppendChunk(out, "IDAT", zlib);
        AppendChunk(out, "IEND", {});
        Save(path, out);
    }

private:
    // Rounds to nearest: 254.6 becomes 255. Clamping comes first because converting a double that
    // does not fit the integer type is undefined.
    static std::uint8_t Byte(double v) {
        return static_cast<std::uint8_t>(
            std::min(255, static_cast<int>(std::clamp(v, 0.0, 255.0) + 0.5)));
    }
    static void AppendBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back((v >> shift) & 0xff);
        }
    }
    // `type` must have at least 4 characters. The length field counts the data alone, whereas the
    // CRC covers type and data but not the length.
    static void AppendChunk(std::vector<std::uint8_t>& out, const char* type,
                            const std::vector<std::uint8_t>& data) {
        AppendBig32(out, static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        std::uint32_t crc = 0xffffffffu;
        for (const std::uint8_t v : body) {
            crc ^= v;
            for (int k = 0; k < 8; ++k) {
                // Bitwise CRC-32, low bit first: 0 minus the low bit is either all ones or zero,
                // so the polynomial is applied only when a 1 is shifted out.
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
            }
        }
        out.insert(out.end(), body.begin(), body.end());
        AppendBig32(out, crc ^ 0xffffffffu);
    }
    static void Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        // The directory must exist already, as opening a file does not create one. A failed open
        // leaves the stream in a failed state, so the test after the write reports it too and ends
        // the program with status 1.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            std::exit(1);
        }
    }

    int W;
    int H;
    std::vector<Rgb> Pixels;
    std::vector<double> Alpha;
};

// --- palette ----------------------------------------------------------------

// The playing floor is one flat colour: block pictures carry a margin of it, so
// a block looks the same wherever it stands.
const Rgb Floor{44, 58, 56};
const Wood Walnut{{132, 84, 50}, {78, 46, 26}, 0.11, 101};
const Wood Maple{{236, 200, 146}, {198, 150, 94}, 0.16, 0};
const Wood Cherry{{196, 118, 72}, {142, 74, 40}, 0.2, 0};
const Rgb Lacquer{196, 34, 40};
const Rgb Gold{236, 190, 84};

// Taken off each side of a block's box, so the faces of two neighbours stand 5 pixels apart.
constexpr double BlockGap = 2.5; // floor shown between neighbouring blocks
constexpr double BlockRadius = 7;
constexpr double BevelWidth = 4;

// Light falls from the upper left.
constexpr double LightX = -0.6;
// Points toward the light, with y growing downward. The vector has length 1 (0.36 + 0.64), which
// keeps the dot product with a unit normal within -1..1.
constexpr double LightY = -0.8;

// Shading of a raised block face: a bevel lit from the upper left, a gloss on
// the upper part and a soft shadow cast onto the floor toward the lower right.
void DrawBlock(Canvas& canvas, int left, int top, int width, int height,
               const std::function<Rgb(double, double)>& material, double gloss) {
    // The arguments give the box of whole cells; the visible face is inset from it. A box 50 wide
    // at 0 has its face from 2.5 to 47.5.
    const double x0 = left + BlockGap;
    const double y0 = top + BlockGap;
    const double x1 = left + width - BlockGap;
    const double y1 = top + height - BlockGap;
    auto distance = [=](double x, double y) {
        return RoundRectDistance(x, y, x0, y0, x1, y1, BlockRadius);
    };

    // Shadow within the block's own margin, so it travels with the block.
    canvas.Fill(
        left, top, left + width, top + height,
        [=](double x, double y) {
            // Shifting the face by 1.5 leaves the shadow 1 pixel short of the box's right and
            // bottom edges. A shift larger than `BlockGap` would be cut off there. The face is
            // filled afterwards and hides all but the protruding rim.
            return std::max(
                RoundRectDistance(x, y, x0 + 1.5, y0 + 1.5, x1 + 1.5, y1 + 1.5, BlockRadius),
                std::max(std::max(left - x, x - (left + width)),
                         std::max(top - y, y - (top + height))));
        },
        [](double, double) { return Darken(Floor, 0.45); });

    canvas.Fill(left, top, left + width, top + height, distance, [=](double x, double y) {
        // The material sees coordinates relative to the box, so a block's texture does not depend
        // on where it sits on the sheet.
        Rgb c = material(x - left, y - top);
        const double inside = -distance(x, y);
        if (inside < BevelWidth) {
            // Outward normal from the distance field's gradient.
            const double e = 0.25;
            // Central differences point toward growing distance, that is outward. They are
            // normalised below because only the direction matters, and a zero gradient is left
            // alone to avoid dividing by zero.
            double nx = distance(x + e, y) - distance(x - e, y);
            double ny = distance(x, y + e) - distance(x, y - e);
            const double len = std::sqrt(nx * nx + ny * ny);
            if (len > 0) {
                nx /= len;
                ny /= len;
            }
            const double facing = nx * LightX + ny * LightY; // +1 lit, -1 away
            // 1 at the rim, falling to 0 at `BevelWidth`, so the bevel merges into the flat face
            // without a line.
            const double slope = 1 - inside / BevelWidth;
            c = facing > 0 ? Lighten(c, 0.45 * facing * slope) : Darken(c, -0.4 * facing * slope);
        }
        // Gloss: a soft highlight over the upper part of the face.
        const double h = y1 - y0;
        // The first factor fades from the top edge to the middle of the face. The second has its
        // edges reversed: it is 0 within 1 pixel of the rim and full from 5 pixels inward, so the
        // gloss stays off the bevel.
        const double g = gloss * (1 - SmoothStep(y0, y0 + 0.5 * h, y)) *
                         SmoothStep(-1.0, -BevelWidth - 1, distance(x, y));
        return Lighten(c, g);
    });
}

void DrawWoodBlock(Canvas& canvas, int left, int top, int width, int height, Wood wood,
                   std::uint32_t seed, bool vertical) {
    // `wood` is a copy, so the palette entry stays unchanged. The seed also shifts the sampled
    // area sideways by 37 pixels per step, giving each block its own piece of grain.
    wood.seed = seed;
    DrawBlock(
        canvas, left, top, width, height,
        [=](double x, double y) { return WoodAt(wood, x + seed * 37.0, y, vertical); }, 0.12);
}

// Inlaid ring with a small diamond, to tell the big block apart at a glance.
void DrawEmblem(Canvas& canvas, double cx, double cy, double radius) {
    auto ring = [=](double x, double y) {
        const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        // A band of 2 pixels on either side of the circle: radius 22 covers distances 20 to 24.
        // The fill box below allows 4 pixels beyond the radius, so the band is not clipped.
        return std::abs(d - radius) - 2.0;
    };
    auto shadeGold = [=](double x, double y) {
        // Projects the point onto the light direction: the rim facing the light gives 1 and the
        // lightest gold, the opposite rim 0. Ring and diamond share this scale, so they look lit
        // as one piece.
        const double t = Clamp01(((x - cx) * LightX + (y - cy) * LightY) / (2 * radius) + 0.5);
        return Mix(Darken(Gold, 0.3), Lighten(Gold, 0.35), t);
    };
    canvas.Fill(static_cast<int>(cx - radius - 4), static_cast<int>(cy - radius - 4),
                static_cast<int>(cx + radius + 5), static_cast<int>(cy + radius + 5), ring,
                shadeGold);
    const double s = radius * 0.62;
    // The sum of both offsets is below `s` exactly inside a diamond whose tips lie `s` from the
    // centre, 13.64 for radius 22.
    canvas.Fill(
        static_cast<int>(cx - s - 2), static_cast<int>(cy - s - 2), static_cast<int>(cx + s + 3),
        static_cast<int>(cy + s + 3),
        [=](double x, double y) { return std::abs(x - cx) + std::abs(y - cy) - s; }, shadeGold);
}

void DrawBigBlock(Canvas& canvas, int left, int top) {
    DrawBlock(
        canvas, left, top, 100, 100,
        [](double x, double y) {
            // Deep lacquer, slightly lighter toward the upper left.
            const double t = Clamp01((x + y) / 200.0);
            Rgb c = Mix(Lighten(Lacquer, 0.12), Darken(Lacquer, 0.3), t);
            return Darken(c, 0.06 * Noise(x * 0.15, y * 0.15, 301));
        },
        0.3);
    // Gold inlay line just inside the bevel.
    canvas.Fill(
        left + 9, top + 9, left + 91, top + 91,
        [=](double x, double y) {
            // The absolute distance to an outline turns it into a line, here 2 pixels wide. Its
            // outer edge is 10 pixels from the box, clear of the bevel, which ends at 6.5.
            return std::abs(RoundRectDistance(x, y, left + 11, top + 11, left + 89, top + 89, 5)) -
                   1.0;
        },
        [=](double x, double y) {
            return Mix(Lighten(Gold, 0.2), Darken(Gold, 0.25), Clamp01((x - left + y - top) / 200));
        });
    DrawEmblem(canvas, left + 50, top + 50, 22);
}

// Small block: cherry with a turned dimple in the middle.
void DrawSmallBlock(Canvas& canvas, int left, int top, Wood wood, std::uint32_t seed) {
    DrawWoodBlock(canvas, left, top, 50, 50, wood, seed, true);
    const double cx = left + 25;
    const double cy = top + 25;
    // Painted after the block, so the dimple replaces the face, gloss included, within 7 pixels of
    // the centre.
    canvas.Fill(
        left + 10, top + 10, left + 40, top + 40,
        [=](double x, double y) {
            return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - 7;
        },
        [=](double x, double y) {
            // A hollow: lit on the far side from the light.
            const double t = Clamp01(-((x - cx) * LightX + (y - cy) * LightY) / 14 + 0.5);
            const Rgb base = WoodAt(wood, x - left, y - top, true);
            return Mix(Darken(base, 0.35), Lighten(base, 0.15), t);
        });
}

// An empty cell's slot in the floor, only seen where no block stands.
void DrawSlot(Canvas& canvas, int left, int top) {
    auto distance = [=](double x, double y) {
        return RoundRectDistance(x, y, left + 5, top + 5, left + 45, top + 45, 6);
    };
    canvas.Fill(left, top, left + 50, top + 50, distance, [=](double x, double y) {
        const double inside = -distance(x, y);
        Rgb c = Darken(Floor, 0.12);
        if (inside < 2.5) {
            // Recessed: the upper-left rim lies in shadow.
            const double e = 0.25;
            const double nx = distance(x + e, y) - distance(x - e, y);
            const double ny = distance(x, y + e) - distance(x, y - e);
            // The lower bound on the length prevents a division by zero where the gradient
            // vanishes; `facing` is then 0 and the colour stays as it is.
            const double facing =
                (nx * LightX + ny * LightY) / std::max(1e-9, std::sqrt(nx * nx + ny * ny));
            c = facing > 0 ? Darken(c, 0.3 * facing) : Lighten(c, -0.12 * facing);
        }
        return c;
    });
}

// Layers from back to front: frame, inner bevel, floor, slots, arrows, grip dots. `left` is where
// the board starts on the sheet; the shade functions subtract it, so textures and edges are in
// window pixels.
void DrawBoardBackground(Canvas& canvas, int left) {
    const int w = 230;
    const int h = 280;
    // Walnut frame over the whole window.
    canvas.Fill(
        left, 0, left + w, h, [](double, double) { return -1.0; },
        [=](double x, double y) {
            const double fx = x - left;
            // The grain runs down the two side rails and across between them, so the corners
            // belong to the side rails.
            Rgb c = WoodAt(Walnut, fx, y, fx > 15 && fx < 215 ? false : true);
            // Outer bevel.
            const double edge = std::min(std::min(fx, y), std::min(w - fx, h - y));
            if (edge < 3) {
                const bool lit = fx < 3 || y < 3;
                // Where a lit edge meets a dark one, at the top right and bottom left corners, the
                // dark side wins.
                const bool litSide = lit && !(w - fx < 3 || h - y < 3);
                c = litSide ? Lighten(c, 0.3 * (1 - edge / 3)) : Darken(c, 0.45 * (1 - edge / 3));
            }
            return c;
        });
    // Playing floor with the exit below columns 1 and 2, and a groove around it.
    auto floor = [=](double x, double y) {
        const double fx = x - left;
        // Each term is negative inside its box, and the smaller of the two joins them. The board
        // spans 15..215 by 15..265. The exit spans 65..165, which is columns 1 and 2 (15 + 50 to
        // 15 + 150), and has no lower limit, so it cuts through the frame down to the picture's
        // edge.
        const double board = std::max(std::max(15 - fx, fx - 215), std::max(15 - y, y - 265));
        const double exit = std::max(std::max(65 - fx, fx - 165), 15 - y);
        return std::min(board, exit);
    };
    // Subtracting 3 widens the floor shape by 3 pixels. The plain floor is filled over it next,
    // leaving only that ring visible, so the two fills must keep this order.
    canvas.Fill(
        left, 0, left + w, h, [=](double x, double y) { return floor(x, y) - 3; },
        [=](double x, double y) {
            // Inner bevel of the frame: the frame's edge falls away into the
            // floor, lit on the lower right.
            const double fx = x - left;
            Rgb c = WoodAt(Walnut, fx, y, false);
            const double dl = fx - 12;
            const double dt = y - 12;
            const double dr = 218 - fx;
            const double db = 268 - y;
            const double m = std::min(std::min(dl, dt), std::min(dr, db));
            // Comparing doubles for equality works here because `m` is an unchanged copy of one of
            // the four. Ties at the corners go to the shadowed side.
            const bool shadowed = m == dl || m == dt;
            return shadowed ? Darken(c, 0.45) : Lighten(c, 0.18);
        });
    canvas.Fill(left, 0, left + w, h, floor, [](double, double) { return Floor; });

    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 5; ++r) {
            DrawSlot(canvas, left + 15 + 50 * c, 15 + 50 * r);
        }
    }

    // Gold arrows pointing out of the exit.
    for (const double cx : {90.0, 140.0}) {
        canvas.Fill(
            left + static_cast<int>(cx) - 8, 265, left + static_cast<int>(cx) + 9, 280,
            [=](double x, double y) {
                const double fx = x - left;
                // Downward chevron: a band whose arms rise away from the tip.
                const double v = std::abs(fx - cx) * 0.8;
                // At the centre the band runs from y = 272 to 278. At the arm's end, 6.5 away, `v`
                // is 5.2 and it runs from 266.8 to 272.8, so the tip points down and the whole
                // chevron fits the fill box.
                return std::max(std::max(272 - v - y, y - (278 - v)), std::abs(fx - cx) - 6.5);
            },
            [](double, double) { return Darken(Gold, 0.1); });
    }

    // Grip dots in the top-left corner, where a drag moves the window.
    for (const auto& [dx, dy] :
         std::array<std::pair<double, double>, 3>{{{4.5, 4.5}, {9.5, 4.5}, {4.5, 9.5}}}) {
        // The lambdas copy the structured bindings `dx` and `dy`, which the language allows from
        // C++20 on.
        canvas.Fill(
            left, 0, left + 15, 15,
            [=](double x, double y) {
                const double px = x - left - dx;
                const double py = y - dy;
                return std::sqrt(px * px + py * py) - 1.6;
            },
            [=](double x, double y) {
                const double t =
                    Clamp01(((x - left - dx) * LightX + (y - dy) * LightY) / 3.2 + 0.5);
                return Mix(Darken(Walnut.dark, 0.4), Lighten(Walnut.light, 0.35), t);
            });
    }
}

void DrawBitback(const std::string& path) {
    // The positions here must agree with `BlockSourceRect`, and the background's offset of 200
    // with `BackgroundSourceRect`. The boxes do not overlap, so these calls could run in any
    // order. Each wooden block has its own seed, so that no two share a grain.
    Canvas canvas(430, 280, Floor);
    DrawWoodBlock(canvas, 0, 0, 50, 100, Maple, 211, true);     // block 2
    DrawBigBlock(canvas, 50, 0);                                // block 1
    DrawWoodBlock(canvas, 150, 0, 50, 100, Maple, 223, true);   // block 3
    DrawWoodBlock(canvas, 0, 100, 50, 100, Maple, 227, true);   // block 4
    DrawWoodBlock(canvas, 150, 100, 50, 100, Maple, 229, true); // block 5
    DrawWoodBlock(canvas, 50, 100, 100, 50, Maple, 233, false); // block 6
    DrawSmallBlock(canvas, 0, 200, Cherry, 241);                // blocks 0, 7, 8, 9
    // Three spare pictures that the game does not draw.
    DrawSmallBlock(canvas, 50, 150, Maple, 251);
    DrawSmallBlock(canvas, 100, 150, Walnut, 257);
    DrawSlot(canvas, 150, 200);
    DrawBoardBackground(canvas, 200);
    canvas.WriteBmp(path);
}

void DrawIcon(const std::string& path) {
    Canvas canvas(64, 64, Floor);
    auto outline = [](double x, double y) { return RoundRectDistance(x, y, 1, 1, 63, 63, 10); };
    // Coverage of the rounded outline becomes the alpha channel.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The same 4 × 4 sampling as in `Fill`, repeated because `Fill` does not touch alpha.
            // Pixels beyond the outline get 0 and are fully transparent.
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    inside += outline(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) < 0 ? 1 : 0;
                }
            }
            canvas.AlphaAt(x, y) = inside / 16.0;
        }
    }
    canvas.Fill(0, 0, 64, 64, outline, [](double x, double y) {
        // Doubling the coordinates shrinks the grain to half size, matching the halved block in
        // the middle.
        Rgb c = WoodAt(Walnut, x * 2, y * 2, false);
        return RoundRectDistance(x, y, 1, 1, 63, 63, 10) > -2.5 ? Lighten(c, 0.15) : c;
    });
    canvas.Fill(
        0, 0, 64, 64, [](double x, double y) { return RoundRectDistance(x, y, 7, 7, 57, 57, 4); },
        [](double, double) { return Floor; });
    // The big block, halved, in the frame.
    Canvas sheet(100, 100, Floor);
    DrawBigBlock(sheet, 0, 0);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            Rgb sum;
            for (int k = 0; k < 4; ++k) {
                // Averages a 2 × 2 square, with `k` % 2 as column and `k` / 2 as row: icon column
                // 3 reads sheet columns 6 and 7. `sum` starts at black through the member defaults
                // of `Rgb`.
                sum = sum + sheet.At(2 * x + k % 2, 2 * y + k / 2);
            }
            // The result fills pixels 7 to 56 both ways, wholly within the outline, so alpha is 1
            // there and needs no change.
            canvas.At(7 + x, 7 + y) = sum * 0.25;
        }
    }
    canvas.WritePng(path);
}

} // namespace

int main(int argc, char** argv) {
    // Wrong usage ends with 2, a failed write with 1 from within `Save`, so a calling build can
    // tell them apart. If the first picture fails, the second is not attempted.
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarrow_artgen OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    DrawBitback(dir + "/BITBACK.bmp");
    DrawIcon(dir + "/quarrow.png");
    return 0;
}
