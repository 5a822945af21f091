/*
 * Builds the monthly totals of one year for a list of statistics, each described by data: its
 * source, sums, grouping, joins, fields and order. MonthTotalsSelectOf puts such a description
 * into a select where the months in re_month lead and the sums are left joined, so a month without
 * bills still gives a row. EnsureYearMonths must therefore have filled the year's months before
 * the query runs. The statistic's number is its position in MonthTotalStatistics.
 */
#include "reports/MonthTotals.h"

#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"

#include <QDate>

namespace {

// A month without bills has no row in x, so its sum would be null; Total("amt") gives 0 under
// by_amt instead.
QString Total(const QString &field)
{
    return SqlCoalesce("x." + field, "0") + " as by_" + field;
}

// A name of the sub-select, empty rather than null: a name never set and a name cleared in
// an edit are one name.
QString Name(const QString &expr, const QString &field)
{
    return SqlCoalesce(expr, "''") + " as " + field;
}

// The names after "as" are what Total reads from x, so the two lists must agree. The order table
// has to be under the alias b.
const QStringList OrderSums = {"sum(b.totalamt) as totalamt", "sum(b.discamt) as discamt",
                               "sum(b.factamt) as factamt", "sum(b.payamt) as payamt",
                               "sum(b.balance) as balance"};

QStringList OrderFields()
{
    return {Total("totalamt"), Total("discamt"), Total("factamt"), Total("payamt"), Total("balance"),
            QStringLiteral("y.curdate as by_curdate")};
}

MonthTotalStatistic Orders(const QString &caption, const QString &table)
{
    // The values fill the structure by position. The three empty ones are the group key, its name
    // and the extra join, which leaves one row per month.
    return {caption, table + " b", OrderSums, {}, {}, {}, OrderFields(), QStringLiteral("y.curdate asc")};
}

MonthTotalStatistic OrdersPerCompany(const QString &caption, const QString &table)
{
    // Grouped by the company's id and not its name, so two companies with the same name keep
    // separate rows. The name is joined outside the sub-select, after the summing.
    return {caption,
            table + " b",
            OrderSums,
            QStringLiteral("b.companyid"),
            QStringLiteral("companyid"),
            QStringLiteral(" left join aa_company d on x.companyid=d.companyid"),
            OrderFields() << Name("d.name", "by_companyname"),
            QStringLiteral("y.curdate,d.name asc")};
}

MonthTotalStatistic OrdersPerStaff(const QString &caption, const QString &column)
{
    // The staff name itself is the group key. Turning null into empty text inside the key puts
    // both into one group; doing so only in the output would show two rows.
    return {caption,
            QStringLiteral("ss_sale b"),
            OrderSums,
            SqlCoalesce("b." + column, "''"),
            column,
            {},
            OrderFields() << Name("x." + column, "by_staffname"),
            "y.curdate,x." + column + " asc"};
}

MonthTotalStatistic LinesPer(const QString &caption, const QString &column, const QString &field)
{
    // Orders first: the year's audited orders are found by their date, their lines by key.
    return {caption,
            QStringLiteral("ss_sale b inner join ss_saledetail a on a.saleid=b.saleid"),
            {QStringLiteral("sum(a.amt) as amt")},
            SqlCoalesce("a." + column, "''"),
            column,
            {},
            {Total("amt"), QStringLiteral("y.curdate as by_curdate"), Name("x." + column, field)},
            "y.curdate,x." + column + " asc"};
}

} // namespace

const QList<MonthTotalStatistic> &MonthTotalStatistics()
{
    // The order matters: captions, grid names and selects all use the position as the statistic's
    // number, so an entry put in the middle renumbers those after it.
    static const QList<MonthTotalStatistic> list = [] {
        QList<MonthTotalStatistic> s;
        s << Orders(QStringLiteral("按业务单"), QStringLiteral("ss_sale"))
          << OrdersPerCompany(QStringLiteral("按客户名称"), QStringLiteral("ss_sale"))
          << Orders(QStringLiteral("按外协单"), QStringLiteral("ot_out"))
          << OrdersPerCompany(QStringLiteral("按外协名称"), QStringLiteral("ot_out"));
        // Receipts and payments have their own sums, with t_amt as the difference, so the
        // description is written out here and not made by a helper.
        s << MonthTotalStatistic{QStringLiteral("按收支单"),
                                 QStringLiteral("ac_charge b"),
                                 {QStringLiteral("sum(b.s_amt) as s_amt"), QStringLiteral("sum(b.f_amt) as f_amt"),
                                  QStringLiteral("sum(b.s_amt-b.f_amt) as t_amt")},
                                 {},
                                 {},
                                 {},
                                 {Total("s_amt"), Total("f_amt"), Total("t_amt"),
                                  QStringLiteral("y.curdate as by_curdate")},
                                 QStringLiteral("y.curdate asc")};
        s << OrdersPerStaff(QStringLiteral("按开单人"), QStringLiteral("op_name"))
          << OrdersPerStaff(QStringLiteral("按业务员"), QStringLiteral("ywy_name"))
          << OrdersPerStaff(QStringLiteral("按设计员"), QStringLiteral("sjy_name"))
          << LinesPer(QStringLiteral("按产品名称"), QStringLiteral("name"), QStringLiteral("by_goodsname"))
          << LinesPer(QStringLiteral("按材料类型"), QStringLiteral("texture_name"), QStringLiteral("by_texture_name"));
        return s;
    }();
    return list;
}

