// The sales-order list: its condition (search mode, word, period, state) against dated
// orders, the pager at its edges, the lines following the focus (a late load dropped), the
// row commands, the column sets of both grids, and the whole window from the main window's
// command by the keyboard.
#include "DocumentListKit.h"
#include "SalesFixture.h"

#include "platform/ActivityIndicator.h"
#include "platform/report/ReportOutput.h"
#include "frames/OrderHosts.h"
#include "sales/SS_SaleInfo1.h"
#include "sales/SS_SaleQuery1.h"
#include "shared/Clt_GridCfg.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/DataAccess.h"
#include "shared/DatePeriods.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QRadioButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Two Sundays: the first week of a year, and the first day of a month.
const QDate NewYearSunday(2026, 1, 4);
const QDate MarchSunday(2026, 3, 1);

// Orders 1 to 10, dated around both Sundays, in every state; remarks that look like
// wildcards. Orders 9 and 10 have lines.
void AddDatedOrders()
{
    ExecData({
        u"INSERT INTO aa_company (companyid, name, namecode, customerflag) VALUES "
        "(501, '甲广告公司', 'JGG', 1), (502, '乙印务', 'YYW', 1)"_s,
        u"INSERT INTO ss_sale (saleid, billcode, billdate, billstate, companyid, op_name, linkman, m_remark, printqty) VALUES "
        "(1, 'XS001', '2025-06-15', 1, 501, '王开单', '赵', 'O''Neil', 0), "
        "(2, 'XS002', '2025-12-27', 0, 502, '王开单', '钱', '50%', 0), "
        "(3, 'XS003', '2025-12-29', 2, 501, '李开单', '孙', '5000', 0), "
        "(4, 'XS004', '2026-01-03', 0, 502, '王开单', '李', 'a_b', 0), "
        "(5, 'XS005', '2026-01-04', 1, 501, '王开单', '周', 'axb', 0), "
        "(6, 'XS006', '2026-01-10', 0, 501, '王开单', '吴', '', 0), "
        "(7, 'XS007', '2026-02-15', 1, 502, '王开单', '郑', '', 0), "
        "(8, 'XS008', '2026-02-28', 2, 501, '王开单', '冯', '', 0), "
        "(9, 'XS009', '2026-03-01', 0, 501, '王开单', '陈', '', 1), "
        "(10, 'XS010', '2026-03-07', 1, 502, '王开单', '褚', '', 0)"_s,
        u"INSERT INTO ss_saledetail (saledetailid, saleid, tablecode, name, qty, price, amt) VALUES "
        "(91, 9, 'B', '横幅', 1, 10, 10), (92, 9, 'A', '展板', 2, 10, 20), (101, 10, 'A', '海报', 3, 10, 30)"_s,
    });
}

void SetToday(const QDate &day)
{
    Prompts::handlers().now = [day] { return QDateTime(day, QTime(10, 0)); };
}

QList<int> Keys(const MemTable &t, const QString &field = u"saleid"_s)
{
    QList<int> keys;
    for (int r = 0; r < t.recordCount(); ++r)
        keys << t.valueAt(r, field).toInt();
    return keys;
}

QList<int> States(const MemTable &t)
{
    return Keys(t, u"billstate"_s);
}

int StoredState(int key)
{
    const QVariant v = DataScalar(u"SELECT billstate FROM ss_sale WHERE saleid="_s + QString::number(key));
    return v.isValid() ? v.toInt() : -1;
}

QStringList Captions(GridView *grid)
{
    QStringList captions;
    for (const GridColumn &c : grid->columns())
        captions << c.caption;
    return captions;
}

} // namespace

