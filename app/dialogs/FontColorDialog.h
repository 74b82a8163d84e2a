// The font command's dialog: Qt's font dialog (face, style, size, effects,
// writing system) with a colour chooser below it, as the font dialogs of the
// program's home platform have. The colour is a stored colour value: red in
// the low byte, or a system colour (negative).
#pragma once

#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;

class FontColorDialog : public QDialog {
    Q_OBJECT

public:
    explicit FontColorDialog(QWidget *parent = nullptr);

    void SetChoice(const QFont &font, int color);
    QFont ChosenFont() const;
    int ChosenColor() const;

    QFontDialog *Fonts() const { return fonts; }
    QComboBox *Colors() const { return colors; }

    static QColor ToQColor(int color, const QColor &systemText);
    static int FromQColor(const QColor &color);

private:
    void FontChanged(const QFont &font);
    // Shows the font in the style closest to the one to keep.
    void ShowStyle(const QFont &font);
    void AddColor(int color, const QString &name);
    void SelectColor(int color);
    void ChooseOtherColor();

    QFontDialog *fonts = nullptr;
    QComboBox *colors = nullptr;
    // The style the user last picked; a change of face keeps it instead of
    // taking the new face's first style (which may be an oblique one).
    QString family;
    bool italic = false;
    int weight = QFont::Normal;
    bool adjusting = false;
};
