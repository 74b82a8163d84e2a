/*
 * Turns the last run's entries into a choice of save forms, then into the exact items to write,
 * without opening a dialog or a file itself. OfferCheckFileSave condenses the entries into an
 * offer, and PlanCheckFileSave combines that offer with the dialog's answer. Both need the same
 * entries, because the plan relies on the offer's runKind and several instead of working them out
 * again.
 */
#include "CheckFileSavePlan.h"

#include "PathParts.h"

#include <algorithm>

CheckFileSaveOffer OfferCheckFileSave(const QVector<SavePlanEntry> &entries)
{
    CheckFileSaveOffer offer;
    for (const SavePlanEntry &entry : entries) {
        if (!entry.hasDigest)
            continue;
        if (!offer.canSave) {
            offer.canSave = true;
            offer.runKind = entry.kind;
        } else if (entry.kind != offer.runKind) {
            offer.several = true;
        }
    }
    if (!offer.canSave)
        return offer;
    const bool own = CheckFileFormatOf(offer.runKind) != nullptr;
    offer.dialogKind = own ? offer.runKind : DigestKind::Md5;
    offer.offerList = offer.several || !own;
    // The size test asks whether a size is present, so an empty file's 0 passes; entries without a
    // digest don't count against it.
    offer.offerHashdeep = !offer.several && !ChecksumKindOf(offer.runKind).hashdeepColumn.isEmpty()
        && std::all_of(entries.begin(), entries.end(),
                       [](const SavePlanEntry &entry) { return !entry.hasDigest || entry.size; });
    return offer;
}

CheckFileSavePlan PlanCheckFileSave(const CheckFileSaveOffer &offer, const QVector<SavePlanEntry> &entries,
                                    const QString &path, bool listChosen, DigestKind chosenKind,
                                    bool hashdeepChosen)
{
    CheckFileSavePlan plan;
    const CheckFileFormat *byName = CheckFileFormatOfName(path);
    // Settled first, since both later choices depend on it; a chosen list filter wins even over a
    // typed hashdeep extension.
    plan.hashdeep = offer.offerHashdeep && !listChosen
        && (hashdeepChosen
            || ExtractFileExt(path).compare(HashdeepListFormat().extension, Qt::CaseInsensitive) == 0);
    plan.list = !plan.hashdeep && offer.offerList
        && (listChosen
            || (!byName
                && ExtractFileExt(path).compare(ChecksumListFormat().extension, Qt::CaseInsensitive) == 0));
    plan.format = plan.hashdeep ? &HashdeepListFormat() : plan.list ? &ChecksumListFormat() : byName;
    if (!plan.format)
        plan.format = CheckFileFormatOf(chosenKind);
    if (!plan.format) {
        // A filter of no check file: only the list can hold such digests.
        plan.list = true;
        plan.format = &ChecksumListFormat();
    }
    // An all-MD5 run saved under a SHA-256 name stops here with no items and zero counts.
    if (!plan.list && !plan.hashdeep && plan.format->kind != offer.runKind && !offer.several) {
        plan.kindMismatch = true;
        return plan;
    }
    // With one MD5, one SHA-1 and one failed entry, an MD5 file gets one item, otherKind 1 and
    // noResult 1.
    for (const SavePlanEntry &entry : entries) {
        if (!entry.hasDigest)
            ++plan.noResult;
        else if (!plan.list && entry.kind != (plan.hashdeep ? offer.runKind : plan.format->kind))
            ++plan.otherKind;
        else
            plan.items.append({entry.path, entry.digest, entry.kind, entry.size});
    }
    return plan;
}
