// The sales-order list on the large shop with its lines: the pages the operator opens most,
// a fuzzy search and one order's lines, each through the list's own condition and load, beside
// the same statements run directly through SQLite.
//
//   bench_salequery [--runs N] [--keep DIR]
//
// The clock stands on the last day of the data. "direct" runs the statements LoadPagedData
// builds on one sqlite3 connection kept open, reading every column of every row.
#include "BenchSupport.h"

#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "sales/SS_SaleQuery1.h"
#include "shared/DataAccess.h"

namespace {

struct Case {
    QString name;
    double goalMs;   // 0: reported only
    std::function<PagedResult(MemTable *)> load;
    std::function<PagedStatements(const PagedResult &)> statements;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 41);
    const BenchHome home;
    std::printf("Generating the large shop with its lines...\n");
    if (!home.generateLargeShop(LargeShopWithLines()))
        return 1;
    sqlite3 *raw = home.openDirect();

    const QDate lastDay = PinClockToLastSaleDay(raw);
    const int order = DirectScalar(raw, "select max(saleid) from ss_sale").toInt();
    // A word of a customer's name: the fuzzy search reads every order to count its matches.
    const QString word = LargeShopCompanyName(17).left(2);

    const DocumentListKind listKind = SaleQueryKind();
    const PagedListSetup &l = listKind.list;
    auto page = [&](const QString &name, double goal, const QString &search, const QString &period, int state,
                    bool lastPage) {
        const QString where = DocumentListCondition(listKind, search, period, state);
        // The last page is the one the count of a first load names.
        int pageNo = 1;
        if (lastPage) {
            MemTable t;
            pageNo = qMax(1, LoadPagedData(&t, PagedMode::OnePage, l.from, l.fields, l.order, l.descending,
                                           l.keyField, 1, where).pageCount);
        }
        return Case{name, goal,
                    [=](MemTable *t) {
                        return LoadPagedData(t, PagedMode::OnePage, l.from, l.fields, l.order, l.descending,
                                             l.keyField, pageNo, where);
                    },
                    [=](const PagedResult &r) {
                        return BuildPagedStatements(PagedMode::OnePage, l.from, l.fields, l.order, l.descending,
                                                    l.keyField, pageNo, where, EffectivePageSize(), r.totalRows);
                    }};
    };
    const QString fuzzy = *ListKeywordCondition(l.searchItems, QStringLiteral("模糊查询"), word);
    const QList<Case> cases = {
        page(QStringLiteral("opening page, 今日"), 20, QStringLiteral("1=1"), QStringLiteral("今日"), 0, false),
        page(QStringLiteral("今年, first page"), 20, QStringLiteral("1=1"), QStringLiteral("今年"), 0, false),
        page(QStringLiteral("今年, last page"), 20, QStringLiteral("1=1"), QStringLiteral("今年"), 0, true),
        page(QStringLiteral("待审核 under 全部"), 20, QStringLiteral("1=1"), QStringLiteral("全部"), 1, false),
        page(QStringLiteral("fuzzy search, 全部"), 0, fuzzy, QStringLiteral("全部"), 0, false),
        Case{QStringLiteral("one order's lines"), 20,
             [&](MemTable *t) { return LoadDocumentLines(listKind, t, order); },
             [&](const PagedResult &) {
                 return BuildPagedStatements(PagedMode::AllRowsCounted, listKind.linesFrom, listKind.linesFields,
                                             listKind.linesOrder, false, QString(), 1,
                                             listKind.linesKey + QLatin1Char('=') + QString::number(order),
                                             EffectivePageSize(), 0);
             }},
    };

    std::printf("today %s, order %d, word %s\n\n", qPrintable(lastDay.toString("yyyy-MM-dd")), order,
                qPrintable(word));
    std::printf("%-26s %8s %6s %11s %11s %7s\n", "case", "total", "rows", "ours", "direct", "ratio");
    bool allMet = true;
    for (const Case &c : cases) {
        MemTable probe;
        const PagedResult first = c.load(&probe);
        if (!first.ok) {
            std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", qPrintable(c.name),
                         qPrintable(home.path));
            return 1;
        }
        int rows = 0;
        const double ours = MedianMs(runs, [&] {
            MemTable t;
            c.load(&t);
            rows = t.recordCount();
        });
        const PagedStatements st = c.statements(first);
        int directRows = 0;
        const double direct = MedianMs(runs, [&] { directRows = DirectPagedLoad(raw, st); });
        const bool met = (c.goalMs == 0 || ours < c.goalMs) && rows == directRows;
        allMet = allMet && met;
        std::printf("%-26s %8d %6d %8.2f ms %8.2f ms %6.2fx  %s%s\n", qPrintable(c.name), first.totalRows, rows,
                    ours, direct, ours / direct,
                    c.goalMs > 0 ? qPrintable(QStringLiteral("goal < %1 ms").arg(c.goalMs)) : "reported",
                    met ? "" : " (missed)");
    }
    sqlite3_close(raw);
    std::printf("\npage size %d, %d runs per median: %s\n", EffectivePageSize(), runs,
                allMet ? "every goal met" : "a goal MISSED");
    return 0;
}
