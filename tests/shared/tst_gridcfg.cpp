/*
 * Drives the column settings dialog against real tables: a default set per grid name on one
 * connection, and the operators' own sets on another. A test adds the default set, opens the
 * dialog, waits for the worker that loads it, edits cells through the grid and then saves,
 * restores or closes. Results are read back from the database, from the dialog's table and from
 * the prompts TestHome recorded. Loading, saving and restoring run on workers, so
 * WaitForAllWorkers has to come between an action and the checks on its outcome.
 */
#include "KeyboardKit.h"
#include "TestSupport.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/Clt_GridCfg.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/GridLayout.h"
#include "shared/KVZ63Clt.h"
#include "shared/UnsavedWork.h"
#include "shared/Workers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTest>

namespace {

const QString SetName = QStringLiteral("样例目录主项");

// The default set: code, name, a hidden remark, an amount with a footer sum.
void AddDefaultSet()
{
    // The rows go in as code, name, remark, amt, so a different order in the dialog comes from its
    // own sorting. The fifth row belongs to another grid name and must not turn up in the dialog
    // or in a save.
    DbConnection c(GridConnDefName);
    c.exec("insert into xt_gridcfg(gridname,s_truecolname,d_colcaption,m_colcaption,d_colwidth,"
           "m_colwidth,d_colno,m_colno,d_showflag,m_showflag,d_colproperties,d_footer,"
           "d_totalfooterkind,d_coldisplayformat) values"
           " ('样例目录主项','code','编号','编号',70,70,0,0,1,1,0,0,4,''),"
           " ('样例目录主项','name','名称','名称',120,120,1,1,1,1,0,0,4,''),"
           " ('样例目录主项','remark','备注','备注',200,200,2,2,0,0,0,0,4,''),"
           " ('样例目录主项','amt','金额','金额',90,90,3,3,1,1,4,1,5,'#,##0.00'),"
           " ('别的主项','other','别的','别的',90,90,0,0,1,1,0,0,4,'')");
}

// An operator's own rows, as text lines, in key order.
QStringList OwnRows(int staff, const QString &grid = SetName)
{
    // Sorting by the key shows the order in which a save wrote its rows. The loop below reads
    // twelve values, so its limit has to follow the select list. A null reads as empty text
    // between two bars.
    DbConnection c(DataConnDefName);
    QSqlQuery q = c.select(QString("select staffid,gridname,s_truecolname,m_colcaption,m_colwidth,m_colno,"
                                   "m_showflag,d_colcaption,d_colwidth,d_footer,d_totalfooterkind,"
                                   "d_coldisplayformat from aa_stafflvcfg where staffid=%1 and gridname='%2'"
                                   " order by stafflvcfgid")
                               .arg(staff)
                               .arg(grid));
    QStringList rows;
    while (q.next()) {
        QStringList v;
        for (int i = 0; i < 12; ++i)
            v << q.value(i).toString();
        rows << v.join("|");
    }
    return rows;
}

// One field down the table in table order, as text: a boolean gives "true" or "false", and a null
// gives an empty text.
QStringList Fields(const MemTable &t, const QString &field)
{
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r)
        out << t.valueAt(r, field).toString();
    return out;
}

// Table row of the column with this system name, or -1 when the set lacks it. Looking rows up by
// name keeps the edits independent of the dialog's sorting.
int RowOf(const MemTable &t, const QString &field)
{
    return Fields(t, "s_truecolname").indexOf(field);
}

// Sets a cell through the grid, as typing or a click does.
bool SetCell(TFrm_Clt_GridCfg &d, const QString &column, const QString &field, const QVariant &value,
             int role = Qt::EditRole)
{
    // Going through the model rather than the table lets the grid's own rules apply, so the result
    // is false when the cell is read-only or the value does not fit. The table row is first turned
    // into a view index.
    const GridModel *m = d.cxGDBTV_M->gridModel();
    const QModelIndex index = m->indexOfSourceRow(RowOf(d.FDM_Master1, column), m->columnOfField(field));
    return d.cxGDBTV_M->gridModel()->setData(index, value, role);
}

