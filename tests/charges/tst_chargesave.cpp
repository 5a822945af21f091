// Charge rows without a screen: the save builders' lists and requests (no database), the
// save through the executor on a fresh installation, and the checks of a receipt or payment.
#include "KeyboardKit.h"
#include "TestSupport.h"
#include "charges/ChargeSave.h"
#include "shared/KVZ63Clt.h"
#include "shared/DataAccess.h"
#include "shared/Rights.h"

using namespace Qt::StringLiterals;

namespace {

// The order here is the exact order the insert against an order must send, and receiptInsertLists
// reads values by position from it: jskm_name is 11, s_amt 17, f_amt 18, cnamt 19, and the
// fourteen amount digits start at 20. Adding or moving a column means changing those positions and
// the count of 34 as well.
const QStringList OrderColumns = u"billsource,billdate,op_name,billtype,referbilltype,referbillid,"
                                 "referbillcode,companyid,linkman,phone,adr,jskm_name,skr_name,skfs_name,"
                                 "fplb_name,fplb_no,m_remark,s_amt,f_amt,cnamt,f1,j1,y1,s1,b1,q1,w1,sw1,"
                                 "bw1,qw1,yy1,sy1,by1,qy1"_s.split(u',');
// A voucher has no order behind it, so referbillid, referbillcode, companyid and the contact
// columns are absent, leaving 28. The digits also come before the names here, which is why the
// shared test looks values up by column name and not by position.
const QStringList VoucherColumns = u"billsource,billdate,op_name,billtype,referbilltype,s_amt,f_amt,cnamt,"
                                   "f1,j1,y1,s1,b1,q1,w1,sw1,bw1,qw1,yy1,sy1,by1,qy1,jskm_name,skr_name,"
                                   "skfs_name,fplb_name,fplb_no,m_remark"_s.split(u',');
const QStringList DigitColumns = u"f1,j1,y1,s1,b1,q1,w1,sw1,bw1,qw1,yy1,sy1,by1,qy1"_s.split(u',');

// A receipt (billType 0) or payment (1) of the amount against order 701.
ChargeSaveSnapshot OrderCharge(int billType, const QString &amount)
{
    // openMode, chargeId, billCode and stored keep their defaults, which the builders take as a
    // new row: the receipt built from this snapshot is expected with update flag 1 and key 0.
    ChargeSaveSnapshot s;
    s.billType = billType;
    s.billDate = QDate(2026, 3, 4);
    s.amountText = amount;
    s.receiver = u"张收款"_s;
    s.method = u"现金"_s;
    s.invoiceKind = u"普通发票"_s;
    s.invoiceNo = u"NO1"_s;
    s.remark = u"首付"_s;
    s.itemName = billType == 0 ? u"业务收款"_s : u"外协付款"_s;
    s.operatorName = u"王开单"_s;
    s.amountUnit = u"¥"_s;
    s.billId = 701;
    s.companyId = 501;
    s.orderCode = u"XS-1"_s;
    s.linkman = u"赵经理"_s;
    s.phone = u"010-1234"_s;
    s.adr = u"北京路1号"_s;
    return s;
}

// The stored row the snapshot was taken from, before the operator changed anything.
QHash<QString, QString> StoredOf(const ChargeSaveSnapshot &s)
{
    // Keys are column names of ac_charge, because a modification is compared column by column
    // against this map. The amount in words and the digit columns are left out; they follow from
    // the amount.
    QHash<QString, QString> row{{u"billdate"_s, s.billDate.toString(u"yyyy-MM-dd"_s)},
                                {u"billcode"_s, s.billCode},
                                {u"jskm_name"_s, s.itemName},
                                {u"skr_name"_s, s.receiver},
                                {u"skfs_name"_s, s.method},
                                {u"fplb_name"_s, s.invoiceKind},
                                {u"fplb_no"_s, s.invoiceNo},
                                {u"m_remark"_s, s.remark}};
    // The amount belongs to one side only: s_amt for a receipt, f_amt for a payment. The other
    // side is stored as "0", the same value an insert writes there.
    row.insert(s.billType == 0 ? u"s_amt"_s : u"f_amt"_s, s.amountText);
    row.insert(s.billType == 0 ? u"f_amt"_s : u"s_amt"_s, u"0"_s);
    return row;
}

// Takes the snapshot by value, so the caller's stays a new row. The result equals its own stored
// row; a test that wants a difference must change fields after this call, since a change made
// before it lands in stored too and counts as unchanged.
ChargeSaveSnapshot Modified(ChargeSaveSnapshot s)
{
    s.openMode = 1;
    s.chargeId = 42;
    s.stored = StoredOf(s);
    return s;
}

// QJsonValue::toString() gives an empty string for a missing key and also for a value that is not
// a string. A comparison with QString() therefore passes for an absent key as well as an empty
// one, and a flag sent as a JSON number would read as empty.
QString Key(const SaveRequest &r, const QString &key)
{
    return r.json().value(key).toString();
}

// The column name is put into the SQL as it stands, so pass a plain column of ac_charge. Both
// tests that call this make their TestHome first.
QVariant ChargeValue(int key, const QString &column)
{
    return DataScalar(u"select %1 from ac_charge where chargeid=%2"_s.arg(column).arg(key));
}

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name ending
// in _data, running it once per row. Only quotesDoubled, savedThroughTheExecutor and pendingTest
// make a TestHome; the others work on snapshots, requests and globals alone.
class TestChargeSave : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and each data row. The globals set here are changed by
    // quotesDoubled (AmountUnit), checks (AllowNegativeAmount) and rights (CurRole, CurRights);
    // without the reset a result would depend on which test ran before.
    void init()
    {
        CurOperatorName = u"王开单"_s;
        CurRole = AdminRoleText;
        CurRights.clear();
        AllowNegativeAmount = false;
        AmountUnit = u"¥"_s;
    }

