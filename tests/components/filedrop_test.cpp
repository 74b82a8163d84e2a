// The file-drop helper: reading a drag's files, taking drops over a text
// editor child, binding and unbinding, turning dropping off and on, and the
// end of either the component or the bound widget.
#include "DroppedFiles.h"
#include "FileDrop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

QList<QUrl> LocalUrls(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls.append(QUrl::fromLocalFile(p));
    return urls;
}

// Sends a whole drag over `target` as the window system would: enter, move,
// drop. Move and drop go to whichever widget took the enter. Returns whether
// the drop was taken.
bool Drag(QWidget *target, QMimeData *mime,
          Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return false;
    }
    QDragMoveEvent move(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// The same drag as the platform hands it to the top-level window, which
// finds the widget under `at` (in window coordinates) itself.
bool DragOnWindow(QWidget *window, const QPoint &at, const QStringList &paths)
{
    QMimeData mime;
    mime.setUrls(LocalUrls(paths));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QWindow *handle = window->windowHandle();
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(handle, &leave);
        return false;
    }
    QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &drop);
    return drop.isAccepted();
}

bool DropFiles(QWidget *target, const QStringList &paths,
               Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    QMimeData mime;
    mime.setUrls(LocalUrls(paths));
    return Drag(target, &mime, actions);
}

// A panel holding a text editor, like the main window's client area, with
// a record of the events that reach the panel itself.
class Panel : public QWidget {
public:
    Panel()
    {
        auto *layout = new QVBoxLayout(this);
        Editor = new QPlainTextEdit(this);
        layout->addWidget(Editor);
        resize(300, 200);
    }
    QPlainTextEdit *Editor;
    QList<QEvent::Type> Seen;

protected:
    bool event(QEvent *e) override
    {
        Seen.append(e->type());
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove
            || e->type() == QEvent::Drop) {
            e->accept();  // takes any drag of its own accord
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

class FileDropTest : public QObject {
    Q_OBJECT

private slots:
    void droppedFiles_data();
    void droppedFiles();
    void startsUnbound();
    void dropOverEditorReachesComponent();
    void dropThroughWindowAsPlatformSendsIt();
    void secondDropReplacesFirst();
    void dropWithoutLocalFilesIsLeftAlone();
    void dropIsCopyNeverMove();
    void enableBeforeBinding_data();
    void enableBeforeBinding();
    void rebindingSameControlKeepsEnableDrop();
    void disabledRefusesDrops();
    void clearingGivesControlBack();
    void bindingSecondControlReleasesFirst();
    void childrenAddedLaterAreCovered();
    void childLeavingTreeIsReleased();
    void otherEventsPassUntouched();
    void destroyedControlUnbinds();
    void destroyedComponentLeavesControlAlone();
};

void FileDropTest::droppedFiles_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QStringList>("expected");

    const QString longName = QStringLiteral("/tmp/") + QString(200, QLatin1Char('n'));
    QTest::newRow("three files in order")
        << LocalUrls({QStringLiteral("/b/2.iso"), QStringLiteral("/a/1.md5"), QStringLiteral("/c/3")})
        << QStringList{QStringLiteral("/b/2.iso"), QStringLiteral("/a/1.md5"), QStringLiteral("/c/3")};
    QTest::newRow("duplicates kept")
        << LocalUrls({QStringLiteral("/x"), QStringLiteral("/x")})
        << QStringList{QStringLiteral("/x"), QStringLiteral("/x")};
    QTest::newRow("folder listed like a file")
        << QList<QUrl>{QUrl(QStringLiteral("file:///tmp/folder/"))}
        << QStringList{QStringLiteral("/tmp/folder/")};
    QTest::newRow("escaped and non-ASCII names")
        << QList<QUrl>{QUrl(QStringLiteral("file:///tmp/a%20b%25.txt")),
                       QUrl::fromLocalFile(QStringLiteral("/tmp/檔案.sfv"))}
        << QStringList{QStringLiteral("/tmp/a b%.txt"), QStringLiteral("/tmp/檔案.sfv")};
    QTest::newRow("long name whole") << LocalUrls({longName}) << QStringList{longName};
    // A name that is not UTF-8 keeps its bytes, each as U+DC00 plus its
    // value: Big5 (one trail byte with the code of '\'), and a lone 0xFF.
    QTest::newRow("bytes that are not UTF-8")
        << QList<QUrl>{QUrl(QStringLiteral("file:///tmp/%C2%C2%C0%C9.bin")),
                       QUrl(QStringLiteral("file:///tmp/%E5%85%89/%B3%5C%FF"))}
        << QStringList{QString::fromUtf16(u"/tmp/\xDCC2\xDCC2\xDCC0\xDCC9.bin"),
                       QString::fromUtf16(u"/tmp/光/\xDCB3\\\xDCFF")};
    QTest::newRow("remote URLs left out")
        << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.iso")),
                       QUrl::fromLocalFile(QStringLiteral("/tmp/b.iso")),
                       QUrl(QStringLiteral("ftp://example.org/c.iso"))}
        << QStringList{QStringLiteral("/tmp/b.iso")};
    QTest::newRow("only remote") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))}
                                 << QStringList{};
    QTest::newRow("no URLs") << QList<QUrl>{} << QStringList{};
}

