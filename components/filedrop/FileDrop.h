#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QDropEvent;

// Makes one widget (and everything inside it) a target for files dragged from
// the desktop, without deriving from or changing the widget's class.
//
// Bound to a widget through SetDropControl, the component filters the drag and
// drop events of that widget and of all its descendants, present and future.
// While EnableDrop is true, a drag that carries local files is taken by the
// bound widget even where a child would take it otherwise (a text editor would
// insert the names as text); the drop fills Files and raises OnDrop. While
// EnableDrop is false, such drags are refused everywhere in the bound widget.
// Drags without local files and every other event pass through untouched.
//
// A child added after the binding is covered from the moment it is polished
// (which happens before it is first shown, so before any drag can reach it).
//
// Binding always turns dropping on; clearing the binding turns it off. The
// component does not own the bound widget: when that widget is destroyed, the
// binding is cleared as if SetDropControl(nullptr) had been called.
class TFileDrop : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Files READ Files)
    Q_PROPERTY(int FileCount READ FileCount)
    Q_PROPERTY(bool EnableDrop READ EnableDrop WRITE SetEnableDrop)
    Q_PROPERTY(QWidget *DropControl READ DropControl WRITE SetDropControl)

public:
    explicit TFileDrop(QObject *owner = nullptr);
    ~TFileDrop() override;

    // Full paths of the files of the latest drop, in the drag's order. Each
    // drop replaces the list of the one before.
    QStringList Files() const { return FFiles; }
    int FileCount() const { return int(FFiles.size()); }

    bool EnableDrop() const { return FEnableDrop; }
    void SetEnableDrop(bool enable);

    QWidget *DropControl() const { return FDropControl.data(); }
    void SetDropControl(QWidget *control);

signals:
    // Raised once after each drop that brought at least one local file, with
    // Files and FileCount complete; Sender is the component itself.
    void OnDrop(QObject *Sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void HookControl(QWidget *control);
    void UnhookControl();
    void HookTree(QObject *object);
    void UnhookTree(QObject *object);
    void ApplyAcceptDrops();
    void ControlDestroyed();
    bool FilterDrag(QObject *watched, QDropEvent *event);
    void HandleDrop(const QStringList &files);

    QStringList FFiles;
    bool FEnableDrop = false;
    QPointer<QWidget> FDropControl;
    // Whether the bound widget accepted drops of its own before the binding;
    // given back when the binding is released or dropping is turned off.
    bool SavedAcceptDrops = false;
    QMetaObject::Connection DestroyedConnection;
};
