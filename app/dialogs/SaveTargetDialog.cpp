/*
 * Checks the chosen name before the base class acts on it; returning without QFileDialog::accept()
 * is what keeps the dialog open.
 */
#include "SaveTargetDialog.h"

#include "MessageBoxes.h"
#include "SaveFile.h"

#include <QDir>

void SaveTargetDialog::accept()
{
    const QStringList files = selectedFiles();
    if (acceptMode() == AcceptSave && !files.isEmpty() && IsSpecialFile(files.first())) {
        ShowMessageBox(windowTitle(), NotRegularFileText(QDir::toNativeSeparators(files.first())),
                       BoxIcon::Warning);
        return;
    }
    QFileDialog::accept();
}
