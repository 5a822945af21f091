// The pending-lines picker and the outsourcing-order list on the large shop with its lines and
// 200,000 outsourcing orders that took the outside work as it came: the picker's first and
// last page and a search, the list's opening page, the first and last page of 今年, a fuzzy
// search and 待审核; then the picker once more with every line made outside pending. Each
// through the window's own condition and load, beside the same statements run directly.
//
//   bench_outpending [--runs N] [--keep DIR]
//
// The clock stands on the last day of the data. "direct" runs the statements LoadPagedData
// builds on one sqlite3 connection kept open, reading every column of every row.
#include "BenchSupport.h"

#include "outsourcing/OT_OutDetail1.h"
#include "outsourcing/OT_OutQuery1.h"
#include "platform/Prompts.h"

namespace {

struct Case {
    QString name;
    double goalMs;   // 0: reported only
    PagedQuery query;
    PagedCase paged;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 41);
    const BenchHome home;
    std::printf("Generating the large shop with its lines and outside work...\n");
    if (!home.generateLargeShop(LargeShopWithOutsideWork()))
        return 1;
    sqlite3 *raw = home.openDirect();
    const QDate lastDay = PinClockToLastSaleDay(raw);

    const PagedQuery picker{PendingLineSelectFrom, PendingLineSelectFields, QStringLiteral("saledetailid asc"), false,
                            QStringLiteral("saledetailid")};
    const QString opening = BuildPendingLineCondition(QStringLiteral("1=1"), {});
    // A material of the generated products: many pending lines match.
    const QString word = QStringLiteral("灯布");
    const QString search = BuildPendingLineCondition(
        *ListKeywordCondition({PendingLineSearchItem()}, PendingLineSearchItem().text, word), {});

    const DocumentListKind out = OutQueryKind();
    const PagedQuery list{out.list.from, out.list.fields, out.list.order, out.list.descending, out.list.keyField};
    const QString fuzzy = *ListKeywordCondition(out.list.searchItems, QStringLiteral("模糊查询"),
                                                LargeShopCompanyName(20).left(2));
    auto where = [&](const QString &period, int state) {
        return DocumentListCondition(out, QStringLiteral("1=1"), period, state);
    };
    auto pickerCases = [&](const QString &mark, double goal) {
        return QList<Case>{
            {QStringLiteral("picker, first page") + mark, goal, picker, {"", 1, opening}},
            {QStringLiteral("picker, last page") + mark, goal, picker, {"", -1, opening}},
            {QStringLiteral("picker, search") + mark, 0, picker, {"", 1, search}},
        };
    };
    QList<Case> cases = pickerCases(QString(), 20);
    cases += QList<Case>{
        {QStringLiteral("list, opening page 今日"), 20, list, {"", 1, where(QStringLiteral("今日"), 0)}},
        {QStringLiteral("list, 今年 first page"), 20, list, {"", 1, where(QStringLiteral("今年"), 0)}},
        {QStringLiteral("list, 今年 last page"), 20, list, {"", -1, where(QStringLiteral("今年"), 0)}},
        {QStringLiteral("list, fuzzy search 全部"), 0, list,
         {"", 1, DocumentListCondition(out, fuzzy, QStringLiteral("全部"), 0)}},
        {QStringLiteral("list, 待审核 under 全部"), 20, list, {"", 1, where(QStringLiteral("全部"), 1)}},
    };

    std::printf("today %s, picker word %s, list word %s\n\n", qPrintable(lastDay.toString("yyyy-MM-dd")),
                qPrintable(word), qPrintable(LargeShopCompanyName(20).left(2)));
    std::printf("%-38s %7s %5s %6s %11s %11s %7s\n", "case", "total", "page", "rows", "ours", "direct", "ratio");
    bool allMet = true;
    auto run = [&](const QList<Case> &list) {
        for (const Case &c : list) {
            const PagedCaseTiming t = TimePagedCase(home, raw, runs, c.query, c.paged);
            if (!t.ok) {
                std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", qPrintable(c.name),
                             qPrintable(home.path));
                return false;
            }
            const bool met = (c.goalMs == 0 || (t.ours < c.goalMs && t.ours <= 2 * t.direct)) && t.rows == t.directRows;
            allMet = allMet && met;
            std::printf("%-38s %7d %5d %6d %8.2f ms %8.2f ms %6.2fx  %s%s\n", qPrintable(c.name), t.totalRows, t.page,
                        t.rows, t.ours, t.direct, t.ours / t.direct,
                        c.goalMs > 0 ? qPrintable(QStringLiteral("goal < %1 ms, 2x").arg(c.goalMs)) : "reported",
                        met ? "" : " (missed)");
        }
        return true;
    };
    if (!run(cases))
        return 1;
    // Every line made outside pending, as before any outsourcing order took one: reported.
    sqlite3_exec(raw, "update ss_saledetail set ot_flag=0 where myprocessflag=1", nullptr, nullptr, nullptr);
    if (!run(pickerCases(QStringLiteral(", none taken"), 0)))
        return 1;
    sqlite3_close(raw);
    std::printf("\npage size %d, %d runs per median: %s\n", EffectivePageSize(), runs,
                allMet ? "every goal met" : "a goal MISSED");
    return 0;
}
