/*
 * Checks how period words such as 本周 or 上月 turn into days, both as SQL conditions for lists and as
 * first and last days for report pickers. The list side runs each condition against a table of
 * dated rows and compares the ids with those from a separate count of calendar boundaries, so the
 * expected result does not come from the code under test. Tests whose call takes no date set today
 * through Prompts::handlers().now before making it. One TestHome serves the whole class, so the
 * table of days outlives a data row and is emptied before it is filled again.
 */
#include "TestSupport.h"

#include "platform/Prompts.h"
#include "shared/DatePeriods.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"

#include <QDateEdit>
#include <QSet>
#include <QTest>

namespace {

// Order matters: words stand in pairs, "this" at an even index and "last" at the odd one after it.
// WordMatches reads the wanted count from that parity.
const QStringList PeriodWords = {"今日", "昨日", "本周", "上周", "本月", "上月",
                                 "本季", "上季", "今年", "去年"};

// Calendar boundaries crossed from `day` to `today` in the unit of a period word, weeks
// starting on Sunday: the reckoning the list conditions stand for.
int BoundariesCrossed(const QString &word, const QDate &day, const QDate &today)
{
    // Qt numbers Monday 1 to Sunday 7, so the remainder by 7 is the number of days since Sunday: 0
    // for a Sunday, 6 for Saturday 2024-03-16, which goes back to 2024-03-10.
    auto sunday = [](const QDate &d) { return d.addDays(-(d.dayOfWeek() % 7)); };
    // A running quarter number, so that a difference also holds over New Year: 2024-12-31 gives
    // 8099 and 2025-01-01 gives 8100, one boundary apart.
    auto quarter = [](const QDate &d) { return d.year() * 4 + (d.month() - 1) / 3; };
    if (word == "今日" || word == "昨日")
        return int(day.daysTo(today));
    // Both days are first moved to their Sundays, which makes the distance a whole number of weeks
    // and the division exact.
    if (word == "本周" || word == "上周")
        return int(sunday(day).daysTo(sunday(today)) / 7);
    if (word == "本月" || word == "上月")
        return (today.year() * 12 + today.month()) - (day.year() * 12 + day.month());
    if (word == "本季" || word == "上季")
        return quarter(today) - quarter(day);
    return today.year() - day.year();
}

// A day in a later unit than today gives a negative count and matches neither kind of word, while
// a later day in the same unit still counts as "this". The word must be in PeriodWords, since a
// failed lookup gives -1 and a remainder of -1.
bool WordMatches(const QString &word, const QDate &day, const QDate &today)
{
    const int wanted = PeriodWords.indexOf(word) % 2;   // this ... = 0, last ... = 1
    return BoundariesCrossed(word, day, today) == wanted;
}

// Days of a range, from the pickers' point of view.
QString Range(const QDate &first, const QDate &last)
{
    return first.toString("yyyy-MM-dd") + ".." + last.toString("yyyy-MM-dd");
}

} // namespace

class TestDatePeriods : public QObject
{
    Q_OBJECT
private slots:
    // Created here and released in cleanupTestCase, so the database exists before the first test
    // runs and goes after the last one.
    void initTestCase() { m_home = std::make_unique<TestHome>(); }
    void cleanupTestCase() { m_home.reset(); }

