// The line statement on the large shop with 1,000,000 sales lines and outsourcing lines, the
// clock on the data's last day: the opening period (this month to today), one whole month, a
// whole year of one customer and a whole year of all customers, with the shipped column set.
// "ours" is the statement's query into a memory table as the load worker runs it; "direct" the
// same select on a sqlite3 connection kept open, reading every column of every row; "grid" the
// grid taking those rows, built from the column set and grouped by customer.
//
//   bench_statement [--runs N] [--keep DIR]
//
// Goal: the query under 1 s and within 2x direct in every case.
#include "BenchSupport.h"
#include "ReportGridBench.h"

#include "platform/Prompts.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "reports/LineStatement.h"
#include "reports/ReportFrame.h"
#include "shared/DatePeriods.h"
#include "frames/DocumentGrids.h"
#include "shared/GridLayout.h"
#include "shared/SqlDialect.h"

#include <QApplication>

namespace {

struct Case {
    const char *name;
    QDate first, last;
    int company = 0;   // 0: all customers
};

} // namespace

int main(int argc, char **argv)
{
    // As the program does at start.
    KeepFreedHeapForLoads();
    QApplication app(argc, argv);
    const int runs = BenchOption("--runs", 11);
    const LargeShopSize size = LargeShopForReports();

    const BenchHome home;
    std::printf("Generating the large shop with %d sales orders, %d lines each, %d lines per outsourcing order...\n",
                size.sales, size.linesPerSale, size.linesPerOut);
    if (!home.generateLargeShop(size))
        return 1;
    sqlite3 *raw = home.openDirect();

    const QDate today = PinClockToLastSaleDay(raw);
    // The customer with the most audited orders last year.
    const DatePeriod lastYear = ReportDatePeriod(QStringLiteral("去年"), today);
    const DatePeriod lastMonth = ReportDatePeriod(QStringLiteral("上月"), today);
    const int customer = DirectScalar(raw, "select companyid from ss_sale where billstate=1 and "
                                           + SqlDayRange("billdate", lastYear.first, lastYear.last)
                                           + " group by companyid order by count(*) desc limit 1").toInt();

    const QList<Case> cases = {
        {"opening period (本月)", QDate(today.year(), today.month(), 1), today},
        {"one whole month (上月)", lastMonth.first, lastMonth.last},
        {"one customer, a year (去年)", lastYear.first, lastYear.last, customer},
        {"all customers, a year (去年)", lastYear.first, lastYear.last},
    };

    UseShippedGridDefaults();
    const GridColumnSet set = LoadDefaultGridColumns(StatementKindOf(0).gridName, true);
    if (set.isEmpty()) {
        std::fprintf(stderr, "the shipped column set is missing\n");
        return 1;
    }
    // Grouped by customer, the opening choice.
    const QString fields = StatementSelectList(0, set, QStringList{StatementKindOf(0).lineKey} + GroupFieldsOf(StatementGrid, 0));

    std::printf("today %s, customer %d, %d columns in the set, %d runs per median\n\n",
                qPrintable(today.toString("yyyy-MM-dd")), customer, int(set.rows.size()), runs);
    std::printf("%-30s %7s %11s %11s %7s %11s\n", "case", "rows", "ours", "direct", "ratio", "grid");
    bool allMet = true;
    GridView grid;
    grid.resize(1200, 700);
    for (const Case &c : cases) {
        const QString filter = ReportCompanyFilterPart(c.company > 0, QStringLiteral("x"), c.company);
        const QString where = StatementWhereOf(ReportStatisticsCondition("b.billdate", true, c.first, c.last, filter));
        int rows = 0;
        bool ok = true;
        const double ours = MedianMs(runs, [&] {
            MemTable t;
            ok = QueryBillLineStatement(&t, 0, where, fields).ok && ok;
            rows = t.recordCount();
        });
        if (!ok) {
            std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", c.name, qPrintable(home.path));
            return 1;
        }
        const QString sql = BuildPagedStatements(PagedMode::AllRowsCounted, StatementFrom(0), fields, StatementOrder,
                                                 false, QString(), 1, where, EffectivePageSize(), 0).page;
        int directRows = 0;
        const double direct = MedianMs(runs, [&] {
            sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
            directRows = DirectRows(raw, sql);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        });
        // The grid: the rows handed over, the columns built from the set, grouped and opened.
        const double gridMs = ReportGridMedianMs(grid, runs / 2, set, StatementGrid, 0,
                                                 [&](MemTable *t) { QueryBillLineStatement(t, 0, where, fields); });
        const bool met = ours < 1000 && ours < 2 * direct && rows == directRows;
        allMet = allMet && met;
        std::printf("%-30s %7d %8.1f ms %8.1f ms %6.2fx %8.1f ms%s\n", c.name, rows, ours, direct, ours / direct, gridMs,
                    met ? "" : "  (goal missed)");
    }
    sqlite3_close(raw);
    std::printf("\nGoal: the query under 1 s and within 2x direct: %s\n",
                allMet ? "every goal met" : "a goal MISSED");
    return 0;
}
