#include "FolderAudit.h"

#include "Big5Codec.h"
#include "Check.h"
#include "FileNameBytes.h"

#include <QHash>
#include <QSet>

bool AuditPairsByDigest(DigestKind kind)
{
    return kind != DigestKind::Crc32;
}

// Whether a name is clean already: no '\\' that separates, no "." part, no
// empty part but a leading one (an absolute name) and a trailing one (a
// folder's name). Most names are, and are then kept as they are, unsplit.
static bool IsClean(QStringView name, bool backslashSeparates)
{
    qsizetype partStart = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const QChar c = i < name.size() ? name.at(i) : QChar(u'/');
        if (c == u'\\' && backslashSeparates)
            return false;
        if (c != u'/')
            continue;
        const QStringView part = name.mid(partStart, i - partStart);
        if (part == u"." || (part.isEmpty() && i != 0 && i != name.size()))
            return false;
        partStart = i + 1;
    }
    return true;
}

QString CleanListedName(const QString &name, bool backslashSeparates)
{
    if (IsClean(name, backslashSeparates))
        return name;
    QString path = name;
    if (backslashSeparates)
        path.replace(u'\\', u'/');
    QString clean;
    clean.reserve(path.size());
    if (path.startsWith(u'/'))
        clean += u'/';
    const qsizetype start = clean.size();
    for (const QStringView part : QStringView(path).split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        if (clean.size() > start)
            clean += u'/';
        clean += part;
    }
    if (path.endsWith(u'/') && clean.size() > start)
        clean += u'/';
    return clean;
}

bool IsListOrSignature(const QString &path, const QString &listName)
{
    if (listName.isEmpty() || !path.startsWith(listName))
        return false;
    const QStringView rest = QStringView(path).mid(listName.size());
    return rest.isEmpty() || rest == u".asc" || rest == u".sig" || rest == u".gpg";
}