// GridName is set before show() so that the load started by opening knows which set to fetch. The
// dialog must be enabled again afterwards, or the keys and clicks of the tests would have no
// effect.
void OpenAndLoad(TFrm_Clt_GridCfg &d)
{
    d.GridName = SetName;
    d.show();
    QVERIFY(WaitForAllWorkers(10000));
    QVERIFY(d.isEnabled());
}

} // namespace

class TestGridCfg : public QObject
{
    Q_OBJECT
private slots:
    // Staff 7 is the operator in these tests. Rows of staff 8 stand for somebody else's set, which
    // has to stay untouched.
    void init() { CurStaffId = 7; }
    // Runs after a test that stopped at a failed check too, so no worker carries on into the next
    // test.
    void cleanup() { QVERIFY(WaitForAllWorkers(10000)); }

    void showsTheDefaultSetHiddenColumnsFirst()
    {
        TestHome home;
        AddDefaultSet();
        TFrm_Clt_GridCfg d;
        QCOMPARE(d.windowTitle(), QString("表格列配置"));
        QVERIFY(!d.Changed);
        OpenAndLoad(d);
        // The first field tells which set was loaded: gridcfgid for the default one, stafflvcfgid
        // for the operator's own.
        QCOMPARE(d.FDM_Master1.field(0).name, QString("gridcfgid"));
        // remark is hidden and comes first although its order number is 2. The shown columns
        // follow by number: code 0, name 1, amt 3.
        QCOMPARE(Fields(d.FDM_Master1, "s_truecolname"), QStringList({"remark", "code", "name", "amt"}));
        QCOMPARE(Fields(d.FDM_Master1, "m_showflag"), QStringList({"false", "true", "true", "true"}));
        QStringList captions;
        for (const GridColumn &c : d.cxGDBTV_M->columns())
            captions << c.caption;
        // These five positions are the view columns used with the keyboard further down: 1 is the
        // caption, 2 the width, 3 the order and 4 the check box.
        QCOMPARE(captions, QStringList({"系统列名", "自定义列名", "自定义列宽", "自定义顺序", "显示列"}));
        QCOMPARE(d.cxGDBTV_M->focusedSourceRow(), 0);
        // Enter and Tab walk the cells row by row and come back round to the first.
        QTreeView *tree = d.cxGDBTV_M->treeView();
        // The grid has four rows of five cells. From cell 3 of row 0, Enter goes to cell 4 and Tab
        // on to cell 0 of row 1; from the last cell, row 3 cell 4, Enter returns to row 0 cell 0.
        tree->setCurrentIndex(tree->model()->index(0, 3));
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(tree->currentIndex().column(), 4);
        QTest::keyClick(tree, Qt::Key_Tab);
        QCOMPARE(tree->currentIndex().row(), 1);
        QCOMPARE(tree->currentIndex().column(), 0);
        tree->setCurrentIndex(tree->model()->index(3, 4));
        QTest::keyClick(tree, Qt::Key_Enter);
        QCOMPARE(tree->currentIndex().row(), 0);
        QCOMPARE(tree->currentIndex().column(), 0);
        // The system caption cannot be edited.
        QVERIFY(!SetCell(d, "code", "d_colcaption", "x"));
        QVERIFY(home.infos.isEmpty());
    }

