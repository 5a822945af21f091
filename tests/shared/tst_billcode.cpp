#include "TestSupport.h"

#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

namespace {

// Rule 4 (sales orders) with a layout of the test's own.
void setSaleRule(const QString &mark, const QString &codeType, const QString &separator,
                 const QString &startNo, bool dateSeparator, bool restart, bool department = false)
{
    ExecData({QStringLiteral("update xt_billconfig set billmark=%1,codetype=%2,separator=%3,startno=%4,"
                             "dateseparator=%5,notype=%6,departmentlimit=%7 where billconfigid=4")
                  .arg(SqlQuoted(mark), SqlQuoted(codeType), SqlQuoted(separator), SqlQuoted(startNo))
                  .arg(int(dateSeparator)).arg(int(restart)).arg(int(department))});
}

void addSaleCodes(const QStringList &codes)
{
    QStringList sql;
    int key = 1000;
    for (const QString &code : codes)
        sql << QStringLiteral("insert into ss_sale(saleid,billcode) values(%1,%2)").arg(++key).arg(SqlQuoted(code));
    ExecData(sql);
}

void fixToday(const QDate &day = QDate(2024, 3, 5))
{
    Prompts::handlers().now = [day] { return QDateTime(day, QTime(23, 59, 0)); };
}

void addDepartments()
{
    ExecData({"insert into aa_department(departmentid,name,billmark,useflag) values"
              "(1,'销售部','A',0),(2,'O''Neil组','ON',0),(3,'旧部门','OLD',1),(4,'门市部','',0),"
              "(5,'二部','B',0)"});
}

// The next number as a read of every stored code gives it: with the restart flag, the
// running number of a code that ends in the prefix and digits, whatever text stands before
// the prefix; running on, the number after the prefix's length. At most as many digits as the
// rule's width or ten.
QString numberByFullRead(const QStringList &codes, const QString &prefix, bool restart, int width)
{
    const int longest = qMax(width, 10);
    const auto isNumber = [longest](const QString &tail) {
        return !tail.isEmpty() && tail.size() <= longest
               && std::all_of(tail.begin(), tail.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    qlonglong greatest = 0;
    for (const QString &code : codes) {
        QString tail = code;
        if (!prefix.isEmpty() && restart) {
            tail.clear();
            for (qsizetype at = 0; at + prefix.size() <= code.size(); ++at)
                if (code.mid(at, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0
                    && isNumber(code.mid(at + prefix.size()))) {
                    tail = code.mid(at + prefix.size());
                    break;
                }
        } else if (!prefix.isEmpty()) {
            tail = code.mid(prefix.size());
        }
        if (isNumber(tail))
            greatest = qMax(greatest, tail.toLongLong());
    }
    const QString next = QString::number(greatest + 1);
    return prefix + (next.size() >= width ? next : QString(width - next.size(), u'0') + next);
}

// Steps of the statements a connection runs: all of them, and those walking a whole table.
struct StatementSteps {
    int vm = 0;
    int fullScan = 0;
};

int countSteps(unsigned, void *context, void *statement, void *)
{
    auto *steps = static_cast<StatementSteps *>(context);
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    steps->vm += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0);
    steps->fullScan += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
    return 0;
}

// The steps of a statement's query plan.
QStringList planSteps(DbConnection &c, const QString &sql)
{
    QStringList steps;
    QSqlQuery q = c.select("explain query plan " + sql);
    while (q.next())
        steps << q.value(3).toString();
    return steps;
}

// The draw of rule's plan steps through the table's numbering indexes (the code-end index, and
// the run index for heads as long as its key or a prefix of digits alone) and never walks the
// table.
void verifyCodeEndPlan(DbConnection &c, int rule, const QString &table)
{
    const QStringList steps = planSteps(c, PlanBillCode(rule, c).sql);
    QVERIFY2(steps.filter(QRegularExpression("USING (COVERING )?INDEX ix_" + table + "_(codeend|\\w*run) ")).size() >= 2,
             qPrintable(steps.join('\n')));
    QVERIFY2(steps.filter(QRegularExpression("^SCAN " + table + "\\b")).isEmpty(), qPrintable(steps.join('\n')));
}

// Draws told of each row stored in the transaction (a typed code, "" a drawn one, "-" a drawn
// one on a row not of the rule's kind) answer as fresh draws.
void verifyDrawsToldOfStoredRows(int rule, const QStringList &rows)
{
    const bool company = rule == 2;
    const QString insert = rule == 1   ? "insert into aa_goods(goodsid,tablecode) values(?,?)"
                           : rule == 4 ? "insert into ss_sale(saleid,billcode) values(?,?)"
                                       : "insert into aa_company(companyid,tablecode,customerflag) values(?,?,?)";
    DbConnection c(DataConnDefName);
    c.setStatementCache(true);
    BillCodeDraws draws(rule);
    c.begin();
    int key = 100;
    for (const QString &row : rows) {
        QString code = row;
        if (row.isEmpty() || row == "-") {
            code = draws.draw(c);
            QCOMPARE(code, DrawBillCode(rule, c));
        }
        QVariantList values{++key, code};
        if (company)
            values << (row == "-" ? 0 : 1);
        c.exec(insert, values);
        draws.stored(c, row.isEmpty() || row == "-" ? QString() : code);
        QCOMPARE(draws.draw(c), DrawBillCode(rule, c));
    }
    c.commit();
}

} // namespace

class TestBillCode : public QObject
{
    Q_OBJECT
private slots:
    void firstKeyIsOneThenCounts()
    {
        TestHome home;
        QCOMPARE(NextTableKey("aa_company"), 1);
        QCOMPARE(DataScalar("select maxkey from xt_tablekey where tablename='aa_company'").toInt(), 1);
        QCOMPARE(NextTableKey("aa_company"), 2);
        QCOMPARE(NextTableKey("ss_sale"), 1);
        QCOMPARE(DataScalar("select maxkey from xt_tablekey where tablename='aa_company'").toInt(), 2);
    }

    void keysDrawnByEightThreadsAreDistinct()
    {
        TestHome home;
        constexpr int threads = 8, perThread = 16;
        QList<QList<int>> drawn(threads);
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            workers << QThread::create([&drawn, t] {
                for (int i = 0; i < perThread; ++i) {
                    // Half the draws inside a writer's own transaction, half on their own.
                    if (i % 2) {
                        drawn[t] << NextTableKey("ss_sale");
                    } else {
                        DbConnection c(DataConnDefName);
                        c.begin();
                        drawn[t] << NextTableKey("ss_sale", c);
                        c.commit();
                    }
                }
            });
            workers.last()->start();
        }
        for (QThread *w : workers) {
            w->wait();
            delete w;
        }
        QSet<int> all;
        for (const auto &keys : drawn)
            for (int k : keys)
                all.insert(k);
        QCOMPARE(all.size(), threads * perThread);
        QCOMPARE(*std::min_element(all.begin(), all.end()), 1);
        QCOMPARE(*std::max_element(all.begin(), all.end()), threads * perThread);
        QCOMPARE(DataScalar("select maxkey from xt_tablekey where tablename='ss_sale'").toInt(), threads * perThread);
    }

    void keysOfARolledBackTransactionAreGivenBack()
    {
        TestHome home;
        QCOMPARE(NextTableKey("xt_log"), 1);
        {
            DbConnection c(DataConnDefName);
            c.begin();
            QCOMPARE(NextTableKey("xt_log", c), 2);
            QCOMPARE(NextTableKey("ss_sale", c), 1);
        }   // never committed
        QCOMPARE(NextTableKey("xt_log"), 2);
        QCOMPARE(DataScalar("select count(*) from xt_tablekey where tablename='ss_sale'").toInt(), 0);
    }

    // Keys drawn in memory through a transaction continue the counter, a key given back is
    // drawn again, and the counter is written once, by the flush, in the same transaction: a
    // rollback leaves it as it was. A counter out of range refuses the draw as NextTableKey does.
    void keyDrawsContinueTheCounter()
    {
        TestHome home;
        QCOMPARE(NextTableKey("aa_goods"), 1);
        TableKeyDraws keys("AA_GOODS");   // the counter's name ignores case
        {
            DbConnection c(DataConnDefName);
            c.begin();
            QCOMPARE(keys.draw(c), 2);
            QCOMPARE(keys.draw(c), 3);
            keys.giveBack(3);
            keys.giveBack(3);   // no longer the last drawn: kept
            QCOMPARE(keys.draw(c), 3);
            keys.flush(c);
            QCOMPARE(DataScalar("select maxkey from xt_tablekey where tablename='aa_goods'").toInt(), 1);
        }   // rolled back
        keys.forget();
        QCOMPARE(DataScalar("select maxkey from xt_tablekey where tablename='aa_goods'").toInt(), 1);
        {
            DbConnection c(DataConnDefName);
            c.begin();
            QCOMPARE(keys.draw(c), 2);
            keys.flush(c);
            c.commit();
        }
        keys.forget();
        QCOMPARE(NextTableKey("aa_goods"), 3);
        // A table without a counter: drawn from 1, and one key given back writes none.
        TableKeyDraws fresh("ss_sale");
        {
            DbConnection c(DataConnDefName);
            c.begin();
            QCOMPARE(fresh.draw(c), 1);
            fresh.giveBack(1);
            fresh.flush(c);
            c.commit();
        }
        QCOMPARE(DataScalar("select count(*) from xt_tablekey where tablename='ss_sale'").toInt(), 0);
        ExecData({"update xt_tablekey set maxkey=2147483647 where tablename='aa_goods'"});
        TableKeyDraws full("aa_goods");
        DbConnection c(DataConnDefName);
        c.begin();
        QVERIFY_THROWS_EXCEPTION(DbError, full.draw(c));
    }

    void aFailingKeyDrawRaises()
    {
        TestHome home;
        ExecData({"drop table xt_tablekey"});
        DbConnection c(DataConnDefName);
        QVERIFY_THROWS_EXCEPTION(DbError, NextTableKey("ss_sale", c));
    }

    void numberByLayout_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("codeType");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("startNo");
        QTest::addColumn<bool>("dateSeparator");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");

        // Date layouts (today is 2024-03-05), with and without the date separator.
        QTest::newRow("年月日") << "XS" << "年月日" << "-" << "0001" << false << true << QStringList{} << "XS-20240305-0001";
        QTest::newRow("年月日 separated") << "XS" << "年月日" << "-" << "0001" << true << true << QStringList{} << "XS-2024-03-05-0001";
        QTest::newRow("年") << "XS" << "年" << "-" << "0001" << true << true << QStringList{} << "XS-2024-0001";
        QTest::newRow("年月 no separator") << "XS" << "年月" << "" << "0001" << false << true << QStringList{} << "XS2024030001";
        QTest::newRow("月年 separated") << "XS" << "月年" << "." << "001" << true << true << QStringList{} << "XS.03.2024.001";
        QTest::newRow("月日年") << "XS" << "月日年" << "/" << "0001" << false << true << QStringList{} << "XS/03052024/0001";
        QTest::newRow("no date part") << "XS" << "自定义" << "-" << "00001" << false << false << QStringList{} << "XS-00001";
        QTest::newRow("plain numbers") << "" << "自定义" << "" << "0001" << false << false
                                       << QStringList{"0001", "0002", "ABC"} << "0003";

        // Restart under every new prefix, or run on across prefixes.
        QTest::newRow("restart: new day starts at 1") << "XS" << "年月日" << "-" << "0001" << false << true
                                                     << QStringList{"XS-20240304-0007"} << "XS-20240305-0001";
        QTest::newRow("restart: same day goes on") << "XS" << "年月日" << "-" << "0001" << false << true
                                                  << QStringList{"XS-20240305-0003", "XS-20240304-0007"} << "XS-20240305-0004";
        QTest::newRow("restart: typed number ahead") << "XS" << "年月日" << "-" << "0001" << false << true
                                                    << QStringList{"XS-20240305-0050", "XS-20240305-0003"}
                                                    << "XS-20240305-0051";
        QTest::newRow("run on across days") << "XS" << "年月日" << "-" << "0001" << false << false
                                           << QStringList{"XS-20240301-0012", "XS-20240304-0007"} << "XS-20240305-0013";

        // The running number is compared as a number and grows past its width.
        QTest::newRow("9999 to 10000") << "XS" << "年月日" << "-" << "0001" << false << true
                                       << QStringList{"XS-20240305-9999"} << "XS-20240305-10000";
        QTest::newRow("10000 to 10001") << "XS" << "年月日" << "-" << "0001" << false << true
                                        << QStringList{"XS-20240305-9999", "XS-20240305-10000"} << "XS-20240305-10001";
        QTest::newRow("grown, across days") << "XS" << "年月日" << "-" << "0001" << false << false
                                            << QStringList{"XS-20240304-9999", "XS-20240305-10000", "XS-20240305-0042"}
                                            << "XS-20240305-10001";
        QTest::newRow("no separator, grown") << "XS" << "年月日" << "" << "0001" << false << true
                                             << QStringList{"XS2024030510000", "XS202403059999"} << "XS2024030510001";
        QTest::newRow("no separator, text before the prefix")
            << "XS" << "年" << "" << "0001" << false << true << QStringList{"BXS20240007", "B-XS20240003", "XS20230099"}
            << "XS20240008";

        // Codes that are no running numbers of this layout do not count.
        QTest::newRow("typed code ignored") << "XS" << "年月日" << "-" << "0001" << false << true
                                            << QStringList{"XS-20240305-ABCD", "XS-20240305-12X"} << "XS-20240305-0001";
        QTest::newRow("mark with a quote") << "X'S" << "自定义" << "-" << "0001" << false << true
                                           << QStringList{"X'S-0041"} << "X'S-0042";
        QTest::newRow("mark with wildcards") << "X%_" << "年" << "" << "01" << false << true
                                             << QStringList{"XAB202407", "X%_202402"} << "X%_202403";
        QTest::newRow("lower-case stored code") << "XS" << "年月日" << "-" << "0001" << false << true
                                                << QStringList{"xs-20240305-0008"} << "XS-20240305-0009";

        // Widths beyond ten digits: the stored numbers of the rule's own width count.
        QTest::newRow("width 11") << "XS" << "年" << "-" << "00000000001" << false << true
                                  << QStringList{"XS-2024-00000000041", "XS-2024-00000000007"} << "XS-2024-00000000042";
        QTest::newRow("width 11, first") << "XS" << "年" << "-" << "00000000001" << false << true
                                         << QStringList{} << "XS-2024-00000000001";
        QTest::newRow("width 15") << "" << "自定义" << "" << "000000000000001" << false << false
                                  << QStringList{"000000000000009", "000000000000010", "KH0099"} << "000000000000011";
        QTest::newRow("width 15, run on across days") << "XS" << "年月日" << "-" << "000000000000001" << false << false
                                                      << QStringList{"XS-20240301-000000000000123"}
                                                      << "XS-20240305-000000000000124";
        QTest::newRow("width 12 ignores longer tails") << "XS" << "年" << "-" << "000000000001" << false << true
                                                       << QStringList{"XS-2024-000000000003", "XS-2024-0000000000099"}
                                                       << "XS-2024-000000000004";
    }