void FileDropTest::droppedFiles()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QStringList, expected);
    QMimeData mime;
    if (!urls.isEmpty())
        mime.setUrls(urls);
    else
        mime.setText(QStringLiteral("/tmp/not-a-url"));
    QCOMPARE(DroppedFiles(&mime), expected);
    QCOMPARE(DroppedFiles(nullptr), QStringList{});
}

void FileDropTest::startsUnbound()
{
    TFileDrop drop;
    QCOMPARE(drop.FileCount(), 0);
    QVERIFY(drop.Files().isEmpty());
    QVERIFY(!drop.EnableDrop());
    QVERIFY(!drop.DropControl());
}

// The editor would paste the names as text; the drop must reach the
// component instead, through the editor's viewport as a real drag does.
void FileDropTest::dropOverEditorReachesComponent()
{
    Panel panel;
    TFileDrop drop(&panel);
    QStringList seenInHandler;
    connect(&drop, &TFileDrop::OnDrop, &drop, [&](QObject *sender) {
        QCOMPARE(sender, &drop);
        seenInHandler = drop.Files();
        QCOMPARE(drop.FileCount(), seenInHandler.size());
    });
    QSignalSpy spy(&drop, &TFileDrop::OnDrop);
    drop.SetDropControl(&panel);
    QVERIFY(drop.EnableDrop());
    QCOMPARE(drop.DropControl(), &panel);

    const QStringList files{QStringLiteral("/data/one.iso"), QStringLiteral("/data/two.md5"),
                            QStringLiteral("/data/one.iso")};
    QVERIFY(DropFiles(panel.Editor->viewport(), files));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(seenInHandler, files);
    QCOMPARE(drop.Files(), files);
    QVERIFY(panel.Editor->toPlainText().isEmpty());

    // Straight onto the panel as well.
    QVERIFY(DropFiles(&panel, {QStringLiteral("/data/three")}));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(drop.Files(), QStringList{QStringLiteral("/data/three")});
}

// The whole road of a desktop drag: the window picks the editor's viewport
// under the pointer, and the drop still reaches the component.
void FileDropTest::dropThroughWindowAsPlatformSendsIt()
{
    Panel panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QPoint overEditor = panel.Editor->geometry().center();
    QCOMPARE(panel.childAt(overEditor), panel.Editor->viewport());

    TFileDrop drop;
    QSignalSpy spy(&drop, &TFileDrop::OnDrop);
    drop.SetDropControl(&panel);
    QVERIFY(DragOnWindow(&panel, overEditor, {QStringLiteral("/a"), QStringLiteral("/b")}));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(drop.Files(), QStringList({QStringLiteral("/a"), QStringLiteral("/b")}));

    drop.SetEnableDrop(false);
    QVERIFY(!DragOnWindow(&panel, overEditor, {QStringLiteral("/c")}));
    QCOMPARE(spy.count(), 1);
    QVERIFY(panel.Editor->toPlainText().isEmpty());

    // Unbound, the editor takes the drag as text: the road does lead to it.
    drop.SetDropControl(nullptr);
    QVERIFY(DragOnWindow(&panel, overEditor, {QStringLiteral("/d")}));
    QVERIFY(panel.Editor->toPlainText().contains(QStringLiteral("/d")));
    QCOMPARE(spy.count(), 1);
}

void FileDropTest::secondDropReplacesFirst()
{
    QWidget w;
    TFileDrop drop;  // no handler connected: the list is still filled
    drop.SetDropControl(&w);
    QVERIFY(DropFiles(&w, {QStringLiteral("/a"), QStringLiteral("/b")}));
    QVERIFY(DropFiles(&w, {QStringLiteral("/c")}));
    QCOMPARE(drop.Files(), QStringList{QStringLiteral("/c")});
    QCOMPARE(drop.FileCount(), 1);
}

