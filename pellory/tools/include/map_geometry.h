// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry shared by every picture of a level: `pellory-map render` and the
// editor's view cut lines to what they show the same way.
#pragma once

namespace pmap {

/// A box in picture coordinates, edges included.
struct ClipBox {
    double Left, Top, Right, Bottom;
};

/// Cuts the segment (X1,Y1)-(X2,Y2) to the box (Liang-Barsky), in place;
/// false when no part of it lies inside. A level's lines may span the whole
/// int32 plane, and only the part on screen is stepped through or handed to
/// a rasteriser.
bool ClipSegment(double& X1, double& Y1, double& X2, double& Y2, const ClipBox& Box);

} // namespace pmap
