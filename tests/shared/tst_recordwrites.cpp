/*
 * Checks how records are inserted, updated and deleted by helpers that take SQL fragments for
 * columns, values and conditions and answer with an empty text on success or a message for the
 * user. Beyond the answer, the tests look at three traces: the rows in the table, the last key in
 * xt_tablekey and the codes in the error log. A refusal, such as a duplicate or a referenced
 * company, leaves all three as they were. A technical failure adds a log record, but no row and no
 * used key.
 */
#include "TestSupport.h"

#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QTest>
#include <QThread>

namespace {

// The last key drawn for a table, or 0 when xt_tablekey has no row for it, since max over no rows
// is null.
int maxKey(const QString &table)
{
    return DataScalar("select coalesce(max(maxkey),0) from xt_tablekey where tablename=" + SqlQuoted(table)).toInt();
}

QStringList logCodes()
{
    QStringList codes;
    for (const QString &r : ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()))) {
        // The marker is five characters long, counting the full-width colon, and a code such as
        // A_10001 has seven.
        const qsizetype at = r.indexOf("code：");
        codes << r.mid(at + 5, 7);
    }
    return codes;
}

// A customer with a typed code, as the customer editor inserts it.
QString insertCustomer(const QString &code, const QString &name, MemTable *reload = nullptr, int *key = nullptr)
{
    // The code goes in twice, as the value of tablecode and as the duplicate condition. The 0
    // after the key column means the code is kept as typed, with no number drawn for it. Passing a
    // reload table switches on reading the new row back.
    return InsertRecord(reload ? 1 : 0, reload, "aa_company",
                        "name,customerflag,startdate,updatetime,updateop,tablecode",
                        SqlQuoted(name) + ",1,'2024-03-05','2024-03-05 10:00:00','张三'," + SqlQuoted(code),
                        "tablecode=" + SqlQuoted(code), "客户编号", "companyid", 0, 2,
                        CustomerSelectFrom, CustomerSelectFields, key);
}

} // namespace

class TestRecordWrites : public QObject
{
    Q_OBJECT
private slots:
    // In a new home the first customer gets key 1 and the second key 2; the drawn key is handed
    // back with or without a reload table.
    void insertDrawsKeyAndReloadsTheRow()
    {
        TestHome home;
        MemTable edit;
        int key = 0;
        QCOMPARE(insertCustomer("KH0001", "O'Neil广告", &edit, &key), QString());
        QCOMPARE(key, 1);
        QCOMPARE(edit.recordCount(), 1);
        QCOMPARE(edit.valueAt(0, "companyid").toInt(), 1);
        QCOMPARE(edit.valueAt(0, "name").toString(), QStringLiteral("O'Neil广告"));
        // The insert does not name by_customertype. The field comes from the customer select,
        // which shows that the row was read back and not put together from the arguments.
        QVERIFY(edit.hasField("by_customertype"));
        QCOMPARE(edit.valueAt(0, "disc").toDouble(), 1.0);   // column defaults fill the rest
        QCOMPARE(insertCustomer("KH0002", "second", nullptr, &key), QString());
        QCOMPARE(key, 2);
        QCOMPARE(maxKey("aa_company"), 2);
    }

