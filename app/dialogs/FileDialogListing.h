// How the file dialogs list a folder of very many entries while the window
// keeps answering.
//
// Qt's dialog takes a folder's entries into its model in a few large batches
// on the thread that runs the window, and lays out all the names of its list
// view in one go. Two parts of that time are ours to set:
//  - the icon and type of each entry come from the entry's name and kind, not
//    from a look at its contents (see NameTypeIconProvider);
//  - the list view lays its names out in batches, with the window answering
//    in between, instead of all at once.
// What is left is Qt's own: adding each entry to the model, comparing the
// folder's full listing with the entries held, and sorting the names shown,
// which on 100,000 names takes the window a second or more.
// Where a dialog would show that many names, it opens in the folder above,
// with the folder chosen (see StartFolder).
#pragma once

#include "NameTypeIconProvider.h"

#include <QObject>

class QFileDialog;

class FileDialogListing : public QObject {
    Q_OBJECT

public:
    // Names laid out by the list view in one pass of the event loop.
    static constexpr int ListBatch = 1000;

    // Sets up the dialog's model and list view; owned by the dialog. A
    // dialog drawn by the platform has neither and is left alone. Called
    // before the dialog is given its folder, so that the entries are taken in
    // this way from the start.
    static void Install(QFileDialog &dialog);

    // A folder of more entries than this opens in the folder above it.
    static constexpr int MaxShownEntries = 20000;

    // The folder a dialog that lists every file opens in to show `folder`:
    // `folder` itself, or, when it holds more than `maxEntries` entries, the
    // folder above it. Counts no further than that, and looks at no entry.
    static QString StartFolder(const QString &folder, int maxEntries = MaxShownEntries);

private:
    explicit FileDialogListing(QObject *parent) : QObject(parent) {}

    NameTypeIconProvider icons;
};
