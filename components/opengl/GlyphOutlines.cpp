#include "GlyphOutlines.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// The outlines are taken at this pixel size and scaled down by it. Qt
// flattens curves to within half a pixel, so this keeps them within 1/512 em.
constexpr double EmPixels = 256.0;

using Point = std::array<GLdouble, 3>;

QString CodePointText(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

// The glyph's contours in em units, y up, without the closing repeat of the
// first point, and without repeated neighbours.
std::vector<QPolygonF> GlyphContours(const QFont &font, char32_t codePoint)
{
    QPainterPath path;
    path.addText(QPointF(0, 0), font, CodePointText(codePoint));
    const QTransform toEm = QTransform::fromScale(1.0 / EmPixels, -1.0 / EmPixels);
    std::vector<QPolygonF> contours;
    for (const QPolygonF &polygon : path.toSubpathPolygons(toEm)) {
        QPolygonF contour;
        for (const QPointF &p : polygon)
            if (contour.isEmpty() || contour.last() != p)
                contour.append(p);
        while (contour.size() > 1 && contour.first() == contour.last())
            contour.removeLast();
        if (contour.size() >= 2)
            contours.push_back(contour);
    }
    return contours;
}

// State shared with the tessellator's callbacks while one face is filled.
struct TessState {
    std::deque<Point> Combined; // vertices the tessellator makes at crossings
    bool Failed = false;
};

void APIENTRY TessBegin(GLenum type) { glBegin(type); }
void APIENTRY TessVertex(void *vertex) { glVertex3dv(static_cast<const GLdouble *>(vertex)); }
void APIENTRY TessEnd() { glEnd(); }
void APIENTRY TessEdgeFlag(GLboolean) {}

void APIENTRY TessCombine(GLdouble coords[3], void *[4], GLfloat[4], void **out, void *data)
{
    auto *state = static_cast<TessState *>(data);
    state->Combined.push_back(Point{coords[0], coords[1], coords[2]});
    *out = state->Combined.back().data();
}

void APIENTRY TessError(GLenum, void *data)
{
    static_cast<TessState *>(data)->Failed = true;
}

// Fills the glyph's face at depth z with triangles, facing `normalZ`.
bool FillFace(const std::vector<QPolygonF> &contours, double z, double normalZ)
{
    std::vector<Point> vertices;
    for (const QPolygonF &contour : contours)
        for (const QPointF &p : contour)
            vertices.push_back(Point{p.x(), p.y(), z});

    GLUtesselator *tess = gluNewTess();
    if (!tess)
        return false;
    TessState state;
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(TessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(TessVertex));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(TessEnd));
    // Asking for edge flags makes the tessellator give separate triangles
    // only, never fans or strips, which Mesa 22's software renderer cannot
    // replay from a display list in feedback mode without crashing.
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(TessEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(TessError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);

    glNormal3d(0, 0, normalZ);
    gluTessBeginPolygon(tess, &state);
    size_t next = 0;
    for (const QPolygonF &contour : contours) {
        gluTessBeginContour(tess);
        for (int i = 0; i < contour.size(); ++i, ++next)
            gluTessVertex(tess, vertices[next].data(), vertices[next].data());
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return !state.Failed;
}

// Twice the signed area of all contours together: positive when the outer
// contours run counter-clockwise (y up).
double SignedArea(const std::vector<QPolygonF> &contours)
{
    double area = 0;
    for (const QPolygonF &contour : contours)
        for (int i = 0, n = contour.size(); i < n; ++i) {
            const QPointF &a = contour[i];
            const QPointF &b = contour[(i + 1) % n];
            area += a.x() * b.y() - b.x() * a.y();
        }
    return area;
}

// The walls between the front face (z = 0) and the back face, one quad per
// contour edge with the edge's outward normal. Outer contours and holes run
// in opposite senses, so one rule gives outward normals for both.
void DrawWalls(const std::vector<QPolygonF> &contours, double depth)
{
    const double sense = SignedArea(contours) < 0 ? -1.0 : 1.0;
    glBegin(GL_QUADS);
    for (const QPolygonF &contour : contours)
        for (int i = 0, n = contour.size(); i < n; ++i) {
            const QPointF &a = contour[i];
            const QPointF &b = contour[(i + 1) % n];
            const double dx = b.x() - a.x(), dy = b.y() - a.y();
            const double length = std::hypot(dx, dy);
            if (length == 0)
                continue;
            glNormal3d(sense * dy / length, -sense * dx / length, 0);
            glVertex3d(a.x(), a.y(), 0);
            glVertex3d(a.x(), a.y(), -depth);
            glVertex3d(b.x(), b.y(), -depth);
            glVertex3d(b.x(), b.y(), 0);
        }
    glEnd();
}

// Each contour as a closed line. It is drawn as a strip that returns to its
// first point rather than as a GL_LINE_LOOP: Mesa 22's software renderer
// crashes on line loops compiled into display lists in feedback mode.
void DrawLoops(const std::vector<QPolygonF> &contours)
{
    glNormal3d(0, 0, 1);
    for (const QPolygonF &contour : contours) {
        glBegin(GL_LINE_STRIP);
        for (const QPointF &p : contour)
            glVertex3d(p.x(), p.y(), 0);
        glVertex3d(contour.first().x(), contour.first().y(), 0);
        glEnd();
    }
}

} // namespace

GlyphOutlines::GlyphOutlines(const QString &faceName)
    : Font(faceName)
{
    Font.setPixelSize(int(EmPixels));
    Font.setHintingPreference(QFont::PreferNoHinting);
    Font.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::NoSubpixelAntialias));
    Font.setKerning(false);
}

double GlyphOutlines::advance(char32_t codePoint) const
{
    return QFontMetricsF(Font).horizontalAdvance(CodePointText(codePoint)) / EmPixels;
}

bool GlyphOutlines::compile(unsigned list, char32_t codePoint, bool solid) const
{
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    } // forget errors of earlier calls
    const std::vector<QPolygonF> contours = GlyphContours(Font, codePoint);
    bool made = true;
    glNewList(list, GL_COMPILE);
    if (solid) {
        made = FillFace(contours, 0, 1) && made;
        made = FillFace(contours, -Extrusion, -1) && made;
        DrawWalls(contours, Extrusion);
    } else {
        DrawLoops(contours);
    }
    glTranslated(advance(codePoint), 0, 0);
    glEndList();
    return made && glGetError() == GL_NO_ERROR;
}
