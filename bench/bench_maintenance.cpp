// The tools tab's maintenance on the large shop with its sales lines: the manual backup, the
// key refresh, the pinyin refresh and the compaction, beside the same work done directly
// through the sqlite3 C interface.
//
//   bench_maintenance [--runs N] [--keep DIR]
//
// Each figure is the median of N runs (after one warm-up). The pinyin refresh is timed with
// every code wrong (cleared before each run, untimed), its worst case.
#include "BenchSupport.h"

#include "shared/Clt_DM2.h"
#include "shared/Pinyin.h"
#include "shell/Backup.h"
#include "shell/Maintenance.h"

#include <QGuiApplication>

namespace {

// The first prepare and body are a warm-up that is not recorded. Later, prepare runs before the
// timer starts, so its cost stays out. runs must be at least 1; an even number takes the upper
// middle value, the third of four. An exception from either function ends the measurement and
// passes to the caller.
double Median(int runs, const std::function<void()> &prepare, const std::function<void()> &body)
{
    prepare();
    body();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        body();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Turns a failed step into an exception, so that main's catch reports it and no median is printed
// for work that did not succeed.
void Check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

void Exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite and must be freed, so it is copied first; the exception
        // then carries the copy.
        const std::string text = error ? error : "error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

void DirectBackup(sqlite3 *source, const QString &path)
{
    // Each run writes to the same path, so the old copy is removed and every run creates its file
    // anew.
    QFile::remove(path);
    sqlite3 *target = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup *b = sqlite3_backup_init(target, "main", source, "main");
    // A step of -1 copies all remaining pages in one call, and SQLITE_DONE means the copy is
    // complete. b is null if the backup could not be started.
    Check(b && sqlite3_backup_step(b, -1) == SQLITE_DONE, "direct backup");
    sqlite3_backup_finish(b);
    sqlite3_close(target);
}

// The key refresh's statements, by hand: one transaction, each table's largest key and its
// counter raised where it lags.
void DirectKeyRefresh(sqlite3 *db, const QStringList &tables)
{
    // Takes the write lock at the start, so no other connection can add keys between reading a
    // maximum and raising its counter.
    Exec(db, "BEGIN IMMEDIATE");
    for (const QString &t : tables) {
        // The key column is the table name without its three-character prefix, plus "id":
        // aa_company gives companyid. Every table in the list must follow this pattern.
        const qint64 top = DirectScalar(db, "select max(" + t.mid(3) + "id) from " + t).toLongLong();
        // A missing counter is inserted; an existing one only rises. With a largest key of 100 a
        // counter of 120 stays, and one of 80 becomes 100.
        Exec(db, QStringLiteral("insert into xt_tablekey(tablename,maxkey) values('%1',%2) on conflict(tablename) "
                                "do update set maxkey=max(maxkey,excluded.maxkey)").arg(t).arg(top));
    }
    Exec(db, "COMMIT");
}

// The pinyin refresh by hand on the two large tables: read, compute, write what changed.
void DirectCodeRefresh(sqlite3 *db)
{
    Exec(db, "BEGIN IMMEDIATE");
    for (const char *table : {"aa_company", "aa_goods"}) {
        const QString t = QString::fromLatin1(table);
        // Changes are collected first and written after the read statement is finalized, so the
        // table is not updated while it is being scanned.
        std::vector<std::pair<qint64, QByteArray>> changes;
        sqlite3_stmt *read = PrepareDirect(db, "select " + t.mid(3) + "id,name,namecode from " + t);
        while (sqlite3_step(read) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, 1)));
            const QByteArray code = PinyinInitials(name).toUtf8();
            // Only rows whose code differs are written. A null namecode compares as empty here, so
            // it counts as equal to an empty code.
            if (code != QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(read, 2))))
                changes.emplace_back(sqlite3_column_int64(read, 0), code);
        }
        sqlite3_finalize(read);
        sqlite3_stmt *write = PrepareDirect(db, "update " + t + " set namecode=? where " + t.mid(3) + "id=?");
        for (const auto &[key, code] : changes) {
            // SQLITE_TRANSIENT makes SQLite take its own copy of the text. The reset below is
            // needed before the statement can be bound again for the next row.
            sqlite3_bind_text(write, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(write, 2, key);
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_finalize(write);
    }
    Exec(db, "COMMIT");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = BenchOption("--runs", 5);

    const BenchHome home;
    const LargeShopSize size = LargeShopWithLines();
    std::printf("Generating the large shop (%d products, %d sales orders with %d lines)...\n",
                size.products, size.sales, size.sales * size.linesPerSale);
    if (!home.generateLargeShop(size))
        return 1;
    TClt_DM1 module;
    // The global points at a local object, so both ways out below set it back to null before
    // module is destroyed.
    Clt_DM1 = &module;

    try {
        sqlite3 *raw = home.openDirect();
        const QString target = QDir(home.path).filePath("manual.bak");
        const QString directTarget = QDir(home.path).filePath("direct.bak");
        // Two statements in one string, which sqlite3_exec runs in turn.
        const auto clearCodes = [&] { Exec(raw, "update aa_company set namecode='';update aa_goods set namecode=''"); };
        QStringList keyed;
        {
            // Lists the tables for DirectKeyRefresh by prefix. xt_tablekey is left out because it
            // holds the counters themselves.
            sqlite3_stmt *s = PrepareDirect(raw, "select name from sqlite_schema where type='table' and "
                                                 "substr(name,1,3) in ('aa_','ac_','pr_','sm_','ss_','ot_','xt_','re_') "
                                                 "and name not in ('xt_tablekey','xt_gridcfg','aa_stafflvcfg')");
            while (sqlite3_step(s) == SQLITE_ROW)
                keyed << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
            sqlite3_finalize(s);
        }

        // An empty text from BackupBusinessDatabase means success. The ratio printed below is this
        // time divided by the direct one, so 2.00 means twice as long.
        const double backup = Median(runs, [] {}, [&] { Check(BackupBusinessDatabase(target).isEmpty(), "backup"); });
        const double backupRaw = Median(runs, [] {}, [&] { DirectBackup(raw, directTarget); });
        std::printf("manual backup (%.0f MB):   median %8.1f ms   direct %8.1f ms   ratio %.2f   goal < 5000 ms\n",
                    double(QFileInfo(home.dataDb).size()) / 1e6, backup, backupRaw, backup / backupRaw);

        const double keys = Median(runs, [] {}, [] { Check(RefreshKeysOrCodes(RefreshKeys).isEmpty(), "keys"); });
        // The warm-up has already levelled the counters, so the timed runs measure reading the
        // maxima and writing back unchanged values.
        const double keysRaw = Median(runs, [] {}, [&] { DirectKeyRefresh(raw, keyed); });
        std::printf("key refresh (%lld tables):  median %8.1f ms   direct %8.1f ms   ratio %.2f   goal < 1000 ms\n",
                    qint64(keyed.size()), keys, keysRaw, keys / keysRaw);

        // Both sides clear the codes before every run. Otherwise DirectCodeRefresh would find
        // nothing to write from its second run on.
        const double codes = Median(runs, clearCodes, [] { Check(RefreshKeysOrCodes(RefreshNameCodes).isEmpty(), "codes"); });
        const double codesRaw = Median(runs, clearCodes, [&] { DirectCodeRefresh(raw); });
        std::printf("pinyin refresh (%d rows): median %8.1f ms   direct %8.1f ms   ratio %.2f   goal < 3000 ms\n",
                    size.companies + size.products, codes, codesRaw, codes / codesRaw);

        // Success here is a particular text, not an empty one as in the calls above.
        const double compaction = Median(runs, [] {}, [] { Check(CompactDataFile() == CompactionDoneText, "compaction"); });
        // VACUUM cannot run inside a transaction, so the direct functions above must have
        // committed on this connection by now.
        const double compactionRaw = Median(runs, [] {}, [&] { Exec(raw, "VACUUM"); });
        std::printf("compaction:                median %8.1f ms   direct %8.1f ms   ratio %.2f\n",
                    compaction, compactionRaw, compaction / compactionRaw);
        sqlite3_close(raw);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        Clt_DM1 = nullptr;
        return 1;
    }
    // The goals are only printed: a missed one still ends with 0, while a failed step ends with 1.
    Clt_DM1 = nullptr;
    return 0;
}
