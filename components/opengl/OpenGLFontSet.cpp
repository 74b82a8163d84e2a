// TOpenGL's font sets: a text turned into one display list per character
// (one Unicode code point), kept in 1024 slots used round-robin.
#include "OpenGLVCL.h"

#include "GlyphOutlines.h"

#include <algorithm>

bool TOpenGL::wglSetFontSet(const QString &text, TDrawType type, const QString &faceName)
{
    FontSetIndex = FontSetIndex + 1 >= FontSetCount ? 0 : FontSetIndex + 1;
    const int set = FontSetIndex;

    // The slot's lists from its previous use are not reachable any more.
    for (int c = 0; c < FontSetLengths[set]; ++c)
        if (FontSetLists[set][c] != 0)
            glDeleteLists(FontSetLists[set][c], 1);
    FontSetLists[set].fill(0);
    FontSetLengths[set] = 0;

    // A set holds at most FontSetCapacity characters; the rest of a longer
    // text is left out.
    const QList<uint> codePoints = text.toUcs4();
    const int count = int(std::min<qsizetype>(codePoints.size(), FontSetCapacity));
    const GlyphOutlines outlines(faceName);
    bool made = false;
    for (int c = 0; c < count; ++c) {
        const GLuint list = glGenLists(1);
        FontSetLists[set][c] = list;
        made = list != 0 && outlines.compile(list, char32_t(codePoints[c]), type == dtSolid);
    }
    FontSetLengths[set] = count;
    return made;
}

void TOpenGL::DrawFontSet(int set)
{
    glColor3f(1, 1, 1);
    glEnable(GL_NORMALIZE);
    if (set < 0 || set > FontSetIndex)
        return;
    for (int c = 0; c < FontSetLengths[set]; ++c)
        glCallList(FontSetLists[set][c]);
}

int TOpenGL::GetTextLength(int set)
{
    return set >= 0 && set <= FontSetIndex ? FontSetLengths[set] : 0;
}

unsigned TOpenGL::GetFontList(int set, int character)
{
    if (set < 0 || set > FontSetIndex || character < 0 || character >= FontSetLengths[set])
        return 0;
    return FontSetLists[set][character];
}
