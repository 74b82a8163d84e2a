/*
 * Centres a dialog by its outer size over a window or the primary screen's available area, and
 * leaves it where it is when there is no area to use.
 */
#include "DialogPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreDialogOver(QWidget *dialog, QWidget *over)
{
    QRect area;
    QSize size = dialog->size();
    if (over) {
        const QWidget *window = over->window();
        area = window->frameGeometry();
        size += window->frameGeometry().size() - window->geometry().size();
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isEmpty())
        return;
    // A dialog larger than the area gets a negative offset and sticks out equally on both sides.
    dialog->move(area.left() + (area.width() - size.width()) / 2,
                 area.top() + (area.height() - size.height()) / 2);
}
