// Shared fixture of the outsourcing tests: the sales fixture's operator and settings, two
// suppliers with their price lists, a customer's audited sales order whose lines wait for
// outside work, and a stored outsourcing order with a line taken from one of them.
#pragma once

#include "SalesFixture.h"

#include "outsourcing/OT_OutInfo1.h"
#include "platform/DropDownBox.h"
#include "shared/AA_TwoQuery.h"

#include <QLineEdit>
#include <QPushButton>

inline constexpr int FixtureSupplierId = 601;
inline constexpr int OtherSupplierId = 602;
inline constexpr int FixtureOutId = 901;

// Suppliers 601 (丙制作厂, discount 0.9) and 602 (丁喷绘厂), customer 501, products P01 and
// P02; the price lists: P01 at 20 then 99 (the first row counts) for 601, at 30 for 602; P02
// at 12 for 601 only.
inline void AddSuppliersAndProducts()
{
    ExecData({
        u"INSERT INTO aa_company (companyid, tablecode, name, linkman, phone, adr, disc, useprice, customerflag, providerflag) VALUES "
        "(501, 'KH001', '甲广告公司', '赵经理', '010-1234', '北京路1号', 0.8, 2, 1, 0), "
        "(601, 'WX001', '丙制作厂', '孙厂长', '0571-111', '杭州路6号', 0.9, 0, 0, 1), "
        "(602, 'WX002', '丁喷绘厂', '李厂长', '0512-222', '苏州路8号', 1, 0, 0, 1)"_s,
        u"INSERT INTO aa_goods (goodsid, tablecode, name, price, price2, price3, costprice, myprocessflag, useflag) VALUES "
        "(91, 'P01', '户外喷绘布', 35, 30, 25, 8, 1, 0), (92, 'P02', '写真相纸', 48, 40, 36, 9, 1, 0)"_s,
        u"INSERT INTO aa_goodspprice (goodsppriceid, goodsid, companyid, price) VALUES "
        "(2, 91, 601, 20), (5, 91, 601, 99), (3, 91, 602, 30), (4, 92, 601, 12)"_s,
    });
}

// An audited sales order 701 (lines 801 to 803, 801 and 802 waiting for outside work) and the
// outsourcing order 901 of supplier 601 in billstate `state`: line 951 taken from sales line
// 801, line 952 made from product P02; stored as its lines make it (2 × 20 × 0.9 + 1 × 12 ×
// 0.9 = 46.8 less 1.8 = 45).
inline void AddFixtureOutOrder(int state = 0)
{
    AddSuppliersAndProducts();
    ExecData({
        u"INSERT INTO ss_sale (saleid, billcode, billdate, op_name, companyid, billstate) VALUES "
        "(701, 'XS-OLD-1', '2026-01-05', '老开单', 501, 1)"_s,
        u"INSERT INTO ss_saledetail (saledetailid, saleid, tablecode, name, qty, price, disc, amt, myprocessflag, ot_flag) VALUES "
        "(801, 701, 'P01', '户外喷绘布', 2, 35, 1, 70, 1, 0), (802, 701, 'P02', '写真相纸', 1, 48, 1, 48, 1, 0), "
        "(803, 701, 'P03', '安装', 1, 50, 1, 50, 0, 0)"_s,
        u"INSERT INTO ot_out (outid, billcode, billdate, op_name, companyid, linkman, phone, adr, jhfs_name, jhfs_date, "
        "ywy_name, department_name, skfs_name, m_remark, discamt, factamt, payamt, balance, totalqty, totalmarea, "
        "totaltaxamt, totalamt, billstate) VALUES (901, 'WX-OLD-1', '2026-01-06', '老开单', 601, '孙厂长', '0571-111', "
        "'杭州路6号', '快递', '2026-02-01', '孙业务', '外联部', '转账', '加急', 1.8, 45, 0, 45, 3, 0, 0, 46.8, %1)"_s.arg(state),
        u"INSERT INTO ot_outdetail (outdetailid, outid, goodsid, tablecode, name, qty, price, disc, newprice, amt, "
        "referbilltype, referbillid, referbillcode) VALUES "
        "(951, 901, 91, 'P01', '户外喷绘布', 2, 20, 0.9, 18, 36, 1, 801, 'XS-OLD-1'), "
        "(952, 901, 92, 'P02', '写真相纸', 1, 12, 0.9, 10.8, 10.8, null, null, '')"_s,
    });
}

