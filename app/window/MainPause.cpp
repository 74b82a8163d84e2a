// The pause command and the about box.
#include "Main.h"

#include "About.h"
#include "PauseDialog.h"

// The pause dialog is the window's own modal dialog: every worker of the run
// holds before its next block while it is open, and the time it was open is
// left out of the elapsed time. 中止 aborts the run.
void TForm1::MStopClick()
{
    if (!Running())
        return;
    run.Pause();
    runPace.Pause(runClock.elapsed());
    runNumbers.state = RunProgressState::Paused;
    ShowRunText();
    const bool abort = TForm2::AskAbort(this);
    runPace.Resume(runClock.elapsed());
    runNumbers.state = RunProgressState::Running;
    if (abort)
        run.RequestAbort();
    else
        run.Resume();
}

void TForm1::MaboutClick()
{
    if (!Running())
        TForm3::ShowAbout(this);
}
