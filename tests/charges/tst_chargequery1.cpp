// The orders with an open balance, both sides: the condition (balance, state, period, search)
// against a fixture with a settled order and rounding edges, both windows opened from the main
// window and driven by the keyboard, their rights, the receipt that re-reads its row, and the
// read-only order view.
#include "ChargeListKit.h"

#include "charges/AC_ChargeQuery1.h"
#include "documents/BillState.h"
#include "frames/OrderHosts.h"
#include "shared/DataAccess.h"
#include "shared/DatePeriods.h"
#include "shared/Rights.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Sales orders 1 to 8 and outsourcing orders 31 to 33 in every state and balance that
// matters; order 6 (100.30) settled by two receipts of 100 and 0.30 audited by the engine.
void AddOpenOrders()
{
    ExecData({
        u"INSERT INTO aa_company (companyid, name, namecode, customerflag, providerflag) VALUES "
        "(501, '甲广告公司', 'JGG', 1, 0), (502, '乙印务', 'YYW', 1, 0), (503, '丙外协厂', 'BWX', 0, 1)"_s,
        u"INSERT INTO ss_sale (saleid, billcode, billdate, billstate, companyid, op_name, linkman, phone, adr, "
        "m_remark, factamt, payamt, balance) VALUES "
        "(1, 'XS001', '2026-03-07', 1, 501, '王开单', '赵', '', '', 'O''Neil', 100, 105, -5), "
        "(2, 'XS002', '2026-03-06', 1, 502, '李开单', '钱', '', '', '50%', 10, 9.999999, 0.000001), "
        "(3, 'XS003', '2026-03-07', 1, 501, '王开单', '孙', '', '', '', 10, 10, 0), "
        "(4, 'XS004', '2026-03-07', 0, 501, '王开单', '李', '', '', '', 100, 0, 100), "
        "(5, 'XS005', '2026-03-07', 2, 501, '王开单', '周', '', '', '', 100, 0, 100), "
        "(6, 'XS006', '2026-02-10', 1, 502, '王开单', '吴', '', '', '', 100.3, 0, 100.3), "
        "(7, 'XS007', '2025-12-20', 1, 501, '王开单', '郑', '', '湖滨路', 'a_b', 30, 0, 30), "
        "(8, 'XS008', '2026-03-02', 1, 502, '王开单', '冯', '13900', '', '5000', 20, 0, 20)"_s,
        u"INSERT INTO ot_out (outid, billcode, billdate, billstate, companyid, op_name, m_remark, factamt, payamt, "
        "balance) VALUES "
        "(31, 'WX031', '2026-03-07', 1, 503, '王开单', '', 80, 0, 80), "
        "(32, 'WX032', '2026-03-07', 1, 503, '王开单', '', 80, 80, 0), "
        "(33, 'WX033', '2026-01-15', 0, 503, '王开单', '', 80, 0, 80)"_s,
        u"INSERT INTO ac_charge (chargeid, billcode, billdate, billtype, referbilltype, referbillid, referbillcode, "
        "companyid, s_amt) VALUES (61, 'SK061', '2026-03-01', 0, 2, 6, 'XS006', 502, 100), "
        "(62, 'SK062', '2026-03-02', 0, 2, 6, 'XS006', 502, 0.3)"_s,
    });
    QCOMPARE(ChangeBillState(BillKind::Charge, BillOperation::Audit, 61), QString());
    QCOMPARE(ChangeBillState(BillKind::Charge, BillOperation::Audit, 62), QString());
}

QList<int> SaleKeys(TFrm_AC_ChargeQuery1 *list)
{
    return ColumnKeys(list->FDM_Master1, list->ListKind.list.keyField);
}

// A receipt editor as the charge folder registers it: remembers its properties, then takes
// `amount` against the order and audits it through the engine (as its audit box does).
struct StubReceipt {
    static inline QVariantMap given;
    static inline double amount = 0;
    static inline bool saved = true;
    static QDialog *Make(QWidget *parent)
    {
        auto *d = new QDialog(parent);
        QTimer::singleShot(0, d, [d] {
            for (const char *p : {"ChargeId", "BillId", "BillKind", "OpenMode"})
                given.insert(QLatin1String(p), d->property(p));
            if (saved && amount != 0) {
                const int order = d->property("BillId").toInt();
                ExecData({u"INSERT INTO ac_charge (chargeid, billcode, billdate, billtype, referbilltype, "
                          "referbillid, companyid, s_amt) VALUES (90, 'SK090', '2026-03-07', 0, 2, %1, 501, %2)"_s.arg(order)
                              .arg(amount)});
                QCOMPARE(ChangeBillState(BillKind::Charge, BillOperation::Audit, 90), QString());
            }
            d->setProperty("Saved", saved);
            d->accept();
        });
        return d;
    }
};

