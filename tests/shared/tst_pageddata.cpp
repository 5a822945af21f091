/*
 * Checks LoadPagedData against rows whose keys, counts and page splits can be worked out by hand
 * or read back with plain SQL. Each test builds a TestHome first, fills ss_sale through a
 * DbConnection, loads into a MemTable and compares the keys read back, the returned PagedResult
 * and, in several tests, the global TotalRows and PageCount. The page size isn't an argument of
 * the load: it comes from the global PageSize, which some tests set before loading. Failed loads
 * are judged by the closed target table and by the records in the day's error log.
 */
#include "TestSupport.h"

#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>

namespace {

// Sales orders with the given keys; every third one audited.
void addSales(const QList<int> &keys)
{
    DbConnection c(DataConnDefName);
    // One transaction covers the whole batch, and the commit must come before a test loads, since
    // the load doesn't go through this connection object.
    c.begin();
    // Both %1 markers take the key, so key 7 gets code XS7, company 2 and state 0, while key 9
    // gets company 4 and state 1. Conditions on billstate elsewhere rely on this rule of three.
    for (int k : keys)
        c.exec(QStringLiteral("insert into ss_sale(saleid,billcode,billdate,companyid,billstate) "
                              "values(%1,'XS%1','2024-03-05',%2,%3)")
                   .arg(k).arg(k % 5).arg(k % 3 == 0 ? 1 : 0));
    c.commit();
}

// Reads the keys in table order, so comparing the result with a list checks the order of the rows
// as well as which rows came.
QList<int> keysOf(const MemTable &t, const QString &field = QStringLiteral("saleid"))
{
    QList<int> keys;
    for (int r = 0; r < t.recordCount(); ++r)
        keys << t.valueAt(r, field).toInt();
    return keys;
}

QList<int> range(int from, int to)   // inclusive, either direction
{
    QList<int> out;
    // The direction is chosen by comparing the bounds: range(31, 2) counts down through 30 keys.
    // Equal bounds give one key, so the result is never empty.
    for (int k = from; from <= to ? k <= to : k >= to; from <= to ? ++k : --k)
        out << k;
    return out;
}

// Counts the records with code A_10000 in today's log. A test that expects an exact number needs a
// log without such records from earlier loads.
int selectErrors()
{
    int n = 0;
    for (const QString &r : ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())))
        n += r.contains("code：A_10000") ? 1 : 0;
    return n;
}

} // namespace

