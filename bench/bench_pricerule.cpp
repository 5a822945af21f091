// The price rule's look-ups on a large shop with 1,000,000 sales lines, beside the same
// statements run directly through SQLite.
//
//   bench_pricerule [--lookups N] [--keep DIR]
//
// Each look-up is timed on its own over N random products (and customers), and the median
// and the 90th percentile are printed. "own connection" is how the picker calls the rule (the
// look-up opens its connection); "shared connection" how a caller pricing many products at
// once may call it. "direct" runs the statement on one sqlite3 connection kept open,
// "direct+open" opens and closes that connection around it. Rule 8 is timed twice: for
// products the customer has bought (a line is found) and for best sellers he never bought
// (the look-up must rule out every line of that product).
#include "BenchSupport.h"

#include "shared/PriceRule.h"

#include <vector>

namespace {

struct Figures {
    double median = 0, p90 = 0;
};

// Times body(i) for every sample i, after a warm-up round over the first few.
Figures timeEach(int samples, const std::function<void(int)> &body)
{
    for (int i = 0; i < std::min(samples, 20); ++i)
        body(i);
    const std::vector<double> ms = SortedTimings(samples, body);
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

struct Sample {
    QString code;
    qint64 goodsId = 0;
    int companyId = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lookups = BenchOption("--lookups", 2001);

    const BenchHome home;
    const LargeShopSize size = LargeShopWithLines();
    std::printf("Generating the large shop (%d products, %d sales orders with %d lines)...\n",
                size.products, size.sales, size.sales * size.linesPerSale);
    if (!home.generateLargeShop(size))
        return 1;

    sqlite3 *raw = home.openDirect();

    // Random products for random customers; for the bought case a product and customer of
    // a random existing line; for the worst case a best seller and a customer who never
    // bought it.
    QRandomGenerator rng(7);
    auto customer = [&] {
        int c = 1 + int(rng.bounded(size.companies));
        return c % 10 == 0 ? c - 1 : c;
    };
    std::vector<Sample> anyProduct, bought, neverBought;
    for (int i = 0; i < lookups; ++i) {
        const int goods = 1 + int(rng.bounded(size.products));
        anyProduct.push_back({LargeShopProductCode(goods), goods, customer()});
        const qint64 lineId = 1 + rng.bounded(qint64(size.sales) * size.linesPerSale);
        sqlite3_stmt *stmt = PrepareDirect(raw, QStringLiteral("select a.goodsid,b.companyid from ss_saledetail a "
                                                               "join ss_sale b on a.saleid=b.saleid "
                                                               "where a.saledetailid=%1").arg(lineId));
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const int g = sqlite3_column_int(stmt, 0);
            bought.push_back({LargeShopProductCode(g), g, sqlite3_column_int(stmt, 1)});
        }
        sqlite3_finalize(stmt);
        for (;;) {
            const int g = 1 + int(rng.bounded(100));
            const int c = customer();
            if (DirectScalar(raw, LatestSalePriceToCustomerSql(LargeShopProductCode(g), c)).isNull()) {
                neverBought.push_back({LargeShopProductCode(g), g, c});
                break;
            }
        }
    }

    struct Rule {
        const char *name;
        const std::vector<Sample> *samples;
        std::function<QVariant(const Sample &, DbConnection *)> lookUp;
        std::function<QString(const Sample &)> sql;
    };
    const std::vector<Rule> rules = {
        {"rule 6, latest sale price", &anyProduct,
         [](const Sample &s, DbConnection *c) { return LatestSalePrice(s.code, c); },
         [](const Sample &s) { return LatestSalePriceSql(s.code); }},
        {"rule 8, bought before", &bought,
         [](const Sample &s, DbConnection *c) { return LatestSalePriceToCustomer(s.code, s.companyId, c); },
         [](const Sample &s) { return LatestSalePriceToCustomerSql(s.code, s.companyId); }},
        {"rule 8, best seller never bought", &neverBought,
         [](const Sample &s, DbConnection *c) { return LatestSalePriceToCustomer(s.code, s.companyId, c); },
         [](const Sample &s) { return LatestSalePriceToCustomerSql(s.code, s.companyId); }},
        {"rule 7, customer price list", &anyProduct,
         [](const Sample &s, DbConnection *c) { return CustomerListPrice(s.goodsId, s.companyId, c); },
         [](const Sample &s) { return CustomerListPriceSql(s.goodsId, s.companyId); }},
        {"supplier price list", &anyProduct,
         [](const Sample &s, DbConnection *c) { return SupplierListPrice(s.goodsId, s.companyId + 1, c); },
         [](const Sample &s) { return SupplierListPriceSql(s.goodsId, s.companyId + 1); }},
    };

    std::printf("Look-ups, %d samples each: median / 90th percentile in ms\n", lookups);
    std::printf("  %-34s %15s %15s %15s %15s  %s\n", "", "own connection", "shared conn.", "direct+open",
                "direct", "ratio own/direct+open");
    bool met = true;
    for (const Rule &rule : rules) {
        const std::vector<Sample> &s = *rule.samples;
        const int n = int(s.size());
        const Figures own = timeEach(n, [&](int i) { rule.lookUp(s[size_t(i)], nullptr); });
        DbConnection shared(DataConnDefName);
        const Figures kept = timeEach(n, [&](int i) { rule.lookUp(s[size_t(i)], &shared); });
        const Figures directOpen = timeEach(n, [&](int i) {
            sqlite3 *db = home.openDirect();
            DirectScalar(db, rule.sql(s[size_t(i)]));
            sqlite3_close(db);
        });
        const Figures direct = timeEach(n, [&](int i) { DirectScalar(raw, rule.sql(s[size_t(i)])); });
        std::printf("  %-34s %6.3f / %6.3f %6.3f / %6.3f %6.3f / %6.3f %6.3f / %6.3f  %.2fx\n", rule.name,
                    own.median, own.p90, kept.median, kept.p90, directOpen.median, directOpen.p90,
                    direct.median, direct.p90, own.median / directOpen.median);
        if (QByteArray(rule.name).startsWith("rule 6") || QByteArray(rule.name).startsWith("rule 8"))
            met = met && own.median < 1.0;
    }
    sqlite3_close(raw);
    std::printf("Goal: rules 6 and 8 under 1 ms per look-up (median, own connection): %s\n",
                met ? "met" : "MISSED");
    return 0;
}
