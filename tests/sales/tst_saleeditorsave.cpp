// Saving from the sales-order editor on a fresh installation: the stored order, its lines and
// log row, the number taken meanwhile, an order changed by someone else, the audit at saving
// and its refusal, the print after saving, the edit window closing, and the keyboard.
#include "SalesFixture.h"

#include "platform/DateBox.h"
#include "platform/DropDownBox.h"
#include "platform/report/ReportOutput.h"
#include "frames/OrderHosts.h"
#include "frames/OrderSave.h"
#include "sales/SS_SaleInfo1.h"
#include "shared/AA_TwoQuery.h"
#include "shared/DataAccess.h"
#include "shared/Rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

TFrm_SS_SaleInfo1 *OpenEditor(int editMode, int billId = 0)
{
    auto *editor = new TFrm_SS_SaleInfo1;
    editor->EditMode = editMode;
    editor->BillId = billId;
    editor->resize(1000, 600);
    editor->LoadBill();
    return ShowAndSettle(editor);
}

// The customer as the picker writes it.
void PickCustomer(TFrm_SS_SaleInfo1 *e)
{
    e->Box_Company->setTag(FixtureCustomerId);
    e->Box_Company->setText(u"甲广告公司"_s);
    emit e->Frm_AA_TwoQuery1->CompanyPicked(FixtureCustomerId, 1.0, 0);
}

// A line as a picker makes it; the line is computed when posted.
void AddLine(TFrm_SS_SaleInfo1 *e, const QString &code, double qty, double price, int unitId)
{
    MemTable &t = e->FDM_Detail1;
    QVERIFY(t.append());
    t.setValue(u"tablecode"_s, code);
    t.setValue(u"name"_s, u"品名"_s + code);
    t.setValue(u"qty"_s, qty);
    t.setValue(u"price"_s, price);
    t.setValue(u"disc"_s, 1);
    t.setValue(u"unitid"_s, unitId);
    QVERIFY(t.post());
}

// Typed into a box as the operator does.
void TypeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    QTRY_COMPARE(Focused(), static_cast<QWidget *>(box));
    box->selectAll();
    Type(text);
}

// An order of 25.5: 2 × 10 without a unit and 1 × 5.5 with unit 1.
void FillOrder(TFrm_SS_SaleInfo1 *e)
{
    PickCustomer(e);
    AddLine(e, u"A1"_s, 2, 10, 0);
    AddLine(e, u"B2"_s, 1, 5.5, 1);
}

int NewOrderCount()
{
    return DataScalar(u"select count(*) from ss_sale where saleid<>701"_s).toInt();
}

QVariant NewOrderValue(const QString &column)
{
    return DataScalar(u"select %1 from ss_sale where saleid<>701"_s.arg(column));
}

// The next new order is on screen: empty, with a number of its own.
void VerifyNextOrder(TFrm_SS_SaleInfo1 *e, const QString &savedCode)
{
    QTRY_VERIFY(Idle(e));
    QCOMPARE(e->BillId, 0);
    QCOMPARE(e->FDM_Detail1.recordCount(), 0);
    QCOMPARE(e->Box_Company->text(), QString());
    QCOMPARE(e->Edit1->text(), NewBillCode(4));
    QVERIFY(e->Edit1->text() != savedCode);
}

// Every output asked for; the preview window itself opens (and is pictured and closed).
struct Outputs
{
    QList<ReportOutputKind> kinds;
    Outputs()
    {
        ReportOutput::hooks().output = [this](const ReportOutputRequest &r) {
            kinds.append(r.kind);
            return r.kind != ReportOutputKind::Preview;
        };
    }
    ~Outputs() { ReportOutput::resetHooks(); }
};

} // namespace

