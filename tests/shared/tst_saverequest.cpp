/*
 * Follows a save from an edited memory table to the rows in the database. BuildDeltaSqlLists turns
 * the changes since the last load or merge into SQL pieces, AddDetailTableToRequest numbers them
 * into the JSON of a SaveRequest next to the master data, and ExecuteSaveRequest writes the whole
 * in one unit or refuses it. The helpers load and edit lines as an editor would and build the
 * master part. Most executor cases then check the reply, the tables, the key counters in
 * xt_tablekey, the operation log and the error log, because a refused save must leave none of them
 * changed.
 */
#include "TestSupport.h"

#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/SaveExecutor.h"
#include "shared/SaveRequest.h"
#include "shared/TextHelpers.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QTest>

namespace {

// The default condition keeps the where clause valid when all rows are to be counted.
int rows(const QString &table, const QString &condition = "1=1")
{
    return DataScalar("select count(*) from " + table + " where " + condition).toInt();
}

// Takes the seven characters after the marker, the length of a code such as B_10000; the 5 is the
// length of "code：" with its full-width colon. The log is looked up by the current day, so a
// test's clock decides which file is read.
QStringList logCodes()
{
    QStringList codes;
    for (const QString &r : ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())))
        codes << r.mid(r.indexOf("code：") + 5, 7);
    return codes;
}

// The tables of a product and its two price lists, as far as these tests write them.
void createProductTables()
{
    // Tables that already exist keep their definition. The product number ignores letter case
    // through its collation.
    ExecData({"create table if not exists aa_goods(goodsid integer primary key, tablecode text default '' collate nocase,"
              " name text default '', price real default 0, remark text default '')",
              "create table if not exists aa_goodscprice(goodscpriceid integer primary key, goodsid integer,"
              " companyid integer, price real, remark text default '')",
              "create table if not exists aa_goodspprice(goodsppriceid integer primary key, goodsid integer,"
              " companyid integer, price real, remark text default '')",
              "create table if not exists ss_saledetail(saledetailid integer primary key, saleid integer,"
              " goodsid integer, tablecode text default '', name text default '', unitid integer,"
              " qty real default 0, price real default 0, amt real default 0, d_remark text default '')"});
}

// Rows of a table into a memory table with the declared field types, as an editor loads them.
void load(MemTable &t, const QString &table, const QString &condition)
{
    // Drops the three-character prefix and appends "id": ss_saledetail gives saledetailid. A table
    // that does not follow this naming cannot be loaded through this helper.
    const QString key = table.mid(3) + "id";
    // A condition such as saleid=0 finds no rows but still gives the table its fields, which is
    // how a new document starts. A failing QVERIFY leaves just this helper, and the calling test
    // runs on.
    QVERIFY(LoadPagedData(&t, PagedMode::AllRows, table, "*", key + " asc", false, "", 1, condition).ok);
}

// A QVariantMap runs through its keys in sorted order, so the fields are set alphabetically and
// not as listed by the caller. Fields not named stay null.
void appendLine(MemTable &t, const QVariantMap &values)
{
    QVERIFY(t.append());
    for (auto it = values.begin(); it != values.end(); ++it)
        QVERIFY2(t.setValue(it.key(), it.value()), qPrintable(t.lastError()));
    QVERIFY2(t.post(), qPrintable(t.lastError()));
}

// row is the current position, not a key: after row 0 is deleted, the former row 1 is row 0.
void editLine(MemTable &t, int row, const QVariantMap &values)
{
    QVERIFY(t.moveTo(row));
    QVERIFY(t.edit());
    for (auto it = values.begin(); it != values.end(); ++it)
        QVERIFY2(t.setValue(it.key(), it.value()), qPrintable(t.lastError()));
    QVERIFY2(t.post(), qPrintable(t.lastError()));
}

void deleteLine(MemTable &t, int row)
{
    QVERIFY(t.moveTo(row));
    QVERIFY(t.deleteRecord());
}

// The fields and content parts change meaning with the flag. An insert sends a column list with
// matching values; an update leaves the columns empty and sends assignments such as name='b'.
SaveMaster productMaster(int updateFlag, int key, const QString &code, const QString &content,
                         const QString &check)
{
    SaveMaster m;
    m.modalFlag = SaveModal::Record;
    m.billFlag = SaveBillFlag::Product;
    m.updateFlag = updateFlag;
    m.table = "aa_goods";
    m.fields = updateFlag == SaveUpdate::Insert ? "name,price" : "";
    m.content = content;
    m.keyColumn = "goodsid";
    m.key = key;
    m.billCode = code;
    m.rule = 1;
    // Finds a record that already has the number. Tests that are not about duplicates pass
    // goodsid<0, which matches nothing.
    m.checkCondition = check;
    return m;
}

// No check condition is given: for documents the executor looks for a taken number by itself.
SaveMaster saleMaster(int updateFlag, int key, const QString &code, bool shown = false)
{
    SaveMaster m;
    m.modalFlag = SaveModal::Document;
    m.billFlag = SaveBillFlag::SalesOrder;
    m.updateFlag = updateFlag;
    m.table = "ss_sale";
    m.fields = updateFlag == SaveUpdate::Insert ? "billdate,op_name,m_remark" : "";
    m.content = updateFlag == SaveUpdate::Insert ? "'2024-03-05','张三','first'" : "m_remark='changed'";
    m.keyColumn = "saleid";
    m.key = key;
    m.billCode = code;
    // Marks a number the program proposed, which may be replaced if it is taken, as against one
    // the operator typed.
    m.billCodeShown = shown;
    m.rule = 4;
    return m;
}

// A sales order with the given number of lines, saved through the executor.
SaveReply saveNewOrder(const QString &code, int lines, bool shown = false)
{
    MemTable t;
    load(t, "ss_saledetail", "saleid=0");
    // The lines carry no saleid; the executor has to supply the key of the order it inserts.
    for (int i = 0; i < lines; ++i)
        appendLine(t, {{"goodsid", 1}, {"name", QString("line %1").arg(i)}, {"qty", 1}});
    SaveRequest request(saleMaster(SaveUpdate::Insert, 0, code, shown));
    AddDetailTableToRequest(t, request, 0, "ss_saledetail", "saledetailid");
    return ExecuteSaveRequest(request);
}

// An element that is not a text comes out as an empty one.
QStringList texts(const QJsonValue &v)
{
    QStringList list;
    for (const QJsonValue &t : v.toArray())
        list << t.toString();
    return list;
}

// A line table shaped like the customer price list, defined in memory.
void definePriceLines(MemTable &t)
{
    t.addField("goodscpriceid", MemFieldType::Integer);
    t.addField("goodsid", MemFieldType::Integer);
    t.addField("companyid", MemFieldType::Integer);
    t.addField("price", MemFieldType::Double);
    t.addField("remark", MemFieldType::Text);
    t.addField("by_companyname", MemFieldType::Text);
    t.addField("picture", MemFieldType::Blob);
    QVERIFY(t.open());
}

} // namespace

