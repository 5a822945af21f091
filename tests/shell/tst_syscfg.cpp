// The system settings window: the numbering-rule check, the save of both grids and the
// keyboard through them.
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"
#include "shell/ChildWindow.h"
#include "shell/Clt_SysCfg.h"
#include "TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

namespace {

// The single-digit month and day make zero padding visible in the expected texts: this day reads
// 20240305 or 2024-03-05.
const QDate Today(2024, 3, 5);

// The focus is looked up again for each character because the first one can open a cell editor
// that takes the focus. Of "abc", the "a" goes to the tree and the rest to the editor. toLatin1
// limits this to Latin-1 text.
void typeIntoFocus(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Shown and loaded, its first grid focused.
void openLoaded(TFrm_Clt_SysCfg &w)
{
    // A QVERIFY that fails in here leaves only this helper, so the calling test runs on with the
    // failure already recorded. The wait for zero workers comes before the row checks because the
    // tables are filled by the load. The eight rules are rows 0 to 7, which the tests address by
    // number.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY(RunningWorkerCount(&w) == 0);
    QVERIFY(w.isEnabled());
    QVERIFY(w.FDM_Master1.recordCount() > 0);
    QCOMPARE(w.FDM_Master2.recordCount(), 8);
}

// Focuses a cell of a grid as the operator would have reached it.
void focusCell(GridView *view, int sourceRow, const QString &field)
{
    // Callers pass a row of the table, not of the view. setFocusedSourceRow finds its place in the
    // view, and the tree row is then read back from the current index, so the order on screen does
    // not matter. The column is the field's position among the shown fields, so the field must be
    // a shown one.
    QTreeView *tree = view->treeView();
    tree->setFocus();
    view->setFocusedSourceRow(sourceRow);
    const int column = view->shownFields().indexOf(field);
    tree->setCurrentIndex(tree->model()->index(tree->currentIndex().row(), column));
    QCOMPARE(QApplication::focusWidget(), tree);
}

// Lets what a key queued run (the cell editor's commit and close come queued after Enter).
void settle()
{
    // Two passes, so that work queued by a handler during the first still gets its turn before the
    // test looks at the result.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// With no current cell the column is -1, and value() then gives an empty string instead of failing
// on the index.
QString currentField(GridView *view)
{
    return view->shownFields().value(view->treeView()->currentIndex().column());
}

} // namespace

// Every test that opens the window declares its TestHome first. Locals are destroyed in reverse
// order, so the window goes before the home it works on.
class TestSysCfg : public QObject
{
    Q_OBJECT
private slots:
    // The clock is pinned before each test, since the example numbers contain today's date.
    void init() { Prompts::handlers().now = [] { return QDateTime(Today, QTime(9, 0)); }; }

    void ruleCheck_data()
    {
        QTest::addColumn<QString>("codeType");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("dateSeparator");
        QTest::addColumn<QString>("startNo");
        QTest::addColumn<QString>("codeTypeAfter");
        QTest::addColumn<QString>("startNoAfter");
        QTest::addColumn<QString>("example");
        // One row per date layout. "plain" has no separator, "dashed" puts it between mark, date
        // and number, and "dashedTicked" also puts it between the parts of the date:
        // XS-202403-0001 becomes XS-2024-03-0001.
        const struct {
            const char *type, *plain, *dashed, *dashedTicked;
        } layouts[] = {
            {"年", "XS20240001", "XS-2024-0001", "XS-2024-0001"},
            {"年月", "XS2024030001", "XS-202403-0001", "XS-2024-03-0001"},
            {"月年", "XS0320240001", "XS-032024-0001", "XS-03-2024-0001"},
            {"年月日", "XS202403050001", "XS-20240305-0001", "XS-2024-03-05-0001"},
            {"月日年", "XS030520240001", "XS-03052024-0001", "XS-03-05-2024-0001"},
            {"自定义", "XS0001", "XS-0001", "XS-0001"},
        };
        // Six layouts by four combinations of separator and tick give 24 data rows.
        for (const auto &l : layouts) {
            const QString t = QString::fromUtf8(l.type);
            QTest::addRow("%s no separator", l.type) << t << "" << false << "0001" << t << "0001" << l.plain;
            // The tick changes nothing while the separator is empty, so the expected text is the
            // plain one again.
            QTest::addRow("%s no separator ticked", l.type) << t << "" << true << "0001" << t << "0001" << l.plain;
            QTest::addRow("%s dash", l.type) << t << "-" << false << "0001" << t << "0001" << l.dashed;
            QTest::addRow("%s dash ticked", l.type) << t << "-" << true << "0001" << t << "0001" << l.dashedTicked;
        }
        // A layout outside the known ones becomes 自定义, which has no date part. That leaves mark,
        // separator and start number: XS, -, 001.
        QTest::newRow("unknown layout") << "abc" << "-" << true << "001" << "自定义" << "001" << "XS-001";
        // An empty layout is corrected the same way. The two-digit start number is kept as typed.
        QTest::newRow("empty layout") << "" << "" << false << "01" << "自定义" << "01" << "XS01";
        // One digit is too short for a start number, so it is replaced by 0001, while the layout
        // stays.
        QTest::newRow("single digit start") << "年" << "" << false << "1" << "年" << "0001" << "XS20240001";
        // Nine digits are too many and also give 0001. The eight digits of the next row are still
        // accepted.
        QTest::newRow("nine zeros") << "自定义" << "." << false << "000000001" << "自定义" << "0001" << "XS.0001";
        QTest::newRow("longest start") << "自定义" << "" << false << "00000001" << "自定义" << "00000001" << "XS00000001";
    }
    void ruleCheck()
    {
        QFETCH(QString, codeType);
        QFETCH(QString, separator);
        QFETCH(bool, dateSeparator);
        QFETCH(QString, startNo);
        // A table in memory with just the fields the check works on, so the rule is tested without
        // a window or stored data.
        MemTable rule;
        for (const char *f : {"billmark", "codetype", "separator", "startno", "example"})
            rule.addField(QLatin1String(f), MemFieldType::Text);
        rule.addField(QStringLiteral("dateseparator"), MemFieldType::Integer);
        rule.open();
        // The check runs inside post(), before the row is accepted, so what it writes into the row
        // is part of what gets posted.
        rule.setBeforePost([](MemTable &r) { CheckNumberingRule(r, Prompts::today()); });
        QVERIFY(rule.append());
        rule.setValue("billmark", "XS");
        rule.setValue("codetype", codeType);
        rule.setValue("separator", separator);
        rule.setValue("startno", startNo);
        rule.setValue("dateseparator", dateSeparator ? 1 : 0);
        // The post succeeds for the wrong layouts and start numbers too: they are corrected, not
        // refused.
        QVERIFY(rule.post());
        QTEST(rule.asString("codetype"), "codeTypeAfter");
        QTEST(rule.asString("startno"), "startNoAfter");
        QTEST(rule.asString("example"), "example");
    }

    // Typed into the rule grid: the layout is corrected and the example follows once the cell
    // is left; the save writes the setting and the rule with one log row, and the next number
    // follows the new rule.
    void saveOneSettingAndOneRule()
    {
        TestHome home;
        TFrm_Clt_SysCfg w;
        openLoaded(w);
        QCOMPARE(QApplication::focusWidget(), w.cxGDBTV_M1->treeView());

        // The row is looked up by its key, so the test does not depend on where the setting stands
        // in the grid.
        const int pageSize = w.FDM_Master1.findRow({"cfgkey"}, {"pagesize"});
        QVERIFY(pageSize >= 0);
        focusCell(w.cxGDBTV_M1, pageSize, "cfgvalues");
        // The text is deliberately not a number: a setting value is kept as typed, unlike a rule,
        // which is corrected.
        typeIntoFocus("50x");
        pressOnFocus(Qt::Key_Return);   // posted as typed; the focus moves on
        settle();
        QCOMPARE(w.FDM_Master1.valueAt(pageSize, "cfgvalues").toString(), QStringLiteral("50x"));
        QCOMPARE(currentField(w.cxGDBTV_M1), QStringLiteral("remark"));

        pressOnFocus(Qt::Key_Tab, Qt::ControlModifier);   // the rule page
        QCOMPARE(w.PageControl1->currentIndex(), 1);
        // Row 3 is the fourth rule, stored under billconfigid 4, which the queries and NewBillCode
        // below use.
        focusCell(w.cxGDBTV_M2, 3, "codetype");
        typeIntoFocus("abc");
        // Proves that typing opened an editor, so the Tab that follows has to commit it as well as
        // move.
        QVERIFY(QApplication::focusWidget() != w.cxGDBTV_M2->treeView());   // in the editor
        pressOnFocus(Qt::Key_Tab);
        QCOMPARE(w.FDM_Master2.valueAt(3, "codetype").toString(), QStringLiteral("自定义"));
        QCOMPARE(w.FDM_Master2.valueAt(3, "example").toString(), QStringLiteral("XS-0001"));
        QCOMPARE(currentField(w.cxGDBTV_M2), QStringLiteral("separator"));
        // Asks the tree's model as well as the table, because the corrected example must also
        // reach the cell on screen.
        QCOMPARE(w.cxGDBTV_M2->treeView()->model()->index(3, 8).data().toString(), QStringLiteral("XS-0001"));

        pressOnFocus(Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(w.Saved);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(home.infos.isEmpty());
        QCOMPARE(DataScalar("select cfgvalues from xt_accountset where cfgkey='pagesize'").toString(), "50x");
        QCOMPARE(DataScalar("select codetype||'/'||example from xt_billconfig where billconfigid=4").toString(),
                 QStringLiteral("自定义/XS-0001"));
        // Both grids were changed, yet they share one log row.
        QCOMPARE(DataScalar("select count(*) from xt_log").toInt(), 1);
        // The four columns are joined by slashes. The trailing slash stands before an empty
        // billcode, as a settings change belongs to no document.
        QCOMPARE(DataScalar("select opcontent||'/'||logflag||'/'||billid||'/'||billcode from xt_log").toString(),
                 SettingsLogText + "/100/0/");
        QCOMPARE(NewBillCode(4), QStringLiteral("XS-0001"));
    }

    void saveWithoutChanges()
    {
        TestHome home;
        TFrm_Clt_SysCfg w;
        openLoaded(w);
        // With nothing to write, the save still closes the window and sets Saved, but adds no log
        // row.
        QTest::mouseClick(w.BitBtn4, Qt::LeftButton);
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(w.Saved);
        QCOMPARE(DataScalar("select count(*) from xt_log").toInt(), 0);
        QVERIFY(home.infos.isEmpty());
    }

    void failedSaveKeepsTheEdits()
    {
        TestHome home;
        TFrm_Clt_SysCfg w;
        openLoaded(w);
        focusCell(w.cxGDBTV_M2, 0, "billmark");
        typeIntoFocus("Q");
        // Still in the editor: the save posts it first.
        ExecData({"alter table xt_log rename to xt_log_away"});
        // With its table renamed, the log row cannot be written, so the save must fail as a whole.
        pressOnFocus(Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(home.infos, QStringList{SaveFailedText});
        // The failed save has to give the window back for input, or the operator could not try
        // again.
        QTRY_VERIFY(w.isEnabled());
        QVERIFY(w.isVisible());
        QVERIFY(!w.Saved);
        QCOMPARE(w.FDM_Master2.valueAt(0, "billmark").toString(), QStringLiteral("Q"));
        // The example already follows the new mark, which shows that the row was posted from the
        // editor before the save failed.
        QCOMPARE(w.FDM_Master2.valueAt(0, "example").toString(), QStringLiteral("Q0001"));
        QVERIFY(w.FDM_Master2.hasChanges());
        // The stored mark is still the old one: no rule change stays behind without its log row.
        QCOMPARE(DataScalar("select billmark from xt_billconfig where billconfigid=1").toString(), "CP");
        // Saved again once the fault is gone.
        ExecData({"alter table xt_log_away rename to xt_log"});
        QTest::mouseClick(w.BitBtn4, Qt::LeftButton);
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(w.Saved);
        QCOMPARE(DataScalar("select billmark from xt_billconfig where billconfigid=1").toString(), "Q");
    }

    // Tab and Enter walk the cells, row after row, in both grids; Esc leaves without saving.
    void keyboardThroughTheGrids()
    {
        TestHome home;
        TFrm_Clt_SysCfg w;
        openLoaded(w);
        QTreeView *tree = w.cxGDBTV_M1->treeView();
        QCOMPARE(tree->currentIndex().row(), 0);
        QStringList walked;
        // Enter on even steps and Tab on odd ones, to show that both move alike. From 0:name the
        // third key passes the end of row 0 and lands on 1:name.
        for (int i = 0; i < 4; ++i) {
            pressOnFocus(i % 2 ? Qt::Key_Tab : Qt::Key_Return);
            walked << QStringLiteral("%1:%2").arg(tree->currentIndex().row()).arg(currentField(w.cxGDBTV_M1));
        }
        QCOMPARE(walked, QStringList({"0:cfgvalues", "0:remark", "1:name", "1:cfgvalues"}));
        QCOMPARE(QApplication::focusWidget(), tree);

        pressOnFocus(Qt::Key_Tab, Qt::ControlModifier);
        QTreeView *rules = w.cxGDBTV_M2->treeView();
        // Row 7 is the last of the eight rules, so the next Enter has no row below to go to.
        focusCell(w.cxGDBTV_M2, 7, "example");
        pressOnFocus(Qt::Key_Return);   // from the last cell back to the first row
        QCOMPARE(rules->currentIndex().row(), 0);
        QCOMPARE(currentField(w.cxGDBTV_M2), QStringLiteral("billtype"));
        pressOnFocus(Qt::Key_Tab);
        typeIntoFocus("Z");
        pressOnFocus(Qt::Key_Return);   // the editor hands over and the focus moves on
        settle();
        QCOMPARE(currentField(w.cxGDBTV_M2), QStringLiteral("codetype"));
        QCOMPARE(w.FDM_Master2.valueAt(0, "example").toString(), QStringLiteral("Z0001"));

        pressOnFocus(Qt::Key_Escape);
        // Checked without waiting: Esc closes at once, even with a changed rule in the table.
        QVERIFY(!w.isVisible());
        QVERIFY(!w.Saved);
        QCOMPARE(DataScalar("select billmark from xt_billconfig where billconfigid=1").toString(), "CP");
        QCOMPARE(DataScalar("select count(*) from xt_log").toInt(), 0);
    }

    // Enter in a rule cell commits once and moves once: the mark stays in its own cell and the
    // next key reaches the next cell, not the one after it.
    void enterInARuleCellMovesOnce()
    {
        TestHome home;
        TFrm_Clt_SysCfg w;
        openLoaded(w);
        pressOnFocus(Qt::Key_Tab, Qt::ControlModifier);
        // Remembered before the edit, so that a mark that strays into this neighbouring cell shows
        // up in the comparisons below.
        const QString separator = w.FDM_Master2.valueAt(0, "separator").toString();
        focusCell(w.cxGDBTV_M2, 0, "billmark");
        typeIntoFocus("CQ");
        pressOnFocus(Qt::Key_Return);
        settle();
        QCOMPARE(w.FDM_Master2.valueAt(0, "billmark").toString(), QStringLiteral("CQ"));
        QCOMPARE(currentField(w.cxGDBTV_M2), QStringLiteral("codetype"));
        // The row is checked as well as the field, since a second move could also have changed the
        // row.
        QCOMPARE(w.cxGDBTV_M2->focusedSourceRow(), 0);
        QCOMPARE(w.FDM_Master2.valueAt(0, "separator").toString(), separator);
        QVERIFY(w.FDM_Master2.valueAt(0, "example").toString().startsWith(QStringLiteral("CQ")));
        // This Enter opens from a cell that was not edited. It must go from codetype to separator,
        // one cell on.
        pressOnFocus(Qt::Key_Return);
        settle();
        QCOMPARE(currentField(w.cxGDBTV_M2), QStringLiteral("separator"));
        QCOMPARE(w.FDM_Master2.valueAt(0, "separator").toString(), separator);
        pressOnFocus(Qt::Key_Escape);
    }

    // Sized while being shown, and still centred on the work area.
    void opensCentred()
    {
        TestHome home;
        TFrm_Clt_SysCfg w;
        openLoaded(w);
        const QPoint centre = w.screen()->availableGeometry().center();
        // The frame counts with its title bar. Two pixels are allowed in all because the centre of
        // an even width or height is rounded.
        QVERIFY2((w.frameGeometry().center() - centre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(w.frameGeometry().center().x()).arg(w.frameGeometry().center().y())));
    }

    void keepsItsMinimumSize()
    {
        TestHome home;
        TFrm_Clt_SysCfg w;
        openLoaded(w);
        w.resize(400, 300);
        // Retried, because the window system may apply the new size only after resize() has
        // returned.
        QTRY_VERIFY(w.width() >= MinFormWidth && w.height() >= MinFormHeight);
    }
};

QTEST_MAIN(TestSysCfg)
#include "tst_syscfg.moc"
