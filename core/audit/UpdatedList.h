// The list as the folder is now, after an audit that ran to its end: what
// to write, without reading any file again.
#pragma once

#include "FolderAudit.h"

struct UpdatedListLine {
    // A path relative to the list's folder (or an absolute one), with '/'
    // between folders: every '\' in it is a character of the name.
    QString Name;
    QString Digest;
    std::optional<qint64> Size;
    int File = -1;  // the walked file written, if any
    int Entry = -1; // the entry kept as the list had it, if any
};

struct UpdatedList {
    QVector<UpdatedListLine> Lines;
    // Files the walk found whose contents differ from the list: when there
    // are any, AuditText::WriteChangedQuestion asks before writing.
    int Changed = 0;
};

// Every file walked, in walk order, by its path, with its digest and size
// now: matched, changed, moved (under its new name), copies and new files.
// A listed file that could not be read keeps the digest and size the list
// recorded, under its path; an unlisted one is left out. Then, in list
// order, the entries found outside the folder, as the list had them. Missing
// entries, duplicates and the list's own entries are left out.
UpdatedList ListAsFolderIsNow(const AuditInput &input, const Audit &audit);

// Where the updated list is saved by default: the list's own path, or, for
// a signed list or one with a signature beside it, that path with ".new"
// added, since rewriting the list would break its signature.
QString UpdatedListPath(const QString &listPath, bool listSigned, bool signatureBeside);
