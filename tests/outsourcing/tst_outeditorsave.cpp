// Saving from the outsourcing-order editor on a fresh installation, through the executor and
// the state engine: the stored order and its lines with their origins, the number cleared or
// taken meanwhile, a later edit, the audit at saving with its advance payment and marks on the
// sales lines, a refused audit, the print after saving, the edit window, and the keyboard from
// the main window's "外协开单".
#include "OutFixture.h"

#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "platform/report/ReportOutput.h"
#include "frames/OrderHosts.h"
#include "sales/SS_SaleInfo1.h"
#include "shared/AA_TwoQuery.h"
#include "shared/DataAccess.h"
#include "shared/Workers.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

// The supplier as the picker writes it.
void PickSupplier(TOrderEditor *e)
{
    e->Box_Company->setTag(FixtureSupplierId);
    e->Box_Company->setText(u"丙制作厂"_s);
    emit e->Frm_AA_TwoQuery1->CompanyPicked(FixtureSupplierId, 0.9, 0);
}

// A line as a picker makes it (from a product, or from sales line `salesLine`); computed when
// posted.
void AddLine(TOrderEditor *e, const QString &code, double qty, double price, int salesLine = 0)
{
    MemTable &t = e->FDM_Detail1;
    QVERIFY(t.append());
    t.setValue(u"tablecode"_s, code);
    t.setValue(u"name"_s, u"品名"_s + code);
    t.setValue(u"qty"_s, qty);
    t.setValue(u"price"_s, price);
    t.setValue(u"disc"_s, 1);
    if (salesLine) {
        t.setValue(u"referbilltype"_s, 1);
        t.setValue(u"referbillid"_s, salesLine);
        t.setValue(u"referbillcode"_s, u"XS-OLD-1"_s);
    }
    QVERIFY(t.post());
}

// An order of 25.5: 2 × 10 taken from sales line 801 and 1 × 5.5 made from a product.
void FillOrder(TOrderEditor *e)
{
    PickSupplier(e);
    AddLine(e, u"P01"_s, 2, 10, 801);
    AddLine(e, u"P02"_s, 1, 5.5);
}

const QString NewOrders = u"select count(*) from ot_out where outid<>901"_s;

QVariant NewOrderValue(const QString &column)
{
    return DataScalar(u"select %1 from ot_out where outid<>901"_s.arg(column));
}

// The next new order is on screen, with a number of its own.
void VerifyNextOrder(TOrderEditor *e, const QString &savedCode)
{
    QTRY_VERIFY(Idle(e));
    QCOMPARE(e->BillId, 0);
    QCOMPARE(e->FDM_Detail1.recordCount(), 0);
    QCOMPARE(e->Box_Company->text(), QString());
    QCOMPARE(e->Edit1->text(), NewBillCode(6));
    QVERIFY(e->Edit1->text() != savedCode);
}

struct Outputs
{
    QList<ReportOutputKind> kinds;
    Outputs()
    {
        ReportOutput::hooks().output = [this](const ReportOutputRequest &r) {
            kinds.append(r.kind);
            return true;
        };
    }
    ~Outputs() { ReportOutput::resetHooks(); }
};

} // namespace