class TestSaveRequest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        CurOperatorName = "张三";
    }

    // ---- builder ----------------------------------------------------------------------

    void builderWritesInsertedChangedAndDeletedRows()
    {
        MemTable t;
        definePriceLines(t);
        appendLine(t, {{"goodscpriceid", 3}, {"goodsid", 7}, {"companyid", 4}, {"price", 2}, {"remark", "old"}});
        appendLine(t, {{"goodscpriceid", 4}, {"goodsid", 7}, {"companyid", 6}, {"price", 3}});
        appendLine(t, {{"goodscpriceid", 5}, {"goodsid", 7}, {"companyid", 8}, {"price", 1}});
        // Makes the three rows the unchanged starting point. Without it they would be reported as
        // inserted.
        t.mergeChangeLog();

        // The key and goodsid are not set, so they must be absent from the column list as well.
        appendLine(t, {{"companyid", 5}, {"price", 8.5}, {"remark", "it's"}, {"by_companyname", "某公司"},
                       {"picture", QByteArray("png")}});
        editLine(t, 0, {{"price", 2.25}, {"remark", QVariant()}});   // remark cleared
        // Position 1 is the row with key 4.
        deleteLine(t, 1);
        appendLine(t, {{"companyid", 9}});
        deleteLine(t, t.recordCount() - 1);                           // inserted and deleted again: nothing

        const DeltaSqlLists lists = BuildDeltaSqlLists(t, "goodscpriceid");
        QCOMPARE(lists.insertRows.size(), 1);
        // The first two texts are the column list and its values, in step with each other. The key
        // is written as 0 because the new line has none yet.
        QCOMPARE(lists.insertRows.at(0),
                 QStringList({"companyid,price,remark", "5,8.5,'it''s'", "goodscpriceid=0", "", "goodscpriceid"}));
        QCOMPARE(lists.editRows.size(), 1);
        // An edit writes the unchanged fields goodsid and companyid too, not just price and
        // remark. The key appears in the conditions and not among the assignments.
        QCOMPARE(lists.editRows.at(0), QStringList({"goodsid=7,companyid=4,price=2.25,remark=null",
                                                    "goodscpriceid=3", "goodscpriceid=0", "goodscpriceid=3"}));
        // A deleted row needs nothing but its key condition.
        QCOMPARE(lists.deleteRows, QStringList{"goodscpriceid=4"});
    }

    void builderFormatsEachKindOfField_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("inserted");   // empty: left out
        QTest::addColumn<QString>("changed");
        const auto I = int(MemFieldType::Integer);
        QTest::newRow("text") << int(MemFieldType::Text) << QVariant("a'b") << "'a''b'" << "'a''b'";
        // On an insert a null is left out, so the column's default applies. On an edit it has to
        // be written, or the old value would remain.
        QTest::newRow("text null") << int(MemFieldType::Text) << QVariant() << "" << "null";
        QTest::newRow("integer") << I << QVariant(-12) << "-12" << "-12";
        QTest::newRow("integer zero") << I << QVariant(0) << "0" << "0";
        // The sum is 0.30000000000000004 as a double; it must be written as 0.3.
        QTest::newRow("double") << int(MemFieldType::Double) << QVariant(0.1 + 0.2) << "0.3" << "0.3";
        QTest::newRow("currency") << int(MemFieldType::Currency) << QVariant(12.5) << "12.5" << "12.5";
        QTest::newRow("boolean") << int(MemFieldType::Boolean) << QVariant(true) << "1" << "1";
        QTest::newRow("date") << int(MemFieldType::Date) << QVariant(QDate(2024, 3, 5)) << "'2024-03-05'" << "'2024-03-05'";
        QTest::newRow("date null") << int(MemFieldType::Date) << QVariant() << "" << "null";
        QTest::newRow("date and time") << int(MemFieldType::DateTime)
                                       << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 1)))
                                       << "'2024-03-05 09:30:01'" << "'2024-03-05 09:30:01'";
        QTest::newRow("timestamp keeps its time") << int(MemFieldType::Timestamp)
                                                  << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 1)))
                                                  << "'2024-03-05 09:30:01'" << "'2024-03-05 09:30:01'";
        // The exception to the rule for nulls: a timestamp column is named in the insert even when
        // it has no value.
        QTest::newRow("timestamp null is written") << int(MemFieldType::Timestamp) << QVariant() << "null" << "null";
    }

    void builderFormatsEachKindOfField()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, inserted);
        QFETCH(QString, changed);
        MemTable t;
        t.addField("lineid", MemFieldType::Integer);
        t.addField("v", MemFieldType(type));
        t.addField("n", MemFieldType::Integer);
        QVERIFY(t.open());
        appendLine(t, {{"lineid", 1}, {"v", value}, {"n", 1}});
        // Turns the first row into an existing one, so that the edit below counts as a change and
        // not as part of an insert.
        t.mergeChangeLog();
        // Only n is changed, yet v is expected in the edit entry, since an edit writes the row's
        // other fields too.
        editLine(t, 0, {{"n", 2}});
        appendLine(t, {{"v", value}, {"n", 3}});

        const DeltaSqlLists lists = BuildDeltaSqlLists(t, "lineid");
        QCOMPARE(lists.editRows.at(0).at(0), "v=" + changed + ",n=2");
        // When v is left out, its name and its value must go together, or the two lists would no
        // longer match.
        QCOMPARE(lists.insertRows.at(0).at(0), inserted.isEmpty() ? QString("n") : QString("v,n"));
        QCOMPARE(lists.insertRows.at(0).at(1), inserted.isEmpty() ? QString("3") : inserted + ",3");
    }

    // A sales line's unit 0 means "none" and is stored as null; an outsourcing line keeps 0.
    void saleLineIdsOfZeroBecomeNull_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("values");
        // Both ids are 0 in the line: unitid becomes null while goodsid keeps its 0. The name of
        // the key column is what tells a sales line from an outsourcing line.
        QTest::newRow("sales line") << "saledetailid" << "null,0";
        QTest::newRow("outsourcing line") << "outdetailid" << "0,0";
    }

    void saleLineIdsOfZeroBecomeNull()
    {
        QFETCH(QString, key);
        QFETCH(QString, values);
        MemTable t;
        t.addField(key, MemFieldType::Integer);
        t.addField("unitid", MemFieldType::Integer);
        t.addField("goodsid", MemFieldType::Integer);
        QVERIFY(t.open());
        appendLine(t, {{"unitid", 0}, {"goodsid", 0}});
        // The key field is never set, so the values start with unitid.
        QCOMPARE(BuildDeltaSqlLists(t, key).insertRows.at(0).at(1), values);
    }

    // Row numbers run on across the line tables of one request, and each request has its own.
    void requestNumbersRowsAcrossLineTables()
    {
        MemTable a, b, unchanged;
        definePriceLines(a);
        definePriceLines(b);
        definePriceLines(unchanged);
        for (int i = 0; i < 2; ++i)
            appendLine(a, {{"companyid", i + 1}});
        for (int i = 0; i < 3; ++i)
            appendLine(b, {{"companyid", i + 10}});

        SaveRequest first(productMaster(SaveUpdate::Insert, 0, "", "'x',1", "tablecode=''"));
        SaveRequest second;
        // The third argument is the position of the line table and becomes the suffix of its
        // names, as in insertcnt0 and detailtbname0.
        AddDetailTableToRequest(a, first, 0, "aa_goodscprice", "goodscpriceid");
        // The same table goes into a second request, which shows that adding it does not use up
        // its changes.
        AddDetailTableToRequest(a, second, 0, "aa_goodscprice", "goodscpriceid");
        AddDetailTableToRequest(b, first, 1, "aa_goodspprice", "goodscpriceid");
        // A table without changes still takes a position: d_tbcnt becomes 3 and its three counts
        // are written as "0".
        AddDetailTableToRequest(unchanged, first, 2, "aa_goodscprice", "goodscpriceid");

        const QJsonObject j = first.json();
        QCOMPARE(j.value("d_tbcnt").toString(), "3");
        QCOMPARE(j.value("detailtbname1").toString(), "aa_goodspprice");
        QCOMPARE(j.value("insertcnt0").toString(), "2");
        QCOMPARE(j.value("insertcnt1").toString(), "3");
        for (const char *k : {"insertcnt2", "editcnt2", "delcnt2", "editcnt0", "delcnt1"})
            QCOMPARE(j.value(k).toString(), "0");
        // Table a holds insertdata0 and insertdata1, and b goes on with 2 to 4. Entry 2 is
        // therefore b's first line with companyid 10, and entry 4 its last with 12.
        QCOMPARE(texts(j.value("insertdata1")).at(1), "2");
        QCOMPARE(texts(j.value("insertdata2")).at(1), "10");
        QCOMPARE(texts(j.value("insertdata4")).at(1), "12");
        QVERIFY(!j.contains("insertdata5"));
        QCOMPARE(first.insertDataIndex(), 5);
        // A counter shared between requests would give 7 here.
        QCOMPARE(second.insertDataIndex(), 2);
        QVERIFY(second.json().contains("insertdata0"));
        QCOMPARE(j.value("m_billcodde").toString(), QString());
        QCOMPARE(j.value("modalflag").toString(), "0");
        QCOMPARE(j.value("billflag").toString(), "200");
        QCOMPARE(j.value("m_pkid").toString(), "0");

        // Clearing sets the running number back to 0 and removes the entries, so a request can be
        // filled again without leftovers.
        ClearSaveRequestLists(first);
        QCOMPARE(first.insertDataIndex(), 0);
        QCOMPARE(first.json().value("d_tbcnt").toString(), "0");
        QVERIFY(!first.json().contains("insertdata0"));
    }

    // ---- executor: records ------------------------------------------------------------

    // A product with lines in two price lists: inserted, then changed, deleted and added to in
    // one save; no operation-log row for a record.
    void recordWithTwoLineTables()
    {
        TestHome home;
        createProductTables();
        MemTable cprice, pprice;
        // Loaded empty to get the field types; the lines appended below name no goodsid.
        load(cprice, "aa_goodscprice", "goodsid=0");
        load(pprice, "aa_goodspprice", "goodsid=0");
        appendLine(cprice, {{"companyid", 1}, {"price", 5}});
        appendLine(cprice, {{"companyid", 2}, {"price", 6}, {"remark", "vip"}});
        appendLine(pprice, {{"companyid", 3}, {"price", 2}});
        // Key 0 and an empty number ask the executor to assign both.
        SaveRequest insert(productMaster(SaveUpdate::Insert, 0, "", "'海报',12.5", "tablecode=''"));
        AddDetailTableToRequest(cprice, insert, 0, "aa_goodscprice", "goodscpriceid");
        AddDetailTableToRequest(pprice, insert, 1, "aa_goodspprice", "goodsppriceid");
        const SaveReply added = ExecuteSaveRequest(insert);
        QCOMPARE(added.msg, QString());
        QCOMPARE(added.key, 1);
        QCOMPARE(added.billCode, "CP0001");   // drawn from the product rule
        QCOMPARE(DataScalar("select tablecode||'|'||name||'|'||price from aa_goods where goodsid=1").toString(),
                 "CP0001|海报|12.5");
        // The lines have taken the key of the new product although they did not carry it.
        QCOMPARE(rows("aa_goodscprice", "goodsid=1"), 2);
        QCOMPARE(rows("aa_goodspprice", "goodsid=1 and goodsppriceid=1"), 1);
        QCOMPARE(DataScalar("select group_concat(goodscpriceid) from aa_goodscprice").toString(), "1,2");
        // The counter holds the last key given out, 2 after two lines.
        QCOMPARE(DataScalar("select maxkey from xt_tablekey where tablename='aa_goodscprice'").toInt(), 2);

        // Loaded again so that the lines have their real keys and count as unchanged; the second
        // save must send the new changes and not repeat the inserts.
        load(cprice, "aa_goodscprice", "goodsid=1");
        load(pprice, "aa_goodspprice", "goodsid=1");
        // Row 1 is edited before row 0 is deleted, while the positions still follow the loaded
        // order.
        editLine(cprice, 1, {{"price", 7}, {"remark", QVariant()}});
        deleteLine(cprice, 0);
        appendLine(pprice, {{"companyid", 4}, {"price", 3}});
        editLine(pprice, 0, {{"price", 2.5}});
        SaveRequest update(productMaster(SaveUpdate::Update, 1, "CP0001", "name='海报2'", "goodsid<0"));
        AddDetailTableToRequest(cprice, update, 0, "aa_goodscprice", "goodscpriceid");
        AddDetailTableToRequest(pprice, update, 1, "aa_goodspprice", "goodsppriceid");
        const SaveReply changed = ExecuteSaveRequest(update);
        QCOMPARE(changed.msg, QString());
        QCOMPARE(changed.key, 1);
        QCOMPARE(DataScalar("select name from aa_goods").toString(), "海报2");
        QCOMPARE(rows("aa_goodscprice"), 1);
        // The column is real, so 7 reads back as 7.0. coalesce is needed because joining a null
        // with || would make the whole text null.
        QCOMPARE(DataScalar("select price||'|'||coalesce(remark,'null') from aa_goodscprice where goodscpriceid=2").toString(),
                 "7.0|null");
        QCOMPARE(rows("aa_goodspprice", "goodsid=1"), 2);
        QCOMPARE(DataScalar("select price from aa_goodspprice where goodsppriceid=1").toDouble(), 2.5);
        QCOMPARE(rows("xt_log"), 0);
        QVERIFY(logCodes().isEmpty());
    }

    // A failing line statement takes the whole save back: master row, the other table's
    // lines, earlier lines of its own table, keys.
    void failingLineSavesNothing_data()
    {
        QTest::addColumn<int>("updateFlag");
        QTest::newRow("new record") << int(SaveUpdate::Insert);
        QTest::newRow("changed record") << int(SaveUpdate::Update);
    }

    void failingLineSavesNothing()
    {
        QFETCH(int, updateFlag);
        TestHome home;
        createProductTables();
        ExecData({"insert into aa_goods(goodsid,tablecode,name) values(1,'CP0001','a')",
                  "insert into aa_goodscprice values(1,1,1,5,''),(2,1,2,6,'')",
                  "insert into aa_goodspprice values(1,1,3,2,'')",
                  "insert into xt_tablekey(tablename,maxkey) values('aa_goods',1),('aa_goodscprice',2),('aa_goodspprice',1)"});
        MemTable cprice, pprice;
        // A new record starts from empty line tables, a changed one from the stored lines.
        const QString lines = updateFlag == SaveUpdate::Insert ? "goodsid=0" : "goodsid=1";
        load(cprice, "aa_goodscprice", lines);
        load(pprice, "aa_goodspprice", lines);
        if (updateFlag == SaveUpdate::Update) {
            // Removes key 1, so position 0 in the next line is key 2.
            deleteLine(cprice, 0);
            editLine(cprice, 0, {{"price", 9}});
            editLine(pprice, 0, {{"price", 4}});
        }
        // The first table's single new line takes insertdata0. The five lines of the second take 1
        // to 5, which makes insertdata3 its third.
        appendLine(pprice, {{"companyid", 20}, {"price", 3}});
        for (int i = 0; i < 5; ++i)
            appendLine(cprice, {{"companyid", 10 + i}, {"price", 1}});
        SaveRequest request(productMaster(updateFlag, updateFlag == SaveUpdate::Insert ? 0 : 1, "CP0002",
                                          updateFlag == SaveUpdate::Insert ? "'b',1" : "name='changed'",
                                          "goodsid<0"));
        // Added first, so that its line statements come before the failing one and have to be
        // undone.
        AddDetailTableToRequest(pprice, request, 0, "aa_goodspprice", "goodsppriceid");
        AddDetailTableToRequest(cprice, request, 1, "aa_goodscprice", "goodscpriceid");
        // The third new line of the second table names a column the table does not have.
        QJsonArray third = request.json().value("insertdata3").toArray();
        // A column and a value are added together. The lists stay equal in length, and the
        // statement fails on the unknown column alone.
        third[0] = third[0].toString() + ",nosuchcolumn";
        third[1] = third[1].toString() + ",1";
        // Replaces the entry under its old name; the counts still fit.
        request.json().insert("insertdata3", third);

        // Passing the JSON object gives a JSON reply, with the key as a text. The number comes
        // back as it was sent.
        const QJsonObject reply = ExecuteSaveRequest(request.json());
        QCOMPARE(reply.value("msg").toString(), "保存失败！");
        QCOMPARE(reply.value("m_pkid").toString(), "0");
        QCOMPARE(reply.value("m_billcode").toString(), "CP0002");
        QCOMPARE(DataScalar("select group_concat(goodsid||name) from aa_goods").toString(), "1a");
        QCOMPARE(DataScalar("select group_concat(goodscpriceid||':'||price) from aa_goodscprice").toString(), "1:5.0,2:6.0");
        QCOMPARE(DataScalar("select group_concat(goodsppriceid||':'||price) from aa_goodspprice").toString(), "1:2.0");
        // Keys drawn for the new rows are given back too: the counters stand at 1, 2 and 1, as
        // before the save.
        QCOMPARE(DataScalar("select group_concat(tablename||maxkey) from xt_tablekey where tablename like 'aa_goods%' order by tablename").toString(),
                 "aa_goods1,aa_goodscprice2,aa_goodspprice1");
        QCOMPARE(logCodes(), QStringList{"B_10000"});
    }

    void recordDuplicates_data()
    {
        QTest::addColumn<int>("billFlag");
        QTest::addColumn<int>("updateFlag");
        QTest::addColumn<QString>("answer");
        // Each row writes to aa_staff; the bill flag decides just the wording of the refusal. A
        // kind without a wording of its own gets the general text.
        QTest::newRow("product") << 200 << int(SaveUpdate::Insert) << "产品编号重复！";
        QTest::newRow("staff") << 201 << int(SaveUpdate::Insert) << "员工编号重复！";
        QTest::newRow("staff update") << 201 << int(SaveUpdate::Update) << "员工编号重复！";
        QTest::newRow("other kind") << 7 << int(SaveUpdate::Insert) << "保存失败！";
    }

    void recordDuplicates()
    {
        QFETCH(int, billFlag);
        QFETCH(int, updateFlag);
        QFETCH(QString, answer);
        TestHome home;
        // Without the shipped operator and its key row.
        ExecData({"delete from aa_staff", "delete from xt_tablekey where tablename='aa_staff'",
                  "insert into aa_staff(staffid,tablecode,name) values(1,'YG001','a'),(2,'YG002','b')"});
        SaveMaster m;
        m.modalFlag = SaveModal::Record;
        m.billFlag = billFlag;
        m.updateFlag = updateFlag;
        m.table = "aa_staff";
        m.fields = "name";
        // The update tries to move the second record to the number of the first.
        m.content = updateFlag == SaveUpdate::Insert ? "'c'" : "tablecode='YG001'";
        m.keyColumn = "staffid";
        m.key = updateFlag == SaveUpdate::Insert ? 0 : 2;
        // Lower case on purpose: it has to collide with the stored YG001.
        m.billCode = "yg001";
        m.rule = 3;
        // An update excludes its own row, since otherwise a record that keeps its number would
        // collide with itself.
        m.checkCondition = "tablecode='yg001'" + QString(updateFlag == SaveUpdate::Update ? " and staffid<>2" : "");
        const SaveReply reply = ExecuteSaveRequest(SaveRequest(m));
        QCOMPARE(reply.msg, answer);
        QCOMPARE(reply.key, 0);
        QCOMPARE(DataScalar("select group_concat(tablecode) from aa_staff").toString(), "YG001,YG002");
        // The refusal must not leave a counter behind, and none existed before.
        QCOMPARE(DataScalar("select count(*) from xt_tablekey where tablename='aa_staff'").toInt(), 0);
        QVERIFY(logCodes().isEmpty());   // a refusal is not an error
    }

    // A record another operator deleted while it was open: the save writes nothing and
    // says so instead of reporting success.
    void updateOfDeletedRecordIsRefused()
    {
        TestHome home;
        createProductTables();
        ExecData({"insert into aa_goods(goodsid,tablecode,name) values(1,'CP0001','a')"});
        MemTable cprice;
        // The line table is loaded while the product still exists, as in an open editor.
        load(cprice, "aa_goodscprice", "goodsid=1");
        appendLine(cprice, {{"companyid", 1}, {"price", 5}});
        // Removed by direct SQL, so neither the memory table nor the request knows of it.
        ExecData({"delete from aa_goods where goodsid=1"});

        SaveRequest request(productMaster(SaveUpdate::Update, 1, "CP0001", "name='b'", "goodsid<0"));
        AddDetailTableToRequest(cprice, request, 0, "aa_goodscprice", "goodscpriceid");
        const SaveReply reply = ExecuteSaveRequest(request);
        QCOMPARE(reply.msg, RecordMissingText);
        // An update that finds no row is not an SQL error, so the executor has to notice it and
        // answer with key 0.
        QCOMPARE(reply.key, 0);
        QCOMPARE(rows("aa_goods"), 0);
        // The new line could have been inserted without any error and would then belong to no
        // product.
        QCOMPARE(rows("aa_goodscprice"), 0);
        QVERIFY(logCodes().isEmpty());
    }

    // A line edited or deleted by this save after another operator deleted it: the save is
    // refused and nothing of it is written.
    void lineDeletedMeanwhileIsRefused_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<int>("updateFlag");
        QTest::addColumn<bool>("editIt");   // edit the vanished line, otherwise delete it
        QTest::newRow("order, edited line") << true << SaveUpdate::Update << true;
        QTest::newRow("order, deleted line") << true << SaveUpdate::Update << false;
        // Without a master update, the line statement alone has to reveal the loss.
        QTest::newRow("order lines only, edited line") << true << SaveUpdate::LinesOnly << true;
        QTest::newRow("product, edited line") << false << SaveUpdate::Update << true;
        QTest::newRow("product, deleted line") << false << SaveUpdate::Update << false;
    }

    void lineDeletedMeanwhileIsRefused()
    {
        QFETCH(bool, document);
        QFETCH(int, updateFlag);
        QFETCH(bool, editIt);
        TestHome home;
        createProductTables();
        // One body serves both kinds; only the names of the line table, its key and the master's
        // key differ.
        const QString lineTable = document ? "ss_saledetail" : "aa_goodscprice";
        const QString lineKey = document ? "saledetailid" : "goodscpriceid";
        const QString master = document ? "saleid" : "goodsid";
        ExecData({"insert into ss_sale(saleid,billcode,m_remark) values(1,'A-1','first')",
                  "insert into aa_goods(goodsid,tablecode,name) values(1,'CP0001','a')",
                  QString("insert into %1(%2,%3,price) values(1,1,5),(2,1,6)").arg(lineTable, lineKey, master),
                  "insert into xt_tablekey(tablename,maxkey) values('" + lineTable + "',2)"});
        MemTable lines;
        load(lines, lineTable, master + "=1");
        // Position 1 is key 2, the line that is about to vanish.
        if (editIt)
            editLine(lines, 1, {{"price", 9}});
        else
            deleteLine(lines, 1);
        // This edit and the new line below are valid by themselves; they are here to show that
        // they are not written either.
        editLine(lines, 0, {{"price", 7}});
        appendLine(lines, {{"price", 8}});
        ExecData({"delete from " + lineTable + " where " + lineKey + "=2"});   // the other operator

        SaveRequest request(document ? saleMaster(updateFlag, 1, "A-1")
                                     : productMaster(updateFlag, 1, "CP0001", "name='b'", "goodsid<0"));
        AddDetailTableToRequest(lines, request, 0, lineTable, lineKey);
        const SaveReply reply = ExecuteSaveRequest(request);
        // A document says that its state changed, a record that it is missing.
        QCOMPARE(reply.msg, document ? BillStateChangedText : RecordMissingText);
        QCOMPARE(reply.key, 0);
        QCOMPARE(DataScalar("select group_concat(" + lineKey + "||':'||price) from " + lineTable).toString(), "1:5.0");
        QCOMPARE(rows("ss_sale", "m_remark='first'"), 1);
        QCOMPARE(rows("aa_goods", "name='a'"), 1);
        QCOMPARE(rows("xt_log"), 0);
        // The new line would have drawn key 3; the counter has to stay at 2.
        QCOMPARE(DataScalar("select maxkey from xt_tablekey where tablename='" + lineTable + "'").toInt(), 2);
        QVERIFY(logCodes().isEmpty());
    }

    // A date cleared in the editor is stored as null, not as an empty text; the other dates
    // keep their stored form.
    void clearedDateIsStoredAsNull()
    {
        TestHome home;
        ExecData({"insert into ss_sale(saleid,billcode,billdate,jhfs_date,shdate) values"
                  "(1,'A-1','2024-03-05','2024-03-08',null)"});
        MemTable order;
        load(order, "ss_sale", "saleid=1");
        // The types come from the column declarations. If the field were loaded as text, the
        // cleared value would be written as '' and not as null.
        QCOMPARE(order.field(order.fieldIndex("jhfs_date")).type, MemFieldType::Date);
        QCOMPARE(order.field(order.fieldIndex("shdate")).type, MemFieldType::DateTime);
        // This is how an editor hands over an emptied date: a text without content set into a date
        // field.
        editLine(order, 0, {{"jhfs_date", QString()}, {"m_remark", "changed"}});
        // The order row itself is sent as the line table, so its dates pass through the builder
        // and not through a hand-written assignment.
        SaveRequest request(saleMaster(SaveUpdate::LinesOnly, 1, "A-1"));
        AddDetailTableToRequest(order, request, 0, "ss_sale", "saleid");
        QCOMPARE(ExecuteSaveRequest(request).msg, QString());
        // The first part reads 1 when the date is null. The edit writes billdate again as well, so
        // its type and text show that the stored form survives.
        QCOMPARE(DataScalar("select (jhfs_date is null)||'|'||typeof(billdate)||'|'||billdate||'|'||m_remark"
                            " from ss_sale").toString(),
                 "1|text|2024-03-05|changed");
    }

    // Every date and time column of the business database is declared as one.
    void dateColumnsAreDeclaredAsDates()
    {
        TestHome home;
        DbConnection c(DataConnDefName);
        QSqlQuery tables = c.select("select name from sqlite_master where type='table' and name not like 'sqlite%'");
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        tables.finish();
        int checked = 0;
        for (const QString &table : std::as_const(names)) {
            QSqlQuery q = c.select("pragma table_info(" + table + ")");
            // In the result of table_info, column 1 is the name and column 2 the declared type.
            while (q.next()) {
                const QString column = q.value(1).toString();
                const QString type = q.value(2).toString().toUpper();
                // The names opdate, shdate and zfdate end in "date" but hold a time as well, so
                // they are sorted out before the rule for dates is applied.
                const bool isTime = column == "opdate" || column.endsWith("time") || column == "shdate"
                                    || column == "zfdate";
                // re_month.curdate holds a month ("yyyy-mm"), not a day.
                const bool isMonth = table == "re_month" && column == "curdate";
                const bool isDate = !isTime && !isMonth && (column.endsWith("date") || column == "birthday");
                if (isTime)
                    QVERIFY2(type == "DATETIME", qPrintable(table + "." + column + " is " + type));
                else if (isDate)
                    QVERIFY2(type == "DATE", qPrintable(table + "." + column + " is " + type));
                // Adds 1 for a column that was checked and 0 otherwise.
                checked += isTime || isDate;
            }
        }
        // Without a minimum, the test would pass when no table or no matching column was found.
        QVERIFY(checked >= 20);
    }

    // ---- executor: documents ----------------------------------------------------------

    void documentSavesWriteOneLogRowEach()
    {
        TestHome home;
        createProductTables();
        // Fixes the day inside the drawn number and the time in the log row.
        Prompts::handlers().now = [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)); };

        // The empty number has the executor draw the first one of the day from the rule.
        const SaveReply added = saveNewOrder("", 3);
        QCOMPARE(added.msg, QString());
        QCOMPARE(added.billCode, "XS-20240305-0001");
        QCOMPARE(DataScalar("select billcode from ss_sale where saleid=" + QString::number(added.key)).toString(),
                 added.billCode);
        QCOMPARE(rows("ss_saledetail", "saleid=" + QString::number(added.key)), 3);
        QCOMPARE(DataScalar("select group_concat(op_name||'|'||opdate||'|'||opcontent||'|'||billcode||'|'||billid||'|'||logflag)"
                            " from xt_log").toString(),
                 "张三|2024-03-05 10:11:12|【新增】单据|XS-20240305-0001|1|0");

        // An edit of the order with one line deleted, one added and two changed.
        MemTable lines;
        load(lines, "ss_saledetail", "saleid=1");
        // Afterwards positions 0 and 1 are the former second and third lines, which are the ones
        // edited below.
        deleteLine(lines, 0);
        editLine(lines, 0, {{"qty", 2}});
        editLine(lines, 1, {{"qty", 3}});
        appendLine(lines, {{"goodsid", 2}, {"name", "new"}});
        SaveRequest update(saleMaster(SaveUpdate::Update, 1, added.billCode));
        AddDetailTableToRequest(lines, update, 0, "ss_saledetail", "saledetailid");
        QCOMPARE(ExecuteSaveRequest(update).msg, QString());
        QCOMPARE(DataScalar("select m_remark from ss_sale").toString(), "changed");
        // The new line names no quantity, so the column default supplies the final 0.0.
        QCOMPARE(DataScalar("select group_concat(qty) from ss_saledetail where saleid=1").toString(), "2.0,3.0,0.0");
        // The parts have a fixed order, master, deleted, added, changed, whatever the order of
        // editing. Two changed lines give one mention.
        QCOMPARE(DataScalar("select opcontent from xt_log where logid=2").toString(),
                 "【修改】主单据、【删除】明细、【新增】明细、【修改】明细");

        // Lines only, and nothing at all: the second writes no row.
        load(lines, "ss_saledetail", "saleid=1");
        deleteLine(lines, 0);
        SaveRequest linesOnly(saleMaster(SaveUpdate::LinesOnly, 1, added.billCode));
        AddDetailTableToRequest(lines, linesOnly, 0, "ss_saledetail", "saledetailid");
        QCOMPARE(ExecuteSaveRequest(linesOnly).msg, QString());
        // No line table is added and the master is not written, so the save succeeds without doing
        // anything.
        SaveRequest nothing(saleMaster(SaveUpdate::LinesOnly, 1, added.billCode));
        QCOMPARE(ExecuteSaveRequest(nothing).msg, QString());
        QCOMPARE(DataScalar("select group_concat(opcontent,'/') from xt_log where logid>2").toString(), "【删除】明细");

        // The settings save: changed numbering rules, no master row.
        MemTable rules;
        // Loaded directly because all rules are wanted, in key order; position 3 is then the rule
        // with key 4.
        QVERIFY(LoadPagedData(&rules, PagedMode::AllRows, "xt_billconfig", "*", "billconfigid", false, "", 1, "").ok);
        editLine(rules, 3, {{"startno", "00001"}});
        // Table, key and number keep their defaults; the bill flag alone marks the save as one of
        // settings.
        SaveMaster s;
        s.billFlag = SaveBillFlag::Settings;
        s.updateFlag = SaveUpdate::LinesOnly;
        SaveRequest settings(s);
        AddDetailTableToRequest(rules, settings, 0, "xt_billconfig", "billconfigid");
        const SaveReply saved = ExecuteSaveRequest(settings);
        QCOMPARE(saved.msg, QString());
        QCOMPARE(DataScalar("select startno from xt_billconfig where billconfigid=4").toString(), "00001");
        // The two earlier updates and the insert took log rows 1 to 3. This one has no document,
        // so the number is empty, the id is 0 and the flag is 100 instead of 0.
        QCOMPARE(DataScalar("select opcontent||'|'||billcode||'|'||billid||'|'||logflag from xt_log where logid=4").toString(),
                 "【修改】系统设置、编号设置||0|100");
        QCOMPARE(rows("xt_log"), 4);
    }

    // A number another document took: a shown number is drawn afresh, a typed one refused.
    void documentNumberTaken_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("shown, free") << "XS-20240305-0009" << true << "" << "XS-20240305-0009";
        // Numbers 0001 and 0002 are both in use, so the fresh one is 0003, and the reply has to
        // tell the caller about it.
        QTest::newRow("shown, taken") << "XS-20240305-0001" << true << "" << "XS-20240305-0003";
        QTest::newRow("typed, free") << "MY-1" << false << "" << "MY-1";
        QTest::newRow("typed, taken") << "XS-20240305-0002" << false << "单据编号重复！" << "";
        // Numbers differing in letter case alone count as the same.
        QTest::newRow("typed, taken in other letter case") << "xs-20240305-0002" << false << "单据编号重复！" << "";
    }

    void documentNumberTaken()
    {
        QFETCH(QString, code);
        QFETCH(bool, shown);
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        TestHome home;
        createProductTables();
        Prompts::handlers().now = [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0)); };
        // The two orders that occupy the numbers, with one line and one log row each; the counts
        // below include them.
        QCOMPARE(saveNewOrder("", 1).billCode, "XS-20240305-0001");
        QCOMPARE(saveNewOrder("", 1).billCode, "XS-20240305-0002");

        const SaveReply reply = saveNewOrder(code, 2, shown);
        QCOMPARE(reply.msg, answer);
        // A refused save answers key 0 and must leave the counts at those of the two earlier
        // orders.
        QCOMPARE(reply.key, answer.isEmpty() ? 3 : 0);
        QCOMPARE(rows("ss_sale"), answer.isEmpty() ? 3 : 2);
        // Two earlier lines plus the two of this order.
        QCOMPARE(rows("ss_saledetail"), answer.isEmpty() ? 4 : 2);
        QCOMPARE(rows("xt_log"), answer.isEmpty() ? 3 : 2);
        if (answer.isEmpty()) {
            QCOMPARE(reply.billCode, stored);
            QCOMPARE(DataScalar("select billcode from ss_sale where saleid=3").toString(), stored);
        }
    }

    // An order audited, voided or deleted meanwhile is not changed; a number changed to one
    // another order has is refused, the order's own number is not.
    void documentUpdateRefusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("answer");
        QTest::newRow("pending") << "" << 1 << "A-1" << "";
        QTest::newRow("audited") << "update ss_sale set billstate=1 where saleid=1" << 1 << "A-1" << "单据状态已改变或已删除！";
        QTest::newRow("voided") << "update ss_sale set billstate=2 where saleid=1" << 1 << "A-1" << "单据状态已改变或已删除！";
        QTest::newRow("deleted") << "delete from ss_sale where saleid=1" << 1 << "A-1" << "单据状态已改变或已删除！";
        QTest::newRow("number of another order") << "" << 1 << "A-2" << "单据编号重复！";
        QTest::newRow("new free number") << "" << 1 << "A-3" << "";
        // Order 2 is given the same number as order 1. Saving order 1 under its unchanged number
        // must still work, so the duplicate test applies to a changed number.
        QTest::newRow("own number, also on an old duplicate") << "update ss_sale set billcode='A-1' where saleid=2"
                                                              << 1 << "A-1" << "";
    }

    void documentUpdateRefusals()
    {
        QFETCH(QString, setup);
        QFETCH(int, key);
        QFETCH(QString, code);
        QFETCH(QString, answer);
        TestHome home;
        createProductTables();
        ExecData({"insert into ss_sale(saleid,billcode,m_remark) values(1,'A-1','first'),(2,'A-2','second')",
                  "insert into ss_saledetail(saledetailid,saleid,qty) values(1,1,1)",
                  "insert into xt_tablekey(tablename,maxkey) values('ss_sale',2),('ss_saledetail',1)"});
        // An empty setup means the orders stay as inserted.
        if (!setup.isEmpty())
            ExecData({setup});
        MemTable lines;
        load(lines, "ss_saledetail", "saleid=1");
        // A new line in the same request shows whether a refusal also holds back the lines.
        appendLine(lines, {{"qty", 5}});
        SaveRequest request(saleMaster(SaveUpdate::Update, key, code));
        AddDetailTableToRequest(lines, request, 0, "ss_saledetail", "saledetailid");
        const SaveReply reply = ExecuteSaveRequest(request);
        QCOMPARE(reply.msg, answer);
        const bool saved = answer.isEmpty();
        QCOMPARE(rows("ss_saledetail"), saved ? 2 : 1);
        // The master's remark tells whether the update statement took effect.
        QCOMPARE(rows("ss_sale", "m_remark='changed'"), saved ? 1 : 0);
        QCOMPARE(rows("xt_log"), saved ? 1 : 0);
        QVERIFY(logCodes().isEmpty());

        // The same refusal for a save of lines only.
        if (!saved && answer != BillCodeTakenText) {
            // A save of lines writes no master row, so the state of the order has to be tested
            // separately. A taken number is left out above because no number is written here.
            SaveRequest linesOnly(saleMaster(SaveUpdate::LinesOnly, key, code));
            AddDetailTableToRequest(lines, linesOnly, 0, "ss_saledetail", "saledetailid");
            QCOMPARE(ExecuteSaveRequest(linesOnly).msg, answer);
            QCOMPARE(rows("ss_saledetail"), 1);
        }
    }

    // A new line that carries a master key of its own (copied from another order) still
    // joins the order being saved.
    void newLineJoinsTheSavedMaster()
    {
        TestHome home;
        createProductTables();
        ExecData({"insert into ss_sale(saleid,billcode) values(1,'A-1')",
                  "insert into xt_tablekey(tablename,maxkey) values('ss_sale',1)"});
        MemTable lines;
        load(lines, "ss_saledetail", "saleid=0");
        // saleid 1 belongs to the existing order A-1, as in a line copied from there. The name has
        // a comma and quotes, so a split of the value list at commas would go wrong.
        appendLine(lines, {{"saleid", 1}, {"name", "a, 'b'"}, {"qty", 2}});
        SaveRequest request(saleMaster(SaveUpdate::Insert, 0, "A-2"));
        AddDetailTableToRequest(lines, request, 0, "ss_saledetail", "saledetailid");
        // Confirms that the builder really sent the foreign key; otherwise the result would not
        // show that the executor replaces it.
        QVERIFY(texts(request.json().value("insertdata0")).at(0).contains("saleid"));
        const SaveReply reply = ExecuteSaveRequest(request);
        QCOMPARE(reply.msg, QString());
        QCOMPARE(reply.key, 2);
        // The line belongs to order 2, not to order 1.
        QCOMPARE(DataScalar("select saleid||'|'||name||'|'||qty from ss_saledetail").toString(), "2|a, 'b'|2.0");
    }

    // Quotes in every text that reaches the database survive: the sender's escaped pieces,
    // the line values, the number and the operator's name.
    void quotesRoundTrip()
    {
        TestHome home;
        createProductTables();
        // The counter stands at 5 although the table is empty, so the new order gets key 6.
        ExecData({"insert into xt_tablekey(tablename,maxkey) values('ss_sale',5)"});
        // init() sets the usual name again before the next test.
        CurOperatorName = "O'Brien";
        MemTable lines;
        load(lines, "ss_saledetail", "saleid=0");
        // The values include a closing quote with a comment start, which would cut the statement
        // if the quotes were not doubled.
        appendLine(lines, {{"name", "it's"}, {"d_remark", "'';--"}, {"tablecode", "a'b"}});
        SaveMaster m = saleMaster(SaveUpdate::Insert, 0, "O'K-1");
        // content is SQL text and the caller has to quote its values. The bill code above is
        // passed as plain text, and the executor quotes it.
        m.content = "'2024-03-05'," + SqlQuoted(CurOperatorName) + "," + SqlQuoted("x'); drop table ss_sale;--");
        SaveRequest request(m);
        AddDetailTableToRequest(lines, request, 0, "ss_saledetail", "saledetailid");
        const SaveReply reply = ExecuteSaveRequest(request);
        QCOMPARE(reply.msg, QString());
        QCOMPARE(reply.key, 6);
        QCOMPARE(reply.billCode, "O'K-1");
        QCOMPARE(DataScalar("select billcode||'|'||op_name||'|'||m_remark from ss_sale").toString(),
                 "O'K-1|O'Brien|x'); drop table ss_sale;--");
        QCOMPARE(DataScalar("select name||'|'||d_remark||'|'||tablecode from ss_saledetail").toString(), "it's|'';--|a'b");
        // The log row is built from the operator's name and the number and needs the same care.
        QCOMPARE(DataScalar("select op_name||'|'||billcode from xt_log").toString(), "O'Brien|O'K-1");

        // A typed number with a quote is found again by the duplicate test.
        QCOMPARE(saveNewOrder("O'K-1", 1).msg, BillCodeTakenText);
    }

    // A request that cannot be read answers "保存失败！", logs why and writes nothing.
    void malformedRequests_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");   // undefined: removed
        // An undefined value stands for removing the entry, which is how one table covers both
        // missing and wrong values.
        QTest::newRow("missing master key") << "m_checkfld" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("missing table count") << "d_tbcnt" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("count not a number") << "insertcnt0" << QJsonValue("two");
        QTest::newRow("negative count") << "editcnt0" << QJsonValue("-1");
        // The text starts with a valid number, so the conversion has to accept the whole text or
        // nothing.
        QTest::newRow("key not a number") << "m_pkid" << QJsonValue("1; delete from ss_sale");
        QTest::newRow("value not a text") << "m_tbname" << QJsonValue(5);
        QTest::newRow("line table missing") << "detailtbname0" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("line table not a name") << "detailtbname0" << QJsonValue("ss_saledetail; drop table x");
        // A row of two texts instead of the five an insert entry has.
        QTest::newRow("row too short") << "insertdata0" << QJsonValue(QJsonArray{"qty", "1"});
        // Counts beyond the entries held are refused before any loop runs.
        QTest::newRow("huge insert count") << "insertcnt0" << QJsonValue("100000000");
        // The request holds one new line; a count of 2 is already too many.
        QTest::newRow("insert count one over") << "insertcnt0" << QJsonValue("2");
        // The largest 32-bit int, so a sum formed with another count would overflow if it were
        // computed as int.
        QTest::newRow("edit count, no entries") << "editcnt0" << QJsonValue("2147483647");
        QTest::newRow("delete count, no entries") << "delcnt0" << QJsonValue("1");
    }

    void malformedRequests()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        TestHome home;
        createProductTables();
        MemTable lines;
        load(lines, "ss_saledetail", "saleid=0");
        appendLine(lines, {{"qty", 1}});
        SaveRequest request(saleMaster(SaveUpdate::Insert, 0, "A-1"));
        AddDetailTableToRequest(lines, request, 0, "ss_saledetail", "saledetailid");
        // A separate copy is damaged; the request was valid before, so the one changed entry is
        // the cause of the refusal.
        QJsonObject json = request.json();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        const QJsonObject reply = ExecuteSaveRequest(json);
        QCOMPARE(reply.value("msg").toString(), "保存失败！");
        QCOMPARE(reply.value("m_pkid").toString(), "0");
        // The number is still returned, even when another part of the request could not be read.
        QCOMPARE(reply.value("m_billcode").toString(), "A-1");
        QCOMPARE(rows("ss_sale") + rows("ss_saledetail") + rows("xt_log"), 0);
        // Covers the counters of the order and of its lines; neither may be created.
        QCOMPARE(DataScalar("select count(*) from xt_tablekey where tablename like 'ss_sale%'").toInt(), 0);
        // Unlike a refusal, an unreadable request is logged, and exactly once.
        QCOMPARE(logCodes(), QStringList{"B_10000"});
    }

    // A missing row entry is skipped but still counts in the running numbers; the counts
    // may not run beyond the entries the request holds.
    void missingRowEntryIsSkipped()
    {
        TestHome home;
        createProductTables();
        MemTable lines;
        load(lines, "ss_saledetail", "saleid=0");
        for (int i = 1; i <= 3; ++i)
            appendLine(lines, {{"qty", i}});
        SaveRequest request(saleMaster(SaveUpdate::Insert, 0, "A-1"));
        AddDetailTableToRequest(lines, request, 0, "ss_saledetail", "saledetailid");
        // json() gives access to the request's own object, so take() removes the entry there. Two
        // entries remain against a count of 3, and the save is refused.
        const QJsonValue second = request.json().take("insertdata1");
        QCOMPARE(ExecuteSaveRequest(request).msg, SaveFailedText);
        QCOMPARE(rows("ss_saledetail"), 0);

        // Three entries are held again, so the count fits. Entry 1 is missing and is skipped, and
        // entry 3 lies outside the numbers 0 to 2 and is not read.
        request.json().insert("insertdata3", second); // held, beyond the count
        QCOMPARE(ExecuteSaveRequest(request).msg, QString());
        // The quantities 1 and 3 are stored. Had the gap not counted, the third line would have
        // been looked for under the wrong number.
        QCOMPARE(DataScalar("select group_concat(qty) from ss_saledetail").toString(), "1.0,3.0");
    }

    // A NUL pasted into typed text is dropped instead of cutting the statement.
    void nulInTypedTextIsDropped()
    {
        TestHome home;
        createProductTables();
        MemTable lines;
        load(lines, "ss_saledetail", "saleid=0");
        // Joined from parts so that the NUL is certain to be inside the text and not at its end.
        const QString pasted = QStringLiteral("王") + QChar(u'\0') + QStringLiteral("五's");
        appendLine(lines, {{"name", pasted}});
        SaveMaster m = saleMaster(SaveUpdate::Insert, 0, "N-1");
        // The same text takes both ways into the database: through SqlQuoted in the master part
        // and through the builder in the line.
        m.content = "'2024-03-05'," + SqlQuoted(CurOperatorName) + "," + SqlQuoted(pasted);
        SaveRequest request(m);
        AddDetailTableToRequest(lines, request, 0, "ss_saledetail", "saledetailid");
        QCOMPARE(ExecuteSaveRequest(request).msg, QString());
        // The characters after the NUL have survived, and the quote too.
        QCOMPARE(DataScalar("select m_remark from ss_sale").toString(), "王五's");
        QCOMPARE(DataScalar("select name from ss_saledetail").toString(), "王五's");
        QCOMPARE(logCodes(), QStringList());
    }
};

// Runs with a core application object, so no display is needed.
QTEST_GUILESS_MAIN(TestSaveRequest)
#include "tst_saverequest.moc"
