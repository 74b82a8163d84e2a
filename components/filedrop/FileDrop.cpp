#include "FileDrop.h"

#include "DroppedFiles.h"

#include <QChildEvent>
#include <QDropEvent>
#include <QWidget>

TFileDrop::TFileDrop(QObject *owner)
    : QObject(owner)
{
}

TFileDrop::~TFileDrop()
{
    UnhookControl();
    FEnableDrop = false;
}

void TFileDrop::SetEnableDrop(bool enable)
{
    FEnableDrop = enable;
    ApplyAcceptDrops();
}

void TFileDrop::SetDropControl(QWidget *control)
{
    // Binding the widget that is already bound changes nothing, not even
    // a dropping that was turned off.
    if (control && control == FDropControl)
        return;
    UnhookControl();
    if (!control) {
        SetEnableDrop(false);
        return;
    }
    HookControl(control);
    SetEnableDrop(true);
}

void TFileDrop::HookControl(QWidget *control)
{
    FDropControl = control;
    SavedAcceptDrops = control->acceptDrops();
    HookTree(control);
    DestroyedConnection = connect(control, &QObject::destroyed, this, &TFileDrop::ControlDestroyed);
}

void TFileDrop::UnhookControl()
{
    disconnect(DestroyedConnection);
    DestroyedConnection = {};
    if (QWidget *control = FDropControl.data()) {
        UnhookTree(control);
        control->setAcceptDrops(SavedAcceptDrops);
    }
    FDropControl = nullptr;
    SavedAcceptDrops = false;
}

// The bound widget is going away: its children are gone already and the
// widget itself must not be touched any more, so only our own state changes.
void TFileDrop::ControlDestroyed()
{
    DestroyedConnection = {};
    FDropControl = nullptr;
    SavedAcceptDrops = false;
    FEnableDrop = false;
}

void TFileDrop::HookTree(QObject *object)
{
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    const QObjectList children = object->children();
    for (QObject *child : children)
        HookTree(child);
}

void TFileDrop::UnhookTree(QObject *object)
{
    object->removeEventFilter(this);
    const QObjectList children = object->children();
    for (QObject *child : children)
        UnhookTree(child);
}

void TFileDrop::ApplyAcceptDrops()
{
    if (QWidget *control = FDropControl.data())
        control->setAcceptDrops(FEnableDrop || SavedAcceptDrops);
}

bool TFileDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return false;  // the common case: left alone, at no cost
    }

    // A widget that has left the bound tree since its filter was installed
    // is released here rather than when it leaves: a widget on its way to
    // destruction sends the same notice, and must not be touched then.
    bool inTree = false;
    for (QObject *o = watched; o; o = o->parent()) {
        if (o == FDropControl) {
            inTree = true;
            break;
        }
    }
    if (!inTree) {
        watched->removeEventFilter(this);
        return false;
    }

    // A child is hooked as soon as it arrives, so that its own children are
    // seen arriving too, and hooked again when it is polished, just before it
    // is first shown. By then its class has installed any filters of its own
    // (a scroll area filters its viewport and hands drags to the editor), and
    // installing ours again puts it in front of them.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        HookTree(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    return FilterDrag(watched, static_cast<QDropEvent *>(event));
}

// Drag enter, drag move and drop all come here. A drag that brings no local
// file is none of our business. One that does is refused by every widget
// but the bound one, so that it walks up to the bound widget and no child
// takes it for itself (a text editor would paste the names).
bool TFileDrop::FilterDrag(QObject *watched, QDropEvent *event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return false;
    if (!FEnableDrop || watched != FDropControl) {
        event->ignore();
        return true;
    }
    // The files are only read, so the drop is a copy. A move would let the
    // source delete its originals once the drop is accepted.
    const Qt::DropActions possible = event->possibleActions();
    if (possible & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (possible & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else {
        event->ignore();
        return true;
    }
    event->accept();
    if (event->type() == QEvent::Drop)
        HandleDrop(files);
    return true;
}

void TFileDrop::HandleDrop(const QStringList &files)
{
    FFiles = files;
    emit OnDrop(this);
}
