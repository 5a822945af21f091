// The sales-order editor's commands, driven by the keyboard: the Enter chains, the line
// commands of the buttons and the line menu with their shortcuts, and the locked editor.
#include "PagedListKit.h"
#include "SalesFixture.h"

#include "platform/DateBox.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "organisation/AA_OneQuery.h"
#include "partners/Clt_GoodsSel1.h"
#include "platform/Prompts.h"
#include "frames/OrderHosts.h"
#include "sales/SS_SaleInfo1.h"
#include "shared/AA_TwoQuery.h"
#include "shared/Clt_GridCfg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

namespace {

TFrm_SS_SaleInfo1 *OpenEditor(int editMode = 0, int billId = 0)
{
    auto *editor = new TFrm_SS_SaleInfo1;
    editor->EditMode = editMode;
    editor->BillId = billId;
    editor->resize(1000, 600);
    editor->LoadBill();
    return ShowAndSettle(editor);
}

void FocusOn(QWidget *w)
{
    w->setFocus();
    QTRY_COMPARE(Focused(), w);
}

// Lines A1, B2, C3 as a picker makes them.
void AddLines(TFrm_SS_SaleInfo1 *e)
{
    MemTable &t = e->FDM_Detail1;
    for (const QString &code : {u"A1"_s, u"B2"_s, u"C3"_s}) {
        QVERIFY(t.append());
        t.setValue(u"tablecode"_s, code);
        t.setValue(u"qty"_s, 2);
        t.setValue(u"price"_s, 10);
        t.setValue(u"disc"_s, 1);
        t.setValue(u"d_remark"_s, u"说明"_s + code);
        t.setValue(u"ot_flag"_s, 1);
        QVERIFY(t.post());
    }
}

// Two customers, a supplier, two products with three price levels, and staff of each kind.
void AddPickData()
{
    ExecData({
        u"INSERT INTO aa_company (companyid, tablecode, name, linkman, phone, adr, disc, useprice, customerflag) VALUES "
        "(501, 'KH001', '甲广告公司', '赵经理', '010-1234', '北京路1号', 0.8, 2, 1), "
        "(502, 'KH002', '乙图文店', '钱店长', '021-5678', '上海路2号', 0.5, 1, 1), "
        "(503, 'KH003', '丙供应商', '', '', '', 1, 0, 0)"_s,
        u"INSERT INTO aa_goods (goodsid, tablecode, name, price, price2, price3, useflag) VALUES "
        "(91, 'P01', '户外喷绘布', 35, 30, 25, 0), (92, 'P02', '写真相纸', 48, 40, 36, 0)"_s,
        u"INSERT INTO aa_staff (staffid, tablecode, name, ywy_flag, sjy_flag, useflag) VALUES "
        "(11, 'YG011', '孙业务', 1, 0, 0), (12, 'YG012', '周设计', 0, 1, 0), (13, 'YG013', '郑离职', 1, 1, 1)"_s,
    });
}

// In the open two-column picker: types the word and Enter to search, then the arrow keys
// (true Down, false Up), then Ctrl+Enter to pick.
void SearchAndPick(TFrm_AA_TwoQuery *picker, const QString &word, const QList<bool> &downs)
{
    QTRY_COMPARE(Focused(), static_cast<QWidget *>(picker->Edit1));
    QTRY_VERIFY(!picker->isLoading());
    Type(word);
    Press(Qt::Key_Return);
    QTRY_VERIFY(!picker->isLoading());
    for (bool down : downs)
        Press(down ? Qt::Key_Down : Qt::Key_Up);
    Press(Qt::Key_Return, Qt::ControlModifier);
}

// Down on the box, then a keyboard pick.
void PickInBox(TOrderEditor *e, TDropDownBox *box, const QString &word, const QList<bool> &downs)
{
    FocusOn(box);
    Press(Qt::Key_Down);
    QTRY_VERIFY(box->isDroppedDown());
    SearchAndPick(e->Frm_AA_TwoQuery1, word, downs);
    QTRY_VERIFY(!box->isDroppedDown());
}

// A new line by 新增, its product picked in the product cell by the keyboard.
void AddProductLine(TOrderEditor *e, const QString &code)
{
    GridView *grid = e->cxGDBTV_D1;
    e->SpBtAdd->click();
    QTRY_VERIFY(CellEditorOpen(grid));
    QCOMPARE(grid->shownFields().value(CurrentColumn(grid)), u"tablecode"_s);
    Press(Qt::Key_F4);
    QTRY_VERIFY(e->PL_TwoQuery->isVisible());
    SearchAndPick(e->Frm_AA_TwoQuery1, code, {});
    QTRY_VERIFY(!e->PL_TwoQuery->isVisible());
}

} // namespace

