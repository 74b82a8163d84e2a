// glviewdemo: the 3D view component on a form with a panel.
//
//   glviewdemo                    the interactive demo; Esc closes it
//   glviewdemo --snapshot FILE    draws one frame, saves it and exits
//                                 (BMP, or JPEG for .jpg and .jpeg)
#include "DemoForm.h"
#include "ViewError.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

namespace {

// The texture picture: beside the program once built.
QString PictureFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bricks.jpg"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("glviewdemo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Solids, textures and text in the 3D view."));
    parser.addHelpOption();
    const QCommandLineOption snapshot(QStringLiteral("snapshot"),
                                      QStringLiteral("Draw one frame, save it to FILE and exit."),
                                      QStringLiteral("FILE"));
    parser.addOption(snapshot);
    parser.process(app);

    DemoForm form(PictureFile());
    form.resize(800, 600);
    form.show();

    int status = 0;
    QTimer::singleShot(0, &form, [&] {
        if (!form.Start()) {
            QTextStream(stderr) << "glviewdemo: no OpenGL: " << form.FailureText() << '\n';
            status = 2;
            app.exit(status);
            return;
        }
        if (!parser.isSet(snapshot))
            return;
        try {
            form.Snapshot(parser.value(snapshot));
        } catch (const ViewError &error) {
            QTextStream(stderr) << "glviewdemo: " << error.text() << '\n';
            status = 1;
        }
        app.exit(status);
    });
    const int result = app.exec();
    return status != 0 ? status : result;
}
