#include "WalkFamilies.h"

#include "DocumentListKit.h"
#include "OutFixture.h"
#include "TestSupport.h"
#include "shared/DbConnection.h"

#include "charges/AC_ChargeEdit1.h"
#include "charges/AC_ChargeEdit2.h"
#include "documents/PR_PrintCfgList.h"
#include "frames/OrderHosts.h"
#include "platform/DropDownBox.h"
#include "platform/Prompts.h"
#include "platform/grid/GridView.h"
#include "shared/KVZ63Clt.h"
#include "shared/UnsavedWork.h"
#include "shell/ChildWindow.h"
#include "shell/Main.h"

#include <QApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QLabel>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A number as the documents compare it: its value, whatever its text looked like.
QString Canon(double value)
{
    return QString::number(value, 'g', 12);
}

QString Canon(const QVariant &value)
{
    return Canon(value.toDouble());
}

// A text as typed or as the database gives it: 0 when it holds no number.
QString Canon(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return Canon(ok ? value : 0.0);
}

// The rows of a select on the business database, each as its columns' texts.
QList<QStringList> Rows(const QString &sql)
{
    QList<QStringList> rows;
    DbConnection c(DataConnDefName);
    QSqlQuery q = c.select(sql);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        rows << row;
    }
    return rows;
}

// ---- the order editors -------------------------------------------------------------------------

struct OrderTables
{
    QString master, lines, key;
};

OrderTables TablesOfKind(int kind)
{
    return kind == 0 ? OrderTables{u"ss_sale"_s, u"ss_saledetail"_s, u"saleid"_s}
                     : OrderTables{u"ot_out"_s, u"ot_outdetail"_s, u"outid"_s};
}

QString OrderText(const QString &number, const QString &qty, const QString &discount, const QString &actual,
                  const QString &advance, QStringList lines)
{
    // An order comes back with its lines by product code: their order is no part of a save.
    lines.sort();
    return u"编号=%1; 数量=%2; 优惠=%3; 实际=%4; 预收=%5; 行=[%6]"_s.arg(number, qty, discount, actual, advance,
                                                                    lines.join(u"; "_s));
}

// What an order editor shows: its number, the footer's 数量, the three amounts and the lines
// the walk counts (blank lines are not part of the order).
QString ShownOrder(TOrderEditor *e)
{
    const MemTable &t = e->FDM_Detail1;
    QStringList lines;
    for (int r : CountedLines(e)) {
        lines << u"%1×%2@%3=%4"_s.arg(t.valueAt(r, u"tablecode"_s).toString(), Canon(t.valueAt(r, u"qty"_s)),
                                        Canon(t.valueAt(r, u"price"_s)), Canon(t.valueAt(r, u"amt"_s)));
    }
    const QVariant footer = e->cxGDBTV_D1->footerValue(u"qty"_s);
    double qty = 0;
    if (footer.isValid()) {
        qty = footer.toDouble();
    } else {
        for (int r = 0; r < t.recordCount(); ++r)
            qty += t.valueAt(r, u"qty"_s).toDouble();
    }
    return OrderText(e->Edit1->text(), Canon(qty), Canon(e->Edit8->text()), Canon(e->Edit6->text()),
                     Canon(e->Edit7->text()), lines);
}

QString StoredOrder(int kind, qint64 id)
{
    const OrderTables t = TablesOfKind(kind);
    const QString where = id > 0 ? u"%1=%2"_s.arg(t.key).arg(id)
                                 : u"%1=(select max(%1) from %2)"_s.arg(t.key, t.master);
    const QList<QStringList> head = Rows(u"select %1, billcode, totalqty, discamt, factamt, payamt from %2 where %3"_s.arg(
        t.key, t.master, where));
    if (head.isEmpty())
        return u"(no order stored)"_s;
    const QStringList h = head.first();
    QStringList lines;
    const QString detailKey = kind == 0 ? u"saledetailid"_s : u"outdetailid"_s;
    for (const QStringList &l : Rows(u"select tablecode, qty, price, amt from %1 where %2=%3 order by %4"_s.arg(
             t.lines, t.key, h.at(0), detailKey))) {
        lines << u"%1×%2@%3=%4"_s.arg(l.at(0), Canon(l.at(1)), Canon(l.at(2)), Canon(l.at(3)));
    }
    return OrderText(h.at(1), Canon(h.at(2)), Canon(h.at(3)), Canon(h.at(4)), Canon(h.at(5)), lines);
}

// Every stored column of the orders and their lines: a save changes some (a contact or a remark
// typed alone changes no amount).
QString OrderSignature(int kind)
{
    const OrderTables t = TablesOfKind(kind);
    const QString detailKey = kind == 0 ? u"saledetailid"_s : u"outdetailid"_s;
    QStringList parts;
    for (const QStringList &r : Rows(u"select * from %1 order by %2"_s.arg(t.master, t.key)))
        parts << r.join(u',');
    for (const QStringList &r : Rows(u"select * from %1 order by %2"_s.arg(t.lines, detailKey)))
        parts << r.join(u',');
    return parts.join(u'|');
}

