// The Excel import on the large shop with its 20,000 products and 5,000 companies: a workbook
// of --rows rows (5,000) of products and one of customers, half of the rows without a code,
// every row with a category name (products also a unit), written as .xlsx, read and imported
// as the wizard runs it (in batches of rows). Each kind is imported
// --runs times with codes of its own run; printed are the median of the whole (read + import)
// and of the same rows inserted through the sqlite3 C interface in one transaction with
// prepared statements (the duplicate test, the key, the insert; numbers counted in memory),
// and their ratio. Goal: each kind in under 5 s and within 3x of the direct inserts.
//
//   bench_import [--rows N] [--sales N] [--runs N] [--all-coded 1] [--keep DIR]
#include "BenchSupport.h"
#include "LargeShop.h"

#include "partners/ImportData.h"
#include "platform/sheets/SheetData.h"
#include "platform/sheets/WorkbookReader.h"
#include "platform/sheets/XlsxWriter.h"
#include "shared/DbConnection.h"
#include "shared/SheetText.h"

#include <QElapsedTimer>

namespace {

const QStringList Units = {"平方米", "张", "个", "米", "套", "本", "盒", "块", "条", "次"};
constexpr int Categories = 30;

QString categoryName(int kind, int i)
{
    return QStringLiteral("%1类别%2").arg(kind == 0 ? "导入" : "客户").arg(i);
}

// The workbook of one run: code (every other row empty), name, then for products the unit,
// category and price, for customers the phone and category.
QString writeBook(const QString &dir, int kind, int rows, int pass, bool allCoded, int shopCodes)
{
    SheetData sheet;
    if (kind == 0)
        sheet.rows << QList<SheetCell>{SheetCell::ofText("产品编号"), SheetCell::ofText("产品名称"),
                                       SheetCell::ofText("单位"), SheetCell::ofText("类别"), SheetCell::ofText("单价1")};
    else
        sheet.rows << QList<SheetCell>{SheetCell::ofText("客户编号"), SheetCell::ofText("客户名称"),
                                       SheetCell::ofText("联系电话"), SheetCell::ofText("类别")};
    for (int r = 0; r < rows; ++r) {
        const QString code = r % 2 && !allCoded ? QString()
                             : shopCodes == 1 ? QStringLiteral("%1%2").arg(kind == 0 ? "CP" : "KH").arg(pass * 100000 + r, 7, 10, QChar('0'))
                             : shopCodes == 2 ? QString::number(pass * 100000 + r)
                                         : QStringLiteral("IMP%1-%2").arg(r).arg(pass);
        if (kind == 0)
            sheet.rows << QList<SheetCell>{SheetCell::ofText(code), SheetCell::ofText(QStringLiteral("导入产品%1").arg(r)),
                                           SheetCell::ofText(Units.at(r % Units.size())),
                                           SheetCell::ofText(categoryName(0, r % Categories + 1)),
                                           SheetCell::ofNumber(12.5 + r, QString())};
        else
            sheet.rows << QList<SheetCell>{SheetCell::ofText(code), SheetCell::ofText(QStringLiteral("导入客户%1").arg(r)),
                                           SheetCell::ofText(QStringLiteral("138%1").arg(r, 8, 10, QChar('0'))),
                                           SheetCell::ofText(categoryName(1, r % Categories + 1))};
    }
    const QString book = QDir(dir).filePath(QStringLiteral("import-%1-%2.xlsx").arg(kind).arg(pass));
    QFile f(book);
    const QByteArray bytes = SheetToXlsx(sheet);
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return book;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = BenchOption("--rows", 5000);
    const int runs = std::max(1, BenchOption("--runs", 5));
    // Every row with a code of its own: the import without the number draws.
    const bool allCoded = BenchOption("--all-coded", 0) != 0;
    // Typed codes the number draws must count: 1 in the numbering rules' own form
    // ("CP0100002"), 2 plain numbers ("100002").
    const int shopCodes = BenchOption("--shop-codes", 0);
    const BenchHome home;
    LargeShopSize size = LargeShopWithLines();
    size.sales = BenchOption("--sales", size.sales);
    std::printf("Generating the large shop (%d products, %d companies, %d sales orders)...\n", size.products,
                size.companies, size.sales);
    if (!home.generateLargeShop(size))
        return 1;
    sqlite3 *raw = home.openDirect();
    largeshop::exec(raw, "begin");
    // Categories of the workbooks' own, beside the large shop's trees: their ids after the last.
    for (const char *table : {"aa_goodstype", "aa_customertype"}) {
        const int kind = QByteArray(table) == "aa_goodstype" ? 0 : 1;
        const QString key = kind == 0 ? "goodstypeid" : "customertypeid";
        for (int i = 1; i <= Categories; ++i)
            largeshop::exec(raw, QStringLiteral("insert into %1(%2,name,parentid,levelcode,tablecode)"
                                                " select coalesce(max(%2),0)+1,'%3',-1,'w%4','w%4' from %1")
                                     .arg(table, key, categoryName(kind, i), QString::number(i, 36))
                                     .toUtf8()
                                     .constData());
    }
    largeshop::exec(raw, "commit");
    sqlite3_close(raw);

    // The copy the direct inserts go into, as the import finds the database.
    const QString rawDb = QDir(home.path).filePath("raw.db");
    if (!QFile::copy(home.dataDb, rawDb)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(home.dataDb));
        return 1;
    }
    sqlite3 *direct = nullptr;
    sqlite3_open_v2(rawDb.toUtf8().constData(), &direct, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(direct, DbBusyTimeoutMs);
    int directKey = 2000000, directNumber = 900000;
    // The rows of one run in one transaction: the duplicate test of a typed code, the key,
    // the insert. Answers the time in ms.
    auto directRun = [&](int kind, int pass) {
        const QByteArray table = kind == 0 ? "aa_goods" : "aa_company";
        const QByteArray key = kind == 0 ? "goodsid" : "companyid";
        largeshop::Statement duplicate(direct, ("select count(" + key + ") from " + table + " where tablecode=?").constData());
        largeshop::Statement nextKey(direct, ("insert into xt_tablekey(tablename,maxkey) values('" + table
                                              + "',1) on conflict(tablename) do update set maxkey=maxkey+1").constData());
        largeshop::Statement insert(
            direct, kind == 0 ? "insert into aa_goods(goodsid,tablecode,name,namecode,unitid,goodstypeid,price,"
                                "startdate,updatetime,updateop) values(?,?,?,?,?,?,?,?,?,?)"
                              : "insert into aa_company(companyid,tablecode,name,namecode,phone,customertypeid,"
                                "startdate,updatetime,updateop,customerflag,providerflag) values(?,?,?,?,?,?,?,?,?,1,0)");
        QElapsedTimer t;
        t.start();
        largeshop::exec(direct, "begin immediate");
        for (int r = 0; r < rows; ++r) {
            const QString typed = r % 2 ? QString() : QStringLiteral("DIR%1-%2").arg(r).arg(pass);
            if (!typed.isEmpty())
                duplicate.text(1, typed).run();
            nextKey.run();
            insert.integer(1, ++directKey).text(2, typed.isEmpty() ? QStringLiteral("CP%1").arg(++directNumber) : typed);
            if (kind == 0)
                insert.text(3, QStringLiteral("导入产品%1").arg(r))
                    .text(4, QStringLiteral("DRCP"))
                    .integer(5, 1 + r % 10)
                    .integer(6, 1 + r % Categories)
                    .real(7, 12.5 + r)
                    .text(8, QStringLiteral("2024-03-05"))
                    .text(9, QStringLiteral("2024-03-05 10:00:00"))
                    .text(10, QStringLiteral("管理员"));
            else
                insert.text(3, QStringLiteral("导入客户%1").arg(r))
                    .text(4, QStringLiteral("DRKH"))
                    .text(5, QStringLiteral("138%1").arg(r, 8, 10, QChar('0')))
                    .integer(6, 1 + r % Categories)
                    .text(7, QStringLiteral("2024-03-05"))
                    .text(8, QStringLiteral("2024-03-05 10:00:00"))
                    .text(9, QStringLiteral("管理员"));
            insert.run();
        }
        largeshop::exec(direct, "commit");
        return double(t.nsecsElapsed()) / 1e6;
    };

    bool goal = true;
    for (int kind : {0, 1}) {
        std::vector<double> whole, readOnly, direct;
        int imported = 0, refused = 0;
        for (int pass = 1; pass <= runs; ++pass) {
            const QString book = writeBook(home.path, kind, rows, pass, allCoded, shopCodes);
            if (book.isEmpty()) {
                std::fprintf(stderr, "cannot write the workbook\n");
                return 1;
            }
            QElapsedTimer t;
            t.start();
            WorkbookReader reader;
            SheetData read;
            if (!reader.open(book) || !reader.readSheet(0, &read)) {
                std::fprintf(stderr, "cannot read: %s\n", qPrintable(reader.errorText()));
                return 1;
            }
            const SheetTable table = SheetTableOf(std::move(read));
            readOnly.push_back(double(t.nsecsElapsed()) / 1e6);
            ImportMapping mapping;
            for (const ImportField &f : ImportFields(kind))
                mapping << PrefillColumn(f.caption, table.columns);
            imported = refused = 0;
            for (const ImportLine &line : RunImportRows(kind, mapping, table, {}))
                (line.failed ? refused : imported) += 1;
            whole.push_back(double(t.nsecsElapsed()) / 1e6);
            direct.push_back(directRun(kind, pass));
        }
        const double ours = median(whole), theirs = median(direct);
        std::printf("%s: %d rows imported (%d refused), median of %d runs\n", kind == 0 ? "Products" : "Customers",
                    imported, refused, runs);
        std::printf("  whole (read + import)        %10.0f ms\n", ours);
        std::printf("  workbook read                %10.0f ms\n", median(readOnly));
        std::printf("  direct SQLite, one transaction %8.0f ms   ratio %.2f\n", theirs, theirs > 0 ? ours / theirs : 0.0);
        goal = goal && ours < 5000 && refused == 0;
    }
    sqlite3_close(direct);
    return goal ? 0 : 2;
}
