// The outsourcing-order list on the document-list frame: its search modes, the refusals that
// name it, the payment to the supplier, the audit marking the sales lines, printing with the
// outsourcing styles, and the window from the main window's command by the keyboard.
#include "DocumentListKit.h"
#include "PendingLinesFixture.h"

#include "outsourcing/OT_OutQuery1.h"
#include "frames/OrderHosts.h"
#include "sales/SS_SaleInfo1.h"
#include "shared/DatePeriods.h"
#include "shared/Rights.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

namespace {

const QDate Today(2026, 3, 8);

// Suppliers 601 and 602; orders 1 to 6 over two years in every state; order 6 (pending)
// takes the sales lines 11 and 16 of the pending-lines fixture.
void AddOutOrders()
{
    AddPendingLines();
    ExecData({
        u"INSERT INTO aa_company (companyid, tablecode, name, namecode, phone, customerflag, providerflag) VALUES "
        "(602, 'WX002', '丁制作', 'DZZ', '0755-1', 0, 1)"_s,
        u"INSERT INTO ot_out (outid, billcode, billdate, billstate, companyid, linkman, phone, adr, skfs_name, "
        "m_remark, factamt, printqty) VALUES "
        "(1, 'WX001', '2025-06-15', 1, 601, '赵', '139', '东路1号', '现金', '', 10, 0), "
        "(2, 'WX002', '2025-12-27', 0, 602, '钱', '138', '西路2号', '月结', 'O''Neil', 20, 0), "
        "(3, 'WX003', '2026-01-03', 2, 601, '孙', '137', '南路3号', '微信', '50%', 30, 0), "
        "(4, 'WX004', '2026-03-01', 1, 602, '李', '136', '北路4号', '转账', '', 40, 1), "
        "(5, 'WX005', '2026-03-07', 0, 601, '周', '135', '中路5号', '现金', '', 50, 0), "
        "(6, 'WX006', '2026-03-08', 0, 602, '吴', '134', '东路6号', '月结', '', 60, 0)"_s,
        u"INSERT INTO ot_outdetail (outdetailid, outid, goodsid, tablecode, qty, price, amt, referbilltype, "
        "referbillid, referbillcode) VALUES (1, 6, 21, 'CP21', 2, 5, 10, 1, 11, 'XS001'), "
        "(2, 6, 22, 'CP22', 5, 10, 50, 1, 16, 'XS002'), (3, 4, 21, 'CP21', 1, 40, 40, NULL, NULL, '')"_s,
    });
}

void SetToday(const QDate &day)
{
    Prompts::handlers().now = [day] { return QDateTime(day, QTime(10, 0)); };
}

QList<int> Keys(const MemTable &t, const QString &field = u"outid"_s)
{
    QList<int> keys;
    for (int r = 0; r < t.recordCount(); ++r)
        keys << t.valueAt(r, field).toInt();
    return keys;
}

int Stored(const QString &sql)
{
    const QVariant v = DataScalar(sql);
    return v.isValid() ? v.toInt() : -1;
}

// The items as the menu shows them (a run of separators shows as one).
QStringList MenuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() || texts.value(texts.size() - 1) != u"-"_s)
            texts << (a->isSeparator() ? u"-"_s : a->text());
    return texts;
}

} // namespace