    void receiptInsertLists()
    {
        const std::optional<SaveRequest> r = BuildChargeAgainstOrderRequest(OrderCharge(0, u"1234.5"_s));
        // QVERIFY leaves the test on failure, so the dereferences below are not reached with an
        // empty optional.
        QVERIFY(r);
        QCOMPARE(Key(*r, SaveKey::Fields), OrderColumns.join(u','));
        // Splitting on commas works only because no text in the snapshot contains one. A comma in
        // the remark, for instance, would shift every later position.
        const QStringList values = Key(*r, SaveKey::Content).split(u',');
        QCOMPARE(values.size(), 34);
        // Text and dates arrive in single quotes, numbers and keys bare, because the list goes
        // into the SQL statement as written. The fifth value, 2, marks a sales order as the
        // document referred to; a payment has 3 there.
        QCOMPARE(values.mid(0, 8), (QStringList{u"0"_s, u"'2026-03-04'"_s, u"'王开单'"_s, u"0"_s, u"2"_s,
                                                u"701"_s, u"'XS-1'"_s, u"501"_s}));
        QCOMPARE(values.at(11), u"'业务收款'"_s);
        QCOMPARE(values.mid(17, 3), (QStringList{u"1234.5"_s, u"0"_s, u"'壹仟贰佰叁拾肆元伍角'"_s}));
        // 1234.50 from the fen digit up, then the currency mark.
        QCOMPARE(values.mid(20), (QStringList{u"'0'"_s, u"'5'"_s, u"'4'"_s, u"'3'"_s, u"'2'"_s, u"'1'"_s,
                                              u"'¥'"_s, u"''"_s, u"''"_s, u"''"_s, u"''"_s, u"''"_s,
                                              u"''"_s, u"''"_s}));
        // The request of a receipt: no number (the executor draws one by rule 7), no lines.
        const QJsonObject &j = r->json();
        QCOMPARE(j.value(SaveKey::ModalFlag).toString(), u"1"_s);
        QCOMPARE(j.value(SaveKey::BillFlag).toString(), u"2"_s);
        // 1 stands for an insert and goes with key 0; a modification sends 2 with the row's own
        // chargeid, as paymentAndVoucherSides checks.
        QCOMPARE(j.value(SaveKey::UpdateFlag).toString(), u"1"_s);
        QCOMPARE(j.value(SaveKey::Table).toString(), u"ac_charge"_s);
        QCOMPARE(j.value(SaveKey::KeyColumn).toString(), u"chargeid"_s);
        QCOMPARE(j.value(SaveKey::Key).toString(), u"0"_s);
        QCOMPARE(j.value(SaveKey::BillCode).toString(), QString());
        QCOMPARE(j.value(SaveKey::Rule).toString(), u"7"_s);
        QCOMPARE(j.value(SaveKey::DetailTableCount).toString(), u"0"_s);
    }

