// The outsourcing-order editor, driven by the keyboard: a new order's defaults and what it has
// not (designer, copies), the locks, an existing order, the Enter chain and the pick boxes,
// prices from the supplier's price list in the product cell and the batch picker, and
// "待外协明细".
#include "OutFixture.h"

#include "outsourcing/OT_OutDetail1.h"
#include "PagedListKit.h"

#include "partners/Clt_GoodsSel1.h"
#include "platform/DateBox.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "shared/AA_TwoQuery.h"
#include "shared/DataAccess.h"
#include "shared/EditorOpeners.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <typeinfo>

namespace {

// price, disc and amt of a line; the price empty as "".
QString Priced(const MemTable &t, int row)
{
    return u"%1|%2|%3"_s.arg(t.textAt(row, t.fieldIndex(u"price"_s)), t.valueAt(row, u"disc"_s).toString(),
                             t.valueAt(row, u"amt"_s).toString());
}

} // namespace

class TestOutEditor : public QObject
{
    Q_OBJECT

private slots:
    void init() { LogInSeller(); }

    void newOrderDefaults()
    {
        TestHome home;
        ExecData({u"INSERT INTO pr_printcfg (printcfgid, stylename, curno, flag, defaultstyle) VALUES "
                  "(9, '简易外协单', 0, 1, 0), (10, '简易业务单', 0, 0, 0)"_s});
        CurCustomerDisc = 0.5;
        CurCustomerUsePrice = 3;
        // A copy of a sales order waits for the sales window; this editor leaves it there.
        CopySourceHeaderId = 701;
        CopySourceLinesId = 701;
        const QString expectedCode = NewBillCode(6);
        QVERIFY(expectedCode.startsWith(u"WXD-"_s));

        auto *e = OpenOutEditor();
        QVERIFY(e);
        QCOMPARE(e->LB_BillTitle->text(), u"外协单"_s);
        QCOMPARE(e->Edit1->text(), expectedCode);
        QCOMPARE(e->DateTimePicker1->date(), Prompts::today());
        QCOMPARE(e->EditOP->text(), u"王开单"_s);
        QCOMPARE(e->Box_YWY->text(), u"王开单"_s);
        QCOMPARE(e->Box_Department->text(), u"门市部"_s);
        QCOMPARE(e->Box_Deliverytype->text(), u"送货上门"_s);
        QCOMPARE(e->Box_SKFS->text(), u"现金"_s);
        QVERIFY(e->Box_Company->isEnabled() && e->Box_Company->text().isEmpty());
        QCOMPARE(e->Box_Company->tag(), 0);
        for (QLineEdit *box : {e->Edit8, e->Edit6, e->Edit7})
            QCOMPARE(box->text(), u"0"_s);
        QVERIFY(e->Edit_D1->date().isNull());
        QCOMPARE(CurCustomerDisc, 1.0);
        QCOMPARE(CurCustomerUsePrice, 0);
        QCOMPARE(e->Party.companyId, 0);
        QCOMPARE(CopySourceHeaderId, 701);
        QCOMPARE(CopySourceLinesId, 701);
        QCOMPARE(e->FDM_Detail1.recordCount(), 0);
        // The outsourcing styles only, the default first.
        QStringList styles;
        for (int i = 0; i < e->BoxPrintStyle->count(); ++i)
            styles << e->BoxPrintStyle->itemText(i);
        QCOMPARE(styles, (QStringList{u"外协单"_s, u"简易外协单"_s}));
        QCOMPARE(e->SelectedPrintStyleId(), 2);
        // The captions of the outsourcing side; no designer, no copy of a line.
        QCOMPARE(e->Label1->text(), u"外协名称："_s);
        QCOMPARE(e->Label1->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(e->Label13->text(), u"预付金额："_s);
        QCOMPARE(e->Label8->text(), u"付款方式："_s);
        QCOMPARE(e->SpdBillCnt->text(), u"待外协明细"_s);
        QVERIFY(!e->Box_SJY && !e->findChild<QWidget *>(u"Box_SJY"_s));
        QVERIFY(!e->Label6 && !e->findChild<QLabel *>(u"Label6"_s));
        QStringList items;
        for (QAction *a : e->DetailPop1->actions())
            items << (a->isSeparator() ? u"-"_s : a->text() + u'|' + a->shortcut().toString());
        QCOMPARE(items, (QStringList{u"表格列配置|"_s, u"-"_s, u"新增一行|Ctrl+A"_s, u"插入一行|Ctrl+I"_s,
                                    u"删除一行|Ctrl+D"_s, u"删除全部行|Ctrl+Alt+D"_s, u"-"_s,
                                    u"批量选择产品|F2"_s, u"-"_s, u"导出明细到文件|"_s}));
        // The line columns of "外协查询明细1": no cost, profit or outsourcing mark.
        const QStringList shown = e->cxGDBTV_D1->shownFields();
        QVERIFY(shown.contains(u"tablecode"_s) && shown.contains(u"amt"_s) && shown.contains(u"referbillcode"_s));
        for (const QString &f : {u"costprice"_s, u"costamt"_s, u"profit"_s, u"myprocessflag"_s})
            QVERIFY2(!shown.contains(f), qPrintable(f));
        // A new line by Ctrl+A: quantity 1, price 0, computed to 0.
        FocusOn(e->cxGDBTV_D1->treeView());
        Press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(e->FDM_Detail1.recordCount(), 1);
        QCOMPARE(e->FDM_Detail1.valueAt(0, u"qty"_s).toDouble(), 1.0);
        QCOMPARE(e->FDM_Detail1.valueAt(0, u"price"_s).toDouble(), 0.0);
        QCOMPARE(e->FDM_Detail1.valueAt(0, u"amt"_s).toDouble(), 0.0);
        e->close();
    }

    // The list's column set relabels the header: every label keeps its caption through a row
    // of its own, and a renamed column renames its label and the messages made of it.
    void listColumnsRelabelTheHeader()
    {
        TestHome home;
        AddSuppliersAndProducts();
        RenameDefaultColumn(home, u"外协查询主项"_s, u"by_companyname"_s, u"加工厂"_s);
        RenameDefaultColumn(home, u"外协查询主项"_s, u"skfs_name"_s, u"结算方式"_s);
        auto *e = OpenOutEditor();
        QVERIFY(e);
        QStringList captions;
        for (QWidget *panel : {e->GridPanel1, e->GridPanel2})
            for (QLabel *l : panel->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
                if (typeid(*l) == typeid(QLabel))
                    captions << l->text();
        captions.sort();
        QStringList expected{u"开单日期："_s, u"单据编号："_s, u"开单人："_s, u"加工厂："_s, u"联系人："_s,
                             u"联系电话："_s, u"地址："_s, u"交货方式："_s, u"交货日期："_s, u"业务员："_s,
                             u"业务部门："_s, u"备注："_s, u"优惠金额(&Y)："_s, u"实际金额："_s, u"预付金额："_s,
                             u"结算方式："_s};
        expected.sort();
        QCOMPARE(captions, expected);
        e->SpdBillCnt->click();
        TypeInto(e->Edit7, u"5"_s);
        e->Box_SKFS->setText(QString());
        SetFixtureParty(e, 1);   // P01 by its price list: 20 covers the advance
        AddProductLine(e, u"P01"_s);
        e->BitBtn1->click();
        QCOMPARE(home.infos, (QStringList{u"加工厂不能为空，请重新选择！"_s, u"结算方式不能为空，请重新选择！"_s}));
        e->close();
    }

    // Saving, the line commands, "待外协明细" and grid editing follow LockState and billstate.
    void locks_data()
    {
        QTest::addColumn<int>("lockState");
        QTest::addColumn<int>("billstate");
        for (int lock : {0, 1})
            for (int state : {0, 1, 2})
                QTest::addRow("LockState %d, billstate %d", lock, state) << lock << state;
    }
    void locks()
    {
        QFETCH(int, lockState);
        QFETCH(int, billstate);
        const bool open = lockState == 0 && billstate == 0;
        TestHome home;
        AddFixtureOutOrder(billstate);
        auto *e = OpenOutEditor(1, FixtureOutId, lockState);
        QVERIFY(e);
        QCOMPARE(e->Box_Company->text(), u"丙制作厂"_s);
        QCOMPARE(e->BitBtn1->isEnabled(), open);
        for (QWidget *w : {static_cast<QWidget *>(e->SpBtAdd), static_cast<QWidget *>(e->SpBtDelete),
                           static_cast<QWidget *>(e->SpdBillCnt)})
            QCOMPARE(w->isEnabled(), open);
        for (QAction *a : {e->N1, e->N3, e->N4, e->N5, e->N13, e->N11})
            QCOMPARE(a->isEnabled(), open);
        QCOMPARE(e->cxGDBTV_D1->isEditable(), open);
        QCOMPARE(e->cxGDBTV_D1->appendsRows(), open);
        QVERIFY(e->N7->isEnabled());
        QVERIFY(e->BitBtn4->isHidden() && e->BoxPrintStyle->isHidden() && e->CheckBox1->isHidden());
        e->close();
    }

    // An existing order: its header, its lines by product code with their origins, and its
    // supplier's discount for lines added to it.
    void existingOrder()
    {
        TestHome home;
        AddFixtureOutOrder();
        auto *e = OpenOutEditor(1, FixtureOutId);
        QVERIFY(e);
        QCOMPARE(e->Edit1->text(), u"WX-OLD-1"_s);
        QCOMPARE(e->DateTimePicker1->date(), QDate(2026, 1, 6));
        QCOMPARE(e->EditOP->text(), u"老开单"_s);
        QCOMPARE(e->Box_Company->tag(), FixtureSupplierId);
        QCOMPARE(e->Edit5->text(), u"孙厂长"_s);
        QCOMPARE(e->Edit_D1->date(), QDate(2026, 2, 1));
        QCOMPARE(e->Box_SKFS->text(), u"转账"_s);
        QCOMPARE(e->Edit8->text(), u"1.8"_s);
        QCOMPARE(e->Edit6->text(), u"45"_s);
        QCOMPARE(e->Party.companyId, FixtureSupplierId);
        QCOMPARE(e->Party.disc, 0.9);
        const MemTable &t = e->FDM_Detail1;
        QCOMPARE(ColumnTexts(t, u"tablecode"_s), (QStringList{u"P01"_s, u"P02"_s}));
        QCOMPARE(ColumnTexts(t, u"referbillcode"_s), (QStringList{u"XS-OLD-1"_s, QString()}));
        QCOMPARE(t.valueAt(0, u"referbillid"_s).toInt(), 801);
        QVERIFY(t.valueAt(1, u"referbilltype"_s).isNull());
        // A changed discount follows into 实际金额 at once; leaving the advance normalises it.
        TypeInto(e->Edit8, u"6.8"_s);
        QCOMPARE(e->Edit6->text(), u"40.00"_s);
        TypeInto(e->Edit7, u"abc"_s);
        Press(Qt::Key_Return);
        QCOMPARE(e->Edit7->text(), u"0"_s);
        e->close();
    }

    // Enter walks the header without a designer and the amounts; 开单人 skips a disabled
    // supplier box; the ends go to 退出 while 保存 is off.
    void enterChain_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("supplierBox");
        QTest::newRow("saving on") << true << true;
        QTest::newRow("saving off") << false << true;
        QTest::newRow("supplier box disabled") << true << false;
    }
    void enterChain()
    {
        QFETCH(bool, saving);
        QFETCH(bool, supplierBox);
        TestHome home;
        AllowEditBillDate = true;
        AllowEditBillCode = true;
        auto *e = OpenOutEditor();
        QVERIFY(e);
        e->BitBtn1->setEnabled(saving);
        e->Box_Company->setEnabled(supplierBox);
        QWidget *end = saving ? static_cast<QWidget *>(e->BitBtn1) : static_cast<QWidget *>(e->BitBtn3);
        QList<QWidget *> header{e->DateTimePicker1, e->Edit1, e->EditOP, e->Box_Company, e->Edit5, e->Edit3,
                                e->Edit4, e->Box_Deliverytype, e->Edit_D1, e->Box_YWY, e->Box_Department,
                                e->Edit2, end};
        if (!supplierBox)
            header.removeOne(e->Box_Company);
        for (const QList<QWidget *> &chain : {header, QList<QWidget *>{e->Edit8, e->Edit6, e->Edit7, e->Box_SKFS, end}}) {
            FocusOn(chain.first());
            for (int i = 1; i < chain.size(); ++i) {
                Press(Qt::Key_Return);
                QTRY_COMPARE(Focused(), chain.at(i));
            }
        }
        e->close();
    }

    // Down opens each of the five pick boxes; the style box is as wide as the supplier box.
    void downOpensPickBoxes()
    {
        TestHome home;
        auto *e = OpenOutEditor();
        QVERIFY(e);
        QTRY_COMPARE(e->BoxPrintStyle->width(), e->Box_Company->width());
        e->resize(1200, 640);
        QTRY_COMPARE(e->BoxPrintStyle->width(), e->Box_Company->width());
        for (TDropDownBox *box : {e->Box_Company, e->Box_Deliverytype, e->Box_YWY, e->Box_Department, e->Box_SKFS}) {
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

    // The supplier box lists suppliers only and fills the header; the product cell takes the
    // picked supplier's first price-list row, with its discount, and no cost; a product the
    // supplier has no row for, or no supplier, gets the price 0 and the amount 0.
    void productPricesBySupplier()
    {
        TestHome home;
        AddSuppliersAndProducts();
        auto *e = OpenOutEditor();
        QVERIFY(e);
        MemTable &t = e->FDM_Detail1;
        AddProductLine(e, u"P01"_s);
        QCOMPARE(Priced(t, 0), u"0|1|0"_s);

        PickSupplierByKeys(e, u"WX001"_s);
        QCOMPARE(e->Box_Company->text(), u"丙制作厂"_s);
        QCOMPARE(e->Box_Company->tag(), qint64(FixtureSupplierId));
        QCOMPARE(e->Edit5->text(), u"孙厂长"_s);
        QCOMPARE(e->Edit3->text(), u"0571-111"_s);
        QCOMPARE(e->Edit4->text(), u"杭州路6号"_s);
        QCOMPARE(e->Party.disc, 0.9);
        AddProductLine(e, u"P01"_s);
        QCOMPARE(Priced(t, 1), u"20|0.9|18"_s);
        QCOMPARE(t.valueAt(1, u"name"_s).toString(), u"户外喷绘布"_s);
        QVERIFY(!t.hasField(u"costprice"_s) && !t.hasField(u"myprocessflag"_s));

        e->Edit5->clear();
        PickSupplierByKeys(e, u"WX002"_s);
        QCOMPARE(e->Box_Company->tag(), qint64(OtherSupplierId));
        AddProductLine(e, u"P01"_s);
        QCOMPARE(Priced(t, 2), u"30|1|30"_s);
        // 添加 straight after a pick (its next cell still open): the pick goes into the new
        // line and leaves the one before as it was.
        AddProductLine(e, u"P02"_s);
        QCOMPARE(Priced(t, 3), u"0|1|0"_s);
        QCOMPARE(ColumnTexts(t, u"tablecode"_s), (QStringList{u"P01"_s, u"P01"_s, u"P01"_s, u"P02"_s}));
        QCOMPARE(Priced(t, 2), u"30|1|30"_s);
        // The lines made before keep their prices; the customer is no supplier.
        QCOMPARE(Priced(t, 1), u"20|0.9|18"_s);
        QCOMPARE(e->Edit6->text(), u"48.00"_s);
        FocusOn(e->Box_Company);
        Press(Qt::Key_Down);
        QTRY_VERIFY(!e->Frm_AA_TwoQuery1->isLoading());
        QCOMPARE(ColumnTexts(e->Frm_AA_TwoQuery1->FDM_Pop, u"companyid"_s),
                 (QStringList{u"601"_s, u"602"_s}));
        e->Box_Company->closePopupAndFocus();
        e->close();
    }

    // F2 in the grid opens the batch picker for the supplier's price list; the products it
    // takes are priced from that list.
    void batchPicker()
    {
        TestHome home;
        AddSuppliersAndProducts();
        auto *e = OpenOutEditor();
        QVERIFY(e);
        PickSupplierByKeys(e, u"丙"_s);
        int companyId = -1, selMode = -1;
        MemTable *host = nullptr;
        std::optional<PriceCustomer> customer;
        OnModal<TFrm_Clt_GoodsSel1>(this, [&](TFrm_Clt_GoodsSel1 *picker) {
            companyId = picker->CompanyId;
            selMode = picker->SelMode;
            host = picker->HostTable;
            customer = picker->Customer;
            TickGridRows(picker->cxGDBTV_M, {0, 1});
            picker->ToolButton1->click();
        });
        FocusOn(e->cxGDBTV_D1->treeView());
        Press(Qt::Key_F2);
        QCOMPARE(companyId, FixtureSupplierId);
        QCOMPARE(selMode, 1);
        QCOMPARE(host, &e->FDM_Detail1);
        QVERIFY(customer && customer->companyId == FixtureSupplierId && customer->disc == 0.9);
        const MemTable &t = e->FDM_Detail1;
        QCOMPARE(t.recordCount(), 2);
        QStringList priced{Priced(t, 0), Priced(t, 1)};
        priced.sort();
        QCOMPARE(priced, (QStringList{u"12|0.9|10.8"_s, u"20|0.9|18"_s}));
        e->close();
    }

    // A product added to a loaded order takes that order's supplier's discount, also after
    // another window picked another supplier.
    void loadedOrderKeepsItsSupplier()
    {
        TestHome home;
        AddFixtureOutOrder();
        auto *loaded = OpenOutEditor(1, FixtureOutId);
        QVERIFY(loaded);
        auto *other = OpenOutEditor();
        QVERIFY(other);
        PickSupplierByKeys(other, u"丁"_s);
        QCOMPARE(CurCustomerDisc, 1.0);
        other->close();
        loaded->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(loaded));
        AddProductLine(loaded, u"P01"_s);
        const MemTable &t = loaded->FDM_Detail1;
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(Priced(t, t.currentRow()), u"20|0.9|18"_s);
        loaded->close();
    }

    // "待外协明细" needs a supplier; with one, the pending-lines picker opens for it.
    void pendingLinesNeedASupplier()
    {
        TestHome home;
        AddSuppliersAndProducts();
        auto *e = OpenOutEditor();
        QVERIFY(e);
        int shown = 0;
        QObject context;
        OnModal<TFrm_OT_OutDetail1>(&context, [&](TFrm_OT_OutDetail1 *d) {
            ++shown;
            QCOMPARE(d->CompanyId, FixtureSupplierId);
            d->close();
        });
        e->SpdBillCnt->click();
        QCOMPARE(home.infos, QStringList{u"外协名称不能为空，请重新选择！"_s});
        QCOMPARE(shown, 0);
        PickSupplierByKeys(e, u"丙"_s);
        e->SpdBillCnt->click();
        QCOMPARE(home.infos, QStringList{u"外协名称不能为空，请重新选择！"_s});
        QCOMPARE(shown, 1);
        e->close();
    }
};

QTEST_MAIN(TestOutEditor)
#include "tst_outeditor.moc"
