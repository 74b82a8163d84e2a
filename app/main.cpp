// Start-up: the application object, font substitutions, the main window and
// the event loop.
#include "Main.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QFont>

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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sumcrow"));
    QApplication::setOrganizationName(QStringLiteral("Marrowfieldlabs"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sumcrow"));
    SubstituteFonts();
    try {
        TForm1 form;
        form.show();
        app.exec();
    } catch (const std::exception &error) {
        ShowError(error);
    }
    return 0;
}
