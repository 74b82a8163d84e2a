// TOpenGL: a non-visual component that turns a widget of a form, the form
// itself, or an off-screen 24-bit picture into an OpenGL 1.1 drawing surface,
// with a perspective or orthographic projection, a redraw timer, mouse
// navigation of the view, ready-made solids, textures, outline-font text and
// snapshots.
//
// On Qt the surface is a compatibility-profile context rendering into a
// framebuffer object with 8 bits of red, green and blue, no alpha, and 24
// depth bits. In window mode each presented frame (Swap) is shown on the host
// widget by a child widget that lies over the host, below its other children,
// and lets every input event through to the host; in bitmap mode it lands in
// Bitmap. Where no context can be had, GLReady stays false, LastErrorText
// says why (LastErrorDetail in plain words for the developer), and nothing
// draws.
//
// What an embedder needs to know:
//
// * Surface. Window mode draws on WinControl or, without one, on the owner,
//   which must then be a top-level widget (a form). `new TOpenGL(panel)` with
//   no WinControl has nothing to draw on: set-up fails with LastErrorText
//   "像點格式選取失敗!" (the pixel format could not be chosen). Give such a view
//   SetWinControl(panel), or the form as owner, or bitmap mode.
// * Context. One OpenGL context per view, made by Initialize. Calls marked
//   [GL] below need it current on the calling (interface) thread. It is
//   current inside OnDrawScene and the timer events, inside OnInitialize and
//   OnCreateObject after a set-up that succeeded, and after MakeCurrent();
//   another view's set-up, drawing or Swap may have made its own context
//   current in between. Calls not marked make it current themselves or need
//   none.
// * Errors. The set-up reports through GLReady and LastErrorText, never by
//   exception. The texture and snapshot calls marked [throws] raise ViewError
//   with a text to show the user. Qt's event delivery must not be left by an
//   exception: catch ViewError inside OnDrawScene, the timer events and any
//   other handler that Qt calls.
// * Units. Window mode keeps its figures in the host widget's units (Qt's
//   device-independent pixels): ViewWidth, ViewHeight, ResetViewport's
//   arguments, mouse positions, the rubber band and TranslateResolution*.
//   What is drawn has the device's pixels: the framebuffer, FrameImage,
//   ReadSurface and the snapshots are the view size times the host's
//   devicePixelRatio (the same figure at a ratio of 1). Bitmap mode has only
//   picture pixels (BMPWidth x BMPHeight). Angles are degrees, times are
//   milliseconds.
// * Ownership. The view owns its timer, surface, context, framebuffer, frame
//   widget, quadric and TextureData; it owns neither WinControl nor its owner,
//   and forgets WinControl when that is destroyed. Textures and display lists
//   live in the context: a second Initialize (or the view's destruction)
//   releases the context with everything in it, and the view forgets the
//   names it kept (TextureName, the font sets).
//
// Events are std::function members, called with the component as Sender.
// Taking over a host's events means filtering them, and every filter lets
// each event go on to the host and to any other filter installed there.
// Where the component's handler has work after the host's own handling
// (a mouse release stops the redraw timer and draws; a wheel step and a
// resize draw), Qt offers no way to run it within the same event without
// hiding the event from filters installed before the component's: that
// second part runs once the event has been delivered, when control is back
// in the event loop. The order stays: the component's part, the host's
// handling, the component's second part.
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
class FramePresenter;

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
    // Full set-up; -1, -1 stand for the client size (host units). Raises
    // OnInitializeStart, then OnInitialize and OnCreateObject, whether or not
    // a context was made.
    void Initialize(int width, int height);
    // Surface, format and context. A repeated call first lets go of the
    // previous surface, context (with its textures and display lists) and
    // take-overs.
    void InitGL();
    // Makes the context and its framebuffer for the surface; false (with
    // LastErrorText set) when that is impossible.
    bool glSetupPixelFormat();
    // Viewport and projection; -1, -1 stand for the client size. Arguments
    // in host units (the viewport itself is set in device pixels). In bitmap
    // mode the view is always BMPWidth x BMPHeight. Makes the context current.
    void ResetViewport(int x, int y, int width, int height);
    // Raises OnDrawScene with the rotation and the translation (its depth
    // plus InitZOffset). Relies on the context being current already.
    void DrawScene();
    // One timer frame: current context, OnGLTimerStart, DrawScene, glFlush,
    // OnGLTimer, Swap, OnGLTimerEnd. The timer is off during the frame and
    // gets back the state it had before, whatever the events did to it.
    void OnTimer(QObject *Sender);
    void Clear(unsigned mask); // [GL]
    // [GL] The alpha is kept by OpenGL but never reaches the picture.
    void ClearColor(float red, float green, float blue, float alpha);
    // glFlush, then present the frame: shown on the host widget (and kept in
    // FrameImage) in window mode, copied into Bitmap in bitmap mode. Makes
    // the context current. Call it once per frame: each call reads the
    // frame back from OpenGL.
    void Swap();

    // Makes the context current with the framebuffer bound; false when there
    // is no context.
    bool MakeCurrent();
    // What has been drawn so far, read back from the framebuffer in device
    // pixels (null when there is no context). It presents nothing; in bitmap
    // mode it also brings Bitmap up to date, as drawing straight into the
    // picture would.
    QImage ReadSurface();

    void SetWinControl(QWidget *c); // takes effect at the next InitGL
    QWidget *GetWinControl() const { return FWinControl; }
    void SetAutoDrawScene(bool v);  // runs or stops the timer
    bool GetAutoDrawScene() const { return FAutoDrawScene; }
    void SetTimerInterval(unsigned v);
    unsigned GetTimerInterval() const { return FTimerInterval; }
    // Whether the timer is switched on. An interval of 0 switched on never fires.
    bool TimerEnabled() const { return FTimerEnabled; }

    // [GL] Makes QuadObj when there is none.
    void InitQuadObj();
    // Unit normal of the triangle a, b, c: (a - b) x (b - c) over its length;
    // (0, 0, 0) for a degenerate triangle. Points as coordinates or as arrays
    // of three floats.
    static T3DCoord GetNormal(const T3DCoord &a, const T3DCoord &b, const T3DCoord &c);
    static T3DCoord GetNormal(const float a[3], const float b[3], const float c[3]);

    // ---- Navigation ----------------------------------------------------
    // The handlers that the take-overs run, with the host's event in
    // between. Called directly they do the component's whole part at once.
    // Positions are in host units. The wheel take-over rolls one step per
    // 120 eighths of a degree of wheel turn, keeping the rest for the next
    // turn; each step is one MouseWheelDown or MouseWheelUp roll.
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
    // BMPWidth and BMPHeight are picture pixels.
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
    std::unique_ptr<QOpenGLFramebufferObject> Framebuffer;  // what GL draws into, device pixels
    // Bitmap mode: the picture drawn into, 24 bits per pixel, BMPWidth x
    // BMPHeight. It holds what was drawn as of the last Swap, ReadSurface or
    // snapshot.
    QImage Bitmap;
    // Window mode: the frame that the host widget shows, in device pixels.
    QImage FrameImage;
    QTimer *Timer = nullptr;
    GLUquadric *QuadObj = nullptr;
    QString LastErrorText;   // the set-up's failure text, for the user
    QString LastErrorDetail; // what was missing, in plain words, for the developer
    bool GLReady = false;
    int ViewWidth = 0;  // host units in window mode, picture pixels in bitmap mode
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

    // Solids, drawn at the origin of the current model-view matrix in scene
    // units, with normals and texture coordinates; the texture named by
    // TextureName is laid over them. All [GL]; none reports an error.
    void DrawBox(double size, unsigned mode);   // edge length size, primitive mode
    void gluCube(double size, TDrawType type);  // DrawBox as lines or quadrilaterals
    void InitGLUOnject(TDrawType type);         // prepares QuadObj for one quadric
    void gluSphere(double radius, TDrawType type, unsigned slices, unsigned stacks);
    // Stands on the xy plane, pointing along +z.
    void gluCone(double base, double height, TDrawType type, unsigned slices, unsigned stacks);
    // A bowl of radius 1; angle in degrees. Sets ElapsedTicks.
    void gluDish(TDrawType type, float angle, int slices, int rings);
    void gluTetra(TDrawType type); // the double pyramid, 2 high

    // The texture that the solids bind; 0 for none. Needs no context.
    void SetTextureName(unsigned name);
    // [GL] [throws] A new texture from a picture file (".jpg" in any case:
    // JPEG, anything else: BMP) or, when the file name is empty or names no
    // file, width x height pixels of colour 0x00RRGGBB. Returns its name and
    // leaves TextureName alone. The texture belongs to the context; the
    // pixels stay in TextureData until the next texture call. A picture that
    // cannot be read, or is larger than OpenGL's texture limit, raises
    // ViewError ("Bitmap image is not valid", "JPEG error #N") and makes no
    // texture. SetTexture puts the picture's bottom row first, SetTexture2
    // its top row.
    unsigned SetTexture(const QString &fileName, int width, int height, unsigned colour);
    unsigned SetTexture2(const QString &fileName, int width, int height, unsigned colour);
    // [GL] The text as one display list per character (Unicode code point)
    // in the next of 1024 slots, used round-robin; a slot's old lists are
    // deleted when it is used again. The em square is one scene unit.
    // Returns whether the last character's outline was made.
    bool wglSetFontSet(const QString &text, TDrawType type, const QString &faceName);
    // [GL] Draws the set in white from the current origin along +x.
    void DrawFontSet(int set);
    // Figures of a set; 0 out of range. Need no context.
    int GetTextLength(int set);
    unsigned GetFontList(int set, int character);
    // [throws] What the view shows, as a 24-bit BMP of the view size in
    // device pixels (picture pixels in bitmap mode), the surface copied
    // unscaled from its top-left corner. A file that cannot be written
    // raises ViewError naming it.
    void SaveToBMP(const QString &fileName);
    // [throws] The same as a JPEG: in bitmap mode the picture as it is, in
    // window mode the shown frame scaled to the view size in device pixels.
    // Quality is clamped to 1..100. An empty view raises ViewError ("JPEG
    // error #N") before any file is made; so does a file that cannot be
    // written (naming it).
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
    qreal PixelRatio() const;           // the host's device pixels per unit
    int DevicePixels(int units) const;  // host units to device pixels
    QSize SurfaceSize() const;          // device pixels
    QImage ReadFramebuffer();
    void UpdateBitmap(const QImage &frame);
    const QImage &VisibleSurface(); // what a snapshot copies
    QSize SnapshotSize() const;     // the view in device pixels
    void AfterDelivery(void (TOpenGL::*work)());
    void ReleaseContext();
    void ReleaseSurface();
    void ReleaseTakeOvers();
    void UpdateFilters();
    bool EnsureFramebuffer(); // right after MakeCurrent: remakes it if the surface's size changed
    void ApplyTimer();
    void DrawSceneCurrent();
    void MouseUpCommit(TShiftState Shift, int X, int Y);
    void MouseUpFinish();
    void MouseUpFinishAfterHost();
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
    QPointer<FramePresenter> Presenter;      // shows the frames on WindowHandle
};

namespace OpenGLVCL {
// Adds TOpenGL to the component registry on a palette page of its own.
void Register();
}
