// The save dialog of check files: one filter for each check-file format, the
// last run's checksum preselected, the selected filter's extension added to a
// name typed without one, and a question before an existing file is
// replaced. A test sets Answer to fill in the results instead of showing a
// modal window.
#pragma once

#include "RunReport.h"

#include <QString>
#include <functional>

class QWidget;

class CheckFileSaveDialog {
public:
    QString InitialDir;
    QString Title;
    DigestKind Kind = DigestKind::Md5; // the filter selected; after Execute, the one chosen
    // Whether the filter "檢查碼清單 (*.txt)" is offered, after the formats;
    // after Execute, whether it was the one chosen.
    bool OfferList = false;
    bool ListChosen = false;
    // Whether the filter "hashdeep 清單 (*.hashdeep *.txt)" is offered, last;
    // after Execute, whether it was the one chosen.
    bool OfferHashdeep = false;
    bool HashdeepChosen = false;
    QString FileName;                  // after Execute: the chosen path
    std::function<bool(CheckFileSaveDialog &)> Answer;

    // The filter text, "label|pattern|...", one filter per format, then the
    // list's and hashdeep's list's when offered.
    static QString FilterText(bool offerList = false, bool offerHashdeep = false);

    // Shows the dialog; false when cancelled.
    bool Execute(QWidget *parent);
};
