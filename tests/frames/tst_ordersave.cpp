// Saving an order without a screen or a database: the right of saving, the checks in their
// order, and the save request built from a snapshot of the editor (a new order's insert, an
// existing order's changed columns, lines only, the audit alone, nothing to save).
#include "SalesFixture.h"

#include "frames/OrderSave.h"
#include "sales/SS_SaleInfo1.h"
#include "shared/AmountHelpers.h"
#include "shared/Rights.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The full-width sign, not the ¥ of the line tests. Expected digit columns carry it in the slot
// after the top digit.
const QString Unit = u"￥"_s;

// The columns of a new order that come before and after the optional boxes.
const QString HeadFields = u"billsource,billdate,op_name,billtype,companyid,"_s;
// Names and values travel as two parallel comma lists, so this order is also that of the expected
// values: discount, actual amount, advance, balance, the six sums, the amount in words and the
// fourteen digits from the hundredths up.
const QString TailFields = u"discamt,factamt,payamt,balance,totalqty,totalmarea,totaltaxamt,totalamt,"
                           "totalcostamt,totalprofit,cnamt,f1,j1,y1,s1,b1,q1,w1,sw1,bw1,qw1,yy1,sy1,by1,qy1"_s;

// A new order as the editor shows it: 实际金额 28.50 from lines of 30 less 1.5.
OrderSaveSnapshot NewOrder()
{
    OrderSaveSnapshot s;
    // 0 is a new order, which becomes an insert; 1 in ExistingOrder is a stored one, which is
    // compared with its stored row.
    s.editMode = 0;
    s.billDate = QDate(2026, 3, 5);
    s.billCode = u"XS20260305001"_s;
    // Goes out as the m_billcodeshown flag. The number itself travels in a key of its own and is
    // not among the inserted columns.
    s.billCodeShown = true;
    s.operatorName = u"王开单"_s;
    s.partyId = 501;
    s.linkman = u"赵经理"_s;
    s.phone = u"010-1234"_s;
    s.adr = u"北京路1号"_s;
    s.deliveryType = u"送货上门"_s;
    s.deliveryDate = QDate(2026, 3, 10);
    s.salesman = u"王开单"_s;
    s.department = u"门市部"_s;
    s.designer = u"李设计"_s;
    s.chargeType = u"现金"_s;
    s.remark = u"加急"_s;
    s.discamt = 1.5;
    s.factamt = 28.5;
    // The advance does not lower the balance column: with 28.5 to pay and 10 paid, the expected
    // balance is still 28.5.
    s.payamt = 10;
    // Sums with binary residues: written in the general form.
    s.sums = {3, 0.1 + 0.2, 1.0 / 3, 30, 12, 18};
    s.amountUnit = Unit;
    return s;
}

// The stored order 701 and the editor showing it unchanged.
OrderSaveSnapshot ExistingOrder()
{
    // The values set here and the stored row below have to describe the same order. The builder
    // writes what differs between them, so a value changed on one side only would turn up in the
    // sets the tests expect.
    OrderSaveSnapshot s;
    s.editMode = 1;
    s.billId = FixtureOrderId;
    s.billDate = QDate(2026, 1, 5);
    s.billCode = u"XS-OLD-1"_s;
    s.operatorName = u"王开单"_s;
    s.partyId = FixtureCustomerId;
    s.linkman = u"钱联系"_s;
    s.phone = u"139000"_s;
    s.adr = u"南京路2号"_s;
    s.deliveryType = u"快递"_s;
    s.deliveryDate = QDate(2026, 2, 1);
    s.salesman = u"孙业务"_s;
    s.department = u"外联部"_s;
    s.designer = u"周设计"_s;
    s.chargeType = u"转账"_s;
    s.remark = u"加急"_s;
    s.discamt = 5;
    s.factamt = 28.5;
    s.payamt = 10;
    s.sums = {6, 2.5, 3.9, 33.5, 20, 13.5};
    s.amountUnit = Unit;
    // The loaded row as text under its column names, numbers and dates included. The amount in
    // words and the digit columns are not in it and still do not count as changes; they are
    // written along with factamt.
    s.stored = {{u"saleid"_s, u"701"_s},          {u"billcode"_s, u"XS-OLD-1"_s},
                {u"billdate"_s, u"2026-01-05"_s}, {u"companyid"_s, u"501"_s},
                {u"linkman"_s, u"钱联系"_s},      {u"phone"_s, u"139000"_s},
                {u"adr"_s, u"南京路2号"_s},       {u"jhfs_name"_s, u"快递"_s},
                {u"jhfs_date"_s, u"2026-02-01"_s}, {u"ywy_name"_s, u"孙业务"_s},
                {u"department_name"_s, u"外联部"_s}, {u"sjy_name"_s, u"周设计"_s},
                {u"skfs_name"_s, u"转账"_s},      {u"m_remark"_s, u"加急"_s},
                {u"discamt"_s, u"5"_s},           {u"factamt"_s, u"28.5"_s},
                {u"payamt"_s, u"10"_s},           {u"balance"_s, u"28.5"_s},
                {u"totalqty"_s, u"6"_s},          {u"totalmarea"_s, u"2.5"_s},
                {u"totaltaxamt"_s, u"3.9"_s},     {u"totalamt"_s, u"33.5"_s},
                {u"totalcostamt"_s, u"20"_s},     {u"totalprofit"_s, u"13.5"_s}};
    return s;
}

