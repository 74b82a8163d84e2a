// Verifying a check file: every file it lists is digested, and the digest its
// job computed is compared with the recorded one. A check file of any name is
// chosen in its own open dialog (驗證檢查檔) or named on the command line.
#include "Main.h"

#include "CheckFile.h"
#include "FileDigestJob.h"
#include "FileNameBytes.h"
#include "MessageBoxes.h"
#include "OpenFile.h"
#include "PathParts.h"
#include "ResultText.h"
#include "RunFrame.h"
#include "SettingsStore.h"
#include "VerdictMarks.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <deque>

namespace {

// Only a regular file is read: a FIFO would hold the window until a writer
// came, and a device would never end. Tells whether the text was read as Big5.
QStringList LoadCheckFile(const QString &path, bool &readAsBig5)
{
    const OpenedFile opened = OpenWithoutWaiting(path, Openable::RegularFiles);
    QFile file;
    if (opened.fd < 0 || !file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(ReadableFileName(path), opened.fd < 0 ? opened.error : file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(ReadableFileName(path), file.errorString()));
    readAsBig5 = IsBig5CheckFileText(bytes);
    return SplitTextLines(DecodeCheckFileText(bytes));
}

} // namespace

void TForm1::MVerifyClick()
{
    GuardHandler([this] { ChooseCheckFileAndVerify(); });
}

void TForm1::ChooseCheckFileAndVerify()
{
    if (running)
        return;
    SettingsStore store;
    const QString startFolder = PrepareChosenRun(store);
    CheckFileOpenDialog.Filter = QStringLiteral("檢查檔|*.md5;*.sfv;*.sha1;*.sha256;*.sha512;*SUMS;*CHECKSUM*|"
                                            "所有檔案(*.*)|*.*");
    CheckFileOpenDialog.FilterIndex = 1;
    CheckFileOpenDialog.InitialDir = startFolder;
    CheckFileOpenDialog.Title = QStringLiteral("選取檢查檔");
    CheckFileOpenDialog.FileName.clear();
    CheckFileOpenDialog.MultipleFiles = false;
    if (!CheckFileOpenDialog.Execute(this))
        return;
    const QString path = CheckFileOpenDialog.FileName;
    store.WriteString(QString(), QStringLiteral("LastDir"), ExtractFilePath(path));
    VerifyAnyCheckFile(path);
}

void TForm1::VerifyAnyCheckFile(const QString &path)
{
    GuardHandler([this, &path] {
        if (running)
            return;
        PrepareRun();
        SetCaptionFor(path);
        {
            RunFrame frame([this](bool run) { SetRunFrame(run); });
            lastRun.clear();
            VerifyCheckFile(path, CheckKind::AnyForm);
        }
        QApplication::beep();
    });
}

void TForm1::VerifyCheckFile(const QString &path, CheckKind kind)
{
    // A file known by its extension sets its mode before it is read; one of
    // any name once its entries are known, to their checksum when they all
    // share one.
    if (kind != CheckKind::AnyForm)
        SetMode(ModeAction(DigestKindOf(kind)));
    bool readAsBig5 = false;
    const QVector<CheckEntry> entries = ReadCheckEntries(kind, LoadCheckFile(path, readAsBig5));
    if (kind == CheckKind::AnyForm) {
        if (const std::optional<DigestKind> shared = SharedKind(entries))
            SetMode(ModeAction(*shared));
    }

    // Each entry is judged by what its job computed, never by reading its
    // line back: a folder or name holding ')' or a line break would misread.
    // Its mark covers the pane lines its result line took.
    struct Judged {
        int line;
        int lines;
        Verdict verdict;
        QString recorded;
    };
    QVector<Judged> judged;
    judged.reserve(entries.size());
    const auto forgetFallback = qScopeGuard([this] { entryFallback = {}; });
    // The path an entry names, and the one to open when it cannot be: a file
    // named in Big5 that was never converted to UTF-8 is found by the name's
    // bytes as they stand in the check file; not an escaped name whose
    // backslash is a character of it.
    const auto pathsOf = [&path, readAsBig5](const CheckEntry &entry) {
        const bool big5Fallback = readAsBig5 && (entry.BackslashSeparates || !entry.Name.contains(u'\\'));
        return EntryFallback{EntryPath(path, entry), big5Fallback ? Big5EntryPath(path, entry.Name) : QString()};
    };
    // The paths of the entries from this one on that are opened ahead,
    // worked out once for the offer and the job.
    std::deque<EntryFallback> upcoming;
    qsizetype offered = 0; // the entries before this one are in work or opened ahead
    lastRun.reserve(entries.size());
    for (qsizetype j = 0; j < entries.size(); ++j) {
        for (; offered < entries.size() && offered <= j + ReadQueue::Depth; ++offered) {
            upcoming.push_back(pathsOf(entries.at(offered)));
            OfferAhead(entries.at(offered).Kind, upcoming.back().path, upcoming.back().instead);
        }
        const CheckEntry &entry = entries.at(j);
        const int first = NextResultLine();
        entryFallback = std::move(upcoming.front());
        upcoming.pop_front();
        const JobOutcome outcome = DigestOne(entry.Kind, entryFallback.path);
        judged.append({first, NextResultLine() - first, JudgeOutcome(outcome, entry.Digest), entry.Digest});
        if (CloseRequested) {
            close();
            return;
        }
    }

    // A check file without entries is no pass: an empty or cut-off download
    // of one would otherwise read as "all files intact".
    if (judged.isEmpty()) {
        ShowMessageBox(QStringLiteral("檢查結果報告"), QStringLiteral("檢查檔中沒有列出任何檔案"),
                       BoxIcon::Information);
        return;
    }

    ShowProgress();
    bool allMatched = true;
    for (const Judged &entry : judged) {
        ResultMarks->Mark(entry.line, entry.verdict, entry.recorded, entry.lines);
        if (entry.verdict != Verdict::Match)
            allMatched = false;
    }
    ResultMarks->Show();
    if (allMatched)
        ShowMessageBox(QStringLiteral("檢查結果報告"), QStringLiteral("完成檢查, 完全吻合"),
                       BoxIcon::Information);
}
