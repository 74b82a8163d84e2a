// The 3D view's ready-made solids, seen through OpenGL feedback mode (what
// exactly was drawn) and, where lighting or texturing matters, pixels.
#include "BitmapView.h"

#include "PrimitiveTables.h"

#include <QtTest>
#include <algorithm>

namespace {

// Lights the scene from one fixed direction with diffuse white light only, so
// that a vertex's red component is 0.8 * max(0, n . L) for its normal n.
const float LightDirection[3] = {0.36f, 0.48f, 0.8f}; // unit length

// The light's w of 0 makes it directional, so distance does not weaken it. OpenGL transforms the
// position by the modelview matrix in force at this call, so the camera has to be set up first, as
// init() does. The 0.8 is OpenGL's default diffuse material, which this setup relies on and does
// not set.
void LightFromFixedDirection()
{
    const GLfloat position[4] = {LightDirection[0], LightDirection[1], LightDirection[2], 0};
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat black[4] = {0, 0, 0, 1};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Without this, the default scene ambient of 0.2 times the default material ambient of 0.2
    // would add 0.04 to the red values, more than the tolerances of 0.02 and 0.03 used below.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
}

// Checks that each polygon's vertices were lit as by its outward normal: the
// unit normal of its plane turned away from the origin, for a convex solid
// around the origin.
void VerifyOutwardLighting(const std::vector<FedPrimitive> &polygons)
{
    // The plane comes from the first three vertices, and the remaining ones are held to the same
    // brightness, so this suits flat faces with one normal and not smooth shading. A failed
    // QVERIFY here leaves only this helper; the calling test runs on, although Qt Test records the
    // failure.
    for (const FedPrimitive &p : polygons) {
        const FedVertex &a = p.Vertices[0], &b = p.Vertices[1], &c = p.Vertices[2];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        QVERIFY(length > 0);
        double cx = 0, cy = 0, cz = 0;
        for (const FedVertex &v : p.Vertices)
            cx += v.x, cy += v.y, cz += v.z;
        // The vertex sum stands in for the centroid, since only the sign of the dot product
        // counts. The origin must lie strictly inside the solid: a face whose plane passed through
        // it would give 0 and no usable direction.
        const double sense = (nx * cx + ny * cy + nz * cz) < 0 ? -1 : 1;
        nx *= sense / length, ny *= sense / length, nz *= sense / length;
        // For the cube face at z = 1 the normal is (0, 0, 1), giving 0.8 * 0.8 = 0.64. The face at
        // x = -1 gives -0.36, which is clamped to 0.
        const double expected =
            0.8 * std::max(0.0, nx * LightDirection[0] + ny * LightDirection[1] + nz * LightDirection[2]);
        for (const FedVertex &v : p.Vertices)
            QVERIFY2(Near(v.r, expected, 0.02),
                     qPrintable(QStringLiteral("lit %1, expected %2 for normal (%3, %4, %5)")
                                    .arg(v.r).arg(expected).arg(nx).arg(ny).arg(nz)));
    }
}

// Keeps the drawing order, which the tests that index triangles by face, slice or ring depend on.
std::vector<FedPrimitive> Polygons(const std::vector<FedPrimitive> &all)
{
    std::vector<FedPrimitive> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [](const FedPrimitive &p) { return p.Token == GL_POLYGON_TOKEN; });
    return out;
}

// OpenGL reports a segment that restarts the stipple pattern, such as the first of a strip or
// loop, with the reset token, so both kinds must be added to get the full number.
int LineSegments(const std::vector<FedPrimitive> &all)
{
    return CountTokens(all, GL_LINE_TOKEN) + CountTokens(all, GL_LINE_RESET_TOKEN);
}

} // namespace

class PrimitivesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again for each data row, so state set by one
    // test is put back here. Lighting starts off and is turned on by the tests that check normals.
    // The current texture coordinate is zeroed because a primitive that sends none reports the
    // current one, and the sphere test compares it with exactly 0.
    void init()
    {
        view = MakeBitmapView(100, 100);
        REQUIRE_GL(view);
        LookAtOrigin(2);
        glDisable(GL_LIGHTING);
        glTexCoord2f(0, 0);
    }
    // Releases the old view before the next init() builds another; assigning over it there would
    // let the two overlap.
    void cleanup() { view.reset(); }

    void solidCubeIsSixOutwardQuadsFromMinusOneToOne()
    {
        LightFromFixedDirection();
        const auto fed = Feedback(2, [&] { view->gluCube(2, dtSolid); });
        // Feedback reports each quad as two triangles, one after the other.
        const auto triangles = Polygons(fed);
        // Comparing the unfiltered list as well proves that nothing but polygons, such as stray
        // lines, was drawn.
        QCOMPARE(int(fed.size()), 12);
        QCOMPARE(int(triangles.size()), 12);
        using namespace PrimitiveTables;
        for (int i = 0; i < 12; ++i) {
            // Two triangles belong to one face, so triangles 6 and 7 are both checked against face
            // 3 of the table.
            const int face = i / 2;
            for (const FedVertex &v : triangles[size_t(i)].Vertices) {
                // A corner of this face, from -1 to 1, with the face's
                // texture coordinate for that corner.
                int found = -1;
                for (int k = 0; k < 4; ++k) {
                    const float *sign = BoxCornerSigns[BoxFaces[face][k]];
                    if (Near(v.x, sign[0]) && Near(v.y, sign[1]) && Near(v.z, sign[2]))
                        found = k;
                }
                // Must come before the next check, which uses found as an index; the macro returns
                // from the test when no corner matched.
                QVERIFY2(found >= 0, qPrintable(QStringLiteral("triangle %1").arg(i)));
                QVERIFY(Near(v.s, BoxFaceTexCoords[found][0]) && Near(v.t, BoxFaceTexCoords[found][1]));
            }
        }
        VerifyOutwardLighting(triangles);
        // With this on, OpenGL brings normals back to unit length after the modelview transform,
        // so a scale in that matrix does not alter the brightness.
        QVERIFY(glIsEnabled(GL_NORMALIZE));
    }

    void wireCubeIsOneLoopThroughTwentyFourCorners()
    {
        const auto fed = Feedback(2, [&] { view->gluCube(3, dtWire); });
        // Six faces of four corners give 24 vertices, and a closed loop has as many segments as
        // vertices.
        QCOMPARE(LineSegments(fed), 24);
        // Segment k starts at corner k of the face order and the last one
        // closes the loop back to the first corner.
        using namespace PrimitiveTables;
        for (int k = 0; k < 24; ++k) {
            const int corner = BoxFaces[k / 4][k % 4];
            // Segment 5, for example, has to start at corner 1 of face 1. An edge length of 3 puts
            // the corners at 1.5 times their table signs.
            const FedVertex &v = fed[size_t(k)].Vertices[0];
            QVERIFY2(Near(v.x, 1.5 * BoxCornerSigns[corner][0]) && Near(v.y, 1.5 * BoxCornerSigns[corner][1])
                         && Near(v.z, 1.5 * BoxCornerSigns[corner][2]),
                     qPrintable(QStringLiteral("segment %1").arg(k)));
        }
        const FedVertex &end = fed.back().Vertices[1];
        QVERIFY(Near(end.x, -1.5) && Near(end.y, -1.5) && Near(end.z, -1.5));
    }

    void doublePyramidHasEightOutwardTriangles()
    {
        LightFromFixedDirection();
        const auto fed = Feedback(2, [&] { view->gluTetra(dtSolid); });
        const auto triangles = Polygons(fed);
        QCOMPARE(int(triangles.size()), 8);
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 3; ++k) {
                const FedVertex &v = triangles[size_t(i)].Vertices[size_t(k)];
                // The triangles must arrive in table order, since position i in the feedback picks
                // the table row for both corners and texture coordinates.
                const float *corner = PrimitiveTables::PyramidCorners[PrimitiveTables::PyramidTriangles[i][k]];
                QVERIFY(Near(v.x, corner[0]) && Near(v.y, corner[1]) && Near(v.z, corner[2]));
                QVERIFY(Near(v.s, PrimitiveTables::PyramidTexCoords[i][k][0]));
                QVERIFY(Near(v.t, PrimitiveTables::PyramidTexCoords[i][k][1]));
            }
        VerifyOutwardLighting(triangles);

        // Eight triangles with three edges apiece; edges shared by two triangles are counted
        // twice.
        QCOMPARE(LineSegments(Feedback(2, [&] { view->gluTetra(dtWire); })), 24);
    }

    void dishDrawsUpperLowerAndRimTriangles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("slices");
        QTest::addColumn<int>("rings");
        QTest::addColumn<int>("expected"); // triangles, or line segments for wire

        // A grid cell is two triangles on the upper surface and two on the lower, and the rim adds
        // two per slice: 4 * rings * slices + 2 * slices. For 4 slices and 2 rings that is 32 + 8
        // = 40, and wire mode draws three segments per triangle, 120.
        QTest::newRow("solid 4x2") << int(dtSolid) << 4 << 2 << 16 + 16 + 8;
        QTest::newRow("solid 7x3") << int(dtSolid) << 7 << 3 << 4 * 3 * 7 + 2 * 7;
        QTest::newRow("wire 4x2") << int(dtWire) << 4 << 2 << 3 * (16 + 16 + 8);
        QTest::newRow("no slices") << int(dtSolid) << 0 << 2 << 0;
        QTest::newRow("no rings") << int(dtSolid) << 4 << 0 << 0;
        QTest::newRow("negative") << int(dtWire) << -3 << -1 << 0;
    }
    void dishDrawsUpperLowerAndRimTriangles()
    {
        QFETCH(int, type);
        QFETCH(int, slices);
        QFETCH(int, rings);
        QFETCH(int, expected);
        // A value the call must overwrite, so the check at the end shows that the time was
        // recorded, even for a dish with no slices or rings.
        view->ElapsedTicks = -1;
        const auto fed = Feedback(2, [&] { view->gluDish(TDrawType(type), 90, slices, rings); });
        if (type == dtSolid) {
            QCOMPARE(int(Polygons(fed).size()), expected);
        } else {
            QCOMPARE(LineSegments(fed), expected);
            // Upper surface, lower surface and rim are three separate loops:
            // the line breaks twice.
            int breaks = 0;
            // Starting at 1 keeps the loop from running on an empty result, where no breaks are
            // expected.
            for (size_t i = 1; i < fed.size(); ++i) {
                const FedVertex &end = fed[i - 1].Vertices[1], &start = fed[i].Vertices[0];
                breaks += !(Near(end.x, start.x) && Near(end.y, start.y) && Near(end.z, start.z));
            }
            QCOMPARE(breaks, expected ? 2 : 0);
        }
        QVERIFY(view->ElapsedTicks >= 0);
    }

    void dishShapeFollowsItsAngle()
    {
        // At 90 degrees the rim is at radius 1 and height 1, the wall 1/30
        // thick; at 0 the dish is flat at height 0 with its wall below.
        for (const float angle : {90.0f, 0.0f}) {
            const auto fed = Feedback(2, [&] { view->gluDish(dtSolid, angle, 8, 4); });
            // The starting values lie outside the dish's range, so the first vertex replaces them.
            double top = -10, bottom = 10, radius = 0;
            for (const FedPrimitive &p : fed)
                for (const FedVertex &v : p.Vertices) {
                    top = std::max(top, v.z);
                    bottom = std::min(bottom, v.z);
                    radius = std::max(radius, std::hypot(v.x, v.y));
                }
            const double rim = angle == 90 ? 1.0 : 0.0;
            QVERIFY2(Near(top, rim, 2e-3), qPrintable(QString::number(top)));
            QVERIFY(Near(bottom, -1.0 / 30, 2e-3));
            QVERIFY(Near(radius, 1.0, 2e-3));
        }
    }

    void dishTextureRunsAroundTheBowl()
    {
        const auto fed = Feedback(2, [&] { view->gluDish(dtSolid, 60, 4, 2); });
        const auto triangles = Polygons(fed);
        // Also guards the fixed indices below: triangles 0 to 15 are the upper surface, 16 to 31
        // the lower and 32 to 39 the rim.
        QCOMPARE(int(triangles.size()), 40);
        // The first triangle of the upper surface: (0,0), (1,0), (0,1) of the
        // grid, at s = 1, 1, 0.75 and t = 0, 0.5, 0.
        const FedPrimitive &first = triangles[0];
        QVERIFY(Near(first.Vertices[0].s, 1) && Near(first.Vertices[0].t, 0));
        QVERIFY(Near(first.Vertices[1].s, 1) && Near(first.Vertices[1].t, 0.5));
        QVERIFY(Near(first.Vertices[2].s, 0.75) && Near(first.Vertices[2].t, 0));
        // The last slice of a ring wraps to s = 0, not back to 1.
        const FedPrimitive &wrap = triangles[6];
        // With two triangles per slice, triangle 6 opens slice 3 of the first ring, where s = 1 -
        // 3/4 = 0.25 and the next edge is 0.
        QVERIFY(Near(wrap.Vertices[0].s, 0.25) && Near(wrap.Vertices[2].s, 0));
        // Rim triangles: (0, 0), (0, 1), (0, 1).
        const FedPrimitive &rim = triangles[32];
        QVERIFY(Near(rim.Vertices[0].t, 0) && Near(rim.Vertices[1].t, 1) && Near(rim.Vertices[2].t, 1));
    }

    void sphereAndConeUseFreshQuadricsAndTheTexture()
    {
        // The pointer must be null before and after each call, so no quadric is carried from one
        // solid to the next.
        QVERIFY(!view->QuadObj);
        // Switched on beforehand so that the check after the sphere proves the call itself turned
        // texturing off for texture name 0.
        glEnable(GL_TEXTURE_2D);
        view->SetTextureName(0);
        const auto plain = Feedback(2, [&] { view->gluSphere(1, dtSolid, 8, 6); });
        QVERIFY(!glIsEnabled(GL_TEXTURE_2D));
        QVERIFY(!view->QuadObj);
        QVERIFY(!plain.empty());
        for (const FedPrimitive &p : plain)
            for (const FedVertex &v : p.Vertices)
                QVERIFY(Near(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1, 1e-2));
        for (const FedPrimitive &p : plain)
            for (const FedVertex &v : p.Vertices)
                QVERIFY(v.s == 0 && v.t == 0); // no coordinates made

        view->SetTextureName(view->SetTexture(QString(), 4, 4, 0x00FF00));
        const auto textured = Feedback(2, [&] { view->gluSphere(1, dtWire, 8, 6); });
        // The untextured sphere left this off, so the second call must have switched it on.
        QVERIFY(glIsEnabled(GL_TEXTURE_2D));
        QVERIFY(!view->QuadObj);
        float highest = 0;
        for (const FedPrimitive &p : textured)
            for (const FedVertex &v : p.Vertices)
                highest = std::max(highest, v.t);
        QVERIFY(highest > 0.9f); // GLU made texture coordinates up to the pole
        QVERIFY(CountTokens(textured, GL_POLYGON_TOKEN) == 0); // lines only

        // The cone stands on the xy plane, radius 1.5, and points along +z.
        view->SetTextureName(0);
        const auto cone = Feedback(2, [&] { view->gluCone(1.5, 1.8, dtSolid, 12, 2); });
        QVERIFY(!view->QuadObj);
        double top = -10;
        for (const FedPrimitive &p : cone)
            for (const FedVertex &v : p.Vertices) {
                top = std::max(top, v.z);
                if (Near(v.z, 0))
                    QVERIFY(Near(std::hypot(v.x, v.y), 1.5, 1e-2));
            }
        QVERIFY(Near(top, 1.8));
    }

    void quadricOrientationTurnsTheSphereNormals_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("sense");
        // Values 0 and 2 must both light the side facing the light; only 1 turns the normals
        // inward.
        QTest::newRow("GLU's default") << 0 << 1.0;
        QTest::newRow("inside") << 1 << -1.0;
        QTest::newRow("outside") << 2 << 1.0;
    }
    void quadricOrientationTurnsTheSphereNormals()
    {
        QFETCH(int, orientation);
        QFETCH(double, sense);
        LightFromFixedDirection();
        view->QuadricOrientation = static_cast<unsigned char>(orientation);
        const auto fed = Feedback(2, [&] { view->gluSphere(1, dtSolid, 16, 12); });
        QVERIFY(!fed.empty());
        // On a unit sphere the outward normal is the point itself.
        for (const FedPrimitive &p : fed)
            for (const FedVertex &v : p.Vertices) {
                // At the point opposite the light, facing is -1: outward normals give 0 there, and
                // inward ones give the full 0.8.
                const double facing = v.x * LightDirection[0] + v.y * LightDirection[1] + v.z * LightDirection[2];
                QVERIFY(Near(v.r, 0.8 * std::max(0.0, sense * facing), 0.03));
            }
    }

    void texturedSolidCubeShowsItsTexture()
    {
        view->ClearColor(0, 0, 0, 1);
        view->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view->SetTextureName(view->SetTexture(QString(), 8, 8, 0xFF0000));
        // Replacing takes the texel colour unchanged, so the centre can be compared exactly; the
        // default mode would multiply it by the current colour.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        view->gluCube(2, dtSolid);
        view->Swap();
        const QColor centre = BitmapPixel(*view, 50, 50);
        QCOMPARE(centre.red(), 255);
        QCOMPARE(centre.green(), 0);
        QCOMPARE(centre.blue(), 0);
        // This pixel near the corner lies outside the cube and must still show the clear colour,
        // so the red at the centre comes from the cube and not from a filled background.
        QCOMPARE(BitmapPixel(*view, 5, 5), QColor(Qt::black));
    }

private:
    std::unique_ptr<TOpenGL> view;
};

QTEST_MAIN(PrimitivesTest)
#include "primitives_test.moc"
