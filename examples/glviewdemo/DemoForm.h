// The demo's form: a panel that the 3D view draws on, and a line of help.
#pragma once

#include "DemoScene.h"
#include "OpenGLVCL.h"

#include <QWidget>

class QFrame;

class DemoForm : public QWidget {
    Q_OBJECT

public:
    explicit DemoForm(const QString &pictureFile);

    // Sets the view up on the panel and draws the first frame. Call it once
    // the form is shown. False when no OpenGL context could be made.
    bool Start();
    QString FailureText() const { return OpenGL1->LastErrorText; }

    // Saves what the view shows: a JPEG for .jpg or .jpeg, a BMP otherwise.
    // Raises ViewError when the file cannot be written.
    void Snapshot(const QString &fileName);

private:
    QFrame *Panel1 = nullptr;
    TOpenGL *OpenGL1 = nullptr;
    DemoScene Scene;
    QString PictureFile;
    bool InTimerFrame = false; // the timer swaps its frames itself
};