// A drag of text or of web addresses only is not for the component: the
// editor handles it as it always does, and no OnDrop is raised.
void FileDropTest::dropWithoutLocalFilesIsLeftAlone()
{
    Panel panel;
    TFileDrop drop;
    drop.SetDropControl(&panel);
    QVERIFY(DropFiles(&panel, {QStringLiteral("/before")}));
    QSignalSpy spy(&drop, &TFileDrop::OnDrop);

    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QVERIFY(Drag(panel.Editor->viewport(), &text));
    QCOMPARE(panel.Editor->toPlainText(), QStringLiteral("hello"));

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/x.iso"))});
    Drag(panel.Editor->viewport(), &web);

    QCOMPARE(spy.count(), 0);
    QCOMPARE(drop.Files(), QStringList{QStringLiteral("/before")});
}

void FileDropTest::dropIsCopyNeverMove()
{
    QWidget w;
    TFileDrop drop;
    drop.SetDropControl(&w);
    QSignalSpy spy(&drop, &TFileDrop::OnDrop);

    QMimeData mime;
    mime.setUrls(LocalUrls({QStringLiteral("/a")}));
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::ShiftModifier);
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&w, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent leaveDrop(QPointF(1, 1), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(&w, &leaveDrop);
    QCOMPARE(leaveDrop.dropAction(), Qt::CopyAction);
    QCOMPARE(spy.count(), 1);

    // A source that offers only to move its files is refused.
    QVERIFY(!DropFiles(&w, {QStringLiteral("/b")}, Qt::MoveAction));
    QCOMPARE(spy.count(), 1);
}

void FileDropTest::enableBeforeBinding_data()
{
    QTest::addColumn<bool>("before");
    QTest::newRow("set true first") << true;
    QTest::newRow("set false first") << false;
}

// Before a widget is bound the flag is only a flag; binding turns it on.
void FileDropTest::enableBeforeBinding()
{
    QFETCH(bool, before);
    QWidget w;
    TFileDrop drop;
    drop.SetEnableDrop(before);
    QCOMPARE(drop.EnableDrop(), before);
    QVERIFY(!w.acceptDrops());
    drop.SetDropControl(&w);
    QVERIFY(drop.EnableDrop());
    QVERIFY(w.acceptDrops());
    QVERIFY(DropFiles(&w, {QStringLiteral("/a")}));
}

void FileDropTest::rebindingSameControlKeepsEnableDrop()
{
    QWidget w;
    TFileDrop drop;
    drop.SetDropControl(&w);
    drop.SetEnableDrop(false);
    drop.SetDropControl(&w);
    QVERIFY(!drop.EnableDrop());
    QVERIFY(!DropFiles(&w, {QStringLiteral("/a")}));
}

// While dropping is off (during a run), files are refused everywhere in the
// bound widget: the editor must not paste them either.
void FileDropTest::disabledRefusesDrops()
{
    Panel panel;
    TFileDrop drop;
    drop.SetDropControl(&panel);
    QSignalSpy spy(&drop, &TFileDrop::OnDrop);

    drop.SetEnableDrop(false);
    QVERIFY(!DropFiles(panel.Editor->viewport(), {QStringLiteral("/a")}));
    QVERIFY(!DropFiles(&panel, {QStringLiteral("/a")}));
    QCOMPARE(spy.count(), 0);
    QVERIFY(panel.Editor->toPlainText().isEmpty());
    QVERIFY(drop.Files().isEmpty());

    drop.SetEnableDrop(true);
    QVERIFY(DropFiles(panel.Editor->viewport(), {QStringLiteral("/b")}));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(drop.Files(), QStringList{QStringLiteral("/b")});
}

void FileDropTest::clearingGivesControlBack()
{
    Panel panel;
    panel.Editor->setAcceptDrops(true);
    TFileDrop drop;
    QSignalSpy spy(&drop, &TFileDrop::OnDrop);
    drop.SetDropControl(&panel);
    drop.SetDropControl(nullptr);
    QVERIFY(!drop.DropControl());
    QVERIFY(!drop.EnableDrop());
    QVERIFY(!panel.acceptDrops());

    // The editor's own handling is back: it takes the names as text.
    QVERIFY(DropFiles(panel.Editor->viewport(), {QStringLiteral("/a")}));
    QVERIFY(panel.Editor->toPlainText().contains(QStringLiteral("/a")));
    QCOMPARE(spy.count(), 0);

    panel.Editor->clear();
    drop.SetDropControl(&panel);
    QVERIFY(drop.EnableDrop());
    QVERIFY(DropFiles(panel.Editor->viewport(), {QStringLiteral("/b")}));
    QCOMPARE(spy.count(), 1);
    QVERIFY(panel.Editor->toPlainText().isEmpty());
}

