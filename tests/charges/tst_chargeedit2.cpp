// The income and expense voucher window driven as an operator does, on a fresh installation:
// the number and date settings, the numbers it proposes and stores, the two sides and their
// amounts, the item picker, the audit that moves nothing else, the loaded voucher's buttons,
// a refused audit after an insert, the rights, the keyboard from the main window, Esc with the
// question before typed work goes, printing and the opener registry.
#include "ChargeFixture.h"
#include "KeyboardKit.h"
#include "TestSupport.h"
#include "charges/AC_ChargeEdit1.h" // RegisterChargeOpeners
#include "charges/AC_ChargeEdit2.h"
#include "documents/DocumentSave.h"
#include "organisation/AA_OneQuery.h"
#include "platform/ActivityIndicator.h"
#include "platform/DropDownBox.h"
#include "platform/Prompts.h"
#include "platform/report/ReportOutput.h"
#include "shared/AA_TwoQuery.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// The rows come in pairs for each side, so that a picker can be seen to leave the other side's
// rows out: items 9301 and 9303 carry typeflag 0 and are expected for income, 9302 and 9304 carry
// 1 for expense, and the staff are split the same way by sk_flag and fk_flag. The item names also
// cover the two that Defaults() sets as default items. Renaming a row here means changing the
// expected texts in pickers_data() and storedAmounts().
void AddDictionaries()
{
    ExecData({
        u"INSERT INTO aa_chargeitem (chargeitemid, name, typeflag) VALUES "
        "(9301, '利息收入', 0), (9302, '房租', 1), (9303, '废品收入', 0), (9304, '水电费', 1)"_s,
        u"INSERT INTO aa_chargetype (chargetypeid, name) VALUES (9101, '现金'), (9102, '转账')"_s,
        u"INSERT INTO aa_invoice (invoiceid, name) VALUES (9201, '普通发票'), (9202, '收据')"_s,
        u"INSERT INTO aa_staff (staffid, tablecode, name, sk_flag, fk_flag) VALUES "
        "(9001, 'S91', '张收款', 1, 0), (9002, 'S92', '钱收款', 1, 0), (9003, 'S93', '李付款', 0, 1), "
        "(9004, 'S94', '孙付款', 0, 1)"_s,
    });
}

// A stored voucher of the kind, pending or audited.
int AddVoucher(int billType, int billState)
{
    // Each pair of kind and state gets its own key: 8800 and 8801 for income pending and audited,
    // 8810 and 8811 for expense. A second call with the same pair in one database would ask for
    // the same chargeid again. The number follows the key, so a pending expense is PZ-8810.
    const int key = 8800 + billType * 10 + billState;
    // The amount of 250 goes into the column of the voucher's side, s_amt for income and f_amt for
    // expense, and the other column gets 0. The item and the person are the same texts for both
    // kinds, which is why the tests expect 房租 on a loaded income voucher too. The two-argument
    // arg() fills %3 and %4 in one step, after %1 and %2 have gone into each of their places.
    ExecData({u"INSERT INTO ac_charge (chargeid, billcode, billdate, billsource, op_name, billtype, referbilltype, "
              "jskm_name, skr_name, skfs_name, fplb_name, fplb_no, m_remark, s_amt, f_amt, billstate) VALUES "
              "(%1, 'PZ-%1', '2026-02-03', 0, '赵开单', %2, %2, '房租', '孙付款', '转账', '收据', 'NO7', '二月', "
              "%3, %4, %5)"_s.arg(key)
                  .arg(billType)
                  .arg(billType == 0 ? u"250"_s : u"0"_s, billType == 0 ? u"0"_s : u"250"_s)
                  .arg(billState)});
    return key;
}

// The defaults give a new voucher; a stored one needs openMode 1 together with its key. Callers
// check the returned pointer with QVERIFY before using it, and they close the window themselves.
TFrm_AC_ChargeEdit2 *OpenVoucher(int billType, int openMode = 0, int chargeId = 0, int viewOnly = 0)
{
    // The four members are set before the window is shown, so that whatever it loads or locks
    // while opening already sees the kind, the mode and the key.
    auto *e = new TFrm_AC_ChargeEdit2;
    e->BillType = billType;
    e->OpenMode = openMode;
    e->ChargeId = chargeId;
    e->ViewOnly = viewOnly;
    return ShowAndSettle(e);
}

// Focus the box, select all and type over it, as the operator does.
void TypeOver(QLineEdit *box, const QString &text)
{
    // The keys go to whatever holds the focus, so the helper waits until the box really has it;
    // otherwise Ctrl+A and the text could land in the box before. A failed wait returns from this
    // helper, not from the test that called it.
    box->setFocus();
    QTRY_COMPARE(Focused(), static_cast<QWidget *>(box));
    Press(Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string sends no key and would leave the old text standing selected, so
    // emptying the box takes an explicit Delete.
    if (text.isEmpty())
        Press(Qt::Key_Delete);
    else
        Type(text);
}

// Alt+S and the save worker's end.
void Save(TFrm_AC_ChargeEdit2 *e)
{
    // The audit question comes up during this run, so home.answers has to be filled before the
    // call. The helper does not judge the outcome: refusals also end here with the window idle,
    // and the callers look at e->Saved and home.infos.
    QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
    QTRY_VERIFY(Idle(e));
}

// Reads the row itself, so that a check does not rest on what the window shows. The column goes
// into the SQL as it stands and must be a column name of ac_charge or an expression over its
// columns.
QVariant Stored(int key, const QString &column)
{
    return DataScalar(u"select %1 from ac_charge where chargeid=%2"_s.arg(column).arg(key));
}

// Counts vouchers of every kind, including rows a test inserted itself. Tests that insert none of
// their own expect 0 or 1 outright; numbers() compares with a count taken just before saving.
int ChargeRows()
{
    return DataScalar(u"select count(*) from ac_charge"_s).toInt();
}

// Builds the whole refusal text, because the tests compare it as one string with what the window
// told: line breaks, punctuation and brackets count. The module is the voucher's name, such as
// 收入单, and the action the refused one, such as 新增.
QString Refusal(const QString &module, const QString &action)
{
    return u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->"_s + module
           + u"中添加【"_s + action + u"】权限！"_s;
}

using Outputs = CapturedOutputs;

// What happens to the number between opening the voucher and saving it. DrawFailed is the
// exception: it already takes effect before the window opens, and is undone before the save.
enum class NumberCase { Unchanged, TakenMeanwhile, TypedOver, TypedAndTaken, Emptied, DrawFailed };

// The voucher Esc is pressed on.
enum class EscCase {
    New,           // a new voucher
    Saved,         // a new voucher, typed and saved
    AuditRefused,  // a new voucher, typed and saved, its audit at saving refused
    Pending,       // a stored pending voucher
    Audited,       // a stored audited voucher: Save is off
};

} // namespace

// The declarations let the enums be columns of a data table and be fetched with QFETCH. The macro
// specialises a Qt template, so it has to stand at global scope, after the unnamed namespace is
// closed.
Q_DECLARE_METATYPE(NumberCase)
Q_DECLARE_METATYPE(EscCase)

class TestChargeEdit2 : public QObject
{
    Q_OBJECT

