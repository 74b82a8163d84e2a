// The pane's lines of an audit, and the sentence of its box.
#pragma once

#include "FolderAudit.h"

#include <functional>

// How a line is marked, as a verification marks its lines: a match; a
// failure (changed, missing, unreadable, a line in no form); a note of its
// own (moved, copy, new, a name listed again); none (the closing sentence).
enum class AuditMark : quint8 { None, Match, Failure, Note };

struct AuditLine {
    QString Text;
    AuditMark Mark = AuditMark::None;
    int File = -1;  // the walked file the line is about, if any
    int Entry = -1; // the entry the line is about, if any
};

// How a name is shown in a line: by default ReadableFileName, so that a name
// the walk found with bytes that are not UTF-8 shows as text. The run passes
// one that also shortens long names.
using AuditNameShown = std::function<QString(const QString &name)>;

// The lines, in order: the list's lines in no form and its names listed
// again, in list order; one line per file walked, in walk order (none for a
// file left Undecided); one per entry found outside the walk, in list order;
// one per missing entry, in list order; the box's sentence last. Listed files
// are named as the list writes them, unlisted ones by their paths. A list
// with no entries gives its lines in no form and nothing else.
QVector<AuditLine> AuditLines(const AuditInput &input, const Audit &audit, const AuditNameShown &shown = {});

// The sentence of the box "稽核資料夾", which is also the pane's last line.
QString AuditSentence(const Audit &audit);
