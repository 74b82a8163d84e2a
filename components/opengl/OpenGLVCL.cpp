// TOpenGL: construction, the drawing surface and its context, viewport and
// projection, the redraw timer and presenting frames.
#include "OpenGLVCL.h"

#include "ComponentRegistry.h"
#include "FramePresenter.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <QSurfaceFormat>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// The pixel format could not be chosen: there is no surface to draw on (in
// window mode neither a WinControl nor an owner that is a form), or no OpenGL
// context with the fixed-function pipeline can be made on this display.
// LastErrorDetail says which.
QString ChooseFailedText()
{
    return QString::fromUtf8("像點格式選取失敗!");
}

QString SetFailedText()
{
    return QString::fromUtf8("像點格式設定失敗!");
}

// The pixel format: 8 bits for each of red, green and blue and no alpha, for
// windows and pictures alike, 24 depth bits, and the fixed-function pipeline
// with GLU. Without alpha bits, the alpha that a scene clears or draws with
// never reaches the picture.
QSurfaceFormat PixelFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(24);
    return format;
}

GLenum MatrixOf(TMatrixMode mode)
{
    switch (mode) {
    case MM_MODELVIEW:
        return GL_MODELVIEW;
    case MM_TEXTURE:
        return GL_TEXTURE;
    case MM_PROJECTION:
        break;
    }
    return GL_PROJECTION;
}

} // namespace

TOpenGL::TOpenGL(QObject *AOwner) : QObject(AOwner)
{
    Timer = new QTimer(this);
    Timer->setInterval(int(FTimerInterval));
    connect(Timer, &QTimer::timeout, this, [this] { OnTimer(Timer); });
}

TOpenGL::~TOpenGL()
{
    // No event of a host may reach the component from here on.
    KeyTarget = nullptr;
    ReleaseTakeOvers();
    Timer->stop();
    SetWinControl(nullptr);
    ReleaseSurface();
    UpdateFilters();
}

QWidget *TOpenGL::OwnerForm() const
{
    auto *owner = qobject_cast<QWidget *>(parent());
    return owner && owner->isWindow() ? owner : nullptr;
}

QWidget *TOpenGL::PresentHost() const
{
    return DrawToBMP ? nullptr : WindowHandle.data();
}

qreal TOpenGL::PixelRatio() const
{
    return !DrawToBMP && WindowHandle ? WindowHandle->devicePixelRatioF() : 1.0;
}

int TOpenGL::DevicePixels(int units) const
{
    return qRound(units * PixelRatio());
}

QSize TOpenGL::SurfaceSize() const
{
    if (DrawToBMP)
        return {BMPWidth, BMPHeight};
    if (WindowHandle)
        return {DevicePixels(WindowHandle->width()), DevicePixels(WindowHandle->height())};
    return {DevicePixels(ViewWidth), DevicePixels(ViewHeight)};
}

void TOpenGL::Loaded()
{
    Initialize(-1, -1);
    if (EnableESCtoExit) {
        KeyTarget = OwnerForm();
        UpdateFilters();
    }
}

void TOpenGL::Notification(QObject *AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent != nullptr && AComponent == FWinControl) {
        disconnect(WinControlWatch);
        FWinControl = nullptr;
    }
}

void TOpenGL::SetWinControl(QWidget *c)
{
    if (c == FWinControl)
        return;
    disconnect(WinControlWatch);
    FWinControl = c;
    if (c) {
        WinControlWatch = connect(c, &QObject::destroyed, this,
                                  [this](QObject *gone) { Notification(gone, opRemove); });
    }
}

void TOpenGL::Initialize(int width, int height)
{
    if (OnInitializeStart)
        OnInitializeStart(this);
    // The size given here (from the host that a previous set-up used) stands
    // only if no context is made: with one, the reset after InitGL sets the
    // view to the client size again, or to the picture's in bitmap mode.
    if (WindowHandle) {
        if (width == -1 && height == -1) {
            ViewWidth = WindowHandle->width();
            ViewHeight = WindowHandle->height();
        } else {
            ViewWidth = width;
            ViewHeight = height;
        }
    }
    InitGL();
    ResetViewport(0, 0, -1, -1);
    if (OnInitialize)
        OnInitialize(this);
    if (OnCreateObject)
        OnCreateObject(this);
}

