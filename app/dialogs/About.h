// The about box: the program's name, version and picture, and a few lines
// of text.
#pragma once

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// TForm3: the about box.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    // Where the picture is kept among the program's resources.
    static const QString PicturePath;

    // Makes the box with no parent, placed centred over `centreOver` (the main
    // window), or over the screen when that is null.
    explicit TForm3(QWidget *centreOver = nullptr);

    // Shows a new box modally and destroys it once it is closed.
    static void ShowAbout(QWidget *centreOver);

    // For tests: the next ShowAbout builds the box and hands it to `look`
    // instead of showing it. Used once.
    static void SetNextShowing(std::function<void(TForm3 &)> look);

    QLabel *Image1;   // the picture
    QLabel *Label2;   // version
    QLabel *Label3;   // notice of rights
    QLabel *Label1;   // program name
    QFrame *Bevel1;
    QLabel *Label4;
    QLabel *Label5;   // holder of the rights
    QLabel *Label8;
    QLabel *Label9;
    QLabel *Label10;  // "FREE WARE!!!", yellow: the shadow
    QLabel *Label11;  // "FREE WARE!!!", purple, over its shadow
    QPushButton *Button1;

public slots:
    void Button1Click();
};
