#include "FileDialogListing.h"

#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>

void FileDialogListing::Install(QFileDialog &dialog)
{
    auto *model = dialog.findChild<QFileSystemModel *>(QString(), Qt::FindDirectChildrenOnly);
    if (!model)
        return;
    // A child of the dialog, made after its model: children go in the order
    // they were made, so the model, which asks the icons until it goes, goes
    // first. Where that order does not hold, Qt's own icons stay.
    auto *listing = new FileDialogListing(&dialog);
    if (dialog.children().indexOf(model) > dialog.children().indexOf(listing)) {
        delete listing;
        return;
    }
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
    while (count <= maxEntries && entries.hasNext()) {
        entries.next();
        ++count;
    }
    if (count <= maxEntries)
        return folder;
    return QDir::toNativeSeparators(QFileInfo(clean).path());
}