// Gives an empty object when there is nothing to save, so a lookup reads as empty text. Tests that
// must tell "no request" from an empty one call BuildOrderSaveRequest themselves.
QJsonObject Built(const OrderSaveSnapshot &s)
{
    const std::optional<SaveRequest> request = BuildOrderSaveRequest(SalesEditorValues(), s);
    return request ? request->json() : QJsonObject();
}

// A line table of the sums' columns with one posted line per amount.
void FillLines(MemTable &lines, const QList<double> &amounts)
{
    for (const QString &f : {u"qty"_s, u"t_marea"_s, u"taxamt"_s, u"amt"_s, u"costamt"_s, u"profit"_s})
        lines.addField(f, MemFieldType::Double);
    QVERIFY(lines.open());
    for (double amt : amounts) {
        // No hooks are installed, so the figures stay as set. Two lines of 10 and 20 sum to
        // quantity 4, area 2.5, amount 30, cost 20 and profit 10, which validation relies on. An
        // empty list leaves an open table without lines.
        QVERIFY(lines.append());
        lines.setValue(u"qty"_s, 2);
        lines.setValue(u"t_marea"_s, 1.25);
        lines.setValue(u"taxamt"_s, 0);
        lines.setValue(u"amt"_s, amt);
        lines.setValue(u"costamt"_s, 10);
        lines.setValue(u"profit"_s, amt - 10);
        QVERIFY(lines.post());
    }
}

} // namespace