    // Enter in a cell editor commits once and moves once, also after the queued close has run:
    // the typed caption stays in its own cell and the width beside it is untouched.
    void enterInACellMovesOnce()
    {
        TestHome home;
        AddDefaultSet();
        TFrm_Clt_GridCfg d;
        OpenAndLoad(d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTreeView *tree = d.cxGDBTV_M->treeView();
        tree->setFocus();
        tree->setCurrentIndex(tree->model()->index(1, 1));
        const int row = d.cxGDBTV_M->focusedSourceRow();
        // The width is in the cell to the right of the caption. If Enter were handled twice, the
        // second one would act there, so its value is kept for comparison.
        const QString width = d.FDM_Master1.valueAt(row, "m_colwidth").toString();
        for (const char c : {'a', 'b', 'c'})   // the first key opens the editor, which takes the rest
            QTest::keyClick(QApplication::focusWidget(), c);
        QVERIFY(QApplication::focusWidget() != tree);   // in the cell's editor
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The editor's close is queued and needs the event loop. The second pass handles what the
        // first one posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(d.FDM_Master1.valueAt(row, "m_colcaption").toString(), QString("abc"));
        QCOMPARE(d.FDM_Master1.valueAt(row, "m_colwidth").toString(), width);
        QCOMPARE(tree->currentIndex().row(), 1);
        // Column 2 is one step from the caption in column 1; a double move would end in column 3.
        QCOMPARE(tree->currentIndex().column(), 2);
        QCOMPARE(QApplication::focusWidget(), tree);
    }

    // "-" typed into a width and Alt+S pressed: the refusal is told once, nothing is saved, and
    // the cell stays open with "-" selected to be typed over.
    void refusedCellSavesNothing()
    {
        TestHome home;
        AddDefaultSet();
        TFrm_Clt_GridCfg d;
        OpenAndLoad(d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTreeView *tree = d.cxGDBTV_M->treeView();
        tree->setFocus();
        // The position is looked up by field name, so the test does not depend on the order of the
        // view columns.
        tree->setCurrentIndex(tree->model()->index(1, d.cxGDBTV_M->shownFields().indexOf("m_colwidth")));
        QTest::keyClick(QApplication::focusWidget(), '-');
        QVERIFY(QApplication::focusWidget() != tree);
        QVERIFY(PressMnemonic(d.BitBtn1, Qt::Key_S));
        QVERIFY(WaitForAllWorkers(10000));
        // Exactly one message: the refusal must not be repeated by the save, nor followed by a
        // success or failure text.
        QCOMPARE(home.infos.size(), 1);
        QVERIFY2(home.infos.first().contains("“-”"), qPrintable(home.infos.first()));
        QVERIFY(OwnRows(7).isEmpty());
        // Focus has to be in a line edit inside the tree, which means the refused editor was kept
        // or reopened and not dropped with its text.
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(cell && tree->isAncestorOf(cell));
        QCOMPARE(cell->selectedText(), QString("-"));
    }

    // The first save stores one row per column of the set, hidden ones included, with the
    // operator's values; other operators' rows stay as they were.
    void saveStoresTheWholeSetAsTheOperators()
    {
        TestHome home;
        AddDefaultSet();
        {
            // This row fills only four fields. Comparing the whole row before and after the save
            // would also show a change to one it left null.
            DbConnection c(DataConnDefName);
            c.exec("insert into aa_stafflvcfg(staffid,gridname,s_truecolname,m_colcaption) values"
                   " (8,'样例目录主项','name','别人的')");
        }
        const QStringList othersBefore = OwnRows(8);
        TFrm_Clt_GridCfg d;
        OpenAndLoad(d);
        // The apostrophe and the double quotes would break SQL text put together without quoting,
        // so this caption has to come back unchanged from the database.
        QVERIFY(SetCell(d, "name", "m_colcaption", "客户's \"名称\""));
        QVERIFY(SetCell(d, "name", "m_colwidth", "150"));
        // Order 0 is also code's number. Code is hidden below, which leaves amt as the only shown
        // column with it.
        QVERIFY(SetCell(d, "amt", "m_colno", "0"));
        QVERIFY(SetCell(d, "code", "m_showflag", Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(SetCell(d, "remark", "m_showflag", Qt::Checked, Qt::CheckStateRole));
        // The model turns down a width that is not a number, so code is still stored with 70.
        QVERIFY(!SetCell(d, "code", "m_colwidth", "宽"));

        d.BitBtn1->click();
        // Checked before waiting: Changed is set as soon as the save is started, not when it
        // succeeds.
        QVERIFY(d.Changed);
        QVERIFY(WaitForAllWorkers(10000));
        QCOMPARE(home.infos, QStringList({"保存成功！"}));
        // The rows are written in the dialog's order, remark first. The edits land in the
        // operator's fields and the default ones stay beside them: name has width 150 next to the
        // default 120, and remark is shown while code is hidden.
        QCOMPARE(OwnRows(7), QStringList({
                                 "7|样例目录主项|remark|备注|200|2|1|备注|200|0|4|",
                                 "7|样例目录主项|code|编号|70|0|0|编号|70|0|4|",
                                 "7|样例目录主项|name|客户's \"名称\"|150|1|1|名称|120|0|4|",
                                 "7|样例目录主项|amt|金额|90|0|1|金额|90|1|5|#,##0.00",
                             }));
        QCOMPARE(OwnRows(8), othersBefore);
        QVERIFY(OwnRows(7, "别的主项").isEmpty());

        // The grids now build from the operator's set; the dialog shows it again.
        const GridColumnSet shown = LoadGridColumns(SetName, true);
        QVERIFY(shown.own);
        QStringList order;
        for (const GridCfgRow &r : shown.rows)
            order << r.s_truecolname;
        QCOMPARE(order, QStringList({"amt", "name", "remark"}));

        TFrm_Clt_GridCfg again;
        OpenAndLoad(again);
        QCOMPARE(again.FDM_Master1.field(0).name, QString("stafflvcfgid"));
        // Code is now the hidden column and leads, followed by amt, name and remark. That puts
        // name at row 2, where its caption is read below.
        QCOMPARE(Fields(again.FDM_Master1, "s_truecolname"), QStringList({"code", "amt", "name", "remark"}));
        QCOMPARE(again.FDM_Master1.valueAt(2, "m_colcaption").toString(), QString("客户's \"名称\""));

        // Saving again replaces the rows rather than adding to them.
        again.BitBtn1->click();
        QVERIFY(WaitForAllWorkers(10000));
        QCOMPARE(OwnRows(7).size(), 4);
    }

    // A save that fails halfway leaves the operator's old rows as they were.
    void failedSaveKeepsTheOldRows_data()
    {
        QTest::addColumn<bool>("emptyWidth");
        // In the first case the database refuses a row during the insert; in the second a required
        // number is missing from the set.
        QTest::newRow("insert refused by the database") << false;
        QTest::newRow("emptied width") << true;
    }
    void failedSaveKeepsTheOldRows()
    {
        QFETCH(bool, emptyWidth);
        TestHome home;
        AddDefaultSet();
        TFrm_Clt_GridCfg first;
        OpenAndLoad(first);
        // A first successful save gives the operator four rows, so there is something the failing
        // save could destroy.
        QVERIFY(SetCell(first, "name", "m_colcaption", "旧的"));
        first.BitBtn1->click();
        QVERIFY(WaitForAllWorkers(10000));
        const QStringList before = OwnRows(7);
        QCOMPARE(before.size(), 4);
        // Dropping the first save's message leaves only what the second one says.
        home.infos.clear();
        {
            DbConnection c(DataConnDefName);
            // Added after the first save, and it fires for the caption 'boom' alone, so the other
            // rows of the second save are accepted.
            c.exec("create trigger t_refuse before insert on aa_stafflvcfg when new.m_colcaption='boom'"
                   " begin select raise(abort,'refused'); end");
        }

        TFrm_Clt_GridCfg d;
        OpenAndLoad(d);
        if (emptyWidth) {
            // An empty text is accepted in the number cell and stored as null, so this error is
            // met only at saving.
            QVERIFY(SetCell(d, "amt", "m_colwidth", ""));
            QVERIFY(d.FDM_Master1.valueAt(RowOf(d.FDM_Master1, "amt"), "m_colwidth").isNull());
        } else {
            QVERIFY(SetCell(d, "amt", "m_colcaption", "boom"));
        }
        // Code comes before amt in the set. With the trigger, its new row is already inserted when
        // amt is refused, so a save that was not undone as a whole would leave 新的 behind.
        QVERIFY(SetCell(d, "code", "m_colcaption", "新的"));
        const int logged = ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())).size();
        d.BitBtn1->click();
        QVERIFY(WaitForAllWorkers(10000));
        QCOMPARE(home.infos, QStringList({"保存失败！"}));
        QVERIFY(d.Changed);   // the opener rebuilds its grid in any case
        QCOMPARE(OwnRows(7), before);
        QCOMPARE(ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())).size(), logged + 1);
    }

