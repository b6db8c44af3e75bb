// SPDX-License-Identifier: GPL-3.0-or-later
// Explotion (so spelled), TPixel, TFlash and their extended precision are kept from the original
// design.
#pragma once

// Particle burst: a set of particles thrown from one common origin on ballistic paths.
// It only computes each particle's integer offset from the origin; drawing is up to its
// user (the collectible items read the offsets as tenths of a pixel).
//
// Every fractional value is an x87 extended-precision float. Some results depend on that
// precision: ten additions of 0.1L come to 1 + 2^-63, so a particle with lifetime 1
// restarts on the tenth step, not the eleventh.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the burst needs the 80-bit extended float (64-bit significand)");

/// One particle. Offsets are in the burst's own units; OffsetY is positive upwards.
class TPixel {
public:
    long double LaunchAngle = 0; ///< radians; 0 along +OffsetX, pi/2 along +OffsetY
    long double LaunchSpeed = 0; ///< offset units per unit of time
    std::int32_t OffsetX = 0;    ///< current offset from the origin
    std::int32_t OffsetY = 0;    ///< current offset from the origin, up is positive
    long double Time = 0;        ///< the particle's own clock
    long double Gravity = 0.98L; ///< downward acceleration, offset units per time squared
    std::int32_t ImageIndex = 0; ///< picture the user draws it with; never read here
    std::int32_t Lifetime = 100; ///< once Time exceeds this, the particle starts again

    /// Recomputes OffsetX and OffsetY from the launch values, Gravity and Time.
    void Recalc();
    /// Stores the gravity and recomputes the offsets.
    void SetGravity(long double gravity);
    void SetImageIndex(std::int32_t index) { ImageIndex = index; }
    void SetLifetime(std::int32_t lifetime) { Lifetime = lifetime; }
};

/// A burst: owns up to Capacity particles in the order they were added. It holds only
/// what it uses: particles are allocated a block of BlockSize at a time, the block when
/// its first particle is added, and never move; the table of them and what Advance keeps
/// of each grow by a block at the same moment. Advance allocates nothing.
class TFlash {
public:
    static constexpr std::int32_t Capacity = 32201;
    /// Particles side by side, so a burst's particles are one stretch of memory.
    static constexpr std::int32_t BlockSize = 64;

    /// Indices 0..PixelCount-1 hold particles; never longer than Capacity. (A full
    /// table of references is 257 KB, and a burst of the game holds 61 particles.)
    std::vector<TPixel*> Pixels;
    std::int32_t PixelCount = 0;
    long double TimeStep = 0.1L; ///< time added to every particle by one Advance

    /// Adds a particle with the default values and the given speed and angle (speed
    /// first), at index PixelCount. Its offsets are not recomputed, so it reports (0, 0).
    /// A full table stores nothing and returns false.
    bool AddPixel(long double speed, long double angle);

    /// The particle at index, or nullptr when index is not in 0..PixelCount-1.
    TPixel* GetPixel(std::int32_t index) const {
        if (index < 0 || index >= PixelCount || static_cast<std::size_t>(index) >= Pixels.size()) {
            return nullptr;
        }
        return Pixels[static_cast<std::size_t>(index)];
    }

    /// Moves every particle on by one time step, restarting those past their lifetime.
    void Advance();

    void SetTimeStep(long double step) { TimeStep = step; }

private:
    // What Advance keeps of each particle, by index, for the launch values and gravity
    // it was taken of (their bits): cos * speed and sin * speed, the first product of
    // each offset's left-to-right evaluation, in extended precision for the exact
    // reckoning, and the same products and the gravity as doubles for the fast one
    // (NaN where a value is outside the range the fast reckoning is sure for). The
    // launch values almost never change, and the extended-precision cosine and sine
    // are the dearest part of a frame. The doubles and keys are apart from the
    // extended products, which Advance reads only when the fast reckoning cannot
    // decide.
    struct Launch {
        unsigned char keys[30]; // the ten value bytes of angle, speed and gravity
        double halfGravity;     // gravity / 2
        double cosSinSpeed[2];  // cos * speed, sin * speed
    };
    struct Products {
        long double cosSpeed;
        long double sinSpeed;
    };
    std::vector<std::unique_ptr<TPixel[]>> blocks_;
    std::vector<Launch> launches_;   // grows with the particles added, never in Advance
    std::vector<Products> products_; // as launches_

    bool Taken(std::size_t index, const TPixel& p) const;
    // Takes the particle's launch values and gravity; launchTaken says its angle and
    // speed were taken before, so an unchanged pair keeps its products.
    void Retake(std::size_t index, const TPixel& p, bool launchTaken);
    // One particle's offsets reckoned exactly, at the time it holds, after taking its
    // launch values again if they were written.
    void AdvanceSlowly(std::size_t index, TPixel& p);
};
