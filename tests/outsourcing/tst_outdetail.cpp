// The pending-lines picker over an outsourcing line table that computes its lines when they
// are posted: which sales lines wait, the search, the transfer of the ticked lines (their
// fields, prices and references, a failed price look-up, a host that refuses a line), the
// window by the keyboard, and the audit of an outsourcing order taking its lines out.
#include "PagedListKit.h"
#include "PendingLinesFixture.h"

#include "documents/BillState.h"
#include "outsourcing/OT_OutDetail1.h"
#include "partners/Clt_GoodsSel1.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/ErrorLog.h"
#include "shell/ChildWindow.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeView>

namespace {

// The host holds sales line 17 already (a line appended by an earlier pick, not saved).
void HoldLine(MemTable &host, int saleLine)
{
    QVERIFY(host.append());
    host.setValue("tablecode", u"CP21"_s);
    host.setValue("referbilltype", 1);
    host.setValue("referbillid", saleLine);
    QVERIFY(host.post());
}

// The plan of a statement on the business database, its detail lines joined.
QString QueryPlan(const TestHome &home, const QString &sql)
{
    QString plan;
    const QString name = u"query-plan"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(home.file(DataDbFileName()));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(u"EXPLAIN QUERY PLAN "_s + sql))
                while (q.next())
                    plan += q.value(3).toString() + u'\n';
        }
    }
    QSqlDatabase::removeDatabase(name);
    return plan;
}

} // namespace

class TestOutDetail : public QObject
{
    Q_OBJECT

    std::unique_ptr<PagedListHome> home;
    std::unique_ptr<OutLineHost> host;
    QPointer<TFrm_OT_OutDetail1> picker;

    TFrm_OT_OutDetail1 *Open()
    {
        picker = new TFrm_OT_OutDetail1;
        picker->CompanyId = PendingSupplierId;
        picker->HostTable = &host->table;
        return ShowPagedList(picker.data());
    }

    QList<int> Keys() { return GridKeys(picker->cxGDBTV_M, u"saledetailid"_s); }

    // What "确定" shows in the failed-records dialog, empty when it shows none.
    QString ConfirmAnswering()
    {
        QString shown;
        QObject context;
        OnModal<TFrm_Clt_ShowBillInfo>(&context, [&](TFrm_Clt_ShowBillInfo *dialog) {
            shown = dialog->Memo1->toPlainText();
            dialog->close();
        });
        picker->SpeedButton3->click();
        return shown;
    }

private slots:
    void init()
    {
        home = std::make_unique<PagedListHome>();
        PageSize = 30;
        AmountDecimals = 2;
        AreaDecimals = 2;
        AddPendingLines();
        host = std::make_unique<OutLineHost>();
    }

    void cleanup()
    {
        const bool workersEnded = FreeListAfterWorkers(picker);
        host.reset();
        home.reset();
        QVERIFY(workersEnded);
    }

