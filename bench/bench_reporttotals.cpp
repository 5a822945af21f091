// The staff statistics, the company totals and the income and expense details on the large
// shop (200,000 sales orders, 1,000,000 lines, 50,000 outsourcing orders, 300,000 receipts and
// payments), the clock on the data's last day, each over the last whole year with its shipped
// column set, and the company totals over every year the shop holds. "ours" is the report's
// query into a memory table as the load worker runs it; "direct" the same select on a sqlite3
// connection kept open, reading every column of every row; "grid" the grid taking those rows,
// built from the column set and grouped by the opening choice.
//
//   bench_reporttotals [--runs N] [--keep DIR]
//
// Goal: every query under 1 s and within 2x direct.
#include "BenchSupport.h"
#include "ReportGridBench.h"

#include "reports/ChargeDetail.h"
#include "reports/CompanyTotals.h"
#include "reports/ReportFrame.h"
#include "reports/StaffStats.h"
#include "shared/DatePeriods.h"
#include "shared/SqlDialect.h"

#include <QApplication>

namespace {

// One report to time. Both functions take the column set as an argument because it is loaded only
// in the loop that runs the cases. They have to select the same rows, since the row counts of the
// two are compared.
struct Case {
    QString name;
    QString gridName;              // empty: no grid figure
    // Dereferenced for every case when the grid is timed, so each case has to replace the null.
    const DocumentGridMember *member = nullptr;
    // The select of the rows, by the column set the case loaded.
    std::function<PagedResult(MemTable *, const GridColumnSet &)> query;
    std::function<QString(const GridColumnSet &)> sql;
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
    std::printf("Generating the large shop with %d sales orders, %d outsourcing orders, %d receipts and payments...\n",
                size.sales, size.outsourcing, size.charges);
    if (!home.generateLargeShop(size))
        return 1;
    sqlite3 *raw = home.openDirect();
    const QDate today = PinClockToLastSaleDay(raw);
    // Counted from the pinned day, not from the machine's date: with a today in 2021 it runs from
    // 2020-01-01 to 2020-12-31.
    const DatePeriod lastYear = ReportDatePeriod(QStringLiteral("去年"), today);
    UseShippedGridDefaults();

    // The field comes with its table alias, which differs between the queries: a.billdate for
    // staff statistics and charges, b.billdate for the company totals.
    auto period = [&](const QString &field) {
        return ReportStatisticsCondition(field, true, lastYear.first, lastYear.last, QString());
    };
    QList<Case> cases;
    for (int kind : {0, 1}) {
        const StaffStatsKindTexts k = StaffStatsKindOf(kind);
        const QString where = StaffStatsWhereOf(period("a.billdate"));
        // Hands over the order key and the fields of grouping 0 beside the column set. The grid
        // figure uses the same grouping 0, so the two have to change together.
        auto fields = [kind, k](const GridColumnSet &set) {
            return ReportCatalogueSelectList(StaffStatsFieldCatalogue(kind), set,
                                             QStringList{k.orderKey} + GroupFieldsOf(StaffStatsGrid, 0));
        };
        // The lambdas capture by value because they run in a later loop, when kind, k, where and
        // fields of this round no longer exist. A capture by reference would dangle.
        cases.append({k.caption, k.gridName, &StaffStatsGrid,
                      [=](MemTable *t, const GridColumnSet &set) {
                          return QueryStaffBillStatement(t, kind, where, fields(set));
                      },
                      [=](const GridColumnSet &set) {
                          // Only the page statement is taken, so a count statement built with it
                          // is not part of the direct figure.
                          return BuildPagedStatements(PagedMode::AllRowsCounted, StaffStatsFrom(kind), fields(set),
                                                      StaffStatsOrder, false, QString(), 1, where, EffectivePageSize(), 0)
                              .page;
                      }});
    }
    for (int kind : {0, 1}) {
        const CompanyTotalsKindTexts k = CompanyTotalsKindOf(kind);
        const QString where = CompanyTotalsWhereOf(period("b.billdate"));
        // The column set is ignored here: kind and condition alone fix this select, and the set
        // only shapes the grid.
        cases.append({k.caption, k.gridName, &CompanyTotalsGrid,
                      [=](MemTable *t, const GridColumnSet &) { return QueryCompanyTotals(t, kind, where); },
                      [=](const GridColumnSet &) { return CompanyTotalsSql(kind, where); }});
    }
    {
        const QString where = ChargeDetailWhereOf(period("a.billdate"));
        auto fields = [](const GridColumnSet &set) {
            return ReportCatalogueSelectList(ChargeDetailFieldCatalogue(), set,
                                             ChargeDetailOwnFields + GroupFieldsOf(ChargeDetailGrid, 0));
        };
        cases.append({ChargeDetailCaption, ChargeDetailGridName, &ChargeDetailGrid,
                      [=](MemTable *t, const GridColumnSet &set) { return QueryChargeDetail(t, where, fields(set)); },
                      [=](const GridColumnSet &set) {
                          return BuildPagedStatements(PagedMode::AllRowsCounted, ChargeSelectFrom, fields(set),
                                                      ChargeDetailOrder, false, QString(), 1, where,
                                                      EffectivePageSize(), 0)
                              .page;
                      }});
    }

