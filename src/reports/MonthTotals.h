// The monthly totals' own rules: the ten statistics, the calendar table "re_month" that gives
// every month of the chosen year a row, the years of the year box, and the query. Plain
// functions, callable without a screen; the window is RE_AL_MonthTotal1.h.
#pragma once

#include "shared/DataAccess.h"

#include <QList>
#include <QString>
#include <QStringList>

class MemTable;

// One statistic: where its sums come from and how its rows are keyed. Every text is a piece of
// the one statement that MonthTotalsSelect makes of them.
struct MonthTotalStatistic {
    QString caption;      // the radio item, "按业务单" ...
    QString source;       // the documents under the alias b (and lines a)
    QStringList sums;     // "expr as field" inside the monthly sub-select
    QString groupKey;     // the extra group key (an expression of the sub-select), or empty
    QString groupName;    // its name in the sub-select
    QString join;         // a join after the sub-select, or empty
    QStringList fields;   // the output fields, "expr as by_..."
    QString order;
};

// The ten statistics in radio order.
const QList<MonthTotalStatistic> &MonthTotalStatistics();
QStringList MonthTotalCaptions();
// The column set of a statistic: its caption without the first character + "月度汇总统计";
// empty for an index out of range.
QString MonthTotalGridName(int statistic);

inline const QString MonthTotalCaption = QStringLiteral("月度汇总统计");
inline const QString MonthTotalRadioCaption = QStringLiteral("统计类型");
inline const QString MonthTotalExportRight = QStringLiteral("0103006");

// The years of the year box: 2010 to 2049, reaching out to the current year when it lies
// outside them.
QList<int> MonthTotalYears(int currentYear);

// The twelve "yyyy-mm" of a year.
QStringList YearMonthTexts(int year);

// Makes sure "re_month" holds the twelve months of the year: the missing ones are inserted in
// one transaction on a connection of its own; an existing month is left as it is. A failure
// is written to the error log and leaves the months that were there; answers false then.
bool EnsureYearMonths(int year);

// The pieces LoadPagedData gets for a statistic and year: the table expression, the fields
// and the order; the statement reads "select fields from table where 1=1 order by order".
struct MonthTotalsSelect {
    QString from;
    QString fields;
    QString order;
};
// reportCondition is the window's base condition of the sub-selects (" 1=1" or "1=1").
MonthTotalsSelect MonthTotalsSelectOf(int statistic, int year, const QString &reportCondition);
// The whole statement, for the plan and the benchmark's raw run.
QString MonthTotalsSql(int statistic, int year, const QString &reportCondition);

// The select of a statistic and year into target, every row at once. Any thread; a failed
// select is logged by LoadPagedData and answered with ok false.
PagedResult QueryMonthTotals(MemTable *target, int statistic, int year, const QString &reportCondition);
