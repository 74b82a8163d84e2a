// Start-up: the application object, font substitutions, the main window and
// the event loop. Files named on the command line (as a desktop's "Open with"
// passes them) are run as if they had been dropped on the shown window.
#include "Main.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <QTimer>

namespace {

// The window and pane fonts are named as the stored settings name them; map
// them to faces installed here, with a Traditional Chinese face behind each.
void SubstituteFonts()
{
    const QString cjk = QStringLiteral("AR PL UMing TW");
    // MS Sans Serif is a narrow face: the condensed DejaVu keeps texts laid
    // out for it within their labels.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"), cjk});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"),
                                                         QStringLiteral("DejaVu Sans"), cjk});
    QFont::insertSubstitutions(QStringLiteral("新細明體"), {cjk, QStringLiteral("AR PL UMing TW MBE")});
}

// The command line's arguments, less the program's name and the options Qt
// has taken for itself (-platform and the like), as clean absolute paths.
QStringList CommandLineFiles()
{
    QStringList files;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString path = QDir::cleanPath(QFileInfo(arguments.at(i)).absoluteFilePath());
        files << QDir::toNativeSeparators(path);
    }
    return files;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(icon);
    QApplication::setApplicationName(QStringLiteral("Sumcrow"));
    QApplication::setOrganizationName(QStringLiteral("Marrowfieldlabs"));
    // No display name: Qt would add it to every window caption, and the
    // captions are the program's own ("Sumcrow - a.iso").
    QApplication::setDesktopFileName(QStringLiteral("sumcrow"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/sumcrow/sumcrow-48.png")));
    // Qt's own dialogs (files, fonts, the overwrite question) in Traditional
    // Chinese, as the rest of the program is.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    SubstituteFonts();
    try {
        TForm1 form;
        form.show();
        const QStringList files = CommandLineFiles();
        if (!files.isEmpty())
            QTimer::singleShot(0, &form, [&form, files] { form.RunDroppedFiles(files); });
        app.exec();
    } catch (const std::exception &error) {
        ShowError(error);
    }
    return 0;
}
