// Saving a new sales order with its lines through the save request, beside the same rows
// inserted directly through SQLite in one transaction.
//
//   bench_saverequest [--runs N] [--lines N] [--sales N] [--keep DIR]
//
// "executor" builds the request from the line table's change log and runs it (its own
// connection, BEGIN IMMEDIATE, duplicate test of the number, keys from the key table, master,
// lines, operation-log row, commit) from a line table filled beforehand. "direct" inserts the
// same master, lines and log row through prepared statements on one sqlite3 connection kept
// open; "direct + open/close" opens and closes that connection per save as the executor does.
// Medians of N runs after warm-up, on a large shop's database (bench/LargeShop.h) in a
// temporary folder unless --keep names one (a folder in /dev/shm leaves the disk's flush
// time out of the figures).
#include "SaleOrderSave.h"

#include "shared/SaveExecutor.h"

using namespace benchsale;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 101);
    const int lineCount = BenchOption("--lines", 50);

    const BenchHome home;
    CurOperatorName = QStringLiteral("张伟");
    LargeShopSize size;
    size.sales = BenchOption("--sales", size.sales);
    std::printf("Generating the large shop (%d sales orders)...\n", size.sales);
    if (!home.generateLargeShop(size))
        return 1;

    sqlite3 *raw = home.openDirect();
    largeshop::exec(raw, SaleLinesTable);

    const std::vector<Line> lines = makeLines(lineCount);
    int serial = 0;
    QString lastMessage;
    std::vector<MemTable> tables = filledLineTables(runs + 3, lines);
    size_t next = 0;
    auto buildRequest = [&](const MemTable &t) {
        return newOrderRequest(t, QStringLiteral("XS-20240305-%1").arg(++serial, 5, 10, QChar('0')));
    };
    auto executorSave = [&] {
        const SaveRequest request = buildRequest(tables.at(next++));
        lastMessage = ExecuteSaveRequest(request).msg;
    };

    // The request built from the line table, not executed.
    const double build = MedianMs(runs, [&] { buildRequest(tables.front()); });
    next = 0;
    const double ours = MedianMs(runs, executorSave);
    if (!lastMessage.isEmpty()) {
        std::fprintf(stderr, "the save failed: %s (see the error log in %s)\n", qPrintable(lastMessage),
                     qPrintable(home.path));
        return 1;
    }

    // Far above the keys of the largest shop and of the executor's saves.
    int key = 10000000, lineKey = 10000000, logKey = 10000000;
    const double direct = MedianMs(runs, [&] {
        directSave(raw, lines, ++key, lineKey, ++logKey, QStringLiteral("D-%1").arg(key));
        lineKey += lineCount;
    });
    const double directOpen = MedianMs(runs, [&] {
        sqlite3 *db = home.openDirect();
        directSave(db, lines, ++key, lineKey, ++logKey, QStringLiteral("D-%1").arg(key));
        lineKey += lineCount;
        sqlite3_close(db);
    });
    sqlite3_close(raw);

    // The executor opens a connection of its own for every save, so "direct + open" is the
    // like-for-like comparison; "direct" shows what the text statements cost beyond that.
    const double ratio = ours / directOpen;
    const bool met = ours < 10.0 && ratio <= 3.0;
    std::printf("New sales order with %d lines, %d runs per median, database %s\n", lineCount, runs,
                qPrintable(home.dataDb));
    std::printf("  executor, build + execute   %8.2f ms   (building the request %.2f ms)\n", ours, build);
    std::printf("  direct + open/close         %8.2f ms   ratio %.2fx\n", directOpen, ratio);
    std::printf("  direct, connection kept     %8.2f ms   ratio %.2fx\n", direct, ours / direct);
    std::printf("Goal: under 10 ms and within 3x direct: %s\n", met ? "met" : "MISSED");
    return 0;
}
