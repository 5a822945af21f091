// The monthly totals on the large shop (200,000 sales orders, 1,000,000 lines, 50,000
// outsourcing orders, 300,000 receipts and payments), the clock on the data's last day.
// Every statistic for the last whole year: "ours" is the statistic's query into a memory
// table as the load worker runs it; "direct" the same select on a sqlite3 connection kept
// open, reading every column of every row; "grid" the grid taking those rows, built from the
// statistic's shipped column set and grouped by month where the statistic groups. Then every
// year the shop holds, the ten statistics one after the other, as one figure per year.
//
//   bench_monthtotals [--runs N] [--keep DIR]
//
// Goal: every statistic under 1 s and within 2x direct.
#include "BenchSupport.h"
#include "ReportGridBench.h"

#include "platform/Prompts.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "reports/MonthTotals.h"
#include "frames/DocumentGrids.h"
#include "shared/GridLayout.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // As the program does at start.
    KeepFreedHeapForLoads();
    QApplication app(argc, argv);
    const int runs = BenchOption("--runs", 11);
    const LargeShopSize size = LargeShopForReports();

    const BenchHome home;
    std::printf("Generating the large shop with %d sales orders, %d lines each, %d receipts and payments...\n",
                size.sales, size.linesPerSale, size.charges);
    if (!home.generateLargeShop(size))
        return 1;
    sqlite3 *raw = home.openDirect();

    const QDate today = PinClockToLastSaleDay(raw);
    const int firstYear = DirectScalar(raw, "select substr(min(billdate),1,4) from ss_sale").toInt();
    const int year = today.year() - 1;
    for (int y = firstYear; y <= today.year(); ++y)
        if (!EnsureYearMonths(y)) {
            std::fprintf(stderr, "the months of %d could not be added (see the error log in %s)\n", y,
                         qPrintable(home.path));
            return 1;
        }

    UseShippedGridDefaults();

    std::printf("today %s, years %d to %d, the year %d, %d runs per median\n\n", qPrintable(today.toString("yyyy-MM-dd")),
                firstYear, today.year(), year, runs);
    std::printf("%-14s %6s %11s %11s %7s %11s\n", "statistic", "rows", "ours", "direct", "ratio", "grid");
    bool allMet = true;
    GridView grid;
    grid.resize(1200, 700);
    const QStringList captions = MonthTotalCaptions();
    for (int s = 0; s < captions.size(); ++s) {
        const GridColumnSet set = LoadDefaultGridColumns(MonthTotalGridName(s), true);
        if (set.isEmpty()) {
            std::fprintf(stderr, "the shipped column set %s is missing\n", qPrintable(MonthTotalGridName(s)));
            return 1;
        }
        int rows = 0;
        bool ok = true;
        const double ours = MedianMs(runs, [&] {
            MemTable t;
            ok = QueryMonthTotals(&t, s, year, "1=1").ok && ok;
            rows = t.recordCount();
        });
        if (!ok) {
            std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", qPrintable(captions.at(s)),
                         qPrintable(home.path));
            return 1;
        }
        const QString sql = MonthTotalsSql(s, year, "1=1");
        int directRows = 0;
        const double direct = MedianMs(runs, [&] {
            sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
            directRows = DirectRows(raw, sql);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        });
        const double gridMs = ReportGridMedianMs(grid, runs / 2, set, MonthTotalGrid, s,
                                                 [&](MemTable *t) { QueryMonthTotals(t, s, year, "1=1"); });
        const bool met = ours < 1000 && ours < 2 * direct && rows == directRows;
        allMet = allMet && met;
        std::printf("%d %-12s %6d %8.1f ms %8.1f ms %6.2fx %8.1f ms%s\n", s, qPrintable(captions.at(s)), rows, ours,
                    direct, ours / direct, gridMs, met ? "" : "  (goal missed)");
    }

    std::printf("\nEvery year, the ten statistics one after the other (median of %d):\n", qMax(3, runs / 2));
    for (int y = firstYear; y <= today.year(); ++y) {
        int rows = 0;
        const double ms = MedianMs(qMax(3, runs / 2), [&] {
            rows = 0;
            for (int s = 0; s < captions.size(); ++s) {
                MemTable t;
                QueryMonthTotals(&t, s, y, "1=1");
                rows += t.recordCount();
            }
        });
        std::printf("%d: %6d rows %8.1f ms\n", y, rows, ms);
    }
    sqlite3_close(raw);
    std::printf("\nGoal: every statistic under 1 s and within 2x direct: %s\n",
                allMet ? "every goal met" : "a goal MISSED");
    return 0;
}
