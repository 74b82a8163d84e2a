// The demo's form: each timer frame is presented once, by the frame's own
// Swap, and a scene drawn outside a timer frame is presented by the demo.
#include "DemoForm.h"
#include "MissingContext.h"

#include <QtTest>

class DemoTest : public QObject {
    Q_OBJECT

private slots:
    void eachFrameIsPresentedOnce()
    {
        DemoForm form(QStringLiteral(SUMCROW_DEMO_PICTURE));
        form.resize(400, 300);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        REQUIRE_OPENGL(form.Start(), form.FailureText());
        auto *view = form.findChild<TOpenGL *>();
        QVERIFY(view);
        const QImage first = view->FrameImage;
        QVERIFY(!first.isNull());

        // Watch the frame from the timer's events, keeping the demo's own.
        qint64 atStart = 0, atTimer = 0, atEnd = 0;
        const auto start = view->OnGLTimerStart;
        const auto end = view->OnGLTimerEnd;
        view->OnGLTimerStart = [&](TOpenGL *sender) {
            if (start)
                start(sender);
            atStart = view->FrameImage.cacheKey();
        };
        view->OnGLTimer = [&](TOpenGL *) { atTimer = view->FrameImage.cacheKey(); };
        view->OnGLTimerEnd = [&](TOpenGL *sender) {
            atEnd = view->FrameImage.cacheKey();
            if (end)
                end(sender);
        };
        view->OnTimer(nullptr);
        QCOMPARE(atTimer, atStart); // nothing presented while the frame is drawn
        QVERIFY(atEnd != atStart);  // the frame's Swap presented it
        // The same view of the same scene gives the same picture.
        QCOMPARE(view->FrameImage, first);

        // Outside a timer frame (a wheel step, the end of a drag) the demo
        // presents what it draws.
        const qint64 before = view->FrameImage.cacheKey();
        view->MakeCurrent();
        view->DrawScene();
        QVERIFY(view->FrameImage.cacheKey() != before);
    }
};

QTEST_MAIN(DemoTest)
#include "demo_test.moc"
