// The product import on the large shop with its 20,000 products: a workbook of --rows rows
// (5,000), half of them without a code, every row with a unit and a category name, read and
// imported as the wizard runs it (one insert transaction per row). Printed: the whole run, the
// median and 90th percentile per row, and where the time goes: the workbook read, the
// look-ups (read once per run), an insert with a typed code, an insert with a drawn number,
// the number draw alone and a connection's opening. Beside them the same rows inserted directly
// through SQLite into a copy of the database taken before the import, one transaction per row
// with prepared statements and the numbers counted in memory; run before and after the import,
// as the disk's speed wanders. Goal: the 5,000 rows in under a minute.
//
//   bench_import [--rows N] [--sales N] [--runs N] [--keep DIR]
#include "BenchSupport.h"
#include "LargeShop.h"

#include "partners/ImportData.h"
#include "platform/sheets/SheetData.h"
#include "platform/sheets/WorkbookReader.h"
#include "platform/sheets/XlsxWriter.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/SheetText.h"

#include <QElapsedTimer>

namespace {

const QStringList Units = {"平方米", "张", "个", "米", "套", "本", "盒", "块", "条", "次"};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(double(v.size() - 1) * p)];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = BenchOption("--rows", 5000);
    const BenchHome home;
    LargeShopSize size = LargeShopWithLines();
    size.sales = BenchOption("--sales", size.sales);
    std::printf("Generating the large shop (%d products, %d sales orders)...\n", size.products, size.sales);
    if (!home.generateLargeShop(size))
        return 1;
    sqlite3 *raw = home.openDirect();
    largeshop::exec(raw, "begin");
    // Categories of the workbook's own, beside the large shop's tree: their ids after its last.
    for (int i = 1; i <= 30; ++i)
        largeshop::exec(raw, QStringLiteral("insert into aa_goodstype(goodstypeid,name,parentid,levelcode,tablecode)"
                                            " select coalesce(max(goodstypeid),0)+1,'导入类别%1',-1,'w%2','w%2'"
                                            " from aa_goodstype")
                                 .arg(i)
                                 .arg(QString::number(i, 36))
                                 .toUtf8()
                                 .constData());
    largeshop::exec(raw, "commit");
    sqlite3_close(raw);

    // The workbook: code (every other row empty), name, unit, category, price.
    SheetData sheet;
    sheet.rows << QList<SheetCell>{SheetCell::ofText("产品编号"), SheetCell::ofText("产品名称"),
                                   SheetCell::ofText("单位"), SheetCell::ofText("类别"),
                                   SheetCell::ofText("单价1")};
    for (int r = 0; r < rows; ++r)
        sheet.rows << QList<SheetCell>{SheetCell::ofText(r % 2 ? QString() : QStringLiteral("IMP%1").arg(r)),
                                       SheetCell::ofText(QStringLiteral("导入产品%1").arg(r)),
                                       SheetCell::ofText(Units.at(r % Units.size())),
                                       SheetCell::ofText(QStringLiteral("导入类别%1").arg(r % 30 + 1)),
                                       SheetCell::ofNumber(12.5 + r, QString())};
    const QString book = QDir(home.path).filePath("import.xlsx");
    {
        QFile f(book);
        const QByteArray bytes = SheetToXlsx(sheet);
        if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(book));
            return 1;
        }
    }

    // The copy the direct inserts go into, as the import finds the database.
    const QString rawDb = QDir(home.path).filePath("raw.db");
    if (!QFile::copy(home.dataDb, rawDb)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(home.dataDb));
        return 1;
    }
    sqlite3 *direct = nullptr;
    sqlite3_open_v2(rawDb.toUtf8().constData(), &direct, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(direct, DbBusyTimeoutMs);
    int directKey = 1000000, directNumber = 900000;
    // The sheet's rows, each in a transaction of its own: the duplicate test of a typed code,
    // the key, the insert. Answers the whole time in ms.
    auto directRun = [&](int pass) {
        largeshop::Statement duplicate(direct, "select count(goodsid) from aa_goods where tablecode=?");
        largeshop::Statement key(direct, "insert into xt_tablekey(tablename,maxkey) values('aa_goods',1) "
                                         "on conflict(tablename) do update set maxkey=maxkey+1");
        largeshop::Statement insert(direct, "insert into aa_goods(goodsid,tablecode,name,namecode,unitid,"
                                            "goodstypeid,price,startdate,updatetime,updateop) "
                                            "values(?,?,?,?,?,?,?,?,?,?)");
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < rows; ++r) {
            largeshop::exec(direct, "begin immediate");
            const QString typed = r % 2 ? QString() : QStringLiteral("IMP%1-%2").arg(r).arg(pass);
            if (!typed.isEmpty())
                duplicate.text(1, typed).run();
            key.run();
            insert.integer(1, ++directKey)
                .text(2, typed.isEmpty() ? QStringLiteral("CP%1").arg(++directNumber) : typed)
                .text(3, QStringLiteral("导入产品%1").arg(r))
                .text(4, QStringLiteral("DRCP"))
                .integer(5, 1 + r % 10)
                .integer(6, 1 + r % 30)
                .real(7, 12.5 + r)
                .text(8, QStringLiteral("2024-03-05"))
                .text(9, QStringLiteral("2024-03-05 10:00:00"))
                .text(10, QStringLiteral("管理员"))
                .run();
            largeshop::exec(direct, "commit");
        }
        return double(t.nsecsElapsed()) / 1e6;
    };
    const double directBeforeMs = directRun(1);

    QElapsedTimer whole;
    whole.start();
    WorkbookReader reader;
    SheetData read;
    if (!reader.open(book) || !reader.readSheet(0, &read)) {
        std::fprintf(stderr, "cannot read: %s\n", qPrintable(reader.errorText()));
        return 1;
    }
    const SheetTable table = SheetTableOf(std::move(read));
    const double readMs = double(whole.nsecsElapsed()) / 1e6;
    ImportMapping mapping;
    for (const ImportField &f : ImportFields(0))
        mapping << PrefillColumn(f.caption, table.columns);

    std::vector<double> perRow;
    QElapsedTimer row;
    int failed = 0;
    ImportCallbacks callbacks;
    callbacks.progress = [&](int mode, int) {
        if (mode == 0)
            row.start();
    };
    callbacks.post = [&](const ImportLine &line) {
        perRow.push_back(double(row.nsecsElapsed()) / 1e6);
        row.restart();
        failed += line.failed ? 1 : 0;
    };
    QElapsedTimer run;
    run.start();
    RunImportRows(0, mapping, table, callbacks);
    const double runMs = double(run.nsecsElapsed()) / 1e6;
    const double wholeMs = double(whole.nsecsElapsed()) / 1e6;

    const double directAfterMs = directRun(2);
    const double directMs = (directBeforeMs + directAfterMs) / 2;
    sqlite3_close(direct);

    // Where the time goes, step by step, on one connection as the run holds it.
    const int runs = BenchOption("--runs", 51);
    ImportLookup lookup;
    const double lookupMs = MedianMs(runs, [&] {
        lookup.load("aa_unit", "unitid");
        lookup.load("aa_goodstype", "goodstypeid");
    });
    DbConnection c(DataConnDefName);
    int n = 0;
    const double typedMs = MedianMs(runs, [&] {
        const QString code = QStringLiteral("'T%1'").arg(++n);
        InsertRecord(c, "aa_goods", "name,unitid,goodstypeid,tablecode", "'单测',1,1," + code, "tablecode=" + code,
                     "产品编号", "goodsid", 0, 1);
    });
    const double drawnMs = MedianMs(runs, [&] {
        InsertRecord(c, "aa_goods", "name,unitid,goodstypeid,tablecode", "'单测',1,1", "goodsid<0", "产品编号",
                     "goodsid", 1, 1);
    });
    const double drawMs = MedianMs(runs, [&] { GenerateBillCode(1, c); });
    const double openMs = MedianMs(runs, [&] {
        // What a thread's first routine pays: the thread keeps no connection yet.
        CloseKeptConnections();
        DbConnection fresh(DataConnDefName);
        fresh.scalar("select count(goodsid) from aa_goods where goodsid<0");   // reads the schema
    });

    std::printf("Imported %d rows (%d refused) of %d products' shop\n", int(perRow.size()), failed, size.products);
    std::printf("  whole (read + run)           %10.0f ms\n", wholeMs);
    std::printf("  workbook read                %10.1f ms\n", readMs);
    std::printf("  run                          %10.0f ms\n", runMs);
    std::printf("  per row: median %.3f ms, 90th percentile %.3f ms\n", percentile(perRow, 0.5),
                percentile(perRow, 0.9));
    std::printf("  direct SQLite, same rows     %10.0f ms (before %.0f, after %.0f)   ratio run/direct %.2f\n",
                directMs, directBeforeMs, directAfterMs, directMs > 0 ? runMs / directMs : 0.0);
    std::printf("Steps (median of %d):\n", runs);
    std::printf("  look-ups (units, categories) %10.3f ms per run\n", lookupMs);
    std::printf("  insert, typed code           %10.3f ms\n", typedMs);
    std::printf("  insert, drawn number         %10.3f ms\n", drawnMs);
    std::printf("  number draw alone            %10.3f ms\n", drawMs);
    std::printf("  a connection opened, closed  %10.3f ms (once per run)\n", openMs);
    return wholeMs < 60000 ? 0 : 2;
}
