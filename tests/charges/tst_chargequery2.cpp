// The receipts-and-payments list: its condition (direction, state, period, search), the batch
// through the real state engine (refusals numbered as the rows stood, balances of the orders),
// the editor of each row's kind, printing by style kind, the direction images, and the radios,
// tree and keys as an operator uses them.
#include "../documents/BillFixture.h"
#include "ChargeListKit.h"
#include "KeyboardKit.h"
#include "ReportTestKit.h"

#include "charges/AC_ChargeQuery2.h"
#include "documents/BillState.h"
#include "platform/grid/GridModel.h"
#include "platform/report/ReportOutput.h"
#include "shared/Clt_DM2.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/DataAccess.h"
#include "shared/DatePeriods.h"
#include "shell/WindowOpeners.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// An audited sales order 701 (80 open after receipt 2) and outsourcing order 901 (80 open);
// receipts, payments and vouchers 1 to 6 in both directions and states.
void AddCharges()
{
    ExecData({
        u"INSERT INTO aa_company (companyid, name, namecode, customerflag, providerflag) VALUES "
        "(501, '甲广告公司', 'JGG', 1, 0), (503, '丙外协厂', 'BWX', 0, 1)"_s,
        u"INSERT INTO ss_sale (saleid, billcode, billdate, billstate, companyid, factamt, payamt, balance) VALUES "
        "(701, 'XS701', '2026-03-01', 1, 501, 100, 20, 80)"_s,
        u"INSERT INTO ot_out (outid, billcode, billdate, billstate, companyid, factamt, payamt, balance) VALUES "
        "(901, 'WX901', '2026-03-01', 1, 503, 80, 0, 80)"_s,
        u"INSERT INTO ac_charge (chargeid, billcode, billdate, billtype, referbilltype, referbillid, referbillcode, "
        "companyid, s_amt, f_amt, billstate, jskm_name, skr_name, skfs_name, fplb_name, fplb_no, m_remark, op_name, "
        "linkman) VALUES "
        "(1, 'SK001', '2026-03-07', 0, 2, 701, 'XS701', 501, 30, 0, 0, '', '', '', '', '', '', '王开单', '赵'), "
        "(2, 'SK002', '2026-03-06', 0, 2, 701, 'XS701', 501, 20, 0, 1, '', '', '', '', '', '', '王开单', ''), "
        "(3, 'FK003', '2026-03-07', 1, 3, 901, 'WX901', 503, 0, 50, 0, '', '', '', '', '', '', '李开单', ''), "
        "(4, 'SR004', '2026-02-20', 0, 0, 0, '', 501, 15, 0, 0, '房租收入', '', '', '', '', 'O''Neil', '王开单', ''), "
        "(5, 'ZC005', '2025-12-30', 1, 1, 0, '', 503, 0, 12, 1, '', '', '', '增值税票', 'a_b', '50%', '王开单', ''), "
        "(6, 'SR006', '2026-03-07', 0, 0, 0, '', 0, 8, 0, 1, '', '张收款', '现金', '', '', '5000', '王开单', '')"_s,
    });
}

QList<int> Keys(const MemTable &t, const QString &field = u"chargeid"_s)
{
    return ColumnKeys(t, field);
}

double Stored(const QString &sql)
{
    return DataScalar(sql).toDouble();
}

int StoredState(int key)
{
    const QVariant v = DataScalar(u"SELECT billstate FROM ac_charge WHERE chargeid="_s + QString::number(key));
    return v.isValid() ? v.toInt() : -1;
}

// Runs a list command and answers the failed-records dialog it ends with; its text, empty
// when none came.
QString FailedRecordsOf(TDocumentList *list, const std::function<void()> &command)
{
    QString shown;
    QObject context;
    OnModal<TFrm_Clt_ShowBillInfo>(&context, [&](TFrm_Clt_ShowBillInfo *dialog) {
        shown = dialog->Memo1->toPlainText();
        dialog->close();
    });
    command();
    [&] { QTRY_VERIFY(Idle(list) && RunningWorkerCount(list) == 0); }();
    return shown;
}