// The rules a stored order keeps whatever was typed, read from the database: the broken one,
// or empty. Its sums are its lines'; with negative amounts off, the prepayment is not beyond
// the actual amount; a line without a product code names no product (the walk types no
// Chinese, so a Chinese name came from a product, and a product key from a pick).
QString StoredOrderFault(int kind, qint64 id)
{
    const OrderTables t = TablesOfKind(kind);
    const QString where = id > 0 ? u"%1=%2"_s.arg(t.key).arg(id)
                                 : u"%1=(select max(%1) from %2)"_s.arg(t.key, t.master);
    const QList<QStringList> head = Rows(
        u"select %1, totalqty, totalamt, discamt, factamt, payamt from %2 where %3"_s.arg(t.key, t.master, where));
    if (head.isEmpty())
        return QString();
    const QStringList h = head.first();
    const auto near = [](double x, double y) { return std::abs(x - y) < 0.005; };
    double qty = 0, amt = 0;
    static const QRegularExpression chinese(u"[^\\x00-\\x7f]"_s);
    for (const QStringList &l : Rows(u"select tablecode, coalesce(goodsid, 0), name, qty, amt from %1 where %2=%3"_s.arg(
             t.lines, t.key, h.at(0)))) {
        qty += l.at(3).toDouble();
        amt += l.at(4).toDouble();
        if (l.at(0).isEmpty() && (l.at(1).toLongLong() > 0 || l.at(2).contains(chinese)))
            return u"a stored line holds product %1 \"%2\" without its code"_s.arg(l.at(1), l.at(2));
    }
    if (!near(h.at(1).toDouble(), qty) || !near(h.at(2).toDouble(), amt))
        return u"the stored header sums 数量 %1 and 金额 %2, its lines %3 and %4"_s.arg(h.at(1), h.at(2))
            .arg(qty)
            .arg(amt);
    if (!near(h.at(4).toDouble(), h.at(2).toDouble() - h.at(3).toDouble()))
        return u"the stored 实际金额 %1 is not 金额 %2 less 优惠 %3"_s.arg(h.at(4), h.at(2), h.at(3));
    if (!AllowNegativeAmount && h.at(5).toDouble() > h.at(4).toDouble() + 0.005)
        return u"the stored prepayment %1 is beyond 实际金额 %2"_s.arg(h.at(5), h.at(4));
    return QString();
}

QList<GuardedBox> OrderBoxes(TOrderEditor *e)
{
    if (!e)
        return {};
    const QList<QPointer<QWidget>> party = {e->Box_Company};
    QList<GuardedBox> boxes = {
        {u"单据编号"_s, e->Edit1, {}, false},
        {e->Label1 ? e->Label1->text() : u"客户名称"_s, e->Box_Company, {}, false},
        {u"联系人"_s, e->Edit5, party, false},
        {u"联系电话"_s, e->Edit3, party, false},
        {u"地址"_s, e->Edit4, party, false},
        {u"交货方式"_s, e->Box_Deliverytype, {}, false},
        {u"业务员"_s, e->Box_YWY, {}, false},
        {u"业务部门"_s, e->Box_Department, {}, false},
        {u"备注"_s, e->Edit2, {}, false},
        {u"优惠金额"_s, e->Edit8, {}, true},
        {e->Label13 ? e->Label13->text() : u"预收金额"_s, e->Edit7, {}, true},
        {e->Label8 ? e->Label8->text() : u"收款方式"_s, e->Box_SKFS, {}, false},
    };
    if (e->Box_SJY && e->values().hasDesigner)
        boxes.append({u"设计员"_s, e->Box_SJY, {}, false});
    return boxes;
}

// The rows every walk works with: the customer and suppliers with their price lists, two
// products, and the staff and dictionaries the pickers offer.
void AddWalkRows()
{
    AddSuppliersAndProducts();
    ExecData({
        u"INSERT INTO aa_staff (staffid, tablecode, name, ywy_flag, sjy_flag, sk_flag, fk_flag) VALUES "
        "(9001, 'S91', '张收款', 1, 1, 1, 0), (9003, 'S93', '李付款', 0, 0, 0, 1)"_s,
        u"INSERT INTO aa_chargeitem (chargeitemid, name, typeflag) VALUES "
        "(9301, '利息收入', 0), (9302, '房租', 1)"_s,
        u"INSERT INTO aa_chargetype (chargetypeid, name, namecode) VALUES (9101, '现金', 'xj'), (9102, '转账', 'zz')"_s,
        u"INSERT INTO aa_deliverytype (deliverytypeid, name, namecode) VALUES (9401, '送货上门', 'shsm'), "
        "(9402, '自提', 'zt')"_s,
        u"INSERT INTO aa_department (departmentid, name, namecode) VALUES (9501, '门市部', 'msb'), (9502, '外联部', 'wlb')"_s,
    });
}

class OrderWindow : public WalkFamily
{
public:
    explicit OrderWindow(int kind) : m_kind(kind) {}