    void insertWithNumberFromTheRule()
    {
        TestHome home;
        ExecData({"insert into aa_company(companyid,tablecode,customerflag) values(7,'KH0041',1)"});
        // The column list has one entry more than the values: the number from the rule is supplied
        // for tablecode, which therefore stands last. The highest customer code is KH0041, so the
        // new one is KH0042.
        const QString result = InsertRecord(0, nullptr, "aa_company", "name,customerflag,tablecode",
                                            "'新客户',1", "tablecode=''", "客户编号", "companyid", 1, 2, "", "");
        QCOMPARE(result, QString());
        QCOMPARE(DataScalar("select tablecode from aa_company where name='新客户'").toString(), QStringLiteral("KH0042"));

        // The next number is held by a row the rule does not count (a supplier): refused as a
        // duplicate, nothing written and no key used up.
        ExecData({"insert into aa_company(companyid,tablecode,providerflag) values(9,'KH0043',1)",
                  "update xt_tablekey set maxkey=9 where tablename='aa_company'"});
        // companyid<0 matches no row, so the refusal comes from testing the drawn number KH0043
        // itself.
        QCOMPARE(InsertRecord(0, nullptr, "aa_company", "name,customerflag,tablecode", "'再一个',1",
                              "companyid<0", "客户编号", "companyid", 1, 2, "", ""),
                 QStringLiteral("客户编号重复！"));
        QCOMPARE(DataScalar("select count(*) from aa_company").toInt(), 3);
        QCOMPARE(maxKey("aa_company"), 9);
    }

