/*
 * Runs a modal dialog that lists only folders and stores the chosen one with the platform's
 * separators; cancelling leaves Folder as it was.
 */
#include "FolderDialog.h"

#include "FileDialogColumns.h"
#include "FileDialogListing.h"

#include <QDir>
#include <QFileDialog>

bool FolderDialog::Execute(QWidget *parent)
{
    if (Answer)
        return Answer(*this);
    QFileDialog dialog(parent);
    dialog.setWindowTitle(Title);
    FileDialogListing::Install(dialog);
    // Unlike the open dialog, this one opens InitialDir itself however many entries it holds.
    dialog.setDirectory(InitialDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    FileDialogColumns::Install(dialog); // the date column in the program's words, as in the other dialogs
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    Folder = QDir::toNativeSeparators(dialog.selectedFiles().first());
    return true;
}
