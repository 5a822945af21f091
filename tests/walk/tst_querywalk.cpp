// The keyboard walk through "业务查询" and the order windows it opens, under a real X display:
// the fixed key lists first (each a fault once found), then the seeded walks.
#include "Walk.h"
#include "WalkFamilies.h"

#include "TestSupport.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// Walks start in the list of orders and may go on into the windows opened from it. Each fixed row
// is a key list that fixedKeys parses and hands to CheckKeys, while seededWalks gives CheckSeed a
// number instead. Both use SalesListFamily, and an empty answer means the walk passed.
class TestQueryWalk : public QObject
{
    Q_OBJECT

private slots:
    void fixedKeys_data()
    {
        QTest::addColumn<QString>("keys");
        // When explored keys are set they are the only row, and the return keeps the fixed list
        // out of the run.
        if (!ExploredKeys().isEmpty()) {
            QTest::newRow("explored") << ExploredKeys();
            return;
        }
        QTest::newRow("the first order opened and closed") << u"Tab Tab Enter Esc"_s;
        QTest::newRow("Alt+S in the search box") << u"S-Tab S-Tab A-s"_s;
        QTest::newRow("Alt+P in the order window's 联系人") << u"Enter Enter A-p"_s;
        QTest::newRow("Alt+T in the order window's 联系人") << u"Enter Enter A-t"_s;
        // This row stops at the first Esc, with the typed 1 still at stake. The next row repeats
        // it and adds y, so the two cover the question itself and the answer that discards the
        // work.
        QTest::newRow("Esc in 修改单据 with typed work") << u"Down Tab S-Tab Enter Tab 1 Esc"_s;
        QTest::newRow("修改单据's typed work discarded") << u"Down Tab S-Tab Enter Tab 1 Esc y"_s;
        QTest::newRow("审核 of the listed orders, one refused") << u"Tab Enter Enter Enter"_s;
        QTest::newRow("the print menu opened by Enter") << u"Tab Tab Down Tab Enter"_s;
        QTest::newRow("修改单据: a line added by keys and saved") << u"Down Enter A-a p C-Enter A-s y"_s;
        QTest::newRow("修改单据: a contact typed, saved without 审核") << u"End Enter Enter p A-s Esc"_s;
        // The order is saved and closed, then Enter opens it again from the list and A-s saves it
        // a second time. The walk thus covers reading the nameless line back as well as writing
        // it.
        QTest::newRow("修改单据: a nameless line saved, opened again") << u"Down Enter A-a Enter b A-s Esc Enter A-s Enter"_s;
        QTest::newRow("修改单据: a line of a 型号 alone saved, opened again") << u"Down Enter A-a Tab Enter p A-s n Enter"_s;
        QTest::newRow("the row menu walked by Down") << u"S-F10 Down"_s;
        // Five Downs after S-F10 reach 复制单据 in the row's menu. An entry put in above it would make
        // this row and the copies below choose another command.
        QTest::newRow("复制单据, then back to the list by Ctrl+Tab")
            << u"S-F10 Down Down Down Down Down Enter Tab 1 C-Tab"_s;
        QTest::newRow("Ctrl+Tab while the copy's customer picker is open") << u"S-F10 Down Down Down Down Down Enter p C-Tab"_s;
        // The copy is asked for twice, the second time over the 1 typed into the first copy. This
        // row ends in n, which keeps that work, and the next in y, which gives it up.
        QTest::newRow("复制单据 again over typed work, kept")
            << u"S-F10 Down Down Down Down Down Enter Tab 1 C-Tab S-F10 Down Down Down Down Down Enter n"_s;
        QTest::newRow("复制单据 again over typed work, given up")
            << u"S-F10 Down Down Down Down Down Enter Tab 1 C-Tab S-F10 Down Down Down Down Down Enter y"_s;
        QTest::newRow("业务收款: an amount typed over the balance, saved") << u"Tab Tab Tab Enter 2 0 A-s y"_s;
    }
    void fixedKeys()
    {
        QFETCH(QString, keys);
        const QString failure = CheckKeys(SalesListFamily(), ParseKeys(keys));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The other suites here pass a different first number, such as 1000 for 业务开单 and 2000 for
    // 外协开单.
    void seededWalks_data() { AddSeedRows(4000, SuiteWalks); }
    void seededWalks()
    {
        QFETCH(quint32, seed);
        const QString failure = CheckSeed(SalesListFamily(), seed, WalkLength());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

WALK_MAIN(TestQueryWalk)
#include "tst_querywalk.moc"
