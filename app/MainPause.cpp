// The pause command and the about box.
#include "Main.h"

#include "About.h"
#include "Retry.h"

// Holds the running job inside its event pass until the dialog closes; the
// job's start time moves forward by the time the dialog was open, so the
// elapsed time leaves the pause out.
void TForm1::MStopClick()
{
    if (!running)
        return;
    const qint64 t0 = Clock();
    if (TForm2::AskAbort(this))
        AbortFlag = true;
    const qint64 t1 = Clock();
    StartTime += t1 - t0;
}

void TForm1::MaboutClick()
{
    if (!running)
        TForm3::ShowAbout(this);
}