class TestPagedData : public QObject
{
    Q_OBJECT
private slots:
    // 61 rows at 30 a page make pages of 30, 30 and 1. Descending, page 1 is 61 to 32, page 2 is
    // 31 to 2 and page 3 is key 1 alone. The rows don't set PageSize, so they count on 30 being in
    // force.
    void pagesOf61Rows_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("desc page 1") << true << 1 << range(61, 32);
        QTest::newRow("desc page 2") << true << 2 << range(31, 2);
        QTest::newRow("desc page 3 holds one row") << true << 3 << QList<int>{1};
        // A page number past the end isn't an error and doesn't give an empty table: the load
        // answers with the last row of the requested order.
        QTest::newRow("desc beyond the last page") << true << 9 << QList<int>{1};
        QTest::newRow("asc page 1") << false << 1 << range(1, 30);
        QTest::newRow("asc page 3 holds one row") << false << 3 << QList<int>{61};
        QTest::newRow("asc beyond the last page") << false << 4 << QList<int>{61};
        QTest::newRow("page 0 is the first page") << false << 0 << range(1, 30);
    }

    void pagesOf61Rows()
    {
        QFETCH(bool, descending);
        QFETCH(int, page);
        QFETCH(QList<int>, keys);
        TestHome home;
        addSales(range(1, 61));
        MemTable t;
        // The order text and the descending flag are passed separately and must agree when one
        // page is loaded.
        const PagedResult r = LoadPagedData(&t, PagedMode::OnePage, "ss_sale", "*",
                                            descending ? "saleid desc" : "saleid asc", descending,
                                            "saleid", page, "");
        QVERIFY(r.ok);
        QVERIFY(t.isActive());
        QCOMPARE(keysOf(t), keys);
        QCOMPARE(r.totalRows, 61);
        QCOMPARE(r.pageCount, 3);
        // The globals must carry the same figures as the returned result.
        QCOMPARE(TotalRows.load(), 61);
        QCOMPARE(PageCount.load(), 3);
        QVERIFY(t.hasField("billcode"));
    }

    // Keys with gaps, a join and a condition: every page of every size against the rows
    // the plain ordered select gives, from both ends of the order.
    void everyPageMatchesTheOrderedRows()
    {
        TestHome home;
        // The fixed seed gives the same keys on every run, so a failing size and page can be
        // repeated.
        QRandomGenerator rng(20240305);
        QList<int> keys;
        // Steps of 1 to 4 leave gaps, so a load that took key values for row positions would
        // return the wrong rows.
        for (int k = 1; keys.size() < 97; k += 1 + int(rng.bounded(4)))
            keys << k;
        addSales(keys);
        // Without brackets around it, an added "and" would bind only to the second half of this
        // condition and let rows from other pages through.
        const QString condition = "a.billstate=0 or a.saleid<10";   // a top-level "or"
        // The same condition worked out in C++: state 0 means the key isn't a multiple of three,
        // and keys 3, 6 and 9 come in through the second half if they were drawn.
        QList<int> matching;
        for (int k : keys)
            if (k % 3 != 0 || k < 10)
                matching << k;

        for (int size : {1, 7, 30}) {
            PageSize = size;
            for (bool descending : {true, false}) {
                QList<int> ordered = matching;
                if (descending)
                    std::reverse(ordered.begin(), ordered.end());
                // Rounds up, so a partly filled last page counts. The loop below goes one page
                // further to reach the case beyond the end.
                const int pages = int((ordered.size() + size - 1) / size);
                for (int page = 1; page <= pages + 1; ++page) {
                    MemTable t;
                    const PagedResult r = LoadPagedData(
                        &t, PagedMode::OnePage, SaleSelectFrom, SaleSelectFields,
                        descending ? "saleid desc" : "saleid asc", descending, "saleid", page, condition);
                    QVERIFY(r.ok);
                    // Beyond the end only the final row is expected, not the whole last page
                    // again.
                    const QList<int> expected = page <= pages
                        ? ordered.mid((page - 1) * size, size)
                        : QList<int>{ordered.last()};
                    QVERIFY2(keysOf(t) == expected,
                             qPrintable(QStringLiteral("size %1 page %2 desc %3").arg(size).arg(page).arg(descending)));
                    QCOMPARE(r.totalRows, int(matching.size()));
                    QCOMPARE(r.pageCount, pages);
                    QVERIFY(t.hasField("by_companyname"));
                }
            }
        }
    }

    // The count leaves out joins that add no row and the walk hints, and a last page stops at
    // its last row: the counts and pages stay those of the plain statements, whatever the join
    // does to the rows and wherever a hint or a quoted "likely(" stands.
    void countsAndPagesAsThePlainStatements_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("keysUnique");   // false: the join repeats orders, count only
        // Every fourth order has two lines, so its key comes back twice. With state 0 that is 80
        // orders, 20 of them doubled, which makes 100 rows. Repeated keys can't mark where a page
        // ends, so only the counts are compared.
        const QString lines = QStringLiteral("(ss_sale a left join ss_saledetail d on a.saleid=d.saleid)");
        // Only companies 1 to 3 exist while orders use 0 to 4, so this join keeps 72 of the 120
        // orders. A count that dropped the join would give 120.
        const QString inner = QStringLiteral("(ss_sale a join aa_company b on a.companyid=b.companyid)");
        // Keys 61 to 120 fall in 2024, so this matches 60 orders, or 40 once state 0 is asked for
        // too.
        const QString year = SqlLikely("a.billdate>='2024-01-01'") + " and " + SqlLikely("a.billdate<'2025-01-01'");
        QTest::newRow("left join on the unique key") << SaleSelectFrom << "a.billstate=0" << true;
        QTest::newRow("left join, the joined table named") << SaleSelectFrom << "b.companyid is null" << true;
        QTest::newRow("inner join drops orders") << inner << "1=1" << true;
        QTest::newRow("left join repeats orders") << lines << "a.billstate=0" << false;
        QTest::newRow("walk hints, the newest year") << SaleSelectFrom << year << true;
        QTest::newRow("walk hints and a state") << SaleSelectFrom << year + " and a.billstate=0" << true;
        QTest::newRow("an older year, hinted") << SaleSelectFrom
                                               << SqlLikely("a.billdate>='2023-01-01'") + " and "
                                                      + SqlLikely("a.billdate<'2024-01-01'")
                                               << true;
        // Here the word is data inside a quoted string. Key 77 is the only order with it in its
        // code, so stripping it like a hint would change the count.
        QTest::newRow("the hint's word quoted") << SaleSelectFrom << SqlContains("a.billcode", "likely(") << true;
        QTest::newRow("a hint and a quoted word") << SaleSelectFrom
                                                  << year + " or " + SqlContains("a.billcode", "y(") << true;
    }

    void countsAndPagesAsThePlainStatements()
    {
        QFETCH(QString, from);
        QFETCH(QString, condition);
        QFETCH(bool, keysUnique);
        TestHome home;
        {
            // 120 orders: 2022 and 2023 under the low keys, 2024 under the high ones; companies
            // 1 to 3 of the keys' 0 to 4; two lines on every fourth order; two codes with "(".
            DbConnection c(DataConnDefName);
            c.begin();
            for (int k = 1; k <= 120; ++k) {
                const QString date = k <= 30 ? "2022-06-01" : k <= 60 ? "2023-06-01" : "2024-06-01";
                // Key 77 holds both quoted search texts, "likely(" and "y(". Key 78 has the same
                // characters as "y(" the other way round and must not match.
                const QString code = k == 77 ? "likely(x" : k == 78 ? "(y" : "XS" + QString::number(k);
                c.exec("insert into ss_sale(saleid,billcode,billdate,companyid,billstate) values(?,?,?,?,?)",
                       {k, code, date, k % 5, k % 3 == 0 ? 1 : 0});
                for (int line = 0; k % 4 == 0 && line < 2; ++line)
                    c.exec("insert into ss_saledetail(saleid,tablecode) values(?,?)", {k, "P" + QString::number(line)});
            }
            for (int id = 1; id <= 3; ++id)
                c.exec("insert into aa_company(companyid,name) values(?,?)", {id, "C" + QString::number(id)});
            c.commit();
        }
        DbConnection c(DataConnDefName);
        // The plain count is the reference for the load's total, taken from the same from and
        // condition texts.
        const int count = c.scalar("select count(*) from " + from + " where " + condition).toInt();
        // An empty match would prove nothing, and ordered.last() below needs at least one key.
        QVERIFY(count > 0);
        PageSize = 7;
        for (bool descending : {true, false}) {
            QList<int> ordered;
            QSqlQuery q = c.select("select a.saleid from " + from + " where " + condition + " order by a.saleid"
                                   + (descending ? " desc" : " asc"));
            while (q.next())
                ordered << q.value(0).toInt();
            // Rounding up for the page size of 7 set above: 100 rows give 106 / 7 = 15 pages. The
            // two numbers have to change together.
            const int pages = (count + 6) / 7;
            for (int page = 1; page <= pages + 1; ++page) {
                MemTable t;
                const PagedResult r = LoadPagedData(&t, PagedMode::OnePage, from, "a.saleid",
                                                    descending ? "a.saleid desc" : "a.saleid asc", descending,
                                                    "a.saleid", page, condition);
                QVERIFY(r.ok);
                QCOMPARE(r.totalRows, count);
                QCOMPARE(r.pageCount, pages);
                if (keysUnique) {
                    const QList<int> expected = page <= pages ? ordered.mid((page - 1) * 7, 7) : QList<int>{ordered.last()};
                    QVERIFY2(keysOf(t) == expected,
                             qPrintable(QStringLiteral("page %1 desc %2").arg(page).arg(descending)));
                }
            }
        }
        // A join that adds no row is left out of the count.
        if (QByteArray(QTest::currentDataTag()) == "left join on the unique key") {
            // Runs for a single data row, picked by its tag, so renaming that row would silently
            // skip this check. The statements are only built here, with page size 7 and the known
            // total.
            const PagedStatements st = BuildPagedStatements(PagedMode::OnePage, from, "a.*", "a.saleid desc", true,
                                                            "a.saleid", 1, condition, 7, count);
            // SQLite describes each plan step in the fourth column, hence value(3) below. The
            // joined table must show up neither by name nor by its alias b.
            QSqlQuery plan = c.select("explain query plan " + st.count);
            QString steps;
            while (plan.next())
                steps += plan.value(3).toString() + '\n';
            QVERIFY2(!steps.contains("aa_company") && !steps.contains(" b "), qPrintable(steps));
        }
    }

    // No rows is a successful load: the target is open and has its fields, and the page count is 0
    // rather than 1.
    void emptyTableGivesAnOpenEmptyTarget()
    {
        TestHome home;
        MemTable t;
        const PagedResult r = LoadPagedData(&t, PagedMode::OnePage, "ss_sale", "*", "saleid desc",
                                            true, "saleid", 1, "");
        QVERIFY(r.ok);
        QVERIFY(t.isActive());
        QCOMPARE(t.recordCount(), 0);
        QVERIFY(t.hasField("saleid"));
        QCOMPARE(r.totalRows, 0);
        QCOMPARE(r.pageCount, 0);
        QCOMPARE(TotalRows.load(), 0);
        QCOMPARE(PageCount.load(), 0);
    }

    // Counting all rows gives one page, or none without rows. The modes that don't count report 0
    // for both figures even though rows were loaded. The aggregate over keys 3, 4 and 5 gives one
    // row with n = 3 and m = 5.
    void otherModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("totalRows");
        QTest::addColumn<int>("pageCount");
        QTest::newRow("all rows counted") << 0 << "*" << "" << 5 << 5 << 1;
        QTest::newRow("all rows counted, none") << 0 << "*" << "saleid<0" << 0 << 0 << 0;
        QTest::newRow("all rows, no count") << -1 << "*" << "" << 5 << 0 << 0;
        QTest::newRow("aggregate") << 2 << "count(saleid) as n,max(saleid) as m" << "saleid>2" << 1 << 0 << 0;
    }

    void otherModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, fields);
        QFETCH(QString, condition);
        QFETCH(int, rows);
        QFETCH(int, totalRows);
        QFETCH(int, pageCount);
        TestHome home;
        addSales(range(1, 5));
        // Starting from 99 shows that the load itself writes the globals, including the zeros of
        // the modes that don't count.
        TotalRows = 99;
        PageCount = 99;
        MemTable t;
        // The order text says desc while the flag says false. The rows are still expected from 5
        // down to 1, so with all rows loaded the text decides the order.
        const PagedResult r = LoadPagedData(&t, mode, "ss_sale", fields, "saleid desc", false, "saleid", 1, condition);
        QVERIFY(r.ok);
        QCOMPARE(t.recordCount(), rows);
        QCOMPARE(r.totalRows, totalRows);
        QCOMPARE(r.pageCount, pageCount);
        QCOMPARE(TotalRows.load(), totalRows);
        QCOMPARE(PageCount.load(), pageCount);
        if (mode == PagedMode::Aggregate) {
            QCOMPARE(t.valueAt(0, "n").toInt(), 3);
            QCOMPARE(t.valueAt(0, "m").toInt(), 5);
        }
        if (mode == PagedMode::AllRowsCounted && rows)
            QCOMPARE(keysOf(t), range(5, 1));
    }

    void failureClosesTheTargetAndLogsOnce_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("statementStart");
        QTest::addColumn<int>("totalRows");
        QTest::newRow("bad condition, page") << 1 << "saleid = = 1" << "(select * from ss_sale" << 0;
        QTest::newRow("bad condition, all rows") << 0 << "saleid ==" << "(select * from ss_sale" << 0;
        // The mode itself is refused here, not the SQL, and the record carries empty brackets
        // where a statement would stand.
        QTest::newRow("unknown mode") << 3 << "" << "()" << 0;
    }

    void failureClosesTheTargetAndLogsOnce()
    {
        QFETCH(int, mode);
        QFETCH(QString, condition);
        QFETCH(QString, statementStart);
        QFETCH(int, totalRows);
        TestHome home;
        addSales(range(1, 3));
        MemTable t;
        // A good load opens the target first. Otherwise the check that the failed load closed it
        // would pass on a table that was never open.
        QVERIFY(LoadPagedData(&t, PagedMode::AllRows, "ss_sale", "*", "saleid", false, "saleid", 1, "").ok);
        QVERIFY(t.isActive());

        const PagedResult r = LoadPagedData(&t, mode, "ss_sale", "*", "saleid desc", true, "saleid", 1, condition);
        QVERIFY(!r.ok);
        QVERIFY(!t.isActive());
        QCOMPARE(TotalRows.load(), totalRows);
        // One failed load must leave exactly one record, whichever mode it ran in.
        QCOMPARE(selectErrors(), 1);
        const QStringList records = ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
        QVERIFY2(records.last().contains(statementStart), qPrintable(records.last()));
        QVERIFY(records.last().startsWith("opflag：0\tactid：-1\topid：0"));
    }

    void nonPositivePageSizeIsThirty()
    {
        TestHome home;
        addSales(range(1, 61));
        // Both sizes must act as 30: page 2 of 61 rows is then 31 to 60, and there are 3 pages.
        for (int size : {0, -5}) {
            PageSize = size;
            MemTable t;
            const PagedResult r = LoadPagedData(&t, PagedMode::OnePage, "ss_sale", "saleid", "saleid asc",
                                                false, "saleid", 2, "");
            QVERIFY(r.ok);
            QCOMPARE(keysOf(t), range(31, 60));
            QCOMPARE(r.pageCount, 3);
        }
    }

    void callsOnSeveralThreadsEachGetTheirOwnResult()
    {
        TestHome home;
        addSales(range(1, 90));
        QList<QThread *> workers;
        // Both lists get their full size before a thread starts, so each worker writes only its
        // own element and no list grows meanwhile.
        QList<PagedResult> results(6);
        QList<QList<int>> pages(6);
        for (int i = 0; i < 6; ++i) {
            // The index is captured by value because the loop moves on while the worker runs; the
            // lists are captured by reference and outlive the threads.
            workers << QThread::create([&, i] {
                MemTable t;
                // Threads 0-2 see every order, 3-5 only the audited third of them.
                const QString cond = i < 3 ? QString() : QStringLiteral("billstate=1");
                // The pages asked for are 1, 2, 3 and again 1, 2, 3. The 30 audited orders fill
                // just one page, so threads 4 and 5 ask beyond the end.
                results[i] = LoadPagedData(&t, PagedMode::OnePage, "ss_sale", "saleid", "saleid asc", false,
                                           "saleid", 1 + i % 3, cond);
                pages[i] = keysOf(t);
            });
            workers.last()->start();
        }
        // Each thread must have finished before its object is deleted and before its results are
        // read below.
        for (QThread *w : workers) {
            w->wait();
            delete w;
        }
        // Only the returned results are compared. TotalRows and PageCount are shared by the six
        // loads, which finish in no fixed order.
        for (int i = 0; i < 6; ++i) {
            QVERIFY(results[i].ok);
            QCOMPARE(results[i].totalRows, i < 3 ? 90 : 30);
            QCOMPARE(results[i].pageCount, i < 3 ? 3 : 1);
        }
        QCOMPARE(pages[2], range(61, 90));
        QCOMPARE(pages[3].size(), 30);
        QCOMPARE(pages[5], QList<int>{90});   // beyond the last page: the last row
    }
};

QTEST_GUILESS_MAIN(TestPagedData)
#include "tst_pageddata.moc"
