#include "FontColorDialog.h"

#include "PaneFont.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <cstdlib>

namespace {

struct NamedColor {
    int value; // 0x00BBGGRR
    const char16_t *name;
};

const NamedColor Standard[] = {
    {0x000000, u"黑色"},   {0x000080, u"褐紅色"}, {0x008000, u"綠色"},   {0x008080, u"橄欖色"},
    {0x800000, u"深藍色"}, {0x800080, u"紫色"},   {0x808000, u"藍綠色"}, {0x808080, u"灰色"},
    {0xC0C0C0, u"銀色"},   {0x0000FF, u"紅色"},   {0x00FF00, u"萊姆綠"}, {0x00FFFF, u"黃色"},
    {0xFF0000, u"藍色"},   {0xFF00FF, u"紫紅色"}, {0xFFFF00, u"水藍色"}, {0xFFFFFF, u"白色"},
};

QIcon Swatch(const QColor &color)
{
    QPixmap pixmap(24, 14);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

// Qt's font dialog as a part of ours: Esc and the like end our dialog, never
// hide the part alone.
class EmbeddedFontDialog : public QFontDialog {
public:
    explicit EmbeddedFontDialog(QDialog *outer) : QFontDialog(outer), outer(outer) {}

    void done(int result) override { outer->done(result); }

private:
    QDialog *outer;
};

// The style of a face closest to the wanted slant and weight, at the normal
// width: Qt's dialog otherwise takes a face's first style when the wanted
// one has no name there ("Condensed Italic" for a regular DejaVu Serif).
QString ClosestStyle(const QString &family, bool italic, int weight)
{
    QString best;
    int bestScore = INT_MAX;
    for (const QString &style : QFontDatabase::styles(family)) {
        int score = std::abs(QFontDatabase::weight(family, style) - weight);
        // An oblique style slants as an italic one does (Qt's database
        // counts only the italic ones).
        const bool slanted = QFontDatabase::italic(family, style)
            || style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive)
            || style.contains(QLatin1String("Italic"), Qt::CaseInsensitive);
        if (slanted != italic)
            score += 10000;
        for (const char *width : {"Condensed", "Narrow", "Expanded", "Extended", "Compressed", "Wide"}) {
            if (style.contains(QLatin1String(width), Qt::CaseInsensitive))
                score += 5000;
        }
        if (score < bestScore) {
            bestScore = score;
            best = style;
        }
    }
    return best;
}

} // namespace

QColor FontColorDialog::ToQColor(int color, const QColor &systemText)
{
    return StoredColor(color, systemText);
}

int FontColorDialog::FromQColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

FontColorDialog::FontColorDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("字型"));
    fonts = new EmbeddedFontDialog(this);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setSizeGripEnabled(false);
    connect(fonts, &QFontDialog::currentFontChanged, this, &FontColorDialog::FontChanged);

    colors = new QComboBox(this);
    colors->setObjectName(QStringLiteral("colors"));
    // The system's text colour first, whatever the colour now is: once
    // another colour has been chosen, it is the way back to the default.
    AddColor(clWindowText, QStringLiteral("系統文字色彩"));
    for (const NamedColor &c : Standard)
        AddColor(c.value, QString::fromUtf16(c.name));
    auto *label = new QLabel(QStringLiteral("色彩(&C)："), this);
    label->setBuddy(colors);
    auto *other = new QPushButton(QStringLiteral("其他色彩(&M)..."), this);
    connect(other, &QPushButton::clicked, this, &FontColorDialog::ChooseOtherColor);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(label);
    colorRow->addWidget(colors, 1);
    colorRow->addWidget(other);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter confirms. Qt's font dialog inside keeps its own (hidden) default
    // button, which stops the button box from making OK the default itself.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fonts, 1);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

void FontColorDialog::AddColor(int color, const QString &name)
{
    const QColor shown = ToQColor(color, palette().color(QPalette::Text));
    colors->addItem(Swatch(shown), name, color);
}

void FontColorDialog::SelectColor(int color)
{
    int index = colors->findData(color);
    if (index < 0) {
        AddColor(color, IsSystemColor(color) ? QStringLiteral("系統文字色彩") : QStringLiteral("自訂色彩"));
        index = colors->count() - 1;
    }
    colors->setCurrentIndex(index);
}

void FontColorDialog::ChooseOtherColor()
{
    const QColor start = ToQColor(ChosenColor(), palette().color(QPalette::Text));
    const QColor chosen = QColorDialog::getColor(start, this, QStringLiteral("色彩"));
    if (chosen.isValid())
        SelectColor(FromQColor(chosen));
}

void FontColorDialog::SetChoice(const QFont &font, int color)
{
    family = font.family();
    italic = font.italic();
    weight = font.weight();
    ShowStyle(font);
    SelectColor(color);
}

void FontColorDialog::ShowStyle(const QFont &font)
{
    QFont shown = font;
    const QString style = ClosestStyle(font.family(), italic, weight);
    if (!style.isEmpty())
        shown.setStyleName(style);
    adjusting = true;
    fonts->setCurrentFont(shown);
    adjusting = false;
}

// Picking another face keeps the style picked before; picking a style of the
// same face makes that the style to keep.
void FontColorDialog::FontChanged(const QFont &font)
{
    if (adjusting)
        return;
    if (font.family() == family) {
        italic = font.italic();
        weight = font.weight();
        return;
    }
    family = font.family();
    // Qt's dialog is still updating its lists: the style is put right once
    // it has finished.
    if (font.italic() != italic || std::abs(font.weight() - weight) > 50)
        QTimer::singleShot(0, this, [this, font] {
            if (fonts->currentFont().family() == font.family())
                ShowStyle(fonts->currentFont());
        });
}

QFont FontColorDialog::ChosenFont() const
{
    return fonts->currentFont();
}

int FontColorDialog::ChosenColor() const
{
    return colors->currentData().toInt();
}
