// The texts an audit shows, in one place.
#pragma once

#include <QString>

namespace AuditText {

QString Matched(const QString &name);                           // 吻合：NAME
QString Changed(const QString &name);                           // 內容不同：NAME
QString Moved(const QString &oldName, const QString &newName);  // 已移動：OLD → NEW
QString Copy(const QString &newName, const QString &oldName);   // 複本：NEW（同 OLD）
QString New(const QString &name);                               // 新檔案：NAME
QString Missing(const QString &name);                           // 遺失：NAME
QString Unreadable(const QString &name);                        // 無法讀取：NAME
QString Duplicate(int line, const QString &name);               // 第 N 行重複：NAME
QString Unrecognized(int line, const QString &text);            // 第 N 行無法辨識：TEXT

QString Passed(int matched);
QString Result(int matched, int changed, int moved, int copies, int added, int missing, int unreadable,
               int unrecognized);
QString Aborted(int audited, int matched, int changed, int added, int unreadable);
QString NoEntries();

// The question before a list is written with contents that differ from it.
QString WriteChangedQuestion(int changed);
// The title of the audit's box and dialog.
QString Title();

} // namespace AuditText
