// The product save: the insert and update lists, the request, and the whole save through the
// executor on a fresh installation folder (numbers drawn by rule 1, duplicates, both price
// lists in one transaction).
#include "partners/GoodsSave.h"
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/SaveExecutor.h"

#include "GoodsTestKit.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Exercises the saving of a product against a fresh database that is seeded again before each
// test. The builder tests compare SQL text and the request's JSON directly. The others load a
// product and its two price lists into in-memory tables, change them by append, edit and delete,
// hand them to SaveGoodsRecord and read the outcome back with queries. The clock is pinned to this
// instant and the operator's name holds an apostrophe, so stamps can be compared literally and
// quoting is checked along the way.
const QDateTime Now(QDate(2026, 3, 4), QTime(5, 6, 7));

// Two companies; product 1 "CP0007" with two customer prices and one supplier price.
void makeFixture()
{
    // The last insert sets maxkey to the highest id given to each price list and product above, so
    // the next new product gets key 2. A test that adds a product by hand and then saves a new one
    // has to raise it too, as newProductsAndTheirCodes does.
    ExecData({u"insert into aa_company(companyid,tablecode,name,customerflag,providerflag) values"
              " (1,'KH0001','甲公司',1,0),(2,'WX0001','乙外协',0,1)"_s,
              u"insert into aa_unit(unitid,name) values (1,'张'),(2,'平方米')"_s,
              u"insert into aa_goodstype(goodstypeid,name,parentid,levelcode,tablecode) values (3,'写真',-1,'01','01')"_s,
              u"insert into aa_goods(goodsid,tablecode,name,namecode,unitid,goodstypeid,price,price2,"
              "price3,price4,price5,price6,costprice,remark,updatetime,updateop) values"
              " (1,'CP0007','写真','XZ',1,3,10,0,0,0,0,0,5,'old','2020-01-01 00:00:00','old')"_s,
              u"insert into aa_goodscprice(goodscpriceid,goodsid,companyid,price,remark) values"
              " (1,1,1,9,'a'),(2,1,1,8,'b')"_s,
              u"insert into aa_goodspprice(goodsppriceid,goodsid,companyid,price,remark) values (1,1,2,4,'p')"_s,
              u"insert into xt_tablekey(tablename,maxkey) values ('aa_goods',1),('aa_goodscprice',2),"
              "('aa_goodspprice',1)"_s});
}

// Fills the name, the code and the price texts; everything else keeps its default. The prices must
// be "0" and not empty, because BuildGoodsInsert throws on an empty price.
GoodsEntry entry(const QString &name, const QString &code)
{
    GoodsEntry e;
    e.name = name;
    e.tablecode = code;
    for (QString &p : e.prices)
        p = u"0"_s;
    return e;
}

// The boxes as the editor fills them for product 1.
GoodsEntry storedProduct()
{
    GoodsEntry e = entry(u"写真"_s, u"CP0007"_s);
    e.namecode = u"XZ"_s;
    e.unitId = 1;
    e.goodsTypeId = 3;
    // The order is price, price2 to price6, then costprice. The texts must equal what the loaded
    // row gives as text, or the update would see a change: "10" matches the stored 10, "10.0" does
    // not.
    e.prices = {u"10"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"5"_s};
    e.remark = u"old"_s;
    return e;
}

// The product as the editor loads it, and its price lists (goodsId 0: empty, with columns).
void loadProduct(int goodsId, MemTable &row, MemTable &customers, MemTable &suppliers)
{
    // Ids start at 1, so goodsId 0 matches nothing and the tables come back open but empty, ready
    // for append. A failing QVERIFY by default returns from this helper only; the test is marked
    // failed, yet its caller runs on.
    QVERIFY(LoadPagedData(&row, 0, GoodsSelectFrom, GoodsSelectFields, u"a.goodsid asc"_s, false,
                          u"goodsid"_s, 1, u"a.goodsid="_s + QString::number(goodsId)).ok);
    QVERIFY(LoadPagedData(&customers, 0, CustomerPriceSelectFrom, CustomerPriceSelectFields,
                          PriceListOrder, false, QString(), 1, u"a.goodsid="_s + QString::number(goodsId)).ok);
    QVERIFY(LoadPagedData(&suppliers, 0, ProviderPriceSelectFrom, ProviderPriceSelectFields,
                          PriceListOrder, false, QString(), 1, u"a.goodsid="_s + QString::number(goodsId)).ok);
}