class TestSaleEditorSave : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        LogInSeller();
        RegisterSalesOpeners();
        AllowNegativeAmount = false;
        PreviewBeforePrint = true;
    }

    void newOrderStored()
    {
        TestHome home;
        AddFixtureOrder();
        home.answers = {false};
        auto *e = OpenEditor(0);
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        const QString code = e->Edit1->text();
        FillOrder(e);
        e->BitBtn1->click();
        VerifyNextOrder(e, code);

        QCOMPARE(home.questions, QStringList{u"是否审核该单？"_s});
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(NewOrderCount(), 1);
        const QString saleId = NewOrderValue(u"saleid"_s).toString();
        QCOMPARE(NewOrderValue(u"billcode"_s).toString(), code);
        QCOMPARE(NewOrderValue(u"billstate"_s).toInt(), 0);
        QCOMPARE(NewOrderValue(u"printqty"_s).toInt(), 0);
        QCOMPARE(NewOrderValue(u"factamt"_s).toDouble(), 25.5);
        QCOMPARE(NewOrderValue(u"balance"_s).toDouble(), 25.5);
        QCOMPARE(NewOrderValue(u"totalqty"_s).toDouble(), 3.0);
        QCOMPARE(NewOrderValue(u"companyid"_s).toInt(), FixtureCustomerId);
        QCOMPARE(NewOrderValue(u"cnamt"_s).toString(), u"贰拾伍元伍角"_s);
        QVERIFY(NewOrderValue(u"jhfs_date"_s).isNull());
        QCOMPARE(DataScalar(u"select count(*) from ss_saledetail where saleid=%1 and ot_flag=0"_s.arg(saleId)).toInt(), 2);
        QCOMPARE(DataScalar(u"select count(*) from ss_saledetail where saleid=%1 and unitid is null"_s.arg(saleId)).toInt(), 1);
        QCOMPARE(DataScalar(u"select group_concat(opcontent) from xt_log where logflag=0 and billid=%1"_s.arg(saleId)).toString(),
                 u"【新增】单据"_s);
        // The focus is back in the customer box of the next order.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        e->close();
    }

    // A shown number another order took meanwhile is drawn afresh; a typed one is refused.
    void numberTakenMeanwhile_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("shown") << false;
        QTest::newRow("typed") << true;
    }
    void numberTakenMeanwhile()
    {
        QFETCH(bool, typed);
        TestHome home;
        AddFixtureOrder();
        AllowEditBillCode = typed;
        home.answers = {false};
        auto *e = OpenEditor(0);
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        const QString shown = e->Edit1->text();
        if (typed)
            TypeInto(e->Edit1, u"XS-OLD-1"_s);
        else
            ExecData({u"INSERT INTO ss_sale (saleid, billcode) VALUES (702, '%1')"_s.arg(shown)});
        FillOrder(e);
        e->BitBtn1->click();
        QTRY_VERIFY(Idle(e));
        if (typed) {
            QCOMPARE(home.infos, QStringList{u"单据编号重复！"_s});
            QCOMPARE(NewOrderCount(), 0);
            // The order stays on screen as it was.
            QCOMPARE(e->Edit1->text(), u"XS-OLD-1"_s);
            QCOMPARE(e->FDM_Detail1.recordCount(), 2);
        } else {
            QCOMPARE(home.infos, QStringList());
            QCOMPARE(DataScalar(u"select count(*) from ss_sale where saleid not in (701, 702)"_s).toInt(), 1);
            const QString stored =
                DataScalar(u"select billcode from ss_sale where saleid not in (701, 702)"_s).toString();
            QVERIFY(!stored.isEmpty() && stored != shown);
        }
        e->close();
    }

    // An order audited by someone else after it was opened is refused; nothing changes.
    void orderAuditedMeanwhile()
    {
        TestHome home;
        AddFixtureOrder(0);
        auto *e = OpenEditor(1, FixtureOrderId);
        QVERIFY(e);
        QVERIFY(e->BitBtn1->isEnabled());
        ExecData({u"UPDATE ss_sale SET billstate=1 WHERE saleid=701"_s});
        const int logRows = DataScalar(u"select count(*) from xt_log"_s).toInt();
        TypeInto(e->Edit5, u"新联系人"_s);
        home.answers = {false};
        e->BitBtn1->click();
        QTRY_VERIFY(Idle(e));
        QCOMPARE(home.infos, QStringList{u"单据状态已改变或已删除！"_s});
        QCOMPARE(DataScalar(u"select linkman from ss_sale where saleid=701"_s).toString(), u"钱联系"_s);
        QCOMPARE(DataScalar(u"select count(*) from xt_log"_s).toInt(), logRows);
        QVERIFY(e->isVisible());
        QVERIFY(!e->Changed);
        e->close();
    }

    // Yes to the audit: the order is audited at once and its advance booked; a refused audit
    // leaves the stored order pending, shows why and starts the next order.
    void auditAtSaving_data()
    {
        QTest::addColumn<bool>("auditFails");
        QTest::newRow("audited") << false;
        QTest::newRow("audit refused") << true;
    }
    void auditAtSaving()
    {
        QFETCH(bool, auditFails);
        TestHome home;
        AddFixtureOrder();
        if (auditFails)
            ExecData({u"CREATE TRIGGER no_audit BEFORE UPDATE OF billstate ON ss_sale "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s});
        home.answers = {true};
        auto *e = OpenEditor(0);
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        const QString code = e->Edit1->text();
        FillOrder(e);
        TypeInto(e->Edit7, u"10"_s);
        e->BitBtn1->click();
        VerifyNextOrder(e, code);
        QCOMPARE(NewOrderCount(), 1);
        const QString saleId = NewOrderValue(u"saleid"_s).toString();
        const QString advances = u"select count(*) from ac_charge where referbillid=%1 and jskm_name='业务预收款' and s_amt=10"_s.arg(saleId);
        if (auditFails) {
            QCOMPARE(home.infos, QStringList{u"审核失败！"_s});
            QCOMPARE(NewOrderValue(u"billstate"_s).toInt(), 0);
            QCOMPARE(DataScalar(advances).toInt(), 0);
        } else {
            QCOMPARE(home.infos, QStringList());
            QCOMPARE(NewOrderValue(u"billstate"_s).toInt(), 1);
            QCOMPARE(NewOrderValue(u"payamt"_s).toDouble(), 10.0);
            QCOMPARE(DataScalar(advances).toInt(), 1);
        }
        e->close();
    }

    // Without the right of auditing nobody is asked and the order stays pending; without the
    // right of saving nothing starts.
    void savingRights_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("infos");
        QTest::addColumn<int>("stored");
        QTest::newRow("no right") << QString()
            << QStringList{RightRefusedText(u"业务开单"_s, u"新增"_s)} << 0;
        QTest::newRow("saving only") << u"0101402-0101403"_s << QStringList() << 1;
    }
    void savingRights()
    {
        QFETCH(QString, rights);
        QFETCH(QStringList, infos);
        QFETCH(int, stored);
        TestHome home;
        AddFixtureOrder();
        LogInSeller(false, rights);
        auto *e = OpenEditor(0);
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        FillOrder(e);
        e->BitBtn1->click();
        QTRY_VERIFY(Idle(e));
        QCOMPARE(home.infos, infos);
        QCOMPARE(home.questions, QStringList());
        QCOMPARE(NewOrderCount(), stored);
        if (stored)
            QCOMPARE(NewOrderValue(u"billstate"_s).toInt(), 0);
        e->close();
    }

    // The print box ticked: with a style the saved order is output once and counted; without a
    // style of the kind the order is saved and the next one started without printing.
    void printAfterSaving_data()
    {
        QTest::addColumn<bool>("withStyle");
        QTest::newRow("style") << true;
        QTest::newRow("no style") << false;
    }
    void printAfterSaving()
    {
        QFETCH(bool, withStyle);
        TestHome home;
        AddFixtureOrder();
        if (withStyle) {
            // The shipped template of the shipped style.
            QVERIFY(QDir(AppDir).mkpath(u"Print"_s));
            QVERIFY(QFile::copy(QStringLiteral(TERVOLA_BUILD_HOME "/Print/ss_sale1.fr3"),
                                QDir(AppDir).filePath(u"Print/ss_sale1.fr3"_s)));
        } else {
            ExecData({u"DELETE FROM pr_printcfg WHERE flag=0"_s});
        }
        home.answers = {false};
        Outputs outputs;
        auto *e = OpenEditor(0);
        QVERIFY(e);
        QVERIFY(e->CheckBox1->isChecked());
        const QString code = e->Edit1->text();
        FillOrder(e);
        bool previewed = false;
        OnModal<QDialog>(e, [&previewed](QDialog *preview) {
            previewed = true;
            Screenshot(preview, u"sale_saved_preview"_s);
            preview->close();
        });
        e->BitBtn1->click();
        VerifyNextOrder(e, code);
        QCOMPARE(previewed, withStyle);
        QCOMPARE(NewOrderCount(), 1);
        QCOMPARE(home.infos, QStringList());
        if (withStyle) {
            QCOMPARE(outputs.kinds, QList<ReportOutputKind>{ReportOutputKind::Preview});
            QCOMPARE(NewOrderValue(u"printqty"_s).toInt(), 1);
        } else {
            QCOMPARE(outputs.kinds, QList<ReportOutputKind>());
            QCOMPARE(NewOrderValue(u"printqty"_s).toInt(), 0);
        }
        e->close();
    }

    // Alt+S in the edit window saves and closes it with Changed, also when nothing changed.
    void editWindowCloses_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("log");
        QTest::newRow("remark changed") << u"不急"_s << u"【修改】主单据"_s;
        QTest::newRow("nothing changed") << u"加急"_s << QString();
    }
    void editWindowCloses()
    {
        QFETCH(QString, remark);
        QFETCH(QString, log);
        TestHome home;
        AddFixtureOrder(0);
        // Stored as its lines make it (A1's stale amount included), so that it reads back equal.
        ExecData({u"UPDATE ss_sale SET factamt=93.9, balance=93.9, totalqty=6, totalamt=98.9 WHERE saleid=701"_s});
        home.answers = {false};
        WorkAreaWidth = 1000;
        WorkAreaHeight = 600;
        TFrm_AA_ModalEdit1 dialog;
        dialog.BillId = FixtureOrderId;
        dialog.BillKind = 0;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        TOrderEditor *e = dialog.editor();
        QVERIFY(e);
        QTRY_VERIFY(Idle(&dialog) && e->BitBtn1->isEnabled());
        e->Edit2->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit2));
        e->Edit2->lineEdit()->selectAll();
        Type(remark);
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(dialog.Changed);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(DataScalar(u"select m_remark from ss_sale where saleid=701"_s).toString(), remark);
        QCOMPARE(DataScalar(u"select ifnull(group_concat(opcontent), '') from xt_log where billid=701"_s).toString(), log);
        QTRY_COMPARE(RunningWorkerCount(&dialog), 0);
    }

    // As an operator: Alt+S saves, the question answered, and the next order takes the typing
    // in its customer box; a refused check puts the focus on the box it names.
    void keyboard()
    {
        TestHome home;
        AddFixtureOrder();
        home.answers = {true};
        auto *e = OpenEditor(0);
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        TypeInto(e->Edit5, u"张"_s);
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e));
        QCOMPARE(home.infos, QStringList{u"客户名称不能为空，请重新选择！"_s});
        QCOMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        QCOMPARE(home.questions, QStringList());

        FillOrder(e);
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && e->FDM_Detail1.recordCount() == 0);
        QCOMPARE(home.questions, QStringList{u"是否审核该单？"_s});
        QCOMPARE(NewOrderCount(), 1);
        QCOMPARE(NewOrderValue(u"linkman"_s).toString(), u"张"_s);
        QCOMPARE(NewOrderValue(u"billstate"_s).toInt(), 1);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        QCOMPARE(e->Box_Company->cursorPosition(), e->Box_Company->text().size());
        e->close();
    }
};

QTEST_MAIN(TestSaleEditorSave)
#include "tst_saleeditorsave.moc"
