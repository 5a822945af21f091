// The customer list's loads on a large shop, beside the same statements run directly through
// SQLite: the first, middle and last page, the page of a category node (the node and its
// subtree), and the fuzzy search.
//
//   bench_companylist [--runs N] [--companies N] [--keep DIR]
//
// Each case is timed N times (after warm-up runs) and reported by its median. "direct" runs
// the count and page statements that LoadPagedData builds on one sqlite3 connection kept open,
// reading every column of every row; "direct+open" opens and closes that connection per call
// as LoadPagedData does. The goal is judged against "direct".
#include "BenchSupport.h"

#include "partners/AA_CompanyList.h"

#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 41);
    LargeShopSize size;
    size.companies = BenchOption("--companies", size.companies);

    const BenchHome home;
    std::printf("Generating the large shop (%d companies, categories in three levels)...\n", size.companies);
    if (!home.generateLargeShop(size))
        return 1;

    const CompanyRole role = CompanyRole::Customer;
    const QList<ListSearchItem> &items = CompanySearchItems(role);
    const QString word = LargeShopCompanyName(1).left(2);
    const QString fuzzy = *ListKeywordCondition(items, items.first().text, word);
    auto where = [](const QString &base, const QString &levelCode) {
        return BuildCustomerListWhere(base, ListState::Normal, levelCode);
    };
    const QString top = LargeShopCategoryOf(1).levelCode;
    const QString middle = LargeShopCategoryOf(LargeShopCompanyTree.firstMiddle()).levelCode;
    const std::vector<PagedCase> cases = {
        {"page 1", 1, where("1=1", QString())},
        {"middle page", 0, where("1=1", QString())},
        {"last page", -1, where("1=1", QString())},
        {"top category, page 1", 1, where("1=1", top)},
        {"top category, last page", -1, where("1=1", top)},
        {"middle category, page 1", 1, where("1=1", middle)},
        {"fuzzy search, page 1", 1, where(fuzzy, QString())},
        {"fuzzy search, last page", -1, where(fuzzy, QString())},
    };

    sqlite3 *raw = home.openDirect();
    std::printf("%-26s %5s %5s %6s %11s %11s %7s %13s %7s\n", "case", "page", "rows", "total", "LoadPaged",
                "direct", "ratio", "direct+open", "ratio");
    const PagedQuery query{CompanySelectFrom(role), CompanySelectFields(role), "companyid asc", false, "companyid"};
    bool allMet = true;
    for (const PagedCase &c : cases) {
        const PagedCaseTiming t = TimePagedCase(home, raw, runs, query, c);
        if (!t.ok) {
            std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", c.name, qPrintable(home.path));
            return 1;
        }
        const double ratio = t.ours / t.direct;
        const bool met = ratio <= 2.0 && t.ours < 20.0 && t.rows == t.directRows && t.rows > 0;
        allMet = allMet && met;
        std::printf("%-26s %5d %5d %6d %8.2f ms %8.2f ms %6.2fx %10.2f ms %6.2fx  %s\n", c.name, t.page, t.rows,
                    t.totalRows, t.ours, t.direct, ratio, t.directOpen, t.ours / t.directOpen,
                    met ? "" : "(goal missed)");
    }
    sqlite3_close(raw);
    std::printf("\n%d companies, page size %d, %d runs per median. Goal: within 2x direct and under 20 ms: %s\n",
                size.companies, EffectivePageSize(), runs, allMet ? "met" : "MISSED");
    return 0;
}
