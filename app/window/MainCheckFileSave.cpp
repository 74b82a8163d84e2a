// 存成檢查檔: the digests of the last run written as a check file that other
// checksum tools read, beside the files or anywhere above or beside them.
#include "Main.h"

#include "CheckFileWriter.h"
#include "MessageBoxes.h"
#include "PathParts.h"
#include "SaveFile.h"

#include <QAction>

#ifndef SUMCROW_VERSION
#define SUMCROW_VERSION "unknown"
#endif

namespace {

const QString SaveCheckFileTitle = QStringLiteral("存成檢查檔");

} // namespace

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
    MSaveCheckFile->setEnabled(!Running() && LastRunKind().has_value());
}

void TForm1::MSaveCheckFileClick()
{
    GuardHandler([this] {
        const std::optional<DigestKind> runKind = Running() ? std::nullopt : LastRunKind();
        if (!runKind)
            return;
        // A checksum without a check file of its own (SHA3-256) is written
        // in the list, which the dialog then offers and selects.
        const CheckFileFormat *own = CheckFileFormatOf(*runKind);
        CheckFileDialog.Title = SaveCheckFileTitle;
        CheckFileDialog.InitialDir = ExtractFilePath(LastRun().first().Path);
        if (CheckFileDialog.InitialDir.isEmpty())
            CheckFileDialog.InitialDir = StartupDir;
        // A run that computed several checksums may be written whole, as a
        // list in the tagged form, each line naming its own.
        bool several = false;
        for (const RunEntry &entry : LastRun())
            several = several || (entry.Outcome.HasDigest() && entry.Kind != *runKind);
        CheckFileDialog.Kind = own ? *runKind : DigestKind::Md5;
        CheckFileDialog.OfferList = several || !own;
        CheckFileDialog.FileName.clear();
        if (!CheckFileDialog.Execute(this))
            return;

        // The list when its filter was chosen (or a .txt name typed with
        // another); otherwise the form goes by the name's extension, or else
        // by the filter chosen.
        const QString path = CheckFileDialog.FileName;
        if (IsSpecialFile(path)) {
            ShowMessageBox(SaveCheckFileTitle, NotRegularFileText(path), BoxIcon::Warning);
            return;
        }
        const bool list = CheckFileDialog.OfferList && (CheckFileDialog.ListChosen
                                      || (!CheckFileFormatOfName(path)
                                          && ExtractFileExt(path).compare(ChecksumListFormat().extension,
                                                                          Qt::CaseInsensitive) == 0));
        const CheckFileFormat *chosen = list ? &ChecksumListFormat() : CheckFileFormatOfName(path);
        if (!chosen)
            chosen = CheckFileFormatOf(CheckFileDialog.Kind);
        if (!list && chosen && chosen->kind != *runKind && !several) {
            ShowMessageBox(SaveCheckFileTitle,
                           QStringLiteral("上次執行算出的是 %1，無法存成 %2 檢查檔")
                               .arg(ChecksumKindOf(*runKind).formName, chosen->name),
                           BoxIcon::Information);
            return;
        }
        const DigestKind written = chosen ? chosen->kind : *runKind;

        // Each file is named as it was opened on disk: a file found by the
        // bytes of its Big5 name is written by those bytes.
        QVector<CheckFileItem> items;
        int noResult = 0;
        int otherKind = 0;
        for (const RunEntry &entry : LastRun()) {
            if (!entry.Outcome.HasDigest())
                ++noResult;
            else if (!list && entry.Kind != written)
                ++otherKind;
            else
                items.append({entry.Outcome.OpenedPath.isEmpty() ? entry.Path : entry.Outcome.OpenedPath,
                              entry.Outcome.digest, entry.Kind});
        }
        const CheckFileText file = ComposeCheckFile(*chosen, path, items,
                                                    QStringLiteral("Sumcrow " SUMCROW_VERSION));
        SaveFileWhole(path, EncodeCheckFile(file.text));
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
            const QString text = chosen->lines == CheckLineForm::Sfv
                ? QStringLiteral("有 %1 個檔案的名稱無法寫入 SFV 檢查檔").arg(file.unwritable)
                : QStringLiteral("有 %1 個檔案的名稱無法寫入 %2 檢查檔").arg(file.unwritable).arg(chosen->name);
            ShowMessageBox(SaveCheckFileTitle, text, BoxIcon::Information);
        }
    });
}
