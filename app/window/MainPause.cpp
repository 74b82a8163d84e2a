// The pause command and the about box.
#include "Main.h"

#include "About.h"
#include "PauseDialog.h"

// Holds the running job inside its event pass until the dialog closes; the
// job's start time moves forward by the time the dialog was open, so the
// elapsed time leaves the pause out.
void TForm1::MStopClick()
{
    run.Pause([this] { return TForm2::AskAbort(this); });
}

void TForm1::MaboutClick()
{
    if (!Running())
        TForm3::ShowAbout(this);
}
