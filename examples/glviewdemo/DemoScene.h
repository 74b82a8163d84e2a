// What the demo draws: its solids, their two textures and a line of text.
#pragma once

#include "OpenGLVCL.h"

#include <QString>

class DemoScene {
public:
    // Makes the textures (from the picture file and from a plain colour) and
    // the text's font set. Needs the view's context current.
    void Create(TOpenGL &view, const QString &pictureFile);

    // Draws one frame with the view's rotation r and translation s. Who
    // draws presents the frame: a timer frame swaps by itself.
    void Draw(TOpenGL &view, const T3DCoord &r, const T3DCoord &s) const;

private:
    unsigned PictureTexture = 0;
    unsigned ColourTexture = 0;
    int TextSet = -1;
    int TextLength = 0;
};