    void paymentAndVoucherSides_data()
    {
        QTest::addColumn<bool>("voucher");
        QTest::addColumn<int>("billType");
        QTest::addColumn<QString>("referKind");
        QTest::addColumn<QString>("rule");
        // The numbering rule follows the side alone, 7 for money in and 8 for money out, whether
        // or not there is an order. The refer kind tells all four cases apart: 0 and 1 for
        // vouchers, 2 and 3 for orders.
        QTest::newRow("payment") << false << 1 << u"3"_s << u"8"_s;
        QTest::newRow("income voucher") << true << 0 << u"0"_s << u"7"_s;
        QTest::newRow("expense voucher") << true << 1 << u"1"_s << u"8"_s;
    }
    void paymentAndVoucherSides()
    {
        QFETCH(bool, voucher);
        QFETCH(int, billType);
        ChargeSaveSnapshot s = OrderCharge(billType, u"80"_s);
        // Set for the order rows too, although their request must leave it out; with an empty
        // number here that check would prove nothing.
        s.billCode = u"SR-9"_s;
        const std::optional<SaveRequest> r = voucher ? BuildChargeVoucherRequest(s)
                                                     : BuildChargeAgainstOrderRequest(s);
        QVERIFY(r);
        const QStringList columns = voucher ? VoucherColumns : OrderColumns;
        QCOMPARE(Key(*r, SaveKey::Fields), columns.join(u','));
        const QStringList values = Key(*r, SaveKey::Content).split(u',');
        QCOMPARE(values.size(), columns.size());
        // indexOf gives -1 for an unknown name, which at() does not accept. The comparisons of the
        // field list and the size above make sure that each column asked for has its value.
        auto value = [&](const QString &c) { return values.at(columns.indexOf(c)); };
        QCOMPARE(value(u"billtype"_s), QString::number(billType));
        QTEST(value(u"referbilltype"_s), "referKind");
        QCOMPARE(value(u"s_amt"_s), billType == 0 ? u"80"_s : u"0"_s);
        QCOMPARE(value(u"f_amt"_s), billType == 0 ? u"0"_s : u"80"_s);
        QCOMPARE(value(u"jskm_name"_s), "'" + s.itemName + "'");
        QTEST(Key(*r, SaveKey::Rule), "rule");
        // A voucher sends the number its editor showed; a receipt or payment never one.
        QCOMPARE(Key(*r, SaveKey::BillCode), voucher ? u"SR-9"_s : QString());
        // An empty optional is the builders' way of saying there is nothing to write, so callers
        // have to test the result before using it.
        const std::optional<SaveRequest> m = voucher ? BuildChargeVoucherRequest(Modified(s))
                                                     : BuildChargeAgainstOrderRequest(Modified(s));
        QVERIFY(!m); // nothing changed
        ChargeSaveSnapshot changed = Modified(s);
        changed.remark = u"改"_s;
        const std::optional<SaveRequest> u = voucher ? BuildChargeVoucherRequest(changed)
                                                     : BuildChargeAgainstOrderRequest(changed);
        QVERIFY(u);
        QCOMPARE(Key(*u, SaveKey::BillCode), voucher ? u"SR-9"_s : QString());
        QCOMPARE(Key(*u, SaveKey::UpdateFlag), u"2"_s);
        QCOMPARE(Key(*u, SaveKey::Key), u"42"_s);
        // A modification sends no column list: its content already holds column=value pairs,
        // unlike the bare values of an insert.
        QCOMPARE(Key(*u, SaveKey::Fields), QString());
        // The number box emptied: the stored number is neither overwritten nor lost from the log.
        changed.billCode.clear();
        const std::optional<SaveRequest> e = voucher ? BuildChargeVoucherRequest(changed)
                                                     : BuildChargeAgainstOrderRequest(changed);
        QVERIFY(e);
        QCOMPARE(Key(*e, SaveKey::Content), u"m_remark='改'"_s);
        // The snapshot's own number is empty by now, so SR-9 can only have come from the stored
        // row.
        QCOMPARE(Key(*e, SaveKey::BillCode), voucher ? u"SR-9"_s : QString());
    }

