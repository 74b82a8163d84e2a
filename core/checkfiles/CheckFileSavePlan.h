// The plan of 存成檢查檔, apart from its dialog and its messages: which forms
// the dialog offers for the last run's digests, and, once a name and a
// filter are chosen, which form is written, which entries go in and how
// many are left out and why.
#pragma once

#include "CheckFileWriter.h"
#include "DigestKind.h"

#include <QString>
#include <QVector>

#include <optional>

// One entry of the last run, as the save sees it.
struct SavePlanEntry {
    QString path;   // the file as it was opened on disk (by the bytes of its name)
    QString digest; // its digest; empty when it gave none
    DigestKind kind = DigestKind::Md5;
    bool hasDigest = false;
    std::optional<qint64> size = {}; // the bytes digested, when the run kept them
};

// What the dialog offers.
struct CheckFileSaveOffer {
    bool canSave = false; // some entry gave a digest; otherwise nothing is offered
    DigestKind runKind = DigestKind::Md5; // the checksum of the first digest
    // The filter selected when the dialog opens: the run's own check file,
    // or MD5's for a checksum without one (SHA3-256), whose digests the
    // list then holds.
    DigestKind dialogKind = DigestKind::Md5;
    // Digests of more than one checksum: the list may hold them all.
    bool several = false;
    // Whether "檢查碼清單" is offered (and selected): with several
    // checksums, or one without a check file of its own.
    bool offerList = false;
    // Whether "hashdeep 清單" is offered: one checksum that hashdeep's lists
    // hold (MD5, SHA-1, SHA-256), and the size of every file that gave a
    // digest.
    bool offerHashdeep = false;
};

CheckFileSaveOffer OfferCheckFileSave(const QVector<SavePlanEntry> &entries);

struct CheckFileSavePlan {
    // The form chosen is another checksum's than the run's single one:
    // nothing is written ("上次執行算出的是 ...，無法存成 ... 檢查檔").
    bool kindMismatch = false;
    const CheckFileFormat *format = nullptr; // the form written (or refused)
    bool list = false;                       // the list of several checksums
    bool hashdeep = false;                   // hashdeep's list
    QVector<CheckFileItem> items;            // in the run's order
    int noResult = 0;  // entries that gave no digest
    int otherKind = 0; // entries of another checksum than a single form's
};

// The plan for the dialog's answer: the path chosen, whether the list's
// filter was chosen, and the checksum of the filter chosen otherwise. The
// list is written when its filter was chosen, or when a ".txt" name was
// typed with another filter; hashdeep's list, when offered, when its filter
// was chosen (whatever the name's extension) or a ".hashdeep" name typed;
// otherwise the form goes by the name's extension, or else by the filter.
CheckFileSavePlan PlanCheckFileSave(const CheckFileSaveOffer &offer, const QVector<SavePlanEntry> &entries,
                                    const QString &path, bool listChosen, DigestKind chosenKind,
                                    bool hashdeepChosen = false);
