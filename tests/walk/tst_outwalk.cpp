// The keyboard walk through "外协开单" in the main window, under a real X display: the fixed
// key lists first (each a fault once found), then the seeded walks.
#include "Walk.h"
#include "WalkFamilies.h"

#include "TestSupport.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// Both tests are data-driven: Qt Test runs each `_data` slot first, then the slot of the same name
// once for each row it added. A fixed row goes as text through ParseKeys into CheckKeys, and a
// seed row goes to CheckSeed with the length from WalkLength. Both get the same window family, and
// both answer with a text that is empty when the walk passed and otherwise becomes the failure
// message.
class TestOutWalk : public QObject
{
    Q_OBJECT

private slots:
    void fixedKeys_data()
    {
        QTest::addColumn<QString>("keys");
        // Keys supplied from outside take the place of the whole fixed list, so fixedKeys then
        // runs the one row "explored".
        if (!ExploredKeys().isEmpty()) {
            QTest::newRow("explored") << ExploredKeys();
            return;
        }
        QTest::newRow("Tab from the code cell after 添加, then a quantity typed") << u"A-a Tab 5"_s;
        QTest::newRow("Shift+Tab from the second line's first cell") << u"A-a Down S-Tab"_s;
        QTest::newRow("Esc on the code cell's picker, then Shift+Tab and a digit") << u"A-a F4 Esc S-Tab 5"_s;
        QTest::newRow("the first character typed into the code cell") << u"A-a p"_s;
        QTest::newRow("Alt+Y, then a digit in 联系人") << u"Enter A-y 1"_s;
        // The run of Enters counts cells from the code cell to 数量. A column added, hidden or moved
        // in the grid makes the minus land elsewhere, so the run has to be counted again. The Tab
        // runs below depend on the columns in the same way.
        QTest::newRow("a minus in 数量, then Tab") << u"A-a Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter - Tab"_s;
        QTest::newRow("Esc after a supplier was picked") << u"F4 C-Enter Esc"_s;
        QTest::newRow("新单 answered no by Space") << u"A-n Right Space"_s;
        QTest::newRow("the footer after a blank line") << u"A-a Enter"_s;
        QTest::newRow("a supplier and a product picked by keys, saved") << u"F4 C-Enter A-a F4 C-Enter A-s y"_s;
        QTest::newRow("a digit while the contact box's menu is open") << u"Tab S-F10 1"_s;
        QTest::newRow("the key tips left after a cell's picker closed by 清空数据") << u"A-a k BS C-Enter Alt Esc"_s;
        QTest::newRow("Tab on a cell whose editor Alt+T left open") << u"A-a 1 Esc A-t S-Tab Tab"_s;
        QTest::newRow("an amount box cleared, then Esc") << u"A-y C-Enter Tab Del Esc"_s;
        QTest::newRow("F2 with a word no product holds, then Ctrl+Enter") << u"A-a F2 x C-Enter"_s;
        // A cell being typed in stays in edit while the focus is away and back, and what is typed
        // next goes on after what was typed before (数量 2, then 5: 25).
        QTest::newRow("数量 typed, the key tips woken and left, typed on, saved")
            << u"A-a F4 C-Enter Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab 2 Alt Esc 5 Tab A-s n"_s;
        QTest::newRow("数量 typed, 导航窗口 by Ctrl+Tab and back by Ctrl+Shift+Tab, typed on")
            << u"A-a F4 C-Enter Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab 2 C-Tab S-C-Tab 5"_s;
        QTest::newRow("数量 typed, the main window minimised and restored, typed on")
            << u"A-a F4 C-Enter Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab 2 Minimise 5"_s;
        QTest::newRow("制作内容 typed, the key tips woken by F10 and left, typed on") << u"A-a Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab a b F10 Esc c d"_s;
        QTest::newRow("制作内容 typed, 导航窗口 by Ctrl+Tab and back by Ctrl+Tab, typed on") << u"A-a Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab a b C-Tab C-Tab c d"_s;
        // This row and the next two share the route to the picker's search word and differ after
        // it: "p0" is held by a line, "j" by none, and "x" is followed by plain Enters. They rely
        // on the texts of the stored lines.
        QTest::newRow("待外协明细 with a word its lines hold, then Ctrl+Enter") << u"0 C-Enter A-a S-Tab Enter p 0 C-Enter"_s;
        QTest::newRow("待外协明细 with a word no line holds, then Ctrl+Enter") << u"0 C-Enter A-a S-Tab Enter j C-Enter"_s;
        QTest::newRow("待外协明细 with a word, then Enter twice") << u"0 C-Enter A-a S-Tab Enter x Enter Enter"_s;
    }
    void fixedKeys()
    {
        QFETCH(QString, keys);
        const QString failure = CheckKeys(OrderWindowFamily(1), ParseKeys(keys));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void seededWalks_data() { AddSeedRows(2000, SuiteWalks); }
    void seededWalks()
    {
        QFETCH(quint32, seed);
        const QString failure = CheckSeed(OrderWindowFamily(1), seed, WalkLength());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class. Qt Test finds the private slots through it.
WALK_MAIN(TestOutWalk)
#include "tst_outwalk.moc"