class TestSaleQuery : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        LogInSeller();
        StubCharge::given.clear();
        StubCharge::answerSaved = true;
    }
    void cleanup()
    {
        PrintSelectedTogether = false;
        ClearWindowOpeners();
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    // ---- the condition ---------------------------------------------------------------------

    void condition_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("keys");
        const QString fuzzy = u"模糊查询"_s, all = u"全部"_s;
        const QDate n = NewYearSunday, m = MarchSunday;
        // Periods at a Sunday in a year's first week (the week before crosses the year) ...
        QTest::newRow("root adds nothing") << n << fuzzy << "" << all << 0 << QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
        QTest::newRow("today") << n << fuzzy << "" << u"今日"_s << 0 << QList<int>{5};
        QTest::newRow("yesterday, last year's day") << n << fuzzy << "" << u"昨日"_s << 0 << QList<int>{4};
        QTest::newRow("this week, Sunday to Saturday") << n << fuzzy << "" << u"本周"_s << 0 << QList<int>{6, 5};
        QTest::newRow("last week across the year") << n << fuzzy << "" << u"上周"_s << 0 << QList<int>{4, 3};
        QTest::newRow("this month") << n << fuzzy << "" << u"本月"_s << 0 << QList<int>{6, 5, 4};
        QTest::newRow("last month, last year") << n << fuzzy << "" << u"上月"_s << 0 << QList<int>{3, 2};
        QTest::newRow("this year") << n << fuzzy << "" << u"今年"_s << 0 << QList<int>{10, 9, 8, 7, 6, 5, 4};
        QTest::newRow("last year") << n << fuzzy << "" << u"去年"_s << 0 << QList<int>{3, 2, 1};
        // ... and at a Sunday that starts a month.
        QTest::newRow("month start: today") << m << fuzzy << "" << u"今日"_s << 0 << QList<int>{9};
        QTest::newRow("month start: yesterday") << m << fuzzy << "" << u"昨日"_s << 0 << QList<int>{8};
        QTest::newRow("month start: this week") << m << fuzzy << "" << u"本周"_s << 0 << QList<int>{10, 9};
        QTest::newRow("month start: last week") << m << fuzzy << "" << u"上周"_s << 0 << QList<int>{8};
        QTest::newRow("month start: this month") << m << fuzzy << "" << u"本月"_s << 0 << QList<int>{10, 9};
        QTest::newRow("month start: last month") << m << fuzzy << "" << u"上月"_s << 0 << QList<int>{8, 7};
        // The state radios, alone and with a period.
        QTest::newRow("pending") << n << fuzzy << "" << all << 1 << QList<int>{9, 6, 4, 2};
        QTest::newRow("audited") << n << fuzzy << "" << all << 2 << QList<int>{10, 7, 5, 1};
        QTest::newRow("void") << n << fuzzy << "" << all << 3 << QList<int>{8, 3};
        QTest::newRow("pending this year") << n << fuzzy << "" << u"今年"_s << 1 << QList<int>{9, 6, 4};
        // Words found as typed: a quote, "%" and "_" are no wildcards.
        QTest::newRow("quote") << n << fuzzy << "O'Neil" << all << 0 << QList<int>{1};
        QTest::newRow("percent") << n << fuzzy << "50%" << all << 0 << QList<int>{2};
        QTest::newRow("underscore") << n << fuzzy << "a_b" << all << 0 << QList<int>{4};
        QTest::newRow("word, period and state") << n << u"按单据备注查询"_s << "50%" << u"去年"_s << 1 << QList<int>{2};
        QTest::newRow("word outside the period") << n << u"按单据备注查询"_s << "50%" << u"今年"_s << 0 << QList<int>{};
        // The modes search their own fields.
        QTest::newRow("number") << n << u"按单据编号查询"_s << "XS01" << all << 0 << QList<int>{10};
        QTest::newRow("date") << n << u"按开单日期查询"_s << "2026-03" << all << 0 << QList<int>{10, 9};
        QTest::newRow("issuer") << n << u"按开单人查询"_s << "李" << all << 0 << QList<int>{3};
        QTest::newRow("customer by initials") << n << u"按客户资料查询"_s << "YYW" << all << 0 << QList<int>{10, 7, 4, 2};
        QTest::newRow("fuzzy by customer") << n << fuzzy << "乙印" << u"今年"_s << 0 << QList<int>{10, 7, 4};
        QTest::newRow("number is not the remark") << n << u"按单据编号查询"_s << "a_b" << all << 0 << QList<int>{};
        // An empty word searches nothing whatever the mode; 显示全部 with a word changes nothing.
        QTest::newRow("empty word") << n << u"按开单人查询"_s << "" << u"去年"_s << 0 << QList<int>{3, 2, 1};
        QTest::newRow("show all with a word") << n << ShowAllSearchItem << "XS001" << all << 2 << QList<int>{10, 7, 5, 1};
    }

    void condition()
    {
        QFETCH(QDate, today);
        QFETCH(QString, mode);
        QFETCH(QString, word);
        QFETCH(QString, period);
        QFETCH(int, state);
        QFETCH(QList<int>, keys);
        TestHome home;
        AddDatedOrders();
        SetToday(today);
        const DocumentListKind listKind = SaleQueryKind();
        const std::optional<QString> search = ListKeywordCondition(listKind.list.searchItems, mode, word);
        if (word.isEmpty())
            QCOMPARE(*search, u" 1=1"_s);
        // No condition: the search keeps the one it had.
        const QString where = DocumentListCondition(listKind, search.value_or(u"1=1"_s), period, state);
        if (period == u"全部"_s && state == 0)
            QCOMPARE(where, search.value_or(u"1=1"_s));
        MemTable rows;
        const PagedResult r = LoadPagedData(&rows, PagedMode::AllRowsCounted, listKind.list.from, listKind.list.fields,
                                            listKind.list.order, false, listKind.list.keyField, 1, where);
        QVERIFY(r.ok);
        QCOMPARE(Keys(rows), keys);
    }

    // ---- the window ------------------------------------------------------------------------

    void fromTheMainWindowByKeyboard()
    {
        PagedListHome home;
        PageSize = 30;
        AddDatedOrders();
        SetToday(MarchSunday);
        RegisterChildOpener(u"TFrm_SS_SaleQuery1"_s, [](QWidget *p) -> QWidget * { return new TFrm_SS_SaleQuery1(p); });
        RegisterSalesOpeners();
        TFrm_Main main;
        main.resize(1280, 860);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(Idle(&main));
        LogInSeller();

        main.RunCommand(u"B_Y_BillCxClick"_s);
        QMdiSubWindow *sub = main.FindChildWindow(SaleQueryCaption);
        QVERIFY(sub);
        QPointer<TFrm_SS_SaleQuery1> list = qobject_cast<TFrm_SS_SaleQuery1 *>(sub->widget());
        QVERIFY(list);
        QTRY_VERIFY(Idle(list));
        QVERIFY(WaitForAllWorkers(TestWaitMs));
        // Opening: 模糊查询 of eleven modes, 今日, every state, today's order and its lines.
        QCOMPARE(list->minimumSize(), QSize(0, 0));
        QCOMPARE(list->ComboBox1->currentIndex(), 0);
        QCOMPARE(list->ComboBox1->count(), 11);
        QCOMPARE(SelectedPeriodWord(list->TreeView1), u"今日"_s);
        QVERIFY(list->RadioButton1->isChecked());
        QCOMPARE(list->RadioButton2->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(Keys(list->FDM_Master1), QList<int>{9});
        QCOMPARE(list->CurrentBillId, 9);
        QTRY_COMPARE(Keys(list->FDM_Detail1, u"saledetailid"_s), (QList<int>{92, 91}));
        QVERIFY(list->LinesFollowFocus);
        QCOMPARE(TickedGridRows(list->cxGDBTV_M), QList<int>{0});

        // Enter on a period node loads it; the first order and its lines follow.
        ChooseListNode(list, u"本月"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{10, 9}));
        QTRY_COMPARE(Keys(list->FDM_Detail1, u"saledetailid"_s), QList<int>{101});
        Screenshot(&main, u"sales_query"_s);

        // Enter in the mode box moves to the word box, Enter there searches.
        SearchList(list, 1, u"XS009"_s);
        QCOMPARE(Keys(list->FDM_Master1), QList<int>{9});
        QTRY_COMPARE(Keys(list->FDM_Detail1, u"saledetailid"_s), (QList<int>{92, 91}));
        // A radio drops the search, though the word stays in its box.
        list->RadioButton3->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->Edit1->text(), u"XS009"_s);
        QCOMPARE(Keys(list->FDM_Master1), QList<int>{10});
        // F5 loads again with everything as it was.
        ExecData({u"UPDATE ss_sale SET billstate=1 WHERE saleid=9"_s});
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{10, 9}));

        // Enter on an order opens it: audited, so the read-only view; printed, so asked first.
        list->cxGDBTV_M->setFocusedSourceRow(1);
        QTRY_COMPARE(list->CurrentBillId, 9);
        int opened = 0;
        {
            QObject context;
            OnModal<TFrm_AA_ModalEdit1>(&context, [&](TFrm_AA_ModalEdit1 *w) {
                ++opened;
                QCOMPARE(w->BillId, 9);
                QCOMPARE(w->LockState, 1);
                QCOMPARE(w->windowTitle(), u"单据明细"_s);
                Press(Qt::Key_Escape);
            });
            list->cxGDBTV_M->treeView()->setFocus();
            Press(Qt::Key_Return);
            QCOMPARE(opened, 1);
            QCOMPARE(home.questions.value(0), ReprintQuestionText);
        }
        // A double click on the other order opens its view without a question.
        {
            QObject context;
            OnModal<TFrm_AA_ModalEdit1>(&context, [&](TFrm_AA_ModalEdit1 *w) {
                ++opened;
                QCOMPARE(w->BillId, 10);
                w->reject();
            });
            list->cxGDBTV_M->setFocusedSourceRow(0);
            const QRect cell = list->cxGDBTV_M->treeView()->visualRect(list->cxGDBTV_M->treeView()->currentIndex());
            QTest::mouseDClick(list->cxGDBTV_M->treeView()->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(opened, 2);
            QCOMPARE(home.questions.size(), 1);
        }

        // Esc closes the list and frees its tab; the keyboard is back in it after the editor.
        QTRY_VERIFY(Idle(list));
        QTRY_VERIFY(list->isActiveWindow());
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!main.FindChildWindow(SaleQueryCaption));
        QTRY_VERIFY(list.isNull());
    }

    void pagerAtItsEdges()
    {
        PagedListHome home;   // three orders a page
        AddDatedOrders();
        SetToday(MarchSunday);
        QPointer<TFrm_SS_SaleQuery1> list = ShowPagedList(new TFrm_SS_SaleQuery1);
        QVERIFY(list);
        ChooseListNode(list, u"全部"_s);
        QCOMPARE(PagerPanels(list->Pager), u"总记录：10 总页数：4 当前页：1"_s);
        QCOMPARE(PagerButtonStates(list->Pager), u"00111"_s);

        // 全部: one page of every order, all five buttons off.
        list->Pager->SpBtAll->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->FDM_Master1.recordCount(), 10);
        QCOMPARE(PagerPanels(list->Pager), u"总记录：10 总页数：1 当前页：1"_s);
        QCOMPARE(PagerButtonStates(list->Pager), u"00000"_s);
        // ... none when nothing matches.
        SearchList(list, 1, u"none"_s);
        list->Pager->SpBtAll->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(PagerPanels(list->Pager), u"总记录：0 总页数：0 当前页：1"_s);
        QCOMPARE(PagerButtonStates(list->Pager), u"00000"_s);
        QCOMPARE(list->FDM_Detail1.isActive(), false);

        // 下一页 on a list that shrank meanwhile: the page beyond the last loads, then the last
        // page is shown, never page 0.
        ChooseListNode(list, u"全部"_s);
        list->Pager->SpBtNext->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{7, 6, 5}));
        ExecData({u"DELETE FROM ss_sale WHERE saleid<=5"_s});
        list->Pager->SpBtNext->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(PagerPanels(list->Pager), u"总记录：5 总页数：2 当前页：2"_s);
        QCOMPARE(list->CurrentPage(), 2);
        QCOMPARE(PagerButtonStates(list->Pager), u"11001"_s);
        // A select that fails empties the grid and shows no rows (the failure is logged).
        ExecData({u"ALTER TABLE ss_sale RENAME TO ss_sale_away"_s});
        list->Refresh1->trigger();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->FDM_Master1.recordCount(), 0);
        QVERIFY(PagerPanels(list->Pager).startsWith(u"总记录：0 总页数：0"_s));
        ExecData({u"ALTER TABLE ss_sale_away RENAME TO ss_sale"_s});
        // Choosing 显示全部 drops the search and loads the first page at once.
        SearchList(list, 1, u"XS010"_s);
        QCOMPARE(Keys(list->FDM_Master1), QList<int>{10});
        list->ComboBox1->setFocus();
        Press(Qt::Key_End);
        QCOMPARE(list->ComboBox1->currentText(), ShowAllSearchItem);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{10, 9, 8}));
        // Every order gone while the last page shows: 上一页 ends on page 1 of none.
        list->Pager->SpBtLast->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->CurrentPage(), 2);
        ExecData({u"DELETE FROM ss_sale"_s});
        list->Pager->SpBtPrior->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->CurrentPage(), 1);
        QCOMPARE(list->FDM_Master1.recordCount(), 0);
        QCOMPARE(list->CurrentBillId, 0);
        list->close();
    }

    void lateLinesAreDropped()
    {
        PagedListHome home;
        PageSize = 30;
        AddDatedOrders();
        SetToday(MarchSunday);
        auto *list = new TFrm_SS_SaleQuery1;
        // The lines of order 10 come late, after the operator has moved on to order 9.
        auto gate = std::make_shared<QSemaphore>();
        auto loader = list->LinesLoader;
        list->LinesLoader = [gate, loader](MemTable *t, qint64 key) {
            if (key == 10)
                gate->acquire();
            return loader(t, key);
        };
        QPointer<TFrm_SS_SaleQuery1> guard = list;
        QVERIFY(ShowAndSettle(list));
        QTRY_VERIFY(Idle(list));
        list->TreeView1->setFocus();
        list->TreeView1->setCurrentItem(list->TreeView1->findItems(u"本月"_s, Qt::MatchExactly | Qt::MatchRecursive)
                                            .first());
        Press(Qt::Key_Return);
        // Order 10 is focused first and its load waits; the window stays usable.
        QTRY_COMPARE(list->CurrentBillId, 10);
        QTRY_VERIFY(list->isEnabled() && list->AID_Detail1->isVisible());
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_Down);
        QCOMPARE(list->CurrentBillId, 9);
        QTRY_COMPARE(Keys(list->FDM_Detail1, u"saledetailid"_s), (QList<int>{92, 91}));
        gate->release();
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QCOMPARE(Keys(list->FDM_Detail1, u"saledetailid"_s), (QList<int>{92, 91}));
        list->close();
    }

    void rowCommands()
    {
        PagedListHome home;
        PageSize = 30;
        AddDatedOrders();
        SetToday(MarchSunday);
        RegisterModalOpener(ChargeEditorClass, StubCharge::Make);
        QPointer<TFrm_SS_SaleQuery1> list = ShowPagedList(new TFrm_SS_SaleQuery1);
        QVERIFY(list);
        ChooseListNode(list, u"本月"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{10, 9}));

        // 修改单据 on the printed order: No opens nothing.
        list->cxGDBTV_M->setFocusedSourceRow(1);
        home.answers = {false};
        int opened = 0;
        {
            QObject context;
            OnModal<TFrm_AA_ModalEdit1>(&context, [&](TFrm_AA_ModalEdit1 *w) {
                ++opened;
                w->reject();
            });
            list->N8->trigger();
            QCOMPARE(home.questions, QStringList{ReprintQuestionText});
            QCOMPARE(opened, 0);
        }
        // An order the editor changed is read again into its row, which keeps its place.
        {
            QObject context;
            OnModal<TFrm_AA_ModalEdit1>(&context, [&](TFrm_AA_ModalEdit1 *w) {
                ++opened;
                QCOMPARE(w->LockState, 0);
                ExecData({u"UPDATE ss_sale SET m_remark='改过', billdate='2020-01-01' WHERE saleid=9"_s,
                          u"UPDATE ss_saledetail SET name='新名' WHERE saledetailid=92"_s});
                // The editor saved: the host reads its flag as it closes.
                w->editor()->Changed = true;
                w->reject();
            });
            home.answers = {true};
            list->N8->trigger();
            QCOMPARE(opened, 1);
        }
        QTRY_VERIFY(Idle(list));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{10, 9}));
        QCOMPARE(list->FDM_Master1.valueAt(1, u"m_remark"_s).toString(), u"改过"_s);
        QCOMPARE(list->FDM_Detail1.valueAt(0, u"name"_s).toString(), u"新名"_s);

        // 业务收款 on a pending or void order: audit first.
        QCOMPARE(list->FDM_Master1.asInt(u"billstate"_s), 0);
        list->SpBtPayAmt->click();
        QCOMPARE(home.infos.value(0), AuditFirstText);
        ExecData({u"UPDATE ss_sale SET billstate=2 WHERE saleid=10"_s});
        // On the audited one: the editor gets the focused row's key, and a save re-reads the row.
        list->cxGDBTV_M->setFocusedSourceRow(0);
        QTRY_COMPARE(list->CurrentBillId, 10);
        list->SpBtPayAmt->click();
        QTRY_VERIFY(Idle(list));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QCOMPARE(StubCharge::given.value(u"BillId"_s).toInt(), 10);
        QCOMPARE(StubCharge::given.value(u"BillKind"_s).toInt(), 0);
        QCOMPARE(StubCharge::given.value(u"OpenMode"_s).toInt(), 0);
        QCOMPARE(StubCharge::given.value(u"ChargeId"_s).toInt(), 0);
        QCOMPARE(list->FDM_Master1.asInt(u"billstate"_s), 2);
        list->SpBtPayAmt->click();
        QCOMPARE(home.infos.value(1), AuditFirstText);
        // Without the charge window yet, it says so.
        ExecData({u"UPDATE ss_sale SET billstate=1 WHERE saleid=10"_s});
        list->StartRowRefresh();
        QTRY_VERIFY(Idle(list));
        ClearWindowOpeners();
        list->SpBtPayAmt->click();
        QCOMPARE(home.infos.value(2), NotAvailableText);

        // 复制单据 without the new-order right leaves no copy waiting; with it the keys are set.
        LogInSeller(false, u"0101502"_s);
        list->N7->trigger();
        QCOMPARE(CopySourceHeaderId, 0);
        QCOMPARE(CopySourceLinesId, 0);
        LogInSeller(false, u"0101502-0101402"_s);
        list->N7->trigger();
        QCOMPARE(CopySourceHeaderId, 10);
        QCOMPARE(CopySourceLinesId, 10);
        CopySourceHeaderId = CopySourceLinesId = 0;

        // An empty list: the right refuses first, then the commands do nothing.
        SearchList(list, 1, u"none"_s);
        QCOMPARE(list->FDM_Master1.recordCount(), 0);
        const int infos = home.infos.size();
        list->SpBtPayAmt->click();
        QCOMPARE(home.infos.size(), infos + 1);
        QCOMPARE(home.infos.last(), RightRefusedText(u"业务收款"_s, u"新增"_s));
        LogInSeller();
        const int questions = home.questions.size();
        list->SpBtPayAmt->click();
        list->N8->trigger();
        list->N7->trigger();
        list->N9->trigger();
        QCOMPARE(home.infos.size(), infos + 1);
        QCOMPARE(home.questions.size(), questions);
        QCOMPARE(CopySourceHeaderId, 0);
        QCOMPARE(RunningWorkerCount(list), 0);
        list->close();
    }

    // Audit, void, delete and un-audit on ticked rows through the real state engine.
    void batchStateChanges()
    {
        PagedListHome home;
        PageSize = 30;
        AddDatedOrders();
        SetToday(MarchSunday);
        QPointer<TFrm_SS_SaleQuery1> list = ShowPagedList(new TFrm_SS_SaleQuery1);
        QVERIFY(list);
        ChooseListNode(list, u"全部"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
        const QString panels = PagerPanels(list->Pager);

        // Three ticked orders, the middle one audited already: the other two are audited and
        // re-read in place, the refused one is row 6 of the view.
        TickGridRows(list->cxGDBTV_M, {4, 5, 6});
        home.answers = {true};
        QString shown = FailedRecordsOf(list, [&] { list->SpBtPass->click(); }, u"sales_query_failed_records"_s);
        QCOMPARE(home.questions, QStringList{u"是否确定审核单据？"_s});
        QCOMPARE(shown, u"序号6：单据状态已改变或已删除！"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
        QCOMPARE(States(list->FDM_Master1), (QList<int>{1, 0, 2, 1, 1, 1, 1, 2, 0, 1}));
        QCOMPARE(StoredState(6), 1);
        QCOMPARE(StoredState(4), 1);
        QVERIFY(list->isEnabled());
        QVERIFY(!list->FDM_Master1.controlsDisabled());
        // The lines shown are the focused order's.
        QVERIFY(list->LinesFollowFocus);
        QCOMPARE(list->CurrentBillId, list->FocusedBillId());

        // An exception ends the batch after its line; the rows before it stay done.
        list->StateChanger = [](BillKind kind, BillOperation operation, int key) -> QString {
            if (key == 7)
                throw std::runtime_error("断开");
            return ChangeBillState(kind, operation, key);
        };
        TickGridRows(list->cxGDBTV_M, {0, 3, 4});
        home.answers = {true};
        shown = FailedRecordsOf(list, [&] { list->N11->trigger(); });
        QCOMPARE(home.questions.last(), u"是否确定反审核单据？"_s);
        QCOMPARE(shown, u"操作失败：断开！"_s);
        QCOMPARE(States(list->FDM_Master1), (QList<int>{1, 0, 2, 1, 0, 1, 1, 2, 0, 1}));
        QCOMPARE(StoredState(10), 1);
        QCOMPARE(StoredState(7), 1);
        QCOMPARE(StoredState(6), 0);
        list->StateChanger = [](BillKind kind, BillOperation operation, int key) {
            return ChangeBillState(kind, operation, key);
        };

        // Delete: the pending rows go without a reload, the counts stay; an audited one is refused.
        TickGridRows(list->cxGDBTV_M, {1, 4, 5});
        home.answers = {true};
        shown = FailedRecordsOf(list, [&] { list->SpBtDelete->click(); });
        QCOMPARE(home.questions.last(), u"是否确定删除？"_s);
        QCOMPARE(shown, u"序号6：单据已作废或已删除！"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{10, 8, 7, 5, 4, 3, 2, 1}));
        QCOMPARE(StoredState(9), -1);
        QCOMPARE(StoredState(6), -1);
        QCOMPARE(PagerPanels(list->Pager), panels);
        QVERIFY(list->LinesFollowFocus);
        const int focused = list->FocusedBillId();
        QVERIFY(focused > 0);
        QCOMPARE(list->CurrentBillId, focused);
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        MemTable lines;
        QVERIFY(LoadDocumentLines(list->ListKind, &lines, focused).ok);
        QCOMPARE(Keys(list->FDM_Detail1, u"saledetailid"_s), Keys(lines, u"saledetailid"_s));

        // A void under 待审核 stays listed, as 已作废; No to the question changes nothing.
        list->RadioButton2->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{2}));
        home.answers = {false};
        QCOMPARE(FailedRecordsOf(list, [&] { list->N1->trigger(); }), QString());
        QCOMPARE(StoredState(2), 0);
        home.answers = {true};
        QCOMPARE(FailedRecordsOf(list, [&] { list->N1->trigger(); }), QString());
        QCOMPARE(home.questions.last(), u"是否确定作废单据？"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{2}));
        QCOMPARE(States(list->FDM_Master1), (QList<int>{2}));
        // ... and 反作废 brings it back.
        home.answers = {true};
        QCOMPARE(FailedRecordsOf(list, [&] { list->N2->trigger(); }), QString());
        QCOMPARE(home.questions.last(), u"是否确定反作废单据？"_s);
        QCOMPARE(StoredState(2), 0);
        // Nothing ticked: no worker, no dialog.
        TickGridRows(list->cxGDBTV_M, {});
        home.answers = {true};
        QCOMPARE(FailedRecordsOf(list, [&] { list->SpBtPass->click(); }), QString());
        QCOMPARE(StoredState(2), 0);
        list->close();
    }

    // As an operator: the first row is ticked after a load, one Tab from the rows reaches 审核
    // and Space or Enter presses it; No keeps the order, Yes audits it as a click does; F5
    // then loads the page again with its counts.
    void auditFromTheKeyboard()
    {
        PagedListHome home;
        PageSize = 30;
        AddDatedOrders();
        SetToday(MarchSunday);
        QPointer<TFrm_SS_SaleQuery1> list = ShowPagedList(new TFrm_SS_SaleQuery1);
        QVERIFY(list);
        ChooseListNode(list, u"本月"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{10, 9}));
        list->cxGDBTV_M->setFocusedSourceRow(1);
        QTRY_COMPARE(list->CurrentBillId, 9);
        ExecData({u"UPDATE ss_sale SET billstate=0 WHERE saleid=10"_s});
        list->Refresh1->trigger();   // reload: the first row alone is ticked again
        QTRY_VERIFY(Idle(list));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QCOMPARE(TickedGridRows(list->cxGDBTV_M), QList<int>{0});
        QVERIFY(RowTexts(list->cxGDBTV_M, 0).contains(u"待审核"_s));
        const QString panels = PagerPanels(list->Pager);

        const auto pressAudit = [&](Qt::Key key) {
            list->cxGDBTV_M->treeView()->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), list->cxGDBTV_M->treeView());
            Press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), list->SpBtPass);
            Press(key);
            QTRY_VERIFY(Idle(list));
            QTRY_COMPARE(RunningWorkerCount(list), 0);
        };
        home.answers = {false};
        pressAudit(Qt::Key_Space);
        QCOMPARE(home.questions, QStringList{u"是否确定审核单据？"_s});
        QCOMPARE(StoredState(10), 0);
        QVERIFY(RowTexts(list->cxGDBTV_M, 0).contains(u"待审核"_s));
        home.answers = {true};
        pressAudit(Qt::Key_Return);
        QCOMPARE(home.questions.size(), 2);
        QCOMPARE(StoredState(10), 1);
        QCOMPARE(States(list->FDM_Master1), (QList<int>{1, 0}));
        QVERIFY(RowTexts(list->cxGDBTV_M, 0).contains(u"已审核"_s));
        QCOMPARE(StoredState(9), 0);

        // F5 loads the page again, counts and all.
        ExecData({u"DELETE FROM ss_sale WHERE saleid=9"_s});
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Keys(list->FDM_Master1), QList<int>{10});
        QVERIFY(PagerPanels(list->Pager) != panels);
        QVERIFY(PagerPanels(list->Pager).startsWith(u"总记录：1 "_s));
        list->close();
    }

    // Every batch command tests its right first, on an empty list too; then an empty list
    // asks nothing.
    void batchRightsRefuseFirst_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("name");
        QTest::newRow("void") << 0 << u"0101510"_s << u"作废"_s;
        QTest::newRow("unvoid") << 1 << u"0101511"_s << u"反作废"_s;
        QTest::newRow("delete") << 2 << u"0101505"_s << u"删除"_s;
        QTest::newRow("audit") << 3 << u"0101508"_s << u"审核"_s;
        QTest::newRow("unaudit") << 4 << u"0101509"_s << u"反审核"_s;
    }

    void batchRightsRefuseFirst()
    {
        QFETCH(int, operation);
        QFETCH(QString, right);
        QFETCH(QString, name);
        PagedListHome home;
        PageSize = 30;
        AddDatedOrders();
        SetToday(MarchSunday);
        QPointer<TFrm_SS_SaleQuery1> list = ShowPagedList(new TFrm_SS_SaleQuery1);
        QVERIFY(list);
        const auto command = [&] {
            switch (operation) {
            case 0: list->N1->trigger(); break;
            case 1: list->N2->trigger(); break;
            case 2: list->SpBtDelete->click(); break;
            case 3: list->SpBtPass->click(); break;
            default: list->N11->trigger(); break;
            }
        };
        // Every other batch right held, this one not: refused before the question.
        QStringList others{u"0101510"_s, u"0101511"_s, u"0101505"_s, u"0101508"_s, u"0101509"_s};
        others.removeOne(right);
        LogInSeller(false, others.join(u'-'));
        QCOMPARE(Keys(list->FDM_Master1), QList<int>{9});
        command();
        QCOMPARE(home.infos, QStringList{RightRefusedText(SaleQueryCaption, name)});
        QVERIFY(home.questions.isEmpty());
        SearchList(list, 1, u"none"_s);
        QCOMPARE(list->FDM_Master1.recordCount(), 0);
        command();
        QCOMPARE(home.infos.size(), 2);
        QCOMPARE(home.infos.last(), RightRefusedText(SaleQueryCaption, name));
        // With it, the empty list does nothing and asks nothing.
        LogInSeller(false, right);
        command();
        QCOMPARE(home.infos.size(), 2);
        QVERIFY(home.questions.isEmpty());
        QCOMPARE(RunningWorkerCount(list), 0);
        QCOMPARE(StoredState(9), 0);
        list->close();
    }

    // The ticked orders printed with the style chosen from the menu: together as one report,
    // or one print each from the last ticked.
    void printTickedOrders_data()
    {
        QTest::addColumn<bool>("together");
        QTest::newRow("one report") << true;
        QTest::newRow("one print each") << false;
    }

    void printTickedOrders()
    {
        QFETCH(bool, together);
        PagedListHome home;
        PageSize = 30;
        AddDatedOrders();
        SetToday(MarchSunday);
        PrintSelectedTogether = together;
        PreviewBeforePrint = false;
        // The shipped order style ("业务单", number 1) loses its default mark.
        ExecData({u"UPDATE pr_printcfg SET defaultstyle=0"_s});
        const int plain = AddPrintStyle(0, u"普通&样式"_s, false);
        const int standard = AddPrintStyle(0, u"标准"_s, true);
        AddPrintStyle(1, u"外协"_s, true);
        QPointer<TFrm_SS_SaleQuery1> list = ShowPagedList(new TFrm_SS_SaleQuery1);
        QVERIFY(list);
        ChooseListNode(list, u"全部"_s);
        OutputCapture capture;

        // Kind 0 only, the default style first, then by number; an ampersand is no hot key.
        TickGridRows(list->cxGDBTV_M, {1, 3, 5});   // orders 9 (printed once), 7 and 5
        const QStringList menu = PrintWithFirstStyle(list, together ? u"sales_query_print_menu"_s : QString());
        QCOMPARE(menu, (QStringList{u"DefaultName_%1=标准"_s.arg(standard), u"DefaultName_1=业务单"_s,
                                    u"DefaultName_%1=普通&&样式"_s.arg(plain)}));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->PrintStyleId, standard);
        if (together) {
            QCOMPARE(capture.kinds, QList<ReportOutputKind>{ReportOutputKind::Print});
            QCOMPARE(capture.numbers, (QList<QStringList>{{u"XS005"_s, u"XS007"_s, u"XS009"_s}}));
        } else {
            QCOMPARE(capture.kinds, QList<ReportOutputKind>(3, ReportOutputKind::Print));
            QCOMPARE(capture.numbers, (QList<QStringList>{{u"XS005"_s}, {u"XS007"_s}, {u"XS009"_s}}));
        }
        // Each count raised once, stored and in the list.
        QCOMPARE(Keys(list->FDM_Master1, u"printqty"_s), (QList<int>{0, 2, 0, 1, 0, 1, 0, 0, 0, 0}));
        QCOMPARE(DataScalar(u"SELECT group_concat(printqty,'') FROM (SELECT printqty FROM ss_sale ORDER BY saleid DESC)"_s)
                     .toString(),
                 u"0201010000"_s);

        // The menu is built again at each click; nothing ticked prints nothing.
        const int newer = AddPrintStyle(0, u"新样式"_s, false);
        TickGridRows(list->cxGDBTV_M, {});
        capture.kinds.clear();
        QCOMPARE(PrintWithFirstStyle(list).size(), 4);
        QVERIFY(list->PM_Print->findChild<QAction *>(u"DefaultName_%1"_s.arg(newer)));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QVERIFY(capture.kinds.isEmpty());
        QCOMPARE(DataScalar(u"SELECT sum(printqty) FROM ss_sale"_s).toInt(), 4);

        // Without the right: refused, no menu.
        LogInSeller(false, u"0101508"_s);
        delete list->PM_Print;
        list->PM_Print = nullptr;
        list->SpeedButton19->click();
        QCOMPARE(home.infos, QStringList{RightRefusedText(SaleQueryCaption, u"打印"_s)});
        QVERIFY(!list->PM_Print);
        list->close();
    }

    void columnSetOfEitherGrid()
    {
        PagedListHome home;
        PageSize = 30;
        AddDatedOrders();
        SetToday(MarchSunday);
        QPointer<TFrm_SS_SaleQuery1> list = ShowPagedList(new TFrm_SS_SaleQuery1);
        QVERIFY(list);
        ChooseListNode(list, u"本月"_s);
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        const QStringList orderCaptions = Captions(list->cxGDBTV_M);
        const QStringList lineCaptions = Captions(list->cxGDBTV_D1);
        QVERIFY(!orderCaptions.isEmpty() && !lineCaptions.isEmpty());
        RenameDefaultColumn(home, u"业务查询主项"_s, u"billcode"_s, u"单号甲"_s);
        RenameDefaultColumn(home, u"业务查询明细1"_s, u"name"_s, u"名称乙"_s);
        ExecData({u"UPDATE ss_sale SET m_remark='新' WHERE saleid=10"_s,
                  u"UPDATE ss_saledetail SET name='新名' WHERE saledetailid=101"_s});

        // The order grid alone: rebuilt and its page loaded again; the line grid as it was.
        auto changed = [this] {
            OnModal<TFrm_Clt_GridCfg>(this, [](TFrm_Clt_GridCfg *d) {
                d->Changed = true;
                d->reject();
            });
        };
        changed();
        list->N5->trigger();
        QTRY_VERIFY(Idle(list));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QVERIFY(Captions(list->cxGDBTV_M).contains(u"单号甲"_s));
        QCOMPARE(Captions(list->cxGDBTV_D1), lineCaptions);
        QCOMPARE(list->FDM_Master1.valueAt(0, u"m_remark"_s).toString(), u"新"_s);

        // The line grid alone: rebuilt and the lines loaded again; the page as it was.
        ExecData({u"UPDATE ss_sale SET m_remark='更新' WHERE saleid=10"_s});
        const QStringList rebuiltOrder = Captions(list->cxGDBTV_M);
        changed();
        list->MenuItem1->trigger();
        QTRY_VERIFY(Idle(list));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QVERIFY(Captions(list->cxGDBTV_D1).contains(u"名称乙"_s));
        QCOMPARE(Captions(list->cxGDBTV_M), rebuiltOrder);
        QCOMPARE(list->FDM_Master1.valueAt(0, u"m_remark"_s).toString(), u"新"_s);
        QCOMPARE(Keys(list->FDM_Detail1, u"saledetailid"_s), QList<int>{101});
        QCOMPARE(list->FDM_Detail1.valueAt(0, u"name"_s).toString(), u"新名"_s);
        list->close();
    }
};

QTEST_MAIN(TestSaleQuery)
#include "tst_salequery.moc"
