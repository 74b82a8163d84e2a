// The file dialog of the save commands: a name that is a device, a FIFO or
// a socket (or links to one) is refused with a message while the dialog
// stays open, before the question about replacing an existing file.
#pragma once

#include <QFileDialog>

class SaveTargetDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // What OK and Return do (public, as QDialog's, for tests).
    void accept() override;
};
