// The keyboard walk through the editors of the 基础数据 tab under a real X display: each seed
// opens one list (客户目录, 外协目录, 产品目录, 员工目录, 计量单位, 部门目录, 系统字典 in turn) and walks
// into its editor by the list's own keys.
#include "Walk.h"
#include "WalkFamilies.h"

#include "TestSupport.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMasterWalk : public QObject
{
    Q_OBJECT

private slots:
    void fixedKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("kind");
        if (!ExploredKeys().isEmpty()) {
            QTest::newRow("explored") << ExploredKeys() << qEnvironmentVariableIntValue("TERVOLA_WALK_KIND");
            return;
        }
        QTest::newRow("supplier: a row opened, Enter to the code, a digit over it") << u"Enter Enter 0"_s << 1;
        QTest::newRow("staff: a row opened, Enter to the code, a digit over it") << u"Enter Enter 0"_s << 3;
        QTest::newRow("customer: Ctrl+Tab in the editor") << u"Enter C-Tab"_s << 0;
        QTest::newRow("unit: a name typed, then Esc") << u"Tab Enter 1 Esc"_s << 4;
        QTest::newRow("department: a digit typed, then Esc") << u"Enter 5 Esc"_s << 5;
        QTest::newRow("dictionary: a name typed, then Alt+A") << u"Tab Tab Enter p A-a"_s << 6;
        // A restored editor keeps the caret where it was left: what is typed next goes on from
        // there ("xyp"), not from the end of the text.
        QTest::newRow("dictionary: the caret moved in, the editor minimised and restored, typed on")
            << u"Tab Tab Enter p Left x Minimise y"_s << 6;
        QTest::newRow("dictionary: the caret moved in, the main window minimised and restored, typed on")
            << u"Tab Tab Enter p Left x Minimise-main y"_s << 6;
        // A text that is no date yet leaves the date the box held: nothing to ask about.
        QTest::newRow("staff: a digit typed into an empty date, then Alt+A")
            << u"Enter A-a Enter Enter Tab Enter Enter 1 A-a"_s << 3;
    }
    void fixedKeys()
    {
        QFETCH(QString, keys);
        QFETCH(int, kind);
        const QString failure = CheckKeys(MasterDataFamily(kind), ParseKeys(keys));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void seededWalks_data() { AddSeedRows(6000, SuiteWalks); }
    void seededWalks()
    {
        QFETCH(quint32, seed);
        const QString failure = CheckSeed(MasterDataFamily(int(seed % 7)), seed, WalkLength());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

WALK_MAIN(TestMasterWalk)
#include "tst_masterwalk.moc"
