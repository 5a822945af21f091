// The document state engine on a large shop, one call per document as a list makes them:
// auditing pending sales orders given an advance, auditing pending outsourcing orders whose
// lines come from sales lines (also given an advance), and the way back (advance un-audited,
// advance deleted, order un-audited).
//
//   bench_billstate [--orders N] [--keep DIR] [--profile]
//
// "engine" is ChangeBillState as the lists call it (its own connection, BEGIN IMMEDIATE, the
// guards, the advance with its number and key, the totals, the log rows, commit). "direct"
// runs the very statements the engine ran, captured with their values through SQLite's
// statement trace, on a copy of the database taken before, through the sqlite3 C interface
// on one connection kept open. Medians per call.
#include "BenchSupport.h"

#include "documents/BillState.h"

#include <QFile>
#include <map>
#include <mutex>
#include <vector>

namespace {

std::mutex traceMutex;
bool capturing = false;
QStringList captured;
// --profile: nanoseconds per statement text inside the engine, summed over its calls.
bool profiling = false;
std::map<QString, qint64> profile;

int traceStatement(unsigned event, void *, void *p, void *x)
{
    std::lock_guard lock(traceMutex);
    if (!capturing)
        return 0;
    auto *stmt = static_cast<sqlite3_stmt *>(p);
    if (event == SQLITE_TRACE_PROFILE) {
        profile[QString::fromUtf8(sqlite3_sql(stmt))] += *static_cast<sqlite3_int64 *>(x);
    } else if (char *sql = sqlite3_expanded_sql(stmt)) {
        captured << QString::fromUtf8(sql);
        sqlite3_free(sql);
    }
    return 0;
}

int installTrace(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | (profiling ? SQLITE_TRACE_PROFILE : 0), traceStatement, nullptr);
    return SQLITE_OK;
}

struct Call {
    QString step;
    double engineMs = 0;
    QStringList statements;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int orders = BenchOption("--orders", 1000);
    profiling = QCoreApplication::arguments().contains(QStringLiteral("--profile"));
    BenchHome home;
    CurOperatorName = QStringLiteral("张伟");

    LargeShopSize size = LargeShopWithLines();
    size.linesPerOut = 3;
    std::printf("bench_billstate: generating the large shop with sales and outsourcing lines...\n");
    if (!home.generateLargeShop(size))
        return 1;