void TOpenGL::InitGL()
{
    // A repeated set-up starts from nothing: the previous context, surface
    // and take-overs are let go first, so nothing is held or taken twice.
    ReleaseTakeOvers();
    ReleaseSurface();

    if (!DrawToBMP) {
        WinControlClassName.clear();
        if (FWinControl) {
            WindowHandle = FWinControl;
            WinControlClassName = QString::fromLatin1(FWinControl->metaObject()->className());
        } else {
            WindowHandle = OwnerForm();
        }
        if (AutoMouseRotate) {
            const bool panel = FWinControl && WinControlClassName == QLatin1String(PanelClassName);
            MouseTarget = panel ? FWinControl : OwnerForm();
            WheelTarget = OwnerForm();
        }
        if (AutoResetOnResize)
            ResizeTarget = OwnerForm();
    } else {
        SetWinControl(nullptr);
        WindowHandle = nullptr;
        Bitmap = QImage(std::max(BMPWidth, 0), std::max(BMPHeight, 0), QImage::Format_RGB888);
        Bitmap.fill(Qt::black);
    }
    UpdateFilters();

    // The surface exists only where there is something to draw on.
    if (DrawToBMP || WindowHandle) {
        DeviceContext = std::make_unique<QOffscreenSurface>();
        DeviceContext->setFormat(PixelFormat());
        DeviceContext->create();
    }
    if (WindowHandle && !DrawToBMP)
        Presenter = new FramePresenter(WindowHandle);

    if (!glSetupPixelFormat()) {
        GLReady = false;
        return;
    }
    MakeCurrent();
    Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    GLReady = true;
}

bool TOpenGL::glSetupPixelFormat()
{
    ReleaseContext();
    LastErrorDetail.clear();
    if (!DeviceContext) {
        // The trap of an owner that is no form: window mode draws on
        // WinControl or, without one, on the owner, which must then be a
        // top-level widget.
        LastErrorText = ChooseFailedText();
        LastErrorDetail = QStringLiteral(
            "nothing to draw on: in window mode set WinControl, or give the view "
            "a top-level widget (a form) as its owner; or use bitmap mode (DrawToBMP)");
        return false;
    }
    if (!DeviceContext->isValid()) {
        LastErrorText = ChooseFailedText();
        LastErrorDetail = QStringLiteral("no OpenGL surface can be made on this display");
        return false;
    }
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(PixelFormat());
    if (!context->create() || context->isOpenGLES()
        || context->format().profile() == QSurfaceFormat::CoreProfile) {
        LastErrorText = ChooseFailedText();
        LastErrorDetail = QStringLiteral(
            "no desktop OpenGL context with the fixed-function pipeline can be made on this display");
        return false;
    }
    if (!context->makeCurrent(DeviceContext.get())) {
        LastErrorText = SetFailedText();
        LastErrorDetail = QStringLiteral("the OpenGL context cannot be made current");
        return false;
    }
    RenderContext = std::move(context);
    if (!EnsureFramebuffer()) {
        ReleaseContext();
        LastErrorText = SetFailedText();
        LastErrorDetail = QStringLiteral("no framebuffer of %1 x %2 pixels can be made")
                              .arg(SurfaceSize().width())
                              .arg(SurfaceSize().height());
        return false;
    }
    return true;
}

bool TOpenGL::EnsureFramebuffer()
{
    const QSize wanted = SurfaceSize().expandedTo(QSize(1, 1));
    // One of the right size is bound already: it is only called right after
    // MakeCurrent, which binds it.
    if (Framebuffer && Framebuffer->size() == wanted)
        return true;
    Framebuffer.reset();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setInternalTextureFormat(GL_RGB8); // no alpha bits, as the pixel format
    auto framebuffer = std::make_unique<QOpenGLFramebufferObject>(wanted, format);
    if (!framebuffer->isValid())
        return false;
    Framebuffer = std::move(framebuffer);
    return Framebuffer->bind();
}