    QString name() const override { return TFrm_AA_ModalAdd1::CaptionOfKind(m_kind); }
    void prepare() override
    {
        AddWalkRows();
        if (m_kind != 1)
            return;
        // Sales lines waiting for outside work, for 待外协明细 (801 and 802; 803 is made in house).
        ExecData({
            u"INSERT INTO ss_sale (saleid, billcode, billdate, op_name, companyid, billstate) VALUES "
            "(701, 'XS-OLD-1', '2026-01-05', '老开单', 501, 1)"_s,
            u"INSERT INTO ss_saledetail (saledetailid, saleid, goodsid, tablecode, name, qty, price, disc, amt, "
            "myprocessflag, ot_flag) VALUES (801, 701, 91, 'P01', '户外喷绘布', 2, 35, 1, 70, 1, 0), "
            "(802, 701, 92, 'P02', '写真相纸', 1, 48, 1, 48, 1, 0), (803, 701, null, 'P03', '安装', 1, 50, 1, 50, 0, 0)"_s,
        });
    }
    void open(TFrm_Main &main) override
    {
        m_main = &main;
        main.RunCommand(m_kind == 0 ? u"B_Y_NewShdClick"_s : u"B_Y_BillMxTjClick"_s);
    }
    QWidget *window() const override
    {
        QMdiSubWindow *sub = m_main ? m_main->FindChildWindow(name()) : nullptr;
        return sub ? sub->widget() : nullptr;
    }
    TOrderEditor *orderEditor() const override
    {
        auto *host = qobject_cast<TFrm_AA_ModalAdd1 *>(window());
        return host ? host->editor() : nullptr;
    }
    QList<GuardedBox> guardedBoxes() const override { return OrderBoxes(orderEditor()); }
    QWidget *numberBox() const override
    {
        TOrderEditor *e = orderEditor();
        return e ? e->Edit1 : nullptr;
    }
    QString storedSignature() const override { return OrderSignature(m_kind); }
    QString shownDocument() const override
    {
        TOrderEditor *e = orderEditor();
        return e ? ShownOrder(e) : QString();
    }
    QString storedDocument() const override { return StoredOrder(m_kind, 0); }
    QString storedFault() const override { return StoredOrderFault(m_kind, 0); }

private:
    int m_kind;
    TFrm_Main *m_main = nullptr;
};

// ---- the charge editors: vouchers, and the receipt against an order ---------------------------------

// The visible editor of the class, if any (they run modal, over the main window).
template <typename Editor>
Editor *ShownEditor()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *e = qobject_cast<Editor *>(w); e && e->isVisible())
            return e;
    }
    return nullptr;
}

// The boxes every charge editor has: its amount, staff, method, invoice and remark.
QList<GuardedBox> ChargeBoxes(TChargeEditor *e, QLabel *amount, QLabel *staff, QLabel *method)
{
    return {
        {amount->text(), e->Edit13, {}, true},   {staff->text(), e->Box_SKR, {}, false},
        {method->text(), e->Box_SKFS, {}, false}, {u"发票类别"_s, e->Box_Invoice, {}, false},
        {u"发票号码"_s, e->Edit14, {}, false},   {u"备注"_s, e->cxRichEdit1, {}, false},
    };
}

QString ChargeText(const QString &number, const QString &amount, const QString &item, const QString &staff,
                   const QString &method, const QString &invoice, const QString &invoiceNo, const QString &remark)
{
    return u"编号=%1; 金额=%2; 项目=%3; 经手=%4; 方式=%5; 发票=%6 %7; 备注=%8"_s.arg(
        number, amount, item, staff, method, invoice, invoiceNo, remark);
}

// Every stored charge.
QString ChargeSignature()
{
    QStringList parts;
    for (const QStringList &r : Rows(u"select * from ac_charge order by chargeid"_s))
        parts << r.join(u',');
    return parts.join(u'|');
}

// The charge stored last: billcode, s_amt, f_amt, jskm_name, skr_name, skfs_name, fplb_name,
// fplb_no, m_remark; empty when none is.
QStringList LastCharge()
{
    const QList<QStringList> rows = Rows(
        u"select billcode, s_amt, f_amt, jskm_name, skr_name, skfs_name, fplb_name, fplb_no, m_remark "
        "from ac_charge where chargeid=(select max(chargeid) from ac_charge)"_s);
    return rows.isEmpty() ? QStringList() : rows.first();
}

// A receipt or payment against an order as shown, and as stored (LastCharge's row, its amount
// in column `amount`: s_amt 1, f_amt 2); neither has a number or item of its own.
QString ShownAgainstOrder(TFrm_AC_ChargeEdit1 *e)
{
    return ChargeText(QString(), Canon(e->Edit13->text()), QString(), e->Box_SKR->text(), e->Box_SKFS->text(),
                      e->Box_Invoice->text(), e->Edit14->text(), e->RemarkText());
}

QString StoredAgainstOrder(const QStringList &r, int amount)
{
    return ChargeText(QString(), Canon(r.at(amount)), QString(), r.at(4), r.at(5), r.at(6), r.at(7), r.at(8));
}

// ---- the vouchers ---------------------------------------------------------------------------------

class Voucher : public WalkFamily
{
public:
    explicit Voucher(int billType) : m_billType(billType) {}

