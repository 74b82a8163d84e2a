// The three sources of a run's items: files in place, folder trees walked as
// they go, and the lines of a check file read on a thread of their own.
#include "RunSource.h"

#include "CheckFileReader.h"
#include "FileNameBytes.h"
#include "FolderWalk.h"
#include "PathParts.h"

namespace {

// Holds every path from the start, so it never answers Wait: with two files, three calls to Next
// give Item, Item and End, and each later call gives End again.
class FileListSource : public RunSource {
public:
    FileListSource(const QStringList &files, DigestKind kind) : files(files), kind(kind) {}

    Step Next(RunItem &item, int) override
    {
        if (next >= files.size())
            return Step::End;
        item.path = files.at(next++);
        // The caller may hand in an item already used, so what an earlier one left is overwritten;
        // entry keeps its old content, and isEntry says not to read it.
        item.instead.clear();
        item.kind = kind;
        item.isEntry = false;
        return Step::Item;
    }
    // Even an abort or a close does not end the list here.
    bool TakesMore(bool, bool) const override { return true; }

private:
    const QStringList files;
    const DigestKind kind;
    qsizetype next = 0;
};

class FolderSource : public RunSource {
public:
    FolderSource(const QStringList &paths, DigestKind kind) : walk(paths), kind(kind) {}

    Step Next(RunItem &item, int waitMs) override
    {
        // The walk writes the path straight into the item; the other fields are set only for
        // Entry, so after Wait or End the item holds nothing to use. Waiting means that more may
        // come and the caller has to ask again.
        switch (walk.Next(item.path, waitMs)) {
        case FolderWalk::Step::Entry:
            item.instead.clear();
            item.kind = kind;
            item.isEntry = false;
            return Step::Item;
        case FolderWalk::Step::Waiting:
            return Step::Wait;
        case FolderWalk::Step::End:
            break;
        }
        return Step::End;
    }
    // An abort stops the walk: no further entry is taken.
    bool TakesMore(bool abortRequested, bool) const override { return !abortRequested; }

private:
    FolderWalk walk;
    const DigestKind kind;
};

// Each entry carries its own kind, so none is passed in. An abort alone does not stop the entries;
// only a close does.
class CheckFileSource : public RunSource {
public:
    CheckFileSource(const QString &path, CheckFileForm kind) : path(path), reader(path, kind) {}

    Step Next(RunItem &item, int waitMs) override
    {
        switch (reader.Next(item.entry, waitMs)) {
        case CheckFileReader::Step::Entry:
            break;
        case CheckFileReader::Step::Wait:
            return Step::Wait;
        case CheckFileReader::Step::End:
            return Step::End;
        }
        item.isEntry = true;
        item.kind = item.entry.Kind;
        // Cleared first because an unrecognized line gets no paths: otherwise a reused item would
        // keep those of the entry before it.
        item.path.clear();
        item.instead.clear();
        if (!item.entry.Unrecognized)
            SetPaths(item);
        return Step::Item;
    }
    // A close ends a verification after the entry in work.
    bool TakesMore(bool, bool closeRequested) const override { return !closeRequested; }

    RunSummary Failure() const override
    {
        // None leaves the switch for the empty summary, whose box is None.
        switch (reader.Failed()) {
        case CheckFileReader::Failure::None:
            break;
        case CheckFileReader::Failure::NotACheckFile:
            return {RunSummary::Box::Warning, QStringLiteral("驗證檢查檔"),
                    QStringLiteral("「%1」不是檢查檔").arg(ReadableFileName(ExtractFileName(path)))};
        case CheckFileReader::Failure::CannotOpen:
            // Both arguments go in with one call, so a "%2" in the file name is not taken for a
            // placeholder.
            return {RunSummary::Box::Error, QString(),
                    QStringLiteral("Cannot open file \"%1\". %2").arg(ReadableFileName(path), reader.Error())};
        case CheckFileReader::Failure::CannotRead:
            return {RunSummary::Box::Error, QString(),
                    QStringLiteral("Cannot read file \"%1\". %2").arg(ReadableFileName(path), reader.Error())};
        }
        return {};
    }

private:
    // The path an entry names, as its reader found it, and the one to open
    // when it cannot be (EntryPaths).
    void SetPaths(RunItem &item) const { EntryPaths(path, item.entry, item.path, item.instead); }

    const QString path;
    CheckFileReader reader;
};

} // namespace

std::unique_ptr<RunSource> MakeRunSource(const RunInput &input, DigestKind kind)
{
    switch (input.kind) {
    case RunInput::Kind::Files:
        return std::make_unique<FileListSource>(input.paths, kind);
    case RunInput::Kind::Folders:
        return std::make_unique<FolderSource>(input.paths, kind);
    case RunInput::Kind::CheckFile:
        break;
    }
    // value(0) gives an empty path when the list is empty, where at(0) would be out of range.
    return std::make_unique<CheckFileSource>(input.paths.value(0), input.checkKind);
}
