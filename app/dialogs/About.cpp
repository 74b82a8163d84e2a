#include "About.h"

#include "DialogPlacement.h"

#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

// The picture lives in this library's resources, which a static library
// must register by hand before the first use.
static void RegisterAboutResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(about);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

std::function<void(TForm3 &)> NextShowing;

const QColor Black(0, 0, 0);
const QColor Purple(128, 0, 128);
const QColor Yellow(255, 255, 0);

QFont SansSerif(int pixels)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixels);
    return font;
}

// A label of fixed size: it neither grows with its text nor wraps it.
QLabel *MakeLabel(QWidget *parent, const char *name, const QRect &box, const QString &text,
                  const QColor &colour, const QFont *font)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(box);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(false);
    if (font)
        label->setFont(*font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

const QString TForm3::PicturePath = QStringLiteral(":/about/picture.jpg");

TForm3::TForm3(QWidget *centreOver)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    RegisterAboutResources();
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("關於 Sumcrow"));
    setFont(SansSerif(11));
    setFixedSize(313, 257);

    const QFont large = SansSerif(13);
    const QFont small = SansSerif(11);
    const QColor text = palette().color(QPalette::WindowText);

    // Children are made in painting order: a later one paints over an
    // earlier one where they overlap.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QImage picture(PicturePath);
    Image1->setGeometry(QRect(QPoint(8, 8), picture.isNull() ? QSize(100, 200) : picture.size()));
    if (!picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(picture));

    Label2 = MakeLabel(this, "Label2", {120, 32, 190, 16}, QStringLiteral("中文正式版 v0.14"),
                       Black, &large);
    Label3 = MakeLabel(this, "Label3", {120, 56, 190, 13},
                       QStringLiteral("(C) 2001-2002 by Marrow"), Black, &small);
    Label1 = MakeLabel(this, "Label1", {120, 8, 190, 16}, QStringLiteral("Sumcrow"), Black, &large);

    // A sunken line across the top of its box, above the last row.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 216, 297, 2);

    Label4 = MakeLabel(this, "Label4", {120, 72, 190, 13},
                       QStringLiteral("Developed for Everybody for Studying"), Black, &small);
    Label5 = MakeLabel(this, "Label5", {120, 152, 190, 16},
                       QStringLiteral("Marrowfieldlabs"), Black, &large);

    // The shadow first, then the text itself 2 pixels up and to the left,
    // both across the right edge of the picture.
    QFont freeWare(QStringLiteral("Arial"));
    freeWare.setPixelSize(19);
    freeWare.setBold(true);
    const QString freeWareText = QStringLiteral("FREE WARE!!!");
    Label10 = MakeLabel(this, "Label10", {68, 182, 180, 22}, freeWareText, Yellow, &freeWare);
    Label11 = MakeLabel(this, "Label11", {66, 180, 180, 22}, freeWareText, Purple, &freeWare);

    Label8 = MakeLabel(this, "Label8", {8, 224, 210, 13},
                       QStringLiteral("程式使用中，如有任何的問題或臭蟲，"), text, nullptr);
    Label9 = MakeLabel(this, "Label9", {8, 240, 210, 13},
                       QStringLiteral("請直接選取本程式執行檔後按shift-del"), text, nullptr);

    Button1 = new QPushButton(QStringLiteral("確定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(248, 224, 57, 25);
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);

    CentreDialogOver(this, centreOver);
}

void TForm3::Button1Click()
{
    accept();
}

void TForm3::ShowAbout(QWidget *centreOver)
{
    TForm3 box(centreOver);
    if (NextShowing) {
        const auto look = std::move(NextShowing);
        NextShowing = nullptr;
        look(box);
        return;
    }
    box.exec();
}

void TForm3::SetNextShowing(std::function<void(TForm3 &)> look)
{
    NextShowing = std::move(look);
}
