// What the benchmarks share: their command-line options, timing, an installation folder
// holding the large shop, and statements run directly through the sqlite3 C interface for
// the figures to compare with.
#pragma once

#include "LargeShop.h"

#include "platform/Prompts.h"
#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

// The word after `name` on the command line (`--runs 41`), or fallback when it is not given.
inline QString BenchOption(const QString &name, const QString &fallback)
{
    const QStringList args = QCoreApplication::arguments();
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

inline int BenchOption(const QString &name, int fallback)
{
    return BenchOption(name, QString::number(fallback)).toInt();
}

// Milliseconds taken by body(i) for every i below count, sorted.
inline std::vector<double> SortedTimings(int count, const std::function<void(int)> &body)
{
    std::vector<double> ms;
    ms.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        body(i);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

// Median milliseconds of `runs` runs of body, after three warm-up runs.
inline double MedianMs(int runs, const std::function<void()> &body)
{
    for (int i = 0; i < 3; ++i)
        body();
    const std::vector<double> ms = SortedTimings(runs, [&](int) { body(); });
    return ms[ms.size() / 2];
}

// The installation folder of a benchmark: the folder --keep names (kept afterwards) or a
// temporary one, made AppDir with the program's texts and connection definitions.
class BenchHome
{
public:
    BenchHome()
    {
        path = BenchOption("--keep", m_temp.path());
        QDir().mkpath(path);
        AppDir = QDir(path).absolutePath();
        InitProgramTexts();
        RegisterProgramConnections();
        dataDb = AppPath("TP_datacfg" + FormatVersionText(ProgramVersion) + ".db");
        shippedDataDb = QDir(QStringLiteral(TERVOLA_SHIPPED_DIR)).filePath(QFileInfo(dataDb).fileName());
    }

    // Makes dataDb the shipped business database filled with the large shop and says how
    // long that took; false, with the reason on stderr, when it failed.
    bool generateLargeShop(const LargeShopSize &size) const
    {
        try {
            const LargeShopFigures g = GenerateLargeShop(shippedDataDb, dataDb, size);
            std::printf("  done in %.1f s, %.0f MB: %s\n\n", double(g.milliseconds) / 1000.0,
                        double(QFileInfo(dataDb).size()) / 1e6, qPrintable(dataDb));
            return true;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "generation failed: %s\n", e.what());
            return false;
        }
    }

    // A connection of the sqlite3 C interface to dataDb, with the program's busy time-out.
    sqlite3 *openDirect() const
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(dataDb.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, DbBusyTimeoutMs);
        return db;
    }

    QString path;
    QString dataDb;          // the business database of this folder
    QString shippedDataDb;   // the shipped one it is made from

private:
    QTemporaryDir m_temp;
};

// A prepared statement; throws std::runtime_error with the database's message.
inline sqlite3_stmt *PrepareDirect(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return stmt;
}

// Steps through every row, reading every column as the program's loader does; the row count.
inline int DirectRows(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = PrepareDirect(db, sql);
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

// The first column of the first row as a number; null when there is no row or it is null.
inline QVariant DirectScalar(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = PrepareDirect(db, sql);
    QVariant v;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        v = sqlite3_column_double(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
}

// The report benchmarks' clock: the day of the newest sales order, at 17:00, so that "this
// month" and "last year" fall where the generated data is. Answers that day.
inline QDate PinClockToLastSaleDay(sqlite3 *db)
{
    const QDate day = QDate::fromString(
        QString::number(DirectScalar(db, "select replace(max(billdate),'-','') from ss_sale").toLongLong()),
        QStringLiteral("yyyyMMdd"));
    Prompts::handlers().now = [day] { return QDateTime(day, QTime(17, 0)); };
    return day;
}

// The shipped column sets, from the grid-defaults database laid beside the business one.
inline void UseShippedGridDefaults()
{
    const QString gridDb = "TP_gridcfg" + FormatVersionText(ProgramVersion) + ".db";
    QFile::remove(AppPath(gridDb));
    QFile::copy(QDir(QStringLiteral(TERVOLA_SHIPPED_DIR)).filePath(gridDb), AppPath(gridDb));
}

// The statements of one LoadPagedData call (the count, when there is one, and the select) in
// one read transaction, as the program runs them; the rows the select gave.
inline int DirectPagedLoad(sqlite3 *db, const PagedStatements &st)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (!st.count.isEmpty())
        DirectRows(db, st.count);
    const int rows = DirectRows(db, st.page);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return rows;
}

// One list's paged load as a benchmark case: the select and the page to time (0 the middle
// page, -1 the last, otherwise that page).
struct PagedCase {
    const char *name;
    int page;
    QString condition;
};
struct PagedQuery {
    QString from;
    QString fields;
    QString order;
    bool descending = false;
    QString key;
};
struct PagedCaseTiming {
    bool ok = false;     // false: the first load failed (see the error log)
    int page = 0;
    int totalRows = 0;
    int rows = 0;        // rows LoadPagedData gave
    int directRows = 0;  // rows the direct statements gave
    double ours = 0;     // LoadPagedData, into a memory table
    double direct = 0;   // the same statements on the kept-open connection `raw`
    double directOpen = 0; // the same, opening and closing a connection per call
};
// Times the case `runs` times each way and answers the medians.
inline PagedCaseTiming TimePagedCase(const BenchHome &home, sqlite3 *raw, int runs, const PagedQuery &q,
                                     const PagedCase &c)
{
    PagedCaseTiming t;
    MemTable probe;
    const PagedResult first = LoadPagedData(&probe, PagedMode::OnePage, q.from, q.fields, q.order, q.descending,
                                            q.key, 1, c.condition);
    if (!first.ok)
        return t;
    t.ok = true;
    t.totalRows = first.totalRows;
    t.page = c.page > 0 ? c.page : c.page == 0 ? (first.pageCount + 1) / 2 : first.pageCount;
    t.ours = MedianMs(runs, [&] {
        MemTable m;
        LoadPagedData(&m, PagedMode::OnePage, q.from, q.fields, q.order, q.descending, q.key, t.page, c.condition);
        t.rows = m.recordCount();
    });
    const PagedStatements st = BuildPagedStatements(PagedMode::OnePage, q.from, q.fields, q.order, q.descending,
                                                    q.key, t.page, c.condition, EffectivePageSize(),
                                                    first.totalRows);
    t.direct = MedianMs(runs, [&] { t.directRows = DirectPagedLoad(raw, st); });
    t.directOpen = MedianMs(runs, [&] {
        sqlite3 *db = home.openDirect();
        DirectPagedLoad(db, st);
        sqlite3_close(db);
    });
    return t;
}
