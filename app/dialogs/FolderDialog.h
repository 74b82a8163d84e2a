// The dialog that chooses one folder. A test sets Answer to fill in the
// result instead of showing a modal window.
#pragma once

#include <QString>
#include <functional>

class QWidget;

class FolderDialog {
public:
    QString InitialDir;
    QString Title;
    QString Folder; // after Execute: the chosen folder, full path
    std::function<bool(FolderDialog &)> Answer;

    // Shows the dialog; false when cancelled.
    bool Execute(QWidget *parent);
};
