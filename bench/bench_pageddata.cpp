// LoadPagedData on a large shop, beside the same statements run directly through SQLite.
//
//   bench_pageddata [--runs N] [--sales N] [--keep DIR]
//
// Each case is timed N times (after warm-up runs) and reported by its median. "direct" runs
// the count and page statements that LoadPagedData builds on one sqlite3 connection kept
// open, reading every column of every row; "direct+open" opens and closes that connection
// per call as LoadPagedData does.
#include "LargeShop.h"

#include "platform/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void()> &body)
{
    for (int i = 0; i < 3; ++i)
        body();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

int stepAll(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int rows = 0;
    const int columns = sqlite3_column_count(stmt);
    volatile qint64 sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: sink = sink + sqlite3_column_int64(stmt, c); break;
            case SQLITE_FLOAT: sink = sink + qint64(sqlite3_column_double(stmt, c)); break;
            case SQLITE_TEXT: sink = sink + sqlite3_column_bytes16(stmt, c); (void)sqlite3_column_text16(stmt, c); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(stmt);
    return rows;
}

int directPage(sqlite3 *db, const PagedStatements &st)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    stepAll(db, st.count);
    const int rows = stepAll(db, st.page);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return rows;
}

struct Case {
    const char *name;
    int page;          // 0: the middle page, -1: the last page
    QString condition;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) {
        const int i = int(args.indexOf(name));
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
    };
    const int runs = option("--runs", "41").toInt();
    LargeShopSize size;
    size.sales = option("--sales", QString::number(size.sales)).toInt();

    QTemporaryDir temp;
    const QString home = option("--keep", temp.path());
    QDir().mkpath(home);
    AppDir = QDir(home).absolutePath();
    InitProgramTexts();
    RegisterProgramConnections();
    const QString dbFile = AppPath("TP_datacfg" + FormatVersionText(ProgramVersion) + ".db");
    const QString shipped = QDir(QStringLiteral(TERVOLA_SHIPPED_DIR)).filePath(QFileInfo(dbFile).fileName());

    std::printf("Generating the large shop (%d companies, %d sales orders, %d outsourcing orders, %d charges)...\n",
                size.companies, size.sales, size.outsourcing, size.charges);
    try {
        const LargeShopFigures g = GenerateLargeShop(shipped, dbFile, size);
        std::printf("  done in %.1f s, %.0f MB: %s\n\n", double(g.milliseconds) / 1000.0,
                    double(QFileInfo(dbFile).size()) / 1e6, qPrintable(dbFile));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "generation failed: %s\n", e.what());
        return 1;
    }

    // The sales-order list: SaleSelectFrom / SaleSelectFields, newest first, cut by saleid.
    const QString word = LargeShopCompanyName(1).left(2);
    QStringList terms;
    for (const char *field : {"a.billcode", "a.billdate", "b.name", "b.namecode", "a.linkman", "a.phone", "a.m_remark"})
        terms << SqlContains(QLatin1String(field), word);
    const QString search = " (" + terms.join(" or ") + ")";
    // The orders of the last month of the data: the list's period tree narrows a search so.
    const QString lastMonth = SqlDayRange("a.billdate", QDate(2021, 12, 1), QDate(2021, 12, 31));
    const std::vector<Case> cases = {
        {"page 1", 1, QString()},
        {"middle page", 0, QString()},
        {"last page", -1, QString()},
        {"keyword search, page 1", 1, search},
        {"keyword in one month", 1, search + " and " + lastMonth},
    };

    auto openDirect = [&] {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(dbFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, DbBusyTimeoutMs);
        return db;
    };
    sqlite3 *raw = openDirect();

    std::printf("%-24s %6s %6s %11s %11s %7s %13s\n", "case", "page", "rows", "LoadPaged", "direct",
                "ratio", "direct+open");
    bool allMet = true;
    for (const Case &c : cases) {
        MemTable probe;
        const PagedResult first = LoadPagedData(&probe, PagedMode::OnePage, SaleSelectFrom, SaleSelectFields,
                                                "saleid desc", true, "saleid", 1, c.condition);
        if (!first.ok) {
            std::fprintf(stderr, "%s: the load failed (see the error log in %s)\n", c.name, qPrintable(home));
            return 1;
        }
        const int page = c.page > 0 ? c.page : c.page == 0 ? (first.pageCount + 1) / 2 : first.pageCount;
        int rows = 0;
        const double ours = medianMs(runs, [&] {
            MemTable t;
            LoadPagedData(&t, PagedMode::OnePage, SaleSelectFrom, SaleSelectFields, "saleid desc", true,
                          "saleid", page, c.condition);
            rows = t.recordCount();
        });
        const PagedStatements st = BuildPagedStatements(PagedMode::OnePage, SaleSelectFrom, SaleSelectFields,
                                                        "saleid desc", true, "saleid", page, c.condition,
                                                        EffectivePageSize(), first.totalRows);
        int directRows = 0;
        const double direct = medianMs(runs, [&] { directRows = directPage(raw, st); });
        const double directOpen = medianMs(runs, [&] {
            sqlite3 *db = openDirect();
            directPage(db, st);
            sqlite3_close(db);
        });
        const double ratio = ours / direct;
        const bool met = ratio <= 2.0 && ours < 20.0 && rows == directRows;
        allMet = allMet && met;
        std::printf("%-24s %6d %6d %8.2f ms %8.2f ms %6.2fx %10.2f ms  %s\n", c.name, page, rows, ours, direct,
                    ratio, directOpen, met ? "" : "(goal missed)");
    }
    sqlite3_close(raw);
    std::printf("\n%d orders in the list, page size %d, %d runs per median. Goal: within 2x direct and under 20 ms: %s\n",
                size.sales, EffectivePageSize(), runs, allMet ? "met" : "MISSED");
    return 0;
}
