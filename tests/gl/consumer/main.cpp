// Uses each public header of the installed 3D view. Run on a platform
// without OpenGL (QT_QPA_PLATFORM=offscreen) it must report that through
// the view's ready flag and failure text; with OpenGL it draws and saves.
#include <ComponentRegistry.h>
#include <OpenGLVCL.h>
#include <ViewError.h>

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    OpenGLVCL::Register();
    QWidget form;
    auto *view = qobject_cast<TOpenGL *>(ComponentRegistry::Instance().Create(QStringLiteral("TOpenGL"), &form));
    if (!view)
        return 3;
    view->DrawToBMP = true;
    view->BMPWidth = 8;
    view->BMPHeight = 8;
    view->Initialize(-1, -1);
    QTextStream out(stdout);
    if (!view->GLReady) {
        out << "no OpenGL: " << view->LastErrorDetail << '\n';
        return view->LastErrorText.isEmpty() ? 4 : 0;
    }
    view->ClearColor(1, 0, 0, 1);
    view->Clear(GL_COLOR_BUFFER_BIT);
    view->gluCube(1, dtSolid);
    view->Swap();
    try {
        view->SaveToBMP(QString());
        return 5; // an empty file name cannot be written
    } catch (const ViewError &error) {
        out << "drawn; " << error.text() << '\n';
    }
    return view->Bitmap.pixelColor(0, 0) == QColor(Qt::red) ? 0 : 6;
}
