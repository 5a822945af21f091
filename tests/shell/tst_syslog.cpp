/*
 * Checks the system log window and the operation log dialog of one document against a fixed set of
 * log rows, a fixed clock and a page size of five. Before each test a fresh home is made and the
 * rows are stored; the tests then work the windows by keys and buttons, wait until loading is
 * over, and read back the keys in the grid, the pager's texts and its buttons. Afterwards the
 * window goes first, then the workers are waited for, and only then the home is released. The page
 * size, the current role and the register of window openers are shared by the whole program, so
 * tests that change them affect what runs next.
 */
#include "KeyboardKit.h"
#include "TestSupport.h"

#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/KVZ63Clt.h"
#include "shared/ListPager.h"
#include "shared/Workers.h"
#include "shell/Clt_OpLog.h"
#include "shell/Clt_SysLog.h"
#include "shell/LogLists.h"
#include "shell/Main.h"
#include "shell/ShellOpeners.h"
#include "shell/WindowOpeners.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Later than any row of today, including the one stored for 15:00 during a test, so none of them
// lies in the future.
const QDateTime Now(QDate(2024, 5, 15), QTime(16, 0));   // a Wednesday

// billId alone does not name a document: rows 101 and 102 both have 12 but differ in flag, so they
// belong to different ones. The texts are UTF-8 and are turned into QString on insertion.
struct LogRow
{
    int id;
    const char *op;
    const char *time;
    const char *event;
    const char *code;
    int billId;
    int flag;
};

// Seven rows today, three yesterday, two last year; keys grow with the time.
const LogRow Rows[] = {
    {50, "张伟", "2023-03-01 09:00:00", "【新增】单据", "XS-2303010001", 1, 0},
    {51, "王芳", "2023-03-01 10:00:00", "【审核】单据", "XS-2303010001", 1, 0},
    {90, "王芳", "2024-05-14 09:00:00", "【新增】单据", "XS-2405140001", 2, 0},
    {91, "张伟", "2024-05-14 10:00:00", "【修改】明细、", "XS-2405140001", 2, 0},
    {92, "张伟", "2024-05-14 11:00:00", "【修改】系统设置、编号设置、", "", 0, 100},
    {101, "王芳", "2024-05-15 08:00:00", "【新增】单据", "XS-2405150001", 12, 0},
    {102, "张伟", "2024-05-15 09:00:00", "【新增】单据", "WX-2405150001", 12, 1},
    {103, "王芳", "2024-05-15 10:00:00", "【审核】单据", "XS-2405150001", 12, 0},
    {104, "张伟", "2024-05-15 11:00:00", "【新增】单据", "XS-2405150002", 13, 0},
    {105, "王芳", "2024-05-15 12:00:00", "【打印】单据", "XS-2405150002", 13, 0},
    {106, "张伟", "2024-05-15 13:00:00", "【审核】单据", "XS-2405150002", 13, 0},
    {107, "王芳", "2024-05-15 14:00:00", "【作废】单据", "XS-2405150003", 14, 0},
};

// The texts go into the statement as they are, so the rows must not contain a single quote or a
// percent sign followed by a digit.
QString InsertLogRow(const LogRow &r)
{
    return QString("insert into xt_log(logid,op_name,opdate,opcontent,billcode,billid,logflag)"
                   " values(%1,'%2','%3','%4','%5',%6,%7)")
        .arg(r.id).arg(QString::fromUtf8(r.op), QString::fromUtf8(r.time), QString::fromUtf8(r.event),
                       QString::fromUtf8(r.code))
        .arg(r.billId).arg(r.flag);
}

void AddRows()
{
    QStringList statements;
    for (const LogRow &r : Rows)
        statements << InsertLogRow(r);
    ExecData(statements);
}

// The keys in the order the grid shows them.
QList<int> Keys(GridView *grid)
{
    // Goes by position on screen and maps each to its table row, so a wrong sort order fails the
    // comparison. Only loaded rows appear: with paging on, that is one page.
    QList<int> keys;
    for (int p = 0; p < grid->dataRowCount(); ++p)
        keys << grid->table()->valueAt(grid->sourceRowAt(p), "logid").toInt();
    return keys;
}

