// The pause dialog: holds a run while it is open, then lets it go on or
// stops it.
#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

// TForm2: the pause dialog, 暫停中.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    // How the dialog was left. Only the abort button (or Escape) aborts;
    // every other way of closing the dialog lets the run go on.
    enum class Answer { Resume, Abort };

    // The modal result of the abort button (and Escape), as exec() returns
    // it; the other ways of closing the dialog give other results.
    static constexpr int ResultNo = 7;

    // Makes the dialog with no parent, placed centred over `centreOver` (the
    // main window), or over the screen when that is null.
    explicit TForm2(QWidget *centreOver = nullptr);

    // Shows a new dialog modally and destroys it once closed. Returns true when
    // the user chose to abort the run.
    static bool AskAbort(QWidget *centreOver);

    // For tests: the next AskAbort builds the dialog, hands it to `answer`
    // instead of showing it, and returns what `answer` says. Used once.
    static void SetNextAnswer(std::function<Answer(TForm2 &)> answer);
    static void SetNextAnswer(Answer answer);

    // The answer given by the way the dialog was closed.
    Answer AnswerGiven() const;

    QPushButton *BitBtn1;  // "繼續程式": the run goes on
    QPushButton *BitBtn2;  // "中斷計算": the run is aborted (also Escape)

public slots:
    void BitBtn2Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
