// The point grids of the dish: a bowl of radius 1 whose wall is 1/30 thick.
//
// Grid A is the upper surface, B the same points 1/30 lower. Each grid has
// rings + 1 rings of `slices` points; point (ring q, slice m) is element
// q * slices + m. Ring 0 is the centre (all its points at the origin); ring i
// lies at radius i / rings and height 1 - cos(i * angle / rings), so an angle
// of 90 degrees puts the rim at radius 1, height 1, and 0 gives a flat disc.
#pragma once

#include "OpenGLTypes.h"

#include <cstddef>
#include <vector>

struct DishGrids {
    int Slices = 0;
    int Rings = 0;
    std::vector<T3DCoord> A;
    std::vector<T3DCoord> B;

    const T3DCoord &a(int ring, int slice) const { return A[std::size_t(ring) * Slices + slice]; }
    const T3DCoord &b(int ring, int slice) const { return B[std::size_t(ring) * Slices + slice]; }
};

// Builds both grids. With fewer than one slice or ring the grids are empty
// (and Slices and Rings are 0): such a dish has nothing to draw.
DishGrids BuildDishGrids(float angleDegrees, int slices, int rings);