    std::printf("today %s, the year %s to %s, %d runs per median\n\n", qPrintable(today.toString("yyyy-MM-dd")),
                qPrintable(lastYear.first.toString("yyyy-MM-dd")), qPrintable(lastYear.last.toString("yyyy-MM-dd")),
                runs);
    std::printf("%-14s %7s %11s %11s %7s %11s\n", "report", "rows", "ours", "direct", "ratio", "grid");
    bool allMet = true;
    GridView grid;
    grid.resize(1200, 700);
    // Prints one line and judges it. Both limits have to hold and the row counts have to agree:
    // 300 ms against 160 ms direct passes at 1.88x, against 140 ms it misses at 2.14x. The grid
    // time is printed but not judged. One miss keeps allMet false to the end.
    auto row = [&](const QString &name, int rows, int directRows, double ours, double direct, double gridMs) {
        const bool met = ours < 1000 && ours < 2 * direct && rows == directRows;
        allMet = allMet && met;
        std::printf("%-14s %7d %8.1f ms %8.1f ms %6.2fx %8.1f ms%s\n", qPrintable(name), rows, ours, direct,
                    ours / direct, gridMs, met ? "" : "  (goal missed)");
    };
    for (const Case &c : cases) {
        // Loaded once per case, outside the timed bodies, so reading the column set does not
        // count.
        const GridColumnSet set = LoadDefaultGridColumns(c.gridName, true);
        if (set.isEmpty()) {
            std::fprintf(stderr, "the shipped column set %s is missing\n", qPrintable(c.gridName));
            return 1;
        }
        int rows = 0;
        bool ok = true;
        const double ours = MedianMs(runs, [&] {
            // A fresh table per run, so filling and freeing it are both in the figure.
            MemTable t;
            // The query stands first so that it runs every time. With ok in front, one failure
            // would make the later runs skip the query and time nothing, while this order still
            // remembers the failure.
            ok = c.query(&t, set).ok && ok;
            rows = t.recordCount();
        });
        if (!ok) {
            std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", qPrintable(c.name),
                         qPrintable(home.path));
            return 1;
        }
        // Built before the clock starts, so the direct figure holds only SQLite's work, whereas
        // the report's own figure includes putting its select list together.
        const QString sql = c.sql(set);
        int directRows = 0;
        const double direct = MedianMs(runs, [&] {
            // A plain BEGIN takes no lock yet; the first read does, and it is held until COMMIT.
            sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
            directRows = DirectRows(raw, sql);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        });
        // Half the runs, 5 for the default 11. The callback fills the grid's table with the query
        // that has just succeeded, so its result is not looked at again.
        const double gridMs = ReportGridMedianMs(grid, runs / 2, set, *c.member, 0,
                                                 [&](MemTable *t) { c.query(t, set); });
        row(c.name, rows, directRows, ours, direct, gridMs);
    }

    // The company totals over every year the shop holds, both kinds.
    const QString first = QString::number(DirectScalar(raw, "select replace(min(billdate),'-','') from ss_sale").toLongLong());
    // The select strips the dashes, so a first sale stored as 2017-01-05 or as 20170105 gives
    // 20170105 either way, the form parsed here.
    const QDate firstDay = QDate::fromString(first, QStringLiteral("yyyyMMdd"));
    std::printf("\nThe company totals over every year, %s to %s:\n", qPrintable(firstDay.toString("yyyy-MM-dd")),
                qPrintable(today.toString("yyyy-MM-dd")));
    for (int kind : {0, 1}) {
        const CompanyTotalsKindTexts k = CompanyTotalsKindOf(kind);
        const QString where = CompanyTotalsWhereOf(ReportStatisticsCondition("b.billdate", true, firstDay, today, QString()));
        // Written from inside the timed bodies, so after MedianMs they hold the counts of the last
        // run.
        int rows = 0, directRows = 0;
        const double ours = MedianMs(runs, [&] {
            MemTable t;
            QueryCompanyTotals(&t, kind, where);
            rows = t.recordCount();
        });
        const QString sql = CompanyTotalsSql(kind, where);
        const double direct = MedianMs(runs, [&] {
            sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
            directRows = DirectRows(raw, sql);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        });
        const GridColumnSet set = LoadDefaultGridColumns(k.gridName, true);
        const double gridMs = ReportGridMedianMs(grid, runs / 2, set, CompanyTotalsGrid, 0,
                                                 [&](MemTable *t) { QueryCompanyTotals(t, kind, where); });
        // Goes through the same check as the yearly reports, so a miss here also turns the closing
        // line to MISSED.
        row(k.caption, rows, directRows, ours, direct, gridMs);
    }
    sqlite3_close(raw);
    std::printf("\nGoal: every query under 1 s and within 2x direct: %s\n", allMet ? "every goal met" : "a goal MISSED");
    // A missed goal still ends with 0. The exit code 1 stands for a shop that could not be
    // generated, a missing column set or a failed load.
    return 0;
}
