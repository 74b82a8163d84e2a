// Whether a test that finds no OpenGL context fails rather than skips: under
// CI, and on the X server that tests/run_with_display.sh starts for a test, a
// context can always be made, so its absence is a fault there.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

inline bool MissingContextFails()
{
    return qgetenv("CI") == "true" || qEnvironmentVariableIsSet("SUMCROW_TEST_DISPLAY");
}

// Ends the test unless ready holds: fails it, with the text that failure
// gives, where a context is always to be had, and skips it elsewhere. ready
// is looked at once; failure only when the test fails.
#define REQUIRE_OPENGL(ready, failure)                                                      \
    do {                                                                                    \
        if (!(ready)) {                                                                     \
            if (MissingContextFails())                                                      \
                QFAIL(qPrintable(QStringLiteral("No OpenGL context: ") + (failure)));       \
            QSKIP("No OpenGL context on this display; run the test through "                \
                  "tests/run_with_display.sh");                                             \
        }                                                                                   \
    } while (false)
