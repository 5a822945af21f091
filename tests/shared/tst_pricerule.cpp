/*
 * Checks how a unit price is found for a sales or outsourcing line, first as a bare look-up and
 * then as written into a line being edited. The fixture fills the database with rows whose key
 * order, date order and void state disagree, so picking the wrong row shows up as a different
 * price. Products are handed over as values built in memory, while past lines and price lists come
 * from the database. A test creates its TestHome first, then the fixture, then asks for a price;
 * null means no price and is kept apart from zero.
 */
#include "TestSupport.h"

#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/PriceRule.h"

#include <QTest>

namespace {

// Two products, three customers, a supplier, sales lines and both price lists.
//  - product 1 "CP001", price levels 11 to 16, cost 5, outsourced;
//    product 2 "O'Q-7" (a quote in the code), levels 1 to 6.
//  - sales lines of CP001: key 5 price 8 to customer 1 (dated latest), key 11 price 12 to
//    customer 2 in a void order (dated earliest), key 7 price 10 to customer 1; key 20 is
//    another product. The latest line by key is 11 (12); customer 1's is 7 (10).
//  - lines of O'Q-7: key 3 price 30 to customer 1.
//  - a line of "cp001" in lower case, key 2, to customer 3: codes match without letter case.
//  - customer price list of product 1: customer 1 keys 4 (21) and 2 (20) -> 20;
//    customer 2 key 1 (25) -> 25. Supplier price list: supplier 9 keys 6 (41) and 5 (40).
void makeFixture()
{
    // Some rows are there to catch a wrong match. Key 20 has product 2's goodsid but the code
    // 'other', so finding lines by goodsid would give 99 where O'Q-7 is expected to give 30.
    // Customer 1 has useprice 8 stored, yet the rule comes from the PriceCustomer passed in: with
    // rule 0 he gets 11.
    ExecData({"insert into aa_goods(goodsid,tablecode,name,price,price2,price3,price4,price5,price6,"
              "costprice,myprocessflag) values(1,'CP001','写真',11,12,13,14,15,16,5,1)",
              "insert into aa_goods(goodsid,tablecode,name,price,price2,price3,price4,price5,price6,"
              "costprice,myprocessflag) values(2,'O''Q-7','喷绘',1,2,3,4,5,6,0.5,0)",
              "insert into aa_company(companyid,name,customerflag,disc,useprice) values(1,'甲',1,0.9,8)",
              "insert into aa_company(companyid,name,customerflag) values(2,'乙',1)",
              "insert into aa_company(companyid,name,customerflag) values(3,'丙',1)",
              "insert into aa_company(companyid,name,providerflag) values(9,'外协',1)",
              "insert into ss_sale(saleid,billdate,companyid,billstate) values(1,'2024-06-01',1,0)",
              "insert into ss_sale(saleid,billdate,companyid,billstate) values(2,'2024-01-01',2,2)",
              "insert into ss_sale(saleid,billdate,companyid,billstate) values(3,'2024-03-01',1,1)",
              "insert into ss_sale(saleid,billdate,companyid,billstate) values(4,'2024-03-01',3,1)",
              "insert into ss_saledetail(saledetailid,saleid,goodsid,tablecode,price) values(5,1,1,'CP001',8)",
              "insert into ss_saledetail(saledetailid,saleid,goodsid,tablecode,price) values(11,2,1,'CP001',12)",
              "insert into ss_saledetail(saledetailid,saleid,goodsid,tablecode,price) values(7,3,1,'CP001',10)",
              "insert into ss_saledetail(saledetailid,saleid,goodsid,tablecode,price) values(20,3,2,'other',99)",
              "insert into ss_saledetail(saledetailid,saleid,goodsid,tablecode,price) values(3,1,2,'O''Q-7',30)",
              "insert into ss_saledetail(saledetailid,saleid,goodsid,tablecode,price) values(2,4,1,'cp001',7)",
              "insert into aa_goodscprice(goodscpriceid,goodsid,companyid,price) values(4,1,1,21)",
              "insert into aa_goodscprice(goodscpriceid,goodsid,companyid,price) values(2,1,1,20)",
              "insert into aa_goodscprice(goodscpriceid,goodsid,companyid,price) values(1,1,2,25)",
              "insert into aa_goodspprice(goodsppriceid,goodsid,companyid,price) values(6,1,9,41)",
              "insert into aa_goodspprice(goodsppriceid,goodsid,companyid,price) values(5,1,9,40)"});
}

// Builds the product a caller would hand over, through a one-row table and PriceProductFromRow.
// The figures repeat the aa_goods rows of makeFixture and have to change with them; an id other
// than 1 gets the values of O'Q-7.
PriceProduct product(int goodsId)
{
    MemTable t;
    t.addField("goodsid", MemFieldType::Integer);
    t.addField("tablecode", MemFieldType::Text);
    for (const char *f : {"price", "price2", "price3", "price4", "price5", "price6", "costprice"})
        t.addField(f, MemFieldType::Double);
    t.addField("myprocessflag", MemFieldType::Boolean);
    t.open();
    t.append();
    const bool first = goodsId == 1;
    t.setValue("goodsid", goodsId);
    t.setValue("tablecode", first ? "CP001" : "O'Q-7");
    const double base = first ? 11 : 1;
    const QStringList levels = {"price", "price2", "price3", "price4", "price5", "price6"};
    // Level i holds base + i: for product 1, price is 11 + 0 = 11 and price6 is 11 + 5 = 16. As
    // the values differ, the result tells which column a rule read.
    for (int i = 0; i < 6; ++i)
        t.setValue(levels[i], base + i);
    t.setValue("costprice", first ? 5.0 : 0.5);
    t.setValue("myprocessflag", first);
    t.post();
    return PriceProductFromRow(t, 0);
}

// An open line table without a row. The tests append the row themselves, because ApplyPriceRule is
// also checked while no row is being edited.
MemTable saleLines()
{
    MemTable t;
    t.addField("saledetailid", MemFieldType::Integer);
    for (const char *f : {"price", "costprice", "d_width", "d_height", "disc", "taxrate"})
        t.addField(f, MemFieldType::Double);
    t.addField("myprocessflag", MemFieldType::Boolean);
    t.open();
    return t;
}

} // namespace

