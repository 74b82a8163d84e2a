// Start-up: the application object, font substitutions, the main window and
// the event loop. Files named on the command line (as a desktop's "Open with"
// passes them) are run as if they had been dropped on the shown window.
// `--help` and `--version` are answered on standard output before anything of
// the window system is touched, so they work without a display. `--check
// FILE` verifies one check file of any name, as 驗證檢查檔 does.
#include "FileNameBytes.h"
#include "Main.h"
#include "MessageBoxes.h"
#include "WindowGone.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>

#ifndef SUMCROW_VERSION
#define SUMCROW_VERSION "unknown"
#endif

namespace {

const char UsageText[] =
    "Usage: sumcrow [QT-OPTION...] [FILE...]\n"
    "       sumcrow [QT-OPTION...] --check FILE\n"
    "       sumcrow [QT-OPTION...] --recursive PATH...\n"
    "\n"
    "Computes the MD5 digest, the CRC-32 or the SHA-256, SHA-1 or SHA-512 digest\n"
    "of files and verifies check files, in a window. The FILEs named here are\n"
    "digested once the window is shown, in the order given, as if they had been\n"
    "dropped on it, with the checksum chosen in the window's settings menu (MD5\n"
    "at start). A lone FILE whose name ends in .md5, .sfv, .sha256, .sha1 or\n"
    ".sha512, in any letter case, is a check file: every file it lists is\n"
    "digested and compared with the checksum it records.\n"
    "\n"
    "Options:\n"
    "      --check FILE  verify FILE as a check file, whatever its name\n"
    "                    (SHA256SUMS, MD5SUMS, *-CHECKSUM, checksums.txt...):\n"
    "                    each line is read as \"ALGO (NAME) = DIGEST\" (ALGO one\n"
    "                    of MD5, SHA1, SHA256, SHA512), as md5sum and its\n"
    "                    kin write it (\"DIGEST  NAME\", the checksum told by the\n"
    "                    digest's length) or as \"NAME CRC\" (SFV); other lines,\n"
    "                    such as comments and a PGP signature, are skipped\n"
    "  -h, --help        show this help and exit\n"
    "      --recursive   digest every file in the folders among the PATHs, depth\n"
    "                    first: a folder's files in name order, then its\n"
    "                    subfolders in name order; links to folders are not\n"
    "                    followed. The other PATHs are digested in place, in the\n"
    "                    order given.\n"
    "      --version     show the program's name and version and exit\n"
    "(A file whose name is one of these is named with its folder: ./--help.)\n"
    "\n"
    "Qt options, taken by Qt and not files:\n"
    "  -platform NAME[:OPTIONS]  window system: xcb, wayland, offscreen, vnc...\n"
    "  -display DISPLAY          the X display to open (xcb)\n"
    "  -geometry WxH+X+Y         size and place of the main window (xcb)\n"
    "  -style NAME               widget style, such as Fusion\n"
    "  -stylesheet FILE          a Qt style sheet applied to every window\n"
    "  -reverse                  lay the window out right to left\n"
    "QT_QPA_PLATFORM chooses the window system as -platform does.\n"
    "\n"
    "Settings are kept in ~/.config/Marrowfieldlabs/Sumcrow.conf.\n";

// Answers -h, --help and --version anywhere on the command line. Returns the
// exit code when one was asked for (1 when the text could not be written),
// -1 when the program should start as usual.
int AnswerInformationRequest(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *text = nullptr;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            text = UsageText;
        else if (std::strcmp(argv[i], "--version") == 0)
            text = "Sumcrow " SUMCROW_VERSION "\n";
        if (text) {
            const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
            return written ? 0 : 1;
        }
    }
    return -1;
}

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

// The command line's arguments, less the options Qt has taken for itself
// (-platform and the like). On POSIX they are taken from argv as the bytes
// they are (the constructor of QApplication has taken its own options out of
// it): QCoreApplication::arguments would lose a name that is not UTF-8.
QStringList CommandLineArguments(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments();
#else
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << FileNameFromBytes(argv[i]);
    return arguments;
#endif
}

// A name from the command line as a clean absolute path. On POSIX it is made
// absolute as text, since QFileInfo would lose a name that is not UTF-8.
QString AbsoluteArgumentPath(const QString &name)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(name).absoluteFilePath()));
#else
    if (name.startsWith(u'/'))
        return QDir::cleanPath(name);
    std::error_code error;
    const std::string here = std::filesystem::current_path(error).native();
    const QString folder =
        error ? QDir::currentPath() : FileNameFromBytes(QByteArrayView(here.data(), qsizetype(here.size())));
    return QDir::cleanPath(folder + u'/' + name);
#endif
}

const QString RecursiveOption = QStringLiteral("--recursive");

// Whether the folders named on the command line are to be walked.
bool RecursiveRequested(const QStringList &arguments)
{
    return arguments.mid(1).contains(RecursiveOption);
}

// The files named on the command line (all arguments but the program's name
// and --recursive), as clean absolute paths.
QStringList CommandLineFiles(const QStringList &arguments)
{
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == RecursiveOption)
            continue;
        files << AbsoluteArgumentPath(arguments.at(i));
    }
    return files;
}

// What the command line asks for beside plain files: a check file to verify
// with --check FILE (or --check=FILE), given alone.
struct CheckRequest {
    bool asked = false;
    QString file;  // as given
    QString error; // the usage fault, when there is one
};

CheckRequest CheckFileRequest(const QStringList &arguments)
{
    CheckRequest request;
    const QString option = QStringLiteral("--check");
    int others = 0;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == option || argument.startsWith(option + u'=')) {
            if (request.asked)
                request.error = QStringLiteral("--check may be given once");
            request.asked = true;
            if (argument != option)
                request.file = argument.mid(option.size() + 1);
            else if (i + 1 < arguments.size())
                request.file = arguments.at(++i);
            if (request.file.isEmpty() && request.error.isEmpty())
                request.error = QStringLiteral("--check needs a FILE");
        } else {
            ++others;
        }
    }
    if (request.asked && others > 0 && request.error.isEmpty())
        request.error = QStringLiteral("--check takes one FILE and no other files");
    return request;
}

} // namespace

int main(int argc, char *argv[])
{
    const int answered = AnswerInformationRequest(argc, argv);
    if (answered >= 0)
        return answered;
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
    const QStringList arguments = CommandLineArguments(argc, argv);
    const CheckRequest check = CheckFileRequest(arguments);
    if (!check.error.isEmpty()) {
        std::fprintf(stderr, "sumcrow: %s (see sumcrow --help)\n", check.error.toLocal8Bit().constData());
        return 2;
    }
    try {
        TForm1 form;
        form.show();
        // A main window destroyed without a close request is closed as the
        // title bar's button closes it: the program ends, after a run winds down.
        WatchForDestroyedWindow(&form, [&form] { form.close(); });
        if (check.asked) {
            const QString path = AbsoluteArgumentPath(check.file);
            QTimer::singleShot(0, &form, [&form, path] { form.VerifyAnyCheckFile(path); });
        } else if (const QStringList files = CommandLineFiles(arguments); !files.isEmpty()) {
            if (RecursiveRequested(arguments))
                QTimer::singleShot(0, &form, [&form, files] { form.RunFolders(files); });
            else
                QTimer::singleShot(0, &form, [&form, files] { form.RunDroppedFiles(files); });
        }
        app.exec();
    } catch (const std::exception &error) {
        ShowError(error);
    }
    return 0;
}
