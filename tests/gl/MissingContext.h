// Whether a test that finds no OpenGL context fails rather than skips: under
// CI, and on the X server that tests/run_with_display.sh starts for a test, a
// context can always be made, so its absence is a fault there.
#pragma once

#include <QByteArray>
#include <QtGlobal>

inline bool MissingContextFails()
{
    return qgetenv("CI") == "true" || qEnvironmentVariableIsSet("SUMCROW_TEST_DISPLAY");
}
