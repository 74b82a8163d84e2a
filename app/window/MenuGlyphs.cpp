/*
 * Paints a menu icon from a few plain shapes on a small transparent pixmap. MenuGlyph sets up the
 * pixmap and an antialiasing painter, then hands both to Draw, which picks the shapes by index.
 * Page and Letters hold what several pictures share: the sheet of paper and the centred bold text.
 * Each call has its own painter, so a pen, a brush or a moved origin left behind by one picture
 * never reaches the next.
 */
#include "MenuGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Leaves its grey pen and white brush set on the painter, so callers choose their own pen before
// they draw over the page. With the one-pixel outline the sheet reaches x 13 and y 15, the last
// row of the picture.
void Page(QPainter &p)
{
    p.setPen(QColor(80, 80, 80));
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 10, 14);
}

void Letters(QPainter &p, const QString &text, const QColor &color, int size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels, unlike one in points, does not change with the screen's resolution, so the
    // text keeps its proportion to the 16-pixel square.
    font.setPixelSize(size);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
}

// The cases must keep the numbering listed in the header; their order here does not matter. An
// index without a case paints nothing.
void Draw(QPainter &p, int index)
{
    switch (index) {
    case 0: // clear now: a page crossed out
        Page(p);
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(4, 3, 12, 13);
        p.drawLine(12, 3, 4, 13);
        break;
    case 1: // clear every time: a page and a circular arrow
        Page(p);
        p.setPen(QPen(QColor(30, 120, 200), 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: the arc
        // starts at 30 degrees and spans 280, which leaves a gap of 80.
        p.drawArc(4, 4, 8, 8, 30 * 16, 280 * 16);
        break;
    case 2: // exit: a door and an arrow out
        p.setPen(QColor(90, 60, 20));
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(2, 1, 7, 14);
        p.setPen(QPen(QColor(20, 140, 40), 2));
        p.drawLine(8, 8, 15, 8);
        p.drawLine(12, 5, 15, 8);
        p.drawLine(12, 11, 15, 8);
        break;
    case 3: // fonts
        Letters(p, QStringLiteral("A"), QColor(30, 30, 160), 14);
        break;
    case 4: // about: an information mark
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 100, 200));
        p.drawEllipse(1, 1, 14, 14);
        // Letters sets a pen of its own, so the text shows although the disc was drawn without
        // one.
        Letters(p, QStringLiteral("i"), Qt::white, 11);
        break;
    case 5: { // the file menu: a pointing arrow
        QPainterPath arrow;
        arrow.moveTo(4, 1);
        arrow.lineTo(4, 14);
        arrow.lineTo(7, 11);
        arrow.lineTo(10, 15);
        arrow.lineTo(12, 14);
        arrow.lineTo(9, 10);
        arrow.lineTo(13, 10);
        arrow.closeSubpath();
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawPath(arrow);
        break;
    }
    case 6: // save: a diskette
        p.setPen(QColor(20, 20, 80));
        p.setBrush(QColor(60, 80, 170));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(3, 9, 9, 5);
        break;
    case 7: { // settings: a cog
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 110, 110));
        // With the origin at the centre, one rectangle turned eight times by 45 degrees gives all
        // the teeth. The disc comes after them and covers their inner ends, and the white hole
        // comes last.
        p.translate(8, 8);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(-1, -8, 3, 4);
            p.rotate(45);
        }
        p.drawEllipse(QPoint(0, 0), 5, 5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPoint(0, 0), 2, 2);
        break;
    }
    case 8: // pause: two bars
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 120, 0));
        p.drawRect(3, 2, 4, 12);
        p.drawRect(9, 2, 4, 12);
        break;
    case 9: // choose files: an open folder
        p.setPen(QColor(150, 110, 0));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 4, 12, 10);
        p.drawRect(1, 2, 5, 2);
        p.setBrush(QColor(255, 225, 120));
        p.drawPolygon(QPolygon({QPoint(3, 8), QPoint(15, 8), QPoint(13, 14), QPoint(1, 14)}));
        break;
    case 10: // CRC-32 mode
        Letters(p, QStringLiteral("S"), QColor(20, 130, 60), 13);
        break;
    case 11: // MD5 mode
        Letters(p, QStringLiteral("M"), QColor(160, 40, 40), 12);
        break;
    case 13: // SHA-256 mode
        Letters(p, QStringLiteral("256"), QColor(30, 70, 170), 7);
        break;
    case 14: // SHA-1 mode
        Letters(p, QStringLiteral("1"), QColor(30, 70, 170), 12);
        break;
    case 15: // SHA-512 mode
        Letters(p, QStringLiteral("512"), QColor(110, 40, 150), 7);
        break;
    case 17: // BLAKE3 mode
        Letters(p, QStringLiteral("B3"), QColor(0, 120, 130), 9);
        break;
    case 18: // XXH128 mode
        Letters(p, QStringLiteral("XX"), QColor(170, 90, 0), 8);
        break;
    case 19: // SHA3-256 mode
        Letters(p, QStringLiteral("S3"), QColor(30, 70, 170), 9);
        break;
    case 16: // verify a check file: a page with a tick
        Page(p);
        p.setPen(QPen(QColor(20, 130, 60), 2));
        // A polyline stays open; a polygon would join the last point to the first and make the
        // tick a triangle.
        p.drawPolyline(QPolygon({QPoint(5, 8), QPoint(7, 11), QPoint(11, 4)}));
        break;
    case 12: // show paths: a folder tree
        p.setPen(QColor(60, 60, 60));
        p.drawLine(3, 3, 3, 13);
        p.drawLine(3, 8, 8, 8);
        p.drawLine(3, 13, 8, 13);
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 1, 5, 3);
        p.drawRect(8, 6, 6, 4);
        p.drawRect(8, 11, 6, 4);
        break;
    }
}

} // namespace

QIcon MenuGlyph(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, index);
    // Painting has to be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}