    void changedColumns_data()
    {
        QTest::addColumn<int>("billType");
        QTest::addColumn<QString>("storedAmount");
        QTest::addColumn<QString>("typedAmount");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QStringList>("items");
        const QStringList amountGroup = QStringList{u"cnamt"_s} + DigitColumns;
        // 80 yuan has fen 0, jiao 0, yuan 0 and tens 8, so the currency mark goes into b1, the
        // next slot up. The remaining slots are written as empty text, which clears the higher
        // digits a larger old amount left: 100 had its 1 in b1 and its mark in q1.
        QTest::newRow("payment 100 to 80")
            << 1 << u"100"_s << u"80"_s << u"首付"_s
            << QStringList{u"f_amt=80"_s, u"cnamt='捌拾元整'"_s, u"f1='0'"_s, u"j1='0'"_s, u"y1='0'"_s,
                           u"s1='8'"_s, u"b1='¥'"_s, u"q1=''"_s, u"w1=''"_s, u"sw1=''"_s, u"bw1=''"_s,
                           u"qw1=''"_s, u"yy1=''"_s, u"sy1=''"_s, u"by1=''"_s, u"qy1=''"_s};
        // An unchanged amount keeps the whole amount group out of the list. The quote inside the
        // remark is doubled for SQL.
        QTest::newRow("only the remark") << 0 << u"50"_s << u"50"_s << u"二次'付"_s
                                         << QStringList{u"m_remark='二次''付'"_s};
        // 100.00 equals 100 in value but still counts as changed, so the difference is not judged
        // by value. What gets written is the normalised 100, with the words and all fourteen
        // digits beside it.
        QTest::newRow("100.00 typed against 100, with the remark")
            << 0 << u"100"_s << u"100.00"_s << u"改"_s
            << QStringList{u"s_amt=100"_s, u"cnamt='壹佰元整'"_s, u"f1='0'"_s, u"j1='0'"_s, u"y1='0'"_s,
                           u"s1='0'"_s, u"b1='1'"_s, u"q1='¥'"_s, u"w1=''"_s, u"sw1=''"_s, u"bw1=''"_s,
                           u"qw1=''"_s, u"yy1=''"_s, u"sy1=''"_s, u"by1=''"_s, u"qy1=''"_s,
                           u"m_remark='改'"_s};
    }
    void changedColumns()
    {
        QFETCH(int, billType);
        QFETCH(QString, storedAmount);
        QFETCH(QString, typedAmount);
        QFETCH(QString, remark);
        ChargeSaveSnapshot s = Modified(OrderCharge(billType, storedAmount));
        // Typed only after Modified() has taken the stored row; set earlier, it would become the
        // stored amount and no difference would be left.
        s.amountText = typedAmount;
        s.remark = remark;
        const std::optional<SaveRequest> r = BuildChargeAgainstOrderRequest(s);
        QVERIFY(r);
        QTEST(Key(*r, SaveKey::Content).split(u','), "items");
    }

    void quotesDoubled()
    {
        // The currency mark is text that goes into the statement like any other. As a single quote
        // it has to come out as four quotes: the two delimiters around a doubled one.
        AmountUnit = u"'"_s;
        ChargeSaveSnapshot s = OrderCharge(0, u"5"_s);
        s.amountUnit = AmountUnit;
        // Eleven fields get the quote. The count expected below and the list of columns read back
        // have to change together with this list.
        for (QString *text : {&s.operatorName, &s.orderCode, &s.linkman, &s.phone, &s.adr, &s.itemName,
                              &s.receiver, &s.method, &s.invoiceKind, &s.invoiceNo, &s.remark})
            *text = u"O'K"_s;
        const QString content = Key(*BuildChargeAgainstOrderRequest(s), SaveKey::Content);
        QCOMPARE(content.count(u"'O''K'"_s), 11);
        QVERIFY(content.contains(u",''''"_s)); // the currency mark's slot

        TestHome home;
        int key = 0;
        // An empty return means success, and the new row's chargeid comes back through key.
        // Running the real statement shows that the doubled quotes are valid SQL and are stored as
        // single ones.
        QCOMPARE(SaveChargeAgainstOrder(s, key), QString());
        QVERIFY(key > 0);
        for (const char *column : {"op_name", "referbillcode", "linkman", "phone", "adr", "jskm_name",
                                   "skr_name", "skfs_name", "fplb_name", "fplb_no", "m_remark"})
            QCOMPARE(ChargeValue(key, QLatin1String(column)).toString(), u"O'K"_s);
        // 5 yuan puts the 5 into y1, with fen and jiao 0 below it, and the mark into s1 directly
        // above.
        QCOMPARE(ChargeValue(key, u"y1"_s).toString(), u"5"_s);
        QCOMPARE(ChargeValue(key, u"s1"_s).toString(), u"'"_s);
    }

