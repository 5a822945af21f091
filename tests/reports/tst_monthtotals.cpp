// The monthly totals' data rules without a window: the column-set names, the ten statistics
// over one fixture against totals computed here, the calendar table, the years of the box,
// and the plans.
#include "MonthFixture.h"
#include "StatementFixture.h"
#include "TestSupport.h"

#include "platform/Prompts.h"
#include "platform/grid/MemTable.h"
#include "reports/MonthTotals.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

namespace {

using statement::Plan;

// Reads the calendar rows straight from re_month, so tests can hold what EnsureYearMonths stored
// against YearMonthTexts. Comparing the whole lists catches a gap, a repeated month and a wrong
// month alike. The months are zero-padded text, so ordering by curdate is calendar order.
QStringList MonthsOf(const QString &year)
{
    DbConnection c(DataConnDefName);
    QSqlQuery q = c.select("select curdate from re_month where curyear=? order by curdate", {year});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Counts the records in today's error log that carry the insert code. The log is shared by
// whatever ran before, so a caller takes the count before and after a step and compares the
// difference.
int InsertRecords()
{
    int n = 0;
    // The code is looked for together with its label and the full-width colon, so the bare code
    // elsewhere in a record does not count.
    for (const QString &r : ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())))
        n += r.contains(QStringLiteral("code：") + ErrorCode::Insert) ? 1 : 0;
    return n;
}

} // namespace

// The tests that need a database construct their own TestHome at the start, so months or triggers
// added by one do not reach the next. ensureTwiceInsertsOnce depends on this when it counts all
// rows of re_month.
class TestMonthTotals : public QObject
{
    Q_OBJECT

private slots:
    void gridNames_data()
    {
        QTest::addColumn<int>("statistic");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("gridName");
        // The position in this list is the statistic number. The other tests use the same numbers,
        // for example 6 for the salesman and 4 for income and expense, so an entry moved here
        // changes what is being asked for.
        const char *const rows[][2] = {
            {"按业务单", "业务单月度汇总统计"},   {"按客户名称", "客户名称月度汇总统计"},
            {"按外协单", "外协单月度汇总统计"},   {"按外协名称", "外协名称月度汇总统计"},
            {"按收支单", "收支单月度汇总统计"},   {"按开单人", "开单人月度汇总统计"},
            {"按业务员", "业务员月度汇总统计"},   {"按设计员", "设计员月度汇总统计"},
            {"按产品名称", "产品名称月度汇总统计"}, {"按材料类型", "材料类型月度汇总统计"},
        };
        for (int i = 0; i < 10; ++i)
            QTest::addRow("%d", i) << i << QString::fromUtf8(rows[i][0]) << QString::fromUtf8(rows[i][1]);
    }
    void gridNames()
    {
        QFETCH(int, statistic);
        QFETCH(QString, caption);
        QFETCH(QString, gridName);
        QCOMPARE(MonthTotalCaptions().value(statistic), caption);
        QCOMPARE(MonthTotalGridName(statistic), gridName);
        // Every set is shipped, and every field it shows is one the statistic selects.
        TestHome home;
        DbConnection c(GridConnDefName);
        QSqlQuery q = c.select("select s_truecolname from xt_gridcfg where gridname=?", {gridName});
        QStringList shown;
        while (q.next())
            shown << q.value(0).toString();
        // An empty set would let the loop below pass without comparing anything.
        QVERIFY(!shown.isEmpty());
        MemTable rows;
        // No fixture data and no months are made here: just the field list of the result matters,
        // which must exist even without rows.
        QVERIFY(QueryMonthTotals(&rows, statistic, 2024, "1=1").ok);
        for (const QString &f : shown)
            QVERIFY2(rows.fieldIndex(f) >= 0, qPrintable(f));
    }

    // The valid numbers are 0 to 9. The values on either side must give an empty name and not read
    // past the list.
    void outOfRangeHasNoGridName()
    {
        QVERIFY(MonthTotalGridName(-1).isEmpty());
        QVERIFY(MonthTotalGridName(10).isEmpty());
    }

