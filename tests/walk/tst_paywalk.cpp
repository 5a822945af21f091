// The keyboard walk through "外协付款" under a real X display: the list of outsourcing orders
// with a balance, and the payment against one (本次付款), fixed key lists first, then the
// seeded walks.
#include "Walk.h"
#include "WalkFamilies.h"

#include "TestSupport.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPayWalk : public QObject
{
    Q_OBJECT

private slots:
    void fixedKeys_data()
    {
        QTest::addColumn<QString>("keys");
        if (!ExploredKeys().isEmpty()) {
            QTest::newRow("explored") << ExploredKeys();
            return;
        }
        QTest::newRow("the list walked and left") << u"Down Up Tab S-Tab Esc"_s;
        QTest::newRow("the row's menu walked") << u"S-F10 Down Down Esc"_s;
        QTest::newRow("the whole balance paid") << u"S-F10 Down Enter Tab Enter A-s Enter"_s;
        QTest::newRow("Ctrl+Tab in the payment") << u"Enter C-Tab"_s;
    }
    void fixedKeys()
    {
        QFETCH(QString, keys);
        const QString failure = CheckKeys(PaymentsFamily(), ParseKeys(keys));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void seededWalks_data() { AddSeedRows(5000, SuiteWalks); }
    void seededWalks()
    {
        QFETCH(quint32, seed);
        const QString failure = CheckSeed(PaymentsFamily(), seed, WalkLength());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

WALK_MAIN(TestPayWalk)
#include "tst_paywalk.moc"