    // Rows dated every day from 15 months before to 2 months after today, as dates and as
    // times at the last second of their day, selected by the list condition of each word.
    void listConditionsSelectTheirCalendarUnit_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("word");
        // Each date is the first or last day of some unit, where an error of one day shows.
        // Crossed with the ten words they make 80 data rows.
        const QList<QPair<const char *, QDate>> days = {
            {"sunday", QDate(2024, 3, 10)},         {"saturday", QDate(2024, 3, 16)},
            {"month-first", QDate(2024, 3, 1)},     {"month-last", QDate(2024, 2, 29)},
            {"quarter-first", QDate(2024, 4, 1)},   {"quarter-last", QDate(2024, 6, 30)},
            {"year-first", QDate(2025, 1, 1)},      {"year-last", QDate(2024, 12, 31)},
        };
        for (const auto &d : days)
            for (const QString &w : PeriodWords)
                QTest::addRow("%s %s", d.first, qPrintable(w)) << d.second << w;
    }
    void listConditionsSelectTheirCalendarUnit()
    {
        QFETCH(QDate, today);
        QFETCH(QString, word);
        Prompts::handlers().now = [today] { return QDateTime(today, QTime(15, 30)); };
        DbConnection c(DataConnDefName);
        // The table may already be there from an earlier data row, hence "if not exists" and the
        // delete that follows.
        c.exec("create table if not exists t_days (daysid integer primary key, d text, t text)");
        c.exec("create index if not exists ix_t_days_d on t_days (d)");
        c.exec("delete from t_days");
        // One transaction for the several hundred inserts; without it SQLite would commit each one
        // separately.
        c.begin();
        const QDate from = today.addMonths(-15), to = today.addMonths(2);
        QSet<int> expected;
        int id = 0;
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            ++id;
            // Both columns hold the same day, but the time in t sorts after the bare date as text:
            // '2024-03-16 23:59:59' is greater than '2024-03-16'. A condition ending in "<= last
            // day" would pass on d and lose the last day on t.
            c.exec(QString("insert into t_days values(%1,'%2','%2 23:59:59')").arg(id).arg(d.toString("yyyy-MM-dd")));
            if (WordMatches(word, d, today))
                expected << id;
        }
        c.commit();
        // Guards against an empty set matching an empty result.
        QVERIFY(!expected.isEmpty());
        for (const char *field : {"d", "t"}) {
            const QString condition = BuildDatePeriodFilter(word, field);
            QSqlQuery q = c.select("select daysid from t_days where " + condition);
            QSet<int> got;
            while (q.next())
                got << q.value(0).toInt();
            QCOMPARE(got, expected);
        }
        // The condition is a range on the column, which its index serves.
        QSqlQuery plan = c.select("explain query plan select daysid from t_days where "
                                  + BuildDatePeriodFilter(word, "d"));
        QString detail;
        // Column 3 of SQLite's query plan is the readable detail, which names an index when the
        // search uses it.
        while (plan.next())
            detail += plan.value(3).toString();
        QVERIFY2(detail.contains("ix_t_days_d"), qPrintable(detail));
    }

    void stateWordsAndOthers_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("condition");
        QTest::newRow("pending") << "待审核" << "billstate=0";
        QTest::newRow("audited") << "已审核" << "billstate=1";
        QTest::newRow("void") << "已作废" << "billstate=2";
        QTest::newRow("all") << "全部" << "1=1";
        QTest::newRow("empty") << "" << "1=1";
        // Words are matched exactly: a trailing space makes this an unknown word, which filters
        // nothing.
        QTest::newRow("near miss") << "今日 " << "1=1";
    }
    void stateWordsAndOthers()
    {
        QFETCH(QString, word);
        QFETCH(QString, condition);
        QCOMPARE(BuildDatePeriodFilter(word, "billdate"), condition);
    }

    // The reports' pickers: weeks from Monday, this month and this year up to today.
    void reportRangesSetThePickers_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("range");
        const QDate sunday(2024, 3, 10), wednesday(2024, 5, 15), newYear(2025, 1, 1);
        QTest::newRow("今日") << sunday << "今日" << "2024-03-10..2024-03-10";
        QTest::newRow("昨日 over a year") << newYear << "昨日" << "2024-12-31..2024-12-31";
        QTest::newRow("本周 on a Sunday") << sunday << "本周" << "2024-03-04..2024-03-10";
        QTest::newRow("上周 on a Sunday") << sunday << "上周" << "2024-02-26..2024-03-03";
        QTest::newRow("本周 midweek") << wednesday << "本周" << "2024-05-13..2024-05-19";
        QTest::newRow("本周 over a year") << newYear << "本周" << "2024-12-30..2025-01-05";
        QTest::newRow("本月 to today") << wednesday << "本月" << "2024-05-01..2024-05-15";
        QTest::newRow("上月 leap February") << sunday << "上月" << "2024-02-01..2024-02-29";
        QTest::newRow("上月 over a year") << newYear << "上月" << "2024-12-01..2024-12-31";
        // Unlike 本月, the quarter does not stop at today: on 2024-05-15 it still runs to June 30.
        QTest::newRow("本季 whole quarter") << wednesday << "本季" << "2024-04-01..2024-06-30";
        QTest::newRow("上季") << wednesday << "上季" << "2024-01-01..2024-03-31";
        QTest::newRow("上季 over a year") << newYear << "上季" << "2024-10-01..2024-12-31";
        QTest::newRow("今年 to today") << wednesday << "今年" << "2024-01-01..2024-05-15";
        QTest::newRow("去年") << newYear << "去年" << "2024-01-01..2024-12-31";
        QTest::newRow("other word unchanged") << wednesday << "待审核" << "2000-01-01..2000-12-31";
    }
    void reportRangesSetThePickers()
    {
        QFETCH(QDate, today);
        QFETCH(QString, word);
        QFETCH(QString, range);
        Prompts::handlers().now = [today] { return QDateTime(today, QTime(8, 0)); };
        // A starting range that no period word gives here, so the "other word unchanged" row can
        // tell that the pickers were left alone.
        QDateEdit from(QDate(2000, 1, 1)), to(QDate(2000, 12, 31));
        SetDatePeriodRange(word, &from, &to);
        QCOMPARE(Range(from.date(), to.date()), range);
    }

    // On a Sunday the list's week begins that day; the report's ends that day.
    void sundayWeekDiffersBetweenListsAndReports()
    {
        const QDate sunday(2024, 3, 10);
        const DatePeriod list = ListDatePeriod("本周", sunday);
        const DatePeriod report = ReportDatePeriod("本周", sunday);
        QCOMPARE(Range(list.first, list.last), QString("2024-03-10..2024-03-16"));
        QCOMPARE(Range(report.first, report.last), QString("2024-03-04..2024-03-10"));
        QVERIFY(!ListDatePeriod("全部", sunday).isValid());
    }

private:
    std::unique_ptr<TestHome> m_home;
};

// The pickers are widgets, so this test needs the full application object.
QTEST_MAIN(TestDatePeriods)
#include "tst_dateperiods.moc"