    QString name() const override { return m_billType == 0 ? u"收入单"_s : u"开支单"_s; }
    void prepare() override
    {
        AddWalkRows();
        ExecData({u"INSERT INTO aa_invoice (invoiceid, name) VALUES (9201, '普通发票'), (9202, '收据')"_s});
        DefaultReceiver = u"张收款"_s;
        DefaultPayer = u"李付款"_s;
        DefaultInvoiceType = u"普通发票"_s;
        DefaultIncomeItem = u"利息收入"_s;
        DefaultExpenseItem = u"房租"_s;
        AllowNegativeAmount = false;
    }
    void open(TFrm_Main &main) override
    {
        main.RunCommand(m_billType == 0 ? u"dxBarLargeButton6Click"_s : u"dxBarLargeButton7Click"_s);
    }
    QWidget *window() const override { return editor(); }
    QList<GuardedBox> guardedBoxes() const override
    {
        TFrm_AC_ChargeEdit2 *e = editor();
        if (!e)
            return {};
        return QList<GuardedBox>{{u"单据编号"_s, e->Edit1, {}, false}, {e->Label11->text(), e->Box_JSKM, {}, false}}
               + ChargeBoxes(e, e->Label27, e->Label2, e->Label28);
    }
    QWidget *numberBox() const override
    {
        TFrm_AC_ChargeEdit2 *e = editor();
        return e ? e->Edit1 : nullptr;
    }
    QString workState() const override
    {
        TFrm_AC_ChargeEdit2 *e = editor();
        return e && e->BitBtn1->isEnabled() ? WalkFamily::workState() : QString();
    }
    QString storedSignature() const override { return ChargeSignature(); }
    QString shownDocument() const override
    {
        TFrm_AC_ChargeEdit2 *e = editor();
        if (!e)
            return QString();
        return ChargeText(e->Edit1->text(), Canon(e->Edit13->text()), e->Box_JSKM->text(), e->Box_SKR->text(),
                          e->Box_SKFS->text(), e->Box_Invoice->text(), e->Edit14->text(), e->RemarkText());
    }
    QString storedDocument() const override
    {
        const QStringList r = LastCharge();
        if (r.isEmpty())
            return u"(no voucher stored)"_s;
        return ChargeText(r.at(0), Canon(r.at(m_billType == 0 ? 1 : 2)), r.at(3), r.at(4), r.at(5), r.at(6),
                          r.at(7), r.at(8));
    }

private:
    TFrm_AC_ChargeEdit2 *editor() const { return ShownEditor<TFrm_AC_ChargeEdit2>(); }

    int m_billType;
};

// ---- the sales list ---------------------------------------------------------------------------------

