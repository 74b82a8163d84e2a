// Verifying a check file: every file it lists is digested, and the digest the
// job wrote is read back from the pane and compared with the recorded one.
#include "Main.h"

#include "CheckFile.h"
#include "FileDigestJob.h"
#include "MessageBoxes.h"
#include "OpenFile.h"
#include "ResultText.h"
#include "VerdictMarks.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace {

// Only a regular file is read: a FIFO would hold the window until a writer
// came, and a device would never end.
QStringList LoadCheckFile(const QString &path)
{
    const OpenedFile opened = OpenWithoutWaiting(path, Openable::RegularFiles);
    QFile file;
    if (opened.fd < 0 || !file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(path, opened.fd < 0 ? opened.error : file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return SplitTextLines(DecodeCheckFileText(bytes));
}

} // namespace

void TForm1::VerifyCheckFile(const QString &path, CheckKind kind)
{
    const DigestKind digest = DigestKindOf(kind);
    SetMode(ModeAction(digest));

    const QStringList entries = RemoveCommentAndBlankLines(LoadCheckFile(path));
    Memo1->setPlainText(entries.join(u'\n'));

    QStringList expected;
    for (const QString &line : entries) {
        const CheckEntry entry = ParseCheckLine(kind, line);
        expected << entry.Digest;
        DigestOne(digest, EntryPath(path, entry.Name));
        if (CloseRequested) {
            close();
            return;
        }
    }

    // A check file without entries is no pass: an empty or cut-off download
    // of one would otherwise read as "all files intact".
    if (expected.isEmpty()) {
        ShowMessageBox(QStringLiteral("檢查結果報告"), QStringLiteral("檢查檔中沒有列出任何檔案"),
                       BoxIcon::Information);
        return;
    }

    // The lines the jobs appended are the last ones of the pane, in order.
    // Each is marked with its verdict as it is compared.
    ShowProgress();
    bool allMatched = true;
    const QTextDocument *pane = Result->document();
    const int first = pane->blockCount() - int(expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const Verdict verdict = JudgeEntry(kind, pane->findBlockByNumber(first + i).text(), expected.at(i));
        ResultMarks->Mark(first + i, verdict, expected.at(i));
        if (verdict != Verdict::Match)
            allMatched = false;
    }
    ResultMarks->Show();
    if (allMatched)
        ShowMessageBox(QStringLiteral("檢查結果報告"), QStringLiteral("完成檢查, 完全吻合"),
                       BoxIcon::Information);
}
