// LoadPagedData on a large shop, beside the same statements run directly through SQLite.
//
//   bench_pageddata [--runs N] [--sales N] [--keep DIR]
//
// Each case is timed N times (after warm-up runs) and reported by its median. "direct" runs
// the count and page statements that LoadPagedData builds on one sqlite3 connection kept
// open, reading every column of every row; "direct+open" opens and closes that connection
// per call as LoadPagedData does.
#include "BenchSupport.h"

#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/SqlDialect.h"

#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 41);
    LargeShopSize size;
    size.sales = BenchOption("--sales", size.sales);

    const BenchHome home;
    std::printf("Generating the large shop (%d companies, %d sales orders, %d outsourcing orders, %d charges)...\n",
                size.companies, size.sales, size.outsourcing, size.charges);
    if (!home.generateLargeShop(size))
        return 1;

    // The sales-order list: SaleSelectFrom / SaleSelectFields, newest first, cut by saleid.
    const QString word = LargeShopCompanyName(1).left(2);
    QStringList terms;
    for (const char *field : {"a.billcode", "a.billdate", "b.name", "b.namecode", "a.linkman", "a.phone", "a.m_remark"})
        terms << SqlContains(QLatin1String(field), word);
    const QString search = " (" + terms.join(" or ") + ")";
    // The orders of the last month of the data: the list's period tree narrows a search so.
    const QString lastMonth = SqlDayRange("a.billdate", QDate(2021, 12, 1), QDate(2021, 12, 31));
    const std::vector<PagedCase> cases = {
        {"page 1", 1, QString()},
        {"middle page", 0, QString()},
        {"last page", -1, QString()},
        {"keyword search, page 1", 1, search},
        {"keyword in one month", 1, search + " and " + lastMonth},
    };

    sqlite3 *raw = home.openDirect();

    std::printf("%-24s %6s %6s %11s %11s %7s %13s\n", "case", "page", "rows", "LoadPaged", "direct",
                "ratio", "direct+open");
    const PagedQuery query{SaleSelectFrom, SaleSelectFields, "saleid desc", true, "saleid"};
    bool allMet = true;
    for (const PagedCase &c : cases) {
        const PagedCaseTiming t = TimePagedCase(home, raw, runs, query, c);
        if (!t.ok) {
            std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", c.name, qPrintable(home.path));
            return 1;
        }
        const double ratio = t.ours / t.direct;
        const bool met = ratio <= 2.0 && t.ours < 20.0 && t.rows == t.directRows;
        allMet = allMet && met;
        std::printf("%-24s %6d %6d %8.2f ms %8.2f ms %6.2fx %10.2f ms  %s\n", c.name, t.page, t.rows, t.ours,
                    t.direct, ratio, t.directOpen, met ? "" : "(goal missed)");
    }
    sqlite3_close(raw);
    std::printf("\n%d orders in the list, page size %d, %d runs per median. Goal: within 2x direct and under 20 ms: %s\n",
                size.sales, EffectivePageSize(), runs, allMet ? "met" : "MISSED");
    return 0;
}