// An outsourcing editor on its own, loaded for the members and settled.
inline TFrm_OT_OutInfo1 *OpenOutEditor(int editMode = 0, int billId = 0, int lockState = 0)
{
    auto *editor = new TFrm_OT_OutInfo1;
    editor->EditMode = editMode;
    editor->BillId = billId;
    editor->LockState = lockState;
    editor->resize(1000, 600);
    editor->LoadBill();
    return ShowAndSettle(editor);
}

// The order's party as a pick in the party box sets it: the fixture's customer for a sales
// order (kind 0), its supplier for an outsourcing order (kind 1).
inline void SetFixtureParty(TOrderEditor *e, int kind)
{
    const int party = kind == 0 ? FixtureCustomerId : FixtureSupplierId;
    e->Box_Company->setTag(party);
    e->Box_Company->setText(kind == 0 ? u"甲广告公司"_s : u"丙制作厂"_s);
    emit e->Frm_AA_TwoQuery1->CompanyPicked(party, 1.0, 0);
}

// One line of the fixture's product as a picker makes it (2 × 10 at full price unless told),
// posted; false when the order refused it.
inline bool PostFixtureLine(TOrderEditor *e, double qty = 2, double price = 10, double disc = 1,
                            double width = 0, double height = 0)
{
    MemTable &t = e->FDM_Detail1;
    if (!t.append())
        return false;
    t.setValue(u"tablecode"_s, u"P01"_s);
    t.setValue(u"name"_s, u"户外喷绘布"_s);
    t.setValue(u"qty"_s, qty);
    t.setValue(u"price"_s, price);
    t.setValue(u"disc"_s, disc);
    if (width != 0 || height != 0) {
        t.setValue(u"d_width"_s, width);
        t.setValue(u"d_height"_s, height);
    }
    return t.post();
}

inline void FocusOn(QWidget *w)
{
    w->setFocus();
    QTRY_COMPARE(Focused(), w);
}

// Typed into a box over its text, as the operator does.
inline void TypeInto(QLineEdit *box, const QString &text)
{
    FocusOn(box);
    box->selectAll();
    Type(text);
}

// In the open two-column picker: the word and Enter to search, then Ctrl+Enter picks the first.
inline void SearchAndPick(TFrm_AA_TwoQuery *picker, const QString &word)
{
    QTRY_COMPARE(Focused(), static_cast<QWidget *>(picker->Edit1));
    QTRY_VERIFY(!picker->isLoading());
    Type(word);
    Press(Qt::Key_Return);
    QTRY_VERIFY(!picker->isLoading());
    Press(Qt::Key_Return, Qt::ControlModifier);
}

// Down on the supplier box, then a keyboard pick.
inline void PickSupplierByKeys(TOrderEditor *e, const QString &word)
{
    FocusOn(e->Box_Company);
    Press(Qt::Key_Down);
    QTRY_VERIFY(e->Box_Company->isDroppedDown());
    SearchAndPick(e->Frm_AA_TwoQuery1, word);
    QTRY_VERIFY(!e->Box_Company->isDroppedDown());
}

// A new line by 添加, its product picked in the product cell by the keyboard (F4 drops the
// cell's picker down).
inline void AddProductLine(TOrderEditor *e, const QString &code)
{
    GridView *grid = e->cxGDBTV_D1;
    e->SpBtAdd->click();
    QTRY_VERIFY(CellEditorOpen(grid));
    QCOMPARE(grid->shownFields().value(CurrentColumn(grid)), u"tablecode"_s);
    Press(Qt::Key_F4);
    QTRY_VERIFY(e->PL_TwoQuery->isVisible());
    SearchAndPick(e->Frm_AA_TwoQuery1, code);
    QTRY_VERIFY(!e->PL_TwoQuery->isVisible());
}