class TestOutEditorSave : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        LogInSeller();
        AllowNegativeAmount = false;
        PreviewBeforePrint = false;
    }
    void cleanup()
    {
        ClearWindowOpeners();
        RegisterOrderEditor(1, {});
        NewBillKind = 0;
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    void newOrderStored()
    {
        TestHome home;
        AddFixtureOutOrder();
        home.answers = {false};
        auto *e = OpenOutEditor();
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        const QString code = e->Edit1->text();
        FillOrder(e);
        TypeInto(e->Edit8, u"0.5"_s);
        e->BitBtn1->click();
        VerifyNextOrder(e, code);
        QCOMPARE(home.questions, QStringList{u"是否审核该单？"_s});
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(DataScalar(NewOrders).toInt(), 1);
        const QString outId = NewOrderValue(u"outid"_s).toString();
        QCOMPARE(NewOrderValue(u"billcode"_s).toString(), code);
        QCOMPARE(NewOrderValue(u"companyid"_s).toInt(), FixtureSupplierId);
        QCOMPARE(NewOrderValue(u"billstate"_s).toInt(), 0);
        QCOMPARE(NewOrderValue(u"discamt"_s).toDouble(), 0.5);
        QCOMPARE(NewOrderValue(u"factamt"_s).toDouble(), 25.0);
        QCOMPARE(NewOrderValue(u"balance"_s).toDouble(), 25.0);
        QCOMPARE(NewOrderValue(u"totalamt"_s).toDouble(), 25.5);
        QCOMPARE(NewOrderValue(u"totalqty"_s).toDouble(), 3.0);
        QCOMPARE(NewOrderValue(u"cnamt"_s).toString(), u"贰拾伍元整"_s);
        QCOMPARE(NewOrderValue(u"skfs_name"_s).toString(), u"现金"_s);
        QVERIFY(NewOrderValue(u"jhfs_date"_s).isNull());
        QCOMPARE(DataScalar(u"select group_concat(referbilltype || '/' || referbillid || '/' || referbillcode) "
                            "from ot_outdetail where outid=%1"_s.arg(outId)).toString(),
                 u"1/801/XS-OLD-1"_s);
        QCOMPARE(DataScalar(u"select count(*) from ot_outdetail where outid=%1 and referbilltype is null"_s.arg(outId)).toInt(), 1);
        QCOMPARE(DataScalar(u"select group_concat(opcontent) from xt_log where logflag=1 and billid=%1"_s.arg(outId)).toString(),
                 u"【新增】单据"_s);
        // Saved pending: the sales line is not marked yet.
        QCOMPARE(DataScalar(u"select ot_flag from ss_saledetail where saledetailid=801"_s).toInt(), 0);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        e->close();
    }

    // A product the supplier has no price-list row for, picked by the keys: its line is stored
    // with the price 0, as every other amount of it, never null; the one priced by the list
    // keeps its price.
    void lineWithoutAPriceStoresZero()
    {
        TestHome home;
        AddSuppliersAndProducts();
        home.answers = {false};
        auto *e = OpenOutEditor();
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        PickSupplierByKeys(e, u"WX002"_s);
        AddProductLine(e, u"P02"_s);   // no row of 602
        AddProductLine(e, u"P01"_s);   // 30
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && e->FDM_Detail1.recordCount() == 0);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(DataScalar(u"select group_concat(tablecode || ':' || ifnull(price, 'null') || ':' || amt, ' ') from "
                            "(select * from ot_outdetail where outid<>901 order by tablecode)"_s).toString(),
                 u"P01:30.0:30.0 P02:0.0:0.0"_s);
        e->close();
    }

    // A number box cleared by the operator gets the next number of rule 6; a shown number that
    // another order took meanwhile is drawn afresh.
    void numbers_data()
    {
        QTest::addColumn<bool>("cleared");
        QTest::newRow("cleared") << true;
        QTest::newRow("taken meanwhile") << false;
    }
    void numbers()
    {
        QFETCH(bool, cleared);
        TestHome home;
        AddFixtureOutOrder();
        AllowEditBillCode = cleared;
        home.answers = {false};
        auto *e = OpenOutEditor();
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        const QString shown = e->Edit1->text();
        if (cleared) {
            FocusOn(e->Edit1);
            e->Edit1->selectAll();
            Press(Qt::Key_Delete);
            QCOMPARE(e->Edit1->text(), QString());
        } else {
            ExecData({u"INSERT INTO ot_out (outid, billcode) VALUES (902, '%1')"_s.arg(shown)});
        }
        FillOrder(e);
        e->BitBtn1->click();
        QTRY_VERIFY(Idle(e) && e->FDM_Detail1.recordCount() == 0);
        QCOMPARE(home.infos, QStringList());
        const QString stored = DataScalar(u"select billcode from ot_out where outid not in (901, 902)"_s).toString();
        QVERIFY2(stored.startsWith(u"WXD-"_s), qPrintable(stored));
        QCOMPARE(stored == shown, cleared);
        e->close();
    }

    // A line taken from a sales line keeps its origin through a later edit of the order; the
    // line made from a product stays without one.
    void laterEditKeepsOrigins()
    {
        TestHome home;
        AddFixtureOutOrder();
        home.answers = {false};
        WorkAreaWidth = 1000;
        WorkAreaHeight = 600;
        RegisterOutsourcingOpeners();
        TFrm_AA_ModalEdit1 dialog;
        dialog.BillId = FixtureOutId;
        dialog.BillKind = 1;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        TOrderEditor *e = dialog.editor();
        QVERIFY(qobject_cast<TFrm_OT_OutInfo1 *>(e));
        QTRY_VERIFY(Idle(&dialog) && e->BitBtn1->isEnabled());
        MemTable &t = e->FDM_Detail1;
        for (int row : {0, 1}) {
            QVERIFY(t.moveTo(row));
            QVERIFY(t.edit());
            t.setValue(u"qty"_s, 4);
            QVERIFY(t.post());
        }
        FocusOn(e->Edit2);
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(dialog.Changed);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(DataScalar(u"select referbilltype || '/' || referbillid || '/' || referbillcode || '/' || qty "
                            "from ot_outdetail where outdetailid=951"_s).toString(),
                 u"1/801/XS-OLD-1/4.0"_s);
        QVERIFY(DataScalar(u"select referbillid from ot_outdetail where outdetailid=952"_s).isNull());
        // 4 × 18 + 4 × 10.8 = 115.2 less 1.8.
        QCOMPARE(DataScalar(u"select factamt from ot_out where outid=901"_s).toDouble(), 113.4);
        QCOMPARE(DataScalar(u"select balance from ot_out where outid=901"_s).toDouble(), 113.4);
        QTRY_COMPARE(RunningWorkerCount(&dialog), 0);
    }

    // Yes to the audit: the order is audited at once, its advance booked as "外协预付款", its
    // balance the actual amount less the advance and the sales line it took marked; a refused
    // audit leaves one stored pending order, says why and starts the next order.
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
        AddFixtureOutOrder();
        if (auditFails)
            ExecData({u"CREATE TRIGGER no_audit BEFORE UPDATE OF billstate ON ot_out "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s});
        home.answers = {true};
        auto *e = OpenOutEditor();
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        const QString code = e->Edit1->text();
        FillOrder(e);
        TypeInto(e->Edit7, u"10"_s);
        e->BitBtn1->click();
        VerifyNextOrder(e, code);
        QCOMPARE(DataScalar(NewOrders).toInt(), 1);
        const QString outId = NewOrderValue(u"outid"_s).toString();
        const QString advances = u"select count(*) from ac_charge where referbilltype=3 and referbillid=%1 "
                                 "and jskm_name='外协预付款' and f_amt=10 and billstate=1"_s.arg(outId);
        const int marked = DataScalar(u"select ot_flag from ss_saledetail where saledetailid=801"_s).toInt();
        if (auditFails) {
            QCOMPARE(home.infos, QStringList{u"审核失败！"_s});
            QCOMPARE(NewOrderValue(u"billstate"_s).toInt(), 0);
            QCOMPARE(NewOrderValue(u"balance"_s).toDouble(), 25.5);
            QCOMPARE(DataScalar(advances).toInt(), 0);
            QCOMPARE(marked, 0);
        } else {
            QCOMPARE(home.infos, QStringList());
            QCOMPARE(NewOrderValue(u"billstate"_s).toInt(), 1);
            QCOMPARE(NewOrderValue(u"balance"_s).toDouble(), 15.5);
            QCOMPARE(DataScalar(advances).toInt(), 1);
            QCOMPARE(marked, 1);
            QCOMPARE(DataScalar(u"select ot_flag from ss_saledetail where saledetailid=802"_s).toInt(), 0);
        }
        e->close();
    }

    // A save that fails with the audit asked for answers "保存失败！": nothing is stored, the
    // order stays on screen with its number and lines.
    void failedSave()
    {
        TestHome home;
        AddFixtureOutOrder();
        ExecData({u"CREATE TRIGGER no_lines BEFORE INSERT ON ot_outdetail "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s});
        home.answers = {true};
        auto *e = OpenOutEditor();
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        const QString code = e->Edit1->text();
        FillOrder(e);
        e->BitBtn1->click();
        QTRY_VERIFY(Idle(e) && !home.infos.isEmpty());
        QCOMPARE(home.infos, QStringList{u"保存失败！"_s});
        QCOMPARE(DataScalar(NewOrders).toInt(), 0);
        QCOMPARE(e->BillId, 0);
        QCOMPARE(e->Edit1->text(), code);
        QCOMPARE(e->FDM_Detail1.recordCount(), 2);
        e->close();
    }

    // The print box ticked with a style of kind 1: the saved order is output once and counted.
    void printAfterSaving()
    {
        TestHome home;
        AddFixtureOutOrder();
        QVERIFY(QDir(AppDir).mkpath(u"Print"_s));
        QVERIFY(QFile::copy(QStringLiteral(TERVOLA_BUILD_HOME "/Print/ot_out1.fr3"),
                            QDir(AppDir).filePath(u"Print/ot_out1.fr3"_s)));
        home.answers = {false};
        Outputs outputs;
        auto *e = OpenOutEditor();
        QVERIFY(e);
        QVERIFY(e->CheckBox1->isChecked());
        QCOMPARE(e->SelectedPrintStyleId(), 2);
        const QString code = e->Edit1->text();
        FillOrder(e);
        e->BitBtn1->click();
        VerifyNextOrder(e, code);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(outputs.kinds.size(), 1);
        QCOMPARE(NewOrderValue(u"printqty"_s).toInt(), 1);
        e->close();
    }

    // As an operator from the main window: "外协开单" puts the focus into the supplier box; a
    // supplier and a product picked by the keyboard; Alt+S saves with the question answered;
    // Esc closes the window.
    void fromTheMainWindow()
    {
        TestHome home;
        AddSuppliersAndProducts();
        RegisterSalesOpeners();
        RegisterOutsourcingOpeners();
        TFrm_Main main;
        main.resize(1280, 860);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(RunningWorkerCount(&main) == 0 && main.isEnabled());
        LogInSeller();
        main.RunCommand(u"B_Y_BillMxTjClick"_s);
        QMdiSubWindow *sub = main.FindChildWindow(u"外协开单"_s);
        QVERIFY(sub);
        auto *window = qobject_cast<TFrm_AA_ModalAdd1 *>(sub->widget());
        QVERIFY(window);
        auto *e = qobject_cast<TFrm_OT_OutInfo1 *>(window->editor());
        QVERIFY(e);
        QTRY_VERIFY(RunningWorkerCount(window) == 0 && window->isEnabled());
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        e->CheckBox1->setChecked(false);

        PickSupplierByKeys(e, u"丙"_s);
        QCOMPARE(e->Box_Company->text(), u"丙制作厂"_s);
        for (const QString &product : {u"P01"_s, u"P02"_s})
            AddProductLine(e, product);
        QCOMPARE(e->FDM_Detail1.recordCount(), 2);
        QCOMPARE(e->Edit6->text(), u"28.80"_s);
        Screenshot(&main, u"out_add_window"_s);

        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && e->FDM_Detail1.recordCount() == 0);
        QCOMPARE(home.questions, QStringList{u"是否审核该单？"_s});
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(DataScalar(u"select factamt from ot_out"_s).toDouble(), 28.8);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!main.FindChildWindow(u"外协开单"_s));
    }
};

QTEST_MAIN(TestOutEditorSave)
#include "tst_outeditorsave.moc"
