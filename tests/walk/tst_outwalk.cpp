// The keyboard walk through "外协开单" in the main window, under a real X display: the fixed
// key lists first (each a fault once found), then the seeded walks.
#include "Walk.h"
#include "WalkFamilies.h"

#include "TestSupport.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestOutWalk : public QObject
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
        QTest::newRow("Tab from the code cell after 添加") << u"A-a Tab p 0 1"_s;
    }
    void fixedKeys()
    {
        QFETCH(QString, keys);
        const QString failure = CheckKeys(OrderWindowFamily(1), ParseKeys(keys));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void seededWalks_data() { AddSeedRows(2000, 3); }
    void seededWalks()
    {
        QFETCH(quint32, seed);
        const QString failure = CheckSeed(OrderWindowFamily(1), seed, WalkLength());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

WALK_MAIN(TestOutWalk)
#include "tst_outwalk.moc"
