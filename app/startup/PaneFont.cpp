/*
 * Holds the pane font's size as a pixel size in the QFont and derives the other measures from it.
 * Height() is that number negated, and Size() and SetSize() convert to and from points at the
 * primary screen's pixels per inch. TakeChosen brings a font dialog's choice back into this form.
 */
#include "PaneFont.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

int RoundHalfAway(double value)
{
    return static_cast<int>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

double PaneFont::ScreenPpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

PaneFont::PaneFont()
{
    Font.setFamily(QStringLiteral("新細明體"));
    SetHeight(-16);
}

int PaneFont::Height() const
{
    return -Font.pixelSize();
}

void PaneFont::SetHeight(int height)
{
    // A positive height counts the whole character cell; Qt's pixel size is
    // the nearest thing for both signs.
    const int pixels = std::abs(height);
    if (pixels > 0)
        Font.setPixelSize(pixels);
}

int PaneFont::Size() const
{
    return RoundHalfAway(-Height() * 72.0 / ScreenPpi());
}

void PaneFont::SetSize(int size)
{
    // At 96 pixels per inch, 10 points give 13.33, stored as 13 pixels; Size() then finds 9.75 and
    // rounds back to 10.
    SetHeight(-RoundHalfAway(size * ScreenPpi() / 72.0));
}

void PaneFont::SetName(const QString &name)
{
    if (!name.isEmpty())
        Font.setFamily(name.left(31));
}

QFont PaneFont::Drawn() const
{
    QFont drawn = Font;
    drawn.setFamily(QFontInfo(Font).family());
    drawn.setPointSize(Size());
    return drawn;
}

void PaneFont::TakeChosen(const QFont &chosen, int color)
{
    // The name and the comparison must be taken before Font is overwritten, or the stored name
    // would be lost to its substitute's.
    const QString name = Font.family();
    const bool sameFace = chosen.family() == QFontInfo(Font).family();
    // pixelSize() is -1 for a font set in points, which is then converted.
    const int height = chosen.pixelSize() > 0
        ? -chosen.pixelSize()
        : -RoundHalfAway(chosen.pointSizeF() * ScreenPpi() / 72.0);
    Font = chosen;
    if (sameFace)
        Font.setFamily(name);
    SetHeight(height);
    Color = color;
    Pitch = QFontInfo(Font).fixedPitch() ? 2 : 1;
}

QColor PaneFont::TextColor(const QColor &windowText) const
{
    return StoredColor(Color, windowText);
}

bool IsSystemColor(int color)
{
    return (static_cast<quint32>(color) & 0xFF000000u) == 0x80000000u;
}

QColor StoredColor(int color, const QColor &windowText)
{
    const quint32 value = static_cast<quint32>(color);
    if (IsSystemColor(color))
        return windowText; // a system colour: the pane's own text colour
    if (value & 0xFF000000u)
        return QColor(Qt::black);
    // Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
