// Saving an outsourcing order without a screen or a database: the rights of saving, the checks
// with the outsourcing captions, and the request built from a snapshot of the editor (the
// insert of a new order, the changed columns of an existing one, the audit alone, nothing).
#include "OutFixture.h"

#include "frames/OrderSave.h"
#include "shared/AmountHelpers.h"
#include "shared/Rights.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The sign that the request writes into the digit column just above the highest digit; a changed
// sign would alter the expected contents below.
const QString Unit = u"￥"_s;
// The digit columns run from the smallest place upward. For 28.50 they take '0','5','8','2', then
// the unit sign in b1 and empty text in the remaining nine.
const QString Digits = u"f1,j1,y1,s1,b1,q1,w1,sw1,bw1,qw1,yy1,sy1,by1,qy1"_s;

// A new order as the editor shows it: 实际金额 28.50 from lines of 30 less 1.5. The designer
// is set to show that nothing writes it.
OrderSaveSnapshot NewOrder()
{
    OrderSaveSnapshot s;
    // Mode 0 is a new order and 1 an existing one. It decides between the insert with all columns
    // and the update with only the changed ones.
    s.editMode = 0;
    s.billDate = QDate(2026, 3, 5);
    s.billCode = u"WXD-20260305-0001"_s;
    s.billCodeShown = true;
    s.operatorName = u"王开单"_s;
    s.partyId = FixtureSupplierId;
    s.linkman = u"孙厂长"_s;
    s.phone = u"0571-111"_s;
    s.adr = u"杭州路6号"_s;
    s.deliveryType = u"送货上门"_s;
    s.deliveryDate = QDate(2026, 3, 10);
    s.salesman = u"王开单"_s;
    s.department = u"门市部"_s;
    s.designer = u"李设计"_s;
    s.chargeType = u"现金"_s;
    // The quote is here on purpose: inside the SQL text of the request it has to come out doubled,
    // as 'O''Neil'.
    s.remark = u"O'Neil"_s;
    s.discamt = 1.5;
    s.factamt = 28.5;
    // The advance of 10 does not lower the balance: the request is expected to carry 28.5 in both
    // factamt and balance.
    s.payamt = 10;
    // In order: quantity, area, tax, amount, then the cost and profit totals, which must not reach
    // the request. 0.1 + 0.2 and 1.0 / 3 have no exact double, so they show the rounding of the
    // number text: 0.3 and 0.333333333333333.
    s.sums = {3, 0.1 + 0.2, 1.0 / 3, 30, 12, 18};
    s.amountUnit = Unit;
    return s;
}

// The stored order 901 and the editor showing it unchanged.
OrderSaveSnapshot ExistingOrder()
{
    OrderSaveSnapshot s;
    s.editMode = 1;
    s.billId = FixtureOutId;
    s.billDate = QDate(2026, 1, 6);
    s.billCode = u"WX-OLD-1"_s;
    s.operatorName = u"王开单"_s;
    s.partyId = FixtureSupplierId;
    s.linkman = u"孙厂长"_s;
    s.phone = u"0571-111"_s;
    s.adr = u"杭州路6号"_s;
    s.deliveryType = u"快递"_s;
    s.deliveryDate = QDate(2026, 2, 1);
    s.salesman = u"孙业务"_s;
    s.department = u"外联部"_s;
    // The stored row below has no designer entry, and none for the cost and profit totals either.
    // These values differ from nothing stored, and must still not count as a change.
    s.designer = u"有人"_s;
    s.chargeType = u"转账"_s;
    s.remark = u"加急"_s;
    s.discamt = 1.8;
    s.factamt = 45;
    s.payamt = 0;
    s.sums = {3, 0, 0, 46.8, 7, 8};
    s.amountUnit = Unit;
    // The stored columns as text, which the builder compares with the snapshot. Each has to agree
    // with the fields above (46.8 less 1.8 is 45); a mismatch would add a column to the update and
    // break the cases that expect no header change.
    s.stored = {{u"outid"_s, u"901"_s},           {u"billcode"_s, u"WX-OLD-1"_s},
                {u"billdate"_s, u"2026-01-06"_s}, {u"companyid"_s, u"601"_s},
                {u"linkman"_s, u"孙厂长"_s},      {u"phone"_s, u"0571-111"_s},
                {u"adr"_s, u"杭州路6号"_s},       {u"jhfs_name"_s, u"快递"_s},
                {u"jhfs_date"_s, u"2026-02-01"_s}, {u"ywy_name"_s, u"孙业务"_s},
                {u"department_name"_s, u"外联部"_s}, {u"skfs_name"_s, u"转账"_s},
                {u"m_remark"_s, u"加急"_s},       {u"discamt"_s, u"1.8"_s},
                {u"factamt"_s, u"45"_s},          {u"payamt"_s, u"0"_s},
                {u"balance"_s, u"45"_s},          {u"totalqty"_s, u"3"_s},
                {u"totalmarea"_s, u"0"_s},        {u"totaltaxamt"_s, u"0"_s},
                {u"totalamt"_s, u"46.8"_s}};
    return s;
}