    void numberByLayout()
    {
        QFETCH(QString, mark);
        QFETCH(QString, codeType);
        QFETCH(QString, separator);
        QFETCH(QString, startNo);
        QFETCH(bool, dateSeparator);
        QFETCH(bool, restart);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        TestHome home;
        fixToday();
        setSaleRule(mark, codeType, separator, startNo, dateSeparator, restart);
        addSaleCodes(stored);
        QCOMPARE(NewBillCode(4), expected);
        DbConnection c(DataConnDefName);
        QCOMPARE(GenerateBillCode(4, c), expected);
        QCOMPARE(NewBillCode(4), expected);   // reserves nothing
    }

    void departmentMark_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<bool>("dateSeparator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mark and separator") << "销售部" << true << "A-XS-2024-0001";
        QTest::newRow("mark without date separator") << "销售部" << false << "AXS-2024-0001";
        QTest::newRow("name with a quote") << "O'Neil组" << true << "ON-XS-2024-0001";
        QTest::newRow("stopped department: no mark") << "旧部门" << false << "XS-2024-0001";
        QTest::newRow("unknown department: no mark") << "无此部门" << false << "XS-2024-0001";
        QTest::newRow("no department") << "" << true << "XS-2024-0001";
        // Without a mark there is nothing for the date separator to follow.
        QTest::newRow("department without mark, date separator") << "门市部" << true << "XS-2024-0001";
        QTest::newRow("stopped department, date separator") << "旧部门" << true << "XS-2024-0001";
        QTest::newRow("unknown department, date separator") << "无此部门" << true << "XS-2024-0001";
    }

    void departmentMark()
    {
        QFETCH(QString, department);
        QFETCH(bool, dateSeparator);
        QFETCH(QString, expected);
        TestHome home;
        fixToday();
        addDepartments();
        setSaleRule("XS", "年", "-", "0001", dateSeparator, true, true);
        CurDepartment = department;
        QCOMPARE(NewBillCode(4), expected);
        CurDepartment.clear();
    }

    // Draws row after row inside one transaction read the rule once and still answer what a
    // fresh draw answers: the greatest stored number read again after a write, a new day or
    // department taken at once; after forget() a rule changed by then counts.
    void drawsOfATransactionAnswerAsFreshDraws()
    {
        TestHome home;
        fixToday();
        ExecData({"insert into aa_department(departmentid,name,billmark) values(1,'一部','A')"});
        setSaleRule("XS", "年月日", "-", "0001", false, true, true);
        addSaleCodes({"XS-20240305-0004"});
        DbConnection c(DataConnDefName);
        c.setStatementCache(true);
        BillCodeDraws draws(4);
        c.begin();
        QCOMPARE(draws.draw(c), QStringLiteral("XS-20240305-0005"));
        QCOMPARE(draws.draw(c), QStringLiteral("XS-20240305-0005"));   // nothing stored meanwhile
        c.exec("insert into ss_sale(saleid,billcode) values(2001,'XS-20240305-0009')");
        draws.written();
        QCOMPARE(draws.draw(c), QStringLiteral("XS-20240305-0010"));
        CurDepartment = "一部";
        QCOMPARE(draws.draw(c), QStringLiteral("AXS-20240305-0001"));
        CurDepartment.clear();
        fixToday(QDate(2024, 3, 6));
        QCOMPARE(draws.draw(c), QStringLiteral("XS-20240306-0001"));
        QCOMPARE(draws.draw(c), DrawBillCode(4, c));
        c.commit();
        setSaleRule("DD", "年", "", "01", false, true);
        c.begin();
        QCOMPARE(draws.draw(c), QStringLiteral("XS-20240306-0001"));   // the rule as the plan read it
        c.commit();
        draws.forget();
        c.begin();
        QCOMPARE(draws.draw(c), QStringLiteral("DD202401"));
        c.commit();
    }

    // Told of each row stored in the transaction, the draws answer as a fresh read of every
    // code would, without reading again after rows that cannot hold a greater number: typed
    // codes of every shape, drawn numbers, and a drawn number on a row not of the rule's kind.
    void drawsToldOfStoredRowsAnswerAsFreshDraws_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QStringList>("rows");   // a typed code, "" a drawn one, "-" one not of the kind
        QTest::newRow("products") << 1
                                  << QStringList{"", "IMP0-1", "", "CP0042", "", "CPX12", "", "7", "",
                                                 "C9999", "", "cp10000", "", "写真99999", "", "", "ABC"};
        QTest::newRow("customers") << 2 << QStringList{"", "-", "", "KH0001X", "", "-", "KH12", "", "K77", ""};
        // Plain numbers hold the running number in their last digits; too many digits count
        // for nothing.
        QTest::newRow("plain numbers") << 1
                                       << QStringList{"", "100002", "", "0", "", "CP", "", "99999999999", "",
                                                      "CP00000000001", "", "100003", "100004", ""};
        // Sales orders restarting at each prefix, with department marks before it.
        QTest::newRow("restart per prefix") << 4
                                            << QStringList{"", "XS-2024-0007", "", "A-XS-2024-0020", "",
                                                           "XS-2023-0100", "", "B-XS-2024-0009X", "",
                                                           "QXS-2024-0050", ""};
    }

    void drawsToldOfStoredRowsAnswerAsFreshDraws()
    {
        QFETCH(int, rule);
        QFETCH(QStringList, rows);
        TestHome home;
        if (rule == 4) {
            fixToday();
            addDepartments();
            setSaleRule("XS", "年", "-", "0001", true, true, true);
        }
        verifyDrawsToldOfStoredRows(rule, rows);
    }

    // The same for sales orders whose prefix ends in the date's digits, after a mark as long as
    // the code-end key or alone, typed codes holding them behind text or other digits.
    void drawsEndingInDigitsToldOfStoredRows_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("22-character mark")
            << "TWENTYTWOCHARACTERMARK"
            << QStringList{"", "ATWENTYTWOCHARACTERMARK202403050040", "", "TWENTYTWOCHARACTERMARK202403040900", "",
                           "xtwentytwocharactermark202403050077", "", "BWENTYTWOCHARACTERMARK202403050300", ""};
        QTest::newRow("digits alone")
            << "" << QStringList{"", "A1202403050021", "", "XS-20240305-0400", "", "20240305202403050040", "",
                                "9920240305000000000099", "", "202403050000000001", ""};
    }

    void drawsEndingInDigitsToldOfStoredRows()
    {
        QFETCH(QString, mark);
        QFETCH(QStringList, rows);
        TestHome home;
        fixToday();
        setSaleRule(mark, "年月日", "", "0001", false, true);
        verifyDrawsToldOfStoredRows(4, rows);
    }

    void departmentNumbersRunOnTheirOwn()
    {
        TestHome home;
        fixToday();
        ExecData({"insert into aa_department(departmentid,name,billmark) values(1,'一部','A'),(2,'二部','B')"});
        setSaleRule("XS", "年", "-", "0001", true, true, true);
        addSaleCodes({"A-XS-2024-0005", "B-XS-2024-0011"});
        CurDepartment = "一部";
        QCOMPARE(NewBillCode(4), QStringLiteral("A-XS-2024-0006"));
        CurDepartment = "二部";
        QCOMPARE(NewBillCode(4), QStringLiteral("B-XS-2024-0012"));
        // Without a department the prefix is found behind every department's mark.
        CurDepartment.clear();
        QCOMPARE(NewBillCode(4), QStringLiteral("XS-2024-0012"));
    }

    // Stored numbers with and without text before the prefix (marks of departments that
    // exist, are stopped, were deleted or never existed, with and without the separator), the
    // department limit on and off: the index gives the number a read of every stored code gives.
    void departmentMarksWithLimitOnAndOff_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("limit");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("dateSeparator");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("deleted");   // a department deleted before the draw
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const QStringList &stored, bool limit, bool restart,
                            bool dateSeparator, const QString &department, const QString &expected,
                            const QString &deleted = {}) {
            QTest::newRow(name) << stored << limit << restart << dateSeparator << department << deleted << expected;
        };
        const QStringList marked{"B-XS-2024-0007", "XS-2024-0003"};
        row("limit off, marked code counts", marked, false, true, true, "", "XS-2024-0008");
        row("limit off, operator in a department", marked, false, true, true, "销售部", "XS-2024-0008");
        row("limit on, no department", marked, true, true, true, "", "XS-2024-0008");
        row("limit on, own mark", marked, true, true, true, "销售部", "A-XS-2024-0001");
        row("limit on, the marked code's department", marked, true, true, true, "二部", "B-XS-2024-0008");
        row("limit off, stopped department's mark", {"A-XS-2024-0004", "OLD-XS-2024-0009", "XS-2024-0002"}, false,
            true, true, "", "XS-2024-0010");
        row("limit off, mark without separator", {"AXS-2024-0006", "XS-2024-0001"}, false, true, false, "",
            "XS-2024-0007");
        row("limit off, marked code of another year", {"B-XS-2023-0040", "XS-2024-0002"}, false, true, true, "",
            "XS-2024-0003");
        row("limit off, no marked codes", {"XS-2024-0003"}, false, true, true, "", "XS-2024-0004");
        row("run on, limit off", marked, false, false, true, "", "XS-2024-0004");
        row("run on, limit on, own mark", marked, true, false, true, "销售部", "A-XS-2024-0008");

        // Drawn with the date separator on, read with it off, and the other way round.
        row("separated mark, separator now off", {"B-XS-2024-0007"}, false, true, false, "", "XS-2024-0008");
        row("separated mark, separator now off, operator in its department", {"B-XS-2024-0007"}, false, true,
            false, "二部", "XS-2024-0008");
        row("separated mark, separator now off, its department deleted", {"B-XS-2024-0007"}, false, true, false,
            "", "XS-2024-0008", "二部");
        row("joined mark, separator now on", {"BXS-2024-0011", "XS-2024-0002"}, false, true, true, "",
            "XS-2024-0012");
        // Marks of departments that are gone or never were, and other leading text.
        row("deleted department's mark", {"B-XS-2024-0015", "XS-2024-0002"}, false, true, true, "",
            "XS-2024-0016", "二部");
        row("never a department's mark", {"Q-XS-2024-0021", "QZ-XS-2024-0004"}, false, true, true, "",
            "XS-2024-0022");
        row("never a department's mark, no separator", {"QXS-2024-0013"}, false, true, false, "",
            "XS-2024-0014");
        row("leading text with digits", {"A1-XS-2024-0031", "2023/XS-2024-0005"}, false, true, true, "",
            "XS-2024-0032");
        row("marked code with letters after the number", {"B-XS-2024-0077X", "B-XS-2024-0004"}, false, true,
            true, "", "XS-2024-0005");
        row("prefix twice", {"XS-2024-XS-2024-0009"}, false, true, true, "", "XS-2024-0010");
        // With the limit on, the codes holding the operator's own marked prefix count.
        row("limit on, own mark behind other text", {"X-A-XS-2024-0005", "B-XS-2024-0040"}, true, true, true,
            "销售部", "A-XS-2024-0006");
        row("limit on, own mark joined", {"AXS-2024-0004", "A-XS-2024-0009"}, true, true, false, "销售部",
            "AXS-2024-0005");
        row("limit on, another department's mark ending in the own", {"BA-XS-2024-0012"}, true, true, true,
            "销售部", "A-XS-2024-0013");
        row("limit on, the operator's department deleted", {"B-XS-2024-0007", "A-XS-2024-0030"}, true, true,
            false, "二部", "XS-2024-0031", "二部");
        row("limit on, a deleted department's mark", {"B-XS-2024-0007", "A-XS-2024-0002"}, true, true, true,
            "销售部", "A-XS-2024-0003", "二部");
    }

    void departmentMarksWithLimitOnAndOff()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, limit);
        QFETCH(bool, restart);
        QFETCH(bool, dateSeparator);
        QFETCH(QString, department);
        QFETCH(QString, deleted);
        QFETCH(QString, expected);
        TestHome home;
        fixToday();
        addDepartments();
        if (!deleted.isEmpty())
            ExecData({"delete from aa_department where name=" + SqlQuoted(deleted)});
        setSaleRule("XS", "年", "-", "0001", dateSeparator, restart, limit);
        addSaleCodes(stored);
        const QString mark = department == deleted ? ""
                             : department == "销售部" ? "A"
                             : department == "二部"   ? "B"
                                                      : "";
        const QString prefix = (limit && !mark.isEmpty() ? mark + (dateSeparator ? "-" : "") : QString()) + "XS-2024-";
        QCOMPARE(numberByFullRead(stored, prefix, restart, 4), expected);
        CurDepartment = department;
        QCOMPARE(NewBillCode(4), expected);
        DbConnection c(DataConnDefName);
        c.begin();
        BillCodeDraws draws(4);
        QCOMPARE(draws.draw(c), expected);
        c.rollback();
        CurDepartment.clear();
    }

    // Numbers drawn and stored one after another over days, departments and typed codes
    // are those a read of every stored code gives.
    void drawsMatchAFullReadOfTheCodes_data()
    {
        QTest::addColumn<QString>("codeType");
        QTest::addColumn<QString>("dateFormat");   // the date part as the layout writes it
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("startNo");
        QTest::addColumn<bool>("dateSeparator");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("department");
        QTest::newRow("restart by day") << "年月日" << "yyyyMMdd" << "-" << "0001" << false << true << false;
        QTest::newRow("restart by day, departments") << "年月日" << "yyyy-MM-dd" << "-" << "0001" << true << true << true;
        QTest::newRow("restart by year, departments, no separator") << "年" << "yyyy" << "" << "001" << false << true << true;
        QTest::newRow("restart by month, width 12") << "月年" << "MM.yyyy" << "." << "000000000001" << true << true << true;
        QTest::newRow("run on across days") << "年月日" << "yyyyMMdd" << "-" << "0001" << false << false << false;
        QTest::newRow("run on, departments") << "年月" << "yyyy-MM" << "-" << "0001" << true << false << true;
    }

    void drawsMatchAFullReadOfTheCodes()
    {
        QFETCH(QString, codeType);
        QFETCH(QString, dateFormat);
        QFETCH(QString, separator);
        QFETCH(QString, startNo);
        QFETCH(bool, dateSeparator);
        QFETCH(bool, restart);
        QFETCH(bool, department);
        TestHome home;
        addDepartments();
        setSaleRule("XS", codeType, separator, startNo, dateSeparator, restart, department);
        const QString e = dateSeparator ? separator : QString();
        const QList<QPair<QString, QString>> operators = {
            {"销售部", "A"}, {"二部", "B"}, {"门市部", ""}, {"旧部门", ""}, {"", ""}};
        const QList<QDate> days = {QDate(2024, 3, 4), QDate(2024, 3, 5), QDate(2024, 12, 31), QDate(2025, 1, 1)};
        QStringList stored;
        int key = 0;
        DbConnection writer(DataConnDefName);
        writer.exec("pragma synchronous=off");   // the test's own inserts need no flush
        for (int step = 0; step < 80; ++step) {
            const QDate day = days.at(step / 20);
            const auto &[name, mark] = operators.at(step % operators.size());
            fixToday(day);
            CurDepartment = name;
            const QString rulePrefix = "XS" + separator + day.toString(dateFormat) + separator;
            const QString prefix = department && !mark.isEmpty() ? mark + e + rulePrefix : rulePrefix;
            const QString expected = numberByFullRead(stored, prefix, restart, int(startNo.size()));
            QCOMPARE(NewBillCode(4), expected);
            // Now and then the operator types a number of their own instead.
            const QStringList typed = {expected, prefix.toLower() + "0050", prefix + "12X", prefix,
                                       prefix + QString(13, '9'), "TEMP" + QString::number(step), expected};
            const QString code = typed.at(step % typed.size());
            writer.exec(QStringLiteral("insert into ss_sale(saleid,billcode) values(%1,%2)").arg(++key).arg(SqlQuoted(code)));
            stored << code;
        }
        CurDepartment.clear();
    }

    void customersAndSuppliersNumberApart()
    {
        TestHome home;
        ExecData({"insert into aa_company(companyid,tablecode,customerflag,providerflag) values"
                  "(1,'KH0007',1,0),(2,'KH0040',0,1),(3,'WX0003',0,1)"});
        // Each rule counts only its own kind; within it the number runs on across marks.
        QCOMPARE(NewBillCode(2), QStringLiteral("KH0008"));
        QCOMPARE(NewBillCode(5), QStringLiteral("WX0041"));
    }

    // Records run on across marks: whatever follows the prefix's length counts, in codes of
    // other marks and in plain numbers too.
    void recordNumbers_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{} << "CP0001";
        QTest::newRow("own mark, any case") << QStringList{"CP0007", "cp0100", "CP0099"} << "CP0101";
        QTest::newRow("another mark of the same length") << QStringList{"CP0007", "XY0050"} << "CP0051";
        QTest::newRow("plain number: the digits after two") << QStringList{"CP0007", "12345"} << "CP0346";
        QTest::newRow("long plain number") << QStringList{"CP0007", "12345678901"} << "CP345678902";
        QTest::newRow("one letter, then digits") << QStringList{"CP0007", "A1234"} << "CP0235";
        QTest::newRow("too short to hold a number") << QStringList{"9", "A1", "CP", ""} << "CP0001";
        QTest::newRow("letters after the mark") << QStringList{"CP0007", "CPX0099", "IMP10", "CP12X", "C1X99"}
                                                << "CP0008";
        QTest::newRow("ten digits count, eleven do not") << QStringList{"CP0001234567", "CP99999999999"}
                                                         << "CP1234568";
        QTest::newRow("grown past the width") << QStringList{"CP9999", "CP10000", "CP0042"} << "CP10001";
    }

    void recordNumbers()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        TestHome home;
        QStringList sql{"insert into aa_goods(goodsid,tablecode) values(1,null)"};
        int key = 1;
        for (const QString &code : stored)
            sql << QStringLiteral("insert into aa_goods(goodsid,tablecode) values(%1,%2)").arg(++key).arg(SqlQuoted(code));
        ExecData(sql);
        QCOMPARE(numberByFullRead(stored, "CP", false, 4), expected);
        QCOMPARE(NewBillCode(1), expected);
    }

    // However many codes are stored, a draw reads the numbering index, not every code: records,
    // and documents numbered on across days.
    void drawsReadAnIndex_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("insert");   // %1 the key, %2 the code
        QTest::addColumn<QString>("stored");   // the stored codes' part before their number
        QTest::addColumn<QString>("expected");
        QTest::newRow("products") << 1 << "insert into aa_goods(goodsid,tablecode) values(%1,%2)" << "CP" << "CP2001";
        QTest::newRow("customers") << 2
                                   << "insert into aa_company(companyid,tablecode,customerflag) values(%1,%2,1)"
                                   << "KH" << "KH2001";
        QTest::newRow("suppliers") << 5
                                   << "insert into aa_company(companyid,tablecode,providerflag) values(%1,%2,1)"
                                   << "WX" << "WX2001";
        QTest::newRow("staff") << 3 << "insert into aa_staff(staffid,tablecode) values(%1,%2)" << "YG" << "YG2001";
        QTest::newRow("sales orders") << 4 << "insert into ss_sale(saleid,billcode) values(%1,%2)" << "XS-20240301-"
                                      << "XS-20240305-2001";
        QTest::newRow("outsourcing orders") << 6 << "insert into ot_out(outid,billcode) values(%1,%2)"
                                            << "WXD-20240301-" << "WXD-20240305-2001";
        QTest::newRow("charges") << 7 << "insert into ac_charge(chargeid,billcode) values(%1,%2)" << "SK-20240301-"
                                 << "SK-20240305-2001";
    }

    void drawsReadAnIndex()
    {
        QFETCH(int, rule);
        QFETCH(QString, insert);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TestHome home;
        fixToday();
        {
            DbConnection writer(DataConnDefName);
            writer.begin();
            writer.exec("update xt_billconfig set notype=0");
            for (int key = 1; key <= 2000; ++key)
                writer.exec(insert.arg(key + 10).arg(SqlQuoted(stored + QString::number(key).rightJustified(4, u'0'))));
            writer.commit();
        }
        DbConnection c(DataConnDefName);
        StatementSteps steps;
        sqlite3_trace_v2(c.handle(), SQLITE_TRACE_PROFILE, countSteps, &steps);
        QCOMPARE(DrawBillCode(rule, c), expected);
        sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
        QCOMPARE(steps.fullScan, 0);
        QVERIFY2(steps.vm > 0 && steps.vm < 2000, qPrintable(QString::number(steps.vm)));
    }

    // Restarting per prefix, a draw reads the codes beginning with today's prefix and those with
    // text before a prefix, through the indexes, not the codes of every other day.
    void restartingDrawsReadAnIndex()
    {
        TestHome home;
        fixToday();
        {
            DbConnection writer(DataConnDefName);
            writer.begin();
            for (int key = 1; key <= 2000; ++key)
                writer.exec(QStringLiteral("insert into ss_sale(saleid,billcode) values(%1,'XS-20240301-%2')")
                                .arg(key)
                                .arg(key, 4, 10, QLatin1Char('0')));
            writer.exec("insert into ss_sale(saleid,billcode) values(3001,'B-XS-20240305-0007'),"
                        "(3002,'XS-20240305-0003'),(3003,'ZZ-XS-20240304-0040')");
            writer.commit();
        }
        DbConnection c(DataConnDefName);
        StatementSteps steps;
        sqlite3_trace_v2(c.handle(), SQLITE_TRACE_PROFILE, countSteps, &steps);
        QCOMPARE(DrawBillCode(4, c), QStringLiteral("XS-20240305-0008"));
        sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
        QCOMPARE(steps.fullScan, 0);
        QVERIFY2(steps.vm > 0 && steps.vm < 1000, qPrintable(QString::number(steps.vm)));
    }

    // The same with the date's digits ending the prefix, so that the heads of every date are one:
    // heads as long as the code-end key or longer, and a prefix of digits alone over dated codes,
    // each of another day.
    void longHeadsAndDigitPrefixesReadAnIndex_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("stored");   // %1 the code's date, %2 its number
        QTest::newRow("22-character mark") << "TWENTYTWOCHARACTERMARK" << "TWENTYTWOCHARACTERMARK%1%2";
        QTest::newRow("22-character mark, marked codes") << "TWENTYTWOCHARACTERMARK" << "ATWENTYTWOCHARACTERMARK%1%2";
        QTest::newRow("19-character mark, one-letter marks") << "NINETEENCHARACTERSX" << "ANINETEENCHARACTERSX%1%2";
        QTest::newRow("digits alone, dated codes") << "" << "XS-%1-%2";
        QTest::newRow("digits alone, marked dated codes") << "" << "A-XS%1-%2";
        QTest::newRow("digits alone, codes of their own") << "" << "%1%2";
        QTest::newRow("digits alone, marked codes") << "" << "A%1%2";
    }

    void longHeadsAndDigitPrefixesReadAnIndex()
    {
        QFETCH(QString, mark);
        QFETCH(QString, stored);
        TestHome home;
        fixToday();
        setSaleRule(mark, "年月日", "", "0001", false, true);
        const auto store = [&](int first, int last) {
            DbConnection writer(DataConnDefName);
            writer.begin();
            for (int key = first; key <= last; ++key)
                writer.exec(QStringLiteral("insert into ss_sale(saleid,billcode) values(?,?)"),
                            {key, stored.arg(QDate(2014, 1, 1).addDays(key).toString("yyyyMMdd"))
                                      .arg(key, 4, 10, QLatin1Char('0'))});
            writer.commit();
        };
        store(1, 1000);
        ExecData({"insert into ss_sale(saleid,billcode) values(5001,'B" + mark + "202403050007'),(5002,'" + mark
                  + "202403050003')"});
        DbConnection c(DataConnDefName);
        const auto stepsOfDraw = [&] {
            StatementSteps steps;
            sqlite3_trace_v2(c.handle(), SQLITE_TRACE_PROFILE, countSteps, &steps);
            const QString drawn = DrawBillCode(4, c);
            sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
            return std::pair{drawn, steps};
        };
        const auto [drawn, few] = stepsOfDraw();
        QCOMPARE(drawn, mark + "202403050008");
        // Twice the codes of other days: the draw takes no more steps.
        store(1001, 3000);
        const auto [again, many] = stepsOfDraw();
        QCOMPARE(again, drawn);
        QVERIFY2(many.vm - few.vm < 50 && many.fullScan == few.fullScan,
                 qPrintable(QStringLiteral("%1 steps (%2 walking a table), then %3 (%4)")
                                .arg(few.vm).arg(few.fullScan).arg(many.vm).arg(many.fullScan)));
        QVERIFY2(many.vm < 3000, qPrintable(QString::number(many.vm)));
        verifyCodeEndPlan(c, 4, "ss_sale");
    }

    // Restarting per prefix, codes with text before it count when they hold today's prefix, in
    // any case, and only then, for every date part, the department limit on, and heads longer
    // than the code-end key (the prefix's own head, or others sharing their key's characters);
    // the draw steps through the code-end index without walking the table.
    void markedCodesByLayout_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("codeType");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("dateSeparator");
        QTest::addColumn<QString>("department");   // with the department limit on
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("daily: other days' marked codes ignored, today's counted")
            << "XS" << "年月日" << "-" << false << ""
            << QStringList{"A-XS-20240304-0090", "OLDXS-20240301-0200", "BXS-20240305-0012", "XS-20240305-0003"}
            << "XS-20240305-0013";
        QTest::newRow("daily without separator")
            << "XS" << "年月日" << "" << false << ""
            << QStringList{"AXS202403040090", "OLDXS202403050012", "XS202403050003", "BXS20240305X0400"}
            << "XS202403050013";
        QTest::newRow("monthly, date separator")
            << "XS" << "年月" << "-" << true << ""
            << QStringList{"A-XS-2024-02-0090", "B-XS-2024-03-0017", "XS-2024-03-0002"} << "XS-2024-03-0018";
        QTest::newRow("yearly, a marked code of this year")
            << "XS" << "年" << "-" << true << ""
            << QStringList{"A-XS-2023-0300", "A-XS-2024-0042", "XS-2024-0007"} << "XS-2024-0043";
        QTest::newRow("no date part")
            << "XS" << "自定义" << "-" << false << "" << QStringList{"A-XS-0041", "XS-0007", "A-XS-2024-0900"}
            << "XS-0042";
        QTest::newRow("prefix of digits alone")
            << "" << "年" << "" << false << "" << QStringList{"A20240009", "20240003", "B20230050"} << "20240010";
        QTest::newRow("marks in either case")
            << "XS" << "年" << "-" << true << ""
            << QStringList{"A-XS-2024-0005", "a-xs-2024-0021", "Ab-Xs-2024-0030", "ab-XS-2024-0002"}
            << "XS-2024-0031";
        QTest::newRow("department limit on")
            << "XS" << "年" << "-" << true << "销售部"
            << QStringList{"ZA-XS-2024-0009", "A-XS-2024-0003", "B-XS-2024-0050", "ZA-XS-2023-0070"}
            << "A-XS-2024-0010";
        QTest::newRow("prefix head longer than the key")
            << "LONGERMARKTHANTHEKEY" << "年" << "-" << true << ""
            << QStringList{"A-LONGERMARKTHANTHEKEY-2024-0007", "LONGERMARKTHANTHEKEY-2024-0003",
                           "A-LONGERMARKTHANTHEKEY-2023-0050", "B-ONGERMARKTHANTHEKEY-2024-0090"}
            << "LONGERMARKTHANTHEKEY-2024-0008";
        QTest::newRow("marked heads longer than the key, sharing its characters")
            << "XS" << "年" << "-" << true << ""
            << QStringList{"LEADING-TEXT-LONGER-THAN-KEY-XS-2024-0011",
                           "OTHER-LEADING-TEXT-LONGER-THAN-KEY-XS-2024-0044",
                           "OTHER-LEADING-TEXT-LONGER-THAN-KEY-XS-2023-0099", "XS-2024-0002"}
            << "XS-2024-0045";
        // Date digits in the run: the heads of every date are one, as long as the key or longer.
        QTest::newRow("22-character mark without separator")
            << "TWENTYTWOCHARACTERMARK" << "年月日" << "" << false << ""
            << QStringList{"TWENTYTWOCHARACTERMARK202403040090", "TWENTYTWOCHARACTERMARK202403050012",
                           "ATWENTYTWOCHARACTERMARK202403050031", "ATWENTYTWOCHARACTERMARK202403010500",
                           "xTWENTYTWOCHARACTERMARK2024030500000000009", "BWENTYTWOCHARACTERMARK202403050077"}
            << "TWENTYTWOCHARACTERMARK202403050032";
        QTest::newRow("19-character mark, one-letter marks")
            << "NINETEENCHARACTERSX" << "年月日" << "" << false << ""
            << QStringList{"ANINETEENCHARACTERSX202403040700", "BNINETEENCHARACTERSX202403050015",
                           "NINETEENCHARACTERSX202403050004", "ZZNINETEENCHARACTERSX202303050900",
                           "ANINETEENCHARACTERSX20240305X0800", "bnineteencharactersx202403050011"}
            << "NINETEENCHARACTERSX202403050016";
        QTest::newRow("19-character mark, department limit on")
            << "NINETEENCHARACTERSX" << "年月日" << "" << false << "销售部"
            << QStringList{"ANINETEENCHARACTERSX202403050007", "BANINETEENCHARACTERSX202403050030",
                           "NINETEENCHARACTERSX202403050050", "ANINETEENCHARACTERSX202403040900",
                           "BNINETEENCHARACTERSX202403050060"}
            << "ANINETEENCHARACTERSX202403050031";
        // A prefix of digits alone holds no head: it stands inside the run, behind any text or
        // other digits.
        QTest::newRow("digits alone over dated codes")
            << "" << "年月日" << "" << false << ""
            << QStringList{"XS-20240305-0400", "XS-20240304-0500", "202403050011", "A202403050013",
                           "202403040900", "A-20240304-0700"}
            << "202403050014";
        QTest::newRow("digits alone behind other digits")
            << "" << "年月日" << "" << false << ""
            << QStringList{"A1202403050021", "9920240305003", "202403050004", "XS-20240305-0400"}
            << "202403050022";
        QTest::newRow("digits alone twice in a long run")
            << "" << "年月日" << "" << false << ""
            << QStringList{"20240305202403050009", "A120240305202403050004", "2024030500000000000008"}
            << "202403050010";
    }

    void markedCodesByLayout()
    {
        QFETCH(QString, mark);
        QFETCH(QString, codeType);
        QFETCH(QString, separator);
        QFETCH(bool, dateSeparator);
        QFETCH(QString, department);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        TestHome home;
        fixToday();
        addDepartments();
        setSaleRule(mark, codeType, separator, "0001", dateSeparator, true, !department.isEmpty());
        addSaleCodes(stored);
        QCOMPARE(numberByFullRead(stored, expected.chopped(4), true, 4), expected);
        CurDepartment = department;
        QCOMPARE(NewBillCode(4), expected);
        DbConnection c(DataConnDefName);
        verifyCodeEndPlan(c, 4, "ss_sale");
        c.begin();
        BillCodeDraws draws(4);
        QCOMPARE(draws.draw(c), expected);
        c.rollback();
        CurDepartment.clear();
    }

    // Every numbered table has the code-end index the restarting draw reads, spelled as the
    // draw spells it.
    void restartingDrawsOfEveryTableUseTheCodeEndIndex_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("table");
        QTest::newRow("products") << 1 << "aa_goods";
        QTest::newRow("customers") << 2 << "aa_company";
        QTest::newRow("staff") << 3 << "aa_staff";
        QTest::newRow("sales orders") << 4 << "ss_sale";
        QTest::newRow("suppliers") << 5 << "aa_company";
        QTest::newRow("outsourcing orders") << 6 << "ot_out";
        QTest::newRow("receipts") << 7 << "ac_charge";
        QTest::newRow("payments") << 8 << "ac_charge";
    }

    void restartingDrawsOfEveryTableUseTheCodeEndIndex()
    {
        QFETCH(int, rule);
        QFETCH(QString, table);
        TestHome home;
        ExecData({"update xt_billconfig set notype=1"});
        DbConnection c(DataConnDefName);
        verifyCodeEndPlan(c, rule, table);
    }

    // With the year's digits ending the prefix, after the rule's mark or alone, the restarting
    // draw of every numbered table reads the run index too (the customers' and the suppliers'
    // own), still without walking the table.
    void restartingDrawsOfEveryTableEndingInDigitsUseTheRunIndex_data()
    {
        restartingDrawsOfEveryTableUseTheCodeEndIndex_data();
    }

    void restartingDrawsOfEveryTableEndingInDigitsUseTheRunIndex()
    {
        QFETCH(int, rule);
        QFETCH(QString, table);
        TestHome home;
        for (const char *mark : {"billmark", "''"}) {
            ExecData({QStringLiteral("update xt_billconfig set notype=1,codetype='年',separator='',billmark=%1")
                          .arg(QLatin1String(mark))});
            DbConnection c(DataConnDefName);
            verifyCodeEndPlan(c, rule, table);
            const QStringList steps = planSteps(c, PlanBillCode(rule, c).sql);
            const QString runIndex = rule == 2 ? "customerrun" : rule == 5 ? "providerrun" : "coderun";
            QVERIFY2(!steps.filter("INDEX ix_" + table + "_" + runIndex + " ").isEmpty(), qPrintable(steps.join('\n')));
        }
    }

    // Told of a stored code, the draws read that row alone, however many plain numbers the
    // table holds (reading them all again at each typed code made an import of numbered rows
    // take seconds), and the next draw reads nothing.
    void drawsReadOnlyTheStoredRow()
    {
        TestHome home;
        {
            DbConnection writer(DataConnDefName);
            writer.begin();
            for (int key = 1; key <= 2000; ++key)
                writer.exec(QStringLiteral("insert into aa_goods(goodsid,tablecode) values(%1,'%2')").arg(key).arg(key));
            writer.commit();
        }
        DbConnection c(DataConnDefName);
        c.begin();
        BillCodeDraws draws(1);
        QCOMPARE(draws.draw(c), QStringLiteral("CP0100"));   // what follows two characters
        StatementSteps steps;
        sqlite3_trace_v2(c.handle(), SQLITE_TRACE_PROFILE, countSteps, &steps);
        int key = 2000;
        for (const char *code : {"5000", "123456", "CP4999", "X9"}) {
            c.exec(QStringLiteral("insert into aa_goods(goodsid,tablecode) values(?,?)"),
                   {++key, QString::fromLatin1(code)});
            steps = {};
            draws.stored(c, QString::fromLatin1(code));
            QCOMPARE(steps.fullScan, 0);
            QVERIFY2(steps.vm < 200, qPrintable(QString::number(steps.vm)));
            steps = {};
            const QString next = draws.draw(c);
            QCOMPARE(steps.vm, 0);
            QCOMPARE(next, DrawBillCode(1, c));
        }
        sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
        QCOMPARE(draws.draw(c), QStringLiteral("CP5000"));
    }

    void failuresGiveAnEmptyNumber_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("rule");
        QTest::newRow("no such rule") << QStringList{} << 99;
        QTest::newRow("rule names a missing table")
            << QStringList{"update xt_billconfig set tablename='no_such_table' where billconfigid=4"} << 4;
        QTest::newRow("rule names no table")
            << QStringList{"update xt_billconfig set tablename='ss_sale where 1=1' where billconfigid=4"} << 4;
        QTest::newRow("department table missing")
            << QStringList{"update xt_billconfig set departmentlimit=1 where billconfigid=4",
                           "drop table aa_department"} << 4;
        QTest::newRow("beyond 32 bits")
            << QStringList{"update xt_billconfig set codetype='自定义',separator='-',notype=1 where billconfigid=4",
                           "insert into ss_sale(saleid,billcode) values(1,'XS-2147483647')"} << 4;
    }

    void failuresGiveAnEmptyNumber()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, rule);
        TestHome home;
        CurDepartment = "销售部";
        ExecData(setup);
        QCOMPARE(NewBillCode(rule), QString());
        DbConnection c(DataConnDefName);
        QCOMPARE(GenerateBillCode(rule, c), QString());
        QVERIFY_THROWS_EXCEPTION(DbError, DrawBillCode(rule, c));
        CurDepartment.clear();
    }

    void trailingNumberAndZeroPad_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("width");
        QTest::addColumn<int>("number");
        QTest::newRow("four digits") << "XS-20240305-0042" << "4" << 42;
        QTest::newRow("digits after letters") << "AB12" << "4" << 12;
        QTest::newRow("shorter than width") << "12" << "4" << 0;
        QTest::newRow("ends in a letter") << "0012A" << "4" << 0;
        QTest::newRow("width not a number") << "0012" << "x" << 0;
        QTest::newRow("longer run cut by width") << "123456" << "3" << 456;
    }

    void trailingNumberAndZeroPad()
    {
        QFETCH(QString, text);
        QFETCH(QString, width);
        QFETCH(int, number);
        QCOMPARE(TrailingNumber(text, width), number);
        QCOMPARE(ZeroPadNumber("0000", 42), QStringLiteral("0042"));
        QCOMPARE(ZeroPadNumber("0000", 12345), QStringLiteral("12345"));
        QCOMPARE(ZeroPadNumber(QString(15, '0'), 7), QString(14, '0') + "7");
    }
};

QTEST_GUILESS_MAIN(TestBillCode)
#include "tst_billcode.moc"