// An editor of either class as the charge folder registers it: remembers its properties,
// changes the row's remark when it saves.
struct StubEditor {
    static inline QString opened;
    static inline QVariantMap given;
    static inline bool saved = true;
    static std::function<QDialog *(QWidget *)> For(const QString &windowClass)
    {
        return [windowClass](QWidget *parent) -> QDialog * {
            auto *d = new QDialog(parent);
            QTimer::singleShot(0, d, [d, windowClass] {
                opened = windowClass;
                for (const char *p : {"ChargeId", "OpenMode", "ViewOnly", "BillType", "BillId", "BillKind"})
                    if (d->property(p).isValid())
                        given.insert(QLatin1String(p), d->property(p));
                if (saved)
                    ExecData({u"UPDATE ac_charge SET m_remark='改过' WHERE chargeid="_s
                              + QString::number(d->property("ChargeId").toInt())});
                d->setProperty("Saved", saved);
                d->accept();
            });
            return d;
        };
    }
};

// A print style of the kind whose template shows the document's number.
int AddPrintStyle(int kind, const QString &name, bool isDefault)
{
    const QString number = kind == 2 || kind == 4 ? u"收款单号"_s : u"付款单号"_s;
    ReportTemplate t = SheetTemplate(150, 100);
    t.bands = {Band(ReportBandKind::MasterData, 8,
                    {TextObject(u"Number"_s, {0, 0, 60, 6}, u"[frxDBDataset1.%1]"_s.arg(number))}, u"frxDBDataset1"_s)};
    const int id = DataScalar(u"SELECT coalesce(max(printcfgid),0)+1 FROM pr_printcfg"_s).toInt();
    const QString file = u"charge_style%1.json"_s.arg(id);
    QDir(AppDir).mkpath(u"Print"_s);
    t.saveFile(QDir(AppDir).filePath(u"Print/"_s + file));
    ExecData({u"INSERT INTO pr_printcfg (printcfgid, stylename, MydefineName, PrintFile, curno, flag, defaultstyle) "
              "VALUES (%1, '%2', '收款单', '%3', %1, %4, %5)"_s.arg(id).arg(name, file).arg(kind).arg(isDefault ? 1 : 0)});
    return id;
}

// Every report output asked for: the numbers it shows.
struct OutputCapture {
    QList<QStringList> numbers;
    OutputCapture()
    {
        ReportOutput::hooks().output = [this](const ReportOutputRequest &r) {
            QStringList n;
            for (const PreparedPage &p : r.report->pages)
                n += TextsNamed(p, u"Number"_s);
            numbers.append(n);
            return true;
        };
    }
    ~OutputCapture() { ReportOutput::resetHooks(); }
};

// 打印 pressed; the menu's item captions; the item of that caption chosen by the keyboard.
QStringList PrintWithStyle(TDocumentList *list, const QString &style)
{
    list->SpeedButton19->click();
    QStringList captions;
    [&] { QTRY_VERIFY(list->PM_Print && list->PM_Print->isVisible()); }();
    if (!list->PM_Print)
        return captions;
    for (QAction *a : list->PM_Print->actions())
        captions << a->text();
    for (int i = 0; i <= captions.indexOf(style); ++i)
        QTest::keyClick(list->PM_Print, Qt::Key_Down);
    QTest::keyClick(list->PM_Print, Qt::Key_Return);
    [&] { QTRY_VERIFY(!list->PM_Print->isVisible()); }();
    [&] { QTRY_VERIFY(Idle(list) && RunningWorkerCount(list) == 0); }();
    return captions;
}

QString PrintCounts()
{
    return DataScalar(u"SELECT group_concat(printqty,'') FROM (SELECT printqty FROM ac_charge ORDER BY chargeid DESC)"_s)
        .toString();
}

// The program's data module while the test runs (the grids take their state images from it).
struct DataModule {
    TClt_DM1 module;
    DataModule() { Clt_DM1 = &module; }
    ~DataModule() { Clt_DM1 = nullptr; }
};

TFrm_AC_ChargeQuery2 *OpenAll()
{
    auto *list = ShowPagedList(new TFrm_AC_ChargeQuery2);
    if (list)
        ChooseListNode(list, u"全部"_s);
    return list;
}

} // namespace