    // Every statistic for the fixture's year and for a year without documents: month by month
    // the rows and sums computed here from the fixture's rows.
    void totals_data()
    {
        QTest::addColumn<int>("statistic");
        QTest::addColumn<int>("year");
        // Ten statistics times two years makes twenty rows. 2020 is the year without documents,
        // where the sums have to come out as zeros.
        for (int year : {2024, 2020})
            for (int s = 0; s < 10; ++s)
                QTest::addRow("%s %d", qPrintable(MonthTotalCaptions().at(s)), year) << s << year;
    }
    void totals()
    {
        QFETCH(int, statistic);
        QFETCH(int, year);
        TestHome home;
        months::MakeMonthData();
        // The months have to exist before the query, because the report shows the months stored in
        // re_month and does not create them itself.
        QVERIFY(EnsureYearMonths(year));
        // Other years' months are there too and must not show.
        QVERIFY(EnsureYearMonths(2023));
        QVERIFY(EnsureYearMonths(2025));
        MemTable t;
        QVERIFY(QueryMonthTotals(&t, statistic, year, " 1=1").ok);
        const QList<months::Row> expected = months::Expected(statistic, year);
        const QStringList sums = months::SumFields(statistic);
        const QString name = months::NameField(statistic);
        // The counts are compared first because a failing QCOMPARE leaves the function, so
        // expected.at(row) below stays within the list.
        QCOMPARE(t.recordCount(), expected.size());
        for (int row = 0; row < t.recordCount(); ++row) {
            const months::Row &e = expected.at(row);
            const QString where = QStringLiteral("row %1 (%2 %3)").arg(row).arg(e.month, e.name);
            QCOMPARE(t.valueAt(row, "by_curdate").toString(), e.month);
            // A statistic with no name column has an empty name field, and then the month alone
            // identifies the row.
            if (!name.isEmpty())
                QVERIFY2(t.valueAt(row, name).toString() == e.name, qPrintable(where));
            for (int i = 0; i < sums.size(); ++i) {
                const QVariant v = t.valueAt(row, sums.at(i));
                // Zero, not empty, in a month without documents.
                QVERIFY2(!v.isNull(), qPrintable(where + " " + sums.at(i)));
                // qFuzzyCompare works relative to its operands and is of no use next to zero.
                // Adding 1 to both sides turns 0 against 0 into 1 against 1, and the zero months
                // can be compared like the rest.
                QVERIFY2(qFuzzyCompare(1.0 + v.toDouble(), 1.0 + e.sums.at(i)),
                         qPrintable(where + " " + sums.at(i) + " " + v.toString()));
            }
        }
        // Only statistic 4 has the difference column. It is checked within the row itself,
        // by_s_amt minus by_f_amt, independently of the expected list.
        if (statistic == 4)
            for (int row = 0; row < t.recordCount(); ++row)
                QCOMPARE(t.valueAt(row, "by_t_amt").toDouble(),
                         t.valueAt(row, "by_s_amt").toDouble() - t.valueAt(row, "by_f_amt").toDouble());
    }

    // The cases the fixture holds, spelled out once.
    void fixtureCases()
    {
        TestHome home;
        months::MakeMonthData();
        QVERIFY(EnsureYearMonths(2024));
        MemTable t;
        // January per salesman: "张伟" 100, and the empty and the missing salesman in one row.
        QVERIFY(QueryMonthTotals(&t, 6, 2024, "1=1").ok);
        QCOMPARE(t.valueAt(0, "by_curdate").toString(), QString("2024-01"));
        // The empty name sorts first within its month, so it takes row 0 and the named salesman
        // row 1. Together they give 250 + 100 = 350 for January.
        QCOMPARE(t.valueAt(0, "by_staffname").toString(), QString(""));
        QCOMPARE(t.valueAt(0, "by_totalamt").toDouble(), 250.0);
        QCOMPARE(t.valueAt(1, "by_staffname").toString(), QString("张伟"));
        QCOMPARE(t.valueAt(1, "by_totalamt").toDouble(), 100.0);
        // Row 2 already being February proves that January has exactly two rows. Were the empty
        // and the null salesman grouped apart, January would take three.
        QCOMPARE(t.valueAt(2, "by_curdate").toString(), QString("2024-02"));
        // March holds a pending and a void order only: zeros.
        QVERIFY(QueryMonthTotals(&t, 0, 2024, "1=1").ok);
        // Statistic 0 gives one row per month, so the row is the month less one: row 2 is March
        // and row 11 December.
        QCOMPARE(t.recordCount(), 12);
        QCOMPARE(t.valueAt(2, "by_totalamt").toDouble(), 0.0);
        QCOMPARE(t.valueAt(11, "by_totalamt").toDouble(), 300.0);
    }

    void ensureTwiceInsertsOnce()
    {
        TestHome home;
        QVERIFY(EnsureYearMonths(2031));
        QVERIFY(EnsureYearMonths(2031));
        QCOMPARE(MonthsOf("2031"), YearMonthTexts(2031));
        QCOMPARE(YearMonthTexts(2031).first(), QString("2031-01"));
        QCOMPARE(YearMonthTexts(2031).last(), QString("2031-12"));
        // This counts the whole table, not just the year, so rows written under a wrong curyear
        // would be noticed too.
        QCOMPARE(DataScalar("select count(*) from re_month").toInt(), 12);
        // A month of the year already there is kept, the others added.
        ExecData({"insert into re_month(curdate,curyear) values('2032-05','2032')"});
        // With May already stored, eleven months are to be added. The list compared next would
        // hold 2032-05 twice if the existing row were not respected.
        QVERIFY(EnsureYearMonths(2032));
        QCOMPARE(MonthsOf("2032"), YearMonthTexts(2032));
    }

