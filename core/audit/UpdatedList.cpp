/*
 * Turns a finished audit into the lines of a new list in two passes, walked files first and then
 * entries found outside the walk. Both passes match input and audit by index, so the audit must
 * come from that same input. A line's Entry is -1 when its digest is fresh, and an index when the
 * list's record is carried over.
 */
#include "UpdatedList.h"

#include "Check.h"

UpdatedList ListAsFolderIsNow(const AuditInput &input, const Audit &audit)
{
    // An aborted audit has not seen the folder whole.
    SUMCROW_CHECK(audit.Complete && !audit.NoEntries);
    SUMCROW_CHECK(audit.Files.size() == input.Files.size() && audit.Entries.size() == input.Entries.size());
    UpdatedList list;
    list.Lines.reserve(input.Files.size());
    for (int f = 0; f < input.Files.size(); ++f) {
        const AuditFile &file = input.Files.at(f);
        const AuditedFile &audited = audit.Files.at(f);
        switch (audited.Class) {
        case AuditClass::LeftOut: continue;
        case AuditClass::Unreadable:
            // A passing read error never erases a recorded digest.
            if (audited.Entry >= 0) {
                const AuditEntry &entry = input.Entries.at(audited.Entry);
                list.Lines.append({file.Path, entry.Digest, entry.Size, f, audited.Entry});
            }
            // This continues the file loop, so an unlisted unreadable file gets no line.
            continue;
        case AuditClass::Changed: ++list.Changed; break;
        default: break;
        }
        SUMCROW_CHECK(file.Read.Digest.has_value());
        list.Lines.append({file.Path, *file.Read.Digest, file.Read.Size, f, -1});
    }
    for (int e = 0; e < input.Entries.size(); ++e) {
        const AuditedEntry &audited = audit.Entries.at(e);
        if (audited.File >= 0 || !input.Entries.at(e).FoundOutside)
            continue;
        if (audited.Class == AuditClass::Matched || audited.Class == AuditClass::Changed
            || audited.Class == AuditClass::Unreadable) {
            // Even a Changed entry keeps its recorded digest here and is not added to
            // list.Changed, which therefore equals ChangedWalked below.
            const AuditEntry &entry = input.Entries.at(e);
            // With separating backslashes, "..\x\.\a.txt" is written as "../x/a.txt".
            list.Lines.append({CleanListedName(entry.Name, entry.BackslashSeparates), entry.Digest, entry.Size, -1, e});
        }
    }
    SUMCROW_CHECK(list.Changed == audit.Counts.ChangedWalked);
    return list;
}

QString UpdatedListPath(const QString &listPath, bool listSigned, bool signatureBeside)
{
    return listSigned || signatureBeside ? listPath + QStringLiteral(".new") : listPath;
}