    void Defaults()
    {
        // The two items are set after the shared defaults, so that they stand whatever the shared
        // ones hold. Both names exist in AddDictionaries(), each with the typeflag of its side.
        SetChargeDefaults();
        DefaultIncomeItem = u"利息收入"_s;
        DefaultExpenseItem = u"房租"_s;
    }

private slots:
    // Qt Test calls this before every data row, not just once for each test function, so a default
    // item changed in one row does not carry over to the next.
    void init() { Defaults(); }
    void cleanup()
    {
        // Some tests fill the opener registry, which outlives them, so it is emptied here. The
        // wait for the workers keeps one that was started by a closed window from running on into
        // the next test's database.
        ClearWindowOpeners();
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    // The two settings in both modes: the date box enabled, the number box editable, their
    // texts and captions grey when not.
    void settings_data()
    {
        QTest::addColumn<int>("openMode");
        QTest::addColumn<bool>("allowCode");
        QTest::addColumn<bool>("allowDate");
        // Two modes, two values of the number setting and two of the date setting make eight rows,
        // so each setting is also seen to leave the other box alone.
        for (int mode : {0, 1}) {
            for (bool code : {false, true}) {
                for (bool date : {false, true}) {
                    QTest::addRow("%s, code %s, date %s", mode == 0 ? "add" : "modify", code ? "on" : "off",
                                  date ? "on" : "off")
                        << mode << code << date;
                }
            }
        }
    }
    void settings()
    {
        QFETCH(int, openMode);
        QFETCH(bool, allowCode);
        QFETCH(bool, allowDate);
        TestHome home;
        // Both settings are written before the window opens, since the test looks at the state the
        // boxes have after opening.
        AllowEditBillCode = allowCode;
        AllowEditBillDate = allowDate;
        const int key = openMode == 0 ? 0 : AddVoucher(1, 0);
        auto *e = OpenVoucher(1, openMode, key);
        QVERIFY(e);
        // The normal colour is taken from the application's palette and not written down, so the
        // check holds under whatever style the test runs with. The locked colour is the fixed grey
        // of 128, 128, 128.
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        const QColor grey(128, 128, 128);
        // The two boxes are locked by different means: the date box is disabled, while the number
        // box turns read-only and so can still take the focus. Each is checked by its own
        // property, and a change from one means to the other would also alter the Enter walk in
        // fromTheMainWindow().
        QCOMPARE(e->DateTimePicker1->isEnabled(), allowDate);
        QCOMPARE(e->Label23->palette().color(QPalette::WindowText), allowDate ? text : grey);
        QCOMPARE(e->Edit1->isReadOnly(), !allowCode);
        QCOMPARE(e->Edit1->palette().color(QPalette::Text), allowCode ? text : grey);
        QCOMPARE(e->Label30->palette().color(QPalette::WindowText), allowCode ? text : grey);
        // The date: today for a new voucher, the stored one for a loaded voucher.
        QCOMPARE(e->DateTimePicker1->date(), openMode == 0 ? Prompts::today() : QDate(2026, 2, 3));
        // The operator box stays read-only in all eight rows; neither setting opens it.
        QVERIFY(e->EditOP->isReadOnly());
        e->close();
    }

    // The number shown at opening, what the operator did with it, and the number stored.
    void numbers_data()
    {
        QTest::addColumn<int>("billType");
        QTest::addColumn<NumberCase>("action");
        QTest::newRow("income, unchanged") << 0 << NumberCase::Unchanged;
        QTest::newRow("expense, unchanged") << 1 << NumberCase::Unchanged;
        QTest::newRow("income, taken meanwhile by a receipt") << 0 << NumberCase::TakenMeanwhile;
        QTest::newRow("expense, taken meanwhile by a payment") << 1 << NumberCase::TakenMeanwhile;
        QTest::newRow("typed over") << 0 << NumberCase::TypedOver;
        QTest::newRow("typed and taken") << 1 << NumberCase::TypedAndTaken;
        QTest::newRow("income, emptied") << 0 << NumberCase::Emptied;
        QTest::newRow("expense, emptied") << 1 << NumberCase::Emptied;
        QTest::newRow("income, draw failed") << 0 << NumberCase::DrawFailed;
        QTest::newRow("expense, draw failed") << 1 << NumberCase::DrawFailed;
    }
    void numbers()
    {
        QFETCH(int, billType);
        QFETCH(NumberCase, action);
        TestHome home;
        AddDictionaries();
        AllowEditBillCode = true;
        // The audit is declined, so the voucher's own save leaves the one log row that is read at
        // the end. An audit would write another row with logflag 2, as refusedAuditAfterInsert()
        // counts.
        home.answers = {false};
        // The numbering rule is the row of xt_billconfig that the window draws from: 7 for income
        // and 8 for expense. The numbers of the first start with SK-, those of the second with
        // FK-.
        const int rule = billType + 7;
        const QString mark = billType == 0 ? u"SK-"_s : u"FK-"_s;
        // Pointing the rule at a table that does not exist makes the draw fail. It must happen
        // before the test's own draw and before the window opens, because both are expected to
        // come back empty.
        if (action == NumberCase::DrawFailed)
            ExecData({u"UPDATE xt_billconfig SET tablename='no table' WHERE billconfigid=%1"_s.arg(rule)});
        // The test draws first and the window must then show the same number. That holds because a
        // draw uses nothing up: until a voucher is stored under it, the rule gives the same number
        // again.
        const QString proposed = NewBillCode(rule);
        auto *e = OpenVoucher(billType);
        QVERIFY(e);
        QCOMPARE(e->Edit1->text(), proposed);
        // Comparing the two truth values checks both directions: the number is empty when the draw
        // failed, and not empty in every other case.
        QVERIFY((action == NumberCase::DrawFailed) == proposed.isEmpty());
        QVERIFY(proposed.isEmpty() || proposed.startsWith(mark));

        QString expected = proposed;
        QString refusal;
        switch (action) {
        case NumberCase::Unchanged:
            break;
        case NumberCase::TakenMeanwhile:
            // A receipt or payment of the same rule is saved under it meanwhile.
            ExecData({u"INSERT INTO ac_charge (chargeid, billcode, billtype, referbilltype) VALUES (7001, '%1', %2, %3)"_s
                          .arg(proposed)
                          .arg(billType)
                          .arg(billType + 2)});
            // The proposed number is now in use, so the rule gives another one, and that is what
            // the save has to store. A number the operator did not type is replaced silently; a
            // typed one that is taken is refused, as in TypedAndTaken. The inserted row has
            // referbilltype 2 or 3, so rows outside this window's kinds count as well.
            expected = NewBillCode(rule);
            QVERIFY(expected != proposed);
            break;
        case NumberCase::TypedOver:
            expected = u"PZ-手工-9"_s;
            TypeOver(e->Edit1, expected);
            break;
        case NumberCase::TypedAndTaken:
            // The voucher under test is an expense, while the row holding SK-OLD is an income one
            // (billtype 0). The refusal therefore shows that a number must be unique across both
            // kinds, not just within its own.
            ExecData({u"INSERT INTO ac_charge (chargeid, billcode, billtype, referbilltype) VALUES (7002, 'SK-OLD', 0, 2)"_s});
            TypeOver(e->Edit1, u"SK-OLD"_s);
            refusal = u"单据编号重复！"_s;
            break;
        case NumberCase::Emptied:
            TypeOver(e->Edit1, QString());
            // Makes sure the box is really empty before saving. The expected number stays the
            // proposed one: an empty box means that the save draws a number, and nothing has used
            // the first one up.
            QCOMPARE(e->Edit1->text(), QString());
            break;
        case NumberCase::DrawFailed:
            // The rule is mended while the window stays open with its empty number box. The
            // expected number is drawn before the save, for afterwards the rule would already give
            // the following one.
            ExecData({u"UPDATE xt_billconfig SET tablename='ac_charge' WHERE billconfigid=%1"_s.arg(rule)});
            expected = NewBillCode(rule);
            QVERIFY(expected.startsWith(mark));
            break;
        }
        // Counted after the switch, since two of its cases insert a voucher of their own. The
        // count is 1 in those cases and 0 in the others.
        const int rowsBefore = ChargeRows();
        Save(e);
        if (!refusal.isEmpty()) {
            // A refusal must leave everything as it was: no key given to the window, the typed
            // number still in the box for correcting, and no row added.
            QCOMPARE(home.infos, QStringList{refusal});
            QVERIFY(!e->Saved);
            QCOMPARE(e->ChargeId, 0);
            QCOMPARE(e->Edit1->text(), u"SK-OLD"_s);
            QCOMPARE(ChargeRows(), rowsBefore);
            e->close();
            return;
        }
        QCOMPARE(home.infos, QStringList());
        QVERIFY(e->Saved);
        QVERIFY(e->ChargeId > 0);
        QCOMPARE(ChargeRows(), rowsBefore + 1);
        QCOMPARE(Stored(e->ChargeId, u"billcode"_s).toString(), expected);
        // The window shows the number stored, and the operation log names it.
        QCOMPARE(e->Edit1->text(), expected);
        // In the cases where the number changes at saving, a log written with the number from the
        // opening would differ here from the row.
        QCOMPARE(DataScalar(u"select billcode from xt_log where logflag=2 and billid=%1"_s.arg(e->ChargeId)).toString(),
                 expected);
        e->close();
    }

    // What the row holds of each side and amount: an amount of 0 is saved, a negative one
    // becomes 0 unless allowed.
    void storedAmounts_data()
    {
        QTest::addColumn<int>("billType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<double>("sAmt");
        QTest::addColumn<double>("fAmt");
        QTest::addColumn<QString>("capital");
        QTest::newRow("income") << 0 << u"1234.5"_s << false << 1234.5 << 0.0 << u"壹仟贰佰叁拾肆元伍角"_s;
        QTest::newRow("expense") << 1 << u"80"_s << false << 0.0 << 80.0 << u"捌拾元整"_s;
        QTest::newRow("zero") << 0 << u"0"_s << false << 0.0 << 0.0 << u"零元整"_s;
        // With negative amounts not allowed, -5 is stored as 0 without a message, and the amount
        // in words follows the stored 0 and not the typed text.
        QTest::newRow("negative refused") << 1 << u"-5"_s << false << 0.0 << 0.0 << u"零元整"_s;
        // The empty text means that the amount in words is not checked for this row; the test
        // skips that comparison.
        QTest::newRow("negative allowed") << 1 << u"-5"_s << true << 0.0 << -5.0 << QString();
    }
    void storedAmounts()
    {
        QFETCH(int, billType);
        QFETCH(QString, typed);
        QFETCH(bool, allowNegative);
        QFETCH(double, sAmt);
        QFETCH(double, fAmt);
        QFETCH(QString, capital);
        TestHome home;
        AddDictionaries();
        AllowNegativeAmount = allowNegative;
        home.answers = {false};
        auto *e = OpenVoucher(billType);
        QVERIFY(e);
        TypeOver(e->Edit13, typed);
        Save(e);
        QCOMPARE(home.infos, QStringList());
        QVERIFY(e->Saved);
        const int key = e->ChargeId;
        // Both columns are checked in every row, so an amount written to the wrong side, or to
        // both, is noticed: income of 1234.5 must give 1234.5 and 0, expense of 80 must give 0 and
        // 80.
        QCOMPARE(Stored(key, u"s_amt"_s).toDouble(), sAmt);
        QCOMPARE(Stored(key, u"f_amt"_s).toDouble(), fAmt);
        if (!capital.isEmpty())
            QCOMPARE(Stored(key, u"cnamt"_s).toString(), capital);
        QCOMPARE(Stored(key, u"billtype"_s).toInt(), billType);
        // For vouchers of this window referbilltype repeats the kind, 0 or 1. The receipts and
        // payments inserted in numbers() share the table and carry 2 or 3 there.
        QCOMPARE(Stored(key, u"referbilltype"_s).toInt(), billType);
        QCOMPARE(Stored(key, u"billstate"_s).toInt(), 0);
        // No order, no customer: the columns keep their defaults.
        QCOMPARE(Stored(key, u"referbillid"_s).toInt(), 0);
        QCOMPARE(Stored(key, u"companyid"_s).toInt(), 0);
        // The defaults of the side.
        QCOMPARE(Stored(key, u"jskm_name"_s).toString(), billType == 0 ? u"利息收入"_s : u"房租"_s);
        QCOMPARE(Stored(key, u"skr_name"_s).toString(), billType == 0 ? u"张收款"_s : u"李付款"_s);
        QCOMPARE(Stored(key, u"skfs_name"_s).toString(), u"现金"_s);
        QCOMPARE(Stored(key, u"fplb_name"_s).toString(), u"普通发票"_s);
        QCOMPARE(Stored(key, u"op_name"_s).toString(), u"王开单"_s);
        QCOMPARE(Stored(key, u"billdate"_s).toString(), Prompts::today().toString(u"yyyy-MM-dd"_s));
        e->close();
    }

    // A stored voucher of 88 corrected by typing 2, however the operator came into the
    // amount: the box held its text selected, and 2 is stored, not 882.
    void amountTypedOverWhereverEntered_data()
    {
        QTest::addColumn<int>("billType");
        QTest::addColumn<AmountEntry>("entry");
        for (int type : {0, 1})
            for (const auto &[name, entry] : AmountEntries())
                QTest::addRow("%s, %s", type == 0 ? "income" : "expense", name) << type << entry;
    }
    void amountTypedOverWhereverEntered()
    {
        QFETCH(int, billType);
        QFETCH(AmountEntry, entry);
        TestHome home;
        AddDictionaries();
        const int key = AddVoucher(billType, 0);
        const QString column = billType == 0 ? u"s_amt"_s : u"f_amt"_s;
        // AddVoucher() stores 250, so the amount is replaced in the column of the side. With 88 a
        // lost selection is easy to tell: a 2 typed at the end would give 882, one typed at the
        // start 288.
        ExecData({u"UPDATE ac_charge SET %1=88 WHERE chargeid=%2"_s.arg(column).arg(key)});
        auto *e = OpenVoucher(billType, 1, key);
        QVERIFY(e);
        QCOMPARE(e->Edit13->text(), u"88"_s);
        // The helper gets the boxes that stand before and after the amount in the Enter chain, so
        // that it can come in from either side.
        EnterAmountBox(e->Edit13, e->Box_JSKM, e->Box_SKR, entry);
        // Typed directly and not through TypeOver(), whose Ctrl+A would select the text itself and
        // hide a missing selection.
        Type(u"2"_s);
        QCOMPARE(e->Edit13->text(), u"2"_s);
        home.answers = {false};
        Save(e);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(Stored(key, column).toDouble(), 2.0);
        e->close();
    }

    // Down opens each of the four pickers; the item picker lists the items of the voucher's
    // side only, the staff picker those who may receive or pay; Ctrl+Enter takes the row.
    void pickers_data()
    {
        QTest::addColumn<int>("billType");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("listed");
        // The order of the names matters: the test compares the whole list in order and then
        // expects the second name to be the one taken.
        QTest::newRow("income items") << 0 << u"Box_JSKM"_s << QStringList{u"利息收入"_s, u"废品收入"_s};
        QTest::newRow("expense items") << 1 << u"Box_JSKM"_s << QStringList{u"房租"_s, u"水电费"_s};
        QTest::newRow("receivers") << 0 << u"Box_SKR"_s << QStringList{u"张收款"_s, u"钱收款"_s};
        QTest::newRow("payers") << 1 << u"Box_SKR"_s << QStringList{u"李付款"_s, u"孙付款"_s};
        QTest::newRow("methods") << 1 << u"Box_SKFS"_s << QStringList{u"现金"_s, u"转账"_s};
        QTest::newRow("invoice kinds") << 0 << u"Box_Invoice"_s << QStringList{u"普通发票"_s, u"收据"_s};
    }
    void pickers()
    {
        QFETCH(int, billType);
        QFETCH(QString, box);
        QFETCH(QStringList, listed);
        TestHome home;
        AddDictionaries();
        auto *e = OpenVoucher(billType);
        QVERIFY(e);
        // The box is looked up by its object name, because a data row is built before any window
        // exists and cannot hold a pointer. The name in the row must therefore match the object
        // name in the window.
        auto *b = e->findChild<TDropDownBox *>(box);
        QVERIFY(b);
        // The staff box has its own query frame, and the other three boxes share Frm_AA_OneQuery1.
        // The cast brings both to one base type, so the rest of the test can read the list and the
        // search box in the same way.
        TFrm_AA_TwoQuery *frame =
            b == e->Box_SKR ? e->Frm_AA_TwoQuery1 : static_cast<TFrm_AA_TwoQuery *>(e->Frm_AA_OneQuery1);
        b->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(b));
        Press(Qt::Key_Down);
        // Both conditions are needed: the panel may already be down while its rows are still
        // loading, and counting them then would give too few.
        QTRY_VERIFY(b->isDroppedDown() && !frame->isLoading());
        QStringList names;
        for (int r = 0; r < frame->FDM_Pop.recordCount(); ++r)
            names << frame->FDM_Pop.valueAt(r, u"name"_s).toString();
        QCOMPARE(names, listed);
        // The focus must have reached the frame's own box first, or the next Down would go to the
        // voucher's box instead of the list.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(frame->Edit1));
        // The list starts on its first row, so one Down leads to the second, the one that
        // listed.at(1) names. Taking the second row shows that the key moved the selection and
        // that the first row was not simply taken.
        Press(Qt::Key_Down);
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!b->isDroppedDown());
        QCOMPARE(b->text(), listed.at(1));
        e->close();
    }

