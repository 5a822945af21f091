// The system log and the operation log of one order on a large shop with 1,000,000 log rows,
// beside the same statements run directly through SQLite.
//
//   bench_syslog [--runs N] [--logs N] [--keep DIR]
//
// The clock stands on the last day of the data, as if the log were opened that evening.
// "direct" runs the statements LoadPagedData builds on one sqlite3 connection kept open,
// reading every column of every row.
#include "BenchSupport.h"

#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shell/LogLists.h"

namespace {

struct Case {
    const char *name;
    double goalMs;
    std::function<PagedResult(MemTable *)> load;
    std::function<PagedStatements(const PagedResult &)> statements;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 41);
    LargeShopSize size;
    size.logRows = BenchOption("--logs", 1000000);

    const BenchHome home;
    std::printf("Generating the large shop with %d operation-log rows...\n", size.logRows);
    if (!home.generateLargeShop(size))
        return 1;
    sqlite3 *raw = home.openDirect();

    const QDate lastDay = QDate::fromString(
        QString::number(DirectScalar(raw, "select strftime('%Y%m%d',max(opdate)) from xt_log").toLongLong()), "yyyyMMdd");
    const QDateTime last(lastDay, QTime(20, 0));
    Prompts::handlers().now = [last] { return last; };
    const int order = DirectScalar(raw, "select billid from xt_log where logflag=0 order by logid desc limit 1").toInt();

    auto sysLogPage = [](const QString &period) {
        const QString condition = SysLogListCondition(SysLogKeywordCondition(QString()), period);
        return Case{nullptr, 0,
                    [condition](MemTable *t) { return LoadSysLogPage(t, PagedMode::OnePage, 1, condition); },
                    [condition](const PagedResult &r) {
                        return BuildPagedStatements(PagedMode::OnePage, "xt_log a", "*", "logid desc", true, "logid",
                                                    1, condition, EffectivePageSize(), r.totalRows);
                    }};
    };
    Case today = sysLogPage("今日");
    today.name = "system log, 今日 page 1";
    today.goalMs = 20;
    Case year = sysLogPage("今年");
    year.name = "system log, 今年 page 1";
    year.goalMs = 100;
    // The page that walks furthest back: past every row of this year.
    Case lastYear = sysLogPage("去年");
    lastYear.name = "system log, 去年 page 1";
    lastYear.goalMs = 100;
    const Case opLog{"operation log of an order", 20,
                     [order](MemTable *t) { return LoadBillOpLog(t, order, 0); },
                     [order](const PagedResult &) {
                         return BuildPagedStatements(PagedMode::AllRowsCounted, OperationLogTable, "*", "logid asc",
                                                     false, QString(), 1, BillOpLogCondition(order, 0),
                                                     EffectivePageSize(), 0);
                     }};

    std::printf("today %s, order %d\n\n", qPrintable(last.date().toString("yyyy-MM-dd")), order);
    std::printf("%-28s %8s %6s %11s %11s %7s\n", "case", "total", "rows", "ours", "direct", "ratio");
    bool allMet = true;
    for (const Case &c : {today, year, lastYear, opLog}) {
        MemTable probe;
        const PagedResult first = c.load(&probe);
        if (!first.ok) {
            std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", c.name, qPrintable(home.path));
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
        const bool met = ours < c.goalMs && rows == directRows;
        allMet = allMet && met;
        std::printf("%-28s %8d %6d %8.2f ms %8.2f ms %6.2fx  goal < %.0f ms%s\n", c.name, first.totalRows, rows, ours,
                    direct, ours / direct, c.goalMs, met ? "" : " (missed)");
    }
    sqlite3_close(raw);
    std::printf("\n%d log rows, page size %d, %d runs per median: %s\n", size.logRows, EffectivePageSize(), runs,
                allMet ? "every goal met" : "a goal MISSED");
    return 0;
}
