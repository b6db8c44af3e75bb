// SPDX-License-Identifier: GPL-3.0-or-later
#include "map_geometry.h"

#include <algorithm>

namespace pmap {

// Cuts a segment in place to the part inside a box, edges included, by narrowing its parameter
// range t0..t1 against the four edges in turn; when it returns false, the end points are
// unchanged.
bool ClipSegment(double& X1, double& Y1, double& X2, double& Y2, const ClipBox& Box) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {X1 - Box.Left, Box.Right - X1, Y1 - Box.Top, Box.Bottom - Y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) {
                return false; // parallel to this edge and outside it
            }
            continue;
        }
        const double r = q[i] / p[i];
        // From X1 = -10 to X2 = 10 with Left = 0, r is -10 / -20 = 0.5, so the segment starts
        // halfway.
        if (p[i] < 0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
    }
    if (t0 > t1) {
        return false;
    }
    // Both ends from the uncut start point.
    const double x = X1, y = Y1;
    X2 = x + t1 * dx;
    Y2 = y + t1 * dy;
    X1 = x + t0 * dx;
    Y1 = y + t0 * dy;
    return true;
}

} // namespace pmap