class SalesList : public WalkFamily
{
public:
    QString name() const override { return u"业务查询"_s; }
    void prepare() override
    {
        AddWalkRows();
        ExecData({u"INSERT INTO aa_invoice (invoiceid, name) VALUES (9201, '普通发票'), (9202, '收据')"_s});
        const QString today = Prompts::today().toString(u"yyyy-MM-dd"_s);
        ExecData({
            u"INSERT INTO ss_sale (saleid, billcode, billdate, op_name, companyid, linkman, skfs_name, discamt, "
            "factamt, payamt, totalqty, totalamt, balance, billstate) VALUES "
            "(711, 'XS-W-1', '%1', '王开单', 501, '赵经理', '现金', 0, 70, 0, 2, 70, 70, 0), "
            "(712, 'XS-W-2', '%1', '王开单', 501, '赵经理', '现金', 5, 43, 0, 1, 48, 43, 0), "
            "(713, 'XS-W-3', '%1', '王开单', 501, '赵经理', '现金', 0, 35, 0, 1, 35, 35, 1)"_s.arg(today),
            u"INSERT INTO ss_saledetail (saledetailid, saleid, goodsid, tablecode, name, qty, price, disc, newprice, "
            "amt, myprocessflag, ot_flag) VALUES "
            "(811, 711, 91, 'P01', '户外喷绘布', 2, 35, 1, 35, 70, 1, 0), "
            "(812, 712, 92, 'P02', '写真相纸', 1, 48, 1, 48, 48, 1, 0), "
            "(813, 713, 91, 'P01', '户外喷绘布', 1, 35, 1, 35, 35, 0, 0)"_s,
            // The keys a save draws go on from the rows above, as the program's own would.
            u"INSERT INTO xt_tablekey (tablename, maxkey) VALUES ('ss_sale', 713), ('ss_saledetail', 813)"_s,
        });
    }
    void open(TFrm_Main &main) override
    {
        m_main = &main;
        main.RunCommand(u"B_Y_BillCxClick"_s);
    }
    // The window over the list (修改单据, 业务收款), else the order window its copy opened while
    // that is the active child, else the list.
    QWidget *window() const override
    {
        if (TFrm_AA_ModalEdit1 *edit = ShownEditor<TFrm_AA_ModalEdit1>())
            return edit;
        if (TFrm_AC_ChargeEdit1 *receipt = ShownEditor<TFrm_AC_ChargeEdit1>())
            return receipt;
        if (TFrm_AA_ModalAdd1 *copy = activeCopy())
            return copy;
        return listWindow();
    }
    TOrderEditor *orderEditor() const override
    {
        if (TFrm_AA_ModalEdit1 *edit = ShownEditor<TFrm_AA_ModalEdit1>())
            return edit->editor();
        if (ShownEditor<TFrm_AC_ChargeEdit1>())
            return nullptr;
        TFrm_AA_ModalAdd1 *copy = activeCopy();
        return copy ? copy->editor() : nullptr;
    }
    QList<GuardedBox> guardedBoxes() const override
    {
        QList<GuardedBox> boxes = receiptBoxes();
        if (boxes.isEmpty())
            boxes = OrderBoxes(orderEditor());
        if (QWidget *list = listWindow()) {
            if (auto *search = list->findChild<QLineEdit *>(u"Edit1"_s))
                boxes.append({u"条件"_s, search, {}, false});
        }
        return boxes;
    }
    QWidget *numberBox() const override
    {
        TOrderEditor *e = orderEditor();
        return e ? e->Edit1 : nullptr;
    }
    // The search box is no document: only an order window or the receipt holds typed work.
    QString workState() const override
    {
        if (TFrm_AC_ChargeEdit1 *receipt = ShownEditor<TFrm_AC_ChargeEdit1>())
            return receipt->BitBtn1->isEnabled() ? WorkStateOf(receiptBoxes(), nullptr) : QString();
        TOrderEditor *e = orderEditor();
        return e ? WorkStateOf(OrderBoxes(e), e) : QString();
    }
    // An order window the copy opened, also while the walk is back in the list.
    QString workStateOf(QWidget *window) const override
    {
        if (auto *copy = qobject_cast<TFrm_AA_ModalAdd1 *>(window); copy && copy->editor())
            return WorkStateOf(OrderBoxes(copy->editor()), copy->editor());
        return WalkFamily::workStateOf(window);
    }
    QString storedSignature() const override { return OrderSignature(0) + u'#' + ChargeSignature(); }
    QString shownDocument() const override
    {
        m_shownReceipt = false;
        if (TFrm_AC_ChargeEdit1 *r = ShownEditor<TFrm_AC_ChargeEdit1>()) {
            m_shownReceipt = true;
            return ShownAgainstOrder(r);
        }
        TOrderEditor *e = orderEditor();
        if (!e)
            return QString();
        m_shownId = e->EditMode == 1 ? e->BillId : 0;
        return ShownOrder(e);
    }
    QString storedDocument() const override
    {
        if (!m_shownReceipt)
            return StoredOrder(0, m_shownId);
        const QStringList r = LastCharge();
        if (r.isEmpty())
            return u"(no receipt stored)"_s;
        return StoredAgainstOrder(r, 1);
    }
    QString storedFault() const override { return m_shownReceipt ? QString() : StoredOrderFault(0, m_shownId); }

private:
    QList<GuardedBox> receiptBoxes() const
    {
        TFrm_AC_ChargeEdit1 *r = ShownEditor<TFrm_AC_ChargeEdit1>();
        return r ? ChargeBoxes(r, r->Label27, r->Label2, r->Label28) : QList<GuardedBox>();
    }
    TFrm_AA_ModalAdd1 *activeCopy() const
    {
        QMdiSubWindow *sub = m_main ? m_main->MdiArea->activeSubWindow() : nullptr;
        return sub ? qobject_cast<TFrm_AA_ModalAdd1 *>(sub->widget()) : nullptr;
    }
    QWidget *listWindow() const
    {
        QMdiSubWindow *sub = m_main ? m_main->FindChildWindow(name()) : nullptr;
        return sub ? sub->widget() : nullptr;
    }

    TFrm_Main *m_main = nullptr;
    mutable qint64 m_shownId = 0;
    mutable bool m_shownReceipt = false;
};

// ---- the payments against outsourcing orders ----------------------------------------------------

