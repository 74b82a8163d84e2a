// The open, save and font dialogs of the main window. Each is a small object
// holding the dialog's settings and results; a test sets Answer to fill in the
// results instead of showing a modal window.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Converts a filter text of the form "label|pattern|label|pattern" to Qt's
// ";;"-separated form. "*.*" stands for every file.
QString QtFilterText(const QString &pipeFilter);

class TOpenDialog {
public:
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString Title;
    QString FileName;  // after Execute: the first chosen file
    QStringList Files; // after Execute: every chosen file, full paths
    std::function<bool(TOpenDialog &)> Answer;

    // Shows the dialog (several files may be chosen); false when cancelled.
    bool Execute(QWidget *parent);
};

class TSaveDialog {
public:
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString Title;
    QString FileName; // after Execute: the chosen path, taken as typed
    std::function<bool(TSaveDialog &)> Answer;

    // Asks before an existing file is replaced; adds no extension.
    bool Execute(QWidget *parent);
};

class TFontDialog {
public:
    QFont Font;
    std::function<bool(TFontDialog &)> Answer;

    bool Execute(QWidget *parent);
};