// One character per button, in the order first, prior, next, last, all: the start of its caption
// when enabled, a dash when not. On the first of two pages this gives "--下尾全".
QString Pictured(TListPager *p)
{
    QString s;
    for (QToolButton *b : {p->SpBtFirst, p->SpBtPrior, p->SpBtNext, p->SpBtLast, p->SpBtAll})
        s += b->isEnabled() ? b->text().left(1) : QString("-");
    return s;
}

QString Panels(TListPager *p)
{
    return p->StatusPanel1->text() + " " + p->StatusPanel2->text() + " " + p->StatusPanel3->text();
}

} // namespace

class TestSysLog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    // Becomes null by itself when the window is deleted, whether by its own closing or with the
    // main window, so cleanup never deletes it twice.
    QPointer<TFrm_Clt_SysLog> log;

    // Opens the system log over the rows and waits for its first load.
    TFrm_Clt_SysLog *Open()
    {
        log = new TFrm_Clt_SysLog;
        log->resize(1000, 600);
        return ShowAndSettle(log.data());
    }

    void Settle()
    {
        // Paging, searching and deleting finish after the click or key has returned, so the grid
        // may be read only after this wait.
        QTRY_VERIFY(Idle(log));
    }

    // Chooses a period by the keyboard: the tree takes the focus, the arrows move, Enter picks.
    void ChoosePeriod(const QString &word)
    {
        QTreeWidget *tree = log->TreeView1;
        tree->setFocus();
        const auto found = tree->findItems(word, Qt::MatchExactly | Qt::MatchRecursive);
        // Exactly one match is needed, as the loop below steers towards the first one found.
        QCOMPARE(found.size(), 1);
        // Rows from the top: the root "全部", then its periods.
        auto line = [](QTreeWidgetItem *item) { return item->parent() ? item->parent()->indexOfChild(item) + 1 : 0; };
        for (int step = 0; step < 10 && tree->currentItem() != found.first(); ++step)
            Press(line(tree->currentItem()) < line(found.first()) ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(tree->currentItem(), found.first());
        Press(Qt::Key_Return);
        Settle();
    }

    // Types the keyword into the box and presses Enter.
    void Search(const QString &keyword)
    {
        log->Edit1->setFocus();
        // The old text is selected and deleted first, so that an empty keyword also leaves an
        // empty box.
        log->Edit1->selectAll();
        Press(Qt::Key_Delete);
        Type(keyword);
        Press(Qt::Key_Return);
        Settle();
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        Prompts::handlers().now = [] { return Now; };
        // Small enough for the few rows to need paging: today's seven make two pages and all
        // twelve make three. Set before any window is opened.
        PageSize = 5;
        AddRows();
    }
    void cleanup()
    {
        // The window goes before the wait, so it can start no more work, and the home is released
        // last because running workers may still need its data.
        delete log.data();
        QVERIFY(WaitForAllWorkers(10000));
        PageSize = 30;
        home.reset();
    }

    void keywordCondition_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("condition");
        // An empty keyword gives a condition that is true for every row, so a period can be added
        // with "and" without a special case.
        QTest::newRow("empty") << "" << "1=1";
        QTest::newRow("plain") << "王芳"
                               << "(billcode like '%王芳%' or opdate like '%王芳%' or opcontent like '%王芳%'"
                                  " or op_name like '%王芳%')";
        QTest::newRow("quote doubled") << "it's" << "(billcode like '%it''s%' or opdate like '%it''s%'"
                                                    " or opcontent like '%it''s%' or op_name like '%it''s%')";
        // The percent sign and the underscore are not escaped: they keep their LIKE meaning of any
        // text and any one character.
        QTest::newRow("wildcards kept") << "5%_1" << "(billcode like '%5%_1%' or opdate like '%5%_1%'"
                                                     " or opcontent like '%5%_1%' or op_name like '%5%_1%')";
    }
    void keywordCondition()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, condition);
        QCOMPARE(SysLogKeywordCondition(keyword), condition);
        // The period narrows it by days of the stored time text; "全部" adds nothing.
        QCOMPARE(SysLogListCondition(condition, "全部"), condition);
        // The range includes its first day and excludes the next. Comparing text works because the
        // stored times start with year, month and day: "2024-05-14 09:00:00" sorts after
        // '2024-05-14' and before '2024-05-15'. likely() is a hint to SQLite's planner and does
        // not change the result.
        QCOMPARE(SysLogListCondition(condition, "昨日"),
                 condition + " and (likely(opdate>='2024-05-14') and likely(opdate<'2024-05-15'))");
    }

    // At the fixed today: today's rows only, newest first, one page; the pager and the focus.
    void openingShowsTodaysFirstPage()
    {
        QVERIFY(Open());
        Screenshot(log, "syslog");
        QCOMPARE(log->windowTitle(), QString("系统日志"));
        QVERIFY(log->minimumHeight() < MinFormHeight);   // no minimum of the other children
        QCOMPARE(log->TreeView1->currentItem()->text(0), QString("今日"));
        QCOMPARE(log->TreeView1->topLevelItem(0)->childCount(), 8);
        QCOMPARE(log->Edit1->placeholderText(), QString("操作员/单据编号/事件等"));
        QCOMPARE(log->cxGDBTV_M->toolTip(), QString("单击右键更多操作......"));
        QCOMPARE(Keys(log->cxGDBTV_M), QList<int>({107, 106, 105, 104, 103}));
        // Seven rows at five a page make two pages.
        QCOMPARE(Panels(log->Pager), QString("总记录：7 总页数：2 当前页：1"));
        QCOMPARE(Pictured(log->Pager), QString("--下尾全"));
        QCOMPARE(Focused(), log->cxGDBTV_M->treeView());
        // The first row on screen also has to be the focused one, so the keyboard works without a
        // click.
        QCOMPARE(log->cxGDBTV_M->focusedSourceRow(), log->cxGDBTV_M->sourceRowAt(0));
        QCOMPARE(log->cxGDBTV_M->treeView()->model()->index(0, 1).data().toString(),
                 QString("2024-05-15 14:00:00"));

        log->Pager->SpBtNext->click();
        Settle();
        // The second page holds the two rows left over, still newest first.
        QCOMPARE(Keys(log->cxGDBTV_M), QList<int>({102, 101}));
        QCOMPARE(Panels(log->Pager), QString("总记录：7 总页数：2 当前页：2"));
        QCOMPARE(Pictured(log->Pager), QString("首上--全"));
        log->Pager->SpBtFirst->click();
        Settle();
        QCOMPARE(Keys(log->cxGDBTV_M), QList<int>({107, 106, 105, 104, 103}));
        QVERIFY(home->infos.isEmpty());
    }

    // Enter in the keyword box searches operator, number, event and time text within the
    // chosen period.
    void keywordSearchesEveryColumn_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("total");
        // The keys are those of the first page and the total counts all pages: of the six rows,
        // number 51 is the oldest and falls on page two.
        QTest::newRow("operator") << "王芳" << QList<int>({107, 105, 103, 101, 90}) << 6;
        QTest::newRow("number") << "XS-240514" << QList<int>({91, 90}) << 2;
        QTest::newRow("event") << "系统设置" << QList<int>({92}) << 1;
        QTest::newRow("time text") << "2023-03-01 10" << QList<int>({51}) << 1;
        // The underscore stands for one character, so this finds 审核】 in three rows.
        QTest::newRow("wildcard") << "审_】" << QList<int>({106, 103, 51}) << 3;
        // No row contains it. The point is that the search runs without an error message and gives
        // an empty grid.
        QTest::newRow("quote") << "it's" << QList<int>() << 0;
    }
    void keywordSearchesEveryColumn()
    {
        QFETCH(QString, keyword);
        QFETCH(QList<int>, keys);
        QFETCH(int, total);
        QVERIFY(Open());
        // The window opens on today, and most of the keywords look for older rows.
        ChoosePeriod("全部");
        QCOMPARE(Panels(log->Pager), QString("总记录：12 总页数：3 当前页：1"));
        Search(keyword);
        QCOMPARE(Keys(log->cxGDBTV_M), keys);
        QCOMPARE(log->Pager->ListTotalRows, total);
        QVERIFY(home->infos.isEmpty());
    }

    // A period after a search drops the keyword, though the box keeps it; a search keeps the
    // period.
    void periodAfterSearchDropsTheKeyword()
    {
        QVERIFY(Open());
        Search("审核");
        QCOMPARE(Keys(log->cxGDBTV_M), QList<int>({106, 103}));
        ChoosePeriod("昨日");
        QCOMPARE(log->Edit1->text(), QString("审核"));
        QCOMPARE(log->KeywordCondition, QString("1=1"));
        // None of yesterday's rows contains 审核, so getting all three proves that the keyword no
        // longer applies.
        QCOMPARE(Keys(log->cxGDBTV_M), QList<int>({92, 91, 90}));
        // Three rows fit on one page, so even the button for all rows is off.
        QCOMPARE(Pictured(log->Pager), QString("-----"));
    }

    // "全部" loads every row of the condition with the paging buttons off; F5 loads them all
    // again; a search brings paging back.
    void allRowsThenRefresh()
    {
        QVERIFY(Open());
        log->Pager->SpBtAll->click();
        Settle();
        QCOMPARE(Keys(log->cxGDBTV_M), QList<int>({107, 106, 105, 104, 103, 102, 101}));
        QCOMPARE(Pictured(log->Pager), QString("-----"));
        QCOMPARE(Panels(log->Pager), QString("总记录：7 总页数：1 当前页：1"));

        // Stored directly, past the window, so only a reload can bring it into the grid.
        ExecData({InsertLogRow({108, "张伟", "2024-05-15 15:00:00", "【新增】单据", "XS-2405150004", 15, 0})});
        QCOMPARE(Focused(), log->cxGDBTV_M->treeView());
        Press(Qt::Key_F5);
        Settle();
        // Eight rows are more than a page of five, so F5 kept to loading everything.
        QCOMPARE(Keys(log->cxGDBTV_M).size(), 8);
        QCOMPARE(Pictured(log->Pager), QString("-----"));

        log->SpeedButton3->click();
        Settle();
        QCOMPARE(Keys(log->cxGDBTV_M), QList<int>({108, 107, 106, 105, 104}));
        QCOMPARE(Pictured(log->Pager), QString("--下尾全"));
    }

    // Deleting the ticked rows: each in its own transaction, the rows that went leave the grid
    // without a reload, the pager's counts follow them, a refused row is listed by its number.
    void deleteTickedRows()
    {
        // Makes the database refuse to delete row 106 while its neighbours can go, so one run has
        // both outcomes.
        ExecData({"create trigger keep106 before delete on xt_log when old.logid=106"
                  " begin select raise(abort,'kept'); end"});
        QVERIFY(Open());
        GridView *grid = log->cxGDBTV_M;

        // Nothing ticked: no question, nothing deleted.
        grid->clearRowSelection();
        log->SpBtDelete->click();
        Settle();
        QCOMPARE(home->questions, QStringList{});
        QCOMPARE(DataScalar("select count(*) from xt_log").toInt(), 12);

        // The question is answered with no. Row 107 is ticked for it and stays ticked for the
        // deletion below.
        home->answers = {false};
        grid->setSourceRowSelected(grid->sourceRowAt(0), true);
        log->SpBtDelete->click();
        Settle();
        QCOMPARE(home->questions, QStringList({"是否确定删除？"}));
        QCOMPARE(DataScalar("select count(*) from xt_log").toInt(), 12);

        // Adds 106 and 105 to the ticked 107, which puts the refused row between two that can be
        // deleted.
        for (int p : {1, 2})
            grid->setSourceRowSelected(grid->sourceRowAt(p), true);
        QString failures;
        // Arranged before the click, because the list of failures is a modal dialog: it has to be
        // read and closed while it is open.
        OnModal<TFrm_Clt_ShowBillInfo>(this, [&](TFrm_Clt_ShowBillInfo *dialog) {
            failures = dialog->Memo1->toPlainText();
            dialog->close();
        });
        log->SpBtDelete->click();
        QTRY_VERIFY(!failures.isEmpty());
        Settle();
        // The number is the row's place when the deletion began. Row 106 was second then, though
        // it is first once 107 has gone.
        QCOMPARE(failures, QString("序号2：删除失败！"));
        // The page is not filled up from the next one: 102 and 101 stay out until a reload.
        QCOMPARE(Keys(grid), QList<int>({106, 104, 103}));
        QCOMPARE(grid->selectedRowCount(), 1);   // the refused row stays ticked
        QCOMPARE(DataScalar("select count(*) from xt_log where logid in (105,106,107)").toInt(), 1);
        // The count follows the two rows that went.
        QCOMPARE(Panels(log->Pager), QString("总记录：5 总页数：1 当前页：1"));
    }

    // Esc closes the window; the main window's command finds it registered under its class.
    void escClosesAndTheOpenerIsRegistered()
    {
        QVERIFY(Open());
        Press(Qt::Key_Escape);
        // The pointer turns null only when the window is deleted, so this proves more than that it
        // was hidden.
        QTRY_VERIFY(!log);

        // Emptied first, so whatever is found below was registered by RegisterShellOpeners.
        ClearWindowOpeners();
        RegisterShellOpeners();
        // The opener is called without a parent, so the test owns the new window and has to delete
        // it.
        std::unique_ptr<QWidget> child(FindChildOpener("TFrm_Clt_SysLog")(nullptr));
        QVERIFY(qobject_cast<TFrm_Clt_SysLog *>(child.get()));
        std::unique_ptr<QDialog> dialog(FindModalOpener("TFrm_Clt_OpLog")(nullptr));
        QVERIFY(qobject_cast<TFrm_Clt_OpLog *>(dialog.get()));
        ClearWindowOpeners();
    }

    // From the main window: the command hosts the system log as a child (found again by its
    // caption), F5 reloads the hosted child, Esc closes it with its tab; ShowOperationLog runs
    // the registered dialog with the document's rows.
    void openedByTheMainWindow()
    {
        CurRole = AdminRoleText;
        ClearWindowOpeners();
        RegisterShellOpeners();
        auto main = std::make_unique<TFrm_Main>();
        main->resize(1200, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->RunCommand("B_S_SysLogClick");
        QMdiSubWindow *sub = main->FindChildWindow("系统日志");
        QVERIFY(sub);
        // Stored in the member so that Settle and the other helpers work on the hosted window.
        log = qobject_cast<TFrm_Clt_SysLog *>(sub->widget());
        QVERIFY(log);
        Settle();
        QCOMPARE(Keys(log->cxGDBTV_M), QList<int>({107, 106, 105, 104, 103}));
        main->RunCommand("B_S_SysLogClick");
        // The second command brings no second child.
        QCOMPARE(main->ChildWindows().size(), 1);

        ExecData({InsertLogRow({108, "张伟", "2024-05-15 15:00:00", "【新增】单据", "XS-2405150004", 15, 0})});
        QCOMPARE(Focused(), log->cxGDBTV_M->treeView());
        Press(Qt::Key_F5);
        Settle();
        QCOMPARE(Keys(log->cxGDBTV_M).first(), 108);
        // The pager's total follows the new row too, so F5 counts again as well as loading the
        // page.
        QCOMPARE(log->Pager->ListTotalRows, 8);

        QList<int> shown;
        // Prepared before ShowOperationLog, which runs the dialog modally. The handler collects
        // the keys and closes it, so that the call can return.
        OnModal<TFrm_Clt_OpLog>(this, [&](TFrm_Clt_OpLog *d) {
            shown = Keys(d->cxGDBTV_M);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        main->ShowOperationLog(12, 0);
        // Oldest first, the reverse of the system log. Row 102 has the same bill number but
        // another flag and stays out.
        QCOMPARE(shown, QList<int>({101, 103}));

        // The dialog took the activation, and the Esc below reaches the grid only if the main
        // window is active again.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        log->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!main->FindChildWindow("系统日志"));
        // Nothing may still be loading when the main window is destroyed.
        QVERIFY(WaitForAllWorkers(5000));
        QVERIFY(home->infos.isEmpty());
        main.reset();
        ClearWindowOpeners();
    }

    // The operation log of a document: its own rows (key and kind), oldest first; none gives
    // an empty grid; export needs no right; Esc closes.
    void operationLogOfOneDocument_data()
    {
        QTest::addColumn<int>("billId");
        QTest::addColumn<int>("logFlag");
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("sales order 12") << 12 << 0 << QList<int>({101, 103});
        QTest::newRow("outsourcing order 12") << 12 << 1 << QList<int>({102});
        QTest::newRow("settings") << 0 << 100 << QList<int>({92});
        QTest::newRow("none") << 99 << 0 << QList<int>();
    }
    void operationLogOfOneDocument()
    {
        QFETCH(int, billId);
        QFETCH(int, logFlag);
        QFETCH(QList<int>, keys);
        // Neither an administrator nor the holder of a right: the dialog must open and export all
        // the same.
        CurRole = OtherRoleText;
        CurRights.clear();
        // A fixed work area keeps the expected size of 900 by 500 independent of the screen the
        // test runs on.
        WorkAreaWidth = 1200;
        WorkAreaHeight = 600;
        // The dialog deletes itself on closing. The guarded pointer then turns null, which makes
        // the last delete of the test harmless in either case.
        QPointer<TFrm_Clt_OpLog> d = new TFrm_Clt_OpLog;
        d->setAttribute(Qt::WA_DeleteOnClose);
        // As ShowOperationLog sets them.
        d->setProperty("BillId", billId);
        d->setProperty("LogFlag", logFlag);
        // open() returns at once, unlike exec(), so the test can go on working with the dialog.
        d->open();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTRY_VERIFY(Idle(d));
        if (billId == 12 && logFlag == 0)
            Screenshot(d, "oplog");
        QCOMPARE(d->windowTitle(), QString("操作日志"));
        QCOMPARE(d->size(), QSize(900, 500));
        QCOMPARE(Keys(d->cxGDBTV_M), keys);
        QStringList captions;
        for (const GridColumn &c : d->cxGDBTV_M->columns())
            captions << c.caption;
        QCOMPARE(captions, QStringList({"操作员", "操作时间", "单据编号", "事件"}));
        // The export is tried only where there are rows. The case without any just has to show an
        // empty grid and close.
        if (!keys.isEmpty()) {
            QCOMPARE(Focused(), d->cxGDBTV_M->treeView());
            // A skip leaves the function at once and would miss the delete at the end, so the
            // dialog is deleted here first.
            if (SanitizedBuild)
                delete d.data();
            SKIP_UNDER_SANITIZER(XLSX_WRITER_UNDER_SANITIZER);
            QString proposed;
            const QString path = home->file("oplog.xlsx");
            // Takes the place of the file dialog: it notes the proposed name and answers with a
            // path in the test's home. It refers to local variables, so it is meant for the click
            // just below.
            Prompts::handlers().saveFile = [&](QWidget *, const QString &, const QString &name, const QString &) {
                proposed = name;
                return path;
            };
            d->SpBtExport->click();
            // The name carries the pinned date and hour, 2024051516. The digits after them are
            // left open.
            QVERIFY(proposed.startsWith("操作日志_2024051516"));
            QVERIFY(QFileInfo::exists(path));
            QCOMPARE(home->infos.size(), 1);
            QVERIFY(home->infos.first().startsWith("导出成功"));
        }
        Press(Qt::Key_Escape);
        // Closing may delete the dialog before or after this check, so gone and hidden both count.
        QTRY_VERIFY(!d || !d->isVisible());
        delete d.data();
    }
};

QTEST_MAIN(TestSysLog)
#include "tst_syslog.moc"
