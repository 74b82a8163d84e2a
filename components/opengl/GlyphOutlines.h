// Display lists of glyph outlines, for three-dimensional text in the 3D view.
//
// The outlines come from Qt's font machinery (QPainterPath::addText), scaled
// so that the em square is 1.0, with the baseline on the x axis and the glyph
// in the z = 0 plane facing +z. A wire glyph is each contour as a closed line;
// a solid glyph is its face filled with the GLU tessellator (non-zero winding,
// as outline fonts are defined), a back face 0.5 deeper and the side walls
// between them. Every list ends by moving the origin to the next character's
// origin, so calling the lists of a text one after another lays it out along
// +x.
#pragma once

#include <QFont>
#include <QString>

class GlyphOutlines {
public:
    static constexpr double Extrusion = 0.5;

    explicit GlyphOutlines(const QString &faceName);

    // Compiles the glyph of one Unicode code point into the display list
    // `list` (made by glGenLists, with the context current). Returns whether
    // the list was made without a tessellator or OpenGL error.
    bool compile(unsigned list, char32_t codePoint, bool solid) const;

    // The glyph's advance in em units.
    double advance(char32_t codePoint) const;

private:
    QFont Font;
};