    // Saving replaces the operator's rows, so a table without rows would wipe the set. The save is
    // called directly with such a table, and the four rows stored just before must survive it.
    void emptySetIsNotSaved()
    {
        TestHome home;
        AddDefaultSet();
        TFrm_Clt_GridCfg d;
        OpenAndLoad(d);
        d.BitBtn1->click();
        QVERIFY(WaitForAllWorkers(10000));
        const QStringList before = OwnRows(7);
        MemTable none;
        QCOMPARE(SaveGridColumns(SetName, none), QString("保存失败！"));
        QCOMPARE(OwnRows(7), before);
    }

    void restoreBringsTheDefaultBack()
    {
        TestHome home;
        AddDefaultSet();
        {
            DbConnection c(DataConnDefName);
            c.exec("insert into aa_stafflvcfg(staffid,gridname,s_truecolname,m_colcaption) values"
                   " (7,'样例目录主项','name','我的'),(8,'样例目录主项','name','别人的')");
        }
        TFrm_Clt_GridCfg d;
        OpenAndLoad(d);
        // An own set is shown as it is stored: one row, not filled up with the three other columns
        // of the default.
        QCOMPARE(Fields(d.FDM_Master1, "m_colcaption"), QStringList({"我的"}));

        // The one queued answer is used up by the first click, which therefore changes nothing:
        // the row stays and Changed is still false.
        home.answers = {false};
        d.SpeedButton7->click();
        QVERIFY(WaitForAllWorkers(10000));
        QVERIFY(!d.Changed);
        QCOMPARE(OwnRows(7).size(), 1);

        d.SpeedButton7->click();   // answered yes
        QVERIFY(d.Changed);
        QVERIFY(WaitForAllWorkers(10000));
        QCOMPARE(home.questions, QStringList({"是否确定恢复默认列配置？", "是否确定恢复默认列配置？"}));
        QVERIFY(OwnRows(7).isEmpty());
        // Only the operator's own row is deleted; the one of staff 8 for the same grid stays.
        QCOMPARE(OwnRows(8).size(), 1);
        // The dialog reloads itself after the restore, and the key field shows that it now holds
        // the default set.
        QCOMPARE(d.FDM_Master1.field(0).name, QString("gridcfgid"));
        QCOMPARE(Fields(d.FDM_Master1, "s_truecolname"), QStringList({"remark", "code", "name", "amt"}));
        QVERIFY(home.infos.isEmpty());
        QVERIFY(d.isEnabled());
    }

