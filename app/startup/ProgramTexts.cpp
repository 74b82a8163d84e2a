/*
 * Installs a translator owned by the application object, then sets the default locale whether or
 * not the catalogue loads.
 */
#include "ProgramTexts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

void InstallProgramTexts()
{
    static QTranslator *texts = nullptr;
    // A failed load is not retried, since texts is already set.
    if (texts || !QCoreApplication::instance())
        return;
    Q_INIT_RESOURCE(translations);
    texts = new QTranslator(QCoreApplication::instance());
    if (texts->load(QStringLiteral(":/i18n/sumcrow_zh_TW.qm")))
        QCoreApplication::installTranslator(texts);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
}