class TestPriceRule : public QObject
{
    Q_OBJECT
private slots:
    // Rules 0 to 5 take a price level of the product, 6 the latest line by key for the code, 7 the
    // customer's price list and 8 the customer's own latest line. The numbers 9 and -1 lie outside
    // that range and give zero, which is a price, whereas a missing row or customer gives null.
    void ruleGivesPrice_data()
    {
        QTest::addColumn<int>("side");       // 0 sales, 1 outsourcing
        QTest::addColumn<int>("goods");
        QTest::addColumn<int>("usePrice");
        QTest::addColumn<int>("company");
        QTest::addColumn<QVariant>("expected");   // null: no price
        const QVariant none;
        QTest::newRow("rule 0 price") << 0 << 1 << 0 << 1 << QVariant(11.0);
        QTest::newRow("rule 1 price2") << 0 << 1 << 1 << 1 << QVariant(12.0);
        QTest::newRow("rule 2 price3") << 0 << 1 << 2 << 1 << QVariant(13.0);
        QTest::newRow("rule 3 price4") << 0 << 1 << 3 << 1 << QVariant(14.0);
        QTest::newRow("rule 4 price5") << 0 << 1 << 4 << 1 << QVariant(15.0);
        QTest::newRow("rule 5 price6") << 0 << 1 << 5 << 0 << QVariant(16.0);
        QTest::newRow("rule 6 highest key, void order, any customer") << 0 << 1 << 6 << 1 << QVariant(12.0);
        QTest::newRow("rule 6 needs no customer") << 0 << 1 << 6 << 0 << QVariant(12.0);
        QTest::newRow("rule 6 quote in code") << 0 << 2 << 6 << 0 << QVariant(30.0);
        QTest::newRow("rule 7 lowest key of the list") << 0 << 1 << 7 << 1 << QVariant(20.0);
        QTest::newRow("rule 7 other customer") << 0 << 1 << 7 << 2 << QVariant(25.0);
        QTest::newRow("rule 7 no row") << 0 << 2 << 7 << 1 << none;
        QTest::newRow("rule 7 no customer") << 0 << 1 << 7 << 0 << none;
        QTest::newRow("rule 8 this customer only") << 0 << 1 << 8 << 1 << QVariant(10.0);
        QTest::newRow("rule 8 code without case") << 0 << 1 << 8 << 3 << QVariant(7.0);
        QTest::newRow("rule 8 quote in code") << 0 << 2 << 8 << 1 << QVariant(30.0);
        QTest::newRow("rule 8 never sold to him") << 0 << 2 << 8 << 2 << none;
        QTest::newRow("rule 8 no customer") << 0 << 1 << 8 << 0 << none;
        QTest::newRow("rule 9 zero") << 0 << 1 << 9 << 1 << QVariant(QStringLiteral("0"));
        QTest::newRow("rule -1 zero") << 0 << 1 << -1 << 1 << QVariant(QStringLiteral("0"));
        QTest::newRow("supplier lowest key") << 1 << 1 << 0 << 9 << QVariant(40.0);
        QTest::newRow("supplier ignores the rule") << 1 << 1 << 3 << 9 << QVariant(40.0);
        QTest::newRow("supplier no row") << 1 << 2 << 0 << 9 << none;
        QTest::newRow("supplier none picked") << 1 << 1 << 0 << 0 << none;
    }

