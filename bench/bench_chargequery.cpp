// The two receipt lists on the large shop: the orders with an open balance (both sides) in a
// shop that collects its money, and the receipts-and-payments list; the pages the operator opens
// most and a fuzzy search, each through the list's own condition and load, beside the same
// statements run directly through SQLite. Then the open orders' root page of a shop where every
// audited order is still open, reported without a goal.
//
//   bench_chargequery [--runs N] [--keep DIR]
//
// The clock stands on the last day of the data. "direct" runs the statements LoadPagedData
// builds on one sqlite3 connection kept open, reading every column of every row.
#include "BenchSupport.h"

#include "charges/AC_ChargeQuery1.h"
#include "charges/AC_ChargeQuery2.h"
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"

namespace {

struct Case {
    QString name;
    double goalMs;   // 0: reported only
    DocumentListKind listKind;
    QString where;
    int pageNo = 1;
};

// A page of the list: its condition as the window builds it, and the page a last-page click
// asks for (the one the count of a first load names).
Case Page(const QString &name, double goal, const DocumentListKind &listKind, const QString &search,
          const QString &period, int state, int filter, bool lastPage)
{
    Case c{name, goal, listKind, DocumentListCondition(listKind, search, period, state, filter), 1};
    if (lastPage) {
        const PagedListSetup &l = listKind.list;
        MemTable t;
        c.pageNo = qMax(1, LoadPagedData(&t, PagedMode::OnePage, l.from, l.fields, l.order, l.descending,
                                         l.keyField, 1, c.where).pageCount);
    }
    return c;
}

PagedResult Load(const Case &c, MemTable *t)
{
    const PagedListSetup &l = c.listKind.list;
    return LoadPagedData(t, PagedMode::OnePage, l.from, l.fields, l.order, l.descending, l.keyField, c.pageNo,
                         c.where);
}

// Runs the cases beside the direct statements; false when a load failed or a goal was missed.
bool RunCases(const BenchHome &home, sqlite3 *raw, int runs, const QList<Case> &cases)
{
    std::printf("%-34s %8s %6s %11s %11s %7s\n", "case", "total", "rows", "ours", "direct", "ratio");
    bool allMet = true;
    for (const Case &c : cases) {
        MemTable probe;
        const PagedResult first = Load(c, &probe);
        if (!first.ok) {
            std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", qPrintable(c.name),
                         qPrintable(home.path));
            return false;
        }
        int rows = 0;
        const double ours = MedianMs(runs, [&] {
            MemTable t;
            Load(c, &t);
            rows = t.recordCount();
        });
        const PagedListSetup &l = c.listKind.list;
        const PagedStatements st = BuildPagedStatements(PagedMode::OnePage, l.from, l.fields, l.order, l.descending,
                                                        l.keyField, c.pageNo, c.where, EffectivePageSize(),
                                                        first.totalRows);
        int directRows = 0;
        const double direct = MedianMs(runs, [&] { directRows = DirectPagedLoad(raw, st); });
        const bool met = (c.goalMs == 0 || ours < c.goalMs) && rows == directRows;
        allMet = allMet && met;
        std::printf("%-34s %8d %6d %8.2f ms %8.2f ms %6.2fx  %s%s\n", qPrintable(c.name), first.totalRows, rows,
                    ours, direct, ours / direct,
                    c.goalMs > 0 ? qPrintable(QStringLiteral("goal < %1 ms").arg(c.goalMs)) : "reported",
                    met ? "" : " (missed)");
    }
    return allMet;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 41);
    const BenchHome home;
    const QString all = QStringLiteral("全部"), today = QStringLiteral("今日"), year = QStringLiteral("今年");

    std::printf("Generating the large shop, nine in ten audited orders settled...\n");
    LargeShopSize size;
    size.collected = true;
    if (!home.generateLargeShop(size))
        return 1;
    sqlite3 *raw = home.openDirect();
    const QDate lastDay = PinClockToLastSaleDay(raw);
    // A word of a customer's name: a fuzzy search reads every row of the list to count its matches.
    const QString word = LargeShopCompanyName(17).left(2);
    std::printf("today %s, word %s\n\n", qPrintable(lastDay.toString("yyyy-MM-dd")), qPrintable(word));

    QList<Case> cases;
    for (int side = 0; side < 2; ++side) {
        const DocumentListKind k = ChargeQuery1Kind(side);
        const QString fuzzy = *ListKeywordCondition(k.list.searchItems, QStringLiteral("模糊查询"), word);
        const QString head = k.list.caption + QStringLiteral(": ");
        cases << Page(head + QStringLiteral("opening page, 今日"), 20, k, QStringLiteral("1=1"), today, 0, 0, false)
              << Page(head + QStringLiteral("全部, first page"), 20, k, QStringLiteral("1=1"), all, 0, 0, false)
              << Page(head + QStringLiteral("全部, last page"), 20, k, QStringLiteral("1=1"), all, 0, 0, true)
              << Page(head + QStringLiteral("今年, first page"), 20, k, QStringLiteral("1=1"), year, 0, 0, false)
              << Page(head + QStringLiteral("fuzzy search, 全部"), 0, k, fuzzy, all, 0, 0, false);
    }
    {
        const DocumentListKind k = ChargeQuery2Kind();
        const QString fuzzy = *ListKeywordCondition(k.list.searchItems, QStringLiteral("模糊查询"), word);
        const QString head = k.list.caption + QStringLiteral(": ");
        cases << Page(head + QStringLiteral("opening page, 今日"), 20, k, QStringLiteral("1=1"), today, 0, 0, false)
              << Page(head + QStringLiteral("今年, first page"), 20, k, QStringLiteral("1=1"), year, 0, 0, false)
              << Page(head + QStringLiteral("今年, last page"), 20, k, QStringLiteral("1=1"), year, 0, 0, true)
              << Page(head + QStringLiteral("收款 待审核 under 全部"), 20, k, QStringLiteral("1=1"), all, 1, 1, false)
              << Page(head + QStringLiteral("fuzzy search, 全部"), 0, k, fuzzy, all, 0, 0, false);
    }
    const bool met = RunCases(home, raw, runs, cases);
    sqlite3_close(raw);

    // Every audited order still open: the root page counts seven in ten orders.
    std::printf("\nGenerating the large shop again, every audited order open...\n");
    if (!home.generateLargeShop(LargeShopSize()))
        return 1;
    raw = home.openDirect();
    PinClockToLastSaleDay(raw);
    QList<Case> open;
    for (int side = 0; side < 2; ++side) {
        const DocumentListKind k = ChargeQuery1Kind(side);
        const QString head = k.list.caption + QStringLiteral(" (all open): ");
        open << Page(head + QStringLiteral("全部, first page"), 0, k, QStringLiteral("1=1"), all, 0, 0, false)
             << Page(head + QStringLiteral("全部, last page"), 0, k, QStringLiteral("1=1"), all, 0, 0, true);
    }
    RunCases(home, raw, runs, open);
    sqlite3_close(raw);
    std::printf("\npage size %d, %d runs per median: %s\n", EffectivePageSize(), runs,
                met ? "every goal met" : "a goal MISSED");
    return 0;
}
