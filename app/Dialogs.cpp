#include "Dialogs.h"

#include <QFileDialog>
#include <QFontDialog>

QString QtFilterText(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        pattern.replace(u';', u' ');
#ifndef Q_OS_WIN
        if (pattern == QStringLiteral("*.*"))
            pattern = QStringLiteral("*");
#endif
        filters << parts.at(i) + QStringLiteral(" (") + pattern + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

static QString SelectedFilter(const QString &filter, int index)
{
    const QStringList filters = QtFilterText(filter).split(QStringLiteral(";;"));
    return filters.value(qMax(0, index - 1));
}

bool TOpenDialog::Execute(QWidget *parent)
{
    if (Answer)
        return Answer(*this);
    QFileDialog dialog(parent, Title, InitialDir, QtFilterText(Filter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.selectNameFilter(SelectedFilter(Filter, FilterIndex));
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    Files.clear();
    for (const QString &file : dialog.selectedFiles())
        Files << QDir::toNativeSeparators(file);
    FileName = Files.first();
    return true;
}

bool TSaveDialog::Execute(QWidget *parent)
{
    if (Answer)
        return Answer(*this);
    QFileDialog dialog(parent, Title, InitialDir, QtFilterText(Filter));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString());
    dialog.selectNameFilter(SelectedFilter(Filter, FilterIndex));
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = QDir::toNativeSeparators(dialog.selectedFiles().first());
    return true;
}

bool TFontDialog::Execute(QWidget *parent)
{
    if (Answer)
        return Answer(*this);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, Font, parent);
    if (ok)
        Font = chosen;
    return ok;
}
