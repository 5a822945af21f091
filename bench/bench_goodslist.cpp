// The product list's and the product picker's loads on the large shop (20,000 products on
// the leaves of a three-level category tree), beside the same statements run directly through
// SQLite: the first, middle and last page, a category page, the fuzzy search, and the price
// tab of one product.
//
//   bench_goodslist [--runs N] [--lines-per-sale N] [--keep DIR]
//
// Each case is timed N times (after warm-up runs) and reported by its median; "direct" runs the
// statements LoadPagedData builds on one sqlite3 connection kept open, reading every column.
#include "BenchSupport.h"

#include "partners/AA_GoodsList.h"
#include "partners/Clt_GoodsSel1.h"
#include "partners/GoodsSave.h"
#include "shared/KVZ63Clt.h"

#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 41);
    LargeShopSize size = LargeShopWithLines();
    size.linesPerSale = BenchOption("--lines-per-sale", size.linesPerSale);

    const BenchHome home;
    std::printf("Generating the large shop (%d products, %d lines per sale)...\n", size.products, size.linesPerSale);
    if (!home.generateLargeShop(size))
        return 1;

    const QList<ListSearchItem> &items = GoodsSearchItems();
    const QString fuzzy = *ListKeywordCondition(items, items.first().text, QStringLiteral("XZ123"));
    const QString top = LargeShopCategoryOf(1, LargeShopGoodsTree).levelCode;
    const QString middle = LargeShopCategoryOf(LargeShopGoodsTree.firstMiddle(), LargeShopGoodsTree).levelCode;
    auto list = [](const QString &base, const QString &levelCode) {
        return BuildGoodsListWhere(base, ListState::Normal, levelCode);
    };
    struct NamedCase {
        const char *window;
        PagedCase c;
    };
    const std::vector<NamedCase> cases = {
        {"list", {"page 1", 1, list("1=1", QString())}},
        {"list", {"middle page", 0, list("1=1", QString())}},
        {"list", {"last page", -1, list("1=1", QString())}},
        {"list", {"top category, page 1", 1, list("1=1", top)}},
        {"list", {"middle category, page 1", 1, list("1=1", middle)}},
        {"list", {"fuzzy search, page 1", 1, list(fuzzy, QString())}},
        {"picker", {"page 1", 1, BuildGoodsSelWhere("1=1", QString())}},
        {"picker", {"middle page", 0, BuildGoodsSelWhere("1=1", QString())}},
        {"picker", {"last page", -1, BuildGoodsSelWhere("1=1", QString())}},
        {"picker", {"middle category, page 1", 1, BuildGoodsSelWhere("1=1", middle)}},
        {"picker", {"fuzzy search, page 1", 1, BuildGoodsSelWhere(fuzzy, QString())}},
    };

    sqlite3 *raw = home.openDirect();
    std::printf("%-7s %-24s %5s %5s %6s %11s %11s %7s\n", "window", "case", "page", "rows", "total", "LoadPaged",
                "direct", "ratio");
    const PagedQuery query{GoodsSelectFrom, GoodsSelectFields, "goodsid asc", false, "goodsid"};
    bool allMet = true;
    for (const NamedCase &n : cases) {
        const PagedCaseTiming t = TimePagedCase(home, raw, runs, query, n.c);
        if (!t.ok) {
            std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", n.c.name, qPrintable(home.path));
            return 1;
        }
        const double ratio = t.ours / t.direct;
        // The keyword pages scan; their goal is the ratio only.
        const bool keyword = n.c.condition.contains(QLatin1String("like '%"));
        const bool met = ratio <= 2.0 && (keyword || t.ours < 20.0) && t.rows == t.directRows && t.rows > 0;
        allMet = allMet && met;
        std::printf("%-7s %-24s %5d %5d %6d %8.2f ms %8.2f ms %6.2fx  %s\n", n.window, n.c.name, t.page, t.rows,
                    t.totalRows, t.ours, t.direct, ratio, met ? "" : "(goal missed)");
    }

    // The price tab of a product with agreed prices, both tabs.
    const int goodsId = DirectScalar(raw, QStringLiteral("select goodsid from aa_goodscprice order by goodscpriceid limit 1")).toInt();
    for (int which : {0, 1}) {
        int rows = 0;
        const double ours = MedianMs(runs, [&] {
            MemTable m;
            LoadGoodsPriceRows(&m, which, goodsId);
            rows = m.recordCount();
        });
        const PagedStatements st = BuildPagedStatements(
            PagedMode::AllRowsCounted, which == 0 ? CustomerPriceSelectFrom : ProviderPriceSelectFrom,
            which == 0 ? CustomerPriceSelectFields : ProviderPriceSelectFields, PriceListOrder, false, QString(), 1,
            QStringLiteral("a.goodsid=") + QString::number(goodsId), EffectivePageSize(), 0);
        int directRows = 0;
        const double direct = MedianMs(runs, [&] { directRows = DirectPagedLoad(raw, st); });
        const double ratio = ours / direct;
        const bool met = ratio <= 2.0 && ours < 20.0 && rows == directRows;
        allMet = allMet && met;
        std::printf("%-7s %-24s %5d %5d %6s %8.2f ms %8.2f ms %6.2fx  %s\n", "list",
                    which == 0 ? "price tab, customers" : "price tab, suppliers", 1, rows, "-", ours, direct, ratio,
                    met ? "" : "(goal missed)");
    }
    sqlite3_close(raw);
    std::printf("\n%d products, page size %d, %d runs per median. Goal: within 2x direct, pages without a keyword"
                " and price tabs under 20 ms: %s\n",
                size.products, EffectivePageSize(), runs, allMet ? "met" : "MISSED");
    return 0;
}
