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
        // A cleared amount is 0 to the voucher: nothing to ask about.
        QTest::newRow("开支单: the amount cleared through its menu, then Esc")
            << u"C-Tab C-Tab Del S-F10 Down Enter C-Tab C-F4 1 5 S-F10 Down Enter Down A-p S-F10 Down Down Enter "
               u"C-Tab C-Tab C-Tab C-Tab C-Tab Esc"_s
            << 23;
        // A list's search word is no work to ask about.
        QTest::newRow("系统日志: a word typed into the search box, then Esc")
            << u"9 Alt Esc A-y 0 0 A-s 2 Tab S-F10 Enter a S-F10 p S-F10 C-Tab 3 C-Tab Alt Esc 5 C-Tab S-F10 Down "
               u"Enter C-Tab Tab Del 1 1 Tab Esc"_s
            << 2;
        // The report comes forward on a control the operator sees, never the picker's hidden box.
        QTest::newRow("业务汇总统计: brought forward again after the window before it")
            << u"Tab Tab C-Tab Esc C-Tab C-Tab"_s << 26;
        // The category editor's 取消退出 gives a typed name up without a question.
        QTest::newRow("客户分类: a new category typed, then 取消退出") << u"Tab Enter 1 S-Tab Enter"_s << 10;
        QTest::newRow("报表设计: round the panes, back to the sheet, closed") << u"F6 Tab Tab F6 Esc Esc Esc"_s << 36;
        // A restored editor keeps the caret where it was left.
        QTest::newRow("系统字典: a new entry typed, the caret moved in, minimised and restored, typed on")
            << u"Tab Tab Enter p Left x Minimise y"_s << 4;
    }
    void fixedKeys()
    {
        QFETCH(QString, keys);
        QFETCH(int, command);
        const QString failure = CheckKeys(ProgramFamily(command), ParseKeys(keys));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void seededWalks_data() { AddSeedRows(8000, SuiteWalks); }
    void seededWalks()
    {
        QFETCH(quint32, seed);
        const QString failure = CheckSeed(ProgramFamily(int(seed)), seed, WalkLength());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

WALK_MAIN(TestProgramWalk)
#include "tst_programwalk.moc"
