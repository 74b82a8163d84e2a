// The open, save and font dialogs of the main window. Each is a small object
// holding the dialog's settings and results; a test sets Answer to fill in the
// results instead of showing a modal window.
#pragma once

#include "PaneFont.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class QFileDialog;

// Converts a filter text of the form "label|pattern|label|pattern" to Qt's
// ";;"-separated form. "*.*" stands for every file.
QString QtFilterText(const QString &pipeFilter);

// Sets up an open or save dialog: title, folder, filters (listed by their
// labels alone, as given) and the selected filter, counted from 1.
void SetUpFileDialog(QFileDialog &dialog, const QString &title, const QString &dir,
                     const QString &pipeFilter, int filterIndex);

class TOpenDialog {
public:
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString Title;
    QString FileName;  // after Execute: the first chosen file
    QStringList Files; // after Execute: every chosen file, full paths
    bool MultipleFiles = true; // false: one file may be chosen
    std::function<bool(TOpenDialog &)> Answer;

    // Shows the dialog; false when cancelled.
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

// The font dialog: face, size, style, effects and the text colour, as a
// stored colour value (0x00BBGGRR, or a negative system colour).
class TFontDialog {
public:
    QFont Font;
    int Color = clWindowText;
    std::function<bool(TFontDialog &)> Answer;

    bool Execute(QWidget *parent);
};