class Payments : public WalkFamily
{
public:
    QString name() const override { return u"外协付款"_s; }
    void prepare() override
    {
        AddWalkRows();
        ExecData({u"INSERT INTO aa_invoice (invoiceid, name) VALUES (9201, '普通发票'), (9202, '收据')"_s});
        DefaultPayer = u"李付款"_s;
        AllowNegativeAmount = false;
        const QString today = Prompts::today().toString(u"yyyy-MM-dd"_s);
        // Two audited orders of today with a balance to pay, one already paid in part.
        ExecData({
            u"INSERT INTO ot_out (outid, billcode, billdate, op_name, companyid, linkman, skfs_name, discamt, "
            "factamt, payamt, balance, totalqty, totalamt, billstate) VALUES "
            "(921, 'WX-W-1', '%1', '王开单', 601, '孙厂长', '转账', 0, 40, 0, 40, 2, 40, 1), "
            "(922, 'WX-W-2', '%1', '王开单', 602, '李厂长', '现金', 0, 36, 10, 26, 1, 36, 1)"_s.arg(today),
            u"INSERT INTO ot_outdetail (outdetailid, outid, goodsid, tablecode, name, qty, price, disc, newprice, amt) VALUES "
            "(961, 921, 91, 'P01', '户外喷绘布', 2, 20, 1, 20, 40), (962, 922, 91, 'P01', '户外喷绘布', 1, 36, 1, 36, 36)"_s,
            u"INSERT INTO xt_tablekey (tablename, maxkey) VALUES ('ot_out', 922), ('ot_outdetail', 962)"_s,
        });
    }
    void open(TFrm_Main &main) override
    {
        m_main = &main;
        main.RunCommand(u"dxBarLargeButton4Click"_s);
    }
    // The payment over the list while it shows, else the list.
    QWidget *window() const override
    {
        if (TFrm_AC_ChargeEdit1 *payment = ShownEditor<TFrm_AC_ChargeEdit1>())
            return payment;
        QMdiSubWindow *sub = m_main ? m_main->FindChildWindow(name()) : nullptr;
        return sub ? sub->widget() : nullptr;
    }
    QList<GuardedBox> guardedBoxes() const override
    {
        TFrm_AC_ChargeEdit1 *p = ShownEditor<TFrm_AC_ChargeEdit1>();
        return p ? ChargeBoxes(p, p->Label27, p->Label2, p->Label28) : QList<GuardedBox>();
    }
    QString workState() const override
    {
        TFrm_AC_ChargeEdit1 *p = ShownEditor<TFrm_AC_ChargeEdit1>();
        return p && p->BitBtn1->isEnabled() ? WorkStateOf(guardedBoxes(), nullptr) : QString();
    }
    QString storedSignature() const override
    {
        QStringList parts;
        for (const QStringList &r : Rows(u"select outid, payamt, balance, billstate from ot_out order by outid"_s))
            parts << r.join(u',');
        return parts.join(u'|') + u'#' + ChargeSignature();
    }
    QString shownDocument() const override
    {
        TFrm_AC_ChargeEdit1 *p = ShownEditor<TFrm_AC_ChargeEdit1>();
        if (!p)
            return QString();
        return ShownAgainstOrder(p);
    }
    QString storedDocument() const override
    {
        const QStringList r = LastCharge();
        if (r.isEmpty())
            return u"(no payment stored)"_s;
        return StoredAgainstOrder(r, 2);
    }
    // An order owes what it came to less its advance and its audited payments, and with
    // negative amounts off never less than nothing.
    QString storedFault() const override
    {
        for (const QStringList &r : Rows(
                 u"select billcode, factamt, payamt, balance, (select coalesce(sum(f_amt), 0) from ac_charge "
                 "where referbilltype=3 and referbillid=o.outid and billstate=1) from ot_out o order by outid"_s)) {
            const double fact = r.at(1).toDouble(), advance = r.at(2).toDouble(), balance = r.at(3).toDouble(),
                         paid = r.at(4).toDouble();
            if (std::abs(fact - advance - paid - balance) > 0.005)
                return u"order %1 holds 实际 %2, an advance of %3, payments of %4 and a balance of %5"_s.arg(
                    r.at(0), r.at(1), r.at(2), r.at(4), r.at(3));
            if (!AllowNegativeAmount && balance < -0.005)
                return u"order %1 was paid beyond what it owed: its balance is %2"_s.arg(r.at(0), r.at(3));
        }
        return QString();
    }

private:
    TFrm_Main *m_main = nullptr;
};

// ---- the master-data editors -------------------------------------------------------------------

// One list of the 基础数据 tab, its editor's class and the tables its saves write.
struct MasterKind
{
    QString name;
    QString command;
    const char *editorClass;
    QStringList tables;
};

const QList<MasterKind> &MasterKinds()
{
    static const QList<MasterKind> kinds = {
        {u"客户目录"_s, u"B_B_CustomerListClick"_s, "TFrm_AA_CustomerEdit1", {u"aa_company"_s}},
        {u"外协目录"_s, u"B_B_HouseListClick"_s, "TFrm_AA_ProviderEdit1", {u"aa_company"_s}},
        {u"产品目录"_s, u"B_B_ChargeListClick"_s, "TFrm_AA_GoodsEdit1",
         {u"aa_goods"_s, u"aa_goodscprice"_s, u"aa_goodspprice"_s}},
        {u"员工目录"_s, u"B_B_StaffListClick"_s, "TFrm_AA_StaffEdit1", {u"aa_staff"_s, u"xt_authoritydetail"_s}},
        {u"计量单位"_s, u"B_B_UnitListClick"_s, "TFrm_AA_UnitEdit1", {u"aa_unit"_s}},
        {u"部门目录"_s, u"B_B_DepartmentListClick"_s, "TFrm_Clt_DepartmentEdit1", {u"aa_department"_s}},
        {u"系统字典"_s, u"B_B_BaseListClick"_s, "TFrm_AA_BaseEdit1",
         {u"aa_texture"_s, u"aa_craftwork"_s, u"aa_bind"_s, u"aa_parea"_s, u"aa_brand"_s, u"aa_color"_s,
          u"aa_carea"_s, u"aa_deliverytype"_s, u"aa_remark"_s, u"aa_make"_s, u"aa_chargetype"_s,
          u"aa_chargeitem"_s, u"aa_invoice"_s}},
    };
    return kinds;
}

class MasterData : public WalkFamily
{
public:
    explicit MasterData(int kind) : m_kind(MasterKinds().at(kind % MasterKinds().size())) {}