    void savedThroughTheExecutor()
    {
        TestHome home;
        // Read before any save. The rows saved below must carry exactly these numbers, so asking
        // for a number must not use it up, and the receipt must not advance the payments' rule.
        const QString receiptCode = NewBillCode(7);
        const QString paymentCode = NewBillCode(8);
        QVERIFY(!receiptCode.isEmpty());
        QVERIFY(!paymentCode.isEmpty());

        ChargeSaveSnapshot receipt = OrderCharge(0, u"1234.5"_s);
        int receiptKey = 0;
        QCOMPARE(SaveChargeAgainstOrder(receipt, receiptKey), QString());
        QVERIFY(receiptKey > 0);
        int paymentKey = 0;
        QCOMPARE(SaveChargeAgainstOrder(OrderCharge(1, u"80"_s), paymentKey), QString());
        QVERIFY(paymentKey > receiptKey);

        QCOMPARE(ChargeValue(receiptKey, u"billcode"_s).toString(), receiptCode);
        QCOMPARE(ChargeValue(paymentKey, u"billcode"_s).toString(), paymentCode);
        QCOMPARE(ChargeValue(receiptKey, u"s_amt"_s).toDouble(), 1234.5);
        QCOMPARE(ChargeValue(receiptKey, u"billstate"_s).toInt(), 0);
        QCOMPARE(ChargeValue(paymentKey, u"f_amt"_s).toDouble(), 80.0);
        QCOMPARE(ChargeValue(paymentKey, u"referbilltype"_s).toInt(), 3);

        // The modified receipt: only its remark, and a log row without a number.
        ChargeSaveSnapshot changed = receipt;
        // Built by hand and not with Modified(), because the executor needs the real chargeid of
        // the row just saved.
        changed.openMode = 1;
        changed.chargeId = receiptKey;
        changed.stored = StoredOf(receipt);
        changed.remark = u"改过"_s;
        int key = receiptKey;
        QCOMPARE(SaveChargeAgainstOrder(changed, key), QString());
        QCOMPARE(key, receiptKey);
        QCOMPARE(ChargeValue(receiptKey, u"m_remark"_s).toString(), u"改过"_s);
        // The amount did not change, so its words must still be those of the insert.
        QCOMPARE(ChargeValue(receiptKey, u"cnamt"_s).toString(), u"壹仟贰佰叁拾肆元伍角"_s);
        // Nothing changed: "no", and no further log row.
        changed.stored.insert(u"m_remark"_s, u"改过"_s);
        QCOMPARE(SaveChargeAgainstOrder(changed, key), u"no"_s);

        // DataScalar returns a single value, so the rows are counted first and then fetched one at
        // a time by offset, in logid order. In SQL, joining with a null gives null, so a null
        // billcode would turn the whole entry into empty text and fail the comparison.
        auto logRows = [](int key) {
            QStringList rows;
            const int n = DataScalar(u"select count(*) from xt_log where logflag=2 and billid=%1"_s.arg(key)).toInt();
            for (int i = 0; i < n; ++i)
                rows << DataScalar(u"select opcontent || '|' || billcode from xt_log where logflag=2 and billid=%1 "
                                   "order by logid limit 1 offset %2"_s.arg(key).arg(i)).toString();
            return rows;
        };
        // Two entries for the receipt, although three saves were tried: the one that answered "no"
        // left no trace.
        QCOMPARE(logRows(receiptKey), (QStringList{u"【新增】单据|"_s + receiptCode, u"【修改】主单据|"_s}));
        QCOMPARE(logRows(paymentKey), QStringList{u"【新增】单据|"_s + paymentCode});

        // A row audited meanwhile is not modified.
        ExecData({u"update ac_charge set billstate=1 where chargeid=%1"_s.arg(receiptKey)});
        // A new remark is needed here. With the old one the snapshot would equal its stored row
        // and the answer would be "no" again, which says nothing about the audited state.
        changed.remark = u"再改"_s;
        QCOMPARE(SaveChargeAgainstOrder(changed, key), u"单据状态已改变或已删除！"_s);
    }

