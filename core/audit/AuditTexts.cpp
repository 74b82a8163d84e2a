/*
 * Words the results of an audit: one text per kind of line, then the closing sentences and the
 * box's title and question. Each function depends only on its arguments, so no state is shared and
 * calls may come in any order. Names and list lines are joined with +, while arg() is given only
 * counts.
 */
#include "AuditTexts.h"

namespace AuditText {

QString Matched(const QString &name)
{
    return QStringLiteral("吻合：") + name;
}

QString Changed(const QString &name)
{
    return QStringLiteral("內容不同：") + name;
}

QString Moved(const QString &oldName, const QString &newName)
{
    return QStringLiteral("已移動：") + oldName + QStringLiteral(" → ") + newName;
}

// The new name comes first here but second in Moved; both are plain strings, so a swapped call
// still compiles.
QString Copy(const QString &newName, const QString &oldName)
{
    return QStringLiteral("複本：") + newName + QStringLiteral("（同 ") + oldName + QStringLiteral("）");
}

QString New(const QString &name)
{
    return QStringLiteral("新檔案：") + name;
}

QString Missing(const QString &name)
{
    return QStringLiteral("遺失：") + name;
}

QString Unreadable(const QString &name)
{
    return QStringLiteral("無法讀取：") + name;
}

// Built by concatenation rather than arg(), so that a name holding "%1" is
// shown as it stands.
QString Duplicate(int line, const QString &name)
{
    return QStringLiteral("第 ") + QString::number(line) + QStringLiteral(" 行重複：") + name;
}

QString Unrecognized(int line, const QString &text)
{
    return QStringLiteral("第 ") + QString::number(line) + QStringLiteral(" 行無法辨識：") + text;
}

QString Passed(int matched)
{
    return QStringLiteral("稽核通過：%1 個檔案全部吻合").arg(matched);
}

QString Result(int matched, int changed, int moved, int copies, int added, int missing, int unreadable,
               int unrecognized)
{
    // Each arg() fills the lowest-numbered marker left, so the calls must keep the order %1 to %7.
    QString text = QStringLiteral("稽核結果：吻合 %1，內容不同 %2，已移動 %3，複本 %4，新檔案 %5，遺失 %6，無法讀取 %7")
                       .arg(matched)
                       .arg(changed)
                       .arg(moved)
                       .arg(copies)
                       .arg(added)
                       .arg(missing)
                       .arg(unreadable);
    // This clause fills its own %1 before it is joined on.
    if (unrecognized > 0)
        text += QStringLiteral("，無法辨識的行 %1").arg(unrecognized);
    return text;
}

// An aborted audit classes nothing as moved, copy or missing, so the last four counts add up to
// the first: 6 audited may be 3 + 1 + 2 + 0.
QString Aborted(int audited, int matched, int changed, int added, int unreadable)
{
    return QStringLiteral("稽核已中止：已稽核 %1 個檔案，吻合 %2，內容不同 %3，新檔案 %4，無法讀取 %5")
        .arg(audited)
        .arg(matched)
        .arg(changed)
        .arg(added)
        .arg(unreadable);
}

QString NoEntries()
{
    return QStringLiteral("檢查檔中沒有列出任何檔案");
}

QString WriteChangedQuestion(int changed)
{
    return QStringLiteral("有 %1 個檔案的內容與清單不同。仍要以目前的內容寫入清單嗎？").arg(changed);
}

QString Title()
{
    return QStringLiteral("稽核資料夾");
}

} // namespace AuditText
