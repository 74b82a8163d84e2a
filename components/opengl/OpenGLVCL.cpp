// TOpenGL: construction, the drawing surface and its context, viewport and
// projection, the redraw timer and presenting frames.
#include "OpenGLVCL.h"

#include "ComponentRegistry.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <QSurfaceFormat>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

QString ChooseFailedText()
{
    return QString::fromUtf8("像點格式選取失敗!");
}

QString SetFailedText()
{
    return QString::fromUtf8("像點格式設定失敗!");
}

// The pixel format: RGBA with 8 bits a channel for windows, RGB for
// pictures, 24 depth bits, and the fixed-function pipeline with GLU.
QSurfaceFormat PixelFormat(bool bitmap)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(bitmap ? 0 : 8);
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

QSize TOpenGL::SurfaceSize() const
{
    if (DrawToBMP)
        return {BMPWidth, BMPHeight};
    if (WindowHandle)
        return WindowHandle->size();
    return {ViewWidth, ViewHeight};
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
        DeviceContext->setFormat(PixelFormat(DrawToBMP));
        DeviceContext->create();
    }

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
    if (!DeviceContext || !DeviceContext->isValid()) {
        LastErrorText = ChooseFailedText();
        return false;
    }
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(PixelFormat(DrawToBMP));
    if (!context->create() || context->isOpenGLES()
        || context->format().profile() == QSurfaceFormat::CoreProfile) {
        LastErrorText = ChooseFailedText();
        return false;
    }
    if (!context->makeCurrent(DeviceContext.get())) {
        LastErrorText = SetFailedText();
        return false;
    }
    RenderContext = std::move(context);
    if (!EnsureFramebuffer()) {
        ReleaseContext();
        LastErrorText = SetFailedText();
        return false;
    }
    return true;
}

bool TOpenGL::EnsureFramebuffer()
{
    const QSize wanted = SurfaceSize().expandedTo(QSize(1, 1));
    if (Framebuffer && Framebuffer->size() == wanted)
        return Framebuffer->bind();
    Framebuffer.reset();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setInternalTextureFormat(DrawToBMP ? GL_RGB8 : GL_RGBA8);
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

    glViewport(x, y, ViewWidth, ViewHeight);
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
    if (!GLReady || !MakeCurrent() || !Framebuffer)
        return;
    glFlush();
    const QImage frame = Framebuffer->toImage();
    if (DrawToBMP) {
        const QImage picture = frame.copy(0, 0, std::max(BMPWidth, 0), std::max(BMPHeight, 0));
        Bitmap = picture.convertToFormat(QImage::Format_RGB888);
    } else {
        FrameImage = frame.convertToFormat(QImage::Format_RGB32);
        if (WindowHandle)
            WindowHandle->update();
    }
}

QImage TOpenGL::ReadSurface()
{
    if (!GLReady || !MakeCurrent() || !Framebuffer)
        return {};
    glFlush();
    return Framebuffer->toImage();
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