namespace {

// Where each entry's file is: the walked file at its name, or none.
struct Resolved {
    QVector<AuditedEntry> entries; // LeftOut, Duplicate or Undecided
    QVector<int> fileOf;           // the walked file of each entry, or -1
    QVector<int> entryOf;          // the entry of each walked file, or -1
    QVector<bool> fileLeftOut;
    bool anyListed = false;
};

// What one name is in the audit: the walked file of that path, and the
// first entry of that cleaned name. One map holds both, so that each name
// costs a single look-up.
struct Named {
    int file = -1;
    int entry = -1;
};

// The walked file a listed name names, by its cleaned name and, for a line
// read as Big5, by the bytes that name has in Big5.
int WalkedFileOf(const QHash<QString, Named> &names, const AuditEntry &entry, const QString &clean, int file)
{
    if (file >= 0 || !entry.Big5)
        return file;
    const std::optional<QByteArray> bytes = Big5::Encode(clean);
    if (!bytes || *bytes == clean.toUtf8())
        return -1;
    return names.value(FileNameFromBytes(*bytes)).file;
}

Resolved Resolve(const AuditInput &input)
{
    Resolved r;
    r.entries.resize(input.Entries.size());
    r.fileOf.fill(-1, input.Entries.size());
    r.entryOf.fill(-1, input.Files.size());
    r.fileLeftOut.fill(false, input.Files.size());

    QHash<QString, Named> names;
    names.reserve(input.Files.size() + input.Entries.size());
    for (int f = 0; f < input.Files.size(); ++f) {
        const QString &path = input.Files.at(f).Path;
        if (IsListOrSignature(path, input.ListName)) {
            r.fileLeftOut[f] = true;
            continue;
        }
        Named &named = names[path];
        // A walk finds each file once.
        SUMCROW_CHECK(named.file < 0);
        named.file = f;
    }

    for (int e = 0; e < input.Entries.size(); ++e) {
        const AuditEntry &entry = input.Entries.at(e);
        const QString clean = CleanListedName(entry.Name, entry.BackslashSeparates);
        if (IsListOrSignature(clean, input.ListName)) {
            r.entries[e].Class = AuditClass::LeftOut;
            continue;
        }
        Named &named = names[clean];
        if (named.entry >= 0) {
            r.entries[e] = {AuditClass::Duplicate, -1, named.entry};
            continue;
        }
        named.entry = e;
        const int file = WalkedFileOf(names, entry, clean, named.file);
        // Two names for one file (its UTF-8 name and its Big5 bytes): the
        // later one repeats the earlier.
        if (file >= 0 && r.entryOf.at(file) >= 0) {
            r.entries[e] = {AuditClass::Duplicate, -1, r.entryOf.at(file)};
            continue;
        }
        r.anyListed = true;
        if (file >= 0) {
            r.fileOf[e] = file;
            r.entryOf[file] = e;
        }
    }
    return r;
}

AuditClass Judge(const AuditEntry &entry, const AuditRead &read)
{
    if (!read.Digest)
        return AuditClass::Unreadable;
    if (entry.Size && *entry.Size != read.Size)
        return AuditClass::Changed;
    return read.Digest->compare(entry.Digest, Qt::CaseInsensitive) == 0 ? AuditClass::Matched
                                                                         : AuditClass::Changed;
}

// The key files and entries pair by: the digest in capitals, and the size
// where the entry records one (a file is looked up both with its size and
// without).
QString PairKey(const QString &digest, std::optional<qint64> size)
{
    QString key = digest.toUpper();
    if (size)
        key += u'/' + QString::number(*size);
    return key;
}

bool EntryPairs(const AuditInput &input, const AuditEntry &entry)
{
    return input.PairByDigest && !entry.RecordsNoBytes && !entry.Digest.isEmpty() && entry.Size.value_or(1) != 0;
}

bool FilePairs(const AuditInput &input, const AuditRead &read)
{
    return input.PairByDigest && read.Digest && !read.Digest->isEmpty() && read.Size > 0;
}

// The entries of one key: the first in list order, and those whose file is
// gone, in list order, with the next one not yet paired.
struct KeyGroup {
    int first = -1;
    QVector<int> gone;
    qsizetype nextGone = 0;
    bool Pending() const { return nextGone < gone.size(); }
};

void Count(Audit &audit, const AuditInput &input)
{
    AuditCounts &c = audit.Counts;
    c.Unrecognized = int(input.Unrecognized.size());
    int walked = 0, walkedClassed = 0;
    for (const AuditedFile &file : std::as_const(audit.Files)) {
        switch (file.Class) {
        case AuditClass::Matched: ++c.Matched; break;
        case AuditClass::Changed: ++c.Changed; ++c.ChangedWalked; break;
        case AuditClass::Moved: ++c.Moved; break;
        case AuditClass::Copy: ++c.Copies; break;
        case AuditClass::New: ++c.New; break;
        case AuditClass::Unreadable: ++c.Unreadable; break;
        case AuditClass::Undecided: ++walked; continue;
        case AuditClass::LeftOut: continue;
        case AuditClass::Missing:
        case AuditClass::Duplicate: SUMCROW_CHECK(!"a file is never missing or a duplicate");
        }
        ++walked;
        ++walkedClassed;
    }
    int listed = 0, entriesClassed = 0, listedWalked = 0, moved = 0;
    for (int e = 0; e < audit.Entries.size(); ++e) {
        const AuditedEntry &entry = audit.Entries.at(e);
        switch (entry.Class) {
        case AuditClass::Duplicate:
            ++c.Duplicates;
            if (input.Entries.at(e).Digest.compare(input.Entries.at(entry.Repeats).Digest, Qt::CaseInsensitive) != 0)
                ++c.ConflictingDuplicates;
            continue;
        case AuditClass::LeftOut: continue;
        case AuditClass::Undecided: ++listed; continue;
        case AuditClass::Missing: ++c.Missing; break;
        case AuditClass::Moved: ++moved; break;
        case AuditClass::Matched:
        case AuditClass::Changed:
        case AuditClass::Unreadable:
            if (entry.File >= 0) {
                // Judged with its walked file, which carries the same class.
                SUMCROW_CHECK(audit.Files.at(entry.File).Class == entry.Class);
                SUMCROW_CHECK(audit.Files.at(entry.File).Entry == e);
                ++listedWalked;
            } else {
                ++c.Audited;
                if (entry.Class == AuditClass::Matched)
                    ++c.Matched;
                else if (entry.Class == AuditClass::Changed)
                    ++c.Changed;
                else
                    ++c.Unreadable;
            }
            break;
        case AuditClass::Copy:
        case AuditClass::New: SUMCROW_CHECK(!"an entry is never a copy or new");
        }
        ++listed;
        ++entriesClassed;
    }
    c.Audited += walkedClassed;
    // Every file in exactly one class, every entry in exactly one class, and
    // the two sides agree on the files they share.
    SUMCROW_CHECK(moved == c.Moved);
    SUMCROW_CHECK(c.Audited == c.Matched + c.Changed + c.Copies + c.New + c.Unreadable + c.Moved);
    SUMCROW_CHECK(entriesClassed == listedWalked + (c.Audited - walkedClassed) + c.Moved + c.Missing);
    if (audit.Complete) {
        SUMCROW_CHECK(walked == walkedClassed);
        SUMCROW_CHECK(listed == entriesClassed);
    }
}

Audit Classify(const AuditInput &input, bool complete)
{
    const Resolved r = Resolve(input);
    Audit audit;
    audit.Complete = complete;
    audit.Entries = r.entries;
    audit.Files.resize(input.Files.size());
    for (int f = 0; f < input.Files.size(); ++f) {
        if (r.fileLeftOut.at(f))
            audit.Files[f].Class = AuditClass::LeftOut;
    }
    if (!r.anyListed) {
        audit.NoEntries = true;
        audit.Counts.Unrecognized = int(input.Unrecognized.size());
        return audit;
    }

    // Rules 1 and 2: each entry judged by its file, walked or found outside.
    QVector<bool> gone(input.Entries.size(), false);
    for (int e = 0; e < input.Entries.size(); ++e) {
        AuditedEntry &audited = audit.Entries[e];
        if (audited.Class != AuditClass::Undecided)
            continue;
        const AuditEntry &entry = input.Entries.at(e);
        const int file = r.fileOf.at(e);
        if (file >= 0) {
            audited = {Judge(entry, input.Files.at(file).Read), file};
            audit.Files[file] = {audited.Class, e};
        } else if (entry.FoundOutside) {
            audited = {Judge(entry, *entry.FoundOutside), -1};
        } else {
            gone[e] = true;
        }
    }

    // Rules 4 and 5: the entries that may pair, by key, in list order. Only
    // an entry with the digest of an unlisted file can, and unlisted files
    // are usually few: both maps stay small.
    QSet<QString> unlistedDigests;
    for (int f = 0; f < input.Files.size(); ++f) {
        const AuditRead &read = input.Files.at(f).Read;
        if (audit.Files.at(f).Class == AuditClass::Undecided && FilePairs(input, read))
            unlistedDigests.insert(read.Digest->toUpper());
    }
    QHash<QString, KeyGroup> groups;
    for (int e = 0; e < input.Entries.size() && !unlistedDigests.isEmpty(); ++e) {
        const AuditEntry &entry = input.Entries.at(e);
        const AuditClass c = audit.Entries.at(e).Class;
        if (c == AuditClass::Duplicate || c == AuditClass::LeftOut || !EntryPairs(input, entry)
            || !unlistedDigests.contains(entry.Digest.toUpper()))
            continue;
        KeyGroup &group = groups[PairKey(entry.Digest, entry.Size)];
        if (group.first < 0)
            group.first = e;
        if (gone.at(e))
            group.gone.append(e);
    }

    // The unlisted files in walk order: each takes the first gone entry of
    // its key that is not yet paired, or copies the key's first entry.
    for (int f = 0; f < input.Files.size(); ++f) {
        AuditedFile &audited = audit.Files[f];
        if (audited.Class != AuditClass::Undecided)
            continue;
        const AuditRead &read = input.Files.at(f).Read;
        if (!read.Digest) {
            audited.Class = AuditClass::Unreadable;
            continue;
        }
        KeyGroup *sized = nullptr, *plain = nullptr;
        if (FilePairs(input, read)) {
            const auto s = groups.find(PairKey(*read.Digest, read.Size));
            const auto p = groups.find(PairKey(*read.Digest, std::nullopt));
            sized = s == groups.end() ? nullptr : &*s;
            plain = p == groups.end() ? nullptr : &*p;
        }
        if (!sized && !plain) {
            audited.Class = AuditClass::New;
            continue;
        }
        // Which entry this file pairs with or copies depends on the files
        // still to come and on which entries are gone: an aborted walk
        // knows neither.
        if (!complete)
            continue;
        KeyGroup *pairing = sized && sized->Pending() ? sized : plain && plain->Pending() ? plain : nullptr;
        if (pairing) {
            const int e = pairing->gone.at(pairing->nextGone++);
            audited = {AuditClass::Moved, e};
            audit.Entries[e] = {AuditClass::Moved, f};
            gone[e] = false;
            continue;
        }
        const int first = !sized ? plain->first : !plain ? sized->first : std::min(sized->first, plain->first);
        audited = {AuditClass::Copy, first};
    }

    if (complete) {
        for (int e = 0; e < input.Entries.size(); ++e) {
            if (gone.at(e))
                audit.Entries[e].Class = AuditClass::Missing;
        }
    }
    Count(audit, input);
    return audit;
}

} // namespace

QVector<int> EntriesNotWalked(const AuditInput &input)
{
    const Resolved r = Resolve(input);
    QVector<int> entries;
    for (int e = 0; e < input.Entries.size(); ++e) {
        if (r.entries.at(e).Class == AuditClass::Undecided && r.fileOf.at(e) < 0)
            entries.append(e);
    }
    return entries;
}

Audit ClassifyAudit(const AuditInput &input)
{
    return Classify(input, true);
}

Audit ClassifyAbortedAudit(const AuditInput &input)
{
    return Classify(input, false);
}
