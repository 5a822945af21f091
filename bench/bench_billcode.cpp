// Drawing the next number of the sales orders' shipped rule ("XS-yyyymmdd-0001", the running
// number restarting every day) on the large shop and on a shop of 1,000,000 sales orders,
// with today the busiest day of the generated orders:
//
// "NewBillCode" is the draw as a new order editor calls it (a connection of its own, the
// rule, the greatest running number of today's prefix), and the same draw on a connection
// kept open (as inside a save). Beside it the greatest running number
// read directly through SQLite on a connection kept open, and, for reference, the same read
// over every order (what the draw cost when it compared every stored number).
//
// "save, number drawn" saves a new order of --lines lines through the save request with an
// empty number, so the executor draws it inside the save; beside it the same inserts run
// directly with the number handed in, opening and closing the connection per save as the
// executor does (see bench_saverequest).
//
//   bench_billcode [--runs N] [--lines N] [--sizes 200000,1000000] [--keep DIR]
#include "SaleOrderSave.h"

#include "platform/Prompts.h"
#include "shared/SaveExecutor.h"

using namespace benchsale;

namespace {

struct Figures {
    double draw = 0, drawOpen = 0, drawDirect = 0, fullRead = 0, save = 0, saveDirect = 0;
};

bool measure(int sales, int runs, int lineCount, Figures &f)
{
    const BenchHome home;
    LargeShopSize size;
    size.sales = sales;
    std::printf("Generating the large shop (%d sales orders)...\n", size.sales);
    if (!home.generateLargeShop(size))
        return false;

    sqlite3 *raw = home.openDirect();
    largeshop::exec(raw, SaleLinesTable);
    QString busiest;
    {
        DbConnection c(DataConnDefName);
        busiest = c.scalar("select billdate from ss_sale group by billdate order by count(*) desc, billdate desc limit 1")
                      .toString();
    }
    const QDate today = QDate::fromString(busiest, Qt::ISODate);
    Prompts::handlers().now = [today] { return QDateTime(today, QTime(12, 0)); };
    const QString prefix = "XS-" + today.toString("yyyyMMdd") + "-";
    std::printf("Today %s: %d orders of the prefix %s\n", qPrintable(busiest),
                int(DirectScalar(raw, "select count(*) from ss_sale where billdate='" + busiest + "'").toDouble()),
                qPrintable(prefix));

    QString drawn;
    f.draw = MedianMs(runs, [&] { drawn = NewBillCode(4); });
    if (!drawn.startsWith(prefix)) {
        std::fprintf(stderr, "the draw failed: \"%s\"\n", qPrintable(drawn));
        return false;
    }
    {
        DbConnection c(DataConnDefName);
        f.drawOpen = MedianMs(runs, [&] { DrawBillCode(4, c); });
    }
    const QString tail = "substr(billcode," + QString::number(prefix.size() + 1) + ")";
    const QString digits = " and " + tail + "<>'' and " + tail + " not glob '*[^0-9]*'";
    const QString ranged = "select max(cast(" + tail + " as integer)) from ss_sale where billcode>='" + prefix
                           + "' and billcode<'" + prefix + QString::fromUcs4(U"\U0010FFFF") + "'" + digits;
    const QString everyOrder = "select max(cast(" + tail + " as integer)) from ss_sale where instr(upper(billcode),'"
                               + prefix + "')>0" + digits;
    f.drawDirect = MedianMs(runs, [&] { DirectScalar(raw, ranged); });
    f.fullRead = MedianMs(qMin(runs, 11), [&] { DirectScalar(raw, everyOrder); });

    const std::vector<Line> lines = makeLines(lineCount);
    std::vector<MemTable> tables = filledLineTables(runs + 3, lines);
    size_t next = 0;
    SaveReply reply;
    f.save = MedianMs(runs, [&] { reply = ExecuteSaveRequest(newOrderRequest(tables.at(next++), QString())); });
    if (!reply.ok() || !reply.billCode.startsWith(prefix)) {
        std::fprintf(stderr, "the save failed: %s (see the error log in %s)\n", qPrintable(reply.msg),
                     qPrintable(home.path));
        return false;
    }
    int key = 10000000, lineKey = 10000000, logKey = 10000000;
    f.saveDirect = MedianMs(runs, [&] {
        sqlite3 *db = home.openDirect();
        directSave(db, lines, ++key, lineKey, ++logKey, QStringLiteral("D-%1").arg(key));
        lineKey += lineCount;
        sqlite3_close(db);
    });
    sqlite3_close(raw);
    std::printf("  last number drawn in a save: %s\n\n", qPrintable(reply.billCode));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 101);
    const int lineCount = BenchOption("--lines", 50);
    QList<int> sizes;
    for (const QString &s : BenchOption("--sizes", QStringLiteral("200000,1000000")).split(','))
        sizes << s.toInt();
    CurOperatorName = QStringLiteral("张伟");

    bool allMet = true;
    QStringList table;
    for (int sales : sizes) {
        Figures f;
        if (!measure(sales, runs, lineCount, f))
            return 1;
        const bool met = f.draw < 2.0 && f.save < 10.0 && f.save / f.saveDirect <= 3.0;
        allMet = allMet && met;
        table << QString::asprintf("%9d orders  NewBillCode %6.3f ms (on an open connection %6.3f ms; direct %6.3f ms, ratio %5.2fx;"
                                   " every order %7.2f ms)\n"
                                   "                  save of %d lines, number drawn %6.2f ms (direct + open/close %6.2f ms, ratio %4.2fx)  %s",
                                   sales, f.draw, f.drawOpen, f.drawDirect, f.draw / f.drawDirect, f.fullRead, lineCount, f.save,
                                   f.saveDirect, f.save / f.saveDirect, met ? "met" : "MISSED");
    }
    std::printf("Medians of %d runs:\n%s\n", runs, qPrintable(table.join('\n')));
    std::printf("Goal: draw under 2 ms, save under 10 ms and within 3x direct: %s\n", allMet ? "met" : "MISSED");
    return 0;
}