    // One sales line for each reason to be left out, beside lines of two customers.
    void whichLinesWait_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("listed");
        QTest::newRow("customer 甲") << 11 << true;
        QTest::newRow("held by an audited outsourcing order") << 12 << false;
        QTest::newRow("made in the shop") << 13 << false;
        QTest::newRow("order pending") << 14 << false;
        QTest::newRow("order void") << 15 << false;
        QTest::newRow("customer 乙") << 16 << true;
        QTest::newRow("already in the host table") << 17 << false;
        QTest::newRow("customer 乙, another") << 18 << true;
    }

    void whichLinesWait()
    {
        QFETCH(int, line);
        QFETCH(bool, listed);
        HoldLine(host->table, 17);
        QVERIFY(Open());
        QCOMPARE(Keys().contains(line), listed);
        QCOMPARE(Keys(), (QList<int>{11, 16, 18}));
    }

    // The count and the pages read the pending lines through the partial index.
    void thePageReadsThePartialIndex()
    {
        const QString where = BuildPendingLineCondition(u" 1=1"_s, {17});
        const PagedStatements st = BuildPagedStatements(PagedMode::OnePage, PendingLineSelectFrom,
                                                        PendingLineSelectFields, u"saledetailid asc"_s, false,
                                                        u"saledetailid"_s, 1, where, 30, 3);
        QVERIFY(QueryPlan(*home, st.count).contains(u"ix_ss_saledetail_pending"_s));
        QVERIFY(QueryPlan(*home, st.page).contains(u"ix_ss_saledetail_pending"_s));
        // No line held: no key list in the condition.
        QCOMPARE(BuildPendingLineCondition(u"1=1"_s, {}), u"1=1 and a.ot_flag=0 and a.myprocessflag=1 and b.billstate=1"_s);
    }

    // A row is the line's own columns with its order's number and state, the unit and the
    // customer; oldest line first; the pager, the menu and the size of the window.
    void theRowsAndTheWindow()
    {
        // The order's digit columns are the order's: the row shows the line's.
        ExecData({u"UPDATE ss_sale SET f1='9' WHERE saleid=1"_s, u"UPDATE ss_saledetail SET f1='4' WHERE saledetailid=11"_s});
        PageSize = 2;
        QVERIFY(Open());
        QCOMPARE(picker->windowTitle(), PendingLinesCaption);
        QCOMPARE(Keys(), (QList<int>{11, 16}));
        const MemTable &t = picker->FDM_Master1;
        QCOMPARE(t.valueAt(0, u"f1"_s).toString(), u"4"_s);
        QCOMPARE(t.valueAt(0, u"saleid"_s).toInt(), 1);
        QCOMPARE(t.valueAt(0, u"billcode"_s).toString(), u"XS001"_s);
        QCOMPARE(t.valueAt(0, u"billstate"_s).toInt(), 1);
        QCOMPARE(t.valueAt(0, u"by_companyname"_s).toString(), u"甲广告公司"_s);
        QCOMPARE(t.valueAt(1, u"by_goodsunit"_s).toString(), u"张"_s);
        QCOMPARE(t.valueAt(1, u"by_calcformula"_s).toString(), u"数量*单价"_s);
        QCOMPARE(TickedGridRows(picker->cxGDBTV_M), QList<int>{0});
        QCOMPARE(Focused(), picker->cxGDBTV_M->treeView());
        QCOMPARE(PagerPanels(picker->Pager), u"总记录：4 总页数：2 当前页：1"_s);
        picker->Pager->SpBtLast->click();
        QTRY_VERIFY(Idle(picker));
        QCOMPARE(Keys(), (QList<int>{17, 18}));
        picker->Pager->SpBtAll->click();
        QTRY_VERIFY(Idle(picker));
        QCOMPARE(Keys(), (QList<int>{11, 16, 17, 18}));
        QCOMPARE(PagerButtonStates(picker->Pager), u"00000"_s);
        // The footer sums the quantity.
        QVERIFY(picker->cxGDBTV_M->isFooterVisible());
        QStringList menu;
        for (QAction *a : picker->PopupMenu1->actions())
            menu << (a->isSeparator() ? u"-"_s : a->text());
        QCOMPARE(menu, (QStringList{u"刷新"_s, u"-"_s, u"表格列配置"_s}));
        QVERIFY(picker->width() >= 835 && picker->height() >= 500);
        QVERIFY(!picker->LeftPanel->isVisible());
        QVERIFY(!picker->ComboBox1->isVisible());
        QCOMPARE(picker->SpeedButton1->text(), u"查询"_s);
        QCOMPARE(picker->SpeedButton3->text(), u"确定"_s);
        QCOMPARE(picker->SpeedButton2->text(), u"导出"_s);
        QCOMPARE(picker->SpBtClose->text(), u"退出"_s);
    }

    // The word over the order number, the customer's name and initials and the line's
    // product, material, work content and remark, found as typed.
    void search_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("empty word") << u""_s << QList<int>{11, 16, 17, 18};
        QTest::newRow("a quote") << u"O'Neil"_s << QList<int>{11};
        QTest::newRow("percent as typed") << u"50%"_s << QList<int>{16};
        QTest::newRow("underscore as typed") << u"a_b"_s << QList<int>{17};
        QTest::newRow("customer's initials") << u"yyw"_s << QList<int>{16, 17, 18};
        QTest::newRow("customer's name") << u"甲广告"_s << QList<int>{11};
        QTest::newRow("material") << u"灯布"_s << QList<int>{11};
        QTest::newRow("work content") << u"打孔"_s << QList<int>{16};
        QTest::newRow("order number") << u"XS002"_s << QList<int>{16, 17, 18};
        QTest::newRow("nothing") << u"无此"_s << QList<int>{};
    }

    void search()
    {
        QFETCH(QString, word);
        QFETCH(QList<int>, lines);
        QVERIFY(Open());
        // A word first, so that the empty one shows it lists everything again.
        picker->Edit1->setFocus();
        Type(u"XS001"_s);
        Press(Qt::Key_Return);
        QTRY_VERIFY(Idle(picker));
        QCOMPARE(Keys(), QList<int>{11});
        picker->Edit1->setFocus();
        picker->Edit1->selectAll();
        Press(Qt::Key_Delete);
        Type(word);
        Press(Qt::Key_Return);
        QTRY_VERIFY(Idle(picker));
        QCOMPARE(Keys(), lines);
        QCOMPARE(PagerPanels(picker->Pager), u"总记录：%1 总页数：%2 当前页：1"_s.arg(lines.size()).arg(lines.isEmpty() ? 0 : 1));
    }

    void confirmAppendsTheTickedLines()
    {
        QVERIFY(Open());
        // Nothing ticked: the message, and the window stays.
        TickGridRows(picker->cxGDBTV_M, {});
        picker->SpeedButton3->click();
        QCOMPARE(home->infos, QStringList{NothingTickedText});
        QVERIFY(picker->isVisible());
        QVERIFY(host->table.isEmpty());

        // Lines 11, 16 and 18 ticked: appended from the last ticked, each computed as posted.
        TickGridRows(picker->cxGDBTV_M, {0, 1, 3});
        QCOMPARE(ConfirmAnswering(), QString());
        QTRY_VERIFY(!picker->isVisible());
        QCOMPARE(host->table.recordCount(), 3);
        QCOMPARE(host->posts, 3);
        QCOMPARE(host->postsWithControlsOff, 3);
        QVERIFY(!host->table.controlsDisabled());
        const QStringList fields{u"referbillid"_s, u"referbillcode"_s, u"referbilltype"_s, u"goodsid"_s,
                                 u"tablecode"_s, u"by_goodsunit"_s, u"qty"_s, u"d_width"_s, u"d_height"_s,
                                 u"workcontent"_s, u"texture_name"_s, u"goodsmodal"_s, u"suserdef1"_s,
                                 u"suserdef6"_s, u"price"_s, u"disc"_s, u"taxrate"_s, u"d_remark"_s, u"amt"_s};
        auto row = [&](int r) {
            QStringList texts;
            for (const QString &f : fields)
                texts << host->text(r, f);
            return texts.join(u'|');
        };
        // The sales line's price, discount, tax and remark stay behind: the supplier's price
        // (or 0 where it has none, as the line is stored), no discount, no tax.
        QCOMPARE(row(0), u"18|XS002|1|21|CP21|张|4|0|0|安装|axb|||乙6|8.5|1|0||34"_s);
        QCOMPARE(row(1), u"16|XS002|1|22|CP22|张|5|0|0|打孔|亚克力|50%|乙1||0|1|0||0"_s);
        QCOMPARE(row(2), u"11|XS001|1|21|CP21|平方米|2|3|2|户外喷绘|灯布|3x2|甲1|甲6|8.5|1|0||102"_s);
        QCOMPARE(host->text(2, u"d_marea"_s).toDouble(), 6.0);
        QCOMPARE(host->table.valueAt(1, u"price"_s), QVariant(0.0));
    }

    void aFailedPriceLookUpLeavesAPriceOfZero()
    {
        ExecData({u"ALTER TABLE aa_goodspprice RENAME TO aa_goodspprice_gone"_s});
        QVERIFY(Open());
        QCOMPARE(ConfirmAnswering(), QString());   // the first row, ticked by the load
        QTRY_VERIFY(!picker->isVisible());
        QCOMPARE(host->table.recordCount(), 1);
        QCOMPARE(host->text(0, u"referbillid"_s), u"11"_s);
        QCOMPARE(host->table.valueAt(0, u"price"_s), QVariant(0.0));
        QCOMPARE(host->text(0, u"amt"_s), u"0"_s);
        const QStringList records = ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
        QCOMPARE(records.size(), 1);
        QVERIFY(records.first().contains(u"A_10000"_s));
        QVERIFY(home->infos.isEmpty());
    }

    // The second line is refused: the first stays, no half line, the row named, the window
    // closes.
    void aRefusedLineEndsTheTransfer()
    {
        host->refuseAt = 2;
        QVERIFY(Open());
        TickGridRows(picker->cxGDBTV_M, {0, 1, 3});
        QCOMPARE(ConfirmAnswering(), u"序号2：操作失败！"_s);
        QTRY_VERIFY(!picker->isVisible());
        QCOMPARE(host->table.recordCount(), 1);
        QVERIFY(!host->table.isEditing());
        QCOMPARE(host->text(0, u"referbillid"_s), u"18"_s);
        QVERIFY(!host->table.controlsDisabled());
    }

    // As an operator: a word and Enter, Shift with the arrow keys ticks three rows, Tab to
    // "确定" and Space; Esc closes another run without a line.
    void byTheKeyboard()
    {
        QVERIFY(Open());
        picker->Edit1->setFocus();
        Type(u"乙印"_s);
        Press(Qt::Key_Return);
        QTRY_VERIFY(Idle(picker));
        QCOMPARE(Keys(), (QList<int>{16, 17, 18}));
        QCOMPARE(Focused(), picker->cxGDBTV_M->treeView());
        Press(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(TickedGridRows(picker->cxGDBTV_M), (QList<int>{0, 1}));
        Screenshot(picker, u"outdetail"_s);
        Press(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(TickedGridRows(picker->cxGDBTV_M), (QList<int>{0, 1, 2}));
        // F5 loads the page again; the first row alone is ticked then.
        ExecData({u"UPDATE ss_saledetail SET ot_flag=1 WHERE saledetailid=18"_s});
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(picker));
        QCOMPARE(Keys(), (QList<int>{16, 17}));
        Press(Qt::Key_Down, Qt::ShiftModifier);
        for (int tabs = 0; tabs < 20 && Focused() != picker->SpeedButton3; ++tabs)
            Press(Qt::Key_Tab);
        QCOMPARE(Focused(), picker->SpeedButton3);
        Press(Qt::Key_Space);
        QTRY_VERIFY(!picker->isVisible());
        QCOMPARE(host->table.recordCount(), 2);
        QCOMPARE(host->text(0, u"referbillid"_s), u"17"_s);
        QCOMPARE(host->text(1, u"referbillid"_s), u"16"_s);
        QVERIFY(FreeListAfterWorkers(picker));

        // A second run leaves out what the host holds now; Esc closes it.
        QVERIFY(Open());
        QCOMPARE(Keys(), QList<int>{11});
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(picker);
        QCOMPARE(host->table.recordCount(), 2);
    }

    // The state engine's audit of an outsourcing order takes the sales lines it names out of
    // the list; the un-audit brings them back.
    void auditTakesTheLinesOut()
    {
        ExecData({u"INSERT INTO ot_out (outid, billcode, billdate, companyid, billstate, factamt) VALUES "
                  "(1, 'WX001', '2026-03-05', 601, 0, 10)"_s,
                  u"INSERT INTO ot_outdetail (outdetailid, outid, goodsid, tablecode, qty, price, amt, referbilltype, "
                  "referbillid, referbillcode) VALUES (1, 1, 21, 'CP21', 2, 5, 10, 1, 11, 'XS001'), "
                  "(2, 1, 22, 'CP22', 5, 0, 0, 1, 16, 'XS002')"_s});
        // Saved but pending: the lines still wait.
        QVERIFY(Open());
        QCOMPARE(Keys(), (QList<int>{11, 16, 17, 18}));
        QCOMPARE(ChangeBillState(BillKind::Outsourcing, BillOperation::Audit, 1), QString());
        picker->N6->trigger();
        QTRY_VERIFY(Idle(picker));
        QCOMPARE(Keys(), (QList<int>{17, 18}));
        QCOMPARE(ChangeBillState(BillKind::Outsourcing, BillOperation::Unaudit, 1), QString());
        picker->N6->trigger();
        QTRY_VERIFY(Idle(picker));
        QCOMPARE(Keys(), (QList<int>{11, 16, 17, 18}));
        picker->close();
    }
};

QTEST_MAIN(TestOutDetail)
#include "tst_outdetail.moc"