    void checks_data()
    {
        QTest::addColumn<int>("billKind");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("negativeAllowed");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QString>("message");
        const QString tooMuchIn = u"本次收款不能大于应收金额！"_s;
        const QString tooMuchOut = u"本次付款不能大于应付金额！"_s;
        // The limit is inclusive: paying exactly what is due passes, and one fen more is refused.
        QTest::newRow("equal to the due") << 0 << u"100.3"_s << u"100.3"_s << u"现金"_s << false << u"100.3"_s << QString();
        QTest::newRow("a fen above") << 0 << u"100.31"_s << u"100.3"_s << u"现金"_s << false << u"100.31"_s << tooMuchIn;
        QTest::newRow("payment above") << 1 << u"100.31"_s << u"100.3"_s << u"现金"_s << false << u"100.31"_s << tooMuchOut;
        QTest::newRow("zero") << 0 << u"0"_s << u"100"_s << u"现金"_s << false << u"0"_s << QString();
        // Text that is no number becomes 0 without a message, and so does a negative amount unless
        // negatives are allowed. Zero itself is accepted.
        QTest::newRow("no number") << 0 << u"abc"_s << u"100"_s << u"现金"_s << false << u"0"_s << QString();
        QTest::newRow("negative") << 0 << u"-5"_s << u"100"_s << u"现金"_s << false << u"0"_s << QString();
        QTest::newRow("negative allowed") << 0 << u"-5"_s << u"100"_s << u"现金"_s << true << u"-5"_s << QString();
        QTest::newRow("six decimals typed back") << 0 << u"0.123457"_s << u"0.123457"_s << u"现金"_s << false << u"0.123457"_s << QString();
        // Together with the row above this fixes the precision: amounts equal to six decimals
        // pass, while a difference of 0.000001 is still refused. A comparison rounded to fen would
        // let it through.
        QTest::newRow("0.000001 above") << 0 << u"0.123458"_s << u"0.123457"_s << u"现金"_s << false << u"0.123458"_s << tooMuchIn;
        // The amount is well below the due, so only the empty method can cause the message.
        QTest::newRow("no method, receipt") << 0 << u"1"_s << u"100"_s << QString() << false << u"1"_s << u"收款方式不能为空，请重新选择！"_s;
        QTest::newRow("no method, payment") << 1 << u"1"_s << u"100"_s << QString() << false << u"1"_s << u"付款方式不能为空，请重新选择！"_s;
    }
    void checks()
    {
        QFETCH(int, billKind);
        QFETCH(bool, negativeAllowed);
        // The check reads this global, so it has to be set before the call; init() puts it back to
        // false for the next row.
        AllowNegativeAmount = negativeAllowed;
        QFETCH(QString, amount);
        QFETCH(QString, due);
        QFETCH(QString, method);
        const QString caption = billKind == 0 ? u"收款方式："_s : u"付款方式："_s;
        const ChargeCheck c = CheckChargeAmountAndMethod(ChargeOrderKindOf(billKind), {amount, due, method, caption});
        // The normalised amount is returned even when the check refuses, as in the row with 100.31
        // against 100.3.
        QTEST(c.amountText, "normalised");
        QTEST(c.message, "message");
    }

