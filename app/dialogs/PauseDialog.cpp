/*
 * Asks whether a paused run goes on or stops, and carries the choice in the dialog's result code.
 * The abort button stores ResultNo, while accept() and reject() store other codes, which
 * AnswerGiven reads as Resume. AskAbort builds the dialog, then either hands it to a stored
 * one-time answer or runs it modally and reads the code.
 */
#include "PauseDialog.h"

#include "DialogPlacement.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

std::function<TForm2::Answer(TForm2 &)> NextAnswer;

QFont DialogFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

// The platform's glyph of the given kind, or a near kind where the style has
// none of its own.
QIcon Glyph(QStyle *style, QStyle::StandardPixmap kind, QStyle::StandardPixmap fallback)
{
    QIcon icon = style->standardIcon(kind);
    if (icon.isNull())
        icon = style->standardIcon(fallback);
    return icon;
}

QPushButton *MakeButton(QWidget *parent, const QString &caption, const QIcon &glyph, int left)
{
    auto *button = new QPushButton(glyph, caption, parent);
    // With lefts of 8 and 104 the two buttons leave a gap of 6 pixels and end at 194, inside the
    // window's 203.
    button->setGeometry(left, 8, 90, 25);
    button->setFont(DialogFont());
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(palette);
    button->setDefault(false);
    // Enter presses whichever button has the focus.
    button->setAutoDefault(true);
    return button;
}

} // namespace

// CustomizeWindowHint turns off the default title bar hints, so a title is asked for but no close
// button.
TForm2::TForm2(QWidget *centreOver)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("暫停中"));
    setFont(DialogFont());
    setFixedSize(203, 39);

    BitBtn1 = MakeButton(this, QStringLiteral("繼續程式"),
                         Glyph(style(), QStyle::SP_DialogRetryButton, QStyle::SP_BrowserReload), 8);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = MakeButton(this, QStringLiteral("中斷計算"),
                         Glyph(style(), QStyle::SP_DialogNoButton, QStyle::SP_DialogCancelButton),
                         104);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    setTabOrder(BitBtn1, BitBtn2);
    BitBtn1->setFocus();

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm2::BitBtn2Click);

    CentreDialogOver(this, centreOver);
}

void TForm2::BitBtn2Click()
{
    done(ResultNo);
}

TForm2::Answer TForm2::AnswerGiven() const
{
    return result() == ResultNo ? Answer::Abort : Answer::Resume;
}

// Escape presses the abort button. Closing the window by any other means
// (the window manager's close command) goes through reject() and resumes.
void TForm2::keyPressEvent(QKeyEvent *event)
{
    // QDialog would take Escape as reject(), which resumes the run; clicking the button instead
    // ends in ResultNo.
    if (event->matches(QKeySequence::Cancel)) {
        BitBtn2->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm2::AskAbort(QWidget *centreOver)
{
    TForm2 dialog(centreOver);
    if (NextAnswer) {
        // Moved out and cleared before the call, so the answer serves once and may itself set the
        // one for the next dialog.
        const auto answer = std::move(NextAnswer);
        NextAnswer = nullptr;
        return answer(dialog) == Answer::Abort;
    }
    dialog.exec();
    return dialog.AnswerGiven() == Answer::Abort;
}

void TForm2::SetNextAnswer(std::function<Answer(TForm2 &)> answer)
{
    NextAnswer = std::move(answer);
}

void TForm2::SetNextAnswer(Answer answer)
{
    NextAnswer = [answer](TForm2 &) { return answer; };
}
