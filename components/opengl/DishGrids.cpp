/*
 * Fills the upper grid ring by ring from running sums of angle and radius, then copies it and
 * lowers the copy.
 */
#include "DishGrids.h"

#include <cmath>

DishGrids BuildDishGrids(float angleDegrees, int slices, int rings)
{
    DishGrids grids;
    if (slices < 1 || rings < 1)
        return grids;
    grids.Slices = slices;
    grids.Rings = rings;
    const std::size_t count = std::size_t(rings + 1) * std::size_t(slices);
    grids.A.resize(count);

    // Running sums in single precision; the angle around the axis keeps
    // accumulating from one ring to the next.
    const float pi = 3.14159265358979f;
    const float dr = 1.0f / float(rings);
    const float dTheta = 2.0f * pi / float(slices);
    const float dPhi = (angleDegrees / 180.0f) * pi / float(rings);
    float phi = 0, r = 0, theta = 0;
    // Ring 0 is skipped and keeps the values resize gave it.
    for (int i = 1; i <= rings; ++i) {
        phi += dPhi;
        // With 90 degrees and 2 rings, ring 1 has phi 45 degrees, so z is about 0.293 at r 0.5.
        const float z = 1.0f - std::cos(phi);
        r += dr;
        for (int j = 0; j < slices; ++j) {
            // Stepped before use: with 4 slices, slice 0 lies at 90 degrees, not 0.
            theta += dTheta;
            T3DCoord &p = grids.A[std::size_t(i) * slices + j];
            p.x = r * std::cos(theta);
            p.y = r * std::sin(theta);
            p.z = z;
        }
    }

    grids.B = grids.A;
    for (T3DCoord &p : grids.B)
        p.z -= 0.0333333f;
    return grids;
}