    // A renamed caption, a typed width, a hidden column or a caption still being typed in is
    // not dropped unasked: Esc (or the close box, while a cell is open) asks "单据尚未保存，是否放弃？",
    // 否 keeps the dialog and every value, 是 drops them with nothing stored. A set as loaded or
    // as just saved closes at once.
    void closingAsksOverChangedColumns_data()
    {
        // An empty work leaves the set alone, "typed" commits the keys, "open" leaves the cell's
        // editor open, and "saved" commits and then saves.
        QTest::addColumn<QString>("work");
        QTest::addColumn<int>("column");     // the view column the keys go to
        QTest::addColumn<QString>("keys");   // typed there; " " ticks or clears
        QTest::addColumn<bool>("answer");
        QTest::newRow("untouched") << "" << 0 << "" << true;
        // Four kinds of change with two answers give eight rows. The untouched and the saved set
        // need one row each, since no question is expected there.
        for (const bool answer : {false, true}) {
            const char *a = answer ? "是" : "否";
            QTest::addRow("caption renamed, %s", a) << "typed" << 1 << "abc" << answer;
            QTest::addRow("width typed, %s", a) << "typed" << 2 << "77" << answer;
            QTest::addRow("column hidden, %s", a) << "typed" << 4 << " " << answer;
            QTest::addRow("cell still open, %s", a) << "open" << 1 << "abc" << answer;
        }
        QTest::newRow("saved") << "saved" << 1 << "abc" << true;
    }
    void closingAsksOverChangedColumns()
    {
        QFETCH(QString, work);
        QFETCH(int, column);
        QFETCH(QString, keys);
        QFETCH(bool, answer);
        TestHome home;
        AddDefaultSet();
        TFrm_Clt_GridCfg d;
        OpenAndLoad(d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTreeView *tree = d.cxGDBTV_M->treeView();
        // The grid has the focus after loading, so the keys below can be sent without a click
        // first.
        QCOMPARE(QApplication::focusWidget(), tree);
        for (int i = tree->currentIndex().column(); i < column; ++i)
            QTest::keyClick(tree, Qt::Key_Right);
        QCOMPARE(tree->currentIndex().column(), column);
        for (const QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        // Enter commits the text in the editor. The check box column needs none, because the space
        // changes its value at once.
        if (work != "open" && column != 4)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (work == "saved") {
            QVERIFY(PressMnemonic(d.BitBtn1, Qt::Key_S));
            QVERIFY(WaitForAllWorkers(10000));
            QCOMPARE(home.infos, QStringList{GridCfgSavedText});
        }
        const bool typed = work == "typed" || work == "open";
        // A text still in an open editor counts as unsaved work although the table does not hold
        // it yet. After a successful save nothing counts any more.
        QCOMPARE(d.HoldsUnsavedWork(), typed);
        // Taken before the attempt to close. With an open cell it holds the old caption, so the
        // comparison below also shows that a refused close does not commit the text.
        MemTable before;
        before.copyFrom(d.FDM_Master1);
        QWidget *focus = QApplication::focusWidget();

        home.answers = {answer};
        // Esc in an open cell takes back what it holds, as in every grid: the close box then.
        if (work == "open")
            d.close();
        else
            QTest::keyClick(focus, Qt::Key_Escape);
        QCOMPARE(home.questions, typed ? QStringList{DiscardUnsavedText} : QStringList());
        QCOMPARE(home.questionDefaults, NoByDefault(home.questions.size()));
        QCOMPARE(d.isVisible(), typed && !answer);
        if (d.isVisible()) {
            for (const char *field : {"m_colcaption", "m_colwidth", "m_colno", "m_showflag"})
                QCOMPARE(Fields(d.FDM_Master1, field), Fields(before, field));
            // After 否 the focus is back on the very same widget, so an open editor was neither
            // closed nor replaced by a new one.
            QCOMPARE(QApplication::focusWidget(), focus);
            QCOMPARE(d.cxGDBTV_M->hasTypedOpenEditor(), work == "open");
            // The exit button leads to the question again; this time the answer is yes and the
            // dialog must close.
            home.answers = {true};
            d.BitBtn3->click();
            QVERIFY(!d.isVisible());
        }
        // Only the saved case leaves the four rows of the set. Giving up the changes stores
        // nothing.
        QCOMPARE(OwnRows(7).size(), work == "saved" ? 4 : 0);
    }

    // Both ways out of an unchanged dialog, each with a new dialog. Changed stays false, so an
    // opener can tell that its grid needs no rebuilding.
    void exitAndEscapeClose()
    {
        TestHome home;
        AddDefaultSet();
        for (const bool escape : {false, true}) {
            TFrm_Clt_GridCfg d;
            OpenAndLoad(d);
            if (escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                d.BitBtn3->click();
            QVERIFY(!d.isVisible());
            QVERIFY(!d.Changed);
        }
    }
};

QTEST_MAIN(TestGridCfg)
#include "tst_gridcfg.moc"
