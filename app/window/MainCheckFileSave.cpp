// 存成檢查檔: the digests of the last run written as a check file that other
// checksum tools read, beside the files or anywhere above or beside them.
#include "Main.h"

#include "CheckFileSavePlan.h"
#include "CheckFileWriter.h"
#include "MessageBoxes.h"
#include "PathParts.h"
#include "SaveFile.h"

#include <QAction>

#ifndef SUMCROW_VERSION
// Used when the build defines no version. It must be a string literal, because it is joined to
// "Sumcrow " by literal concatenation where the check file is composed.
#define SUMCROW_VERSION "unknown"
#endif

namespace {

const QString SaveCheckFileTitle = QStringLiteral("存成檢查檔");

} // namespace

// Takes the first entry in run order that has a digest: if the first file failed and the second
// gave SHA-1, the answer is SHA-1. An empty run, or one where no file gave a digest, returns
// nothing.
std::optional<DigestKind> TForm1::LastRunKind() const
{
    for (const RunEntry &entry : LastRun()) {
        if (entry.Outcome.HasDigest())
            return entry.Kind;
    }
    return std::nullopt;
}

void TForm1::UpdateCheckFileSaveItem()
{
    // The entries are searched only when no run is going, since the first test ends the expression
    // otherwise.
    MSaveCheckFile->setEnabled(!Running() && LastRunKind().has_value());
}

// The last run's entries as the save plan sees them. Each file is named as
// it was opened on disk: a file found by the bytes of its Big5 name is
// written by those bytes.
static QVector<SavePlanEntry> SavePlanEntries(const QVector<RunEntry> &run)
{
    QVector<SavePlanEntry> entries;
    entries.reserve(run.size());
    // Entries without a digest are kept, flagged and with no size, so the list matches the run one
    // for one and the plan can count them.
    for (const RunEntry &entry : run)
        entries.append({entry.Outcome.OpenedPath.isEmpty() ? entry.Path : entry.Outcome.OpenedPath,
                        entry.Outcome.digest, entry.Kind, entry.Outcome.HasDigest(),
                        entry.Outcome.HasDigest() ? std::optional<qint64>(entry.Outcome.Bytes) : std::nullopt});
    return entries;
}

void TForm1::MSaveCheckFileClick()
{
    GuardHandler([this] {
        if (Running())
            return;
        const QVector<SavePlanEntry> entries = SavePlanEntries(LastRun());
        // Made before the dialog, because it decides which kind and which extra formats the dialog
        // offers.
        const CheckFileSaveOffer offer = OfferCheckFileSave(entries);
        if (!offer.canSave)
            return;
        CheckFileDialog.Title = SaveCheckFileTitle;
        // Opens in the folder of the first file as it was given; a path with no folder part falls
        // back to the start-up folder.
        CheckFileDialog.InitialDir = ExtractFilePath(LastRun().first().Path);
        if (CheckFileDialog.InitialDir.isEmpty())
            CheckFileDialog.InitialDir = StartupDir;
        CheckFileDialog.Kind = offer.dialogKind;
        CheckFileDialog.OfferList = offer.offerList;
        CheckFileDialog.OfferHashdeep = offer.offerHashdeep;
        CheckFileDialog.FileName.clear();
        if (!CheckFileDialog.Execute(this))
            return;

        const QString path = CheckFileDialog.FileName;
        // Tested before anything is composed, so a refused target is left untouched.
        if (IsSpecialFile(path)) {
            ShowMessageBox(SaveCheckFileTitle, NotRegularFileText(path), BoxIcon::Warning);
            return;
        }
        const CheckFileSavePlan plan =
            PlanCheckFileSave(offer, entries, path, CheckFileDialog.ListChosen, CheckFileDialog.Kind,
                              CheckFileDialog.HashdeepChosen);
        // Also read in the mismatch message below, so the plan has to supply a format even when
        // the kinds disagree.
        const CheckFileFormat *chosen = plan.format;
        if (plan.kindMismatch) {
            ShowMessageBox(SaveCheckFileTitle,
                           QStringLiteral("上次執行算出的是 %1，無法存成 %2 檢查檔")
                               .arg(ChecksumKindOf(offer.runKind).formName, chosen->name),
                           BoxIcon::Information);
            return;
        }
        const int noResult = plan.noResult;
        const int otherKind = plan.otherKind;
        const CheckFileText file = ComposeCheckFile(*chosen, path, plan.items,
                                                    QStringLiteral("Sumcrow " SUMCROW_VERSION));
        // The notices below speak of what the written file lacks, so they wait for this; an
        // exception here leaves for GuardHandler and skips them.
        SaveFileWhole(path, EncodeCheckFile(file.text));
        // Each count has its own box, so one save can show up to three in turn. Two files without
        // a result and one of another kind give two boxes.
        if (noResult > 0)
            ShowMessageBox(SaveCheckFileTitle,
                           QStringLiteral("有 %1 個檔案沒有算出結果，未寫入檢查檔").arg(noResult),
                           BoxIcon::Information);
        if (otherKind > 0)
            ShowMessageBox(SaveCheckFileTitle,
                           QStringLiteral("有 %1 個檔案算出的是其他檢查碼，未寫入 %2 檢查檔")
                               .arg(otherKind)
                               .arg(chosen->name),
                           BoxIcon::Information);
        if (file.unwritable > 0) {
            // The file has been written by now; these names are reported as left out. The SFV line
            // form has a fixed wording, the others insert the format's name.
            const QString text = chosen->lines == CheckLineForm::Sfv
                ? QStringLiteral("有 %1 個檔案的名稱無法寫入 SFV 檢查檔").arg(file.unwritable)
                : QStringLiteral("有 %1 個檔案的名稱無法寫入 %2 檢查檔").arg(file.unwritable).arg(chosen->name);
            ShowMessageBox(SaveCheckFileTitle, text, BoxIcon::Information);
        }
    });
}