    QString name() const override { return m_kind.name; }
    void prepare() override { AddWalkRows(); }
    void open(TFrm_Main &main) override
    {
        m_main = &main;
        // A list made a dialog runs its loop here; a child window returns at once.
        main.RunCommand(m_kind.command);
    }
    // The editor while it shows, else the list: a dialog of its own or a child window.
    QWidget *window() const override
    {
        if (QWidget *e = editor())
            return e;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && qobject_cast<QDialog *>(w) && w->windowTitle() == m_kind.name)
                return w;
        }
        QMdiSubWindow *sub = m_main ? m_main->FindChildWindow(m_kind.name) : nullptr;
        return sub ? sub->widget() : nullptr;
    }
    // Every box of the editor the operator types into; the editor fills some from others (the
    // code from the name), so none is watched by the header rule.
    QList<GuardedBox> guardedBoxes() const override
    {
        QList<GuardedBox> boxes;
        QWidget *e = editor();
        if (!e)
            return boxes;
        for (QLineEdit *box : e->findChildren<QLineEdit *>()) {
            if (box->window() == e && !box->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(box->parentWidget()))
                boxes.append({box->objectName(), box, {}, false, false});
        }
        return boxes;
    }
    QString storedSignature() const override
    {
        QStringList parts;
        for (const QString &table : m_kind.tables) {
            for (const QStringList &r : Rows(u"select * from %1 order by rowid"_s.arg(table)))
                parts << r.join(u',');
        }
        return parts.join(u'|');
    }
    QString shownDocument() const override { return QString(); }
    QString storedDocument() const override { return QString(); }

private:
    QWidget *editor() const
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->inherits(m_kind.editorClass))
                return w;
        }
        return nullptr;
    }

    MasterKind m_kind;
    TFrm_Main *m_main = nullptr;
};

// ---- the whole program ------------------------------------------------------------------------------

// The ribbon's commands that open a window or dialog, all but those that end the session, lock
// it, replace the database or reach outside the program (the clock, the web, other programs, a
// folder or file shown by the desktop).
const QList<QPair<QString, QString>> &ProgramCommands()
{
    static const QList<QPair<QString, QString>> commands = {
        {u"公司信息"_s, u"B_S_ConCfgClick"_s},          {u"系统设置"_s, u"B_S_SysSetClick"_s},
        {u"系统日志"_s, u"B_S_SysLogClick"_s},          {u"更改登陆密码"_s, u"B_S_EditMyPWDClick"_s},
        {u"系统字典"_s, u"B_B_BaseListClick"_s},        {u"计量单位"_s, u"B_B_UnitListClick"_s},
        {u"部门目录"_s, u"B_B_DepartmentListClick"_s},  {u"员工目录"_s, u"B_B_StaffListClick"_s},
        {u"产品分类"_s, u"B_B_ChargeTypeClick"_s},      {u"产品目录"_s, u"B_B_ChargeListClick"_s},
        {u"客户分类"_s, u"B_B_CustomerTypeClick"_s},    {u"客户目录"_s, u"B_B_CustomerListClick"_s},
        {u"外协分类"_s, u"B_B_GoodsTypeClick"_s},       {u"外协目录"_s, u"B_B_HouseListClick"_s},
        {u"导入产品"_s, u"dxBarLargeButton1Click"_s},   {u"导入客户"_s, u"B_B_CustomerInputClick"_s},
        {u"业务开单"_s, u"B_Y_NewShdClick"_s},          {u"业务查询"_s, u"B_Y_BillCxClick"_s},
        {u"外协开单"_s, u"B_Y_BillMxTjClick"_s},        {u"外协查询"_s, u"B_Y_BillHzTjClick"_s},
        {u"业务收款"_s, u"dxBarLargeButton2Click"_s},   {u"外协付款"_s, u"dxBarLargeButton4Click"_s},
        {u"收入单"_s, u"dxBarLargeButton6Click"_s},     {u"开支单"_s, u"dxBarLargeButton7Click"_s},
        {u"收付款查询"_s, u"dxBarLargeButton3Click"_s}, {u"业务对账明细"_s, u"dxBarLargeButton5Click"_s},
        {u"业务汇总统计"_s, u"dxBarLargeButton10Click"_s}, {u"员工业务统计"_s, u"dxBarLargeButton12Click"_s},
        {u"外协对账明细"_s, u"dxBarLargeButton8Click"_s}, {u"外协汇总统计"_s, u"dxBarLargeButton11Click"_s},
        {u"员工外协统计"_s, u"dxBarLargeButton13Click"_s}, {u"财务收支明细"_s, u"dxBarLargeButton9Click"_s},
        {u"月度汇总统计"_s, u"dxBarLargeButton14Click"_s}, {u"我的设置"_s, u"B_T_WdszClick"_s},
        {u"打印配置"_s, u"B_T_DypzClick"_s},            {u"关于我们"_s, u"B_M_AboutClick"_s},
        // The print set-up's 编辑样式 on its one style: the designer.
        {u"报表设计"_s, u"B_T_DypzClick"_s},
    };
    return commands;
}

class Program : public WalkFamily
{
public:
    explicit Program(int command) : m_command(ProgramCommands().at(command % ProgramCommands().size())) {}