// Follows the way to a request in stages: the right to save, ValidateOrder over a line table, then
// BuildOrderSaveRequest over a snapshot. The stages are tested apart, except in
// unchangedBoxesSaveNothing, which feeds the checked figures into a snapshot.
class TestOrderSave : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row, so a row that allows negative amounts or logs in with other
    // rights leaves nothing behind for the next.
    void init()
    {
        LogInSeller();
        AllowNegativeAmount = false;
    }

    // The edit mode picks the right that is needed: 0 asks for 0101403 and 1 for 0101404. Holding
    // only the other one is refused.
    void saveRight_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("editMode");
        QTest::addColumn<QString>("refusal");
        // The placeholder takes the name of the missing right, 新增 for a new order and 修改 for a
        // stored one.
        const QString refused = u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->业务开单中添加【%1】权限！"_s;
        QTest::newRow("administrator") << true << QString() << 0 << QString();
        QTest::newRow("new with 0101403") << false << u"0101403"_s << 0 << QString();
        QTest::newRow("new without") << false << u"0101404"_s << 0 << refused.arg(u"新增"_s);
        QTest::newRow("edit with 0101404") << false << u"0101404"_s << 1 << QString();
        // The hyphen separates two rights and does not span a range: 0101404 lies between them and
        // is still refused.
        QTest::newRow("edit without") << false << u"0101403-0101408"_s << 1 << refused.arg(u"修改"_s);
    }
    void saveRight()
    {
        QFETCH(bool, admin);
        QFETCH(QString, rights);
        QFETCH(int, editMode);
        QFETCH(QString, refusal);
        // Replaces the login made by init with the one this row asks for.
        LogInSeller(admin, rights);
        QCOMPARE(SaveRightRefusal(SalesEditorValues(), editMode), refusal);
    }

    // The first failing check answers, in the order of the checks; captions make the messages.
    void validation_data()
    {
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("partyCaption");
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("advance");
        QTest::addColumn<QString>("chargeType");
        QTest::addColumn<QString>("chargeCaption");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("amountTexts"); // discount, advance, actual; none when unread

        // Captions come with their full-width colon, and the messages carry them without it.
        const QString shipped = u"客户名称："_s;
        const QString method = u"收款方式："_s;
        const QList<double> lines{10, 20};
        // Two checks would fail here; the customer is checked first and gives the message.
        QTest::newRow("no customer and no line") << QString() << shipped << QList<double>{} << u"0"_s << u"0"_s
            << u"现金"_s << method << false << u"客户名称不能为空，请重新选择！"_s << QStringList{};
        QTest::newRow("relabelled customer") << QString() << u"客户："_s << lines << u"0"_s << u"0"_s
            << u"现金"_s << method << false << u"客户不能为空，请重新选择！"_s << QStringList{};
        // The missing lines are reported before the discount is read, so "abc" plays no part and
        // the list of amount texts stays empty.
        QTest::newRow("no line") << u"甲"_s << shipped << QList<double>{} << u"abc"_s << u"0"_s
            << u"现金"_s << method << false << u"明细不能为空，请新增！"_s << QStringList{};
        // 30 less 40 is -10.00. The amounts were read before the refusal, so their texts are
        // expected even though the order is turned down.
        QTest::newRow("negative actual") << u"甲"_s << shipped << lines << u"40"_s << u"0"_s
            << u"现金"_s << method << false << u"实际金额不能为负数！"_s
            << QStringList{u"40"_s, u"0"_s, u"-10.00"_s};
        QTest::newRow("negative allowed") << u"甲"_s << shipped << lines << u"40"_s << u"0"_s
            << u"现金"_s << method << true << QString() << QStringList{u"40"_s, u"0"_s, u"-10.00"_s};
        QTest::newRow("advance without method") << u"甲"_s << shipped << lines << u"0"_s << u"10"_s
            << QString() << method << false << u"收款方式不能为空，请重新选择！"_s
            << QStringList{u"0"_s, u"10"_s, u"30.00"_s};
        QTest::newRow("relabelled method") << u"甲"_s << shipped << lines << u"0"_s << u"10"_s
            << QString() << u"付款方式："_s << false << u"付款方式不能为空，请重新选择！"_s
            << QStringList{u"0"_s, u"10"_s, u"30.00"_s};
        // 30 - 1.5 = 28.50. A payment method is required only once there is an advance.
        QTest::newRow("no advance, no method needed") << u"甲"_s << shipped << lines << u"1.5"_s << u"0"_s
            << QString() << method << false << QString() << QStringList{u"1.5"_s, u"0"_s, u"28.50"_s};
        // An advance beyond the actual amount would leave a negative balance.
        QTest::newRow("advance beyond the actual") << u"甲"_s << shipped << lines << u"0"_s << u"30.01"_s
            << u"现金"_s << method << false << u"预收金额不能大于实际金额！"_s
            << QStringList{u"0"_s, u"30.01"_s, u"30.00"_s};
        // 30 less the discount 5 leaves 25, so the comparison is with the actual amount and not
        // with the sum of the lines. The message takes its noun from the advance caption.
        QTest::newRow("prepayment beyond, outsourcing captions") << u"甲"_s << shipped << lines << u"5"_s << u"30"_s
            << u"现金"_s << u"付款方式："_s << false << u"预付金额不能大于实际金额！"_s
            << QStringList{u"5"_s, u"30"_s, u"25.00"_s};
        QTest::newRow("advance beyond, allowed") << u"甲"_s << shipped << lines << u"0"_s << u"500"_s
            << u"现金"_s << method << true << QString() << QStringList{u"0"_s, u"500"_s, u"30.00"_s};
        // The boundary: an advance equal to the actual amount passes, while 30.01 above does not.
        QTest::newRow("advance of the whole order") << u"甲"_s << shipped << lines << u"0"_s << u"30"_s
            << u"现金"_s << method << false << QString() << QStringList{u"0"_s, u"30"_s, u"30.00"_s};
        // A negative advance is read as 0 just like text that is no number, so the empty payment
        // method does not matter and the order passes.
        QTest::newRow("no numbers become 0") << u"甲"_s << shipped << lines << u"abc"_s << u"-5"_s
            << QString() << method << false << QString() << QStringList{u"0"_s, u"0"_s, u"30.00"_s};
    }
    void validation()
    {
        QFETCH(QString, party);
        QFETCH(QString, partyCaption);
        QFETCH(QList<double>, amounts);
        QFETCH(QString, discount);
        QFETCH(QString, advance);
        QFETCH(QString, chargeType);
        QFETCH(QString, chargeCaption);
        QFETCH(bool, allowNegative);
        QFETCH(QString, message);
        QFETCH(QStringList, amountTexts);
        AllowNegativeAmount = allowNegative;
        MemTable lines;
        FillLines(lines, amounts);
        // Filled by position: party, its caption, discount, advance, caption of the actual amount,
        // payment method, its caption. The remaining members are set by name, and a field put in
        // between would shift these texts without a compile error.
        OrderValidationInput in{party, partyCaption, discount, advance, u"实际金额："_s, chargeType, chargeCaption};
        // The data has no column for this caption, so it follows the payment caption: 付款方式 belongs
        // to the outsourcing window, which says 预付金额.
        in.advanceCaption = chargeCaption == u"付款方式："_s ? u"预付金额："_s : u"预收金额："_s;
        const OrderValidation v = ValidateOrder(in, lines);
        QCOMPARE(v.message, message);
        QCOMPARE(v.amountsRead, !amountTexts.isEmpty());
        // A missing party or missing lines end the checks before the amounts are read, so there
        // are no figures to compare.
        if (!v.amountsRead)
            return;
        QCOMPARE((QStringList{v.discountText, v.advanceText, v.actualText}), amountTexts);
        // The texts and the numbers have to agree: "abc" must come back both as "0" and as 0.
        QCOMPARE(v.discamt, NumberOrZero(amountTexts[0]));
        QCOMPARE(v.payamt, NumberOrZero(amountTexts[1]));
        QCOMPARE(v.factamt, NumberOrZero(amountTexts[2]));
        QCOMPARE(v.sums.qty, 4.0);
        QCOMPARE(v.sums.area, 2.5);
        QCOMPARE(v.sums.amt, 30.0);
        QCOMPARE(v.sums.costamt, 20.0);
        QCOMPARE(v.sums.profit, 10.0);
    }

    // Lines of (quantity, price, amount[, discount]), (1, 0, 0) as a new line comes. Blank lines are left
    // out of the count and the sums; with negative amounts not allowed, the first line below 0
    // is refused by its number on screen and its column's caption.
    void lineChecks_data()
    {
        QTest::addColumn<QList<QList<double>>>("lines");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<QString>("message");
        // Counted from 0, with -1 for none, while the message counts from 1: row 1 is 第2行.
        QTest::addColumn<int>("refusedRow");
        QTest::addColumn<QString>("refusedField");
        QTest::addColumn<QList<int>>("blankRows");
        QTest::addColumn<double>("qty");   // the sum, when the checks passed
        // The quantity 1 alone is no content, as it is the default of a new line.
        const QList<double> blank{1, 0, 0};
        const QList<double> good{2, 10, 20};
        // Only the middle line counts, so the quantity is 2 and not 4.
        QTest::newRow("blank line left out") << QList<QList<double>>{blank, good, blank} << false << QString()
                                             << -1 << QString() << QList<int>{0, 2} << 2.0;
        // Lines that are all blank are refused with the same text as a table without lines, and
        // their rows are still listed.
        QTest::newRow("only blank lines") << QList<QList<double>>{blank, blank} << false << EmptyLinesText
                                          << -1 << QString() << QList<int>{0, 1} << 0.0;
        QTest::newRow("negative quantity") << QList<QList<double>>{good, {-5, 10, -50}} << false
                                           << u"第2行数量不能为负数！"_s << 1 << u"qty"_s << QList<int>{} << 0.0;
        // The blank line is left out of the sums but not out of the numbering, so the operator
        // finds the refused line where the message says it is.
        QTest::newRow("negative price by its caption") << QList<QList<double>>{blank, {2, -1, -2}} << false
                                                       << u"第2行单价(元)不能为负数！"_s << 1 << u"price"_s
                                                       << QList<int>{0} << 0.0;
        QTest::newRow("negative amount") << QList<QList<double>>{good, {2, 10, -3}} << false
                                         << u"第2行金额不能为负数！"_s << 1 << u"amt"_s << QList<int>{} << 0.0;
        // Quantity and price are both below 0; the quantity is checked first and gives the
        // message.
        QTest::newRow("quantity before price") << QList<QList<double>>{{-1, -1, 1}} << false
                                               << u"第1行数量不能为负数！"_s << 0 << u"qty"_s << QList<int>{} << 0.0;
        // The amount a negative discount makes is named by the discount, the value typed.
        QTest::newRow("negative discount before its amount")
            << QList<QList<double>>{good, {2, 10, -20, -1}} << false << u"第2行折扣不能为负数！"_s << 1 << u"disc"_s
            << QList<int>{} << 0.0;
        // 2 - 5 = -3: the negative line enters the sum and the blank one does not.
        QTest::newRow("negative allowed") << QList<QList<double>>{good, {-5, 10, -50}, blank} << true << QString()
                                          << -1 << QString() << QList<int>{2} << -3.0;
    }
    void lineChecks()
    {
        QFETCH(QList<QList<double>>, lines);
        QFETCH(bool, allowNegative);
        QFETCH(QString, message);
        QFETCH(int, refusedRow);
        QFETCH(QString, refusedField);
        QFETCH(QList<int>, blankRows);
        QFETCH(double, qty);
        AllowNegativeAmount = allowNegative;
        // Without the hooks the table takes negative values at post, so they reach ValidateOrder,
        // which is what is tested here.
        MemTable t;
        for (const QString &f : {u"saledetailid"_s, u"qty"_s, u"price"_s, u"disc"_s, u"amt"_s})
            t.addField(f, MemFieldType::Double);
        QVERIFY(t.open());
        int key = 800;
        for (const QList<double> &line : lines) {
            QVERIFY(t.append());
            t.setValue(u"saledetailid"_s, ++key);   // stored lines: the key is no content
            t.setValue(u"qty"_s, line[0]);
            t.setValue(u"price"_s, line[1]);
            t.setValue(u"amt"_s, line[2]);
            // Most lines leave the discount null, and a blank line stays blank with it.
            if (line.size() > 3)
                t.setValue(u"disc"_s, line[3]);
            QVERIFY(t.post());
        }
        OrderValidationInput in{u"甲"_s, u"客户名称："_s, u"0"_s, u"0"_s, u"实际金额："_s, u"现金"_s, u"收款方式："_s};
        // Only two columns get a caption from the window; 折扣 and 金额 in the messages are the names
        // used when none is given.
        in.lineCaptions = {{u"qty"_s, u"数量"_s}, {u"price"_s, u"单价(元)"_s}};
        in.lineKeys = {u"saleid"_s, u"saledetailid"_s};
        const OrderValidation v = ValidateOrder(in, t);
        QCOMPARE(v.message, message);
        QCOMPARE(v.refusedRow, refusedRow);
        QCOMPARE(v.refusedField, refusedField);
        QCOMPARE(v.blankRows, blankRows);
        // After a refusal the sums are not looked at; the 0.0 in those rows is a filler.
        if (message.isEmpty())
            QCOMPARE(v.sums.qty, qty);
    }

    // The optional boxes go in only when they hold something, quotes doubled.
    void newOrderBoxes_data()
    {
        QTest::addColumn<QStringList>("boxes"); // linkman … remark, the delivery date as text
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("values");
        QTest::newRow("every box")
            << QStringList{u"赵经理"_s, u"010-1234"_s, u"北京路1号"_s, u"送货上门"_s, u"2026-03-10"_s,
                           u"王开单"_s, u"门市部"_s, u"李设计"_s, u"现金"_s, u"加急"_s}
            << u"linkman,phone,adr,jhfs_name,jhfs_date,ywy_name,department_name,sjy_name,skfs_name,m_remark,"_s
            << u"'赵经理','010-1234','北京路1号','送货上门','2026-03-10','王开单','门市部','李设计','现金','加急',"_s;
        // A list of ten empty texts, one for each box, so the lookups by index below stay in
        // range.
        QTest::newRow("no optional box") << QStringList(10) << QString() << QString();
        QTest::newRow("empty delivery date")
            << QStringList{u"赵经理"_s, QString(), QString(), u"送货上门"_s, QString(), QString(),
                           QString(), QString(), QString(), QString()}
            << u"linkman,jhfs_name,"_s << u"'赵经理','送货上门',"_s;
        // A quote is doubled inside the quoted value: O'Neil becomes 'O''Neil', and a box that
        // itself reads '路' gives '''路'''.
        QTest::newRow("quotes")
            << QStringList{u"O'Neil"_s, u"0'1"_s, u"'路'"_s, u"送'货"_s, QString(), u"王'"_s,
                           u"门'市"_s, u"李'"_s, u"现'金"_s, u"客户's 样稿"_s}
            << u"linkman,phone,adr,jhfs_name,ywy_name,department_name,sjy_name,skfs_name,m_remark,"_s
            << u"'O''Neil','0''1','''路''','送''货','王''','门''市','李''','现''金','客户''s 样稿',"_s;
    }
    void newOrderBoxes()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, fields);
        QFETCH(QString, values);
        OrderSaveSnapshot s = NewOrder();
        // The operator's name stands among the fixed columns, so its quote is tested in all the
        // rows, whatever the boxes hold.
        s.operatorName = u"王'开单"_s;
        s.linkman = boxes[0];
        s.phone = boxes[1];
        s.adr = boxes[2];
        s.deliveryType = boxes[3];
        // An empty text gives an invalid date, which the builder treats as an empty box: jhfs_date
        // is in neither list.
        s.deliveryDate = QDate::fromString(boxes[4], Qt::ISODate);
        s.salesman = boxes[5];
        s.department = boxes[6];
        s.designer = boxes[7];
        s.chargeType = boxes[8];
        s.remark = boxes[9];
        const QJsonObject json = Built(s);
        QCOMPARE(json.value(SaveKey::Fields).toString(), HeadFields + fields + TailFields);
        // 0.1 + 0.2 is 0.30000000000000004 as a double and has to go out as 0.3, and 1/3 with
        // fifteen digits. The amount 28.5 gives the digits 0, 5, 8, 2 and the sign, followed by
        // nine empty slots, so all fourteen columns get a value.
        QCOMPARE(json.value(SaveKey::Content).toString(),
                 u"0,'2026-03-05','王''开单',0,501,"_s + values
                     + u"1.5,28.5,10,28.5,3,0.3,0.333333333333333,30,12,18,'贰拾捌元伍角',"
                       "'0','5','8','2','￥','','','','','','','','',''"_s);
    }

    // One whole request of a new order with a line, as the executor reads it.
    void newOrderRequest()
    {
        OrderSaveSnapshot s = NewOrder();
        s.linkman = s.phone = s.adr = s.deliveryType = s.salesman = s.department = s.designer = QString();
        s.deliveryDate = QDate();
        // The builder takes the actual amount as given and does not derive it from the sums. Nine
        // different digits show the order of the slots: 9 and 8 are the decimals, 1 is the
        // million, then come the sign and four empty slots. The size also shows that no exponent
        // form is written.
        s.factamt = 1234567.89;
        // One inserted line is five texts. The request strings them into one flat array, with
        // insertcnt0 saying how many lines it holds.
        s.lines.insertRows = {{u"tablecode,qty"_s, u"'A1',2"_s, u"saledetailid=0"_s, QString(), u"saledetailid"_s}};
        // Numbers and flags go out as text too. The keys must match letter for letter, odd
        // spellings included. Edited and deleted lines have a count of 0 and then no data key at
        // all.
        const QJsonObject expected{
            {u"modalflag"_s, u"1"_s}, {u"billflag"_s, u"0"_s}, {u"updateflag"_s, u"1"_s},
            {u"m_tbname"_s, u"ss_sale"_s},
            {u"m_fldname"_s, HeadFields + u"skfs_name,m_remark,"_s + TailFields},
            {u"m_content"_s, u"0,'2026-03-05','王开单',0,501,'现金','加急',1.5,1234567.89,10,1234567.89,"
                             "3,0.3,0.333333333333333,30,12,18,'壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分',"
                             "'9','8','7','6','5','4','3','2','1','￥','','','',''"_s},
            {u"m_pkname"_s, u"saleid"_s}, {u"m_pkid"_s, u"0"_s},
            {u"m_billcodde"_s, u"XS20260305001"_s}, {u"m_billcodeshown"_s, u"1"_s},
            {u"m_billid"_s, u"4"_s}, {u"m_checkfld"_s, QString()}, {u"d_tbcnt"_s, u"1"_s},
            {u"detailtbname0"_s, u"ss_saledetail"_s},
            {u"insertcnt0"_s, u"1"_s}, {u"editcnt0"_s, u"0"_s}, {u"delcnt0"_s, u"0"_s},
            {u"insertdata0"_s, QJsonArray{u"tablecode,qty"_s, u"'A1',2"_s, u"saledetailid=0"_s, QString(),
                                          u"saledetailid"_s}},
        };
        const QJsonObject json = Built(s);
        // QJsonObject keeps its keys sorted, so equal objects give equal text, and comparing the
        // text makes a failure readable.
        QCOMPARE(QString::fromUtf8(QJsonDocument(json).toJson()), QString::fromUtf8(QJsonDocument(expected).toJson()));
    }

    // An existing order writes the columns that changed, in a fixed order.
    void existingOrderChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("set");
        QTest::newRow("billdate") << u"billdate"_s << u"2026-01-06"_s << u"billdate='2026-01-06'"_s;
        QTest::newRow("number") << u"billcode"_s << u"XS'2"_s << u"billcode='XS''2'"_s;
        // The party is a number and goes out without quotes.
        QTest::newRow("customer") << u"party"_s << u"502"_s << u"companyid=502"_s;
        QTest::newRow("linkman") << u"linkman"_s << u"O'Neil"_s << u"linkman='O''Neil'"_s;
        QTest::newRow("phone") << u"phone"_s << u"1"_s << u"phone='1'"_s;
        // An emptied text box is written as an empty text, whereas the cleared delivery date two
        // rows on becomes null.
        QTest::newRow("address") << u"adr"_s << QString() << u"adr=''"_s;
        QTest::newRow("delivery method") << u"jhfs_name"_s << u"自取"_s << u"jhfs_name='自取'"_s;
        QTest::newRow("delivery date set") << u"jhfs_date"_s << u"2026-03-01"_s << u"jhfs_date='2026-03-01'"_s;
        QTest::newRow("delivery date cleared") << u"jhfs_date"_s << QString() << u"jhfs_date=null"_s;
        QTest::newRow("salesman") << u"ywy_name"_s << u"甲"_s << u"ywy_name='甲'"_s;
        QTest::newRow("department") << u"department_name"_s << u"乙"_s << u"department_name='乙'"_s;
        QTest::newRow("designer") << u"sjy_name"_s << u"丙"_s << u"sjy_name='丙'"_s;
        QTest::newRow("payment method") << u"skfs_name"_s << u"丁"_s << u"skfs_name='丁'"_s;
        QTest::newRow("remark") << u"m_remark"_s << u"it's"_s << u"m_remark='it''s'"_s;
        // 33.5 - 6 = 27.5. A new actual amount brings the balance, the amount in words and all
        // fourteen digits with it; the empty slots are written as well, so a shorter amount leaves
        // no old digit or sign behind.
        QTest::newRow("discount, with the actual amount")
            << u"discamt"_s << u"6"_s
            << u"discamt=6,factamt=27.5,balance=27.5,cnamt='贰拾柒元伍角',f1='0',j1='5',y1='7',s1='2',"
               "b1='￥',q1='',w1='',sw1='',bw1='',qw1='',yy1='',sy1='',by1='',qy1=''"_s;
        // Only payamt is written; the balance does not follow the advance.
        QTest::newRow("advance") << u"payamt"_s << u"0"_s << u"payamt=0"_s;
        // The actual amount is held at 28.5, so the total goes out alone, without the words and
        // the digits.
        QTest::newRow("total amount") << u"totalamt"_s << u"40.1"_s << u"totalamt=40.1"_s;
        QTest::newRow("total quantity") << u"totalqty"_s << u"7"_s << u"totalqty=7"_s;
        QTest::newRow("total area") << u"totalmarea"_s << u"0.3"_s << u"totalmarea=0.3"_s;
        QTest::newRow("total tax") << u"totaltaxamt"_s << u"0"_s << u"totaltaxamt=0"_s;
        QTest::newRow("total cost") << u"totalcostamt"_s << u"21"_s << u"totalcostamt=21"_s;
        QTest::newRow("total profit") << u"totalprofit"_s << u"-1"_s << u"totalprofit=-1"_s;
    }
    void existingOrderChanges()
    {
        QFETCH(QString, change);
        QFETCH(QString, value);
        QFETCH(QString, set);
        OrderSaveSnapshot s = ExistingOrder();
        // Each entry edits the snapshot s by reference under the name used in the data. The
        // discount entry also sets factamt, because the builder does not work it out. The area
        // entry ignores its text and uses 0.1 + 0.2, which must be written as 0.3.
        const QHash<QString, std::function<void()>> apply{
            {u"billdate"_s, [&] { s.billDate = QDate::fromString(value, Qt::ISODate); }},
            {u"billcode"_s, [&] { s.billCode = value; }},
            {u"party"_s, [&] { s.partyId = value.toLongLong(); }},
            {u"linkman"_s, [&] { s.linkman = value; }},
            {u"phone"_s, [&] { s.phone = value; }},
            {u"adr"_s, [&] { s.adr = value; }},
            {u"jhfs_name"_s, [&] { s.deliveryType = value; }},
            {u"jhfs_date"_s, [&] { s.deliveryDate = QDate::fromString(value, Qt::ISODate); }},
            {u"ywy_name"_s, [&] { s.salesman = value; }},
            {u"department_name"_s, [&] { s.department = value; }},
            {u"sjy_name"_s, [&] { s.designer = value; }},
            {u"skfs_name"_s, [&] { s.chargeType = value; }},
            {u"m_remark"_s, [&] { s.remark = value; }},
            {u"discamt"_s, [&] { s.discamt = value.toDouble(); s.factamt = s.sums.amt - s.discamt; }},
            {u"payamt"_s, [&] { s.payamt = value.toDouble(); }},
            {u"totalamt"_s, [&] { s.sums.amt = value.toDouble(); s.factamt = 28.5; }},
            {u"totalqty"_s, [&] { s.sums.qty = value.toDouble(); }},
            {u"totalmarea"_s, [&] { s.sums.area = 0.1 + 0.2; }},
            {u"totaltaxamt"_s, [&] { s.sums.taxamt = value.toDouble(); }},
            {u"totalcostamt"_s, [&] { s.sums.costamt = value.toDouble(); }},
            {u"totalprofit"_s, [&] { s.sums.profit = value.toDouble(); }},
        };
        // For an unknown name the lookup returns an empty function, and calling that would throw.
        QVERIFY(apply.contains(change));
        apply.value(change)();
        const QJsonObject json = Built(s);
        // 2 marks changed header columns, where a new order has 1. The whole set then travels in
        // the content and the field list stays empty.
        QCOMPARE(json.value(SaveKey::UpdateFlag).toString(), u"2"_s);
        QCOMPARE(json.value(SaveKey::Content).toString(), set);
        QCOMPARE(json.value(SaveKey::Fields).toString(), QString());
        QCOMPARE(json.value(SaveKey::Key).toString(), u"701"_s);
        QCOMPARE(json.value(SaveKey::BillCodeShown).toString(), u"0"_s);
    }

    // Several changes keep the order of the columns: the total amount before the discount.
    void existingOrderSeveralChanges()
    {
        // The members are assigned in another order than the columns are expected, so the order
        // must come from the builder. The discount stays 5 and is absent from the set; 34.5 - 5 =
        // 29.5 is the new actual amount.
        OrderSaveSnapshot s = ExistingOrder();
        s.payamt = 0;
        s.remark = u"新"_s;
        s.sums.amt = 34.5;
        s.factamt = 29.5;
        s.billDate = QDate(2026, 1, 6);
        const QString set = Built(s).value(SaveKey::Content).toString();
        // Start and end are checked separately, which spares spelling out the words and the digits
        // between them. The advance comes last, after the digits.
        QVERIFY2(set.startsWith(u"billdate='2026-01-06',m_remark='新',totalamt=34.5,factamt=29.5,balance=29.5,"_s), qPrintable(set));
        QVERIFY2(set.endsWith(u",qy1='',payamt=0"_s), qPrintable(set));
    }

    // Without a header change: lines only, the audit alone, or nothing to save.
    void existingOrderWithoutHeaderChange_data()
    {
        QTest::addColumn<bool>("lineEdited");
        QTest::addColumn<bool>("audit");
        QTest::addColumn<bool>("requested");
        QTest::newRow("lines only") << true << false << true;
        QTest::newRow("lines and audit") << true << true << true;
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
            // One changed line is four texts, with the new values first and the key conditions
            // after them.
            s.lines.editRows = {{u"qty=3"_s, u"saledetailid=802"_s, u"saledetailid=0"_s, u"saledetailid=802"_s}};
            s.linesChanged = true;
        }
        // Called directly, because an absent request is one of the expected results here.
        const std::optional<SaveRequest> request = BuildOrderSaveRequest(SalesEditorValues(), s);
        QCOMPARE(request.has_value(), requested);
        if (!requested)
            return;
        const QJsonObject json = request->json();
        // 0 says that the header stays as it is; a request with no line edits either is sent for
        // the audit alone.
        QCOMPARE(json.value(SaveKey::UpdateFlag).toString(), u"0"_s);
        QCOMPARE(json.value(SaveKey::Content).toString(), QString());
        QCOMPARE(json.value(u"editcnt0"_s).toString(), lineEdited ? u"1"_s : u"0"_s);
        QCOMPARE(json.value(u"insertcnt0"_s).toString(), u"0"_s);
        QCOMPARE(json.value(u"delcnt0"_s).toString(), u"0"_s);
        // The data key is there only when its count is not 0.
        QCOMPARE(json.contains(u"editdata0"_s), lineEdited);
    }

    // An order read back from its boxes as the checks read them compares equal to the row it
    // was loaded from: "28.50" in the box is the stored 28.5, the empty delivery box the null
    // date, "5.00" the stored 5.
    void unchangedBoxesSaveNothing()
    {
        MemTable lines;
        // 20 + 13.5 = 33.5, and less the discount 5.00 that is the stored 28.50.
        FillLines(lines, {20, 13.5});
        const OrderValidation v = ValidateOrder({u"甲广告公司"_s, u"客户名称："_s, u"5.00"_s, u"10.0"_s,
                                                 u"实际金额："_s, u"转账"_s, u"收款方式："_s}, lines);
        QVERIFY(v.message.isEmpty());
        QCOMPARE(v.actualText, u"28.50"_s);
        OrderSaveSnapshot s = ExistingOrder();
        s.discamt = v.discamt;
        s.factamt = v.factamt;
        s.payamt = v.payamt;
        s.sums = v.sums;
        // The lines from FillLines carry no tax, so the stored tax is put back by hand; left at 0
        // it would count as a change.
        s.sums.taxamt = 3.9;
        s.deliveryDate = QDate();
        // An invalid date on one side and an empty text on the other have to compare as equal.
        s.stored[u"jhfs_date"_s] = QString();
        // Two lines of quantity 2 make 4, where the fixture row says 6. The three texts below
        // already match the sums of these lines.
        s.stored[u"totalqty"_s] = u"4"_s;
        s.stored[u"totalmarea"_s] = u"2.5"_s;
        s.stored[u"totalcostamt"_s] = u"20"_s;
        s.stored[u"totalprofit"_s] = u"13.5"_s;
        QVERIFY(!BuildOrderSaveRequest(SalesEditorValues(), s).has_value());
    }

    // An emptied number box keeps the stored number: no "billcode" in the set, and the request
    // names the order by its stored number.
    void emptiedNumberKeepsStoredNumber()
    {
        OrderSaveSnapshot s = ExistingOrder();
        s.billCode.clear();
        s.remark = u"改"_s;
        const QJsonObject json = Built(s);
        // Unlike the address, which is written as an empty text when cleared, the number is left
        // out of the set, so the stored one cannot be wiped.
        QCOMPARE(json.value(SaveKey::Content).toString(), u"m_remark='改'"_s);
        QCOMPARE(json.value(SaveKey::BillCode).toString(), u"XS-OLD-1"_s);
    }
};

// This macro defines main, as the one in tst_orderlines.cpp does, so the two files have to be
// built as separate programs.
QTEST_MAIN(TestOrderSave)
#include "tst_ordersave.moc"
