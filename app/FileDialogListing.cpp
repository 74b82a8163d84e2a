/*
 * Prepares a Qt file dialog for crowded folders: Install gives it another icon provider and a
 * batched list layout, and StartFolder swaps an overfull start folder for its parent.
 */
#include "FileDialogListing.h"

#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>

void FileDialogListing::Install(QFileDialog &dialog)
{
    if (!dialog.findChild<QFileSystemModel *>())
        return;
    // A child of the dialog: deleted after the dialog's model, which was
    // made before it and asks it until it goes.
    auto *listing = new FileDialogListing(&dialog);
    listing->setObjectName(QStringLiteral("fileDialogListing"));
    dialog.setIconProvider(&listing->icons);
    if (auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"))) {
        list->setLayoutMode(QListView::Batched);
        list->setBatchSize(ListBatch);
    }
}

QString FileDialogListing::StartFolder(const QString &folder, int maxEntries)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (clean.isEmpty() || QDir(clean).isRoot())
        return folder;
    QDirIterator entries(clean, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int count = 0;
    // Counting stops at one past the limit, so a huge folder is not walked to its end.
    while (count <= maxEntries && entries.hasNext()) {
        entries.next();
        ++count;
    }
    if (count <= maxEntries)
        return folder;
    // The cleaned path has no trailing slash, so "/a/b/" yields "/a" and not "/a/b".
    return QDir::toNativeSeparators(QFileInfo(clean).path());
}
