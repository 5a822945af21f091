// The receipt or payment window driven as an operator does, on a fresh installation with the
// state engine: opening and its focus, the Enter chain, the pickers, saving with the audit and
// the balance it lowers, a refused audit, the pending test, printing, a void order, the
// payment captions, Esc with the question before typed work goes, and the opener registry.
#include "../documents/BillFixture.h"
#include "ChargeFixture.h"
#include "KeyboardKit.h"
#include "TestSupport.h"
#include "charges/AC_ChargeEdit1.h"
#include "documents/BillState.h"
#include "documents/DocumentSave.h"
#include "organisation/AA_OneQuery.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "platform/report/ReportOutput.h"
#include "shared/AA_TwoQuery.h"
#include "shared/KVZ63Clt.h"
#include "shell/WindowOpeners.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

constexpr int SaleId = 701;      // audited, 100.3 due
constexpr int VoidSaleId = 702;
constexpr int OutId = 901;       // audited, 80 due

void AddOrders()
{
    ExecData({
        u"INSERT INTO aa_company (companyid, tablecode, name, customerflag, providerflag) VALUES "
        "(501, 'KH1', '甲广告公司', 1, 0), (502, 'GY1', '乙外协厂', 0, 1)"_s,
        u"INSERT INTO ss_sale (saleid, billcode, billdate, companyid, linkman, phone, adr, skfs_name, "
        "m_remark, totalamt, discamt, factamt, payamt, balance, billstate) VALUES "
        "(701, 'XS-1', '2026-01-05', 501, '赵经理', '010-1234', '北京路1号', '转账', '加急', 105.3, 5, 100.3, "
        "0, 100.3, 1), (702, 'XS-2', '2026-01-06', 501, '', '', '', '', '', 10, 0, 10, 0, 10, 2)"_s,
        u"INSERT INTO ot_out (outid, billcode, billdate, companyid, skfs_name, totalamt, discamt, factamt, "
        "payamt, balance, billstate) VALUES (901, 'WX-1', '2026-01-07', 502, '', 80, 0, 80, 0, 80, 1)"_s,
        u"INSERT INTO aa_staff (staffid, tablecode, name, sk_flag, fk_flag) VALUES "
        "(9001, 'S91', '张收款', 1, 0), (9002, 'S92', '钱收款', 1, 0), (9003, 'S93', '李付款', 0, 1)"_s,
    });
}

// The companies' running totals as the audited orders give them.
void AddOrderTotals()
{
    ExecData({u"UPDATE aa_company SET t_s_amt=100.3, t_balance=100.3 WHERE companyid=501"_s,
              u"UPDATE aa_company SET t_f_amt=80, t_balance=-80 WHERE companyid=502"_s});
}

// Every balance and running total as the documents give them; empty when all hold.
QString BrokenInvariants()
{
    DbConnection c(DataConnDefName);
    return fixture::brokenInvariants(c).join(u'\n');
}

double SaleBalance()
{
    return DataScalar(u"select balance from ss_sale where saleid=701"_s).toDouble();
}

TFrm_AC_ChargeEdit1 *OpenCharge(int billKind, int billId, int openMode = 0, int chargeId = 0)
{
    auto *e = new TFrm_AC_ChargeEdit1;
    e->BillKind = billKind;
    e->BillId = billId;
    e->OpenMode = openMode;
    e->ChargeId = chargeId;
    return ShowAndSettle(e);
}

// Select-all and type over the amount, as the operator does.
void TypeAmount(TFrm_AC_ChargeEdit1 *e, const QString &text)
{
    e->Edit13->setFocus();
    QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit13));
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(text);
}

// Alt+S and the save worker's end.
void Save(TFrm_AC_ChargeEdit1 *e)
{
    if (!e->isActiveWindow()) {
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
    }
    QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
    QTRY_VERIFY(Idle(e));
}

using Outputs = CapturedOutputs;

// What the operator did before Esc.
enum class Work { None, Amount, Remark, Saved };

} // namespace

Q_DECLARE_METATYPE(Work)