class TestChargeQuery2 : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        LogInCharges();
        StubEditor::opened.clear();
        StubEditor::given.clear();
        StubEditor::saved = true;
    }
    void cleanup()
    {
        PrintSelectedTogether = false;
        ClearWindowOpeners();
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    void condition_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<int>>("keys");
        const QString all = u"全部"_s, fuzzy = u"模糊查询"_s;
        QTest::newRow("everything") << 0 << 0 << all << fuzzy << "" << QList<int>{6, 5, 4, 3, 2, 1};
        QTest::newRow("receipts") << 1 << 0 << all << fuzzy << "" << QList<int>{6, 4, 2, 1};
        QTest::newRow("payments") << 2 << 0 << all << fuzzy << "" << QList<int>{5, 3};
        // Pending receipts against orders together with pending income vouchers.
        QTest::newRow("pending receipts") << 1 << 1 << all << fuzzy << "" << QList<int>{4, 1};
        QTest::newRow("audited") << 0 << 2 << all << fuzzy << "" << QList<int>{6, 5, 2};
        QTest::newRow("today") << 0 << 0 << u"今日"_s << fuzzy << "" << QList<int>{6, 3, 1};
        QTest::newRow("audited payments last year") << 2 << 2 << u"去年"_s << fuzzy << "" << QList<int>{5};
        QTest::newRow("this month by the order's number") << 0 << 0 << u"本月"_s << fuzzy << "XS701" << QList<int>{2, 1};
        QTest::newRow("pending, by the order's number") << 1 << 1 << all << fuzzy << "XS7" << QList<int>{1};
        // The twelve modes, words found as typed.
        QTest::newRow("number") << 0 << 0 << all << u"按单据编号查询"_s << "SR" << QList<int>{6, 4};
        QTest::newRow("date") << 0 << 0 << all << u"按开单日期查询"_s << "2026-03-0" << QList<int>{6, 3, 2, 1};
        QTest::newRow("issuer") << 0 << 0 << all << u"按开单人查询"_s << "李" << QList<int>{3};
        QTest::newRow("customer by initials") << 0 << 0 << all << u"按客户资料查询"_s << "BWX" << QList<int>{5, 3};
        QTest::newRow("item") << 0 << 0 << all << u"按收付款项目查询"_s << "房租" << QList<int>{4};
        QTest::newRow("receiver") << 0 << 0 << all << u"按收款人查询"_s << "张" << QList<int>{6};
        QTest::newRow("way") << 0 << 0 << all << u"按收付款方式查询"_s << "现金" << QList<int>{6};
        QTest::newRow("invoice: underscore") << 0 << 0 << all << u"按发票资料查询"_s << "a_b" << QList<int>{5};
        QTest::newRow("invoice kind") << 0 << 0 << all << u"按发票资料查询"_s << "增值税" << QList<int>{5};
        QTest::newRow("remark: quote") << 0 << 0 << all << u"按单据备注查询"_s << "O'Neil" << QList<int>{4};
        QTest::newRow("remark: percent") << 0 << 0 << all << u"按单据备注查询"_s << "50%" << QList<int>{5};
        QTest::newRow("order number") << 0 << 0 << all << u"按引用单号查询"_s << "WX9" << QList<int>{3};
        QTest::newRow("fuzzy: linkman") << 0 << 0 << all << fuzzy << "赵" << QList<int>{1};
        QTest::newRow("empty word") << 2 << 0 << all << u"按收款人查询"_s << "" << QList<int>{5, 3};
        QTest::newRow("show all with a word") << 0 << 1 << all << ShowAllSearchItem << "SK" << QList<int>{4, 3, 1};
    }

    void condition()
    {
        QFETCH(int, direction);
        QFETCH(int, state);
        QFETCH(QString, period);
        QFETCH(QString, mode);
        QFETCH(QString, word);
        QFETCH(QList<int>, keys);
        TestHome home;
        SetChargeListToday();
        AddCharges();
        const DocumentListKind listKind = ChargeQuery2Kind();
        const std::optional<QString> search = ListKeywordCondition(listKind.list.searchItems, mode, word);
        QCOMPARE(search.has_value(), mode != ShowAllSearchItem || word.isEmpty());
        const QString where = DocumentListCondition(listKind, search.value_or(u"1=1"_s), period, state, direction);
        if (period == u"全部"_s && direction == 0 && state == 0)
            QCOMPARE(where, search.value_or(u"1=1"_s));
        MemTable rows;
        const PagedResult r = LoadPagedData(&rows, PagedMode::AllRowsCounted, listKind.list.from,
                                            listKind.list.fields, listKind.list.order, false,
                                            listKind.list.keyField, 1, where);
        QVERIFY(r.ok);
        QCOMPARE(Keys(rows), keys);
    }

    // 删除 over an audited and a pending row, twice each: the pending rows go, the audited
    // ones are listed by the numbers the rows had before any deletion.
    void batchDelete()
    {
        PagedListHome home;
        PageSize = 30;
        SetChargeListToday();
        AddCharges();
        QPointer<TFrm_AC_ChargeQuery2> list = OpenAll();
        QVERIFY(list);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{6, 5, 4, 3, 2, 1}));
        const QString panels = PagerPanels(list->Pager);
        TickGridRows(list->cxGDBTV_M, {1, 2, 4, 5});   // 5 audited, 4 pending, 2 audited, 1 pending
        home.answers = {true};
        const QString shown = FailedRecordsOf(list, [&] { list->SpBtDelete->click(); });
        QCOMPARE(home.questions, QStringList{u"是否确定删除？"_s});
        QCOMPARE(shown, u"序号5：单据已审核或已删除！\n序号2：单据已审核或已删除！"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{6, 5, 3, 2}));
        QCOMPARE(StoredState(1), -1);
        QCOMPARE(StoredState(4), -1);
        QCOMPARE(StoredState(2), 1);
        // The count follows the rows that went.
        QCOMPARE(panels, u"总记录：6 总页数：1 当前页：1"_s);
        QCOMPARE(PagerPanels(list->Pager), u"总记录：4 总页数：1 当前页：1"_s);
        QVERIFY(list->isEnabled());
        QVERIFY(!list->FDM_Master1.controlsDisabled());

        // Without the right: refused before the question, also on an empty list.
        LogInCharges(false, u"0102208-0102209"_s);
        list->SpBtDelete->click();
        QCOMPARE(home.infos, QStringList{u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->"
                                         "收付款查询中添加【删除】权限！"_s});
        QCOMPARE(home.questions.size(), 1);
        list->close();
    }

    // 审核 of a pending receipt and a pending income voucher: the receipt lowers its order's
    // balance, the voucher touches no order; 反审核 puts the balance back. Rows are re-read in
    // place under 待审核.
    void batchAuditAndUnaudit()
    {
        PagedListHome home;
        PageSize = 30;
        SetChargeListToday();
        AddCharges();
        QPointer<TFrm_AC_ChargeQuery2> list = OpenAll();
        QVERIFY(list);
        list->StateButtons.at(1)->click();   // 待审核
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{4, 3, 1}));
        TickGridRows(list->cxGDBTV_M, {0, 2});
        home.answers = {true};
        QCOMPARE(FailedRecordsOf(list, [&] { list->SpBtPass->click(); }), QString());
        QCOMPARE(home.questions.last(), u"是否确定审核单据？"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{4, 3, 1}));
        QCOMPARE(Keys(list->FDM_Master1, u"billstate"_s), (QList<int>{1, 0, 1}));
        QCOMPARE(Stored(u"SELECT balance FROM ss_sale WHERE saleid=701"_s), 50.0);
        QCOMPARE(Stored(u"SELECT balance FROM ot_out WHERE outid=901"_s), 80.0);

        // 反审核 of the receipt: its order's balance back; a pending row is refused.
        TickGridRows(list->cxGDBTV_M, {1, 2});
        home.answers = {true};
        QCOMPARE(FailedRecordsOf(list, [&] { list->N11->trigger(); }), u"序号2：单据状态已改变或已删除！"_s);
        QCOMPARE(home.questions.last(), u"是否确定反审核单据？"_s);
        QCOMPARE(Keys(list->FDM_Master1, u"billstate"_s), (QList<int>{1, 0, 0}));
        QCOMPARE(Stored(u"SELECT balance FROM ss_sale WHERE saleid=701"_s), 80.0);
        list->close();
    }

    // 审核 pressed by the keyboard over receipts and payments that together exceed their orders'
    // balances: taken last to first, each audit sees the balance the ones before it left, and
    // those above it are refused in the failed-records dialog with the editor's texts. The
    // balances and running totals follow the documents.
    void batchAuditWithinTheBalance()
    {
        PagedListHome home;
        PageSize = 30;
        SetChargeListToday();
        AddCharges();
        ExecData({u"UPDATE aa_company SET t_s_amt=80, t_balance=80 WHERE companyid=501"_s,
                  u"UPDATE aa_company SET t_f_amt=80, t_balance=-80 WHERE companyid=503"_s,
                  u"INSERT INTO ac_charge (chargeid, billcode, billdate, billtype, referbilltype, referbillid, "
                  "referbillcode, companyid, s_amt, f_amt, billstate) VALUES "
                  "(7, 'SK007', '2026-03-07', 0, 2, 701, 'XS701', 501, 80, 0, 0), "
                  "(8, 'SK008', '2026-03-07', 0, 2, 701, 'XS701', 501, 80, 0, 0), "
                  "(9, 'FK009', '2026-03-07', 1, 3, 901, 'WX901', 503, 0, 40, 0)"_s});
        DbConnection check(DataConnDefName);
        QCOMPARE(fixture::brokenInvariants(check), QStringList());
        QPointer<TFrm_AC_ChargeQuery2> list = OpenAll();
        QVERIFY(list);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
        TickGridRows(list->cxGDBTV_M, {0, 1, 2, 6});   // payments 9 (40) and 3 (50) of 80, receipts 8 and 7 of 80
        home.answers = {true};
        const QString shown = FailedRecordsOf(list, [&] {
            list->cxGDBTV_M->treeView()->setFocus();
            for (int tabs = 0; tabs < 40 && QApplication::focusWidget() != list->SpBtPass; ++tabs)
                Press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), list->SpBtPass);
            Press(Qt::Key_Space);
        });
        QCOMPARE(home.questions, QStringList{u"是否确定审核单据？"_s});
        QCOMPARE(shown, u"序号2：本次收款不能大于应收金额！\n序号1：本次付款不能大于应付金额！"_s);
        QCOMPARE(StoredState(3), 1);
        QCOMPARE(StoredState(7), 1);
        QCOMPARE(StoredState(8), 0);
        QCOMPARE(StoredState(9), 0);
        QCOMPARE(Stored(u"SELECT balance FROM ss_sale WHERE saleid=701"_s), 0.0);
        QCOMPARE(Stored(u"SELECT balance FROM ot_out WHERE outid=901"_s), 30.0);
        QCOMPARE(fixture::brokenInvariants(check), QStringList());
        list->close();
    }

    // 修改单据 by the row's kind: vouchers in the voucher editor, order receipts in the receipt
    // editor on their order; a save re-reads the row, no save re-reads nothing.
    void modifyOpensTheMatchingEditor()
    {
        PagedListHome home;
        PageSize = 30;
        SetChargeListToday();
        AddCharges();
        RegisterModalOpener(VoucherEditorClass, StubEditor::For(VoucherEditorClass));
        RegisterModalOpener(ChargeEditorClass, StubEditor::For(ChargeEditorClass));
        DataModule dataModule;   // the state images of the picture
        QPointer<TFrm_AC_ChargeQuery2> list = OpenAll();
        QVERIFY(list);
        list->resize(1280, 420);
        Screenshot(list, u"charge_query2"_s);
        ExecData({u"UPDATE ac_charge SET printqty=2"_s});   // printed: still no question

        list->cxGDBTV_M->setFocusedSourceRow(1);   // 5, an expense voucher
        list->N8->trigger();
        QTRY_VERIFY(Idle(list));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QCOMPARE(StubEditor::opened, VoucherEditorClass);
        QCOMPARE(StubEditor::given, (QVariantMap{{u"ChargeId"_s, 5}, {u"OpenMode"_s, 1}, {u"ViewOnly"_s, false},
                                                 {u"BillType"_s, 1}}));
        QCOMPARE(list->FDM_Master1.valueAt(1, u"m_remark"_s).toString(), u"改过"_s);

        StubEditor::given.clear();
        list->cxGDBTV_M->setFocusedSourceRow(3);   // 3, a payment against outsourcing order 901
        list->N8->trigger();
        QTRY_VERIFY(Idle(list));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        QCOMPARE(StubEditor::opened, ChargeEditorClass);
        QCOMPARE(StubEditor::given, (QVariantMap{{u"ChargeId"_s, 3}, {u"OpenMode"_s, 1}, {u"BillId"_s, 901},
                                                 {u"BillKind"_s, 1}}));
        QCOMPARE(list->FDM_Master1.valueAt(3, u"m_remark"_s).toString(), u"改过"_s);
        QVERIFY(home.questions.isEmpty());

        // Receipt 2 sent back to pending meanwhile: its re-read row shows the pending state,
        // text and picture, as receipt 4 (SR004, row 2) does.
        ExecData({u"UPDATE ac_charge SET billstate=0 WHERE chargeid=2"_s});
        list->cxGDBTV_M->setFocusedSourceRow(4);
        list->N8->trigger();
        QTRY_VERIFY(Idle(list));
        QTRY_COMPARE(RunningWorkerCount(list), 0);
        const GridModel *grid = list->cxGDBTV_M->gridModel();
        const QModelIndex state = grid->indexOfSourceRow(4, grid->columnOfField(u"billstate"_s));
        const QModelIndex pending = grid->indexOfSourceRow(2, state.column());
        QCOMPARE(state.data().toString(), u"待审核"_s);
        QVERIFY(!state.data(Qt::DecorationRole).value<QImage>().isNull());
        QCOMPARE(state.data(Qt::DecorationRole).value<QImage>(), pending.data(Qt::DecorationRole).value<QImage>());

        // Not saved: the row stays as it was.
        StubEditor::saved = false;
        ExecData({u"UPDATE ac_charge SET m_remark='库里' WHERE chargeid=1"_s});
        list->cxGDBTV_M->setFocusedSourceRow(5);
        list->N8->trigger();
        QCOMPARE(StubEditor::given.value(u"BillKind"_s).toInt(), 0);
        QCOMPARE(RunningWorkerCount(list), 0);
        QCOMPARE(list->FDM_Master1.valueAt(5, u"m_remark"_s).toString(), QString());
        list->close();
    }

    // Printing the ticked rows with a style of the menu (kinds 2 to 5, defaults first): a style
    // prints and counts only the rows of its own kind, as one report or one print each.
    void printByStyleKind_data()
    {
        QTest::addColumn<bool>("together");
        QTest::newRow("one report") << true;
        QTest::newRow("one print each") << false;
    }

    void printByStyleKind()
    {
        QFETCH(bool, together);
        PagedListHome home;
        PageSize = 30;
        SetChargeListToday();
        AddCharges();
        PrintSelectedTogether = together;
        PreviewBeforePrint = false;
        ExecData({u"DELETE FROM pr_printcfg WHERE flag IN (2, 3, 4, 5)"_s});
        AddPrintStyle(2, u"收款样式"_s, false);
        AddPrintStyle(3, u"付款样式"_s, true);
        AddPrintStyle(4, u"收入样式"_s, true);
        AddPrintStyle(5, u"开支样式"_s, false);
        QPointer<TFrm_AC_ChargeQuery2> list = OpenAll();
        QVERIFY(list);
        OutputCapture capture;

        // Receipts 1 and 2 and income vouchers 4 and 6 ticked, an income voucher style chosen.
        TickGridRows(list->cxGDBTV_M, {0, 2, 4, 5});
        const QStringList menu = PrintWithStyle(list, u"收入样式"_s);
        QCOMPARE(menu, (QStringList{u"付款样式"_s, u"收入样式"_s, u"收款样式"_s, u"开支样式"_s}));
        if (together)
            QCOMPARE(capture.numbers, (QList<QStringList>{{u"SR004"_s, u"SR006"_s}}));
        else
            QCOMPARE(capture.numbers, (QList<QStringList>{{u"SR004"_s}, {u"SR006"_s}}));
        QCOMPARE(PrintCounts(), u"101000"_s);
        QCOMPARE(Keys(list->FDM_Master1, u"printqty"_s), (QList<int>{1, 0, 1, 0, 0, 0}));

        // The same ticks with the receipt style: the receipts alone.
        capture.numbers.clear();
        TickGridRows(list->cxGDBTV_M, {0, 2, 4, 5});
        PrintWithStyle(list, u"收款样式"_s);
        QStringList printed;
        for (const QStringList &numbers : capture.numbers)
            printed += numbers;
        QCOMPARE(printed, (QStringList{u"SK001"_s, u"SK002"_s}));
        QCOMPARE(PrintCounts(), u"101011"_s);

        // Without the right: refused, no menu.
        LogInCharges(false, u"0102208"_s);
        delete list->PM_Print;
        list->PM_Print = nullptr;
        list->SpeedButton19->click();
        QCOMPARE(home.infos, QStringList{u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->"
                                         "收付款查询中添加【打印】权限！"_s});
        QVERIFY(!list->PM_Print);
        list->close();
    }

    // As an operator: the first row ticked after each load, the direction and state radios by
    // the keyboard (each back to page 1 without the search), the period tree by the arrow keys,
    // F5, the images of the direction column, the export refusal, Esc.
    void byTheKeyboard()
    {
        PagedListHome home;   // three rows a page
        DataModule dataModule;   // the state images
        SetChargeListToday();
        AddCharges();
        QPointer<TFrm_AC_ChargeQuery2> list = ShowPagedList(new TFrm_AC_ChargeQuery2);
        QVERIFY(list);
        // Opening: 今日, both radio groups on 全部, 待审核 in red, twelve modes.
        QCOMPARE(SelectedPeriodWord(list->TreeView1), u"今日"_s);
        QCOMPARE(list->ComboBox1->count(), 12);
        QVERIFY(list->FilterButtons.at(0)->isChecked() && list->StateButtons.at(0)->isChecked());
        QCOMPARE(list->StateButtons.at(1)->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{6, 3, 1}));
        QCOMPARE(TickedGridRows(list->cxGDBTV_M), QList<int>{0});
        QVERIFY(!list->cxGDBTV_D1 && !list->SpBtPayAmt && !list->N7 && !list->N1 && !list->N2);

        // The arrow keys walk the tree: up to the root, every row over two pages.
        list->TreeView1->setFocus();
        Press(Qt::Key_Up);
        QTRY_COMPARE(SelectedPeriodWord(list->TreeView1), u"全部"_s);
        QTRY_COMPARE(Keys(list->FDM_Master1), (QList<int>{6, 5, 4}));
        QTRY_VERIFY(Idle(list));
        QCOMPARE(PagerPanels(list->Pager), u"总记录：6 总页数：2 当前页：1"_s);

        // The direction column shows its description with the image of its value.
        const QAbstractItemModel *model = list->cxGDBTV_M->treeView()->model();
        int typeColumn = -1;
        for (int c = 0; c < list->cxGDBTV_M->columns().size(); ++c)
            if (list->cxGDBTV_M->columns().at(c).field == u"billtype"_s)
                typeColumn = c;
        QVERIFY(typeColumn >= 0);
        QCOMPARE(model->index(0, typeColumn).data(Qt::DisplayRole).toString(), u"收款"_s);
        QCOMPARE(model->index(1, typeColumn).data(Qt::DisplayRole).toString(), u"付款"_s);
        QCOMPARE(model->index(0, typeColumn).data(Qt::DecorationRole).value<QImage>(), Clt_DM1->cxImgs_BillStatus.at(9));
        QCOMPARE(model->index(1, typeColumn).data(Qt::DecorationRole).value<QImage>(), Clt_DM1->cxImgs_BillStatus.at(10));

        // A search, its page 2, then the radios by the keyboard: page 1 without the search.
        SearchList(list, 2, u"2026-03"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{6, 3, 2}));
        list->Pager->SpBtNext->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Keys(list->FDM_Master1), QList<int>{1});
        QCOMPARE(list->CurrentPage(), 2);
        list->FilterButtons.at(0)->setFocus();
        Press(Qt::Key_Down);   // 收款
        QTRY_VERIFY(Idle(list));
        QVERIFY(list->FilterButtons.at(1)->isChecked());
        QCOMPARE(list->Edit1->text(), u"2026-03"_s);
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{6, 4, 2}));
        QCOMPARE(list->CurrentPage(), 1);
        QCOMPARE(TickedGridRows(list->cxGDBTV_M), QList<int>{0});
        list->StateButtons.at(0)->setFocus();
        Press(Qt::Key_Down);   // 待审核
        QTRY_VERIFY(Idle(list));
        QVERIFY(list->StateButtons.at(1)->isChecked());
        QCOMPARE(Keys(list->FDM_Master1), (QList<int>{4, 1}));

        // F5 loads the page again.
        ExecData({u"UPDATE ac_charge SET billstate=1 WHERE chargeid=4"_s});
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Keys(list->FDM_Master1), QList<int>{1});

        // 导出数据 without its right names the base-data path.
        LogInCharges(false, u"0102208"_s);
        list->TPagedMasterList::N8->trigger();
        QCOMPARE(home.infos, QStringList{u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->"
                                         "收付款查询中添加【导出】权限！"_s});
        // Esc closes the window.
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY(list.isNull());
    }
};

QTEST_MAIN(TestChargeQuery2)
#include "tst_chargequery2.moc"