class TestSaleEditorCommands : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        LogInSeller();
        RegisterSalesOpeners();
    }

    // Enter walks both chains; their ends go to 退出 while 保存 is off.
    void enterChains_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::newRow("saving on") << true;
        QTest::newRow("saving off") << false;
    }
    void enterChains()
    {
        QFETCH(bool, saving);
        TestHome home;
        AllowEditBillDate = true;
        AllowEditBillCode = true;
        auto *e = OpenEditor();
        QVERIFY(e);
        e->BitBtn1->setEnabled(saving);
        QWidget *end = saving ? static_cast<QWidget *>(e->BitBtn1) : static_cast<QWidget *>(e->BitBtn3);
        const QList<QList<QWidget *>> chains = {
            {e->DateTimePicker1, e->Edit1, e->EditOP, e->Box_Company, e->Edit5, e->Edit3, e->Edit4,
             e->Box_Deliverytype, e->Edit_D1, e->Box_YWY, e->Box_Department, e->Box_SJY, e->Edit2, end},
            {e->Edit8, e->Edit6, e->Edit7, e->Box_SKFS, end}};
        for (const QList<QWidget *> &chain : chains) {
            FocusOn(chain.first());
            for (int i = 1; i < chain.size(); ++i) {
                Press(Qt::Key_Return);
                QTRY_COMPARE(Focused(), chain.at(i));
            }
        }
        QCOMPARE(e->FDM_Detail1.recordCount(), 0);
        e->close();
    }

    // Add posts the line being edited and opens the new line's product cell; insert puts the
    // line before the current one; copy carries every value but the keys, ot_flag 0.
    void addInsertCopy()
    {
        TestHome home;
        auto *e = OpenEditor();
        QVERIFY(e);
        AddLines(e);
        MemTable &t = e->FDM_Detail1;
        // A pending change of the current line is posted and computed first.
        QVERIFY(t.moveTo(0));
        QVERIFY(t.edit());
        t.setValue(u"qty"_s, 3);
        e->SpBtAdd->click();
        QCOMPARE(t.recordCount(), 4);
        QCOMPARE(t.valueAt(0, u"amt"_s).toDouble(), 30.0);
        QCOMPARE(t.currentRow(), 3);
        QCOMPARE(t.valueAt(3, u"qty"_s).toDouble(), 1.0);
        QCOMPARE(t.valueAt(3, u"price"_s).toDouble(), 0.0);
        QTRY_VERIFY(e->cxGDBTV_D1->isAncestorOf(Focused()));

        // Ctrl+I before B2; Ctrl+P copies B2 to the end.
        QVERIFY(t.moveTo(1));
        FocusOn(e->cxGDBTV_D1);
        Press(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(t.recordCount(), 5);
        QCOMPARE(t.valueAt(2, u"tablecode"_s).toString(), u"B2"_s);
        QCOMPARE(t.valueAt(1, u"qty"_s).toDouble(), 1.0);
        QVERIFY(t.moveTo(2));
        FocusOn(e->cxGDBTV_D1);
        Press(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(t.recordCount(), 6);
        QCOMPARE(t.valueAt(5, u"tablecode"_s).toString(), u"B2"_s);
        QCOMPARE(t.valueAt(5, u"d_remark"_s).toString(), u"说明B2"_s);
        QCOMPARE(t.valueAt(5, u"amt"_s).toDouble(), 20.0);
        QCOMPARE(t.valueAt(5, u"ot_flag"_s).toInt(), 0);
        QVERIFY(t.valueAt(5, u"saledetailid"_s).isNull());
        e->close();
    }

    // Delete and delete all ask once; no keeps every line. In a header box the grid's
    // shortcuts do nothing.
    void deleting()
    {
        TestHome home;
        auto *e = OpenEditor();
        QVERIFY(e);
        AddLines(e);
        MemTable &t = e->FDM_Detail1;
        FocusOn(e->Edit5);
        Press(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        Press(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(home.questions, QStringList());

        home.answers = {false, true, false, true};
        FocusOn(e->cxGDBTV_D1);
        QVERIFY(t.moveTo(1));
        Press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(t.recordCount(), 3);
        Press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(ColumnTexts(t, u"tablecode"_s), (QStringList{u"A1"_s, u"C3"_s}));
        Press(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(t.recordCount(), 2);
        Press(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(t.recordCount(), 0);
        QCOMPARE(e->Edit6->text(), u"0.00"_s);
        QCOMPARE(home.questions, QStringList(4, u"是否确定删除数据？"_s));
        // Nothing to delete: no question.
        Press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(home.questions.size(), 4);
        e->close();
    }

    // Down opens each pick box; typing into one changes nothing.
    void downOpensPickBoxes()
    {
        TestHome home;
        auto *e = OpenEditor();
        QVERIFY(e);
        for (TDropDownBox *box : {e->Box_Company, e->Box_Deliverytype, e->Box_YWY, e->Box_Department,
                                  e->Box_SJY, e->Box_SKFS}) {
            FocusOn(box);
            const QString before = box->text();
            // A letter is no text of the box: it drops the picker down as its search word.
            Type(u"x"_s);
            QCOMPARE(box->text(), before);
            QVERIFY2(box->isDroppedDown(), qPrintable(box->objectName()));
            QLineEdit *search = qobject_cast<QLineEdit *>(Focused());
            QVERIFY(search && box->popupFrame()->isAncestorOf(search));
            QCOMPARE(search->text(), u"x"_s);
            box->closePopupAndFocus();
            QTRY_COMPARE(RunningWorkerCount(), 0);
            e->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(e));
            FocusOn(box);
            Press(Qt::Key_Down);
            QVERIFY2(box->isDroppedDown(), qPrintable(box->objectName()));
            box->closePopupAndFocus();
            QTRY_COMPARE(RunningWorkerCount(), 0);
            e->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(e));
        }
        e->close();
    }

    // F4 in the product cell drops its picker down over the lines (pictured under Xvfb).
    void productCellPicker()
    {
        TestHome home;
        ExecData({u"INSERT INTO aa_goods (goodsid, tablecode, name, price, useflag) VALUES "
                  "(91, 'P01', '户外喷绘布', 35, 0), (92, 'P02', '写真相纸', 48, 0), (93, 'P03', '雪弗板', 60, 0)"_s});
        auto *e = OpenEditor();
        QVERIFY(e);
        AddLines(e);
        QVERIFY(e->cxGDBTV_D1->editCell(1, u"tablecode"_s));
        QTRY_VERIFY(e->cxGDBTV_D1->isAncestorOf(Focused()));
        Press(Qt::Key_F4);
        QTRY_VERIFY(e->PL_TwoQuery->isVisible());
        QTRY_COMPARE(RunningWorkerCount(), 0);
        const QString folder = qEnvironmentVariable("TERVOLA_SCREENSHOTS");
        if (!folder.isEmpty())
            e->screen()->grabWindow(0).save(folder + u"/sale_product_cell_picker.png"_s);
        e->cxGDBTV_D1->closePopup();
        e->close();
    }

    // A customer picked by the keyboard fills the header and sets the order's party; a product
    // picked in the cell is priced by that party, posted, and the next cell takes over. A second
    // customer leaves the lines made before it as they are.
    void customerAndProductPicks()
    {
        TestHome home;
        AddPickData();
        auto *e = OpenEditor();
        QVERIFY(e);
        MemTable &t = e->FDM_Detail1;
        GridView *grid = e->cxGDBTV_D1;

        // "KH" lists both customers (not the supplier); Down twice stays on the last, Up goes back.
        PickInBox(e, e->Box_Company, u"KH"_s, {true, true, false});
        QCOMPARE(e->Box_Company->text(), u"甲广告公司"_s);
        QCOMPARE(e->Box_Company->tag(), qint64(501));
        QCOMPARE(e->Edit5->text(), u"赵经理"_s);
        QCOMPARE(e->Edit3->text(), u"010-1234"_s);
        QCOMPARE(e->Edit4->text(), u"北京路1号"_s);
        QCOMPARE(e->Party.companyId, 501);
        QCOMPARE(e->Party.usePrice, 2);
        QCOMPARE(e->Party.disc, 0.8);

        AddProductLine(e, u"P02"_s);
        QCOMPARE(t.recordCount(), 1);
        QVERIFY(!t.isEditing());
        QCOMPARE(t.valueAt(0, u"tablecode"_s).toString(), u"P02"_s);
        QCOMPARE(t.valueAt(0, u"name"_s).toString(), u"写真相纸"_s);
        QCOMPARE(t.valueAt(0, u"price"_s).toDouble(), 36.0);
        QCOMPARE(t.valueAt(0, u"disc"_s).toDouble(), 0.8);
        QCOMPARE(t.valueAt(0, u"amt"_s).toDouble(), 28.8);
        const QStringList shown = grid->shownFields();
        QTRY_COMPARE(CurrentColumn(grid), shown.indexOf(u"tablecode"_s) + 1);
        QVERIFY(grid->isAncestorOf(Focused()));

        // The second customer: the made line keeps its price; a new one takes the new rule.
        e->Edit5->clear();
        PickInBox(e, e->Box_Company, u"乙"_s, {});
        QCOMPARE(e->Box_Company->tag(), qint64(502));
        QCOMPARE(e->Edit5->text(), u"钱店长"_s);
        QCOMPARE(e->Edit4->text(), u"上海路2号"_s);
        QCOMPARE(t.valueAt(0, u"price"_s).toDouble(), 36.0);
        QCOMPARE(t.valueAt(0, u"disc"_s).toDouble(), 0.8);
        AddProductLine(e, u"P01"_s);
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.valueAt(1, u"price"_s).toDouble(), 30.0);
        QCOMPARE(t.valueAt(1, u"disc"_s).toDouble(), 0.5);
        QCOMPARE(t.valueAt(1, u"amt"_s).toDouble(), 15.0);
        e->close();
    }

    // A staff box lists the staff in service of its kind; a pick writes the name and keeps the
    // box's key and every other header value.
    void staffPicks_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QList<int>>("listed");
        QTest::addColumn<QString>("name");
        QTest::newRow("salesman") << u"Box_YWY"_s << QList<int>{11} << u"孙业务"_s;
        QTest::newRow("designer") << u"Box_SJY"_s << QList<int>{12} << u"周设计"_s;
    }
    void staffPicks()
    {
        QFETCH(QString, box);
        QFETCH(QList<int>, listed);
        QFETCH(QString, name);
        TestHome home;
        AddPickData();
        auto *e = OpenEditor();
        QVERIFY(e);
        auto *b = e->findChild<TDropDownBox *>(box);
        QVERIFY(b);
        b->setTag(77);
        e->Edit5->setText(u"联系人"_s);
        e->Edit3->setText(u"电话"_s);
        e->Edit4->setText(u"地址"_s);
        const QString department = e->Box_Department->text();
        FocusOn(b);
        Press(Qt::Key_Down);
        QTRY_VERIFY(b->isDroppedDown());
        QTRY_VERIFY(!e->Frm_AA_TwoQuery1->isLoading());
        QList<int> keys;
        const MemTable &list = e->Frm_AA_TwoQuery1->FDM_Pop;
        for (int r = 0; r < list.recordCount(); ++r)
            keys << list.valueAt(r, u"staffid"_s).toInt();
        QCOMPARE(keys, listed);
        SearchAndPick(e->Frm_AA_TwoQuery1, QString(), {});
        QTRY_VERIFY(!b->isDroppedDown());
        QCOMPARE(b->text(), name);
        QCOMPARE(b->tag(), qint64(77));
        QCOMPARE(e->Edit5->text(), u"联系人"_s);
        QCOMPARE(e->Edit3->text(), u"电话"_s);
        QCOMPARE(e->Edit4->text(), u"地址"_s);
        QCOMPARE(e->Box_Department->text(), department);
        QCOMPARE(e->Party.companyId, 0);
        e->close();
    }

    // Without the product-code column 新增 adds the line and opens no cell. The batch picker of
    // an order without a customer gets key 0, the line table and the order's party, and the
    // products it takes are priced by that party and computed.
    void addWithoutCodeAndBatchPicker()
    {
        TestHome home;
        AddPickData();
        auto *e = OpenEditor();
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        MemTable &t = e->FDM_Detail1;
        const GridColumn *code = grid->column(u"tablecode"_s);
        QVERIFY(code);
        GridColumn hidden = *code;
        hidden.visible = false;
        QVERIFY(grid->updateColumn(hidden));
        QVERIFY(!grid->shownFields().contains(u"tablecode"_s));
        e->SpBtAdd->click();
        QCOMPARE(t.recordCount(), 1);
        QVERIFY(!t.isEditing());
        QTRY_VERIFY(grid->isAncestorOf(Focused()));
        QVERIFY(!CellEditorOpen(grid));

        e->Party = PriceCustomer{0, 2, 0.7};
        int companyId = -1;
        int selMode = -1;
        MemTable *host = nullptr;
        std::optional<PriceCustomer> customer;
        QList<int> listed;
        OnModal<TFrm_Clt_GoodsSel1>(this, [&](TFrm_Clt_GoodsSel1 *picker) {
            companyId = picker->CompanyId;
            selMode = picker->SelMode;
            host = picker->HostTable;
            customer = picker->Customer;
            listed = GridKeys(picker->cxGDBTV_M, u"goodsid"_s);
            TickGridRows(picker->cxGDBTV_M, {0, 1});
            picker->ToolButton1->click();
        });
        FocusOn(grid->treeView());
        Press(Qt::Key_F2);
        QCOMPARE(companyId, 0);
        QCOMPARE(selMode, 0);
        QCOMPARE(host, &t);
        QVERIFY(customer.has_value());
        QCOMPARE(customer->companyId, 0);
        QCOMPARE(customer->usePrice, 2);
        QCOMPARE(customer->disc, 0.7);
        QCOMPARE(listed, (QList<int>{91, 92}));
        // Taken last to first, the first into the blank line F2 was pressed on, each at the
        // third price level.
        QCOMPARE(ColumnTexts(t, u"tablecode"_s), (QStringList{u"P02"_s, u"P01"_s}));
        QCOMPARE(t.valueAt(0, u"price"_s).toDouble(), 36.0);
        QCOMPARE(t.valueAt(1, u"price"_s).toDouble(), 25.0);
        QCOMPARE(t.valueAt(1, u"disc"_s).toDouble(), 0.7);
        QCOMPARE(t.valueAt(0, u"amt"_s).toDouble(), 25.2);
        QCOMPARE(t.valueAt(1, u"amt"_s).toDouble(), 17.5);
        QVERIFY(!t.isEditing());
        e->close();
    }

    // A changed column layout rebuilds the columns only: the lines, an unsaved change and the
    // order's key stay, and a saved order is then updated in place.
    void columnConfiguration_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("new order") << false;
        QTest::newRow("saved order") << true;
    }
    void columnConfiguration()
    {
        QFETCH(bool, saved);
        TestHome home;
        if (saved)
            AddFixtureOrder(0);
        auto *e = saved ? OpenEditor(1, FixtureOrderId) : OpenEditor();
        QVERIFY(e);
        const QPointer<TFrm_SS_SaleInfo1> guard(e);
        MemTable &t = e->FDM_Detail1;
        if (!saved)
            AddLines(e);
        const QStringList codes = ColumnTexts(t, u"tablecode"_s);
        QCOMPARE(codes.size(), 3);
        // An unsaved change, still being edited.
        QVERIFY(t.moveTo(1));
        QVERIFY(t.edit());
        t.setValue(u"d_remark"_s, u"改过"_s);
        RenameDefaultColumn(home, u"业务查询明细1"_s, u"d_remark"_s, u"新说明"_s);

        bool shown = false;
        OnModal<TFrm_Clt_GridCfg>(this, [&](TFrm_Clt_GridCfg *dialog) {
            shown = dialog->GridName == u"业务查询明细1"_s;
            dialog->Changed = true;
            dialog->reject();
        });
        FocusOn(e->cxGDBTV_D1->treeView());
        e->N1->trigger();
        QVERIFY(shown);
        QTRY_VERIFY(Idle(e));
        QCOMPARE(e->cxGDBTV_D1->column(u"d_remark"_s)->caption, u"新说明"_s);
        QCOMPARE(ColumnTexts(t, u"tablecode"_s), codes);
        // The command posted the line being edited first; the change stays, unsaved.
        QVERIFY(!t.isEditing());
        QCOMPARE(t.currentRow(), 1);
        QCOMPARE(t.value(u"d_remark"_s).toString(), u"改过"_s);
        QCOMPARE(e->BillId, saved ? FixtureOrderId : 0);
        if (saved) {
            const int orders = DataScalar(u"select count(*) from ss_sale"_s).toInt();
            home.answers = {false, false};
            e->BitBtn1->click();
            QTRY_COMPARE(DataScalar(u"select d_remark from ss_saledetail where saleid=701 and tablecode='%1'"_s
                                        .arg(codes.at(1))).toString(),
                         u"改过"_s);
            QCOMPARE(DataScalar(u"select count(*) from ss_sale"_s).toInt(), orders);
            QCOMPARE(DataScalar(u"select count(*) from ss_saledetail where saleid=701"_s).toInt(), 3);
        }
        if (guard)
            guard->close();
    }

    // The lines go to the file the operator names, proposed after the window the editor is in;
    // a locked order exports too.
    void exportLines_data()
    {
        QTest::addColumn<int>("lockState");   // -1 the add window
        QTest::addColumn<QString>("caption");
        QTest::newRow("add window") << -1 << u"业务开单"_s;
        QTest::newRow("edit window") << 0 << u"修改单据"_s;
        QTest::newRow("locked") << 1 << u"单据明细"_s;
    }
    void exportLines()
    {
        QFETCH(int, lockState);
        QFETCH(QString, caption);
        TestHome home;
        WorkAreaWidth = 1000;
        WorkAreaHeight = 600;
        QString proposed;
        const QString path = home.file(u"lines.txt"_s);
        Prompts::handlers().saveFile = [&](QWidget *, const QString &, const QString &name, const QString &) {
            proposed = name;
            return path;
        };
        std::unique_ptr<TFrm_AA_ModalEdit1> dialog;
        QPointer<TFrm_AA_ModalAdd1> add;
        TOrderEditor *e = nullptr;
        if (lockState < 0) {
            NewBillKind = 0;
            add = ShowAndSettle(new TFrm_AA_ModalAdd1);
            QVERIFY(add);
            e = add->editor();
            QVERIFY(e);
            QTRY_VERIFY(Idle(add));
            AddLines(static_cast<TFrm_SS_SaleInfo1 *>(e));
        } else {
            AddFixtureOrder(0);
            dialog = std::make_unique<TFrm_AA_ModalEdit1>();
            dialog->BillId = FixtureOrderId;
            dialog->BillKind = 0;
            dialog->LockState = lockState;
            dialog->show();
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
            QTRY_VERIFY(Idle(dialog.get()));
            e = dialog->editor();
            QVERIFY(e);
            QCOMPARE(e->isLocked(), lockState != 0);
        }
        QVERIFY(e->N7->isEnabled());
        e->N7->trigger();
        QVERIFY2(QFileInfo(proposed).fileName().startsWith(caption + u'_'), qPrintable(proposed));
        QCOMPARE(home.infos, QStringList{u"导出成功！已保存到本机电脑上："_s + path});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString &code : ColumnTexts(e->FDM_Detail1, u"tablecode"_s))
            QVERIFY2(text.contains(code), qPrintable(code));
        if (add)
            add->close();
        if (dialog)
            dialog->close();
    }

    // Each line shortcut acts with the focus in the grid and does nothing in a header box.
    void lineShortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("linesAfter");
        QTest::addColumn<bool>("picker");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << 4 << false;
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << ctrl << 4 << false;
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl << 4 << false;
        QTest::newRow("Ctrl+D") << int(Qt::Key_D) << ctrl << 2 << false;
        QTest::newRow("Ctrl+Alt+D") << int(Qt::Key_D) << int(ctrl | Qt::AltModifier) << 0 << false;
        QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier) << 3 << true;
    }
    void lineShortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, linesAfter);
        QFETCH(bool, picker);
        TestHome home;
        auto *e = OpenEditor();
        QVERIFY(e);
        AddLines(e);
        MemTable &t = e->FDM_Detail1;
        QVERIFY(t.moveTo(1));
        int pickers = 0;
        QObject context;
        auto watchPicker = [&] {
            OnModal<TFrm_Clt_GoodsSel1>(&context, [&](TFrm_Clt_GoodsSel1 *p) {
                ++pickers;
                p->close();
            });
        };
        watchPicker();
        FocusOn(e->Edit5);
        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(pickers, 0);
        QCOMPARE(home.questions, QStringList());
        QCOMPARE(Focused(), static_cast<QWidget *>(e->Edit5));

        FocusOn(e->cxGDBTV_D1->treeView());
        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(t.recordCount(), linesAfter);
        QCOMPARE(pickers, picker ? 1 : 0);
        e->close();
    }

    // A dictionary cell's pick writes the name alone and leaves the line being edited; moving
    // to another line posts it.
    void dictionaryCellPicks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("table");
        QTest::newRow("texture") << u"texture_name"_s << u"aa_texture"_s;
        QTest::newRow("colour") << u"color_name"_s << u"aa_color"_s;
    }
    void dictionaryCellPicks()
    {
        QFETCH(QString, field);
        QFETCH(QString, table);
        TestHome home;
        const QString key = table.mid(3) + u"id"_s;
        ExecData({u"INSERT INTO %1 (%2, name, useflag) VALUES (61, '甲项', 0), (62, '乙项', 0)"_s.arg(table, key)});
        auto *e = OpenEditor();
        QVERIFY(e);
        AddLines(e);
        MemTable &t = e->FDM_Detail1;
        GridView *grid = e->cxGDBTV_D1;
        QVERIFY(grid->editCell(1, field));
        QTRY_VERIFY(CellEditorOpen(grid));
        Press(Qt::Key_F4);
        QTRY_VERIFY(e->PL_OneQuery->isVisible());
        SearchAndPick(e->Frm_AA_OneQuery1, u"乙"_s, {});
        QTRY_VERIFY(!e->PL_OneQuery->isVisible());
        QVERIFY(t.isEditing());
        QCOMPARE(t.currentRow(), 1);
        QCOMPARE(t.value(field).toString(), u"乙项"_s);
        QCOMPARE(t.value(u"tablecode"_s).toString(), u"B2"_s);
        QCOMPARE(t.value(u"price"_s).toDouble(), 10.0);
        QVERIFY(t.valueAt(1, field).toString().isEmpty());
        QTRY_VERIFY(grid->isAncestorOf(Focused()));
        Press(Qt::Key_Escape);   // the cell editor closes; the line stays being edited
        QVERIFY(t.isEditing());
        QCOMPARE(t.value(field).toString(), u"乙项"_s);
        FocusOn(grid->treeView());
        Press(Qt::Key_Up);
        QTRY_VERIFY(!t.isEditing());
        QCOMPARE(t.valueAt(1, field).toString(), u"乙项"_s);
        QCOMPARE(t.valueAt(1, u"amt"_s).toDouble(), 20.0);
        e->close();
    }

    void filesNeedACustomer()
    {
        TestHome home;
        auto *e = OpenEditor();
        QVERIFY(e);
        QTRY_COMPARE(e->BoxPrintStyle->width(), e->Box_Company->width());
        e->SpdBillCnt->click();
        QCOMPARE(home.infos, QStringList{u"客户名称不能为空，请重新选择！"_s});
        e->close();
    }

    // The menu in its order; a locked editor keeps only export and 其它操作.
    void menuAndLock()
    {
        TestHome home;
        AddFixtureOrder(1);
        auto *e = OpenEditor(1, FixtureOrderId);
        QVERIFY(e);
        QStringList items;
        for (QAction *a : e->DetailPop1->actions())
            items << (a->isSeparator() ? u"-"_s : a->text() + u'|' + a->shortcut().toString());
        QCOMPARE(items, (QStringList{u"表格列配置|"_s, u"-"_s, u"新增一行|Ctrl+A"_s, u"插入一行|Ctrl+I"_s,
                                    u"复制一行|Ctrl+P"_s, u"删除一行|Ctrl+D"_s, u"删除全部行|Ctrl+Alt+D"_s,
                                    u"-"_s, u"批量选择产品|F2"_s, u"-"_s, u"导出明细到文件|"_s}));
        QVERIFY(e->isLocked());
        for (QAction *a : {e->N1, e->N3, e->N4, e->N10, e->N5, e->N13, e->N11})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        for (QWidget *w : {static_cast<QWidget *>(e->SpBtAdd), static_cast<QWidget *>(e->SpBtDelete),
                           static_cast<QWidget *>(e->SpdBillCnt)})
            QVERIFY(!w->isEnabled());
        QVERIFY(e->N7->isEnabled());
        QVERIFY(e->SpdOperator->isEnabled());
        // Enter on 备注 goes to 退出 while saving is off.
        FocusOn(e->Edit2);
        Press(Qt::Key_Return);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->BitBtn3));
        e->close();
    }
};

QTEST_MAIN(TestSaleEditorCommands)
#include "tst_saleeditorcommands.moc"