bool TOpenGL::MakeCurrent()
{
    if (!RenderContext || !DeviceContext)
        return false;
    if (!RenderContext->makeCurrent(DeviceContext.get()))
        return false;
    if (Framebuffer)
        Framebuffer->bind();
    return true;
}

void TOpenGL::ReleaseContext()
{
    GLReady = false;
    // Texture names and display lists live in the context: once it is gone,
    // the names that the view kept of them mean nothing, and a new context
    // would hand the same numbers out again for other objects.
    TextureName = 0;
    for (auto &lists : FontSetLists)
        lists.fill(0);
    FontSetLengths.fill(0);
    FontSetIndex = -1;
    if (!RenderContext)
        return;
    // GL objects are freed with their context current.
    const bool current = DeviceContext && RenderContext->makeCurrent(DeviceContext.get());
    Framebuffer.reset();
    if (current)
        RenderContext->doneCurrent();
    RenderContext.reset();
}

void TOpenGL::ReleaseSurface()
{
    if (QuadObj) {
        gluDeleteQuadric(QuadObj);
        QuadObj = nullptr;
    }
    ReleaseContext();
    DeviceContext.reset();
    delete Presenter.data();
    FrameImage = QImage();
    WindowHandle = nullptr;
}

void TOpenGL::ResetViewport(int x, int y, int width, int height)
{
    if (!RenderContext || !MakeCurrent())
        return;
    if (DrawToBMP) {
        ViewWidth = BMPWidth;
        ViewHeight = BMPHeight;
    } else if (width == -1 && height == -1) {
        if (WindowHandle) {
            ViewWidth = WindowHandle->width();
            ViewHeight = WindowHandle->height();
        }
    } else {
        ViewWidth = width;
        ViewHeight = height;
    }
    // The framebuffer follows the surface: the host's size or the picture's.
    EnsureFramebuffer();

    // The framebuffer has the device's pixels; the view's figures are in
    // the host's units.
    glViewport(DevicePixels(x), DevicePixels(y), DevicePixels(ViewWidth), DevicePixels(ViewHeight));
    glMatrixMode(MatrixOf(MatrixMode));
    glLoadIdentity();
    if (ViewHeight == 0)
        ViewHeight = 1;
    Perspective.Aspect = double(ViewWidth) / double(ViewHeight);
    if (Orthographic) {
        const int w = ViewWidth;
        const int h = ViewHeight;
        const int d = (w + h) / 2;
        glOrtho(-w, w, -h, h, -d, d);
        // A field of view of 0 makes the perspective below change nothing.
        Perspective.FovY = 0.0;
    }
    gluPerspective(Perspective.FovY, Perspective.Aspect, Perspective.zNear, Perspective.zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void TOpenGL::DrawScene()
{
    if (OnDrawScene)
        OnDrawScene(this, Navigation.GetRotate(), Navigation.GetTranslate());
}

void TOpenGL::DrawSceneCurrent()
{
    if (GLReady)
        MakeCurrent();
    DrawScene();
}

void TOpenGL::OnTimer(QObject *)
{
    const bool wasEnabled = FTimerEnabled;
    FTimerEnabled = false;
    ApplyTimer();
    // Without a context there is nothing to draw a frame with.
    if (GLReady && MakeCurrent()) {
        // Like a window's own surface, the framebuffer is as large as the
        // host is now, whether or not the viewport was reset.
        EnsureFramebuffer();
        QPointer<TOpenGL> alive(this);
        if (OnGLTimerStart)
            OnGLTimerStart(this);
        if (alive)
            DrawScene();
        if (alive)
            glFlush();
        if (alive && OnGLTimer)
            OnGLTimer(this);
        if (alive)
            Swap();
        if (alive && OnGLTimerEnd)
            OnGLTimerEnd(this);
        if (!alive)
            return;
    }
    // The state from before the frame comes back, even if an event changed it.
    FTimerEnabled = wasEnabled;
    ApplyTimer();
}

void TOpenGL::SetAutoDrawScene(bool v)
{
    FAutoDrawScene = v;
    FTimerEnabled = v;
    ApplyTimer();
}

void TOpenGL::SetTimerInterval(unsigned v)
{
    FTimerInterval = v;
    ApplyTimer();
}

void TOpenGL::ApplyTimer()
{
    Timer->setInterval(int(std::min<unsigned>(FTimerInterval, INT_MAX)));
    // A timer switched on with an interval of 0 never fires.
    if (FTimerEnabled && FTimerInterval != 0) {
        if (!Timer->isActive())
            Timer->start();
    } else {
        Timer->stop();
    }
}

void TOpenGL::Clear(unsigned mask)
{
    glClear(mask);
}

void TOpenGL::ClearColor(float red, float green, float blue, float alpha)
{
    glClearColor(red, green, blue, alpha);
}

void TOpenGL::Swap()
{
    const QImage frame = ReadFramebuffer();
    if (frame.isNull())
        return;
    if (DrawToBMP) {
        UpdateBitmap(frame);
    } else {
        FrameImage = frame;
        if (Presenter)
            Presenter->Present(FrameImage);
    }
}

QImage TOpenGL::ReadSurface()
{
    const QImage frame = ReadFramebuffer();
    if (DrawToBMP && !frame.isNull())
        UpdateBitmap(frame);
    return frame;
}

void TOpenGL::UpdateBitmap(const QImage &frame)
{
    // The framebuffer is at least 1 x 1; a picture of no pixels stays empty
    // (a copy of an empty rectangle would be a copy of everything).
    if (BMPWidth < 1 || BMPHeight < 1) {
        Bitmap = QImage();
        return;
    }
    Bitmap = frame.copy(0, 0, BMPWidth, BMPHeight).convertToFormat(QImage::Format_RGB888);
}

QImage TOpenGL::ReadFramebuffer()
{
    // No glFlush first: glReadPixels waits for the drawing before it anyway.
    if (!GLReady || !MakeCurrent() || !Framebuffer)
        return {};
    const QSize size = Framebuffer->size();
    // Rows of 4 bytes a pixel, packed as a QImage holds them; whatever the
    // scene set for its own reads is put back afterwards.
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    QImage rows(size, QImage::Format_RGBX8888);
    glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, rows.bits());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    // OpenGL's rows run bottom up; the alpha byte is not looked at.
    // Handed on rather than copied, so that both steps can work on the one
    // buffer.
    return std::move(rows).mirrored().convertToFormat(QImage::Format_RGB32);
}

void TOpenGL::InitQuadObj()
{
    if (!QuadObj)
        QuadObj = gluNewQuadric();
}

T3DCoord TOpenGL::GetNormal(const T3DCoord &a, const T3DCoord &b, const T3DCoord &c)
{
    const T3DCoord u{a.x - b.x, a.y - b.y, a.z - b.z};
    const T3DCoord v{b.x - c.x, b.y - c.y, b.z - c.z};
    const T3DCoord n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
    if (length == 0.0)
        length = 1.0;
    return {float(n.x / length), float(n.y / length), float(n.z / length)};
}

T3DCoord TOpenGL::GetNormal(const float a[3], const float b[3], const float c[3])
{
    return GetNormal(T3DCoord{a[0], a[1], a[2]}, T3DCoord{b[0], b[1], b[2]},
                     T3DCoord{c[0], c[1], c[2]});
}

void OpenGLVCL::Register()
{
    ComponentRegistry::Instance().RegisterComponents(
        QStringLiteral("Sumcrow 3D"),
        {{QStringLiteral("TOpenGL"), [](QObject *owner) -> QObject * { return new TOpenGL(owner); }}});
}