    // Pending orders, each given an advance of a fifth of its amount.
    std::vector<int> sales, outs;
    {
        sqlite3 *db = home.openDirect();
        auto keys = [db](const char *sql, std::vector<int> &into) {
            sqlite3_stmt *s = PrepareDirect(db, sql);
            while (sqlite3_step(s) == SQLITE_ROW)
                into.push_back(sqlite3_column_int(s, 0));
            sqlite3_finalize(s);
        };
        const QByteArray n = QByteArray::number(orders);
        // No receipt or payment of the generator may name them, or the way back is refused.
        keys(("select saleid from ss_sale where billstate=0 and not exists(select 1 from ac_charge where referbilltype=2"
              " and referbillid=saleid) order by saleid desc limit " + n).constData(), sales);
        keys(("select outid from ot_out where billstate=0 and exists(select 1 from ot_outdetail d where d.outid=ot_out.outid"
              " and +d.referbilltype=1) and not exists(select 1 from ac_charge where referbilltype=3 and referbillid=outid)"
              " order by outid desc limit " + n).constData(), outs);
        sqlite3_exec(db, "update ss_sale set payamt=round(factamt/5,2),balance=factamt where billstate=0;"
                         "update ot_out set payamt=round(factamt/5,2),balance=factamt where billstate=0;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::printf("  %zu sales orders, %zu outsourcing orders\n", sales.size(), outs.size());

    // The copy the captured statements are run on.
    const QString replayDb = home.dataDb + ".replay";
    QFile::remove(replayDb);
    QFile::copy(home.dataDb, replayDb);

    sqlite3_auto_extension(reinterpret_cast<void (*)()>(installTrace));
    std::vector<Call> calls;
    auto run = [&calls](const QString &step, BillKind kind, BillOperation op, int key) {
        {
            std::lock_guard lock(traceMutex);
            captured.clear();
            capturing = true;
        }
        QElapsedTimer t;
        t.start();
        const QString answer = ChangeBillState(kind, op, key);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        std::lock_guard lock(traceMutex);
        capturing = false;
        if (!answer.isEmpty())
            throw std::runtime_error((step + QStringLiteral(" %1: ").arg(key) + answer).toStdString());
        calls.push_back({step, ms, captured});
    };
    auto advanceOf = [&home](int referType, int order) {
        sqlite3 *db = home.openDirect();
        const int key = DirectScalar(db, QStringLiteral("select chargeid from ac_charge where referbilltype=%1 and referbillid=%2")
                                             .arg(referType).arg(order)).toInt();
        sqlite3_close(db);
        return key;
    };

    try {
        for (int key : sales)
            run("sales order audit", BillKind::Sale, BillOperation::Audit, key);
        for (int key : outs)
            run("outsourcing order audit", BillKind::Outsourcing, BillOperation::Audit, key);
        for (int key : sales) {
            const int advance = advanceOf(2, key);
            run("advance receipt un-audit", BillKind::Charge, BillOperation::Unaudit, advance);
            run("advance receipt delete", BillKind::Charge, BillOperation::Delete, advance);
            run("sales order un-audit", BillKind::Sale, BillOperation::Unaudit, key);
        }
        for (int key : outs) {
            const int advance = advanceOf(3, key);
            run("advance payment un-audit", BillKind::Charge, BillOperation::Unaudit, advance);
            run("advance payment delete", BillKind::Charge, BillOperation::Delete, advance);
            run("outsourcing order un-audit", BillKind::Outsourcing, BillOperation::Unaudit, key);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "refused: %s\n", e.what());
        return 1;
    }
    sqlite3_reset_auto_extension();

    // The same statements, in the same order, on the copy.
    std::vector<double> directMs;
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(replayDb.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, DbBusyTimeoutMs);
        for (const Call &call : calls) {
            QElapsedTimer t;
            t.start();
            for (const QString &sql : call.statements) {
                char *error = nullptr;
                if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
                    std::fprintf(stderr, "direct run failed: %s\n  %s\n", error, qPrintable(sql));
                    return 1;
                }
            }
            directMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        sqlite3_close(db);
    }

    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    QStringList steps;
    for (const Call &c : calls) {
        if (!steps.contains(c.step))
            steps << c.step;
    }
    std::printf("\n  %-28s %10s %10s %8s %11s\n", "median per call", "engine ms", "direct ms", "ratio", "statements");
    for (const QString &step : steps) {
        std::vector<double> engine, direct;
        int statements = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].step != step)
                continue;
            engine.push_back(calls[i].engineMs);
            direct.push_back(directMs[i]);
            statements = int(calls[i].statements.size());
        }
        const double e = median(engine), d = median(direct);
        std::printf("  %-28s %10.3f %10.3f %8.2f %11d\n", qPrintable(step), e, d, d > 0 ? e / d : 0.0, statements);
    }
    std::vector<double> all, allDirect;
    for (size_t i = 0; i < calls.size(); ++i) {
        all.push_back(calls[i].engineMs);
        allDirect.push_back(directMs[i]);
    }
    std::printf("  %-28s %10.3f %10.3f %8.2f\n", "every call", median(all), median(allDirect),
                median(all) / std::max(median(allDirect), 1e-9));
    std::printf("  goal: under 10 ms per call\n");
    if (profiling) {
        std::vector<std::pair<qint64, QString>> slowest;
        for (const auto &[sql, ns] : profile)
            slowest.emplace_back(ns, sql);
        std::sort(slowest.rbegin(), slowest.rend());
        std::printf("\n  statements by time spent in the engine's calls (ms in all):\n");
        for (size_t i = 0; i < std::min<size_t>(slowest.size(), 12); ++i)
            std::printf("  %10.1f  %s\n", double(slowest[i].first) / 1e6, qPrintable(slowest[i].second.left(150)));
    }
    QFile::remove(replayDb);
    return 0;
}
