/*
 * Runs the open, save and font dialogs from plain objects: each Execute fills a Qt dialog from the
 * object's fields, runs it modally and writes the results back only after it is accepted, so
 * cancelling leaves the fields as they were. Answer, when set, replaces the whole dialog and its
 * result is returned unchanged. The two file dialogs share SetUpFileDialog, which turns the
 * pipe-separated filter into Qt's form, and set their modes and the preselected name after it.
 */
#include "Dialogs.h"

#include "FileDialogColumns.h"
#include "FileDialogListing.h"
#include "FontColorDialog.h"
#include "SaveTargetDialog.h"

#include <QFileDialog>
#include <QLineEdit>

QString QtFilterText(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    // Labels and patterns are read in pairs, so a last label without a pattern is dropped.
    // "Text|*.txt;*.md" becomes "Text (*.txt *.md)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        pattern.replace(u';', u' ');
#ifndef Q_OS_WIN
        // Outside Windows "*.*" matches only names with a dot in them, and a file such as Makefile
        // would not be listed.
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
    // An index of 0 or less selects the first filter; one past the end gives an empty string.
    return filters.value(qMax(0, index - 1));
}

void SetUpFileDialog(QFileDialog &dialog, const QString &title, const QString &dir,
                     const QString &pipeFilter, int filterIndex)
{
    dialog.setWindowTitle(title);
    FileDialogListing::Install(dialog);
    dialog.setDirectory(dir);
    // The labels already name their patterns ("All Files(*.*)"): Qt is not to
    // add them a second time.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    FileDialogColumns::Install(dialog);
    dialog.setNameFilters(QtFilterText(pipeFilter).split(QStringLiteral(";;")));
    dialog.selectNameFilter(SelectedFilter(pipeFilter, filterIndex));
}

// Chooses the entry of a folder in the dialog's list, its name in the name
// box selected, so that what is typed replaces it.
static void ChooseFolderEntry(QFileDialog &dialog, const QString &folder)
{
    dialog.selectFile(QDir::cleanPath(QDir::fromNativeSeparators(folder)));
    if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->selectAll();
}

bool TOpenDialog::Execute(QWidget *parent)
{
    if (Answer)
        return Answer(*this);
    QFileDialog dialog(parent);
    // A folder of very many files opens in the folder above, with the folder
    // chosen: Return or a double click goes into it.
    const QString start = FileDialogListing::StartFolder(InitialDir);
    SetUpFileDialog(dialog, Title, start, Filter, FilterIndex);
    dialog.setFileMode(MultipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (start != InitialDir)
        ChooseFolderEntry(dialog, InitialDir);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // The object can be run again, so the files of an earlier run must go first.
    Files.clear();
    for (const QString &file : dialog.selectedFiles())
        Files << QDir::toNativeSeparators(file);
    // There is at least one file here, as an empty selection has already returned false.
    FileName = Files.first();
    return true;
}

bool TSaveDialog::Execute(QWidget *parent)
{
    if (Answer)
        return Answer(*this);
    SaveTargetDialog dialog(parent);
    SetUpFileDialog(dialog, Title, InitialDir, Filter, FilterIndex);
    dialog.setFileMode(QFileDialog::AnyFile);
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
    dialog.SetChoice(Font, Color);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Font = dialog.ChosenFont();
    // This is the stored value, not the shade shown: an untouched clWindowText stays the system
    // colour instead of becoming a fixed one.
    Color = dialog.ChosenColor();
    return true;
}