    QString name() const override { return m_command.first; }
    void prepare() override
    {
        AddWalkRows();
        ExecData({u"INSERT INTO aa_invoice (invoiceid, name) VALUES (9201, '普通发票'), (9202, '收据')"_s});
        // A style with its template, so that 编辑样式 opens the designer.
        if (m_command.second == u"B_T_DypzClick"_s) {
            ExecData({u"DELETE FROM pr_printcfg WHERE flag=0"_s});   // styles whose files the installation lacks
            AddPrintStyle(0, u"走查样式"_s, true);
        }
    }
    void open(TFrm_Main &main) override
    {
        m_main = &main;
        m_before.clear();
        for (QMdiSubWindow *sub : main.MdiArea->subWindowList())
            m_before << sub;
        if (m_command.first == u"报表设计"_s) {
            // The print set-up runs its own loop: its 编辑样式 is pressed from within, once its
            // style is listed, and the designer's loop runs in there.
            auto *poll = new QTimer(&main);
            m_opening = poll;
            QObject::connect(poll, &QTimer::timeout, poll, [poll] {
                auto *list = qobject_cast<TFrm_PR_PrintCfgList *>(QApplication::activeModalWidget());
                if (!list || !Idle(list) || list->FDM_Master1.currentRow() < 0)
                    return;
                poll->deleteLater();
                poll->stop();
                list->BitBtn1->click();
            });
            poll->start(10);
        }
        // A dialog runs its loop here; a child window returns at once.
        main.RunCommand(m_command.second);
    }
    bool opening() const override { return m_opening && m_opening->isActive(); }
    // A dialog over the main window while one shows, else the child window the command opened.
    QWidget *window() const override
    {
        QWidget *modal = QApplication::activeModalWidget();
        // A box stands over the window it was asked from.
        while (qobject_cast<QMessageBox *>(modal))
            modal = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
        if (modal && modal->isVisible() && modal != m_main)
            return modal;
        if (!m_main)
            return nullptr;
        for (QMdiSubWindow *sub : m_main->MdiArea->subWindowList()) {
            if (!m_before.contains(sub))
                return sub->widget();
        }
        return nullptr;
    }
    TOrderEditor *orderEditor() const override
    {
        if (auto *host = qobject_cast<TFrm_AA_ModalAdd1 *>(window()))
            return host->editor();
        if (auto *edit = qobject_cast<TFrm_AA_ModalEdit1 *>(window()))
            return edit->editor();
        return nullptr;
    }
    // The boxes of a window that holds typed work, none watched by the header rule: the rules
    // that hold everywhere are the walk's own (a box entered by a key, the question over typed
    // work, the focus, the pickers' words).
    QList<GuardedBox> guardedBoxes() const override
    {
        QList<GuardedBox> boxes;
        QWidget *w = window();
        if (!w || !dynamic_cast<UnsavedWorkHolder *>(w))
            return boxes;
        // A child window keeps typed work only where it saves something: a list's search box
        // is no work to ask about.
        if (qobject_cast<TChildForm *>(w) && !SavesSomething(w))
            return boxes;
        // Amount boxes the window reads as amounts: "" and "0" are one amount there.
        QList<QWidget *> amounts;
        if (auto *charge = qobject_cast<TChargeEditor *>(w))
            amounts << charge->Edit13;
        if (TOrderEditor *e = orderEditor())
            amounts << e->Edit7 << e->Edit8;
        for (QLineEdit *box : w->findChildren<QLineEdit *>()) {
            if (box->window() == w->window() && box->isVisible() && !box->isReadOnly()
                && !qobject_cast<QAbstractSpinBox *>(box->parentWidget()) && !GridOf(box))
                boxes.append({box->objectName(), box, {}, amounts.contains(box), false});
        }
        return boxes;
    }
    // The business file as the operating system sees it: any save changes it.
    QString storedSignature() const override
    {
        QStringList parts;
        for (const QFileInfo &f : QDir(AppDir).entryInfoList({u"TP_datacfg*.db"_s}, QDir::Files))
            parts << u"%1:%2"_s.arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
        return parts.join(u',');
    }
    QString shownDocument() const override { return QString(); }
    QString storedDocument() const override { return QString(); }

private:
    static bool SavesSomething(const QWidget *w)
    {
        for (const QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (QString(b->text()).remove(u'&').startsWith(u"保存"_s))
                return true;
        }
        return false;
    }

    QPair<QString, QString> m_command;
    TFrm_Main *m_main = nullptr;
    QList<QPointer<QMdiSubWindow>> m_before;
    QPointer<QTimer> m_opening;   // until the designer's button is pressed
};

} // namespace

FamilyMaker ProgramFamily(int command)
{
    return [command] { return std::make_unique<Program>(command); };
}

FamilyMaker MasterDataFamily(int kind)
{
    return [kind] { return std::make_unique<MasterData>(kind); };
}

FamilyMaker PaymentsFamily()
{
    return [] { return std::make_unique<Payments>(); };
}

FamilyMaker OrderWindowFamily(int kind)
{
    return [kind] { return std::make_unique<OrderWindow>(kind); };
}

FamilyMaker VoucherFamily(int billType)
{
    return [billType] { return std::make_unique<Voucher>(billType); };
}

FamilyMaker SalesListFamily()
{
    return [] { return std::make_unique<SalesList>(); };
}
