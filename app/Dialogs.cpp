/*
 * Runs the open, save and font dialogs modally and copies an accepted choice back into the object
 * that holds their settings. Both file dialogs pass through SetUpFileDialog, which turns the
 * pipe-separated filter text into Qt's name filters and lays FileSizeNames over the dialog's file
 * model. When Answer is set, its result is returned before a dialog is built. Cancelling leaves
 * the object's fields as they were.
 */
#include "Dialogs.h"

#include "FontColorDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

QString QtFilterText(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    // Labels and patterns are taken in pairs, so a last label without a pattern is dropped:
    // "Images|*.iso;*.img|Rest" gives just "Images (*.iso *.img)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        pattern.replace(u';', u' ');
#ifndef Q_OS_WIN
        // As a wildcard "*.*" needs a dot in the name, so a file such as "README" would be left
        // out.
        if (pattern == QStringLiteral("*.*"))
            pattern = QStringLiteral("*");
#endif
        filters << parts.at(i) + QStringLiteral(" (") + pattern + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

static QString SelectedFilter(const QString &filter, int index)
{
    // The index counts from 1: 0 and below fall back to the first filter, and one past the end
    // gives an empty string.
    const QStringList filters = QtFilterText(filter).split(QStringLiteral(";;"));
    return filters.value(qMax(0, index - 1));
}

namespace {

// The file dialogs' size and date columns in the program's words: Qt takes
// "bytes" and the month names from the system's locale data, whatever the
// language of its catalogue.
class FileSizeNames : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (files && role == Qt::DisplayRole) {
            const QModelIndex source = mapToSource(index);
            // Column 1 is the size and column 3 the date. A file of 1023 bytes is worded here; one
            // of 1024, like a folder, is left to the base class.
            if (index.column() == 1 && !files->isDir(source) && files->size(source) < 1024)
                return QCoreApplication::translate("FileSizeNames", "%1 bytes").arg(files->size(source));
            if (index.column() == 3)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void SetUpFileDialog(QFileDialog &dialog, const QString &title, const QString &dir,
                     const QString &pipeFilter, int filterIndex)
{
    dialog.setWindowTitle(title);
    dialog.setDirectory(dir);
    // The labels already name their patterns ("All Files(*.*)"): Qt is not to
    // add them a second time.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The dialog is the proxy's parent and so deletes it.
    dialog.setProxyModel(new FileSizeNames(&dialog));
    dialog.setNameFilters(QtFilterText(pipeFilter).split(QStringLiteral(";;")));
    // Selects among the filters already set, so it has to follow setNameFilters.
    dialog.selectNameFilter(SelectedFilter(pipeFilter, filterIndex));
}

bool TOpenDialog::Execute(QWidget *parent)
{
    if (Answer)
        return Answer(*this);
    QFileDialog dialog(parent);
    SetUpFileDialog(dialog, Title, InitialDir, Filter, FilterIndex);
    dialog.setFileMode(MultipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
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
    QFileDialog dialog(parent);
    SetUpFileDialog(dialog, Title, InitialDir, Filter, FilterIndex);
    dialog.setFileMode(QFileDialog::AnyFile);
    // In this mode Qt itself asks before an existing file is replaced, as DontConfirmOverwrite is
    // not set.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString());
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
    FontColorDialog dialog(parent);
    // Font and Color seed the dialog and are overwritten only on acceptance.
    dialog.SetChoice(Font, Color);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Font = dialog.ChosenFont();
    Color = dialog.ChosenColor();
    return true;
}