    // Audited at saving: the voucher is audited, and no order and no running total moves.
    void auditMovesNothingElse()
    {
        TestHome home;
        AddDictionaries();
        // A customer and an order with balances that are not zero, neither tied to the voucher. If
        // the audit booked the 500 anywhere, one of these figures would change.
        ExecData({u"INSERT INTO aa_company (companyid, tablecode, name, customerflag, t_s_amt, t_f_amt, t_balance) "
                  "VALUES (501, 'KH1', '甲广告公司', 1, 100, 20, 80)"_s,
                  u"INSERT INTO ss_sale (saleid, billcode, companyid, factamt, balance, billstate) "
                  "VALUES (701, 'XS-1', 501, 100, 80, 1)"_s});
        // All the running figures are joined into one text, so a single comparison before and
        // after covers every customer and every order. A total added to either table has to be
        // added here to be watched.
        const QString others = u"select (select group_concat(t_s_amt||'/'||t_f_amt||'/'||t_balance) from aa_company)"
                               "||'|'||(select group_concat(balance) from ss_sale)"_s;
        const QString before = DataScalar(others).toString();
        home.answers = {true};
        auto *e = OpenVoucher(0);
        QVERIFY(e);
        TypeOver(e->Edit13, u"500"_s);
        Save(e);
        // The question must come exactly once; its answer is what turns the save into a save with
        // audit.
        QCOMPARE(home.questions, QStringList{u"是否审核该单？"_s});
        QCOMPARE(home.infos, QStringList());
        QVERIFY(e->Saved);
        QCOMPARE(Stored(e->ChargeId, u"billstate"_s).toInt(), 1);
        QCOMPARE(Stored(e->ChargeId, u"sh_name"_s).toString(), u"王开单"_s);
        QCOMPARE(DataScalar(others).toString(), before);
        // Saved: Save off, Print on, the window open.
        QVERIFY(!e->BitBtn1->isEnabled());
        QVERIFY(e->BitBtn2->isEnabled());
        QVERIFY(e->isVisible());
        e->close();
    }

