// TOpenGL's ready-made solids: the box, the GLU sphere and cone, the dish and
// the double pyramid. Each is drawn at the origin of the current model-view
// matrix with normals and texture coordinates, and expects the view's
// context to be current (as it is inside OnDrawScene).
#include "OpenGLVCL.h"

#include "DishGrids.h"
#include "PrimitiveTables.h"

#include <QElapsedTimer>
#include <climits>

namespace {

// Lays the view's current texture over what follows, or none when the name is 0.
void ApplyTexture(GLuint name)
{
    if (name != 0) {
        glBindTexture(GL_TEXTURE_2D, name);
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

GLenum TrianglePrimitive(TDrawType type)
{
    return type == dtWire ? GL_LINE_LOOP : GL_TRIANGLES;
}

GLint GluCount(unsigned n)
{
    return n > unsigned(INT_MAX) ? INT_MAX : GLint(n);
}

void Normal(const T3DCoord &n)
{
    glNormal3f(n.x, n.y, n.z);
}

void Negated(const T3DCoord &n)
{
    glNormal3f(-n.x, -n.y, -n.z);
}

void Corner(const T3DCoord &p, float s, float t)
{
    glTexCoord2f(s, t);
    glVertex3f(p.x, p.y, p.z);
}

} // namespace

void TOpenGL::DrawBox(double size, unsigned mode)
{
    using namespace PrimitiveTables;
    const float h = float(size / 2.0);
    float corners[8][3];
    for (int k = 0; k < 8; ++k)
        for (int axis = 0; axis < 3; ++axis)
            corners[k][axis] = h * BoxCornerSigns[k][axis];

    glEnable(GL_NORMALIZE);
    ApplyTexture(TextureName);
    glBegin(mode);
    for (int face = 0; face < 6; ++face) {
        glNormal3fv(BoxFaceNormals[face]);
        for (int k = 0; k < 4; ++k) {
            glTexCoord2fv(BoxFaceTexCoords[k]);
            glVertex3fv(corners[BoxFaces[face][k]]);
        }
    }
    glEnd();
}

void TOpenGL::gluCube(double size, TDrawType type)
{
    DrawBox(size, type == dtWire ? GL_LINE_LOOP : GL_QUADS);
}

void TOpenGL::InitGLUOnject(TDrawType type)
{
    InitQuadObj();
    if (!QuadObj)
        return;
    gluQuadricDrawStyle(QuadObj, type == dtWire ? GLU_LINE : GLU_FILL);
    if (QuadricOrientation == 1)
        gluQuadricOrientation(QuadObj, GLU_INSIDE);
    else if (QuadricOrientation == 2)
        gluQuadricOrientation(QuadObj, GLU_OUTSIDE);
    ApplyTexture(TextureName);
    if (TextureName != 0)
        gluQuadricTexture(QuadObj, GL_TRUE);
}

void TOpenGL::gluSphere(double radius, TDrawType type, unsigned slices, unsigned stacks)
{
    InitGLUOnject(type);
    if (!QuadObj)
        return;
    gluQuadricNormals(QuadObj, GLU_SMOOTH);
    ::gluSphere(QuadObj, radius, GluCount(slices), GluCount(stacks));
    // Every quadric solid starts from a fresh quadric.
    gluDeleteQuadric(QuadObj);
    QuadObj = nullptr;
}

void TOpenGL::gluCone(double base, double height, TDrawType type, unsigned slices, unsigned stacks)
{
    InitGLUOnject(type);
    if (!QuadObj)
        return;
    gluQuadricNormals(QuadObj, GLU_SMOOTH);
    gluCylinder(QuadObj, base, 0.0, height, GluCount(slices), GluCount(stacks));
    gluDeleteQuadric(QuadObj);
    QuadObj = nullptr;
}

void TOpenGL::gluDish(TDrawType type, float angle, int slices, int rings)
{
    ApplyTexture(TextureName);
    glEnable(GL_NORMALIZE);
    QElapsedTimer clock;
    clock.start();

    // Fewer than one slice or ring gives empty grids: nothing to draw.
    const DishGrids grids = BuildDishGrids(angle, slices, rings);
    if (grids.Slices > 0) {
        const GLenum primitive = TrianglePrimitive(type);
        const float sliceCount = float(slices);
        const float ringCount = float(rings);

        // The upper surface (grid A, normals as computed) and the lower one
        // (grid B, normals turned round), with the same triangles. The texture
        // s runs from 1 to 0 around the bowl, t from the centre out.
        for (int side = 0; side < 2; ++side) {
            const bool upper = side == 0;
            auto point = [&](int ring, int slice) -> const T3DCoord & {
                return upper ? grids.a(ring, slice) : grids.b(ring, slice);
            };
            glBegin(primitive);
            for (int i = 0; i < rings; ++i) {
                const float t0 = float(i) / ringCount;
                const float t1 = float(i + 1) / ringCount;
                for (int j = 0; j < slices; ++j) {
                    const int next = (j + 1) % slices;
                    const float s0 = 1.0f - float(j) / sliceCount;
                    const float s1 = 1.0f - float(next == 0 ? slices : next) / sliceCount;

                    const T3DCoord n1 = GetNormal(point(i, j), point(i + 1, j), point(i, next));
                    upper ? Normal(n1) : Negated(n1);
                    Corner(point(i, j), s0, t0);
                    Corner(point(i + 1, j), s0, t1);
                    Corner(point(i, next), s1, t0);

                    const T3DCoord n2 = GetNormal(point(i, next), point(i + 1, j), point(i + 1, next));
                    upper ? Normal(n2) : Negated(n2);
                    Corner(point(i, next), s1, t0);
                    Corner(point(i + 1, j), s0, t1);
                    Corner(point(i + 1, next), s1, t1);
                }
            }
            glEnd();
        }

        // The rim joins the outermost rings of both grids.
        glBegin(primitive);
        for (int k = 0; k < slices; ++k) {
            const int next = (k + 1) % slices;
            const T3DCoord &a = grids.a(rings, k), &an = grids.a(rings, next);
            const T3DCoord &b = grids.b(rings, k), &bn = grids.b(rings, next);
            Normal(GetNormal(a, b, an));
            Corner(a, 0, 0);
            Corner(b, 0, 1);
            Corner(an, 0, 1);
            Normal(GetNormal(an, b, bn));
            Corner(an, 0, 0);
            Corner(b, 0, 1);
            Corner(bn, 0, 1);
        }
        glEnd();
    }
    ElapsedTicks = int(clock.elapsed());
}

void TOpenGL::gluTetra(TDrawType type)
{
    using namespace PrimitiveTables;
    ApplyTexture(TextureName);
    glEnable(GL_NORMALIZE);
    glBegin(TrianglePrimitive(type));
    for (int triangle = 0; triangle < 8; ++triangle) {
        const int *corner = PyramidTriangles[triangle];
        const T3DCoord n =
            GetNormal(PyramidCorners[corner[0]], PyramidCorners[corner[1]], PyramidCorners[corner[2]]);
        // The lower four triangles run the other way round; turn their
        // normals so that all point outward.
        triangle < 4 ? Normal(n) : Negated(n);
        for (int k = 0; k < 3; ++k) {
            glTexCoord2fv(PyramidTexCoords[triangle][k]);
            glVertex3fv(PyramidCorners[corner[k]]);
        }
    }
    glEnd();
}