// Adds one posted row as a new price line. Its own key and goodsid stay unset, since the product
// may not have a key yet; the save ties the row to the product.
void addPrice(MemTable &t, int companyId, double price, const QString &remark)
{
    QVERIFY(t.append());
    QVERIFY(t.setValue(u"companyid"_s, companyId));
    QVERIFY(t.setValue(u"price"_s, price));
    QVERIFY(t.setValue(u"remark"_s, remark));
    QVERIFY(t.post());
}

// Reads the database itself, not a loaded table, so it shows what was really stored. The column
// goes into the SQL as it stands and must be a plain column name.
QVariant goodsValue(int goodsId, const QString &column)
{
    return DataScalar(u"select "_s + column + u" from aa_goods where goodsid="_s + QString::number(goodsId));
}

} // namespace

class TestGoodsSave : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;

private slots:
    // Qt Test runs this before each test function and each data row, so no test sees rows left by
    // another. TestHome comes first because the fixture's SQL needs the installation it provides.
    void init()
    {
        home = new TestHome;
        Prompts::handlers().now = [] { return Now; };
        // The apostrophe must show up doubled in built SQL and single in stored values.
        CurOperatorName = u"O'Brien"_s;
        makeFixture();
    }

    // The operator's name is a global that outlives the test home, so it is cleared by hand.
    void cleanup()
    {
        delete home;
        home = nullptr;
        CurOperatorName.clear();
    }

    // The insert lists in their order: what is always there, what only when filled.
    void insertLists()
    {
        // With no code and no unit, the columns tablecode and unitid are missing from the list,
        // while the category is written as 0.
        GoodsEntry e = entry(u"写真"_s, QString());
        GoodsInsert plain = BuildGoodsInsert(e);
        QCOMPARE(plain.columns, u"name,goodstypeid,price,price2,price3,price4,price5,price6,costprice,"
                                "myprocessflag,useflag,startdate,updatetime,updateop"_s);
        // The ten zeros are the category, six prices, the cost price and the two flags. The start
        // date is the date part of Now alone; the update time carries both.
        QCOMPARE(plain.values, u"'写真',0,0,0,0,0,0,0,0,0,0,'2026-03-04','2026-03-04 05:06:07','O''Brien'"_s);
        // Ids are positive, so this condition matches no product: without a code there is nothing
        // to test for duplicates.
        QCOMPARE(plain.duplicateCondition, u"goodsid<0"_s);

        e.namecode = u"XZ"_s;
        // Even a typed code stays out of the column list below. It shapes the duplicate condition,
        // and theRequest shows it travelling under a key of its own.
        e.tablecode = u"A'1"_s;
        e.unitId = 2;
        e.goodsTypeId = 3;
        e.goodsmodal = u"M"_s;
        // Array positions map to fixed columns: dictionaries 0 and 5 become texture_name and
        // color_name, prices 1 becomes price2, userTexts 5 becomes suserdef6. Reordering an array
        // would move values to other columns without a compile error.
        e.dictionaries[0] = u"T"_s;
        e.dictionaries[5] = u"C"_s;
        e.prices[1] = u"1.5"_s;
        e.userTexts[5] = u"U6"_s;
        e.remark = u"R"_s;
        e.outsourced = true;
        // Stopped is stored as useflag 1, so 0 marks a product still in use.
        e.stopped = true;
        const GoodsInsert full = BuildGoodsInsert(e);
        QCOMPARE(full.columns, u"name,namecode,unitid,goodstypeid,goodsmodal,texture_name,color_name,"
                               "price,price2,price3,price4,price5,price6,costprice,suserdef6,remark,"
                               "myprocessflag,useflag,startdate,updatetime,updateop"_s);
        QCOMPARE(full.values, u"'写真','XZ',2,3,'M','T','C',0,1.5,0,0,0,0,0,'U6','R',1,1,"
                              "'2026-03-04','2026-03-04 05:06:07','O''Brien'"_s);
        QCOMPARE(full.duplicateCondition, u"tablecode='A''1'"_s);

        // Prices reach the SQL unquoted: anything but a number is refused.
        for (const QString &bad : {u"abc"_s, u""_s, u"1;delete from aa_goods"_s, u"inf"_s}) {
            e.prices[3] = bad;
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BuildGoodsInsert(e));
        }
    }

    // The SET list holds the changed columns in their order, a cleared unit as 0, and always
    // ends with the stamp; the code test only when the code changed.
    void updateList()
    {
        MemTable row, customers, suppliers;
        loadProduct(1, row, customers, suppliers);
        GoodsEntry e = storedProduct();
        // The entry is compared with the loaded row field by field. Nothing differs here, so only
        // the stamp is left and the duplicate condition is again the one that matches nothing.
        GoodsUpdate same = BuildGoodsUpdate(e, row);
        QCOMPARE(same.setList, u"updatetime='2026-03-04 05:06:07',updateop='O''Brien'"_s);
        QCOMPARE(same.duplicateCondition, u"goodsid<0"_s);

        e.tablecode = u"CP0008"_s;
        e.unitId = 0;
        // Equal to the stored 10 as a number but different as text, so the column is written, and
        // in the form typed: price=10.0. The other prices match and stay out of the list.
        e.prices[0] = u"10.0"_s;   // compared as text
        e.remark = u"it's"_s;
        e.stopped = true;
        const GoodsUpdate changed = BuildGoodsUpdate(e, row);
        QCOMPARE(changed.setList, u"tablecode='CP0008',unitid=0,price=10.0,remark='it''s',useflag=1,"
                                  "updatetime='2026-03-04 05:06:07',updateop='O''Brien'"_s);
        QCOMPARE(changed.duplicateCondition, u"tablecode='CP0008'"_s);
    }

    // The request's master keys and its two line tables.
    void theRequest()
    {
        MemTable row, customers, suppliers;
        loadProduct(0, row, customers, suppliers);
        addPrice(customers, 1, 3, u"x"_s);
        // The blanks around the code are deliberate: they must survive both in the code itself and
        // in the duplicate condition.
        const SaveRequest r = BuildGoodsSaveRequest(entry(u"N"_s, u" A "_s), SaveActionKind::AddAndStay, 0,
                                                    row, customers, suppliers);
        const QJsonObject o = r.json();
        // Numbers travel as strings too. QJsonValue::toString() gives an empty string for a JSON
        // number, so a value sent as a number would fail these checks.
        QCOMPARE(o.value("modalflag").toString(), u"0"_s);
        QCOMPARE(o.value("billflag").toString(), u"200"_s);
        QCOMPARE(o.value("updateflag").toString(), u"1"_s);
        QCOMPARE(o.value("m_tbname").toString(), u"aa_goods"_s);
        QCOMPARE(o.value("m_pkname").toString(), u"goodsid"_s);
        QCOMPARE(o.value("m_billcodde").toString(), u" A "_s);
        QCOMPARE(o.value("m_billid").toString(), u"1"_s);
        // Counts the line tables, not their rows: it is 2 although the supplier list is empty and
        // insertcnt1 is 0.
        QCOMPARE(o.value("d_tbcnt").toString(), u"2"_s);
        QCOMPARE(o.value("m_checkfld").toString(), u"tablecode=' A '"_s);
        QCOMPARE(o.value("detailtbname0").toString(), u"aa_goodscprice"_s);
        QCOMPARE(o.value("detailtbname1").toString(), u"aa_goodspprice"_s);
        QCOMPARE(o.value("insertcnt0").toString(), u"1"_s);
        QCOMPARE(o.value("insertcnt1").toString(), u"0"_s);
        // Element 0 names the columns. The count of 1 in insertcnt0 is for the single row and
        // leaves this heading out.
        QCOMPARE(o.value("insertdata0").toArray().at(0).toString(), u"companyid,price,remark"_s);
    }

    // New products without a code are numbered by rule 1, also while a stored product has an
    // empty code; a typed code is kept exactly, quotes and spaces included.
    void newProductsAndTheirCodes()
    {
        // Key 2 is used by hand here, so maxkey is raised with it; the next product then gets key
        // 3.
        ExecData({u"insert into aa_goods(goodsid,tablecode,name) values (2,'','无编号')"_s,
                  u"update xt_tablekey set maxkey=2 where tablename='aa_goods'"_s});
        MemTable row, customers, suppliers;
        loadProduct(0, row, customers, suppliers);
        int id = 0;
        // An empty result means success. The id is passed by reference: 0 goes in, the new
        // product's key comes out.
        QCOMPARE(SaveGoodsRecord(entry(u"甲"_s, QString()), 0, id, row, customers, suppliers), QString());
        QCOMPARE(id, 3);
        // The code follows on from CP0007 and not from the key, which is 3.
        QCOMPARE(goodsValue(3, u"tablecode"_s).toString(), u"CP0008"_s);
        QCOMPARE(goodsValue(3, u"startdate"_s).toString(), u"2026-03-04"_s);
        QCOMPARE(goodsValue(3, u"updateop"_s).toString(), u"O'Brien"_s);
        // The insert leaves unitid out when no unit is chosen. toInt() also turns a null into 0,
        // so this holds for a null and for a stored 0.
        QCOMPARE(goodsValue(3, u"unitid"_s).toInt(), 0);

        GoodsEntry quoted = entry(u"O'Neil"_s, u" K'1 "_s);
        quoted.remark = u"it's"_s;
        // The id still holds 3 from the save above and is reset for another new product. Action 1
        // adds a product just as action 0 did.
        id = 0;
        QCOMPARE(SaveGoodsRecord(quoted, 1, id, row, customers, suppliers), QString());
        QCOMPARE(goodsValue(id, u"tablecode"_s).toString(), u" K'1 "_s);
        QCOMPARE(goodsValue(id, u"name"_s).toString(), u"O'Neil"_s);
        QCOMPARE(goodsValue(id, u"remark"_s).toString(), u"it's"_s);
    }

    // A taken code, typed or drawn, refuses the product and writes none of its price rows.
    void takenCodes()
    {
        MemTable row, customers, suppliers;
        loadProduct(0, row, customers, suppliers);
        addPrice(customers, 1, 3, u"x"_s);
        addPrice(suppliers, 2, 2, u"y"_s);
        // A value other than 0, so that the reset to 0 after the refusal can be seen.
        int id = 5;
        // The typed code is in lower case while the stored one is CP0007: the duplicate test
        // ignores case.
        QCOMPARE(SaveGoodsRecord(entry(u"乙"_s, u"cp0007"_s), 0, id, row, customers, suppliers),
                 ProductCodeTakenText);
        QCOMPARE(id, 0);

        // The rule counted another table's numbers: the number it draws is held by a product.
        ExecData({u"update xt_billconfig set tablename='aa_company' where billconfigid=1"_s,
                  u"update aa_goods set tablecode='CP0002' where goodsid=1"_s});
        // No code is typed, so the number is drawn during the save and the duplicate test has to
        // catch it there. The draw gives CP0002, which product 1 was just given.
        QCOMPARE(SaveGoodsRecord(entry(u"乙"_s, QString()), 0, id, row, customers, suppliers),
                 ProductCodeTakenText);
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), 1);
        QCOMPARE(DataScalar(u"select count(*) from aa_goodscprice"_s).toInt(), 2);
        QCOMPARE(DataScalar(u"select count(*) from aa_goodspprice"_s).toInt(), 1);
        // The counter is still at the fixture's 1, so the refused saves used up no product key.
        QCOMPARE(DataScalar(u"select maxkey from xt_tablekey where tablename='aa_goods'"_s).toInt(), 1);
    }

    // One update inserts, changes and deletes rows of both lists; an unchanged one stamps.
    void updateWithPriceRows()
    {
        MemTable row, customers, suppliers;
        loadProduct(1, row, customers, suppliers);
        GoodsEntry e = storedProduct();
        // Three kinds of change in one list: row 1 goes from 9 to 7.5, row 2 is deleted, and a row
        // for company 2 is added.
        QVERIFY(customers.locate(u"goodscpriceid"_s, 1));
        QVERIFY(customers.edit());
        QVERIFY(customers.setValue(u"price"_s, 7.5));
        QVERIFY(customers.post());
        QVERIFY(customers.locate(u"goodscpriceid"_s, 2));
        QVERIFY(customers.deleteRecord());
        addPrice(customers, 2, 6, u"O'K"_s);
        QVERIFY(suppliers.first());
        QVERIFY(suppliers.deleteRecord());
        addPrice(suppliers, 1, 1.25, QString());
        int id = 1;
        QCOMPARE(SaveGoodsRecord(e, SaveActionKind::UpdateAndClose, id, row, customers, suppliers), QString());
        QCOMPARE(id, 1);
        // Each text reads company:price:remark. The edited row keeps its remark "a", which was not
        // touched.
        QCOMPARE(priceRows(u"aa_goodscprice"_s, 1), (QStringList{u"1:7.5:a"_s, u"2:6:O'K"_s}));
        QCOMPARE(priceRows(u"aa_goodspprice"_s, 1), (QStringList{u"1:1.25:"_s}));
        // No field of the product itself changed, yet the stamp is written: the fixture had 2020
        // and "old" here.
        QCOMPARE(goodsValue(1, u"updatetime"_s).toString(), u"2026-03-04 05:06:07"_s);
        QCOMPARE(goodsValue(1, u"updateop"_s).toString(), u"O'Brien"_s);
        QCOMPARE(goodsValue(1, u"unitid"_s).toInt(), 1);

        // A cleared unit and category are written as 0; a code another product holds refuses.
        ExecData({u"insert into aa_goods(goodsid,tablecode,name) values (2,'CP0009','乙')"_s});
        // Loaded again so that the next comparison starts from what the first save stored.
        loadProduct(1, row, customers, suppliers);
        e.unitId = 0;
        e.goodsTypeId = 0;
        QCOMPARE(SaveGoodsRecord(e, SaveActionKind::UpdateAndClose, id, row, customers, suppliers), QString());
        QCOMPARE(goodsValue(1, u"unitid"_s).toInt(), 0);
        QCOMPARE(goodsValue(1, u"goodstypeid"_s).toInt(), 0);
        // The row still holds CP0007 from the last load, so the code counts as changed and is
        // tested against product 2, which holds CP0009.
        e.tablecode = u"CP0009"_s;
        QCOMPARE(SaveGoodsRecord(e, SaveActionKind::UpdateAndClose, id, row, customers, suppliers),
                 ProductCodeTakenText);
        QCOMPARE(goodsValue(1, u"tablecode"_s).toString(), u"CP0007"_s);
    }

    // Saved as a new product from an opened one: every row shown goes to the new product; the
    // opened product's rows are neither changed nor deleted.
    void newProductFromAnOpenedOne()
    {
        MemTable row, customers, suppliers;
        loadProduct(1, row, customers, suppliers);
        // Of the two customer rows, row 2 is deleted and row 1 gets price 1, so only 1:1:a should
        // reach the new product. The supplier row stays untouched and gains a neighbour.
        QVERIFY(customers.locate(u"goodscpriceid"_s, 2));
        QVERIFY(customers.deleteRecord());
        QVERIFY(customers.first());
        QVERIFY(customers.edit());
        QVERIFY(customers.setValue(u"price"_s, 1));
        QVERIFY(customers.post());
        addPrice(suppliers, 1, 2, u"n"_s);
        int id = 1;
        // The action decides that a product is added, although the id passed in is that of the
        // opened product 1. On return the id is the new key, 2.
        QCOMPARE(SaveGoodsRecord(entry(u"复制"_s, u"CP0100"_s), SaveActionKind::AddAndStay, id, row,
                                 customers, suppliers),
                 QString());
        QCOMPARE(id, 2);
        QCOMPARE(priceRows(u"aa_goodscprice"_s, 2), (QStringList{u"1:1:a"_s}));
        // The untouched supplier row 2:4:p is copied too, so unchanged rows count for a new
        // product, whereas an update leaves them alone.
        QCOMPARE(priceRows(u"aa_goodspprice"_s, 2), (QStringList{u"1:2:n"_s, u"2:4:p"_s}));
        // Both original rows are intact, the deleted one included. The texts do not come in key
        // order: 8:b has key 2 and 9:a key 1.
        QCOMPARE(priceRows(u"aa_goodscprice"_s, 1), (QStringList{u"1:8:b"_s, u"1:9:a"_s}));
        QCOMPARE(priceRows(u"aa_goodspprice"_s, 1), (QStringList{u"2:4:p"_s}));
    }

    // A price line that fails takes the whole product with it.
    void aFailingLineLeavesNothing()
    {
        MemTable row, suppliers;
        // The suppliers table serves for both lists, and the second load replaces the first; the
        // customer list is built by hand below.
        loadProduct(0, row, suppliers, suppliers);
        MemTable customers;
        QVERIFY(customers.copyStructureFrom(suppliers));
        // The table is closed to add a field and opened again before rows go in.
        customers.close();
        // The database has no such column, so the line's insert fails while the save is running,
        // not in a check beforehand.
        QVERIFY(customers.addField(u"nosuchcolumn"_s, MemFieldType::Text));
        QVERIFY(customers.open());
        QVERIFY(customers.append());
        QVERIFY(customers.setValue(u"companyid"_s, 1));
        QVERIFY(customers.setValue(u"nosuchcolumn"_s, u"x"_s));
        QVERIFY(customers.post());
        int id = 9;
        QCOMPARE(SaveGoodsRecord(entry(u"丙"_s, u"CP0200"_s), 1, id, row, customers, suppliers),
                 SaveFailedText);
        // The id is reset from 9 to 0, as after a taken code.
        QCOMPARE(id, 0);
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), 1);
        QCOMPARE(DataScalar(u"select count(*) from aa_goodscprice"_s).toInt(), 2);
    }

    void rowsWithoutCompany_data()
    {
        QTest::addColumn<QVariantList>("companies");
        // The expected row number is 1-based, and 0 means that no row lacks a company.
        QTest::addColumn<int>("first");
        QTest::newRow("none") << QVariantList{} << 0;
        QTest::newRow("all set") << QVariantList{1, 2} << 0;
        // A null company and a company of 0 both count as missing; the last data row finds the 0
        // in row 3.
        QTest::newRow("second null") << QVariantList{1, QVariant()} << 2;
        QTest::newRow("zero") << QVariantList{1, 2, 0} << 3;
    }
    void rowsWithoutCompany()
    {
        QFETCH(QVariantList, companies);
        QFETCH(int, first);
        MemTable row, customers, suppliers;
        loadProduct(0, row, customers, suppliers);
        for (const QVariant &c : companies) {
            QVERIFY(customers.append());
            QVERIFY(customers.setValue(u"companyid"_s, c));
            QVERIFY(customers.post());
        }
        QCOMPARE(FirstPriceRowWithoutCompany(customers), first);
    }
};

// Supplies main() for the test. The .moc include below is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_MAIN(TestGoodsSave)
#include "tst_goodssave.moc"