// Runs the builder with the outsourcing description of the editor. An empty result means there is
// nothing to save.
std::optional<SaveRequest> Build(const OrderSaveSnapshot &s)
{
    return BuildOrderSaveRequest(OutsourcingEditorValues(), s);
}

// Turns a missing request into an empty object, so a comparison with an expected request fails
// with readable text instead of reading an empty optional.
QJsonObject Built(const OrderSaveSnapshot &s)
{
    const std::optional<SaveRequest> request = Build(s);
    return request ? request->json() : QJsonObject();
}

// A line table of the four summed columns; a value of -1 leaves the cell empty.
void FillLines(MemTable &lines, const QList<QList<double>> &rows)
{
    // The order of these names fixes the order of the values in each row, so every row must give
    // four of them.
    const QStringList fields{u"qty"_s, u"t_marea"_s, u"taxamt"_s, u"amt"_s};
    for (const QString &f : fields)
        lines.addField(f, MemFieldType::Double);
    QVERIFY(lines.open());
    for (const QList<double> &row : rows) {
        QVERIFY(lines.append());
        for (int i = 0; i < fields.size(); ++i)
            if (row.at(i) >= 0)
                lines.setValue(fields.at(i), row.at(i));
        QVERIFY(lines.post());
    }
}

} // namespace

