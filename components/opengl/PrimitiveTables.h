// Constant geometry of the 3D view's built-in solids: the box of edge 2h
// centred on the origin and the double pyramid of fixed size.
#pragma once

namespace PrimitiveTables {

// Box corner k lies at (h * BoxCornerSigns[k][0], h * [1], h * [2]).
extern const float BoxCornerSigns[8][3];
// The six faces in drawing order: four corners each, and the outward normal.
extern const int BoxFaces[6][4];
extern const float BoxFaceNormals[6][3];
// Texture coordinates of the four corners of every face, in corner order.
extern const float BoxFaceTexCoords[4][2];

// The double pyramid: a square of half-diagonal ~1 in the y = 0 plane and two
// apexes at y = +1 and y = -1.
extern const float PyramidCorners[6][3];
// Eight triangles in drawing order; 0 to 3 meet the top apex, 4 to 7 the
// bottom one, whose computed normals must be turned round to point outward.
extern const int PyramidTriangles[8][3];
extern const float PyramidTexCoords[8][3][2];

} // namespace PrimitiveTables
