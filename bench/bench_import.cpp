// The product import on the large shop with its 20,000 products: a workbook of --rows rows
// (5,000), half of them without a code, every row with a unit and a category name, read and
// imported as the wizard runs it (one insert transaction per row). Printed: the whole run, the
// median and 90th percentile per row, and where the time goes: the workbook read, the
// look-ups (read once per run), an insert with a typed code, an insert with a drawn number,
// the number draw alone; beside them the same inserts run directly through SQLite, one
// transaction per row. Goal: the 5,000 rows in under a minute.
//
//   bench_import [--rows N] [--sales N] [--keep DIR]
#include "BenchSupport.h"
#include "LargeShop.h"

#include "partners/ImportData.h"
#include "platform/SheetData.h"
#include "platform/WorkbookReader.h"
#include "platform/XlsxWriter.h"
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
    for (int i = 1; i <= 30; ++i)
        largeshop::exec(raw, QStringLiteral("insert into aa_goodstype(goodstypeid,name,parentid,levelcode,tablecode)"
                                            " values(%1,'类别%1',-1,'%2','%2')")
                                 .arg(i)
                                 .arg(i, 2, 10, QChar('0'))
                                 .toUtf8()
                                 .constData());
    largeshop::exec(raw, "commit");

    // The workbook: code (every other row empty), name, unit, category, price.
    SheetData sheet;
    sheet.rows << QList<SheetCell>{SheetCell::ofText("产品编号"), SheetCell::ofText("产品名称"),
                                   SheetCell::ofText("单位"), SheetCell::ofText("类别"),
                                   SheetCell::ofText("单价1")};
    for (int r = 0; r < rows; ++r)
        sheet.rows << QList<SheetCell>{SheetCell::ofText(r % 2 ? QString() : QStringLiteral("IMP%1").arg(r)),
                                       SheetCell::ofText(QStringLiteral("导入产品%1").arg(r)),
                                       SheetCell::ofText(Units.at(r % Units.size())),
                                       SheetCell::ofText(QStringLiteral("类别%1").arg(r % 30 + 1)),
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

    // Where the time goes, step by step.
    const int runs = BenchOption("--runs", 51);
    ImportLookup lookup;
    const double lookupMs = MedianMs(runs, [&] {
        lookup.load("aa_unit", "unitid");
        lookup.load("aa_goodstype", "goodstypeid");
    });
    int n = 0;
    const double typedMs = MedianMs(runs, [&] {
        InsertRecord(0, nullptr, "aa_goods", "name,unitid,goodstypeid,tablecode",
                     QStringLiteral("'单测',1,1,'T%1'").arg(++n), QStringLiteral("tablecode='T%1'").arg(n),
                     "产品编号", "goodsid", 0, 1, QString(), QString());
    });
    const double drawnMs = MedianMs(runs, [&] {
        InsertRecord(0, nullptr, "aa_goods", "name,unitid,goodstypeid,tablecode", "'单测',1,1", "goodsid<0",
                     "产品编号", "goodsid", 1, 1, QString(), QString());
    });
    const double drawMs = MedianMs(runs, [&] {
        DbConnection c(DataConnDefName);
        GenerateBillCode(1, c);
    });
    int k = 1000000;
    const double directMs = MedianMs(runs, [&] {
        ++k;
        largeshop::exec(raw, "begin immediate");
        DirectScalar(raw, QStringLiteral("select count(goodsid) from aa_goods where tablecode='D%1'").arg(k));
        largeshop::exec(raw, QStringLiteral("insert into aa_goods(goodsid,name,unitid,goodstypeid,tablecode) "
                                            "values(%1,'单测',1,1,'D%1')").arg(k).toUtf8().constData());
        largeshop::exec(raw, "commit");
    });
    sqlite3_close(raw);

    std::printf("Imported %d rows (%d refused) of %d products' shop\n", int(perRow.size()), failed, size.products);
    std::printf("  whole (read + run)           %10.0f ms\n", wholeMs);
    std::printf("  workbook read                %10.1f ms\n", readMs);
    std::printf("  run                          %10.0f ms\n", runMs);
    std::printf("  per row: median %.3f ms, 90th percentile %.3f ms\n", percentile(perRow, 0.5),
                percentile(perRow, 0.9));
    std::printf("Steps (median of %d):\n", runs);
    std::printf("  look-ups (units, categories) %10.3f ms per run\n", lookupMs);
    std::printf("  insert, typed code           %10.3f ms\n", typedMs);
    std::printf("  insert, drawn number         %10.3f ms\n", drawnMs);
    std::printf("  number draw alone            %10.3f ms\n", drawMs);
    std::printf("  direct SQLite insert         %10.3f ms   ratio typed/direct %.1f\n", directMs,
                directMs > 0 ? typedMs / directMs : 0.0);
    return wholeMs < 60000 ? 0 : 2;
}