void FileDropTest::bindingSecondControlReleasesFirst()
{
    Panel first;
    QWidget second;
    TFileDrop drop;
    QSignalSpy spy(&drop, &TFileDrop::OnDrop);
    drop.SetDropControl(&first);
    drop.SetDropControl(&second);
    QCOMPARE(drop.DropControl(), &second);
    QVERIFY(!first.acceptDrops());

    DropFiles(first.Editor->viewport(), {QStringLiteral("/a")});
    QCOMPARE(spy.count(), 0);
    QVERIFY(first.Editor->toPlainText().contains(QStringLiteral("/a")));

    QVERIFY(DropFiles(&second, {QStringLiteral("/b")}));
    QCOMPARE(spy.count(), 1);
}

// Children that join a panel on screen: a whole subtree through the layout,
// and an editor made straight inside it. An editor's own filter on its
// viewport must not get to the drag first.
void FileDropTest::childrenAddedLaterAreCovered()
{
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    TFileDrop drop;
    drop.SetDropControl(&w);
    w.show();
    auto *holder = new QWidget;
    auto *late = new QPlainTextEdit(holder);
    layout->addWidget(holder);
    auto *later = new QPlainTextEdit(&w);
    later->show();
    QTRY_VERIFY(holder->isVisible());

    QSignalSpy spy(&drop, &TFileDrop::OnDrop);
    QVERIFY(DropFiles(late->viewport(), {QStringLiteral("/a")}));
    QVERIFY(DropFiles(later->viewport(), {QStringLiteral("/b")}));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(drop.Files(), QStringList{QStringLiteral("/b")});
    QVERIFY(late->toPlainText().isEmpty());
    QVERIFY(later->toPlainText().isEmpty());
}

void FileDropTest::childLeavingTreeIsReleased()
{
    Panel panel;
    QWidget elsewhere;
    TFileDrop drop;
    drop.SetDropControl(&panel);
    QPlainTextEdit *editor = panel.Editor;
    editor->setParent(&elsewhere);

    QSignalSpy spy(&drop, &TFileDrop::OnDrop);
    QVERIFY(DropFiles(editor->viewport(), {QStringLiteral("/a")}));
    QCOMPARE(spy.count(), 0);
    QVERIFY(editor->toPlainText().contains(QStringLiteral("/a")));
}

void FileDropTest::otherEventsPassUntouched()
{
    Panel panel;
    TFileDrop drop;
    drop.SetDropControl(&panel);
    panel.Seen.clear();

    QTest::mouseClick(&panel, Qt::LeftButton);
    panel.resize(320, 240);
    QResizeEvent resize(QSize(320, 240), QSize(300, 200));
    QApplication::sendEvent(&panel, &resize);
    QVERIFY(panel.Seen.contains(QEvent::MouseButtonPress));
    QVERIFY(panel.Seen.contains(QEvent::Resize));

    // A drag of text still reaches the panel's own handler.
    QMimeData text;
    text.setText(QStringLiteral("t"));
    QVERIFY(Drag(&panel, &text));
    QVERIFY(panel.Seen.contains(QEvent::DragEnter));

    // Typing into the editor works as before.
    QTest::keyClicks(panel.Editor, QStringLiteral("abc"));
    QCOMPARE(panel.Editor->toPlainText(), QStringLiteral("abc"));
}

void FileDropTest::destroyedControlUnbinds()
{
    TFileDrop drop;
    auto *panel = new Panel;
    drop.SetDropControl(panel);
    delete panel;
    QVERIFY(!drop.DropControl());
    QVERIFY(!drop.EnableDrop());

    QWidget next;
    drop.SetDropControl(&next);
    QVERIFY(DropFiles(&next, {QStringLiteral("/a")}));
    QCOMPARE(drop.Files(), QStringList{QStringLiteral("/a")});
}

void FileDropTest::destroyedComponentLeavesControlAlone()
{
    Panel panel;
    QPointer<TFileDrop> drop = new TFileDrop(&panel);
    drop->SetDropControl(&panel);
    delete drop;
    QVERIFY(!panel.acceptDrops());
    QVERIFY(DropFiles(panel.Editor->viewport(), {QStringLiteral("/a")}));
    QVERIFY(panel.Editor->toPlainText().contains(QStringLiteral("/a")));

    // The same, the other way round: the owner goes and takes both along.
    auto *owner = new Panel;
    auto *owned = new TFileDrop(owner);
    owned->SetDropControl(owner->Editor);
    delete owner;
}

QTEST_MAIN(FileDropTest)
#include "filedrop_test.moc"
