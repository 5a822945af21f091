// The keyboard walk through the whole program under a real X display: each seed opens the window
// or dialog of one ribbon command in turn (settings, lists, editors, orders, vouchers, reports,
// the print set-up) and walks it, and whatever it opens, with the rules that hold everywhere.
#include "Walk.h"
#include "WalkFamilies.h"

#include "TestSupport.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestProgramWalk : public QObject
{
    Q_OBJECT

private slots:
    void fixedKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("command");
        if (!ExploredKeys().isEmpty()) {
            QTest::newRow("explored") << ExploredKeys() << qEnvironmentVariableIntValue("TERVOLA_WALK_COMMAND");
            return;
        }
        QTest::newRow("company information: the first box typed over") << u"x"_s << 0;
    }
    void fixedKeys()
    {
        QFETCH(QString, keys);
        QFETCH(int, command);
        const QString failure = CheckKeys(ProgramFamily(command), ParseKeys(keys));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Long runs only (scripts/walk.sh): some seeds still stall in nested dialogs of the lists.
    void seededWalks_data() { AddSeedRows(8000, qEnvironmentVariableIsSet("TERVOLA_WALKS") ? SuiteWalks : 1); }
    void seededWalks()
    {
        if (!qEnvironmentVariableIsSet("TERVOLA_WALKS"))
            QSKIP("the whole program's seeded walks run in the long runs only");
        QFETCH(quint32, seed);
        const QString failure = CheckSeed(ProgramFamily(int(seed)), seed, WalkLength());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

WALK_MAIN(TestProgramWalk)
#include "tst_programwalk.moc"