// Each check starts from a snapshot or plain values and reads the answer or the request JSON, so
// nothing is sent. The data functions supply the rows; an empty expected text stands for "no
// refusal", "no message" or "no request", depending on the test.
class TestOutSave : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row. Login and the negative-amount setting are shared
    // state, and saveRight logs in with other rights, so both are put back each time.
    void init()
    {
        LogInSeller();
        AllowNegativeAmount = false;
    }

    void saveRight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("editMode");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("new with 0101603") << u"0101603"_s << 0 << QString();
        // The refused rows also hold the outsourcing code of the other mode: 0101604 does not
        // allow a new order, nor 0101603 an edit.
        QTest::newRow("new with the sales right only") << u"0101403-0101604"_s << 0
            << RightRefusedText(u"外协开单"_s, u"新增"_s);
        QTest::newRow("edit with 0101604") << u"0101604"_s << 1 << QString();
        QTest::newRow("edit with the sales right only") << u"0101404-0101603"_s << 1
            << RightRefusedText(u"外协开单"_s, u"修改"_s);
    }
    void saveRight()
    {
        QFETCH(QString, rights);
        QFETCH(int, editMode);
        QFETCH(QString, refusal);
        LogInSeller(false, rights);
        QCOMPARE(SaveRightRefusal(OutsourcingEditorValues(), editMode), refusal);
        // The expected text comes from the same helper family as the program's, so this also pins
        // a literal piece of the wording.
        QVERIFY(refusal.isEmpty() || refusal.contains(u"外协开单中添加"_s));
    }

    // The outsourcing captions make the messages; a line with an empty value counts 0.
    void validation_data()
    {
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("partyCaption");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("advance");
        QTest::addColumn<QString>("chargeType");
        QTest::addColumn<QString>("message");
        // The caption is passed with its colon, and the message is expected without it.
        const QString shipped = u"外协名称："_s;
        QTest::newRow("no supplier") << QString() << shipped << u"0"_s << u"0"_s << u"现金"_s
                                     << u"外协名称不能为空，请重新选择！"_s;
        QTest::newRow("relabelled supplier") << QString() << u"加工厂："_s << u"0"_s << u"0"_s << u"现金"_s
                                             << u"加工厂不能为空，请重新选择！"_s;
        // The lines add up to 30, so a discount of 40 makes the actual amount -10.
        QTest::newRow("negative actual") << u"丙"_s << shipped << u"40"_s << u"0"_s << u"现金"_s
                                         << u"实际金额不能为负数！"_s;
        QTest::newRow("advance without method") << u"丙"_s << shipped << u"0"_s << u"10"_s << QString()
                                                << u"付款方式不能为空，请重新选择！"_s;
        QTest::newRow("passes") << u"丙"_s << shipped << u"1.5"_s << u"10"_s << u"现金"_s << QString();
    }
    void validation()
    {
        QFETCH(QString, party);
        QFETCH(QString, partyCaption);
        QFETCH(QString, discount);
        QFETCH(QString, advance);
        QFETCH(QString, chargeType);
        QFETCH(QString, message);
        MemTable lines;
        // The second line's quantity was cleared: it counts 0 in the sums.
        FillLines(lines, {{2, 1.5, 1, 20}, {-1, 0.5, 0, 10}});
        const OrderValidation v = ValidateOrder({party, partyCaption, discount, advance, u"实际金额："_s,
                                                 chargeType, u"付款方式："_s}, lines);
        QCOMPARE(v.message, message);
        // The sums are compared only when the validation got as far as reading the amounts; a
        // check that ends earlier leaves them unset.
        if (!v.amountsRead)
            return;
        QCOMPARE(v.sums.qty, 2.0);
        QCOMPARE(v.sums.area, 2.0);
        QCOMPARE(v.sums.taxamt, 1.0);
        QCOMPARE(v.sums.amt, 30.0);
        // Only the discount is taken off: with discount 1.5 and advance 10 the actual amount is
        // 28.5, not 18.5.
        QCOMPARE(v.factamt, 30 - NumberOrZero(discount));
    }

    // One whole request of a new order, as the executor reads it: no designer, no cost or
    // profit totals, the balance the actual amount, the number shown and rule 6, the lines
    // through the detail table of the line table.
    void newOrderRequest()
    {
        OrderSaveSnapshot s = NewOrder();
        // One inserted line travels as five texts: columns, values, key condition, an empty one
        // and the key name. They must arrive unchanged in insertdata0, while insertcnt0 counts the
        // line as 1.
        s.lines.insertRows = {{u"tablecode,qty,referbilltype,referbillid,referbillcode"_s,
                               u"'P01',2,1,801,'XS-OLD-1'"_s, u"outdetailid=0"_s, QString(), u"outdetailid"_s}};
        s.linesChanged = true;
        const QJsonObject expected{
            {u"modalflag"_s, u"1"_s}, {u"billflag"_s, u"1"_s}, {u"updateflag"_s, u"1"_s},
            {u"m_tbname"_s, u"ot_out"_s},
            {u"m_fldname"_s, u"billsource,billdate,op_name,billtype,companyid,linkman,phone,adr,jhfs_name,"
                             "jhfs_date,ywy_name,department_name,skfs_name,m_remark,discamt,factamt,payamt,"
                             "balance,totalqty,totalmarea,totaltaxamt,totalamt,cnamt,"_s + Digits},
            {u"m_content"_s, u"0,'2026-03-05','王开单',0,601,'孙厂长','0571-111','杭州路6号','送货上门',"
                             "'2026-03-10','王开单','门市部','现金','O''Neil',1.5,28.5,10,28.5,3,0.3,"
                             "0.333333333333333,30,'贰拾捌元伍角','0','5','8','2','￥','','','','','','','','',''"_s},
            {u"m_pkname"_s, u"outid"_s}, {u"m_pkid"_s, u"0"_s},
            {u"m_billcodde"_s, u"WXD-20260305-0001"_s}, {u"m_billcodeshown"_s, u"1"_s},
            {u"m_billid"_s, u"6"_s}, {u"m_checkfld"_s, QString()}, {u"d_tbcnt"_s, u"1"_s},
            {u"detailtbname0"_s, u"ot_outdetail"_s},
            {u"insertcnt0"_s, u"1"_s}, {u"editcnt0"_s, u"0"_s}, {u"delcnt0"_s, u"0"_s},
            {u"insertdata0"_s, QJsonArray{u"tablecode,qty,referbilltype,referbillid,referbillcode"_s,
                                          u"'P01',2,1,801,'XS-OLD-1'"_s, u"outdetailid=0"_s, QString(),
                                          u"outdetailid"_s}},
        };
        // The whole object is compared, so an extra key fails as well as a missing one.
        // QJsonObject sorts its keys, so the order in which they were written does not matter.
        QCOMPARE(QString::fromUtf8(QJsonDocument(Built(s)).toJson()),
                 QString::fromUtf8(QJsonDocument(expected).toJson()));
    }

    // An existing order writes the columns that changed, in their order.
    void existingOrderChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("set");
        QTest::newRow("number") << u"billcode"_s << u"WX'2"_s << u"billcode='WX''2'"_s;
        QTest::newRow("supplier") << u"party"_s << u"602"_s << u"companyid=602"_s;
        QTest::newRow("delivery date cleared") << u"jhfs_date"_s << QString() << u"jhfs_date=null"_s;
        QTest::newRow("payment method") << u"skfs_name"_s << u"支票"_s << u"skfs_name='支票'"_s;
        QTest::newRow("designer: not a column") << u"sjy_name"_s << u"丙"_s << QString();
        QTest::newRow("cost totals: not columns") << u"cost"_s << u"99"_s << QString();
        // 46.8 less 6.8 gives 40, so the balance, the amount in words and the digits follow the
        // discount. The columns above the unit sign are written as empty text, which clears digits
        // left from a longer amount.
        QTest::newRow("only the discount")
            << u"discamt"_s << u"6.8"_s
            << u"discamt=6.8,factamt=40,balance=40,cnamt='肆拾元整',f1='0',j1='0',y1='0',s1='4',"
               "b1='￥',q1='',w1='',sw1='',bw1='',qw1='',yy1='',sy1='',by1='',qy1=''"_s;
        // The advance is written alone; the balance stays at 45.
        QTest::newRow("advance") << u"payamt"_s << u"5"_s << u"payamt=5"_s;
        QTest::newRow("total area") << u"totalmarea"_s << u"1.25"_s << u"totalmarea=1.25"_s;
    }
    void existingOrderChanges()
    {
        QFETCH(QString, change);
        QFETCH(QString, value);
        QFETCH(QString, set);
        OrderSaveSnapshot s = ExistingOrder();
        // Each entry edits the snapshot by reference, and only the chosen one runs. The discount
        // entry also recomputes factamt, because the snapshot carries both values.
        const QHash<QString, std::function<void()>> apply{
            {u"billcode"_s, [&] { s.billCode = value; }},
            {u"party"_s, [&] { s.partyId = value.toLongLong(); }},
            {u"jhfs_date"_s, [&] { s.deliveryDate = QDate::fromString(value, Qt::ISODate); }},
            {u"skfs_name"_s, [&] { s.chargeType = value; }},
            {u"sjy_name"_s, [&] { s.designer = value; }},
            {u"cost"_s, [&] { s.sums.costamt = s.sums.profit = value.toDouble(); }},
            {u"discamt"_s, [&] { s.discamt = value.toDouble(); s.factamt = s.sums.amt - s.discamt; }},
            {u"payamt"_s, [&] { s.payamt = value.toDouble(); }},
            {u"totalmarea"_s, [&] { s.sums.area = value.toDouble(); }},
        };
        // A misspelt name in the data would otherwise yield an empty std::function, and calling
        // that throws.
        QVERIFY(apply.contains(change));
        apply.value(change)();
        const std::optional<SaveRequest> request = Build(s);
        // Nothing the outsourcing order stores changed: nothing to save.
        QCOMPARE(request.has_value(), !set.isEmpty());
        if (!request)
            return;
        const QJsonObject json = request->json();
        // "2" marks an update of the header, where a new order has "1" and a save without header
        // columns "0".
        QCOMPARE(json.value(SaveKey::UpdateFlag).toString(), u"2"_s);
        QCOMPARE(json.value(SaveKey::Content).toString(), set);
        QCOMPARE(json.value(SaveKey::Key).toString(), u"901"_s);
        QCOMPARE(json.value(SaveKey::Table).toString(), u"ot_out"_s);
    }

    // Without a header change: lines only, the audit alone ("0" without rows), or nothing.
    void existingOrderWithoutHeaderChange_data()
    {
        QTest::addColumn<bool>("lineEdited");
        QTest::addColumn<bool>("audit");
        QTest::addColumn<bool>("requested");
        QTest::newRow("lines only") << true << false << true;
        QTest::newRow("audit alone") << false << true << true;
        QTest::newRow("nothing") << false << false << false;
    }
    void existingOrderWithoutHeaderChange()
    {
        QFETCH(bool, lineEdited);
        QFETCH(bool, audit);
        QFETCH(bool, requested);
        OrderSaveSnapshot s = ExistingOrder();
        s.auditAfterSave = audit;
        if (lineEdited) {
            // The edited line is four texts but counts as one in editcnt0.
            s.lines.editRows = {{u"qty=3"_s, u"outdetailid=952"_s, u"outdetailid=0"_s, u"outdetailid=952"_s}};
            s.linesChanged = true;
        }
        const std::optional<SaveRequest> request = Build(s);
        QCOMPARE(request.has_value(), requested);
        if (!requested)
            return;
        const QJsonObject json = request->json();
        QCOMPARE(json.value(SaveKey::UpdateFlag).toString(), u"0"_s);
        QCOMPARE(json.value(SaveKey::Content).toString(), QString());
        // The detail table is named even for the audit alone, with all three counts "0".
        QCOMPARE(json.value(u"detailtbname0"_s).toString(), u"ot_outdetail"_s);
        QCOMPARE(json.value(u"editcnt0"_s).toString(), lineEdited ? u"1"_s : u"0"_s);
        QCOMPARE(json.value(u"insertcnt0"_s).toString(), u"0"_s);
        QCOMPARE(json.value(u"delcnt0"_s).toString(), u"0"_s);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here for
// the meta-object code to be built.
QTEST_MAIN(TestOutSave)
#include "tst_outsave.moc"
