// The 3D view where no OpenGL context can be had: this test takes the X
// display away and uses the offscreen platform, which then has no OpenGL.
// The view must say so through GLReady and LastErrorText, still raise its
// set-up events, navigate, and never crash or draw.
#include "OpenGLVCL.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QStringList>
#include <QtTest>

#include <memory>

class NoContextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Where the platform still offers a context, there is nothing to test.
        QOpenGLContext probe;
        if (probe.create())
            QSKIP("This platform makes OpenGL contexts even without a display");
    }

    void setUpFails_data()
    {
        QTest::addColumn<bool>("bitmap");
        QTest::addColumn<bool>("panel");
        QTest::newRow("bitmap") << true << false;
        QTest::newRow("form") << false << false;
        QTest::newRow("panel") << false << true;
    }
    void setUpFails()
    {
        QFETCH(bool, bitmap);
        QFETCH(bool, panel);
        QWidget form;
        form.resize(200, 100);
        auto *frame = new QFrame(&form);
        frame->resize(100, 50);
        auto *view = new TOpenGL(&form);
        view->DrawToBMP = bitmap;
        view->AutoMouseRotate = true;
        view->AutoResetOnResize = true;
        view->EnableESCtoExit = true;
        if (panel)
            view->SetWinControl(frame);
        QStringList log;
        view->OnInitializeStart = [&](TOpenGL *) { log << QStringLiteral("start"); };
        view->OnInitialize = [&](TOpenGL *) { log << QStringLiteral("initialize"); };
        view->OnCreateObject = [&](TOpenGL *) { log << QStringLiteral("create"); };
        view->OnGLTimerStart = [&](TOpenGL *) { log << QStringLiteral("frame"); };
        view->Loaded();

        QVERIFY(!view->GLReady);
        // No context at all: no pixel format could be chosen.
        QCOMPARE(view->LastErrorText, QString::fromUtf8("像點格式選取失敗!"));
        QCOMPARE(log, QStringList({QStringLiteral("start"), QStringLiteral("initialize"),
                                   QStringLiteral("create")}));
        QCOMPARE(view->RenderContext.get(), nullptr);

        // Everything that would draw does nothing.
        view->ResetViewport(0, 0, -1, -1);
        view->OnTimer(nullptr);
        view->Swap();
        view->DrawScene();
        QVERIFY(view->ReadSurface().isNull());
        QVERIFY(!view->MakeCurrent());
        (void)form.grab();
        QCOMPARE(log.size(), 3);

        // Navigation is plain arithmetic and still works.
        if (!bitmap) {
            QWidget *target = panel ? static_cast<QWidget *>(frame) : &form;
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 40), QPointF(100, 40),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent move(QEvent::MouseMove, QPointF(60, 40), QPointF(60, 40), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(60, 40), QPointF(60, 40),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
            QCoreApplication::sendEvent(target, &move);
            QCoreApplication::sendEvent(target, &release);
            QCOMPARE(view->GetRotate().y, 10.f);
        }

        // Set up again, and torn down, still without a crash.
        view->Initialize(-1, -1);
        QVERIFY(!view->GLReady);
        delete view;
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    QApplication app(argc, argv);
    NoContextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "nocontext_test.moc"
