// LoadPagedData on a large shop, beside the same statements run directly through SQLite.
//
//   bench_pageddata [--runs N] [--sales N] [--keep DIR]
//
// Each case is timed N times (after warm-up runs) and reported by its median. "direct" runs
// the count and page statements that LoadPagedData builds on one sqlite3 connection kept
// open, reading every column of every row; "direct+open" opens and closes that connection
// per call as LoadPagedData does.
#include "BenchSupport.h"

#include "platform/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/SqlDialect.h"

#include <vector>

namespace {

struct Case {
    const char *name;
    int page;          // 0: the middle page, -1: the last page
    QString condition;
};

} // namespace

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
    const std::vector<Case> cases = {
        {"page 1", 1, QString()},
        {"middle page", 0, QString()},
        {"last page", -1, QString()},
        {"keyword search, page 1", 1, search},
        {"keyword in one month", 1, search + " and " + lastMonth},
    };

    sqlite3 *raw = home.openDirect();

    std::printf("%-24s %6s %6s %11s %11s %7s %13s\n", "case", "page", "rows", "LoadPaged", "direct",
                "ratio", "direct+open");
    bool allMet = true;
    for (const Case &c : cases) {
        MemTable probe;
        const PagedResult first = LoadPagedData(&probe, PagedMode::OnePage, SaleSelectFrom, SaleSelectFields,
                                                "saleid desc", true, "saleid", 1, c.condition);
        if (!first.ok) {
            std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", c.name, qPrintable(home.path));
            return 1;
        }
        const int page = c.page > 0 ? c.page : c.page == 0 ? (first.pageCount + 1) / 2 : first.pageCount;
        int rows = 0;
        const double ours = MedianMs(runs, [&] {
            MemTable t;
            LoadPagedData(&t, PagedMode::OnePage, SaleSelectFrom, SaleSelectFields, "saleid desc", true,
                          "saleid", page, c.condition);
            rows = t.recordCount();
        });
        const PagedStatements st = BuildPagedStatements(PagedMode::OnePage, SaleSelectFrom, SaleSelectFields,
                                                        "saleid desc", true, "saleid", page, c.condition,
                                                        EffectivePageSize(), first.totalRows);
        int directRows = 0;
        const double direct = MedianMs(runs, [&] { directRows = DirectPagedLoad(raw, st); });
        const double directOpen = MedianMs(runs, [&] {
            sqlite3 *db = home.openDirect();
            DirectPagedLoad(db, st);
            sqlite3_close(db);
        });
        const double ratio = ours / direct;
        const bool met = ratio <= 2.0 && ours < 20.0 && rows == directRows;
        allMet = allMet && met;
        std::printf("%-24s %6d %6d %8.2f ms %8.2f ms %6.2fx %10.2f ms  %s\n", c.name, page, rows, ours, direct,
                    ratio, directOpen, met ? "" : "(goal missed)");
    }
    sqlite3_close(raw);
    std::printf("\n%d orders in the list, page size %d, %d runs per median. Goal: within 2x direct and under 20 ms: %s\n",
                size.sales, EffectivePageSize(), runs, allMet ? "met" : "MISSED");
    return 0;
}