    // Two threads ensure the same year at the same time. Both must report success and the year
    // must end with its twelve months once, whichever thread gets there first.
    void twoConnectionsEnsureOneYear()
    {
        TestHome home;
        for (int round = 0; round < 5; ++round) {
            // Each round takes a new year, 2040 to 2044, because the threads can only compete
            // while the months are not there yet.
            const int year = 2040 + round;
            bool ok1 = false, ok2 = false;
            QThread *a = QThread::create([&] { ok1 = EnsureYearMonths(year); });
            QThread *b = QThread::create([&] { ok2 = EnsureYearMonths(year); });
            a->start();
            b->start();
            // The threads write ok1 and ok2 through references to these locals, so the results are
            // read only after both waits have succeeded.
            QVERIFY(a->wait(30000) && b->wait(30000));
            delete a;
            delete b;
            QVERIFY(ok1 && ok2);
            QCOMPARE(MonthsOf(QString::number(year)), YearMonthTexts(year));
        }
        // The table itself refuses a second row of a month.
        bool refused = false;
        try {
            DbConnection c(DataConnDefName);
            // Round 0 has stored 2040-01. This insert goes round EnsureYearMonths, so the refusal
            // can only come from the table's own constraint.
            c.exec("insert into re_month(curdate,curyear) values('2040-01','2040')");
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void failureKeepsTheMonthsThereAndLogsOnce()
    {
        TestHome home;
        // The trigger makes the insert of July fail. SQLite's raise(abort) undoes just the failing
        // statement, so months inserted one by one would leave March to June behind unless a
        // transaction round them is rolled back.
        ExecData({"insert into re_month(curdate,curyear) values('2024-01','2024'),('2024-02','2024')",
                  "create trigger fail_july before insert on re_month when new.curdate='2024-07'"
                  " begin select raise(abort,'injected'); end"});
        const int before = InsertRecords();
        QVERIFY(!EnsureYearMonths(2024));
        // The two months from before the call survive and none of the new ones does: the year is
        // completed as a whole or left as it was.
        QCOMPARE(MonthsOf("2024"), (QStringList{"2024-01", "2024-02"}));
        QCOMPARE(InsertRecords(), before + 1);
        // The report then shows the months that exist.
        MemTable t;
        QVERIFY(QueryMonthTotals(&t, 0, 2024, "1=1").ok);
        // The rows follow re_month, so an incomplete calendar gives a shorter report, not an
        // error.
        QCOMPARE(t.recordCount(), 2);
    }

    void years_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("inside") << 2024 << 2010 << 2049;
        QTest::newRow("first") << 2010 << 2010 << 2049;
        QTest::newRow("last") << 2049 << 2010 << 2049;
        // A current year outside 2010 to 2049 stretches the list on its side only: 2055 gives 2010
        // to 2055, 46 years, and 2005 gives 2005 to 2049, 45 years.
        QTest::newRow("after") << 2055 << 2010 << 2055;
        QTest::newRow("before") << 2005 << 2005 << 2049;
    }
    void years()
    {
        QFETCH(int, current);
        QFETCH(int, first);
        QFETCH(int, last);
        const QList<int> y = MonthTotalYears(current);
        QCOMPARE(y.first(), first);
        QCOMPARE(y.last(), last);
        QCOMPARE(y.size(), last - first + 1);
        QVERIFY(y.contains(current));
    }

    // Every statistic finds its documents through the date index and its lines by order.
    void planUsesTheIndexes_data()
    {
        QTest::addColumn<int>("statistic");
        for (int s = 0; s < 10; ++s)
            QTest::addRow("%s", qPrintable(MonthTotalCaptions().at(s))) << s;
    }
    void planUsesTheIndexes()
    {
        QFETCH(int, statistic);
        TestHome home;
        // Gathers SQLite's table statistics first, since they influence which index the planner
        // takes.
        ExecData({"analyze"});
        const QStringList plan = Plan(MonthTotalsSql(statistic, 2024, "1=1"));
        const QString text = plan.join(" | ");
        // In a query plan, a step beginning with SCAN walks a whole table or index, while SEARCH
        // looks rows up. The closing word boundary keeps a short alias such as b from matching a
        // longer name that starts with the same letter.
        static const QRegularExpression fullScan(
            QStringLiteral("^SCAN (b|a|re_month|ss_sale|ot_out|ac_charge|ss_saledetail)\\b"));
        for (const QString &step : plan)
            QVERIFY2(!fullScan.match(step).hasMatch(), qPrintable(text));
        // Only the end of the index name is tested, because the document table, and with it the
        // start of the name, differs between statistics.
        QVERIFY2(text.contains("_billdate"), qPrintable(text));
        QVERIFY2(text.contains("ix_re_month_year"), qPrintable(text));
        // Statistics 8 and 9, by product name and by material type, are the ones that read the
        // order lines, so only they must reach them through the order's id.
        if (statistic >= 8)
            QVERIFY2(text.contains("ix_ss_saledetail_saleid"), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestMonthTotals)
#include "tst_monthtotals.moc"