    // Asks for each price twice, once without a connection and once with the caller's own, and
    // expects the same answer from both.
    void ruleGivesPrice()
    {
        QFETCH(int, side);
        QFETCH(int, goods);
        QFETCH(int, usePrice);
        QFETCH(int, company);
        QFETCH(QVariant, expected);
        TestHome home;
        makeFixture();
        const PriceCustomer customer{company, usePrice, 1.0};
        const PriceSide s = side ? PriceSide::Outsourcing : PriceSide::Sales;
        const QVariant own = RulePrice(s, product(goods), customer);
        DbConnection c(DataConnDefName);
        const QVariant shared = RulePrice(s, product(goods), customer, &c);
        for (const QVariant &price : {own, shared}) {
            if (expected.isNull()) {
                QVERIFY2(price.isNull(), qPrintable(price.toString()));
            } else {
                QVERIFY(!price.isNull());
                QCOMPARE(price.toDouble(), expected.toDouble());
            }
        }
        // An empty log shows that a null price came from finding no row and not from a failed
        // query, which also ends in null.
        QVERIFY(ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())).isEmpty());
    }

    void salesLineTakesRuleDiscountAndTax()
    {
        TestHome home;
        makeFixture();
        MemTable line = saleLines();
        QVERIFY(!ApplyPriceRule(line, PriceSide::Sales, product(1), {1, 8, 0.9}, 0.13));  // not editing
        QVERIFY(line.append());
        QVERIFY(ApplyPriceRule(line, PriceSide::Sales, product(1), {1, 8, 0.9}, 0.13));
        QVERIFY(line.post());
        QCOMPARE(line.valueAt(0, "price").toDouble(), 10.0);
        QCOMPARE(line.valueAt(0, "costprice").toDouble(), 5.0);
        QCOMPARE(line.valueAt(0, "myprocessflag").toBool(), true);
        QCOMPARE(line.valueAt(0, "disc").toDouble(), 0.9);
        QCOMPARE(line.valueAt(0, "taxrate").toDouble(), 0.13);
        QCOMPARE(line.valueAt(0, "d_width").toDouble(), 0.0);
        QCOMPARE(line.valueAt(0, "d_height").toDouble(), 0.0);
        QVERIFY(!line.valueAt(0, "d_width").isNull());
    }

    // Customer 2 has bought CP001 but not O'Q-7, so rule 8 finds no line. ApplyPriceRule still
    // returns true and stores the discount; the price is emptied.
    void noRowLeavesThePriceEmpty()
    {
        TestHome home;
        makeFixture();
        MemTable line = saleLines();
        QVERIFY(line.append());
        QVERIFY(line.setValue("price", 77));   // an earlier value is replaced by "no price"
        QVERIFY(ApplyPriceRule(line, PriceSide::Sales, product(2), {2, 8, 1.0}, 0));
        QVERIFY(line.post());
        QVERIFY(line.valueAt(0, "price").isNull());
        QCOMPARE(line.valueAt(0, "disc").toDouble(), 1.0);
    }

    // Rule 6 would give 12 on the sales side but is ignored here: supplier 9 has key 6 at 41 and
    // key 5 at 40, and the lowest key gives 40.
    void outsourcingLineTakesSupplierListOnly()
    {
        TestHome home;
        makeFixture();
        MemTable line = saleLines();
        QVERIFY(line.append());
        QVERIFY(ApplyPriceRule(line, PriceSide::Outsourcing, product(1), {9, 6, 0.8}, 0.06));
        QVERIFY(line.post());
        QCOMPARE(line.valueAt(0, "price").toDouble(), 40.0);
        QVERIFY(line.valueAt(0, "costprice").isNull());      // not set on outsourcing lines
        QVERIFY(line.valueAt(0, "myprocessflag").isNull());
        QCOMPARE(line.valueAt(0, "disc").toDouble(), 0.8);
        QCOMPARE(line.valueAt(0, "taxrate").toDouble(), 0.06);
    }

    void failedLookUpIsLoggedAndLeavesNoPrice()
    {
        TestHome home;
        makeFixture();
        // Without the table the query itself fails, which differs from finding no row: the price
        // is null in both cases, but here one record is logged.
        ExecData({"alter table ss_saledetail rename to ss_saledetail_gone"});
        QVERIFY(LatestSalePrice("CP001").isNull());
        const QStringList records = ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
        QCOMPARE(records.size(), 1);
        QVERIFY(records.first().contains(ErrorCode::Select));
        QVERIFY(records.first().contains("ss_saledetail"));
    }
};

// The guiless main runs on QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPriceRule)
#include "tst_pricerule.moc"