const QString Refusal = u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->%1中添加【%2】权限！"_s;

} // namespace

class TestChargeQuery1 : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        LogInCharges();
        ChargeQueryKind = 0;
        StubReceipt::given.clear();
        StubReceipt::amount = 0;
        StubReceipt::saved = true;
    }
    void cleanup()
    {
        ChargeQueryKind = 0;
        ClearWindowOpeners();
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    void condition_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QList<int>>("keys");
        const QString fuzzy = u"模糊查询"_s, all = u"全部"_s;
        // Overpaid and a millionth open are listed; settled (also 100.30 paid as 100 and 0.30),
        // pending and void orders are not; the root adds no date condition.
        QTest::newRow("root") << 0 << fuzzy << "" << all << QList<int>{8, 7, 2, 1};
        QTest::newRow("today") << 0 << fuzzy << "" << u"今日"_s << QList<int>{1};
        QTest::newRow("yesterday") << 0 << fuzzy << "" << u"昨日"_s << QList<int>{2};
        QTest::newRow("this month") << 0 << fuzzy << "" << u"本月"_s << QList<int>{8, 2, 1};
        QTest::newRow("this year") << 0 << fuzzy << "" << u"今年"_s << QList<int>{8, 2, 1};
        QTest::newRow("last year") << 0 << fuzzy << "" << u"去年"_s << QList<int>{7};
        // The seven modes, words found as typed.
        QTest::newRow("fuzzy: quote") << 0 << fuzzy << "O'Neil" << all << QList<int>{1};
        QTest::newRow("fuzzy: customer") << 0 << fuzzy << "甲广告" << all << QList<int>{7, 1};
        QTest::newRow("fuzzy: phone") << 0 << fuzzy << "139" << all << QList<int>{8};
        QTest::newRow("number") << 0 << u"按单据编号查询"_s << "XS00" << all << QList<int>{8, 7, 2, 1};
        QTest::newRow("number of a settled order") << 0 << u"按单据编号查询"_s << "XS006" << all << QList<int>{};
        QTest::newRow("date") << 0 << u"按开单日期查询"_s << "2026-03-0" << all << QList<int>{8, 2, 1};
        QTest::newRow("issuer") << 0 << u"按开单人查询"_s << "李" << all << QList<int>{2};
        QTest::newRow("customer by initials") << 0 << u"按客户资料查询"_s << "YYW" << all << QList<int>{8, 2};
        QTest::newRow("customer by address") << 0 << u"按客户资料查询"_s << "湖滨" << all << QList<int>{7};
        QTest::newRow("remark: percent") << 0 << u"按单据备注查询"_s << "50%" << all << QList<int>{2};
        QTest::newRow("remark: underscore") << 0 << u"按单据备注查询"_s << "a_b" << all << QList<int>{7};
        QTest::newRow("word and period") << 0 << u"按单据备注查询"_s << "a_b" << u"今年"_s << QList<int>{};
        QTest::newRow("empty word, any mode") << 0 << u"按开单人查询"_s << "" << all << QList<int>{8, 7, 2, 1};
        QTest::newRow("show all with a word") << 0 << ShowAllSearchItem << "XS001" << all << QList<int>{8, 7, 2, 1};
        // The outsourcing side: its table, key and supplier.
        QTest::newRow("out: root") << 1 << fuzzy << "" << all << QList<int>{31};
        QTest::newRow("out: supplier") << 1 << fuzzy << "丙外协" << u"今日"_s << QList<int>{31};
        QTest::newRow("out: last year") << 1 << fuzzy << "" << u"去年"_s << QList<int>{};
    }

    void condition()
    {
        QFETCH(int, side);
        QFETCH(QString, mode);
        QFETCH(QString, word);
        QFETCH(QString, period);
        QFETCH(QList<int>, keys);
        TestHome home;
        SetChargeListToday();
        AddOpenOrders();
        // The settled order holds exactly 0, so the plain test drops it.
        QCOMPARE(DataScalar(u"SELECT balance FROM ss_sale WHERE saleid=6"_s).toDouble(), 0.0);
        QCOMPARE(DataScalar(u"SELECT count(*) FROM ss_sale WHERE saleid=6 AND balance=0"_s).toInt(), 1);
        const DocumentListKind listKind = ChargeQuery1Kind(side);
        const std::optional<QString> search = ListKeywordCondition(listKind.list.searchItems, mode, word);
        QCOMPARE(search.has_value(), mode != ShowAllSearchItem || word.isEmpty());
        const QString where = DocumentListCondition(listKind, search.value_or(u"1=1"_s), period, 0);
        if (period == u"全部"_s)
            QCOMPARE(where, search.value_or(u"1=1"_s) + u" and balance<>0 and billstate=1"_s);
        MemTable rows;
        const PagedResult r = LoadPagedData(&rows, PagedMode::AllRowsCounted, listKind.list.from,
                                            listKind.list.fields, listKind.list.order, false,
                                            listKind.list.keyField, 1, where);
        QVERIFY(r.ok);
        QCOMPARE(ColumnKeys(rows, listKind.list.keyField), keys);
    }

    // Opened from the main window, either side starts with the keys in its list: Down takes the
    // first order at once.
    void opensWithTheFocusOnItsList_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::newRow("业务收款") << u"dxBarLargeButton2Click"_s << u"业务收款"_s;
        QTest::newRow("外协付款") << u"dxBarLargeButton4Click"_s << u"外协付款"_s;
    }
    void opensWithTheFocusOnItsList()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        PagedListHome home;
        SetChargeListToday();
        AddOpenOrders();
        RegisterChildOpener(ChargeQuery1Class, [](QWidget *p) -> QWidget * { return new TFrm_AC_ChargeQuery1(p); });
        TFrm_Main main;
        main.resize(1280, 860);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(Idle(&main));
        LogInCharges();
        main.RunCommand(command);
        QMdiSubWindow *sub = main.FindChildWindow(caption);
        QVERIFY(sub);
        auto *list = qobject_cast<TFrm_AC_ChargeQuery1 *>(sub->widget());
        QVERIFY(list);
        QTRY_VERIFY(Idle(list) && list->cxGDBTV_M->dataRowCount() > 0);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(list->cxGDBTV_M->treeView()));
        Press(Qt::Key_Down);
        QCOMPARE(list->cxGDBTV_M->focusedSourceRow(), 0);
    }

    // Both sides from the main window at once, each with its own side; an operator who may open
    // the lists but not take money; the keyboard through tree, search, F5 and Esc.
    void bothSidesFromTheMainWindow()
    {
        PagedListHome home;
        PageSize = 30;
        SetChargeListToday();
        AddOpenOrders();
        RegisterChildOpener(ChargeQuery1Class, [](QWidget *p) -> QWidget * { return new TFrm_AC_ChargeQuery1(p); });
        RegisterModalOpener(ChargeEditorClass, StubReceipt::Make);
        TFrm_Main main;
        main.resize(1280, 860);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(Idle(&main));
        LogInCharges(false, u"0101802-0101902"_s);

        main.RunCommand(u"dxBarLargeButton2Click"_s);
        main.RunCommand(u"dxBarLargeButton4Click"_s);
        QVERIFY(WaitForAllWorkers(TestWaitMs));
        QMdiSubWindow *salesSub = main.FindChildWindow(u"业务收款"_s);
        QMdiSubWindow *outSub = main.FindChildWindow(u"外协付款"_s);
        QVERIFY(salesSub && outSub);
        QPointer<TFrm_AC_ChargeQuery1> sales = qobject_cast<TFrm_AC_ChargeQuery1 *>(salesSub->widget());
        QPointer<TFrm_AC_ChargeQuery1> out = qobject_cast<TFrm_AC_ChargeQuery1 *>(outSub->widget());
        QVERIFY(sales && out);
        QTRY_VERIFY(Idle(sales) && Idle(out));
        // Each keeps its side though the global moved on.
        QCOMPARE(ChargeQueryKind, 1);
        QCOMPARE(sales->QueryKind, 0);
        QCOMPARE(out->QueryKind, 1);
        QCOMPARE(sales->windowTitle(), u"业务收款"_s);
        QCOMPARE(out->windowTitle(), u"外协付款"_s);
        QCOMPARE(sales->SpBtPayAmt->text(), u"业务收款"_s);
        QCOMPARE(out->SpBtPayAmt->text(), u"外协付款"_s);
        QCOMPARE(sales->ListKind.list.gridName, u"业务收款主项"_s);
        QCOMPARE(out->ListKind.list.gridName, u"外协付款主项"_s);
        // Opening: 今日, seven modes, no state radios, line grid, batch or print; the frame's
        // minimum size is not enforced.
        QCOMPARE(SelectedPeriodWord(sales->TreeView1), u"今日"_s);
        QCOMPARE(sales->ComboBox1->count(), 7);
        QCOMPARE(sales->ComboBox1->currentIndex(), 0);
        QCOMPARE(SaleKeys(sales), QList<int>{1});
        QCOMPARE(SaleKeys(out), QList<int>{31});
        QVERIFY(sales->StateButtons.isEmpty() && sales->FilterButtons.isEmpty());
        QVERIFY(!sales->cxGDBTV_D1 && !sales->SpBtPass && !sales->SpeedButton19 && !sales->SpBtDelete);
        QCOMPARE(sales->minimumSize(), QSize(0, 0));
        QStringList menu;
        for (QAction *a : sales->PopupMenu1->actions())
            if (!a->isSeparator())
                menu << a->text();
        QCOMPARE(menu, (QStringList{u"刷新"_s, u"业务明细"_s, u"导出数据"_s, u"表格列配置"_s}));
        // The grid's footer sums the balance and the first column reads "合计".
        QVERIFY(sales->cxGDBTV_M->isFooterVisible());
        QCOMPARE(sales->cxGDBTV_M->footerText(u"billcode"_s), u"合计"_s);

        // Browsing is allowed; taking money and exporting are refused, each with its side's text.
        sales->SpBtPayAmt->click();
        out->SpBtPayAmt->click();
        sales->TPagedMasterList::N8->trigger();
        out->TPagedMasterList::N8->trigger();
        QCOMPARE(home.infos, (QStringList{Refusal.arg(u"业务收款"_s, u"新增"_s), Refusal.arg(u"业务付款"_s, u"新增"_s),
                                          Refusal.arg(u"业务收款"_s, u"导出"_s), Refusal.arg(u"业务付款"_s, u"导出"_s)}));
        QVERIFY(StubReceipt::given.isEmpty());

        // The keyboard in the sales side: the tree walked by the arrow keys loads each period.
        main.MdiArea->setActiveSubWindow(salesSub);
        QTRY_VERIFY(sales->isActiveWindow());
        sales->TreeView1->setFocus();
        Press(Qt::Key_Down);
        QTRY_COMPARE(SelectedPeriodWord(sales->TreeView1), u"昨日"_s);
        QTRY_COMPARE(SaleKeys(sales), QList<int>{2});
        QTRY_VERIFY(Idle(sales));
        Press(Qt::Key_Up);
        Press(Qt::Key_Up);
        QTRY_COMPARE(SelectedPeriodWord(sales->TreeView1), u"全部"_s);
        QTRY_COMPARE(SaleKeys(sales), (QList<int>{8, 7, 2, 1}));
        QTRY_VERIFY(Idle(sales));
        // Enter in the mode box moves to the word box, Enter there searches.
        SearchList(sales, 4, u"YYW"_s);
        QCOMPARE(SaleKeys(sales), (QList<int>{8, 2}));
        // 显示全部 with a word typed: 查询 does not load.
        sales->ComboBox1->setCurrentIndex(6);
        sales->Edit1->setFocus();
        Press(Qt::Key_Return);
        QCOMPARE(RunningWorkerCount(sales), 0);
        QCOMPARE(SaleKeys(sales), (QList<int>{8, 2}));
        // F5 loads again: the order paid elsewhere is gone.
        ExecData({u"UPDATE ss_sale SET balance=0, payamt=20 WHERE saleid=8"_s});
        sales->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(sales));
        QCOMPARE(SaleKeys(sales), QList<int>{2});
        // Esc closes the side's tab only.
        sales->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY(sales.isNull());
        QVERIFY(!main.FindChildWindow(u"业务收款"_s));
        QVERIFY(main.FindChildWindow(u"外协付款"_s));
        out->SpBtClose->click();   // 退出 closes
        QTRY_VERIFY(out.isNull());
    }

    // A receipt saved and audited in the editor: the row re-read in place (zero balance
    // included), the first row then focused and ticked; a page load leaves focus and ticks.
    void receiptRefreshesTheRow()
    {
        PagedListHome home;
        PageSize = 30;
        SetChargeListToday();
        AddOpenOrders();
        RegisterModalOpener(ChargeEditorClass, StubReceipt::Make);
        QPointer<TFrm_AC_ChargeQuery1> list = ShowPagedList(new TFrm_AC_ChargeQuery1);
        QVERIFY(list);
        // The opening page of today: nothing ticked, as after every page load.
        QCOMPARE(SaleKeys(list), QList<int>{1});
        QCOMPARE(TickedGridRows(list->cxGDBTV_M), QList<int>{});
        ChooseListNode(list, u"全部"_s);
        QCOMPARE(SaleKeys(list), (QList<int>{8, 7, 2, 1}));
        QCOMPARE(TickedGridRows(list->cxGDBTV_M), QList<int>{});
        const QString panels = PagerPanels(list->Pager);

        // Order 7 paid in full.
        list->cxGDBTV_M->setFocusedSourceRow(1);
        TickGridRows(list->cxGDBTV_M, {2, 3});
        StubReceipt::amount = 30;
        list->SpBtPayAmt->click();
        QTRY_VERIFY(Idle(list));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QCOMPARE(StubReceipt::given, (QVariantMap{{u"ChargeId"_s, 0}, {u"BillId"_s, 7}, {u"BillKind"_s, 0},
                                                  {u"OpenMode"_s, 0}}));
        QCOMPARE(SaleKeys(list), (QList<int>{8, 7, 2, 1}));
        QCOMPARE(list->FDM_Master1.valueAt(1, u"balance"_s).toDouble(), 0.0);
        QCOMPARE(TickedGridRows(list->cxGDBTV_M), QList<int>{0});
        QCOMPARE(list->cxGDBTV_M->focusedSourceRow(), 0);
        QCOMPARE(PagerPanels(list->Pager), panels);
        list->resize(1280, 320);
        Screenshot(list, u"charge_query1_refreshed"_s);

        // A page load: the settled order is gone, the ticks and focus are the operator's.
        TickGridRows(list->cxGDBTV_M, {});
        list->Refresh1->trigger();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(SaleKeys(list), (QList<int>{8, 2, 1}));
        QCOMPARE(TickedGridRows(list->cxGDBTV_M), QList<int>{});

        // Not saved: nothing re-read, no worker.
        StubReceipt::saved = false;
        StubReceipt::given.clear();
        list->cxGDBTV_M->setFocusedSourceRow(2);
        list->SpBtPayAmt->click();
        QCOMPARE(StubReceipt::given.value(u"BillId"_s).toInt(), 1);
        QCOMPARE(RunningWorkerCount(list), 0);
        list->close();
    }

    // 业务明细 (and a double click) shows the order read-only and re-reads nothing; an empty
    // list opens nothing.
    void orderViewAndEmptyList()
    {
        PagedListHome home;
        PageSize = 30;
        SetChargeListToday();
        AddOpenOrders();
        ChargeQueryKind = 1;
        RegisterModalOpener(ChargeEditorClass, StubReceipt::Make);
        QPointer<TFrm_AC_ChargeQuery1> list = ShowPagedList(new TFrm_AC_ChargeQuery1);
        QVERIFY(list);
        ChargeQueryKind = 0;
        QCOMPARE(SaleKeys(list), QList<int>{31});
        int opened = 0;
        {
            QObject context;
            OnModal<TFrm_AA_ModalEdit1>(&context, [&](TFrm_AA_ModalEdit1 *w) {
                ++opened;
                QCOMPARE(w->BillId, 31);
                QCOMPARE(w->BillKind, 1);
                QCOMPARE(w->LockState, 1);
                w->reject();
            });
            list->cxGDBTV_M->setFocusedSourceRow(0);
            list->N8->trigger();
            QCOMPARE(opened, 1);
            QCOMPARE(RunningWorkerCount(list), 0);
        }
        // Nothing matches: the commands on a row do nothing.
        QTRY_VERIFY(list->isActiveWindow());
        SearchList(list, 1, u"none"_s);
        QCOMPARE(list->FDM_Master1.recordCount(), 0);
        list->SpBtPayAmt->click();
        list->N8->trigger();
        QVERIFY(StubReceipt::given.isEmpty());
        QVERIFY(home.infos.isEmpty());
        QCOMPARE(opened, 1);
        list->close();
    }
};

QTEST_MAIN(TestChargeQuery1)
#include "tst_chargequery1.moc"
