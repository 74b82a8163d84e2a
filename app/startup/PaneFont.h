// The result pane's font as the settings store keeps it: face, height in
// pixels (negative), size in points, colour, character set and pitch. Qt
// fonts know no character set and no system colours, so those numbers are kept
// beside the QFont and written back unchanged.
#pragma once

#include <QColor>
#include <QFont>

constexpr int clWindowText = int(0x80000008u); // stored as -2147483640
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;

class PaneFont {
public:
    PaneFont();

    QFont Font;            // face, pixel size and style
    int Charset = ANSI_CHARSET;
    int Color = clWindowText; // 0x00BBGGRR, or 0x800000nn for a system colour
    int Pitch = 0;         // 0 default, 1 variable, 2 fixed

    int Height() const;    // negative pixel height
    void SetHeight(int height);
    int Size() const;      // points, through the screen's pixels per inch
    void SetSize(int size);
    void SetName(const QString &name);
    // The font as it is really drawn: the face Qt found for the name (for
    // "新細明體", its substitute), at the same size and style.
    QFont Drawn() const;
    // Takes face, size, style and colour from the font dialog. A face left as
    // it was drawn keeps its name; the pitch is that of the face now drawn.
    void TakeChosen(const QFont &chosen, int color);
    QColor TextColor(const QColor &windowText) const;

    static double ScreenPpi();
};

// Whether a stored colour value names a system colour (0x800000nn).
bool IsSystemColor(int color);
// The colour a stored value shows: the given text colour for a system colour,
// otherwise the 0x00BBGGRR value (black for any other high byte).
QColor StoredColor(int color, const QColor &windowText);

// Rounds to the nearest integer, halves away from zero.
int RoundHalfAway(double value);
