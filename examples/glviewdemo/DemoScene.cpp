/*
 * Draws five textured solids, a wire cube and a line of text with fixed-function OpenGL. Create
 * must run first, as it makes the textures and the font set whose numbers Draw only reads. Each
 * frame sets the light, then the navigation, and then places every object relative to that.
 */
#include "DemoScene.h"

#include "ViewError.h"

#include <QTextStream>

namespace {

const QString TextFace = QStringLiteral("AR PL UMing TW");

void Light()
{
    // The fourth value, 0, makes this a direction rather than a position, so the light falls alike
    // on all solids.
    const GLfloat direction[4] = {0.4f, 0.6f, 1.0f, 0};
    const GLfloat diffuse[4] = {0.9f, 0.9f, 0.9f, 1};
    const GLfloat ambient[4] = {0.25f, 0.25f, 0.25f, 1};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
}

} // namespace

void DemoScene::Create(TOpenGL &view, const QString &pictureFile)
{
    try {
        PictureTexture = view.SetTexture(pictureFile, 64, 64, 0x00B07040);
    } catch (const ViewError &error) {
        // A picture that cannot be read leaves that texture out.
        QTextStream(stderr) << error.text() << '\n';
    }
    ColourTexture = view.SetTexture(QString(), 8, 8, 0x0040A0E0);
    view.wglSetFontSet(QString::fromUtf8("立體檢視示範"), dtSolid, TextFace);
    TextSet = view.FontSetIndex;
    TextLength = view.GetTextLength(TextSet);
}

void DemoScene::Draw(TOpenGL &view, const T3DCoord &r, const T3DCoord &s) const
{
    view.MakeCurrent();
    view.ClearColor(0.08f, 0.10f, 0.16f, 1);
    view.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Set while the modelview matrix is still the identity: OpenGL transforms a light by the
    // matrix of that moment, so the light stays fixed to the eye while the solids turn.
    Light();

    // The navigation: s.z is the distance from the eye.
    glTranslatef(s.x, s.y, -s.z);
    // The last call acts on a vertex first: it is scaled, turned about z, y and x, and only then
    // moved away from the eye.
    glRotatef(r.x, 1, 0, 0);
    glRotatef(r.y, 0, 1, 0);
    glRotatef(r.z, 0, 0, 1);
    const float zoom = view.GetFZoomScale();
    glScalef(zoom, zoom, zoom);

    struct Place {
        float x, y;
    };
    // Draws one object at its place; the push and pop keep its own turns and scaling from reaching
    // the next one.
    auto at = [](Place p, auto draw) {
        glPushMatrix();
        glTranslatef(p.x, p.y, 0);
        draw();
        glPopMatrix();
    };

    glColor3f(1, 1, 1);
    view.SetTextureName(PictureTexture);
    at({-6, 3}, [&] {
        glRotatef(25, 1, 1, 0);
        view.gluCube(3.5, dtSolid);
    });
    view.SetTextureName(ColourTexture);
    at({0, 3}, [&] {
        glRotatef(-75, 1, 0, 0);
        view.gluSphere(2, dtSolid, 32, 24);
    });
    view.SetTextureName(PictureTexture);
    at({6, 3}, [&] {
        glRotatef(-70, 1, 0, 0);
        view.gluCone(1.8, 3.5, dtSolid, 32, 4);
    });
    at({-6, -2.5f}, [&] {
        glRotatef(20, 0, 1, 0);
        glScalef(2.2f, 2.2f, 2.2f);
        view.gluTetra(dtSolid);
    });
    at({0, -3}, [&] {
        glRotatef(-60, 1, 0, 0);
        glScalef(2.5f, 2.5f, 2.5f);
        view.gluDish(dtSolid, 70, 32, 8);
    });
    view.SetTextureName(0);
    // The colour stays current, so it holds for the text as well as the wire cube.
    glColor3f(1.0f, 0.85f, 0.3f);
    at({6, -2.5f}, [&] {
        glRotatef(30, 1, 1, 0);
        view.gluCube(3, dtWire);
    });

    // The text, centred below the solids, two units to the em.
    at({-float(TextLength), -8}, [&] {
        // The scale follows the shift, so the shift is not doubled: six characters one em wide
        // start at -6 and, 12 units long, end at 6.
        glScalef(2, 2, 2);
        view.DrawFontSet(TextSet);
    });
}