    // With a typed code the condition alone decides what counts as a duplicate. In the last case
    // no company meets it, so a second KH0001 is stored.
    void duplicatesAreRefused_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("answer");
        QTest::newRow("same code") << "tablecode='KH0001'" << "客户编号重复！";
        QTest::newRow("empty condition counts every row") << "" << "客户编号重复！";
        QTest::newRow("condition no row meets") << "companyid<0" << "";
    }

    void duplicatesAreRefused()
    {
        QFETCH(QString, condition);
        QFETCH(QString, answer);
        TestHome home;
        QCOMPARE(insertCustomer("KH0001", "first"), QString());
        const QString result = InsertRecord(0, nullptr, "aa_company", "name,tablecode", "'second','KH0001'",
                                            condition, "客户编号", "companyid", 0, 0, "", "");
        QCOMPARE(result, answer);
        QCOMPARE(DataScalar("select count(*) from aa_company").toInt(), answer.isEmpty() ? 2 : 1);
        QCOMPARE(maxKey("aa_company"), answer.isEmpty() ? 2 : 1);   // a refusal draws no key
        QVERIFY(logCodes().isEmpty());
    }

    // The duplicate test runs inside the writing transaction: of eight savers of one new
    // code at the same moment exactly one gets through.
    void concurrentInsertsOfOneCode()
    {
        TestHome home;
        // Sized before the threads start: each thread writes only its own element, and the list
        // must not grow while they use it.
        QList<QString> answers(8);
        QList<QThread *> workers;
        for (int i = 0; i < 8; ++i) {
            workers << QThread::create([&answers, i] { answers[i] = insertCustomer("KH0100", QString::number(i)); });
            workers.last()->start();
        }
        // wait has to come before delete, as destroying a running QThread ends the program, and
        // before the answers are read.
        for (QThread *w : workers) {
            w->wait();
            delete w;
        }
        // A null QString equals an empty one, so this counts the savers that succeeded.
        QCOMPARE(answers.count(QString()), 1);
        QCOMPARE(answers.count(QStringLiteral("客户编号重复！")), 7);
        QCOMPARE(DataScalar("select count(*) from aa_company").toInt(), 1);
    }

    // A failed write leaves nothing behind: no row, no key used up, one error-log record.
    void failedWritesLeaveNothingBehind_data()
    {
        // Each case breaks for a different reason: a column the table lacks, an unquoted abc that
        // SQL reads as a name and not as text, and a number rule that does not exist.
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("values");
        QTest::addColumn<int>("numbering");
        QTest::addColumn<int>("rule");
        QTest::newRow("bad column") << "name,nosuchcolumn" << "'x',1" << 0 << 0;
        QTest::newRow("bad value") << "name,disc" << "'x',abc" << 0 << 0;
        QTest::newRow("number rule missing") << "name,tablecode" << "'x'" << 1 << 99;
    }

    void failedWritesLeaveNothingBehind()
    {
        QFETCH(QString, columns);
        QFETCH(QString, values);
        QFETCH(int, numbering);
        QFETCH(int, rule);
        TestHome home;
        QCOMPARE(insertCustomer("KH0001", "first"), QString());
        MemTable reload;
        const QString result = InsertRecord(1, &reload, "aa_company", columns, values, "companyid<0",
                                            "客户编号", "companyid", numbering, rule, "aa_company", "*");
        QCOMPARE(result, QStringLiteral("保存失败！"));
        QCOMPARE(DataScalar("select count(*) from aa_company").toInt(), 1);
        QCOMPARE(maxKey("aa_company"), 1);
        QCOMPARE(logCodes(), QStringList{"A_10001"});
        // A reload was asked for, but with no row saved the table is not opened.
        QVERIFY(!reload.isActive());
        // The failed insert must not leave a gap in the keys: this one gets 2, right after the 1
        // of the first customer.
        QCOMPARE(InsertRecord(0, nullptr, "aa_company", "name", "'ok'", "companyid<0", "", "companyid", 0, 0, "", ""),
                 QString());
        QCOMPARE(DataScalar("select max(companyid) from aa_company").toInt(), 2);   // the next key follows on
    }

    // The rows meeting the existence and duplicate conditions are counted: none for existence
    // means the record is gone, one or more for duplicate means the values are taken. An empty
    // condition counts the whole table, so it passes as existence and refuses as duplicate. Print
    // styles have messages of their own.
    void updateAnswers_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("existence");
        QTest::addColumn<QString>("duplicate");
        QTest::addColumn<QString>("answer");
        QTest::newRow("updated") << "aa_company" << "companyid=1" << "companyid<0" << "";
        QTest::newRow("missing row") << "aa_company" << "companyid=9" << "companyid<0" << "保存失败！该资料不存在！";
        QTest::newRow("taken code") << "aa_company" << "companyid=1" << "tablecode='KH0002'" << "保存失败！该资料已存在！";
        QTest::newRow("empty existence counts every row") << "aa_company" << "" << "companyid<0" << "";
        QTest::newRow("empty duplicate counts every row") << "aa_company" << "companyid=1" << "" << "保存失败！该资料已存在！";
        QTest::newRow("style deleted meanwhile") << "pr_printcfg" << "printcfgid=9" << "printcfgid<0" << "保存失败！该样式不存在！";
        QTest::newRow("style name taken") << "pr_printcfg" << "printcfgid=1" << "stylename='B'" << "保存失败！样式名称重复！";
        QTest::newRow("technical failure") << "aa_company" << "companyid=1" << "nosuchcolumn=1" << "保存失败！";
    }

    void updateAnswers()
    {
        QFETCH(QString, table);
        QFETCH(QString, existence);
        QFETCH(QString, duplicate);
        QFETCH(QString, answer);
        TestHome home;
        ExecData({"insert into aa_company(companyid,tablecode,name) values(1,'KH0001','a'),(2,'KH0002','b')",
                  "delete from pr_printcfg", // the shipped default styles
                  "insert into pr_printcfg(printcfgid,stylename,flag) values(1,'A',0),(2,'B',0)"});
        const QString key = table == "aa_company" ? "companyid" : "printcfgid";
        const QString set = table == "aa_company" ? "name='O''Neil'" : "flag=5";
        MemTable reload;
        // Row 1 is the target in each case; the two test conditions only decide whether the update
        // goes ahead.
        const QString result = UpdateRecord(1, &reload, table, set, existence, duplicate, key + "=1", table, key, "*");
        QCOMPARE(result, answer);
        const bool updated = answer.isEmpty();
        if (table == "aa_company")
            QCOMPARE(DataScalar("select name from aa_company where companyid=1").toString(), QString(updated ? "O'Neil" : "a"));
        QCOMPARE(reload.isActive(), updated);
        if (updated)
            QCOMPARE(reload.valueAt(0, key).toInt(), 1);
        // Only the bare failure text comes with a log record; the refusals, which name a reason,
        // leave the log empty.
        QCOMPARE(logCodes(), answer == "保存失败！" ? QStringList{"A_10002"} : QStringList{});
    }

    void emptyUpdateConditionCoversEveryRow()
    {
        TestHome home;
        ExecData({"insert into aa_company(companyid,name) values(1,'a'),(2,'b'),(3,'c')"});
        // A blank condition is no condition, not a statement ending in "where".
        int flag = 0;
        // flag is 1 and then 2, so the second pass cannot succeed on values left by the first: the
        // three rows must add up to 3 and then to 6.
        for (const QString condition : {"", "  "}) {
            ++flag;
            QCOMPARE(UpdateRecord(0, nullptr, "aa_company", "useflag=" + QString::number(flag), "",
                                  "companyid<0", condition, "", "companyid", ""),
                     QString());
            QCOMPARE(DataScalar("select sum(useflag) from aa_company").toInt(), 3 * flag);
        }
    }

    // Sales, outsourcing and payment documents each block the deletion with a message of their
    // own. In the last case the order belongs to company 6, so company 5 may go.
    void deleteRefusesReferencedCompanies_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("answer");
        QTest::newRow("sales order") << "insert into ss_sale(saleid,companyid) values(1,5)"
                                     << "该客户/外协已被业务单据引用，不能删除！";
        QTest::newRow("outsourcing order") << "insert into ot_out(outid,companyid) values(1,5)"
                                           << "该客户/外协已被外协单据引用，不能删除！";
        QTest::newRow("receipt only") << "insert into ac_charge(chargeid,companyid,referbilltype) values(1,5,2)"
                                      << "该客户/外协已被收付款单据引用，不能删除！";
        QTest::newRow("another company's order") << "insert into ss_sale(saleid,companyid) values(1,6)" << "";
    }

    void deleteRefusesReferencedCompanies()
    {
        QFETCH(QString, reference);
        QFETCH(QString, answer);
        TestHome home;
        ExecData({"insert into aa_company(companyid,name) values(5,'a'),(6,'b')", reference});
        QCOMPARE(DeleteRecord("aa_company", "companyid=5"), answer);
        QCOMPARE(DataScalar("select count(*) from aa_company where companyid=5").toInt(), answer.isEmpty() ? 0 : 1);
        // Company 6 stays in either case, so the total shows that a deletion took company 5 alone.
        QCOMPARE(DataScalar("select count(*) from aa_company").toInt(), answer.isEmpty() ? 1 : 2);
        QVERIFY(logCodes().isEmpty());   // a refusal is no failure
    }

    void deleteConditions()
    {
        TestHome home;
        ExecData({"insert into aa_company(companyid,name) values(5,'a'),(6,'b')",
                  "insert into ss_sale(saleid) values(1),(2),(3)"});
        // The company reference test needs a condition: none is a failure, nothing deleted.
        QCOMPARE(DeleteRecord("aa_company", ""), QStringLiteral("删除失败！"));
        QCOMPARE(DataScalar("select count(*) from aa_company").toInt(), 2);
        QCOMPARE(logCodes(), QStringList{"A_10003"});
        // Other tables: an empty condition deletes every row.
        QCOMPARE(DeleteRecord("ss_sale", ""), QString());
        QCOMPARE(DataScalar("select count(*) from ss_sale").toInt(), 0);
        // The table is already empty, but the unfinished condition makes the statement itself
        // fail, so it is logged.
        QCOMPARE(DeleteRecord("ss_sale", "saleid=="), QStringLiteral("删除失败！"));
        // QCOMPARE is a macro: without the parentheses the comma inside the braces would split its
        // arguments.
        QCOMPARE(logCodes(), (QStringList{"A_10003", "A_10003"}));
    }
};

QTEST_GUILESS_MAIN(TestRecordWrites)
#include "tst_recordwrites.moc"
