// Long names shown shortened in their middle, never cutting a character.
#include "Elide.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class ElideTest : public QObject {
    Q_OBJECT

private slots:
    void elideMiddle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("elided");

        QTest::newRow("short stays") << u"abc"_qs << 3 << u"abc"_qs;
        QTest::newRow("middle goes") << u"abcdefgh"_qs << 5 << u"ab…gh"_qs;
        QTest::newRow("odd room") << u"abcdefgh"_qs << 6 << u"abc…gh"_qs;
        // U+1F600 is a surrogate pair: never cut in half.
        QTest::newRow("pair at the cut") << u"a\U0001F600bcdef\U0001F600g"_qs << 5 << u"a…g"_qs;
    }

    void elideMiddle()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, elided);
        QCOMPARE(ElideMiddle(text, max), elided);
        QVERIFY(ElideMiddle(QString(16 << 20, u'x')).size() <= MaxShownChars);
    }
};

QTEST_APPLESS_MAIN(ElideTest)
#include "elide_test.moc"
