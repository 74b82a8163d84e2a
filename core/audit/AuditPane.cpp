/*
 * Turns a finished or aborted audit into the lines shown to the user, each with a mark and, where
 * it has them, the indexes of its walked file and list entry. The list's own faults come first,
 * then the walked files in walk order, then entries without a walked file, and last the summary
 * sentence. The audit's results are matched to the input purely by index, so both must describe
 * the same files and entries in the same order.
 */
#include "AuditPane.h"

#include "AuditTexts.h"
#include "Check.h"
#include "FileNameBytes.h"

#include <climits>

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// class added later; until handled, it would get None.
AuditMark MarkOf(AuditClass c)
{
    switch (c) {
    case AuditClass::Matched: return AuditMark::Match;
    case AuditClass::Changed:
    case AuditClass::Missing:
    case AuditClass::Unreadable: return AuditMark::Failure;
    case AuditClass::Moved:
    case AuditClass::Copy:
    case AuditClass::New:
    case AuditClass::Duplicate: return AuditMark::Note;
    case AuditClass::Undecided:
    case AuditClass::LeftOut: break;
    }
    return AuditMark::None;
}

// The line of a listed file's verdict, by the name the list gives it.
QString ListedLine(AuditClass c, const QString &name)
{
    switch (c) {
    case AuditClass::Matched: return AuditText::Matched(name);
    case AuditClass::Changed: return AuditText::Changed(name);
    case AuditClass::Unreadable: return AuditText::Unreadable(name);
    case AuditClass::Missing: return AuditText::Missing(name);
    default: SUMCROW_CHECK(!"no other class is a listed file's own");
    }
    return QString();
}

} // namespace

QVector<AuditLine> AuditLines(const AuditInput &input, const Audit &audit, const AuditNameShown &shown)
{
    // The loops below use one index for both structures, so a difference in size would pair
    // verdicts with the wrong names.
    SUMCROW_CHECK(audit.Files.size() == input.Files.size() && audit.Entries.size() == input.Entries.size());
    const auto show = [&shown](const QString &name) { return shown ? shown(name) : ReadableFileName(name); };
    const auto listed = [&](int e) { return show(input.Entries.at(e).Name); };
    const auto walked = [&](int f) { return show(input.Files.at(f).Path); };
    QVector<AuditLine> lines;
    lines.reserve(input.Files.size() + input.Unrecognized.size() + 1);

    // The list's own faults first, merged in line order.
    qsizetype u = 0;
    const auto unrecognizedUpTo = [&](int line) {
        for (; u < input.Unrecognized.size() && input.Unrecognized.at(u).Line <= line; ++u) {
            const AuditUnrecognizedLine &bad = input.Unrecognized.at(u);
            lines.append({AuditText::Unrecognized(bad.Line, bad.Text), AuditMark::Failure});
        }
    };
    for (int e = 0; e < input.Entries.size(); ++e) {
        if (audit.Entries.at(e).Class != AuditClass::Duplicate)
            continue;
        unrecognizedUpTo(input.Entries.at(e).Line);
        lines.append({AuditText::Duplicate(input.Entries.at(e).Line, listed(e)), AuditMark::Note, -1, e});
    }
    // Flushes what follows the last duplicate, before the early return, so that a list without
    // entries still shows its unrecognized lines.
    unrecognizedUpTo(INT_MAX);
    if (audit.NoEntries)
        return lines;

    for (int f = 0; f < input.Files.size(); ++f) {
        const AuditedFile &file = audit.Files.at(f);
        QString text;
        switch (file.Class) {
        case AuditClass::Undecided:
        case AuditClass::LeftOut: continue;
        case AuditClass::Moved: text = AuditText::Moved(listed(file.Entry), walked(f)); break;
        case AuditClass::Copy: text = AuditText::Copy(walked(f), listed(file.Entry)); break;
        case AuditClass::New: text = AuditText::New(walked(f)); break;
        default:
            // A negative Entry means that no list entry belongs to the file, so its walked path is
            // shown instead of a listed name.
            text = file.Entry >= 0 ? ListedLine(file.Class, listed(file.Entry))
                                   : AuditText::Unreadable(walked(f));
        }
        lines.append({text, MarkOf(file.Class), f, file.Entry});
    }
    // Entries found outside the walk, then the missing ones.
    for (const bool outside : {true, false}) {
        for (int e = 0; e < input.Entries.size(); ++e) {
            const AuditedEntry &entry = audit.Entries.at(e);
            // An entry with a walked file is left out here, because the loop over the files has
            // already dealt with it.
            const bool found = entry.File < 0
                && (entry.Class == AuditClass::Matched || entry.Class == AuditClass::Changed
                    || entry.Class == AuditClass::Unreadable);
            if (outside ? found : entry.Class == AuditClass::Missing)
                lines.append({ListedLine(entry.Class, listed(e)), MarkOf(entry.Class), -1, e});
        }
    }
    lines.append({AuditSentence(audit), AuditMark::None});
    return lines;
}

QString AuditSentence(const Audit &audit)
{
    const AuditCounts &c = audit.Counts;
    if (audit.NoEntries)
        return AuditText::NoEntries();
    // Tested before the counts, so that an aborted audit with no faults so far is not reported as
    // passed.
    if (!audit.Complete)
        return AuditText::Aborted(c.Audited, c.Matched, c.Changed, c.New, c.Unreadable);
    // A single conflicting duplicate is enough to prevent Passed, even when every other count here
    // is 0.
    if (c.Changed + c.Moved + c.Copies + c.New + c.Missing + c.Unreadable + c.Unrecognized + c.ConflictingDuplicates == 0)
        return AuditText::Passed(c.Matched);
    return AuditText::Result(c.Matched, c.Changed, c.Moved, c.Copies, c.New, c.Missing, c.Unreadable,
                             c.Unrecognized);
}
