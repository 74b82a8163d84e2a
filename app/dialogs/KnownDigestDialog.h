// The dialog "比對已知值": one line for the digest a person has at hand. OK
// takes it only when the line holds a digest (ParseKnownDigest); otherwise a
// box says so and the dialog stays open. A test sets Answer to fill in the
// line instead of showing a modal window.
#pragma once

#include <QString>
#include <functional>

class QWidget;

class KnownDigestDialog {
public:
    QString Text;   // the line: its text when shown; after OK, as accepted
    QString Digest; // after OK: the digest the line holds, upper-case
    // Fills in Text and returns true for OK, false for Cancel. It is asked
    // again, with the text it gave, while that text holds no digest.
    std::function<bool(KnownDigestDialog &)> Answer;

    // Shows the dialog; false when it is cancelled.
    bool Execute(QWidget *parent);
};