class TestChargeEdit1 : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetChargeDefaults(); }

    void opensWithTheDueProposed()
    {
        TestHome home;
        AddOrders();
        auto *e = OpenCharge(0, SaleId);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), u"业务收款"_s);
        // The focus in the amount, the caret at its end.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit13));
        QCOMPARE(e->Edit13->cursorPosition(), int(e->Edit13->text().size()));
        const QList<std::pair<QLineEdit *, QString>> shown = {
            {e->Edit8, u"XS-1"_s}, {e->Edit1, u"甲广告公司"_s}, {e->Edit2, u"赵经理"_s},
            {e->Edit3, u"010-1234"_s}, {e->Edit4, u"北京路1号"_s}, {e->Edit6, u"105.3"_s},
            {e->Edit7, u"5"_s}, {e->Edit9, u"100.3"_s}, {e->Edit10, u"0"_s}, {e->Edit11, u"0"_s},
            {e->Edit12, u"100.3"_s}, {e->Edit13, u"100.3"_s}, {e->Box_SKR, u"张收款"_s},
            {e->Box_SKFS, u"转账"_s}, {e->Box_Invoice, u"普通发票"_s}, {e->Edit14, QString()}};
        for (const auto &[box, text] : shown)
            QCOMPARE(box->text(), text);
        QCOMPARE(e->RichEdit1->toPlainText(), u"加急"_s);
        QVERIFY(e->Edit8->isReadOnly() && e->Edit12->isReadOnly() && !e->Edit13->isReadOnly());
        QCOMPARE(e->CompanyId, 501);
        QVERIFY(e->BitBtn1->isEnabled());
        QVERIFY(!e->BitBtn2->isEnabled());
        QVERIFY(e->BoxPrintStyle->count() > 0);
        QCOMPARE(e->BoxPrintStyle->currentIndex(), 0);
        QCOMPARE(e->BoxPrintStyle->itemText(0), u"收款单"_s);

        // Enter walks the boxes down to the remark.
        const QList<QWidget *> chain = {e->Edit8, e->Edit1, e->Edit2, e->Edit3, e->Edit4, e->Edit6,
                                        e->Edit7, e->Edit9, e->Edit10, e->Edit11, e->Edit12, e->Edit13,
                                        e->Box_SKR, e->Box_SKFS, e->DateTimePicker1, e->Box_Invoice,
                                        e->Edit14, e->cxRichEdit1};
        e->Edit8->setFocus();
        QTRY_COMPARE(Focused(), chain.first());
        for (int i = 1; i < chain.size(); ++i) {
            Press(Qt::Key_Return);
            QTRY_COMPARE(Focused(), chain.at(i));
        }
        // Esc closes.
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(e);
    }

    // Down opens each picker, prepared afresh; Enter takes the row chosen.
    void pickers_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        QTest::newRow("staff") << u"Box_SKR"_s << QString();
        QTest::newRow("method") << u"Box_SKFS"_s << u"chargetypeid"_s;
        QTest::newRow("invoice kind") << u"Box_Invoice"_s << u"invoiceid"_s;
    }
    void pickers()
    {
        QFETCH(QString, box);
        QFETCH(QString, key);
        TestHome home;
        AddOrders();
        ExecData({u"INSERT INTO aa_chargetype (chargetypeid, name) VALUES (9101, '支票'), (9102, '汇款')"_s,
                  u"INSERT INTO aa_invoice (invoiceid, name) VALUES (9201, '专用发票'), (9202, '收据')"_s});
        auto *e = OpenCharge(0, SaleId);
        QVERIFY(e);
        auto *b = e->findChild<TDropDownBox *>(box);
        QVERIFY(b);
        TFrm_AA_TwoQuery *frame = b == e->Box_SKR ? e->Frm_AA_TwoQuery1 : static_cast<TFrm_AA_TwoQuery *>(e->Frm_AA_OneQuery1);
        b->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(b));
        Press(Qt::Key_Down);
        QTRY_VERIFY(b->isDroppedDown() && !frame->isLoading());
        QVERIFY(frame->FDM_Pop.recordCount() >= 2);
        if (b == e->Box_SKR) {
            // Staff who may receive money only.
            for (int r = 0; r < frame->FDM_Pop.recordCount(); ++r)
                QVERIFY(frame->FDM_Pop.valueAt(r, u"name"_s).toString() != u"李付款"_s);
        }
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(frame->Edit1));
        Press(Qt::Key_Down);
        QCOMPARE(frame->FDM_Pop.currentRow(), 1);
        const QString name = frame->FDM_Pop.valueAt(1, u"name"_s).toString();
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!b->isDroppedDown());
        QCOMPARE(b->text(), name);
        // A staff pick writes the name alone; the dictionaries keep their key.
        if (!key.isEmpty())
            QCOMPARE(b->tag(), frame->FDM_Pop.valueAt(1, key).toLongLong());
        e->close();
    }

    // A fresh installation has no payment method: the first is added in the method's picker
    // and picked there by keys alone, and the receipt saves with it.
    void firstMethodAddedByKeys()
    {
        TestHome home;
        AddOrders();
        ExecData({u"UPDATE ss_sale SET skfs_name='' WHERE saleid=701"_s});
        DefaultChargeType.clear();
        home.answers = {false};   // not audited
        auto *e = OpenCharge(0, SaleId);
        QVERIFY(e);
        TFrm_AA_OneQuery *frame = e->Frm_AA_OneQuery1;
        QCOMPARE(e->Box_SKFS->text(), QString());
        e->Box_SKFS->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_SKFS));
        Press(Qt::Key_Down);
        QTRY_VERIFY(e->Box_SKFS->isDroppedDown() && !frame->isLoading());
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(frame->Edit1));
        QCOMPARE(frame->FDM_Pop.recordCount(), 0);
        for (int i = 0; i < 3; ++i)
            Press(Qt::Key_Tab);
        QCOMPARE(Focused(), static_cast<QWidget *>(frame->SpBtAdd));
        OnModal<QDialog>(this, [](QDialog *) {
            Type(u"支票"_s);
            Press(Qt::Key_A, Qt::AltModifier);   // 保存退出
        });
        Press(Qt::Key_Return);
        // Back in the drop-down, on the method just added.
        QTRY_VERIFY(e->Box_SKFS->isDroppedDown() && !frame->isLoading());
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(frame->Edit1));
        QCOMPARE(frame->FDM_Pop.recordCount(), 1);
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!e->Box_SKFS->isDroppedDown());
        QCOMPARE(e->Box_SKFS->text(), u"支票"_s);
        QCOMPARE(e->Box_SKFS->tag(), DataScalar(u"select chargetypeid from aa_chargetype where name='支票'"_s).toLongLong());

        TypeAmount(e, u"100"_s);
        Save(e);
        QCOMPARE(home.infos, QStringList());
        QVERIFY(e->Saved);
        QCOMPARE(DataScalar(u"select skfs_name from ac_charge where chargeid=%1"_s.arg(e->ChargeId)).toString(),
                 u"支票"_s);
        e->close();
    }

    // Saved with the audit: the order's balance falls; 100.3 paid as 100 and 0.3 leaves 0,
    // and then not even 0.01 is taken.
    void savedAndAuditedLowersTheBalance()
    {
        TestHome home;
        AddOrders();
        home.answers = {true, true};
        auto *e = OpenCharge(0, SaleId);
        QVERIFY(e);
        TypeAmount(e, u"100"_s);
        Save(e);
        QCOMPARE(home.questions, QStringList{u"是否审核该单？"_s});
        QCOMPARE(home.infos, QStringList());
        QVERIFY(e->Saved);
        QVERIFY(e->property("Saved").toBool());
        QVERIFY(e->ChargeId > 0);
        QVERIFY(!e->BitBtn1->isEnabled());
        QVERIFY(e->BitBtn2->isEnabled());
        QVERIFY(e->isVisible()); // stays open
        QCOMPARE(DataScalar(u"select billstate from ac_charge where chargeid=%1"_s.arg(e->ChargeId)).toInt(), 1);
        QCOMPARE(DataScalar(u"select jskm_name from ac_charge where chargeid=%1"_s.arg(e->ChargeId)).toString(),
                 u"业务收款"_s);
        QCOMPARE(SaleBalance(), 0.3);
        e->close();

        e = OpenCharge(0, SaleId);
        QVERIFY(e);
        QCOMPARE(e->Edit12->text(), u"0.3"_s);
        QCOMPARE(e->Edit11->text(), u"100"_s);
        QCOMPARE(e->Edit13->text(), u"0.3"_s);
        Save(e);
        QVERIFY(e->Saved);
        QCOMPARE(SaleBalance(), 0.0);
        e->close();

        e = OpenCharge(0, SaleId);
        QVERIFY(e);
        QCOMPARE(e->Edit12->text(), u"0"_s);
        QCOMPARE(e->Edit11->text(), u"100.3"_s);
        TypeAmount(e, u"0.01"_s);
        Save(e);
        QCOMPARE(home.infos, QStringList{u"本次收款不能大于应收金额！"_s});
        QVERIFY(!e->Saved);
        QCOMPARE(DataScalar(u"select count(*) from ac_charge"_s).toInt(), 2);
        e->close();
    }

    // The due proposed as 本次收款 / 本次付款 and 2 typed, however the operator came into the
    // box: the box held its text selected, and 2 is stored, not the due with a 2 after it.
    void amountTypedOverWhereverEntered_data()
    {
        QTest::addColumn<int>("billKind");
        QTest::addColumn<AmountEntry>("entry");
        for (int kind : {0, 1})
            for (const auto &[name, entry] : AmountEntries())
                QTest::addRow("%s, %s", kind == 0 ? "receipt" : "payment", name) << kind << entry;
    }
    void amountTypedOverWhereverEntered()
    {
        QFETCH(int, billKind);
        QFETCH(AmountEntry, entry);
        TestHome home;
        AddOrders();
        auto *e = OpenCharge(billKind, billKind == 0 ? SaleId : OutId);
        QVERIFY(e);
        QCOMPARE(e->Edit13->text(), billKind == 0 ? u"100.3"_s : u"80"_s);
        EnterAmountBox(e->Edit13, e->Edit12, e->Box_SKR, entry);
        Type(u"2"_s);
        QCOMPARE(e->Edit13->text(), u"2"_s);
        home.answers = {false};
        Save(e);
        QCOMPARE(home.infos, QStringList());
        QVERIFY(e->Saved);
        const QString column = billKind == 0 ? u"s_amt"_s : u"f_amt"_s;
        QCOMPARE(DataScalar(u"select %1 from ac_charge where chargeid=%2"_s.arg(column).arg(e->ChargeId)).toDouble(),
                 2.0);
        e->close();
    }

    // A pending receipt or payment opened again and saved unchanged, the audit asked for: it is
    // audited, with no 【修改】 row; the audit right alone suffices. Answered 否, nothing moves.
    void unchangedSaveAudits_data()
    {
        QTest::addColumn<int>("billKind");
        QTest::addColumn<QString>("rights");   // empty: the administrator
        QTest::addColumn<bool>("answer");
        QTest::newRow("receipt, administrator") << 0 << QString() << true;
        QTest::newRow("receipt, audit right only") << 0 << u"0101808"_s << true;
        QTest::newRow("payment, audit right only") << 1 << u"0101908"_s << true;
        QTest::newRow("receipt, audit right only, answered no") << 0 << u"0101808"_s << false;
    }
    void unchangedSaveAudits()
    {
        QFETCH(int, billKind);
        QFETCH(QString, rights);
        QFETCH(bool, answer);
        TestHome home;
        AddOrders();
        AddOrderTotals();
        const bool receipt = billKind == 0;
        const int order = receipt ? SaleId : OutId;
        ExecData({u"INSERT INTO ac_charge (chargeid, billcode, billdate, billtype, referbilltype, referbillid, "
                  "referbillcode, companyid, jskm_name, skr_name, skfs_name, fplb_name, fplb_no, m_remark, s_amt, f_amt, "
                  "billstate) VALUES (8801, 'SK-8801', '2026-01-08', %1, %2, %3, 'XS-1', %4, '业务收款', '张收款', '现金', "
                  "'普通发票', '', '', %5, %6, 0)"_s.arg(billKind)
                      .arg(billKind + 2)
                      .arg(order)
                      .arg(receipt ? 501 : 502)
                      .arg(receipt ? 60 : 0)
                      .arg(receipt ? 0 : 50)});
        if (!rights.isEmpty()) {
            CurRole = OtherRoleText;
            CurRights = rights;
        }
        home.answers = {answer};
        auto *e = OpenCharge(billKind, order, 1, 8801);
        QVERIFY(e);
        QVERIFY(e->BitBtn1->isEnabled());
        Save(e);
        QCOMPARE(home.questions, QStringList{u"是否审核该单？"_s});
        QCOMPARE(home.infos, QStringList());
        QVERIFY(e->Saved);
        QCOMPARE(DataScalar(u"select billstate from ac_charge where chargeid=8801"_s).toInt(), answer ? 1 : 0);
        const QString balance = receipt ? u"select balance from ss_sale where saleid=701"_s
                                        : u"select balance from ot_out where outid=901"_s;
        QCOMPARE(DataScalar(balance).toDouble(), answer ? (receipt ? 40.3 : 30.0) : (receipt ? 100.3 : 80.0));
        QCOMPARE(DataScalar(u"select t_balance from aa_company where companyid=%1"_s.arg(receipt ? 501 : 502)).toDouble(),
                 answer ? (receipt ? 40.3 : -30.0) : (receipt ? 100.3 : -80.0));
        QCOMPARE(BrokenInvariants(), QString());
        QCOMPARE(DataScalar(u"select group_concat(opcontent) from xt_log where billid=8801"_s).toString(),
                 answer ? (receipt ? u"【审核】收款单"_s : u"【审核】付款单"_s) : QString());
        e->close();
    }

    // Two clerks open the window on one order and each takes its whole balance: the first is
    // audited; the second passes the window's check (its balance read at opening) and is
    // stored, but its audit is refused with the same text, and it stays pending.
    void twoEditorsOnOneBalance_data()
    {
        QTest::addColumn<int>("billKind");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("receipts") << 0 << u"本次收款不能大于应收金额！"_s;
        QTest::newRow("payments") << 1 << u"本次付款不能大于应付金额！"_s;
    }
    void twoEditorsOnOneBalance()
    {
        QFETCH(int, billKind);
        QFETCH(QString, refusal);
        TestHome home;
        AddOrders();
        AddOrderTotals();
        const int order = billKind == 0 ? SaleId : OutId;
        home.answers = {true, true};
        auto *first = OpenCharge(billKind, order);
        QVERIFY(first);
        auto *second = OpenCharge(billKind, order);
        QVERIFY(second);
        const QString due = billKind == 0 ? u"100.3"_s : u"80"_s;
        QCOMPARE(first->Edit13->text(), due);
        QCOMPARE(second->Edit13->text(), due);

        Save(first);
        QVERIFY(first->Saved);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(BrokenInvariants(), QString());

        Save(second);
        QCOMPARE(home.questions.size(), 2);
        QCOMPARE(home.infos, QStringList{refusal});
        QVERIFY(!second->Saved);
        QVERIFY(second->ChargeId > 0 && second->ChargeId != first->ChargeId);
        QCOMPARE(DataScalar(u"select billstate from ac_charge where chargeid=%1"_s.arg(second->ChargeId)).toInt(), 0);
        const QString balance = billKind == 0 ? u"select balance from ss_sale where saleid=701"_s
                                              : u"select balance from ot_out where outid=901"_s;
        QCOMPARE(DataScalar(balance).toDouble(), 0.0);
        QCOMPARE(BrokenInvariants(), QString());
        first->close();
        second->close();
    }

    // An amount typed, then Alt+S or Enter on 保存, by an operator with only the right of adding
    // and by one who may audit too (answering no): the row holds the typed amount; an amount
    // above the due stops the save with its message and writes nothing.
    void typedAmountThenSave_data()
    {
        QTest::addColumn<int>("billKind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("auditRight");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        for (int kind : {0, 1}) {
            const QString tooMuch = kind == 0 ? u"本次收款不能大于应收金额！"_s : u"本次付款不能大于应付金额！"_s;
            const QString above = kind == 0 ? u"100.31"_s : u"80.01"_s;
            for (const QString &command : {u"Alt+S"_s, u"Enter on 保存"_s}) {
                for (bool audit : {false, true}) {
                    const QString name = u"%1 %2 %3"_s.arg(kind == 0 ? u"receipt"_s : u"payment"_s, command,
                                                           audit ? u"auditor"_s : u"clerk"_s);
                    QTest::newRow(qPrintable(name + u" typed"_s)) << kind << command << audit << u"40"_s << QString();
                    QTest::newRow(qPrintable(name + u" refused"_s)) << kind << command << audit << above << tooMuch;
                }
            }
        }
    }
    void typedAmountThenSave()
    {
        QFETCH(int, billKind);
        QFETCH(QString, command);
        QFETCH(bool, auditRight);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TestHome home;
        AddOrders();
        const QString head = billKind == 0 ? u"01018"_s : u"01019"_s;
        CurRole = OtherRoleText;
        CurRights = head + u"03"_s + (auditRight ? u"-"_s + head + u"08"_s : QString());
        home.answers = {false};
        auto *e = OpenCharge(billKind, billKind == 0 ? SaleId : OutId);
        QVERIFY(e);
        TypeAmount(e, typed);
        if (command == u"Alt+S"_s) {
            QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        } else {
            e->BitBtn1->setFocus();
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->BitBtn1));
            Press(Qt::Key_Return);
        }
        QTRY_VERIFY(Idle(e));
        const QString rows = u"select count(*) from ac_charge"_s;
        if (!refusal.isEmpty()) {
            QCOMPARE(home.infos, QStringList{refusal});
            QCOMPARE(home.questions, QStringList());
            QVERIFY(!e->Saved);
            QCOMPARE(DataScalar(rows).toInt(), 0);
            // The refused amount is still typed work: the close asks, and 是 lets it go.
            home.answers = {true};
            e->close();
            QCOMPARE(home.questions, QStringList{DiscardUnsavedText});
            QCOMPARE(home.questionDefaults, NoByDefault(1));
            return;
        }
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(home.questions, auditRight ? QStringList{u"是否审核该单？"_s} : QStringList());
        QVERIFY(e->Saved);
        QCOMPARE(DataScalar(rows).toInt(), 1);
        const QString amount = billKind == 0 ? u"s_amt"_s : u"f_amt"_s;
        QCOMPARE(DataScalar(u"select %1 from ac_charge where chargeid=%2"_s.arg(amount).arg(e->ChargeId)).toDouble(), 40.0);
        QCOMPARE(DataScalar(u"select billstate from ac_charge where chargeid=%1"_s.arg(e->ChargeId)).toInt(), 0);
        e->close();
    }

    // Save pressed again while the first save's question is open: one receipt.
    void secondSaveWhileAsked()
    {
        TestHome home;
        AddOrders();
        auto *e = OpenCharge(0, SaleId);
        QVERIFY(e);
        TypeAmount(e, u"40"_s);
        Prompts::Handlers &handlers = Prompts::handlers();
        const auto answer = handlers.question;
        handlers.question = [&, answer](QWidget *parent, const QString &text, const QString &caption,
                                        Prompts::QuestionButtons buttons, Prompts::Answer byDefault) {
            if (home.questions.isEmpty())
                PressMnemonic(e->BitBtn1, Qt::Key_S);
            return answer(parent, text, caption, buttons, byDefault);
        };
        home.answers = {true};
        Save(e);
        handlers.question = answer;
        QCOMPARE(home.questions, QStringList{u"是否审核该单？"_s});
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(DataScalar(u"select count(*) from ac_charge"_s).toInt(), 1);
        QCOMPARE(SaleBalance(), 60.3);
        e->close();
    }

    // The audit refused after the save: the row stays pending under its new key, Saved stays
    // false, and a second Save meets the pending test with the number on the clipboard.
    void refusedAuditThenPendingTest()
    {
        TestHome home;
        AddOrders();
        ExecData({u"CREATE TRIGGER refuse_audit BEFORE UPDATE OF billstate ON ac_charge "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s});
        home.answers = {true};
        auto *e = OpenCharge(0, SaleId);
        QVERIFY(e);
        Save(e);
        QCOMPARE(home.infos, QStringList{u"审核失败！"_s});
        QVERIFY(!e->Saved);
        QVERIFY(e->ChargeId > 0);
        QVERIFY(e->BitBtn1->isEnabled());
        const QString code = DataScalar(u"select billcode from ac_charge where chargeid=%1"_s.arg(e->ChargeId)).toString();
        QVERIFY(!code.isEmpty());
        QCOMPARE(SaleBalance(), 100.3);

        Save(e);
        QCOMPARE(home.infos.last(), u"请先在收付款查询中审核单号【"_s + code + u"】,已复制！"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), code);
        QCOMPARE(home.questions.size(), 1);
        QCOMPARE(DataScalar(u"select count(*) from ac_charge"_s).toInt(), 1);
        e->close();

        // That pending receipt itself may be modified (no pending test), without the audit.
        ExecData({u"DROP TRIGGER refuse_audit"_s});
        home.answers = {false};
        const int key = DataScalar(u"select chargeid from ac_charge"_s).toInt();
        e = OpenCharge(0, SaleId, 1, key);
        QVERIFY(e);
        QCOMPARE(e->Edit13->text(), u"100.3"_s);
        QVERIFY(e->BitBtn1->isEnabled());
        QVERIFY(e->BitBtn2->isEnabled());
        e->cxRichEdit1->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->cxRichEdit1));
        Type(u"改过"_s);
        Save(e);
        QVERIFY(e->Saved);
        QCOMPARE(e->ChargeId, key);
        QCOMPARE(DataScalar(u"select m_remark from ac_charge where chargeid=%1"_s.arg(key)).toString(), u"改过"_s);
        QCOMPARE(DataScalar(u"select billstate from ac_charge"_s).toInt(), 0);
        e->close();

        // Opened again and saved unchanged, the audit declined: saved, with no message and no
        // log row.
        home.answers = {false};
        const QVariant logRows = DataScalar(u"select count(*) from xt_log where logflag=2"_s);
        const qsizetype infos = home.infos.size();
        e = OpenCharge(0, SaleId, 1, key);
        QVERIFY(e);
        Save(e);
        QVERIFY(e->Saved);
        QVERIFY(!e->BitBtn1->isEnabled());
        QCOMPARE(home.infos.size(), infos);
        QCOMPARE(DataScalar(u"select count(*) from xt_log where logflag=2"_s), logRows);
        e->close();
    }

    // Print is off until the row is stored; Alt+P then prints the new key. Without the audit
    // right nothing is asked and the row stays pending; without the print right nothing prints.
    void printAfterSaving()
    {
        TestHome home;
        AddOrders();
        QVERIFY(QDir(AppDir).mkpath(u"Print"_s));
        QVERIFY(QFile::copy(QStringLiteral(TERVOLA_BUILD_HOME "/Print/ac_chargein1.fr3"),
                            QDir(AppDir).filePath(u"Print/ac_chargein1.fr3"_s)));
        Outputs outputs;
        CurRole = OtherRoleText;
        CurRights = u"0101803"_s;
        auto *e = OpenCharge(0, SaleId);
        QVERIFY(e);
        QVERIFY(!e->BitBtn2->isEnabled());
        Save(e);
        QVERIFY(e->Saved);
        QCOMPARE(home.questions, QStringList());
        QCOMPARE(DataScalar(u"select billstate from ac_charge where chargeid=%1"_s.arg(e->ChargeId)).toInt(), 0);
        QVERIFY(e->BitBtn2->isEnabled());
        QVERIFY(PressMnemonic(e->BitBtn2, Qt::Key_P));
        QCOMPARE(home.infos, QStringList{u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->业务收款中添加【打印】权限！"_s});
        QCOMPARE(outputs.kinds, QList<ReportOutputKind>());

        CurRights = u"0101803-0101807"_s;
        QVERIFY(PressMnemonic(e->BitBtn2, Qt::Key_P));
        QTRY_COMPARE(outputs.kinds, QList<ReportOutputKind>{ReportOutputKind::Print});
        QCOMPARE(DataScalar(u"select printqty from ac_charge where chargeid=%1"_s.arg(e->ChargeId)).toInt(), 1);
        Screenshot(e, u"receipt_saved"_s);
        e->close();
    }

    void voidOrderTakesNothing()
    {
        TestHome home;
        AddOrders();
        auto *e = OpenCharge(0, VoidSaleId);
        QVERIFY(e);
        QCOMPARE(e->Edit8->text(), u"XS-2"_s);
        QVERIFY(!e->BitBtn1->isEnabled());
        // No method on the order: the default one is proposed.
        QCOMPARE(e->Box_SKFS->text(), u"现金"_s);
        e->close();
    }

    void paymentWindow()
    {
        TestHome home;
        AddOrders();
        DefaultChargeType.clear();
        auto *e = OpenCharge(1, OutId);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), u"外协付款"_s);
        const QList<std::pair<QLabel *, QString>> captions = {
            {e->Label7, u"外协单号："_s},  {e->Label9, u"外协名称："_s},  {e->Label15, u"外协备注："_s},
            {e->Label19, u"外协金额："_s}, {e->Label23, u"预付金额："_s}, {e->Label24, u"已付金额："_s},
            {e->Label25, u"应付金额："_s}, {e->Label27, u"本次付款："_s}, {e->Label2, u"付款人："_s},
            {e->Label28, u"付款方式："_s}, {e->Label29, u"付款日期："_s}, {e->Label34, u"付款备注："_s}};
        for (const auto &[label, text] : captions)
            QCOMPARE(label->text(), text);
        QCOMPARE(e->Edit1->text(), u"乙外协厂"_s);
        QCOMPARE(e->Edit13->text(), u"80"_s);
        QCOMPARE(e->Box_SKR->text(), u"李付款"_s);
        QCOMPARE(e->Box_SKFS->text(), QString());
        Screenshot(e, u"payment_window"_s);
        Save(e);
        QCOMPARE(home.infos, QStringList{u"付款方式不能为空，请重新选择！"_s});
        e->close();
    }

    // A receipt or an outsourcing payment of 20 saved, the payment also audited and opened
    // again, and a receipt against a void order can store nothing typed: their boxes (the
    // date's too) take no typing and drop no picker down but are still reached by Tab; 5 typed
    // into the saved amount leaves 20 beside 打印, and Esc closes at once.
    void savedReceiptTakesNoTyping_data()
    {
        QTest::addColumn<int>("billKind");
        QTest::addColumn<int>("billId");
        QTest::addColumn<bool>("openedAgain");   // saved audited, closed and opened from the row
        QTest::newRow("saved") << 0 << SaleId << false;
        QTest::newRow("void order") << 0 << VoidSaleId << false;
        QTest::newRow("外协付款, saved") << 1 << OutId << false;
        QTest::newRow("外协付款, audited and opened again") << 1 << OutId << true;
    }
    void savedReceiptTakesNoTyping()
    {
        QFETCH(int, billKind);
        QFETCH(int, billId);
        QFETCH(bool, openedAgain);
        TestHome home;
        AddOrders();
        auto *e = OpenCharge(billKind, billId);
        QVERIFY(e);
        const bool saved = billId != VoidSaleId;
        if (saved) {
            TypeAmount(e, u"20"_s);
            home.answers = {openedAgain};
            Save(e);
            QVERIFY(e->Saved);
            QVERIFY(e->BitBtn2->isEnabled());
        }
        if (openedAgain) {
            const int key = e->ChargeId;
            e->close();
            e = OpenCharge(billKind, billId, 1, key);
            QVERIFY(e);
            QCOMPARE(e->Edit13->text(), u"20"_s);
        }
        const QPointer<TFrm_AC_ChargeEdit1> window(e);
        QVERIFY(!e->BitBtn1->isEnabled());
        const QString amount = e->Edit13->text();
        const QList<QWidget *> boxes = {e->Edit13, e->Box_SKR, e->Box_SKFS, e->DateTimePicker1,
                                        e->Box_Invoice, e->Edit14, e->cxRichEdit1};
        QCOMPARE(BoxesTakingKeys(boxes), QStringList());
        QCOMPARE(e->Edit13->text(), amount);
        QVERIFY(!e->HasUnsavedWork());
        home.clearQuestions();
        e->Edit13->setFocus();
        Press(Qt::Key_Escape);
        QVERIFY(home.questions.isEmpty());
        QTRY_VERIFY_CLOSED(window);
        const QString column = billKind == 0 ? u"s_amt"_s : u"f_amt"_s;
        QCOMPARE(DataScalar(u"select sum(%1) from ac_charge"_s.arg(column)).toDouble(), saved ? 20.0 : 0.0);
    }

    // Esc on a receipt typed and not saved asks first: the default answer (否) keeps the window,
    // its amount and the focus, 是 closes it with nothing stored. Untouched, or just saved, it
    // closes at once. Esc in an open drop-down closes only that.
    void escAsksForTypedWork_data()
    {
        QTest::addColumn<Work>("work");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("dropDownFirst");
        QTest::newRow("untouched") << Work::None << true << false;
        QTest::newRow("untouched, drop-down first") << Work::None << true << true;
        QTest::newRow("saved") << Work::Saved << true << false;
        for (bool answer : {false, true}) {
            const char *a = answer ? "是" : "否";
            QTest::addRow("amount typed, %s", a) << Work::Amount << answer << false;
            QTest::addRow("remark typed, %s", a) << Work::Remark << answer << false;
            QTest::addRow("amount typed, drop-down first, %s", a) << Work::Amount << answer << true;
        }
    }
    void escAsksForTypedWork()
    {
        QFETCH(Work, work);
        QFETCH(bool, answer);
        QFETCH(bool, dropDownFirst);
        TestHome home;
        AddOrders();
        auto *e = OpenCharge(0, SaleId);
        QVERIFY(e);
        const QPointer<TFrm_AC_ChargeEdit1> window(e);
        QWidget *typedIn = e->Edit13;
        switch (work) {
        case Work::None:
            break;
        case Work::Amount:
            TypeAmount(e, u"50"_s);
            break;
        case Work::Remark:
            typedIn = e->cxRichEdit1;
            e->cxRichEdit1->setFocus();
            QTRY_COMPARE(Focused(), typedIn);
            Type(u"尾款"_s);
            break;
        case Work::Saved:
            TypeAmount(e, u"50"_s);
            home.answers = {false};
            Save(e);
            QVERIFY(e->Saved);
            home.clearQuestions();
            break;
        }
        if (dropDownFirst) {
            e->Box_SKFS->setFocus();
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_SKFS));
            Press(Qt::Key_Down);
            QTRY_VERIFY(e->Box_SKFS->isDroppedDown() && e->PL_OneQuery->isAncestorOf(Focused()));
            Press(Qt::Key_Escape);
            QTRY_VERIFY(!e->Box_SKFS->isDroppedDown());
            QVERIFY(e->isVisible());
            QCOMPARE(home.questions, QStringList());
            typedIn = e->Box_SKFS;
        }
        QTRY_COMPARE(Focused(), typedIn);

        const bool typed = work == Work::Amount || work == Work::Remark;
        QCOMPARE(e->HasUnsavedWork(), typed);
        home.answers = {answer};
        Press(Qt::Key_Escape);
        QCOMPARE(home.questions, typed ? QStringList{DiscardUnsavedText} : QStringList());
        QCOMPARE(home.questionDefaults, NoByDefault(home.questions.size()));
        if (typed && !answer) {
            QVERIFY(e->isVisible());
            QCOMPARE(Focused(), typedIn);
            if (work == Work::Amount)
                QCOMPARE(e->Edit13->text(), u"50"_s);
            else
                QCOMPARE(e->cxRichEdit1->toPlainText(), u"尾款"_s);
            // "退出(&C)" asks the same; 是 lets the window go.
            home.answers = {true};
            QVERIFY(PressMnemonic(e->BitBtn3, Qt::Key_C));
            QCOMPARE(home.questions.size(), 2);
        }
        QTRY_VERIFY_CLOSED(window);
        QCOMPARE(DataScalar(u"select count(*) from ac_charge"_s).toInt(), work == Work::Saved ? 1 : 0);
    }

    // The lists open the window through the registry, with its members as properties.
    void openedThroughTheRegistry()
    {
        TestHome home;
        AddOrders();
        RegisterChargeOpeners();
        const ModalOpener opener = FindModalOpener(u"TFrm_AC_ChargeEdit1"_s);
        QVERIFY(opener);
        QDialog *d = opener(nullptr);
        QVERIFY(d->setProperty("BillKind", 1));
        QVERIFY(d->setProperty("BillId", OutId));
        QVERIFY(d->setProperty("OpenMode", 0));
        QVERIFY(d->setProperty("ChargeId", 0));
        auto *e = ShowAndSettle(qobject_cast<TFrm_AC_ChargeEdit1 *>(d));
        QVERIFY(e);
        QCOMPARE(e->Edit8->text(), u"WX-1"_s);
        QCOMPARE(e->property("Saved").toBool(), false);
        e->close();
        ClearWindowOpeners();
    }
};

QTEST_MAIN(TestChargeEdit1)
#include "tst_chargeedit1.moc"
