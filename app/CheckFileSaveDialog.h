// The save dialog of check files: one filter for each check-file format, the
// last run's checksum preselected, the selected filter's extension added to a
// name typed without one, and a question before an existing file is
// replaced. A test sets Answer to fill in the results instead of showing a
// modal window.
#pragma once

#include "FileDigestJob.h"

#include <QString>
#include <functional>

class QWidget;

class CheckFileSaveDialog {
public:
    QString InitialDir;
    QString Title;
    DigestKind Kind = DigestKind::Md5; // the filter selected; after Execute, the one chosen
    QString FileName;                  // after Execute: the chosen path
    std::function<bool(CheckFileSaveDialog &)> Answer;

    // The filter text, "label|pattern|...", one filter per format.
    static QString FilterText();

    // Shows the dialog; false when cancelled.
    bool Execute(QWidget *parent);
};
