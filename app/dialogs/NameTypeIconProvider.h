// Icons and type names for the entries of the file dialogs, taken from the
// entry's kind and name alone, never from its contents.
//
// Qt's own provider looks each file's MIME type up by its name and, where the
// name leaves the type open (no extension, an unknown one, or one that two
// types share), opens the file and reads its first bytes; it does so once for
// the icon and once for the type column, on the thread that runs the window,
// while the dialog's model takes in the entries of a folder. On a folder of
// 100,000 files that held up the window for seconds. Here a file gets the
// generic file icon and the type its name gives; folders and everything else
// are left to Qt's provider, which does not look their contents up.
#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>

class NameTypeIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

private:
    // The model may ask from its listing thread as well as from the window's.
    mutable QMutex mutex;
    mutable QIcon fileIcon;
    mutable QMimeDatabase mimeTypes;
    // The types of the names seen, by TypeKey; emptied when it holds as many
    // keys as this, so that a folder of names that share none stays small.
    static constexpr int MaxTypeKeys = 10000;
    mutable QHash<QString, QString> types;
};
