// Verifying a check file: every file it lists is digested, and the digest its
// job computed is compared with the recorded one. A check file of any name is
// chosen in its own open dialog (驗證檢查檔) or named on the command line.
#include "Main.h"

#include "CheckFile.h"
#include "EntryVerdict.h"
#include "CheckFileReader.h"
#include "FileDigestJob.h"
#include "FileNameBytes.h"
#include "MessageBoxes.h"
#include "NameLimits.h"
#include "PathParts.h"
#include "ResultText.h"
#include "RunFrame.h"
#include "SettingsStore.h"
#include "VerdictMarks.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <deque>

namespace {

// How long the window waits for the reader's next entry before it answers
// its events again.
constexpr int ReaderWaitSliceMs = 20;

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
    CheckFileOpenDialog.Filter = QStringLiteral("檢查檔|*.md5;*.sfv;*.sha1;*.sha256;*.sha512;*.b3;*.blake3;*.xxh128;"
                                                "*SUMS;*CHECKSUM*|所有檔案(*.*)|*.*");
    CheckFileOpenDialog.FilterIndex = 1;
    CheckFileOpenDialog.InitialDir = startFolder;
    CheckFileOpenDialog.Title = QStringLiteral("選取檢查檔");
    CheckFileOpenDialog.FileName.clear();
    CheckFileOpenDialog.MultipleFiles = false;
    if (!CheckFileOpenDialog.Execute(this))
        return;
    const QString path = CheckFileOpenDialog.FileName;
    StoreLastDir(store, ExtractFilePath(path));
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

// A digest-first line of a list whose name does not say its checksum may
// record any of the checksums of its digest's length: they are computed in
// turn until one matches. Only the line of the last one computed goes to
// the pane and into the run; the others are dropped unseen.
JobOutcome TForm1::DigestEntry(const CheckEntry &entry, DigestKind &computed)
{
    const QVector<DigestKind> kinds = KindsToTry(entry);
    const auto release = qScopeGuard([this] { holdLines = false; digestingAgain = false; });
    JobOutcome outcome;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const bool last = i + 1 == kinds.size();
        heldLines.clear();
        holdLines = !last;
        computed = kinds.at(i);
        digestingAgain = i > 0;
        outcome = DigestOne(computed, entryFallback.path);
        holdLines = false;
        if (last || AbortFlag || CloseRequested || JudgeOutcome(outcome, entry.Digest) != Verdict::Differs) {
            for (const QString &line : std::as_const(heldLines))
                AppendResult(line);
            heldLines.clear();
            PaneUpdated();
            break;
        }
        lastRun.removeLast();
    }
    return outcome;
}

void TForm1::VerifyCheckFile(const QString &path, CheckKind kind)
{
    // A file known by its extension sets its mode before it is read; one of
    // any name once its entries are known, to their checksum when they all
    // share one.
    if (kind != CheckKind::AnyForm)
        SetMode(ModeAction(DigestKindOf(kind)));
    CheckFileReader reader(path, kind);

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
    const auto forgetFallback = qScopeGuard([this] { entryFallback = {}; });
    // The path an entry names, and the one to open when it cannot be. A line
    // read as Big5 names a file whose name may never have been converted to
    // UTF-8: the bytes the line holds are tried first, then the decoded name;
    // not for an escaped name, whose backslash is a character of it.
    const auto pathsOf = [&path](const CheckEntry &entry) {
        const QString decoded = EntryPath(path, entry);
        const bool bytesFirst = entry.Big5 && (entry.BackslashSeparates || !entry.Name.contains(u'\\'));
        const QString bytes = bytesFirst ? Big5EntryPath(path, entry.Name) : QString();
        return bytes.isEmpty() ? EntryFallback{decoded, QString()} : EntryFallback{bytes, decoded};
    };
    struct Upcoming {
        CheckEntry entry;
        EntryFallback paths;
    };
    // Entries taken from the reader and opened ahead, oldest first.
    std::deque<Upcoming> upcoming;
    std::optional<DigestKind> shared;
    bool mixed = false;
    bool read = false;
    for (;;) {
        while (!read && upcoming.size() <= size_t(ReadQueue::Depth)) {
            CheckEntry entry;
            const CheckFileReader::Step step = reader.Next(entry, upcoming.empty() ? ReaderWaitSliceMs : 0);
            read = step == CheckFileReader::Step::End;
            if (step != CheckFileReader::Step::Entry)
                break;
            EntryFallback paths;
            if (!entry.Unrecognized) {
                paths = pathsOf(entry);
                OfferAhead(entry.Kind, paths.path, paths.instead);
            }
            upcoming.push_back({std::move(entry), std::move(paths)});
        }
        if (upcoming.empty()) {
            if (read)
                break;
            // While the reader has nothing yet (a slow or stuck file system),
            // the window answers, and a close or an abort ends the wait.
            ProcessMessages();
            if (CloseRequested) {
                close();
                return;
            }
            if (AbortFlag)
                break;
            continue;
        }
        Upcoming next = std::move(upcoming.front());
        upcoming.pop_front();
        const int first = NextResultLine();
        if (next.entry.Unrecognized) {
            // A line in no form is no file checked: it says so, and the run
            // is no pass.
            AppendResult(QStringLiteral("第 %1 行無法辨識：%2")
                             .arg(next.entry.Line)
                             .arg(ShortenedLineName(next.entry.Digest, true)));
            PaneUpdated();
            judged.append({first, NextResultLine() - first, Verdict::Unreadable, QString()});
            continue;
        }
        entryFallback = std::move(next.paths);
        DigestKind computed = next.entry.Kind;
        const JobOutcome outcome = DigestEntry(next.entry, computed);
        mixed = mixed || (shared && *shared != computed);
        shared = computed;
        judged.append({first, NextResultLine() - first, JudgeOutcome(outcome, next.entry.Digest),
                       next.entry.Digest});
        if (CloseRequested) {
            close();
            return;
        }
    }

    switch (read ? reader.Failed() : CheckFileReader::Failure::None) {
    case CheckFileReader::Failure::None:
        break;
    case CheckFileReader::Failure::NotACheckFile:
        ShowMessageBox(QStringLiteral("驗證檢查檔"),
                       QStringLiteral("「%1」不是檢查檔").arg(ReadableFileName(ExtractFileName(path))),
                       BoxIcon::Warning);
        return;
    case CheckFileReader::Failure::CannotOpen:
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(ReadableFileName(path), reader.Error()));
    case CheckFileReader::Failure::CannotRead:
        throw AppError(QStringLiteral("Cannot read file \"%1\". %2").arg(ReadableFileName(path), reader.Error()));
    }
    if (kind == CheckKind::AnyForm && shared && !mixed)
        SetMode(ModeAction(*shared));

    // Aborted before the reader had anything: nothing was checked, and
    // nothing is said of the file.
    if (!read && judged.isEmpty())
        return;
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
    // An abort while the list was still being read leaves its later entries
    // unchecked: no pass, however well the checked ones matched.
    if (allMatched && read)
        ShowMessageBox(QStringLiteral("檢查結果報告"), QStringLiteral("完成檢查, 完全吻合"),
                       BoxIcon::Information);
}
