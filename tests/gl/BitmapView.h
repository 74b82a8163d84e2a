// Shared by the tests of the 3D view's solids, textures, font sets and
// snapshots: a view that draws into its own picture, a simple orthographic
// camera, and OpenGL feedback mode to see exactly what a call drew.
#pragma once

#include "MissingContext.h"
#include "OpenGLVCL.h"

#include <QWidget>
#include <QtTest>
#include <cmath>
#include <memory>
#include <vector>

// The view (a pointer) has a context, made current here; without one the
// test fails or is skipped as REQUIRE_OPENGL decides.
#define REQUIRE_GL(view) REQUIRE_OPENGL((view)->GLReady && (view)->MakeCurrent(), (view)->LastErrorText)

// A form with a view on it. The view is declared after the form, so it goes
// first.
struct FormView {
    QWidget Form;
    TOpenGL View{&Form};
};

// A form of formSize, hidden, with a view that is not initialised yet: in
// bitmap mode with a picture of pictureSize, or else in window mode on the
// form.
inline std::unique_ptr<FormView> MakeFormView(QSize formSize, bool bitmap, QSize pictureSize)
{
    auto surface = std::make_unique<FormView>();
    surface->Form.resize(formSize);
    surface->View.DrawToBMP = bitmap;
    surface->View.BMPWidth = pictureSize.width();
    surface->View.BMPHeight = pictureSize.height();
    return surface;
}

// A view in bitmap mode of size x size pixels, initialised, its context current.
inline std::unique_ptr<TOpenGL> MakeBitmapView(int width = 64, int height = 64)
{
    auto view = std::make_unique<TOpenGL>(nullptr);
    view->DrawToBMP = true;
    view->BMPWidth = width;
    view->BMPHeight = height;
    view->Initialize(-1, -1);
    if (view->GLReady)
        view->MakeCurrent();
    return view;
}

// Looks down -z at the cube [-half, half]^3, which fills the viewport.
inline void LookAtOrigin(double half)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half, half, -half, half, -half, half);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// One vertex as feedback mode (GL_3D_COLOR_TEXTURE) reports it, with its
// window position turned back into scene coordinates of LookAtOrigin(half).
struct FedVertex {
    double x, y, z;    // scene coordinates
    float r, g, b, a;  // colour after lighting
    float s, t;        // texture coordinate
};

struct FedPrimitive {
    GLfloat Token = 0; // GL_POLYGON_TOKEN, GL_LINE_TOKEN, GL_LINE_RESET_TOKEN, GL_POINT_TOKEN
    std::vector<FedVertex> Vertices;
};

// Runs draw() in feedback mode and returns the primitives it produced. The
// viewport is the whole view; half is the extent given to LookAtOrigin.
template <class Draw>
std::vector<FedPrimitive> Feedback(double half, Draw draw)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);

    auto vertex = [&](GLint &i) {
        const GLfloat *v = &buffer[size_t(i)];
        i += 11;
        FedVertex out;
        out.x = (v[0] - viewport[0]) / viewport[2] * 2 * half - half;
        out.y = (v[1] - viewport[1]) / viewport[3] * 2 * half - half;
        out.z = -(2.0 * v[2] - 1.0) * half;
        out.r = v[3], out.g = v[4], out.b = v[5], out.a = v[6];
        out.s = v[7], out.t = v[8];
        return out;
    };
    std::vector<FedPrimitive> primitives;
    for (GLint i = 0; i < used;) {
        FedPrimitive primitive;
        primitive.Token = buffer[size_t(i++)];
        int count = 0;
        if (primitive.Token == GL_POLYGON_TOKEN)
            count = int(buffer[size_t(i++)]);
        else if (primitive.Token == GL_LINE_TOKEN || primitive.Token == GL_LINE_RESET_TOKEN)
            count = 2;
        else if (primitive.Token == GL_PASS_THROUGH_TOKEN)
            ++i;
        else
            count = 1;
        for (int k = 0; k < count; ++k)
            primitive.Vertices.push_back(vertex(i));
        primitives.push_back(primitive);
    }
    if (used < 0)
        qWarning("feedback buffer overflow");
    return primitives;
}

inline int CountTokens(const std::vector<FedPrimitive> &primitives, GLfloat token)
{
    int n = 0;
    for (const FedPrimitive &p : primitives)
        n += p.Token == token;
    return n;
}

// A pixel of the picture that Swap left in the view's Bitmap.
inline QColor BitmapPixel(const TOpenGL &view, int x, int y)
{
    return view.Bitmap.pixelColor(x, y);
}

inline bool Near(double a, double b, double tolerance = 1e-3)
{
    return std::fabs(a - b) <= tolerance;
}
