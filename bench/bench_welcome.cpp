// The welcome page's four figures on a large shop, the clock set to one of its days, beside
// the same selects run directly through SQLite.
//
//   bench_welcome [--runs N] [--keep DIR]
//
// "direct" runs the four statements on one sqlite3 connection kept open; "direct+open"
// opens and closes a connection per statement as LoadPagedData does.
#include "BenchSupport.h"

#include "platform/Prompts.h"
#include "shell/XT_Welcome.h"


int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 41);
    const LargeShopSize size;

    const BenchHome home;
    std::printf("Generating the large shop (%d companies, %d sales orders, %d charges)...\n", size.companies,
                size.sales, size.charges);
    if (!home.generateLargeShop(size))
        return 1;

    // A day in the middle of the data: about as many orders and receipts as any other.
    const QDate day(2021, 6, 15);
    Prompts::handlers().now = [day] { return QDateTime(day, QTime(10, 0)); };

    QStringList statements;
    for (const WelcomeSelect &s : WelcomeSelects())
        statements << BuildPagedStatements(PagedMode::Aggregate, s.from, s.fields, QString(), false, QString(), 1,
                                           s.condition, EffectivePageSize(), 0)
                          .page;

    WelcomeTotals totals;
    if (!LoadWelcomeTotals(totals)) {
        std::fprintf(stderr, "the figures failed (see the error log in %s)\n", qPrintable(home.path));
        return 1;
    }
    const double ours = MedianMs(runs, [&] { LoadWelcomeTotals(totals); });

    sqlite3 *raw = home.openDirect();
    const QVariant directCount = DirectScalar(raw, statements.at(2));
    const double direct = MedianMs(runs, [&] {
        for (const QString &sql : statements)
            DirectRows(raw, sql);
    });
    sqlite3_close(raw);
    const double directOpen = MedianMs(runs, [&] {
        for (const QString &sql : statements) {
            sqlite3 *db = home.openDirect();
            DirectRows(db, sql);
            sqlite3_close(db);
        }
    });

    // The page itself: the template filled and written in GBK.
    const double page = MedianMs(runs, [&] { SaveWelcomePage(WelcomePagePath(), WelcomePageText(totals)); });

    for (const QString &sql : statements)
        std::printf("  %s\n", qPrintable(sql));
    std::printf("\nday %s: receivable %s, payable %s, %d audited orders for %s, receipts %s\n",
                qPrintable(day.toString(Qt::ISODate)), qPrintable(QString::number(totals.ReceivableTotal)),
                qPrintable(QString::number(totals.PayableTotal)), totals.TodayOrderCount,
                qPrintable(QString::number(totals.TodayOrderAmount)),
                qPrintable(QString::number(totals.TodayReceiptAmount)));
    const bool same = directCount.toInt() == totals.TodayOrderCount;
    const bool met = ours < 50.0 && same;
    std::printf("%-22s %9.2f ms\n%-22s %9.2f ms (ratio %.2fx)\n%-22s %9.2f ms\n%-22s %9.2f ms\n",
                "four figures", ours, "direct", direct, ours / direct, "direct+open", directOpen,
                "page fill and write", page);
    std::printf("\n%d runs per median. Goal: the four figures under 50 ms: %s\n", runs, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