class TestOutQuery : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        CurOperatorName = u"王开单"_s;
        CurRole = AdminRoleText;
        CurRights.clear();
        StubCharge::given.clear();
        StubCharge::answerSaved = true;
    }
    void cleanup()
    {
        PrintSelectedTogether = false;
        ClearWindowOpeners();
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    // The eleven modes over the order and its supplier; 4 and 8 are the list's own.
    void condition_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("keys");
        const QString all = u"全部"_s;
        QTest::newRow("supplier by initials") << u"按外协资料查询"_s << u"dzz"_s << all << 0 << QList<int>{6, 4, 2};
        QTest::newRow("supplier by name") << u"按外协资料查询"_s << u"丙外"_s << all << 0 << QList<int>{5, 3, 1};
        QTest::newRow("supplier by contact") << u"按外协资料查询"_s << u"孙"_s << all << 0 << QList<int>{3};
        QTest::newRow("supplier by address") << u"按外协资料查询"_s << u"东路"_s << all << 0 << QList<int>{6, 1};
        QTest::newRow("payment method") << u"按付款方式查询"_s << u"月结"_s << all << 0 << QList<int>{6, 2};
        QTest::newRow("payment method, pending this year") << u"按付款方式查询"_s << u"现金"_s << u"今年"_s << 1
                                                           << QList<int>{5};
        QTest::newRow("fuzzy: a quote") << u"模糊查询"_s << u"O'Neil"_s << all << 0 << QList<int>{2};
        QTest::newRow("fuzzy: percent as typed") << u"模糊查询"_s << u"50%"_s << all << 0 << QList<int>{3};
        QTest::newRow("today") << u"模糊查询"_s << u""_s << u"今日"_s << 0 << QList<int>{6};
        QTest::newRow("audited") << u"模糊查询"_s << u""_s << all << 2 << QList<int>{4, 1};
    }

    void condition()
    {
        QFETCH(QString, mode);
        QFETCH(QString, word);
        QFETCH(QString, period);
        QFETCH(int, state);
        QFETCH(QList<int>, keys);
        TestHome home;
        AddOutOrders();
        SetToday(Today);
        const DocumentListKind listKind = OutQueryKind();
        const QString where =
            DocumentListCondition(listKind, *ListKeywordCondition(listKind.list.searchItems, mode, word), period, state);
        MemTable rows;
        QVERIFY(LoadPagedData(&rows, PagedMode::AllRowsCounted, listKind.list.from, listKind.list.fields,
                              listKind.list.order, false, listKind.list.keyField, 1, where)
                    .ok);
        QCOMPARE(Keys(rows), keys);
    }

    // Opened from the main window's command, worked by the keyboard, closed by Esc.
    void fromTheMainWindowByKeyboard()
    {
        PagedListHome home;
        PageSize = 30;
        AddOutOrders();
        SetToday(Today);
        RegisterChildOpener(u"TFrm_OT_OutQuery1"_s, [](QWidget *p) -> QWidget * { return new TFrm_OT_OutQuery1(p); });
        RegisterSalesOpeners();
        TFrm_Main main;
        main.resize(1280, 860);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(Idle(&main));

        main.RunCommand(u"B_Y_BillHzTjClick"_s);
        QMdiSubWindow *sub = main.FindChildWindow(OutQueryCaption);
        QVERIFY(sub);
        QPointer<TFrm_OT_OutQuery1> list = qobject_cast<TFrm_OT_OutQuery1 *>(sub->widget());
        QVERIFY(list);
        QTRY_VERIFY(Idle(list));
        QVERIFY(WaitForAllWorkers(TestWaitMs));
        // Opening: 今日 in every state, the list's own texts, no copy.
        QCOMPARE(list->ComboBox1->count(), 11);
        QCOMPARE(list->ComboBox1->itemText(4), u"按外协资料查询"_s);
        QCOMPARE(list->ComboBox1->itemText(8), u"按付款方式查询"_s);
        QCOMPARE(list->SpBtPayAmt->text(), u"外协付款"_s);
        QCOMPARE(list->PageControl2->tabText(0), u"外协明细"_s);
        QVERIFY(!list->N7);
        QCOMPARE(MenuTexts(list->PopupMenu1),
                 (QStringList{u"刷新"_s, u"-"_s, u"反审核"_s, u"-"_s, u"作废"_s, u"反作废"_s, u"-"_s, u"修改单据"_s,
                              u"操作日志"_s, u"-"_s, u"表格列配置"_s}));
        QCOMPARE(SelectedPeriodWord(list->TreeView1), u"今日"_s);
        QCOMPARE(Keys(list->FDM_Master1), QList<int>{6});
        QTRY_COMPARE(Keys(list->FDM_Detail1, u"outdetailid"_s), (QList<int>{1, 2}));

        // The period tree walked with the arrow keys: 本月 (four down from 今日), then Enter.
        QTRY_VERIFY(list->isActiveWindow());
        list->TreeView1->setFocus();
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        QCOMPARE(SelectedPeriodWord(list->TreeView1), u"本月"_s);
        Press(Qt::Key_Return);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{6, 5, 4}));
        Screenshot(&main, u"out_query"_s);

        // Enter in the mode box moves to the word box, Enter there searches.
        // The search holds within the period.
        SearchList(list, 4, u"丁制"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{6, 4}));
        SearchList(list, 8, u"转账"_s);
        QCOMPARE(Keys(list->FDM_Master1), QList<int>{4});
        QTRY_COMPARE(Keys(list->FDM_Detail1, u"outdetailid"_s), QList<int>{3});
        // F5 loads again with everything as it was.
        ExecData({u"UPDATE ot_out SET skfs_name='转账' WHERE outid=5"_s});
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{5, 4}));

        // Esc closes the list and its tab.
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!main.FindChildWindow(OutQueryCaption));
        QTRY_VERIFY(list.isNull());
    }

    // Each command without its right is refused with the text that names this list (the
    // payment its own window), before anything else.
    void refusals_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        const auto refused = [](const QString &name) { return RightRefusedText(OutQueryCaption, name); };
        QTest::newRow("审核") << u"SpBtPass"_s << refused(u"审核"_s);
        QTest::newRow("反审核") << u"N11"_s << refused(u"反审核"_s);
        QTest::newRow("作废") << u"N1"_s << refused(u"作废"_s);
        QTest::newRow("反作废") << u"N2"_s << refused(u"反作废"_s);
        QTest::newRow("删除") << u"SpBtDelete"_s << refused(u"删除"_s);
        QTest::newRow("打印") << u"SpeedButton19"_s << refused(u"打印"_s);
        QTest::newRow("外协付款") << u"SpBtPayAmt"_s << RightRefusedText(u"业务付款"_s, u"新增"_s);
    }

    void refusals()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        PagedListHome home;
        PageSize = 30;
        AddOutOrders();
        SetToday(Today);
        QPointer<TFrm_OT_OutQuery1> list = ShowPagedList(new TFrm_OT_OutQuery1);
        QVERIFY(list);
        // The right of the sales list's command does not stand in for this one.
        CurRole = OtherRoleText;
        CurRights = u"0101508-0101505-0101507-0101510-0101803"_s;
        if (auto *button = list->findChild<QPushButton *>(command))
            button->click();
        else
            list->findChild<QAction *>(command)->trigger();
        QCOMPARE(home.infos, QStringList{message});
        QVERIFY(home.questions.isEmpty());
        QCOMPARE(Stored(u"SELECT billstate FROM ot_out WHERE outid=6"_s), 0);
        list->close();
    }

    // 外协付款: audit first; on an audited order the payment editor for that order, and the
    // row re-read after a save.
    void paymentToTheSupplier()
    {
        PagedListHome home;
        PageSize = 30;
        AddOutOrders();
        SetToday(Today);
        RegisterModalOpener(ChargeEditorClass, StubCharge::Make);
        QPointer<TFrm_OT_OutQuery1> list = ShowPagedList(new TFrm_OT_OutQuery1);
        QVERIFY(list);
        ChooseListNode(list, u"全部"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{6, 5, 4, 3, 2, 1}));
        // Pending, then void: audit first, nothing opened.
        list->SpBtPayAmt->click();
        list->cxGDBTV_M->setFocusedSourceRow(3);
        QTRY_COMPARE(list->CurrentBillId, 3);
        list->SpBtPayAmt->click();
        QCOMPARE(home.infos, (QStringList{AuditFirstText, AuditFirstText}));
        QVERIFY(StubCharge::given.isEmpty());
        // Audited: a payment against that order; the saved payment is read back into the row.
        list->cxGDBTV_M->setFocusedSourceRow(2);
        QTRY_COMPARE(list->CurrentBillId, 4);
        ExecData({u"UPDATE ot_out SET payamt=15, balance=25 WHERE outid=4"_s});
        list->SpBtPayAmt->click();
        QTRY_VERIFY(Idle(list));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QCOMPARE(StubCharge::given.value(u"BillId"_s).toInt(), 4);
        QCOMPARE(StubCharge::given.value(u"BillKind"_s).toInt(), 1);
        QCOMPARE(StubCharge::given.value(u"OpenMode"_s).toInt(), 0);
        QCOMPARE(StubCharge::given.value(u"ChargeId"_s).toInt(), 0);
        QCOMPARE(list->FDM_Master1.valueAt(2, u"payamt"_s).toDouble(), 15.0);
        QCOMPARE(list->FDM_Master1.valueAt(2, u"balance"_s).toDouble(), 25.0);
        QCOMPARE(home.infos.size(), 2);
        list->close();
    }

    // Auditing the ticked order through the state engine re-reads its row and marks the sales
    // lines it takes; un-auditing clears them again.
    void auditMarksTheSalesLines()
    {
        PagedListHome home;
        PageSize = 30;
        AddOutOrders();
        SetToday(Today);
        QPointer<TFrm_OT_OutQuery1> list = ShowPagedList(new TFrm_OT_OutQuery1);
        QVERIFY(list);
        QCOMPARE(Keys(list->FDM_Master1), QList<int>{6});
        QCOMPARE(TickedGridRows(list->cxGDBTV_M), QList<int>{0});
        home.answers = {true};
        QCOMPARE(FailedRecordsOf(list, [&] { list->SpBtPass->click(); }), QString());
        QCOMPARE(home.questions, QStringList{u"是否确定审核单据？"_s});
        QCOMPARE(Stored(u"SELECT billstate FROM ot_out WHERE outid=6"_s), 1);
        QCOMPARE(list->FDM_Master1.valueAt(0, u"billstate"_s).toInt(), 1);
        QVERIFY(RowTexts(list->cxGDBTV_M, 0).contains(u"已审核"_s));
        QCOMPARE(Stored(u"SELECT sum(ot_flag) FROM ss_saledetail WHERE saledetailid IN (11, 16)"_s), 2);
        QCOMPARE(Stored(u"SELECT sum(ot_flag) FROM ss_saledetail WHERE saledetailid IN (17, 18)"_s), 0);
        TickGridRows(list->cxGDBTV_M, {0});
        home.answers = {true};
        QCOMPARE(FailedRecordsOf(list, [&] { list->N11->trigger(); }), QString());
        QCOMPARE(list->FDM_Master1.valueAt(0, u"billstate"_s).toInt(), 0);
        QCOMPARE(Stored(u"SELECT sum(ot_flag) FROM ss_saledetail WHERE saledetailid IN (11, 16)"_s), 0);
        // A second audit refused (the order is audited already) is named by its row.
        TickGridRows(list->cxGDBTV_M, {0});
        home.answers = {true};
        QCOMPARE(FailedRecordsOf(list, [&] { list->SpBtPass->click(); }), QString());
        TickGridRows(list->cxGDBTV_M, {0});
        home.answers = {true};
        QCOMPARE(FailedRecordsOf(list, [&] { list->SpBtPass->click(); }), u"序号1："_s + BillAuditedOrDeletedText);
        list->close();
    }

    // The print menu offers the outsourcing styles only, default first; together the ticked
    // orders make one output.
    void printTickedOrders()
    {
        PagedListHome home;
        PageSize = 30;
        AddOutOrders();
        SetToday(Today);
        PrintSelectedTogether = true;
        PreviewBeforePrint = false;
        ExecData({u"UPDATE pr_printcfg SET defaultstyle=0"_s});
        const int plain = AddPrintStyle(1, u"普通"_s, false);
        const int standard = AddPrintStyle(1, u"标准"_s, true);
        AddPrintStyle(0, u"业务"_s, true);
        QPointer<TFrm_OT_OutQuery1> list = ShowPagedList(new TFrm_OT_OutQuery1);
        QVERIFY(list);
        ChooseListNode(list, u"全部"_s);
        OutputCapture capture;
        TickGridRows(list->cxGDBTV_M, {0, 2, 5});   // orders 6, 4 (printed once) and 1
        const QStringList menu = PrintWithFirstStyle(list);
        // The shipped outsourcing style is number 2.
        QCOMPARE(menu, (QStringList{u"DefaultName_%1=标准"_s.arg(standard), u"DefaultName_2=外协单"_s,
                                    u"DefaultName_%1=普通"_s.arg(plain)}));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(capture.kinds, QList<ReportOutputKind>{ReportOutputKind::Print});
        QCOMPARE(capture.numbers, (QList<QStringList>{{u"WX001"_s, u"WX004"_s, u"WX006"_s}}));
        QCOMPARE(Keys(list->FDM_Master1, u"printqty"_s), (QList<int>{1, 0, 2, 0, 0, 1}));
        list->close();
    }
};

QTEST_MAIN(TestOutQuery)
#include "tst_outquery.moc"
