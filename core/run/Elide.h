// Texts handed to the window system whole (captions, tooltips) are kept to a
// length it accepts: X refuses a request longer than its limit and ends the
// connection, taking the program with it.
#pragma once

#include <QString>

constexpr qsizetype MaxShownChars = 260;

// The text when it has at most maxChars characters; otherwise its start and
// end with "…" between them, maxChars characters in all. Never splits a
// surrogate pair.
QString ElideMiddle(const QString &text, qsizetype maxChars = MaxShownChars);
