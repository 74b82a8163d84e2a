// TOpenGL: a non-visual component that turns a widget of a form, the form
// itself, or an off-screen 24-bit picture into an OpenGL 1.1 drawing surface,
// with a perspective or orthographic projection, a redraw timer, mouse
// navigation of the view, ready-made solids, textures, outline-font text and
// snapshots.
//
// On Qt the surface is a compatibility-profile context rendering into a
// framebuffer object. In window mode each presented frame (Swap) is painted
// onto the host widget from an event filter on its paint events; in bitmap
// mode it lands in Bitmap. Where no context can be had, GLReady stays false,
// LastErrorText says why, and nothing draws.
//
// Events are std::function members, called with the component as Sender.
// Taking over a host's events means filtering them: the component does its
// work and the host's own handling of the event runs inside that work, at the
// point where a replaced handler would have been called.
#pragma once

#include "OpenGLTypes.h"
#include "ViewNavigation.h"

// Qt's GL header first: it brings GL/gl.h with its own extension header.
#include <QtGui/qopengl.h>
#include <GL/glu.h>

#include <QChar>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QTimer;

class TOpenGL : public QObject {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TOpenGL *Sender)>;
    using TDrawSceneEvent = std::function<void(TOpenGL *Sender, T3DCoord r, T3DCoord s)>;

    // The owner is normally the form that hosts the view (a top-level
    // widget). Any other owner, or none, is allowed: the view then needs a
    // WinControl or bitmap mode, and nothing of a form is taken over.
    explicit TOpenGL(QObject *AOwner);
    ~TOpenGL() override;

    // ---- Set-up and drawing -------------------------------------------

    // What reading a form description ends with: call it once after the
    // properties are set. Initialize(-1, -1), then the Esc take-over when
    // EnableESCtoExit is set. A component that is only given Initialize never
    // takes the key events over.
    void Loaded();
    // Told that a component goes away: a removed WinControl is forgotten.
    void Notification(QObject *AComponent, TOperation Operation);
    // Full set-up; -1, -1 stand for the client size. Raises OnInitializeStart,
    // then OnInitialize and OnCreateObject, whether or not a context was made.
    void Initialize(int width, int height);
    // Surface, format and context. A repeated call first lets go of the
    // previous surface, context and take-overs.
    void InitGL();
    // Makes the context and its framebuffer for the surface; false (with
    // LastErrorText set) when that is impossible.
    bool glSetupPixelFormat();
    // Viewport and projection; -1, -1 stand for the client size. In bitmap
    // mode the view is always BMPWidth x BMPHeight.
    void ResetViewport(int x, int y, int width, int height);
    // Raises OnDrawScene with the rotation and the translation (its depth
    // plus InitZOffset). Relies on the context being current already.
    void DrawScene();
    // One timer frame: current context, OnGLTimerStart, DrawScene, glFlush,
    // OnGLTimer, Swap, OnGLTimerEnd. The timer is off during the frame and
    // gets back the state it had before, whatever the events did to it.
    void OnTimer(QObject *Sender);
    void Clear(unsigned mask);
    void ClearColor(float red, float green, float blue, float alpha);
    // glFlush, then present the frame: painted on the host widget in window
    // mode, copied into Bitmap in bitmap mode.
    void Swap();

    // Makes the context current with the framebuffer bound; false when there
    // is no context.
    bool MakeCurrent();
    // What has been drawn so far, read back from the framebuffer (null when
    // there is no context). Unlike Swap it presents nothing.
    QImage ReadSurface();

    void SetWinControl(QWidget *c); // takes effect at the next InitGL
    QWidget *GetWinControl() const { return FWinControl; }
    void SetAutoDrawScene(bool v);  // runs or stops the timer
    bool GetAutoDrawScene() const { return FAutoDrawScene; }
    void SetTimerInterval(unsigned v);
    unsigned GetTimerInterval() const { return FTimerInterval; }
    // Whether the timer is switched on. An interval of 0 switched on never fires.
    bool TimerEnabled() const { return FTimerEnabled; }

    // Makes QuadObj when there is none.
    void InitQuadObj();
    // Unit normal of the triangle a, b, c: (a - b) x (b - c) over its length;
    // (0, 0, 0) for a degenerate triangle. Points as coordinates or as arrays
    // of three floats.
    static T3DCoord GetNormal(const T3DCoord &a, const T3DCoord &b, const T3DCoord &c);
    static T3DCoord GetNormal(const float a[3], const float b[3], const float c[3]);

    // ---- Navigation ----------------------------------------------------
    // The handlers that the take-overs run, with the host's event in
    // between. Called directly they do the component's part alone.
    void MouseDown(QObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseUp(QObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseMove(QObject *Sender, TShiftState Shift, int X, int Y);
    void MouseWheelDown(QObject *Sender, TShiftState Shift, QPoint MousePos, bool &Handled);
    void MouseWheelUp(QObject *Sender, TShiftState Shift, QPoint MousePos, bool &Handled);
    void KeyPress(QObject *Sender, QChar &Key);
    void Resize(QObject *Sender);

    T3DCoord GetRotate() const { return Navigation.GetRotate(); }
    T3DCoord GetTranslate() const { return Navigation.GetTranslate(); }
    TRect GetRoom() const { return Navigation.GetRoom(); }
    void SetRotate(double x, double y, double z) { Navigation.SetRotate(x, y, z); }
    void SetTranslate(double x, double y, double z) { Navigation.SetTranslate(x, y, z); }
    void ResetAxis() { Navigation.ResetAxis(); }
    bool GetZoomStatus() const { return Navigation.ZoomStatus; }
    void SetZoomStatus(bool v) { Navigation.ZoomStatus = v; }
    float GetFZoomScale() const { return Navigation.ZoomScale; }
    void SetFZoomScale(float v) { Navigation.ZoomScale = v; }
    bool GetFZoomWindowsUseScale() const { return Navigation.ZoomWindowsUseScale; }
    void SetFZoomWindowsUseScale(bool v) { Navigation.ZoomWindowsUseScale = v; }
    float GetFTranslateResX() const { return Navigation.TranslateResolutionX; }
    void SetFTranslateResX(float v) { Navigation.TranslateResolutionX = v; }
    float GetFTranslateResY() const { return Navigation.TranslateResolutionY; }
    void SetFTranslateResY(float v) { Navigation.TranslateResolutionY = v; }
    float GetFTranslateResZ() const { return Navigation.TranslateResolutionZ; }
    void SetFTranslateResZ(float v) { Navigation.TranslateResolutionZ = v; }
    float GetFInitZOffset() const { return Navigation.InitZOffset; }
    void SetFInitZOffset(float v) { Navigation.InitZOffset = v; }

    // ---- Published settings, read at the next Initialize ------------------
    TNotifyEvent OnInitializeStart;
    TNotifyEvent OnInitialize;
    TNotifyEvent OnCreateObject;
    TDrawSceneEvent OnDrawScene;
    TNotifyEvent OnGLTimer;
    TNotifyEvent OnGLTimerStart;
    TNotifyEvent OnGLTimerEnd;
    bool DrawToBMP = false;
    int BMPWidth = 320;
    int BMPHeight = 240;
    TMatrixMode MatrixMode = MM_PROJECTION;
    TPerspective Perspective;
    bool Orthographic = false;
    bool AutoMouseRotate = false;
    bool EnableESCtoExit = false;
    bool AutoResetOnResize = false;

    // ---- State: read it, leave its changes to the component -------------
    QPointer<QWidget> WindowHandle; // the widget drawn on; null in bitmap mode
    std::unique_ptr<QOffscreenSurface> DeviceContext;       // made by InitGL
    std::unique_ptr<QOpenGLContext> RenderContext;          // made by glSetupPixelFormat
    std::unique_ptr<QOpenGLFramebufferObject> Framebuffer;  // what GL draws into
    QImage Bitmap;     // bitmap mode: the picture drawn into, 24 bits per pixel
    QImage FrameImage; // window mode: the frame that the host widget shows
    QTimer *Timer = nullptr;
    GLUquadric *QuadObj = nullptr;
    QString LastErrorText;
    bool GLReady = false;
    int ViewWidth = 0;
    int ViewHeight = 0;
    QString WinControlClassName; // the exact class name of WinControl at InitGL
    ViewNavigation Navigation;   // rotation, translation, zoom
    int ElapsedTicks = 0;        // milliseconds of the last timed build

    // The class a WinControl must be exactly for the mouse to be taken over
    // on it rather than on the owner form: the plain panel.
    static constexpr const char *PanelClassName = "QFrame";

    // ==== Primitives, textures, font sets, snapshots ======================
    // Declared here, defined in OpenGLPrimitives.cpp, OpenGLTextures.cpp,
    // OpenGLFontSet.cpp and OpenGLSnapshot.cpp. Declarations that those files
    // need go in this section.

    void DrawBox(double size, unsigned mode);
    void gluCube(double size, TDrawType type);
    void InitGLUOnject(TDrawType type);
    void gluSphere(double radius, TDrawType type, unsigned slices, unsigned stacks);
    void gluCone(double base, double height, TDrawType type, unsigned slices, unsigned stacks);
    void gluDish(TDrawType type, float angle, int slices, int rings);
    void gluTetra(TDrawType type);

    void SetTextureName(unsigned name);
    unsigned SetTexture(const QString &fileName, int width, int height, unsigned colour);
    unsigned SetTexture2(const QString &fileName, int width, int height, unsigned colour);
    bool wglSetFontSet(const QString &text, TDrawType type, const QString &faceName);
    void DrawFontSet(int set);
    int GetTextLength(int set);
    unsigned GetFontList(int set, int character);
    void SaveToBMP(const QString &fileName);
    void SaveToJPEG(const QString &fileName, bool grayscale, signed char quality);

    static constexpr int FontSetCount = 1024;   // sets kept
    static constexpr int FontSetCapacity = 1024; // characters per set

    unsigned char QuadricOrientation = 0; // 0 GLU's default, 1 inside, 2 outside
    GLuint TextureName = 0;               // bound by the solids; 0 for none
    std::vector<unsigned char> TextureData; // pixels of the latest texture
    // FontSetLists[s][c]: display list of character c of set s.
    std::vector<std::array<GLuint, FontSetCapacity>> FontSetLists =
        std::vector<std::array<GLuint, FontSetCapacity>>(FontSetCount);
    std::array<int, FontSetCount> FontSetLengths{};
    int FontSetIndex = -1;

    // ==== End of primitives, textures, font sets, snapshots ================

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *OwnerForm() const;
    QWidget *PresentHost() const;
    QSize SurfaceSize() const;
    void ReleaseContext();
    void ReleaseSurface();
    void ReleaseTakeOvers();
    void UpdateFilters();
    bool EnsureFramebuffer();
    void ApplyTimer();
    void DrawSceneCurrent();
    void MouseUpCommit(TShiftState Shift, int X, int Y);
    void MouseUpFinish();
    bool FilterEvent(QObject *watched, QEvent *event);

    QWidget *FWinControl = nullptr; // forgotten through Notification when destroyed
    QMetaObject::Connection WinControlWatch;
    bool FAutoDrawScene = false;
    unsigned FTimerInterval = 1000;
    bool FTimerEnabled = false;

    // The widgets whose events are taken over, by role.
    QPointer<QWidget> MouseTarget;  // presses, moves, releases
    QPointer<QWidget> WheelTarget;  // the owner form's wheel
    QPointer<QWidget> ResizeTarget; // the owner form's resizes
    QPointer<QWidget> KeyTarget;    // the owner form's key presses
    std::vector<QPointer<QWidget>> Filtered; // where the filter is installed
};

namespace OpenGLVCL {
// Adds TOpenGL to the component registry on a palette page of its own.
void Register();
}
