// Placing a dialog that has no parent over the main window.
#pragma once

class QWidget;

// Centres `dialog` over the window of `over`, or over the screen when that is
// null. Before the first showing the dialog's frame is not known yet; it is
// taken to be as wide as the frame of the window to centre over.
void CentreDialogOver(QWidget *dialog, QWidget *over);
