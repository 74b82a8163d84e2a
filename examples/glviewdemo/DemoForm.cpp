/*
 * Hosts the 3D view on a panel and connects its callbacks to the scene. The constructor sets
 * options and handlers; Start then loads the view and asks for the first frame, which reaches the
 * scene through OnDrawScene. InTimerFrame, set and cleared by the timer handlers, tells the draw
 * handler whether to swap the buffers itself.
 */
#include "DemoForm.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

DemoForm::DemoForm(const QString &pictureFile)
    : PictureFile(pictureFile)
{
    setWindowTitle(QString::fromUtf8("立體檢視示範"));
    Panel1 = new QFrame(this);
    Panel1->setMinimumSize(320, 240);
    auto *help = new QLabel(QString::fromUtf8("左鍵拖曳旋轉，右鍵平移，中鍵前後移動，"
                                              "Shift 拖曳框選放大，滾輪翻轉，Esc 結束"),
                            this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Panel1, 1);
    layout->addWidget(help);

    OpenGL1 = new TOpenGL(this);
    OpenGL1->SetWinControl(Panel1);
    OpenGL1->AutoMouseRotate = true;
    OpenGL1->AutoResetOnResize = true;
    OpenGL1->EnableESCtoExit = true;
    OpenGL1->SetFInitZOffset(24);
    OpenGL1->SetTimerInterval(30);
    OpenGL1->OnCreateObject = [this](TOpenGL *view) {
        // Textures are made in the current context, so without one the scene is left with its zero
        // texture names.
        if (view->GLReady && view->MakeCurrent())
            Scene.Create(*view, PictureFile);
    };
    OpenGL1->OnGLTimerStart = [this](TOpenGL *) { InTimerFrame = true; };
    OpenGL1->OnGLTimerEnd = [this](TOpenGL *) { InTimerFrame = false; };
    // A scene drawn outside a timer frame (a wheel step, the end of a drag, a
    // resize, the first frame) is presented here; a timer frame presents it
    // after OnGLTimer, once.
    OpenGL1->OnDrawScene = [this](TOpenGL *view, T3DCoord r, T3DCoord s) {
        if (!view->GLReady)
            return;
        Scene.Draw(*view, r, s);
        if (!InTimerFrame)
            view->Swap();
    };
}

bool DemoForm::Start()
{
    OpenGL1->Loaded();
    if (!OpenGL1->GLReady)
        return false;
    OpenGL1->MakeCurrent();
    OpenGL1->DrawScene();
    return true;
}

void DemoForm::Snapshot(const QString &fileName)
{
    // Lower-cased so that shot.JPG is saved as a JPEG too.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        OpenGL1->SaveToJPEG(fileName, false, 90);
    else
        OpenGL1->SaveToBMP(fileName);
}