    // A loaded voucher: its boxes, and Save by its state and ViewOnly; Print always.
    void loadedVoucher_data()
    {
        QTest::addColumn<int>("billType");
        QTest::addColumn<int>("billState");
        QTest::addColumn<int>("viewOnly");
        QTest::addColumn<bool>("saveEnabled");
        QTest::newRow("pending income") << 0 << 0 << 0 << true;
        QTest::newRow("pending expense") << 1 << 0 << 0 << true;
        // Save can be off for two separate reasons, and the last two rows test them apart: here a
        // pending voucher opened for viewing, below an audited one opened normally.
        QTest::newRow("pending, view only") << 1 << 0 << 1 << false;
        QTest::newRow("audited") << 1 << 1 << 0 << false;
    }
    void loadedVoucher()
    {
        QFETCH(int, billType);
        QFETCH(int, billState);
        QFETCH(int, viewOnly);
        QFETCH(bool, saveEnabled);
        TestHome home;
        // The test adds no dictionary rows, so the texts checked below come from the voucher's own
        // columns and not from a lookup.
        const int key = AddVoucher(billType, billState);
        auto *e = OpenVoucher(billType, 1, key, viewOnly);
        QVERIFY(e);
        QCOMPARE(e->Edit1->text(), u"PZ-%1"_s.arg(key));
        QCOMPARE(e->EditOP->text(), u"赵开单"_s);
        QCOMPARE(e->Box_JSKM->text(), u"房租"_s);
        QCOMPARE(e->Edit13->text(), u"250"_s);
        QCOMPARE(e->Box_SKR->text(), u"孙付款"_s);
        QCOMPARE(e->Box_SKFS->text(), u"转账"_s);
        QCOMPARE(e->Box_Invoice->text(), u"收据"_s);
        QCOMPARE(e->Edit14->text(), u"NO7"_s);
        QCOMPARE(e->cxRichEdit1->toPlainText(), u"二月"_s);
        QCOMPARE(e->BitBtn1->isEnabled(), saveEnabled);
        QVERIFY(e->BitBtn2->isEnabled());
        QCOMPARE(e->BoxPrintStyle->itemText(0), billType == 0 ? u"收入单"_s : u"开支单"_s);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit13));
        // The cursor stands behind the last of the three characters of 250.
        QCOMPARE(e->Edit13->cursorPosition(), 3);
        QVERIFY(!e->AID_Cmmon->isVisible());
        if (saveEnabled) {
            // Changed: only what differs is written, the stored number stays.
            home.answers = {false};
            TypeOver(e->Edit13, u"260"_s);
            Save(e);
            QCOMPARE(home.infos, QStringList());
            QVERIFY(e->Saved);
            // The key stays the same and the table still holds one row: the save updated the
            // loaded voucher and did not store a copy.
            QCOMPARE(e->ChargeId, key);
            QCOMPARE(Stored(key, billType == 0 ? u"s_amt"_s : u"f_amt"_s).toDouble(), 260.0);
            QCOMPARE(Stored(key, u"billcode"_s).toString(), u"PZ-%1"_s.arg(key));
            QCOMPARE(ChargeRows(), 1);
        }
        e->close();
    }

    // The audit refused after an insert: one voucher stored, and the window now edits it;
    // the next Save updates it, or answers "no" when nothing changed, and audits it when asked
    // to, for which the audit right suffices.
    void refusedAuditAfterInsert_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<bool>("auditAgain");
        QTest::addColumn<QString>("rights");   // empty: the administrator
        QTest::newRow("nothing changed") << QString() << false << QString();
        QTest::newRow("remark changed") << u"补录"_s << false << QString();
        QTest::newRow("nothing changed, audited") << QString() << true << QString();
        // The two rights are those that typedAmountThenSave() gives an expense clerk who may
        // audit: adding and auditing. The first save needs the one. The second changes nothing and
        // needs the other, so the missing right to modify must not be asked for.
        QTest::newRow("nothing changed, audited without the right to modify") << QString() << true << u"0102103-0102108"_s;
        QTest::newRow("remark changed, audited") << u"补录"_s << true << QString();
    }
    void refusedAuditAfterInsert()
    {
        QFETCH(QString, remark);
        QFETCH(bool, auditAgain);
        QFETCH(QString, rights);
        TestHome home;
        AddDictionaries();
        if (!rights.isEmpty()) {
            CurRole = OtherRoleText;
            CurRights = rights;
        }
        // The trigger fires on updates of billstate and not on inserts. The voucher is therefore
        // stored and just the step that audits it is aborted, which is the half-done state this
        // test is about.
        ExecData({u"CREATE TRIGGER refuse_audit BEFORE UPDATE OF billstate ON ac_charge "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s});
        // One answer for each save: yes to the first, whose audit the trigger refuses, then the
        // row's own choice for the second.
        home.answers = {true, auditAgain};
        auto *e = OpenVoucher(1);
        QVERIFY(e);
        const QString shown = e->Edit1->text();
        TypeOver(e->Edit13, u"99.50"_s);
        Save(e);
        QCOMPARE(home.infos, QStringList{u"审核失败！"_s});
        QVERIFY(!e->Saved);
        QVERIFY(e->BitBtn1->isEnabled());
        QCOMPARE(ChargeRows(), 1);
        const int key = DataScalar(u"select chargeid from ac_charge"_s).toInt();
        // The window has taken over the key of the inserted row and switched to modifying. Without
        // both, the next save would insert a second voucher, and the row count after it would be
        // 2.
        QCOMPARE(e->ChargeId, key);
        QCOMPARE(e->OpenMode, 1);
        QCOMPARE(e->Edit1->text(), shown);
        QCOMPARE(Stored(key, u"billstate"_s).toInt(), 0);
        // Taken after the first save, so that the second save's log rows can be counted as a
        // difference, whatever the first one wrote.
        const int logRows = DataScalar(u"select count(*) from xt_log where logflag=2"_s).toInt();

        // With the trigger gone the second audit can succeed; every later check depends on that.
        ExecData({u"DROP TRIGGER refuse_audit"_s});
        if (!remark.isEmpty()) {
            e->cxRichEdit1->setFocus();
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->cxRichEdit1));
            Type(remark);
        }
        Save(e);
        QCOMPARE(home.questions.size(), 2);
        // Still the one message from the first save: the second brings neither another failed
        // audit nor a refusal for a missing right.
        QCOMPARE(home.infos.size(), 1);
        QVERIFY(e->Saved);
        QVERIFY(!e->BitBtn1->isEnabled());
        QCOMPARE(ChargeRows(), 1);
        QCOMPARE(Stored(key, u"billcode"_s).toString(), shown);
        QCOMPARE(Stored(key, u"m_remark"_s).toString(), remark);
        QCOMPARE(Stored(key, u"f_amt"_s).toDouble(), 99.5);
        QCOMPARE(Stored(key, u"billstate"_s).toInt(), auditAgain ? 1 : 0);
        // A changed remark and an audit add one log row each. The row "remark changed, audited"
        // thus adds two and "nothing changed" adds none, which shows that an unchanged save writes
        // nothing.
        QCOMPARE(DataScalar(u"select count(*) from xt_log where logflag=2"_s).toInt(),
                 logRows + (remark.isEmpty() ? 0 : 1) + (auditAgain ? 1 : 0));
        e->close();
    }

    // A pending voucher opened and saved unchanged, the audit asked for: audited, and the audit
    // right alone suffices.
    void unchangedSaveAudits_data()
    {
        QTest::addColumn<int>("billType");
        QTest::addColumn<QString>("rights");   // empty: the administrator
        QTest::newRow("income, administrator") << 0 << QString();
        QTest::newRow("income, audit right only") << 0 << u"0102008"_s;
        QTest::newRow("expense, audit right only") << 1 << u"0102108"_s;
    }
    void unchangedSaveAudits()
    {
        QFETCH(int, billType);
        QFETCH(QString, rights);
        TestHome home;
        const int key = AddVoucher(billType, 0);
        // An empty text leaves the role of the fixture in place. The other role is needed for
        // CurRights to be what decides.
        if (!rights.isEmpty()) {
            CurRole = OtherRoleText;
            CurRights = rights;
        }
        home.answers = {true};
        auto *e = OpenVoucher(billType, 1, key);
        QVERIFY(e);
        Save(e);
        QCOMPARE(home.questions, QStringList{u"是否审核该单？"_s});
        QCOMPARE(home.infos, QStringList());
        QVERIFY(e->Saved);
        QCOMPARE(Stored(key, u"billstate"_s).toInt(), 1);
        QCOMPARE(Stored(key, u"sh_name"_s).toString(), u"王开单"_s);
        // The log contents of the voucher are joined, so this also proves that the audit is its
        // single entry: an entry for a modification would stand in the same text.
        QCOMPARE(DataScalar(u"select group_concat(opcontent) from xt_log where billid=%1"_s.arg(key)).toString(),
                 billType == 0 ? u"【审核】收款单"_s : u"【审核】付款单"_s);
        e->close();
    }

    // With editable numbers, the number box of a stored voucher emptied: the stored number
    // stays, also in the log row of a change saved with it, and the box shows it again.
    void emptiedNumberKeepsTheStored_data()
    {
        QTest::addColumn<QString>("amount");   // typed over the amount; empty: left as it is
        QTest::newRow("number emptied only") << QString();
        QTest::newRow("number emptied, amount changed") << u"260"_s;
    }
    void emptiedNumberKeepsTheStored()
    {
        QFETCH(QString, amount);
        TestHome home;
        // Set before the window opens. With the setting off the number box would be read-only and
        // the emptying below would have no effect.
        AllowEditBillCode = true;
        const int key = AddVoucher(1, 0);
        const QString code = u"PZ-%1"_s.arg(key);
        home.answers = {false};
        auto *e = OpenVoucher(1, 1, key);
        QVERIFY(e);
        QVERIFY(!e->Edit1->isReadOnly());
        TypeOver(e->Edit1, QString());
        QCOMPARE(e->Edit1->text(), QString());
        if (!amount.isEmpty())
            TypeOver(e->Edit13, amount);
        Save(e);
        QCOMPARE(home.infos, QStringList());
        QVERIFY(e->Saved);
        QCOMPARE(Stored(key, u"billcode"_s).toString(), code);
        QCOMPARE(e->Edit1->text(), code);
        // The 260 repeats the amount in the data row; if the row changes, this figure must change
        // with it.
        QCOMPARE(Stored(key, u"f_amt"_s).toDouble(), amount.isEmpty() ? 250.0 : 260.0);
        // Over no rows group_concat gives NULL, which reads as an empty text. So where the number
        // was emptied and nothing else changed, this checks that no log entry was made; in the
        // other row exactly one is expected, with the stored number.
        QCOMPARE(DataScalar(u"select group_concat(billcode) from xt_log where billid=%1"_s.arg(key)).toString(),
                 amount.isEmpty() ? QString() : code);
        e->close();
    }

    // An amount typed, then Alt+S or Enter on 保存, by an operator with only the right of adding
    // and by one who may audit too (answering no): the voucher holds the typed amount. Save
    // pressed again while the question is open stores nothing more.
    void typedAmountThenSave_data()
    {
        QTest::addColumn<int>("billType");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("auditRight");
        for (int type : {0, 1})
            for (const QString &command : {u"Alt+S"_s, u"Enter on 保存"_s})
                for (bool audit : {false, true})
                    QTest::newRow(qPrintable(u"%1 %2 %3"_s.arg(type == 0 ? u"income"_s : u"expense"_s, command,
                                                              audit ? u"auditor"_s : u"clerk"_s)))
                        << type << command << audit;
    }
    void typedAmountThenSave()
    {
        QFETCH(int, billType);
        QFETCH(QString, command);
        QFETCH(bool, auditRight);
        TestHome home;
        AddDictionaries();
        // The rights are put together from a head for the kind and an ending, 03 for adding and 08
        // for auditing. An income auditor gets 0102003-0102008, an expense clerk 0102103 alone.
        const QString head = billType == 0 ? u"01020"_s : u"01021"_s;
        CurRole = OtherRoleText;
        CurRights = head + u"03"_s + (auditRight ? u"-"_s + head + u"08"_s : QString());
        auto *e = OpenVoucher(billType);
        QVERIFY(e);
        TypeOver(e->Edit13, u"66.5"_s);
        Prompts::Handlers &handlers = Prompts::handlers();
        // The fixture's handler is kept as a copy and captured by value, so the wrapper can pass
        // the question on to it after taking its place. Captured by reference to the slot, it
        // would call itself.
        const auto answer = handlers.question;
        handlers.question = [&, answer](QWidget *parent, const QString &text, const QString &caption,
                                        Prompts::QuestionButtons buttons, Prompts::Answer byDefault) {
            // Alt+S is pressed again while the first save still waits for its answer. The list is
            // still empty at that moment, because the question is recorded when the fixture's
            // handler runs below. The result of the press is not checked; the row count at the end
            // tells whether it stored anything.
            if (home.questions.isEmpty())
                PressMnemonic(e->BitBtn1, Qt::Key_S);
            return answer(parent, text, caption, buttons, byDefault);
        };
        home.answers = {false};
        if (command == u"Alt+S"_s) {
            QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        } else {
            e->BitBtn1->setFocus();
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->BitBtn1));
            Press(Qt::Key_Return);
        }
        // Save() is not used here, since one of the two commands is Enter on the button. Waiting
        // for Saved as well as for idle keeps the check from passing before the save has begun.
        QTRY_VERIFY(Idle(e) && e->Saved);
        // The wrapper refers to locals of this test, so it must be taken out before they go.
        handlers.question = answer;
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(home.questions, auditRight ? QStringList{u"是否审核该单？"_s} : QStringList());
        QCOMPARE(ChargeRows(), 1);
        QCOMPARE(Stored(e->ChargeId, billType == 0 ? u"s_amt"_s : u"f_amt"_s).toDouble(), 66.5);
        QCOMPARE(Stored(e->ChargeId, u"billstate"_s).toInt(), 0);
        e->close();
    }

    // Save and Print refused by the rights, and the missing method, per kind and mode.
    void refusals_data()
    {
        QTest::addColumn<int>("billType");
        QTest::addColumn<int>("openMode");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("clearMethod");
        QTest::addColumn<bool>("print");
        QTest::addColumn<QString>("message");
        // Adding, modifying and printing for both kinds, so that in the rows without a method no
        // right stands in the way and the missing method is what gets told.
        const QString all = u"0102003-0102004-0102007-0102103-0102104-0102107"_s;
        QTest::newRow("income, add") << 0 << 0 << u"0102004"_s << false << false << Refusal(u"收入单"_s, u"新增"_s);
        QTest::newRow("income, modify") << 0 << 1 << u"0102003"_s << false << false << Refusal(u"收入单"_s, u"修改"_s);
        // The right given here is the one for adding income vouchers, so the row shows that a
        // right of one kind does not serve the other. The two print rows cross the kinds in the
        // same way, while the two modify rows grant adding for their own kind.
        QTest::newRow("expense, add") << 1 << 0 << u"0102003"_s << false << false << Refusal(u"开支单"_s, u"新增"_s);
        QTest::newRow("expense, modify") << 1 << 1 << u"0102103"_s << false << false << Refusal(u"开支单"_s, u"修改"_s);
        QTest::newRow("income, print") << 0 << 1 << u"0102107"_s << false << true << Refusal(u"收入单"_s, u"打印"_s);
        QTest::newRow("expense, print") << 1 << 1 << u"0102007"_s << false << true << Refusal(u"开支单"_s, u"打印"_s);
        QTest::newRow("income, no method") << 0 << 0 << all << true << false << u"收款方式不能为空，请重新选择！"_s;
        QTest::newRow("expense, no method") << 1 << 0 << all << true << false << u"付款方式不能为空，请重新选择！"_s;
    }
    void refusals()
    {
        QFETCH(int, billType);
        QFETCH(int, openMode);
        QFETCH(QString, rights);
        QFETCH(bool, clearMethod);
        QFETCH(bool, print);
        QFETCH(QString, message);
        TestHome home;
        Outputs outputs;
        CurRole = OtherRoleText;
        CurRights = rights;
        // Cleared before the window opens, because a new voucher takes its method from this
        // default. The check after opening makes sure that the box really starts empty.
        if (clearMethod)
            DefaultChargeType.clear();
        const int key = openMode == 0 ? 0 : AddVoucher(billType, 0);
        auto *e = OpenVoucher(billType, openMode, key);
        QVERIFY(e);
        QCOMPARE(e->Box_SKFS->text().isEmpty(), clearMethod);
        const QString amount = e->Edit13->text();
        if (print)
            QVERIFY(PressMnemonic(e->BitBtn2, Qt::Key_P));
        else
            Save(e);
        QCOMPARE(home.infos, QStringList{message});
        QCOMPARE(home.questions, QStringList());
        // No print run may have been started, neither by the refused Print nor by the refused
        // Save.
        QCOMPARE(outputs.kinds, QList<ReportOutputKind>());
        QCOMPARE(ChargeRows(), openMode == 0 ? 0 : 1);
        QVERIFY(!e->Saved);
        QCOMPARE(e->Edit13->text(), amount);
        e->close();
    }

    // The missing method told in the real box, closed by Enter or Esc: the method box takes
    // the keys (Down drops its picker down).
    void missingMethodInTheRealBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void missingMethodInTheRealBox()
    {
        QFETCH(int, key);
        TestHome home;
        AddDictionaries();
        // Without the fixture's handler the message comes up as a real box, which is needed here:
        // where the focus goes after a modal box closes cannot be seen with a handler that answers
        // at once.
        Prompts::handlers().info = nullptr;
        DefaultChargeType.clear();
        auto *e = OpenVoucher(0);
        QVERIFY(e);
        // The focus is known to start in the amount, so finding it in the method box later shows
        // that the refusal moved it there.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit13));
        QString shown;
        // Arranged before the save, because the box is modal and the save does not return until it
        // is closed. The text shown is handed back through the pointer.
        CloseNextBox(this, Qt::Key(key), &shown);
        Save(e);
        QCOMPARE(shown, u"收款方式不能为空，请重新选择！"_s);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_SKFS));
        QCOMPARE(QApplication::activeWindow(), e);
        Press(Qt::Key_Down);
        QTRY_VERIFY(e->Box_SKFS->isDroppedDown());
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!e->Box_SKFS->isDroppedDown());
        QCOMPARE(ChargeRows(), 0);
        e->close();
    }

    // Once nothing typed could be stored (the voucher saved, or audited when opened), its boxes
    // take no typing and drop no picker down, but keep their place in the Tab chain: 5 typed
    // after a saved 20 leaves 20, and Esc closes at once. A voucher whose audit at saving was
    // refused keeps Save, and so its boxes (the number and date as their settings have them).
    void savedVoucherTakesNoTyping_data()
    {
        QTest::addColumn<EscCase>("voucher");
        QTest::newRow("saved") << EscCase::Saved;
        QTest::newRow("audited when opened") << EscCase::Audited;
        QTest::newRow("saved, audit refused") << EscCase::AuditRefused;
    }
    void savedVoucherTakesNoTyping()
    {
        QFETCH(EscCase, voucher);
        TestHome home;
        AddDictionaries();
        // The key also serves as the flag: 8801 for the stored audited voucher, 0 when the test
        // opens a new one.
        const int opened = voucher == EscCase::Audited ? AddVoucher(0, 1) : 0;
        auto *e = opened ? OpenVoucher(0, 1, opened) : OpenVoucher(0);
        QVERIFY(e);
        const QPointer<TFrm_AC_ChargeEdit2> window(e);
        if (voucher != EscCase::Audited) {
            // Created before the save, whose audit it has to refuse.
            if (voucher == EscCase::AuditRefused)
                ExecData({u"CREATE TRIGGER refuse_audit BEFORE UPDATE OF billstate ON ac_charge "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s});
            TypeOver(e->Edit13, u"20"_s);
            // Yes is answered just where the audit is to be tried and refused; the plainly saved
            // voucher stays pending.
            home.answers = {voucher == EscCase::AuditRefused};
            Save(e);
        }
        const bool locked = voucher != EscCase::AuditRefused;
        QCOMPARE(e->BitBtn1->isEnabled(), !locked);
        // Read from the table, which holds exactly one voucher in all three cases, whether the
        // test inserted it or the window did.
        const int key = DataScalar(u"select chargeid from ac_charge"_s).toInt();
        const double stored = Stored(key, u"s_amt"_s).toDouble();

        // The date box is off by its setting here; the receipt's takes the same rule.
        const QList<QWidget *> boxes = {e->Edit1, e->Box_JSKM, e->Edit13, e->Box_SKR, e->Box_SKFS,
                                        e->Box_Invoice, e->Edit14, e->cxRichEdit1};
        // Every box is tried with keys, and the names of those that changed or dropped down come
        // back. The order of the expected names follows the list above.
        const QStringList taking = BoxesTakingKeys(boxes);
        if (locked) {
            QCOMPARE(taking, QStringList());
            QCOMPARE(e->Edit13->text(), voucher == EscCase::Saved ? u"20"_s : u"250"_s);
        } else {
            // The number box is missing here although Save is on, because its setting is off in
            // this test.
            QCOMPARE(taking, (QStringList{u"Box_JSKM"_s, u"Edit13"_s, u"Box_SKR"_s, u"Box_SKFS"_s,
                                          u"Box_Invoice"_s, u"Edit14"_s, u"cxRichEdit1"_s}));
        }
        if (locked)
            QVERIFY(e->BitBtn2->isEnabled());   // printed, not typed into
        // The question asked at saving is dropped, so that the comparison after Esc sees just what
        // Esc brought up.
        home.clearQuestions();
        // Needed for the voucher with the refused audit: the keys tried in its boxes are unsaved
        // work again, and without a yes the window would stay open.
        home.answers = {true};
        e->Edit13->setFocus();
        Press(Qt::Key_Escape);
        QCOMPARE(home.questions, locked ? QStringList() : QStringList{DiscardUnsavedText});
        QCOMPARE(home.questionDefaults, NoByDefault(home.questions.size()));
        QTRY_VERIFY_CLOSED(window);
        // Uses the key kept earlier and not e, since the window is gone by now.
        QCOMPARE(Stored(key, u"s_amt"_s).toDouble(), stored);
    }

    // Esc on a voucher typed into and not saved asks first: the default answer (否) keeps the
    // window, what was typed and the focus, 是 closes it with nothing stored. Untouched, just
    // saved (also when its audit at saving was refused), its amount written over as the same
    // number, or one that Save could not store (audited) closes at once. Esc in an open drop-down
    // closes only that.
    void escAsksForTypedWork_data()
    {
        QTest::addColumn<EscCase>("voucher");
        QTest::addColumn<QString>("typed");   // the number typed over the amount, empty: none
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("dropDownFirst");
        QTest::newRow("new, untouched") << EscCase::New << QString() << true << false;
        QTest::newRow("new, untouched, drop-down first") << EscCase::New << QString() << true << true;
        QTest::newRow("new, saved") << EscCase::Saved << u"88"_s << true << false;
        QTest::newRow("new, saved, audit refused") << EscCase::AuditRefused << u"88"_s << true << false;
        // A new voucher starts with 0 in the amount, so 0.00 is other text but the same number.
        // The comparison behind HasUnsavedWork() must go by the value; the loaded voucher with
        // 250.00 is the same case.
        QTest::newRow("new, same amount") << EscCase::New << u"0.00"_s << true << false;
        QTest::newRow("loaded, same amount") << EscCase::Pending << u"250.00"_s << true << false;
        QTest::newRow("loaded, untouched") << EscCase::Pending << QString() << true << false;
        QTest::newRow("loaded audited, typed") << EscCase::Audited << u"260"_s << true << false;
        // The three cases in which the question must come are run with both answers, which makes
        // six rows. The rows above cannot show the answer's effect, as no question is expected
        // there.
        for (bool answer : {false, true}) {
            const char *a = answer ? "是" : "否";
            QTest::addRow("new, typed, %s", a) << EscCase::New << u"88"_s << answer << false;
            QTest::addRow("new, typed, drop-down first, %s", a) << EscCase::New << u"88"_s << answer << true;
            QTest::addRow("loaded, typed, %s", a) << EscCase::Pending << u"260"_s << answer << false;
        }
    }
    void escAsksForTypedWork()
    {
        QFETCH(EscCase, voucher);
        QFETCH(QString, typed);
        QFETCH(bool, answer);
        QFETCH(bool, dropDownFirst);
        TestHome home;
        AddDictionaries();
        const bool loaded = voucher == EscCase::Pending || voucher == EscCase::Audited;
        const int key = loaded ? AddVoucher(1, voucher == EscCase::Audited ? 1 : 0) : 0;
        // Loaded vouchers are expenses and new ones incomes, so both kinds pass through the test.
        // For the same reason the stored amount is looked up in f_amt at the end.
        auto *e = loaded ? OpenVoucher(1, 1, key) : OpenVoucher(0);
        QVERIFY(e);
        const QPointer<TFrm_AC_ChargeEdit2> window(e);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit13));
        if (!typed.isEmpty())
            TypeOver(e->Edit13, typed);
        if (voucher == EscCase::Saved) {
            home.answers = {false};
            Save(e);
            QVERIFY(e->Saved);
            home.clearQuestions();
        }
        // The trigger is made once the amount is typed and right before the save. The insert goes
        // through and the audit fails, which leaves a stored voucher with nothing typed since.
        if (voucher == EscCase::AuditRefused) {
            ExecData({u"CREATE TRIGGER refuse_audit BEFORE UPDATE OF billstate ON ac_charge "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s});
            home.answers = {true};
            Save(e);
            QCOMPARE(home.infos, QStringList{u"审核失败！"_s});
            // Stored all the same; Save stays on for a second try.
            QCOMPARE(ChargeRows(), 1);
            QVERIFY(e->BitBtn1->isEnabled());
            home.clearQuestions();
            // The focus is put back into the amount by hand after the refused audit, since Esc is
            // to be pressed from there.
            e->Edit13->setFocus();
        }
        QWidget *escFrom = e->Edit13;
        if (dropDownFirst) {
            escFrom = e->Box_JSKM;
            escFrom->setFocus();
            QTRY_COMPARE(Focused(), escFrom);
            Press(Qt::Key_Down);
            // Besides the open panel, the focus has to be inside it before Esc is pressed;
            // otherwise the key would go to the voucher and test something else.
            QTRY_VERIFY(e->Box_JSKM->isDroppedDown() && e->PL_OneQuery->isAncestorOf(Focused()));
            Press(Qt::Key_Escape);
            QTRY_VERIFY(!e->Box_JSKM->isDroppedDown());
            QVERIFY(e->isVisible());
            QCOMPARE(home.questions, QStringList());
        }
        QTRY_COMPARE(Focused(), escFrom);

        // Goes by the writing of the data rows: 0.00 and 250.00 are the amounts that repeat the
        // one in the window, while 88 and 260 are written without decimals. A new row with a
        // changed amount must not end in .00.
        const bool sameAmount = typed.endsWith(u".00"_s);
        // The question is expected when a different amount was typed and Save could still store
        // it. Loaded pending with 260 gives true; audited with 260, or new and saved with 88,
        // gives false.
        const bool asks = !typed.isEmpty() && !sameAmount && (voucher == EscCase::New || voucher == EscCase::Pending);
        QCOMPARE(e->HasUnsavedWork(), asks);
        home.answers = {answer};
        Press(Qt::Key_Escape);
        QCOMPARE(home.questions, asks ? QStringList{DiscardUnsavedText} : QStringList());
        QCOMPARE(home.questionDefaults, NoByDefault(home.questions.size()));
        // After a no the window must be exactly as before. It is then closed through the Exit
        // button with a yes, which has to ask the same way as Esc, so the list holds two
        // questions.
        if (asks && !answer) {
            QVERIFY(e->isVisible());
            QCOMPARE(Focused(), escFrom);
            QCOMPARE(e->Edit13->text(), typed);
            home.answers = {true};
            QVERIFY(PressMnemonic(e->BitBtn3, Qt::Key_C));
            QCOMPARE(home.questions.size(), 2);
        }
        QTRY_VERIFY_CLOSED(window);
        // The whole chain of conditions decides between 1 and 0. A new voucher that was discarded
        // or left untouched must leave the table empty.
        QCOMPARE(ChargeRows(), loaded || voucher == EscCase::Saved || voucher == EscCase::AuditRefused ? 1 : 0);
        if (loaded)
            QCOMPARE(Stored(key, u"f_amt"_s).toDouble(), 250.0);
    }

    // From the main window by the keyboard: "收入单" opens the voucher with the focus in the
    // amount; Enter walks the boxes to Save; Alt+S saves; Esc closes.
    void fromTheMainWindow()
    {
        TestHome home;
        AddDictionaries();
        // The main window finds the voucher window through the registry, so the openers have to be
        // there before the command is run.
        RegisterChargeOpeners();
        TFrm_Main main;
        main.resize(1280, 860);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(Idle(&main));
        // Set once more after the main window has settled, so that the test's values stand
        // whatever its start put into them.
        Defaults();
        // The walk below starts in the date box, and a disabled box could not take the focus.
        AllowEditBillDate = true;
        home.answers = {true};

        // A failed check inside the function below returns from that function alone. The flag is
        // set as its last step, so the check after the command shows that the whole walk was done.
        bool walked = false;
        // Arranged before the command, which does not return while the modal window is open.
        OnModal<TFrm_AC_ChargeEdit2>(this, [&](TFrm_AC_ChargeEdit2 *e) {
            // A failed check must not leave the modal run waiting.
            const auto closeAnyway = qScopeGuard([e] { e->reject(); });
            QCOMPARE(e->windowTitle(), u"收入单"_s);
            QCOMPARE(e->BillType, 0);
            QCOMPARE(e->ViewOnly, 0);
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit13));
            QCOMPARE(e->Edit13->text(), u"0"_s);
            QCOMPARE(e->Edit13->cursorPosition(), 1);
            QVERIFY(!e->Edit1->text().isEmpty());
            // The cursor stands behind the 0, so Backspace removes it and the typed text makes 88.
            Press(Qt::Key_Backspace);
            Type(u"88"_s);

            // The order Enter must follow, ending on Save. The number box, read-only by its
            // setting here, and the read-only operator box keep their places in it; a box moved or
            // added in the window has to be moved or added here.
            const QList<QWidget *> chain = {e->DateTimePicker1, e->Edit1, e->EditOP, e->Box_JSKM, e->Edit13,
                                            e->Box_SKR, e->Box_SKFS, e->Box_Invoice, e->Edit14, e->BitBtn1};
            e->DateTimePicker1->setFocus();
            QTRY_COMPARE(Focused(), chain.first());
            for (int i = 1; i < chain.size(); ++i) {
                Press(Qt::Key_Return);
                QTRY_COMPARE(Focused(), chain.at(i));
            }
            Save(e);
            QVERIFY(e->Saved);
            QCOMPARE(Stored(e->ChargeId, u"s_amt"_s).toDouble(), 88.0);
            QCOMPARE(Stored(e->ChargeId, u"billstate"_s).toInt(), 1);
            // Save is off now: Enter from the invoice number goes to Exit.
            e->Edit14->setFocus();
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit14));
            Press(Qt::Key_Return);
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->BitBtn3));
            Press(Qt::Key_Escape);
            QTRY_VERIFY(!e->isVisible());
            walked = true;
        });
        main.RunCommand(u"dxBarLargeButton6Click"_s);
        QVERIFY(walked);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(ChargeRows(), 1);
    }

    // "开支单" from the main window: the expense captions; Print is off until the voucher is
    // stored, then prints it with the style of its kind.
    void expenseFromTheMainWindowPrinted()
    {
        TestHome home;
        AddDictionaries();
        // Printing reads its layout from the Print folder below AppDir, so the expense layout is
        // copied there from the build. Both steps are checked, or a missing layout would show up
        // much later as a failed print.
        QVERIFY(QDir(AppDir).mkpath(u"Print"_s));
        QVERIFY(QFile::copy(QStringLiteral(TERVOLA_BUILD_HOME "/Print/ac_cashout1.fr3"),
                            QDir(AppDir).filePath(u"Print/ac_cashout1.fr3"_s)));
        RegisterChargeOpeners();
        TFrm_Main main;
        main.resize(1280, 860);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(Idle(&main));
        Defaults();
        Outputs outputs;
        CurRole = OtherRoleText;
        // Adding and printing are granted, auditing (ending in 08) is not. That is why the save
        // below asks no question and no answer is prepared.
        CurRights = u"0102102-0102103-0102107"_s;

        bool printed = false;
        OnModal<TFrm_AC_ChargeEdit2>(this, [&](TFrm_AC_ChargeEdit2 *e) {
            const auto closeAnyway = qScopeGuard([e] { e->reject(); });
            QCOMPARE(e->windowTitle(), u"开支单"_s);
            QCOMPARE(e->BillType, 1);
            const QList<std::pair<QLabel *, QString>> captions = {
                {e->Label23, u"开单日期："_s}, {e->Label30, u"单据编号："_s}, {e->Label3, u"开单人："_s},
                {e->Label11, u"付款项目："_s}, {e->Label27, u"付款金额："_s}, {e->Label2, u"付款人："_s},
                {e->Label28, u"付款方式："_s}, {e->Label31, u"发票类别："_s}, {e->Label32, u"发票号码："_s},
                {e->Label34, u"备注："_s}};
            for (const auto &[label, text] : captions)
                QCOMPARE(label->text(), text);
            QCOMPARE(e->Edit1->maxLength(), 50);
            QCOMPARE(e->Edit13->maxLength(), 50);
            QCOMPARE(e->Edit14->maxLength(), 50);
            QVERIFY(e->Edit1->text().startsWith(u"FK-"_s));
            QCOMPARE(e->Box_JSKM->text(), u"房租"_s);
            QCOMPARE(e->BoxPrintStyle->itemText(0), u"开支单"_s);
            QVERIFY(!e->BitBtn2->isEnabled());
            TypeOver(e->Edit13, u"1280"_s);
            e->cxRichEdit1->setFocus();
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->cxRichEdit1));
            Type(u"门头灯箱电费"_s);
            Save(e);
            QVERIFY(e->Saved);
            QCOMPARE(home.questions, QStringList());
            QVERIFY(e->BitBtn2->isEnabled());
            Screenshot(e, u"expense_voucher"_s);
            QVERIFY(PressMnemonic(e->BitBtn2, Qt::Key_P));
            // Waited for, since the output may come after the key press has returned. Exactly one
            // output of the kind Print is accepted.
            QTRY_COMPARE(outputs.kinds, QList<ReportOutputKind>{ReportOutputKind::Print});
            // The count of prints is kept in the voucher's row; one print takes it to 1.
            QCOMPARE(Stored(e->ChargeId, u"printqty"_s).toInt(), 1);
            QCOMPARE(Stored(e->ChargeId, u"f_amt"_s).toDouble(), 1280.0);
            printed = true;
        });
        main.RunCommand(u"dxBarLargeButton7Click"_s);
        QVERIFY(printed);
        QCOMPARE(home.infos, QStringList());
    }

    // The receipts-and-payments list opens a voucher through the registry with its members as
    // properties; the main window's commands pass ViewOnly as "false".
    void openedThroughTheRegistry_data()
    {
        QTest::addColumn<QVariant>("viewOnly");
        QTest::addColumn<bool>("saveEnabled");
        QTest::newRow("0") << QVariant(0) << true;
        // The text must be read as a truth value: it is not empty, yet it has to mean 0 and leave
        // Save on.
        QTest::newRow("\"false\"") << QVariant(u"false"_s) << true;
        QTest::newRow("1") << QVariant(1) << false;
    }
    void openedThroughTheRegistry()
    {
        QFETCH(QVariant, viewOnly);
        QFETCH(bool, saveEnabled);
        TestHome home;
        const int key = AddVoucher(1, 0);
        RegisterChargeOpeners();
        const ModalOpener opener = FindModalOpener(u"TFrm_AC_ChargeEdit2"_s);
        QVERIFY(opener);
        QDialog *d = opener(nullptr);
        // setProperty() returns true for a declared property. For an unknown name it would add a
        // dynamic one and return false, so these checks fail as soon as a member is no longer
        // declared as a property.
        QVERIFY(d->setProperty("ChargeId", key));
        QVERIFY(d->setProperty("OpenMode", 1));
        QVERIFY(d->setProperty("ViewOnly", viewOnly));
        // The kind is passed as text on purpose; the property has to turn it into the number 1,
        // which the window title then confirms.
        QVERIFY(d->setProperty("BillType", u"1"_s));
        auto *e = ShowAndSettle(qobject_cast<TFrm_AC_ChargeEdit2 *>(d));
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), u"开支单"_s);
        QCOMPARE(e->Edit1->text(), u"PZ-%1"_s.arg(key));
        QCOMPARE(e->BitBtn1->isEnabled(), saveEnabled);
        // A caller that knows the window just as a QDialog can read the outcome through this
        // property too.
        QCOMPARE(e->property("Saved").toBool(), false);
        e->close();
    }
};

// Makes the application object and runs the slots. The class is declared in this source file, so
// the moc output has to be included after it.
QTEST_MAIN(TestChargeEdit2)
#include "tst_chargeedit2.moc"