    // A save that changes nothing only audits: the audit right stands in for 修改, never for 新增.
    void rights_data()
    {
        QTest::addColumn<int>("billKind");
        QTest::addColumn<int>("openMode");
        QTest::addColumn<bool>("changesNothing");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("refusal");
        // %1 is the document's name and %2 the missing right. The two-argument arg() fills both at
        // once.
        const QString refused = u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->%1中添加【%2】权限！"_s;
        QTest::newRow("receipt add held") << 0 << 0 << false << u"0101803"_s << QString();
        QTest::newRow("receipt add refused") << 0 << 0 << false << u"0101804"_s << refused.arg(u"业务收款"_s, u"新增"_s);
        // Even with changesNothing true, a new row needs the add right itself.
        QTest::newRow("receipt add, audit right only") << 0 << 0 << true << u"0101808"_s << refused.arg(u"业务收款"_s, u"新增"_s);
        QTest::newRow("receipt modify held") << 0 << 1 << false << u"0101804"_s << QString();
        QTest::newRow("receipt modify refused") << 0 << 1 << false << u"0101803"_s << refused.arg(u"业务收款"_s, u"修改"_s);
        QTest::newRow("receipt changed, audit right only") << 0 << 1 << false << u"0101808"_s << refused.arg(u"业务收款"_s, u"修改"_s);
        QTest::newRow("receipt unchanged, audit right only") << 0 << 1 << true << u"0101808"_s << QString();
        // The audit right counts only for its own side: the payments' code does not open an
        // unchanged receipt.
        QTest::newRow("receipt unchanged, payment audit right") << 0 << 1 << true << u"0101908"_s << refused.arg(u"业务收款"_s, u"修改"_s);
        QTest::newRow("payment add held") << 1 << 0 << false << u"0101903"_s << QString();
        QTest::newRow("payment add refused") << 1 << 0 << false << u"0101803"_s << refused.arg(u"业务付款"_s, u"新增"_s);
        QTest::newRow("payment modify refused") << 1 << 1 << false << u"0101903"_s << refused.arg(u"业务付款"_s, u"修改"_s);
        QTest::newRow("payment unchanged, audit right only") << 1 << 1 << true << u"0101908"_s << QString();
    }
    void rights()
    {
        QFETCH(int, billKind);
        QFETCH(int, openMode);
        QFETCH(bool, changesNothing);
        QFETCH(QString, held);
        // init() leaves the administrator's role in place. Each row switches to the other role and
        // holds a single code, so the outcome shows what that one right allows.
        CurRole = OtherRoleText;
        CurRights = held;
        QTEST(ChargeSaveRightRefusal(ChargeOrderKindOf(billKind), openMode, changesNothing), "refusal");
    }

    // Whether a modification writes nothing: an emptied voucher number writes nothing, a
    // changed one does.
    void changesNothing_data()
    {
        QTest::addColumn<bool>("voucher");
        QTest::addColumn<int>("openMode");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("billCode");
        QTest::addColumn<bool>("expected");
        QTest::newRow("receipt as stored") << false << 1 << u"80"_s << QString() << true;
        QTest::newRow("receipt amount changed") << false << 1 << u"70"_s << QString() << false;
        // Amount and remark match the stored row, yet a new row has still to be written, so the
        // open mode decides before any comparison matters.
        QTest::newRow("new receipt") << false << 0 << u"80"_s << QString() << false;
        QTest::newRow("voucher as stored") << true << 1 << u"80"_s << u"SR-9"_s << true;
        QTest::newRow("voucher number emptied") << true << 1 << u"80"_s << QString() << true;
        QTest::newRow("voucher number changed") << true << 1 << u"80"_s << u"SR-10"_s << false;
    }
    void changesNothing()
    {
        QFETCH(bool, voucher);
        QFETCH(int, openMode);
        QFETCH(QString, amount);
        QFETCH(QString, billCode);
        ChargeSaveSnapshot s = OrderCharge(0, u"80"_s);
        // Set before Modified() so that SR-9 ends up in the stored row; the values of the data row
        // are applied afterwards and form the difference under test.
        s.billCode = u"SR-9"_s;
        s = Modified(s);
        s.openMode = openMode;
        s.amountText = amount;
        s.billCode = billCode;
        QTEST(ChargeSaveChangesNothing(s, voucher), "expected");
    }

    void pendingTest()
    {
        TestHome home;
        // Row 5 is the oldest for order 701 but already audited, so it must be passed over. Rows 6
        // and 7 both wait, and the lower key wins. Row 8 is a payment against another order.
        ExecData({u"INSERT INTO ac_charge (chargeid, billcode, referbilltype, referbillid, billstate) VALUES "
                  "(5, 'SK-OLD', 2, 701, 1), (6, 'SK-A', 2, 701, 0), (7, 'SK-B', 2, 701, 0), "
                  "(8, 'FK-A', 3, 702, 0)"_s});
        QCOMPARE(OldestPendingChargeCode(ChargeOrderKindOf(0), 701), u"SK-A"_s);
        // Order 701 has receipts waiting but no payment, so the refer kind has to be matched along
        // with the order's key. Empty text means nothing is pending.
        QCOMPARE(OldestPendingChargeCode(ChargeOrderKindOf(1), 701), QString());
        QCOMPARE(OldestPendingChargeCode(ChargeOrderKindOf(1), 702), u"FK-A"_s);
        QCOMPARE(PendingChargeText(u"SK-A"_s), u"请先在收付款查询中审核单号【SK-A】,已复制！"_s);
    }
};

// Supplies main() with an application object and runs the slots above. The moc include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestChargeSave)
#include "tst_chargesave.moc"
