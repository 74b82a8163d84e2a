// 存成檢查檔: the digests of the last run written as a check file that other
// checksum tools read, beside the files or anywhere above or beside them.
#include "Main.h"

#include "CheckFileWriter.h"
#include "MessageBoxes.h"
#include "PathParts.h"
#include "SaveFile.h"

#include <QAction>

#ifndef SUMCROW_VERSION
// Must be a string literal, because it is joined to "Sumcrow " at compile time; a build that
// defines none passes "Sumcrow unknown".
#define SUMCROW_VERSION "unknown"
#endif

namespace {

const QString SaveCheckFileTitle = QStringLiteral("存成檢查檔");

} // namespace

// The checksum the last run computed; null when it gave no digest.
const CheckFileFormat *TForm1::LastRunFormat() const
{
    // The first entry with a digest decides. A verified list may mix checksums: with SHA-1 first
    // and MD5 second, the format is SHA-1.
    for (const RunEntry &entry : lastRun) {
        if (entry.Outcome.HasDigest())
            return CheckFileFormatOf(entry.Kind);
    }
    return nullptr;
}

void TForm1::UpdateCheckFileSaveItem()
{
    MSaveCheckFile->setEnabled(!running && LastRunFormat() != nullptr);
}

void TForm1::MSaveCheckFileClick()
{
    GuardHandler([this] {
        // A non-null format also proves that lastRun has an entry, which first() below needs.
        const CheckFileFormat *format = running ? nullptr : LastRunFormat();
        if (!format)
            return;
        CheckFileDialog.Title = SaveCheckFileTitle;
        CheckFileDialog.InitialDir = ExtractFilePath(lastRun.first().Path);
        if (CheckFileDialog.InitialDir.isEmpty())
            CheckFileDialog.InitialDir = StartupDir;
        CheckFileDialog.Kind = format->kind;
        CheckFileDialog.FileName.clear();
        if (!CheckFileDialog.Execute(this))
            return;

        // The form goes by the name's extension, or else by the filter chosen.
        const QString path = CheckFileDialog.FileName;
        const CheckFileFormat *chosen = CheckFileFormatOfName(path);
        if (!chosen)
            chosen = CheckFileFormatOf(CheckFileDialog.Kind);
        // A digest cannot be turned into another checksum, so a mismatch ends here with nothing
        // written. When neither name nor filter gives a format, the run's own is used.
        if (chosen && chosen->kind != format->kind) {
            ShowMessageBox(SaveCheckFileTitle,
                           QStringLiteral("上次執行算出的是 %1，無法存成 %2 檢查檔").arg(format->name, chosen->name),
                           BoxIcon::Information);
            return;
        }

        QVector<CheckFileItem> items;
        int noResult = 0;
        for (const RunEntry &entry : lastRun) {
            // Entries with a digest of another kind are left out too, and counted with those that
            // have none.
            if (entry.Outcome.HasDigest() && entry.Kind == format->kind)
                items.append({entry.Path, entry.Outcome.digest});
            else
                ++noResult;
        }
        const CheckFileText file = ComposeCheckFile(*format, path, items,
                                                    QStringLiteral("Sumcrow " SUMCROW_VERSION));
        // Written before the messages, which may both appear: of three entries, one without a
        // digest and one with a line break in its name, a single one is listed.
        SaveFileWhole(path, EncodeCheckFile(file.text));
        if (noResult > 0)
            ShowMessageBox(SaveCheckFileTitle,
                           QStringLiteral("有 %1 個檔案沒有算出結果，未寫入檢查檔").arg(noResult),
                           BoxIcon::Information);
        if (file.unwritable > 0)
            ShowMessageBox(SaveCheckFileTitle,
                           QStringLiteral("有 %1 個檔案的名稱含有換行，%2 檢查檔無法記錄，未寫入檢查檔")
                               .arg(file.unwritable)
                               .arg(format->name),
                           BoxIcon::Information);
    });
}