QStringList MonthTotalCaptions()
{
    QStringList out;
    for (const MonthTotalStatistic &s : MonthTotalStatistics())
        out << s.caption;
    return out;
}

QString MonthTotalGridName(int statistic)
{
    if (statistic < 0 || statistic >= MonthTotalStatistics().size())
        return QString();
    // Drops the first character of the caption, so "按业务单" gives "业务单" followed by the common
    // caption.
    return MonthTotalStatistics().at(statistic).caption.mid(1) + MonthTotalCaption;
}

QList<int> MonthTotalYears(int currentYear)
{
    QList<int> years;
    // The range is 2010 to 2049, stretched when the current year lies outside it: 2055 gives 2010
    // to 2055, and 2005 gives 2005 to 2049.
    for (int y = qMin(2010, currentYear); y <= qMax(2049, currentYear); ++y)
        years << y;
    return years;
}

// The year 2024 gives "2024-01" to "2024-12". The padding with zeros makes the order of the texts
// the order of the months.
QStringList YearMonthTexts(int year)
{
    QStringList out;
    for (int m = 1; m <= 12; ++m)
        out << QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    return out;
}

// Can be repeated for the same year, since months already present are skipped. The twelve inserts
// share one transaction, and a database error is logged and returned as false.
bool EnsureYearMonths(int year)
{
    const QString yearText = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    try {
        DbConnection c(DataConnDefName);
        c.begin();
        // The unique index on (curyear, curdate) keeps a month single against another program
        // ensuring the same year.
        for (const QString &month : YearMonthTexts(year))
            c.exec(QStringLiteral("insert into re_month(curdate,curyear) values(?,?) on conflict do nothing"),
                   {month, yearText});
        c.commit();
        return true;
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Insert, e.logText());
        return false;
    }
}

MonthTotalsSelect MonthTotalsSelectOf(int statistic, int year, const QString &reportCondition)
{
    // A number out of range is moved to the nearest statistic, so -1 selects the first;
    // MonthTotalGridName returns an empty name for it instead.
    const MonthTotalStatistic &s = MonthTotalStatistics().at(qBound(0, statistic, int(MonthTotalStatistics().size()) - 1));
    // The same expression is selected as by_date and grouped by. Its text must have the form
    // YearMonthTexts writes, or the join to curdate matches nothing.
    const QString month = SqlYearMonthText(QStringLiteral("b.billdate"));
    QStringList sums = s.sums;
    sums << month + " as by_date";
    QString groupBy = month;
    // With a group key a month gives one row per group, for example per b.companyid, which the
    // outer select sees as x.companyid.
    if (!s.groupKey.isEmpty()) {
        sums << s.groupKey + " as " + s.groupName;
        groupBy += "," + s.groupKey;
    }
    // The join keeps the year's months alone; the range lets the date index find the sums.
    const QString range = SqlDayRange(QStringLiteral("b.billdate"), QDate(year, 1, 1), QDate(year, 12, 31));
    // Must be the same four-digit text that EnsureYearMonths stores in curyear.
    const QString yearText = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    MonthTotalsSelect out;
    // The conditions stay inside the sub-select. Applied after the left join they would remove the
    // months without bills. The statistic's own join comes last because it refers to x.
    out.from = "(select curdate from re_month where curyear='" + yearText + "') y left join (select "
               + sums.join(QLatin1Char(',')) + " from " + s.source + " where " + reportCondition
               + " and b.billstate=1 and " + range + " group by " + groupBy + ") x on x.by_date=y.curdate" + s.join;
    out.fields = s.fields.join(QLatin1Char(','));
    out.order = s.order;
    return out;
}

QString MonthTotalsSql(int statistic, int year, const QString &reportCondition)
{
    const MonthTotalsSelect s = MonthTotalsSelectOf(statistic, year, reportCondition);
    // Uses the select QueryMonthTotals loads, with the same mode and order, so the text stands for
    // the statement that is run.
    return BuildPagedStatements(PagedMode::AllRows, s.from, s.fields, s.order, false, QString(), 1, QString(), 0, 0)
        .page;
}

PagedResult QueryMonthTotals(MemTable *target, int statistic, int year, const QString &reportCondition)
{
    const MonthTotalsSelect s = MonthTotalsSelectOf(statistic, year, reportCondition);
    return LoadPagedData(target, PagedMode::AllRows, s.from, s.fields, s.order, false, QString(), 1, QString());
}
