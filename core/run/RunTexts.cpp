/*
 * Composes the result pane's lines and holds a run's fixed texts. The line functions insert a name
 * exactly as given, so a caller passes it through ResultName first if it is to be readable.
 */
#include "RunTexts.h"

#include "FileNameBytes.h"
#include "NameLimits.h"
#include "PathParts.h"

#include <cerrno>

const QString AbortReason = QStringLiteral("計算中斷");
const QString ReadErrorReason = QStringLiteral("讀取錯誤");
const QString ChangedReason = QStringLiteral("讀取錯誤：讀取時檔案已變更");
const QString NoWorkerReason = QStringLiteral("讀取錯誤：無法啟動讀取執行緒");
const QString CheckReportCaption = QStringLiteral("檢查結果報告");
const QString NoEntriesText = QStringLiteral("檢查檔中沒有列出任何檔案");
const QString AllMatchedText = QStringLiteral("完成檢查, 完全吻合");

QString ResultName(bool showPath, const QString &path)
{
    return ReadableFileName(showPath ? path : ExtractFileName(path));
}

QString ResultLine(DigestKind kind, const QString &name, const QString &digest)
{
    // Joined with +, so a percent sign in a name stays plain text.
    return DigestTag(kind) + QStringLiteral(" (") + name + QStringLiteral(") = ") + digest;
}

QString OpenFailureLine(const QString &name)
{
    return QStringLiteral("檔案(%1)無法開啟，可能不存在或為目錄").arg(name);
}

QString OpenFailureLine(const QString &name, int error)
{
    // EMFILE is the process's own limit on open files, ENFILE the whole system's.
    if (error == EMFILE || error == ENFILE)
        return QStringLiteral("檔案(%1)無法開啟：同時開啟的檔案過多").arg(name);
    return OpenFailureLine(name);
}

QString StopLine(DigestKind kind, const QString &name, const QString &why)
{
    return DigestTag(kind) + QStringLiteral(" (") + name + QStringLiteral(") ==> ") + why + u' ';
}

QString UnrecognizedLine(int line, const QString &text)
{
    // The number goes in first, so a "%1" within the text is left alone.
    return QStringLiteral("第 %1 行無法辨識：%2").arg(line).arg(ShortenedLineName(text, true));
}
