/*
 * Opens SQLite connections by definition name, runs statements on them and lets each thread keep a
 * few for reuse. The constructor looks up the file, passes the gate, which counts live
 * connections, and takes a matching kept connection or opens a new one; release() rolls back,
 * keeps or closes the connection, and lowers the count. Suspending blocks connections that respect
 * the gate and waits for the count to reach zero, while a generation number makes kept connections
 * stale. With the statement cache on, exec() and scalar() go through raw SQLite statements first
 * and fall back to cached QSqlQuery objects for values that SQLite has no direct type for.
 */
#include "shared/DbConnection.h"

#include "platform/grid/MemTable.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QFile>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

// The base class holds the message as UTF-8 for what(); message and SQL are also stored apart, so
// logText() can add the statement without it showing in the plain message.
DbError::DbError(const QString &message, const QString &sql)
    : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql)
{
}

QString DbError::logText() const
{
    return m_sql.isEmpty() ? m_message : m_message + "(" + m_sql + ")";
}

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, QString> files;   // definition name -> database file
};

// A function-local static is built at first use, and thread-safely, so definitions can be made
// even while other static objects are still being set up.
Registry &registry()
{
    static Registry r;
    return r;
}

// `suspended` and `open` are read and written under `mutex`. `open` counts live DbConnection
// objects of all threads, not the connections lying in a thread's keep.
struct GateState {
    std::mutex mutex;
    std::condition_variable closed;
    bool suspended = false;
    int open = 0;
};

GateState &gate()
{
    static GateState g;
    return g;
}

std::atomic<quint64> connectionSerial{0};

// Moves whenever a definition or the gate changes: a kept connection from before is stale.
std::atomic<quint64> keepGeneration{1};

void invalidateKeptConnections()
{
    keepGeneration.fetch_add(1);
}

// A connection kept by its thread between routines; only that thread touches it.
struct KeptConnection {
    QString definition;
    QString file;
    // Device and inode of the file when it was opened; they tell a file replaced under the same
    // path from the one this connection still has open.
    quint64 fileId[2];
    quint64 generation;
    QString name;
    QSqlDatabase db;
    // Belongs to `db` and is closed with it.
    sqlite3 *handle;
};

// The order matters: Qt expects no QSqlDatabase object to refer to a connection when it is removed
// by name, so the handle is emptied first.
void closeConnection(QSqlDatabase &db, const QString &name)
{
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// At most one per definition, and few in all: a thread rarely works on more than the three
// databases, and a test's files come and go.
constexpr size_t MaxKeptPerThread = 4;

struct ThreadKeep {
    std::vector<KeptConnection> kept;
    void closeAll()
    {
        for (KeptConnection &k : kept)
            closeConnection(k.db, k.name);
        kept.clear();
    }
    // Runs at the end of the thread, so its kept connections are closed by the thread that opened
    // them.
    ~ThreadKeep() { closeAll(); }
};

thread_local ThreadKeep t_keep;

bool fileIdentity(const QString &file, quint64 id[2])
{
    struct stat st;
    // stat follows symbolic links, so the identity is that of the target. A directory or device
    // counts as missing, and `id` is then left unset.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id[0] = quint64(st.st_dev);
    id[1] = quint64(st.st_ino);
    return true;
}

QString driverText(const QSqlError &e)
{
    QString t = e.databaseText();
    // Where the driver refuses a statement SQLite accepted (a second statement in the text),
    // the database text is SQLite's "not an error"; the driver's own text is the reason.
    if (t.isEmpty() || t == QLatin1String(sqlite3_errstr(SQLITE_OK)))
        t = e.driverText();
    if (t.isEmpty())
        t = e.text();
    return t.isEmpty() ? QStringLiteral("unknown database error") : t;
}

// First column of the first row of an executed query, which is then finished.
QVariant firstValue(QSqlQuery &q, const QString &sql)
{
    QVariant v;
    // A result without rows gives an invalid QVariant; an error in fetching the first row throws
    // instead of looking like an empty result.
    if (q.next())
        v = q.value(0);
    else if (q.lastError().isValid())
        throw DbError(driverText(q.lastError()), sql);
    // The value is already copied; finishing resets the statement so that it holds no read lock.
    q.finish();
    return v;
}

} // namespace

// ---- Definitions ----------------------------------------------------------------------

void DefineConnection(const QString &definitionName, const QString &filePath)
{
    std::lock_guard lock(registry().mutex);
    // Defining a name again replaces its file. The generation moves even if the path is the same,
    // so connections kept until now are not reused.
    registry().files.insert(definitionName, filePath);
    invalidateKeptConnections();
}

void ClearConnectionDefinitions()
{
    std::lock_guard lock(registry().mutex);
    registry().files.clear();
    invalidateKeptConnections();
}

QString ConnectionDefinitionFile(const QString &definitionName)
{
    std::lock_guard lock(registry().mutex);
    // An unknown name gives an empty string, which the DbConnection constructor takes as "not
    // defined".
    return registry().files.value(definitionName);
}

void RegisterProgramConnections()
{
    const QString ver = FormatVersionText(ProgramVersion);
    // Drops definitions under other names too. These calls each take the registry's lock
    // themselves; holding it around them would deadlock, as the mutex is not recursive.
    ClearConnectionDefinitions();
    DefineConnection(DataConnDefName, AppPath("TP_datacfg" + ver + ".db"));
    DefineConnection(GridConnDefName, AppPath("TP_gridcfg" + ver + ".db"));
    DefineConnection(UpdateConnDefName, AppPath("TP_updatecfg" + ver + ".db"));
}

// ---- Gate -----------------------------------------------------------------------------

bool SuspendConnections(int timeoutMs)
{
    // The caller's own kept connections are closed now; the other threads' hold no lock and
    // close at their next use.
    CloseKeptConnections();
    GateState &g = gate();
    std::unique_lock lock(g.mutex);
    // Set before the wait, so no new connection that respects the gate raises the count while the
    // running ones finish.
    g.suspended = true;
    // Connections still in use carry the older number, so release() closes them instead of keeping
    // them.
    invalidateKeptConnections();
    // The wait gives up the mutex while it sleeps, which lets release() lower the count. A
    // DbConnection the caller itself still holds is counted too, so the wait would run into its
    // timeout.
    const bool allClosed = g.closed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                             [&g] { return g.open == 0; });
    // On a timeout the gate opens again, so a caller that gets false has nothing to resume.
    if (!allClosed)
        g.suspended = false;
    return allClosed;
}

void ResumeConnections()
{
    std::lock_guard lock(gate().mutex);
    gate().suspended = false;
    invalidateKeptConnections();
}

bool ConnectionsSuspended()
{
    std::lock_guard lock(gate().mutex);
    return gate().suspended;
}

int OpenConnectionCount()
{
    std::lock_guard lock(gate().mutex);
    return gate().open;
}

int KeptConnectionCount()
{
    // The keep is thread-local, so this is the number for the calling thread alone.
    return int(t_keep.kept.size());
}

void CloseKeptConnections()
{
    t_keep.closeAll();
}

// ---- DbConnection ---------------------------------------------------------------------

DbConnection::DbConnection(const QString &definitionName, Gate gateRule)
    : m_definition(definitionName)
{
    // These checks come before the connection is counted: a constructor that throws runs no
    // destructor, so nothing may need undoing yet.
    m_file = ConnectionDefinitionFile(definitionName);
    if (m_file.isEmpty())
        throw DbError("connection definition not found: " + definitionName);
    // SQLite would make an empty database in place of a missing file.
    if (!fileIdentity(m_file, m_fileId))
        throw DbError("database file not found: " + m_file);

    {
        GateState &g = gate();
        std::lock_guard lock(g.mutex);
        if (g.suspended && gateRule == Gate::Respect)
            throw DbError(QStringLiteral("database maintenance in progress"));
        // Counted in the same lock as the check, so a suspension either refuses this connection or
        // waits for it.
        ++g.open;
        m_counted = true;
        // Read under the gate's lock: a suspension that follows moves it past this value.
        m_generation = keepGeneration.load();
    }
    // A connection let through a suspended gate must not outlive its use, so one that ignores the
    // gate is closed at release.
    m_keepable = gateRule == Gate::Respect;

    std::vector<KeptConnection> &kept = t_keep.kept;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->definition != definitionName)
            continue;
        // The entry leaves the keep whether it fits or not. A second connection to the same
        // definition, made while this one is in use, therefore finds none and opens its own.
        KeptConnection k = std::move(*it);
        kept.erase(it);
        // Path, file identity and generation must all match; a file swapped under the same path
        // fails on the inode, a suspension since then on the generation.
        if (m_keepable && k.file == m_file && k.fileId[0] == m_fileId[0] && k.fileId[1] == m_fileId[1]
            && k.generation == m_generation) {
            m_name = k.name;
            m_db = k.db;
            m_handle = k.handle;
            return;
        }
        closeConnection(k.db, k.name);
        // The keep holds at most one entry per definition, and the erase has made `it` unusable.
        break;
    }
    open(m_file);
}

void DbConnection::open(const QString &file)
{
    // Qt finds connections by name across the whole process, so the serial number makes each one
    // distinct.
    m_name = QStringLiteral("tervola_%1_%2")
                 .arg(connectionSerial.fetch_add(1))
                 .arg(quintptr(QThread::currentThreadId()));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(DbBusyTimeoutMs));
    if (!m_db.open()) {
        // The text is read first, since release() drops m_db. The call is needed here because the
        // destructor does not run when the constructor throws; it removes the name and lowers the
        // gate's count.
        const QString text = driverText(m_db.lastError());
        m_keepable = false;
        release();
        throw DbError(text);
    }
    const QVariant h = m_db.driver()->handle();
    // The variant holds an sqlite3 pointer, so its data is a pointer to that pointer. The cast
    // checks nothing, hence the comparison of the type name.
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(h.constData());
    if (m_handle)
        sqlite3_busy_timeout(m_handle, DbBusyTimeoutMs);
}

DbConnection::~DbConnection()
{
    release();
}

// Statements go first, then the transaction, then the connection, and the gate's count last, so a
// waiting suspension sees zero only when the connection is closed or kept. A second call does
// nothing, because the name is empty and the count flag is cleared.
void DbConnection::release() noexcept
{
    // Prepared statements left would keep the connection from being kept.
    m_caching = false;
    clearStatements();
    m_scratch = QSqlQuery();
    if (!m_name.isEmpty()) {
        rollback();
        // Kept only clean: no transaction, no statement left prepared (it could hold a read
        // lock), and nothing moved since it was taken.
        const bool keep = m_keepable && m_handle && sqlite3_get_autocommit(m_handle) != 0
                          && sqlite3_next_stmt(m_handle, nullptr) == nullptr
                          && m_generation == keepGeneration.load();
        bool kept = false;
        if (keep) {
            try {
                std::vector<KeptConnection> &all = t_keep.kept;
                // Of two connections to one definition, the first released is kept and the second
                // is closed.
                const bool taken = std::any_of(all.begin(), all.end(), [this](const KeptConnection &k) {
                    return k.definition == m_definition;
                });
                if (!taken) {
                    // New entries go to the end, so the front is the longest kept: with four in
                    // the keep, a fifth closes the first.
                    if (all.size() >= MaxKeptPerThread) {
                        closeConnection(all.front().db, all.front().name);
                        all.erase(all.begin());
                    }
                    all.push_back(KeptConnection{m_definition, m_file, {m_fileId[0], m_fileId[1]}, m_generation,
                                                 m_name, m_db, m_handle});
                    // From here the keep has the one reference; a copy left here would still be
                    // open when the keep removes the name.
                    m_db = QSqlDatabase();
                    kept = true;
                }
            } catch (...) {
                // `kept` turns true after the push, so if that fails the connection is still ours
                // and is closed below.
                kept = false;
            }
        }
        if (!kept)
            closeConnection(m_db, m_name);
        m_name.clear();
        m_handle = nullptr;
    }
    if (m_counted) {
        GateState &g = gate();
        {
            std::lock_guard lock(g.mutex);
            --g.open;
        }
        g.closed.notify_all();
        m_counted = false;
    }
}

// The statements a cache keeps at most: a run repeats a handful of texts; more means texts
// that differ per row, which a cache would only hold on to.
constexpr qsizetype MaxCachedStatements = 64;

QSqlQuery &DbConnection::cached(const QString &sql, const QVariantList *values)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        // The whole cache is emptied rather than one entry; texts still in use are simply prepared
        // again.
        if (m_statements.size() >= MaxCachedStatements)
            m_statements.clear();
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(driverText(q.lastError()), sql);
        it = m_statements.emplace(sql, std::move(q));
    }
    QSqlQuery &q = it.value();
    if (values)
        for (qsizetype i = 0; i < values->size(); ++i)
            q.bindValue(int(i), values->at(i));
    if (!q.exec()) {
        // Built before the erase, because `q` refers into the entry being removed. The next call
        // with this text prepares it afresh.
        const DbError error(driverText(q.lastError()), sql);
        m_statements.erase(it);
        throw error;
    }
    return q;
}

namespace {

// The types the driver binds as SQLite values of their own; a null of any type binds NULL,
// as the driver binds it. Others (dates, times) the driver turns into its own texts.
bool bindsDirectly(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    // One such value sends the whole statement to the QSqlQuery path.
    default:
        return false;
    }
}

int bindValue(sqlite3_stmt *st, int at, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, at, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(st, at, v.toDouble());
    case QMetaType::QString: {
        const QString *text = static_cast<const QString *>(v.constData());
        // A null string becomes NULL, while an empty one that is not null becomes an empty text.
        if (text->isNull())
            return sqlite3_bind_null(st, at);
        // The length is in bytes, so three UTF-16 units give 6. SQLITE_TRANSIENT makes SQLite take
        // its own copy, so the variant need not outlive the call.
        return sqlite3_bind_text16(st, at, text->utf16(), int(text->size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray *bytes = static_cast<const QByteArray *>(v.constData());
        if (bytes->isNull())
            return sqlite3_bind_null(st, at);
        return sqlite3_bind_blob(st, at, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    default:
        return sqlite3_bind_null(st, at);
    }
}

} // namespace

bool DbConnection::runCached(const QString &sql, const QVariantList *values, QVariant *first)
{
    // Checked before anything is prepared or run: false means the statement has not been executed,
    // so the caller can run it another way without doing it twice.
    if (values)
        for (const QVariant &v : *values)
            if (!bindsDirectly(v))
                return false;
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        if (m_prepared.size() >= MaxCachedStatements)
            clearStatements();
        sqlite3_stmt *st = nullptr;
        const void *tail = nullptr;
        if (sqlite3_prepare16_v3(m_handle, sql.utf16(), int(sql.size() * sizeof(QChar)), SQLITE_PREPARE_PERSISTENT,
                                 &st, &tail)
            != SQLITE_OK) {
            const DbError error(QString::fromUtf8(sqlite3_errmsg(m_handle)), sql);
            sqlite3_finalize(st);
            throw error;
        }
        // As the driver: one statement a text.
        const qsizetype used = (static_cast<const char16_t *>(tail) - reinterpret_cast<const char16_t *>(sql.utf16()));
        // `used` counts UTF-16 units: for "select 1; x" it is 9, and the "x" left over is refused.
        // Trailing blanks pass.
        if (!st || !QStringView(sql).mid(used).trimmed().isEmpty()) {
            sqlite3_finalize(st);
            throw DbError(QStringLiteral("Unable to execute multiple statements at a time"), sql);
        }
        it = m_prepared.insert(sql, st);
    }
    sqlite3_stmt *st = it.value();
    const int count = values ? int(values->size()) : 0;
    // SQLite would treat an unbound parameter as NULL without complaint, so a wrong number of
    // values is caught here.
    if (sqlite3_bind_parameter_count(st) != count)
        throw DbError(QStringLiteral("Parameter count mismatch"), sql);
    sqlite3_clear_bindings(st);
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < count; ++i)
        if (bindValue(st, i + 1, values->at(i)) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_handle)), sql);
    // One step completes a plain write and yields the first row of a select; further rows are not
    // fetched. Without a row `first` stays untouched, so scalar() returns an invalid value.
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && first)
        *first = SqliteColumnValue(st, 0);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The message is copied before finalizing, as later calls on the handle can replace it.
        const DbError error(QString::fromUtf8(sqlite3_errmsg(m_handle)), sql);
        sqlite3_finalize(st);
        m_prepared.erase(it);
        throw error;
    }
    // Finished at once, as every statement here: no read lock outlives it.
    sqlite3_reset(st);
    return true;
}

// The raw statements are owned by this map and must be finalized before the connection closes,
// since SQLite cannot fully close a connection with statements left. References returned by
// query() from the cache end here as well.
void DbConnection::clearStatements() noexcept
{
    m_statements.clear();
    for (sqlite3_stmt *st : std::as_const(m_prepared))
        sqlite3_finalize(st);
    m_prepared.clear();
}

void DbConnection::setStatementCache(bool on)
{
    m_caching = on;
    if (!on)
        clearStatements();
}

QSqlQuery &DbConnection::query(const QString &sql, const QVariantList &values)
{
    if (m_caching)
        return cached(sql, &values);
    // The result lives in m_scratch and the next query() replaces it. To read one result while
    // running another, use select(), which hands the query to the caller.
    m_scratch = values.isEmpty() ? select(sql) : select(sql, values);
    return m_scratch;
}

void DbConnection::exec(const QString &sql)
{
    if (m_caching) {
        if (!runCached(sql, nullptr, nullptr))
            cached(sql, nullptr).finish();
        return;
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(driverText(q.lastError()), sql);
    q.finish();
}

QVariant DbConnection::scalar(const QString &sql)
{
    if (m_caching) {
        QVariant v;
        if (runCached(sql, nullptr, &v))
            return v;
        return firstValue(cached(sql, nullptr), sql);
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(driverText(q.lastError()), sql);
    return firstValue(q, sql);
}

// Forward only, so the driver need not store rows already read. An unfinished query can hold a
// read lock, and one still alive at release() leaves a prepared statement, so the connection is
// closed instead of kept.
QSqlQuery DbConnection::select(const QString &sql)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(driverText(q.lastError()), sql);
    return q;
}

QSqlQuery DbConnection::select(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(driverText(q.lastError()), sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(driverText(q.lastError()), sql);
    return q;
}

void DbConnection::loadInto(const QString &sql, MemTable *target)
{
    // A named buffer, because `tail` points into it and is read after the prepare.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_handle)), sql);
    // Finalizes the statement on each way out, including the throws below.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> held(stmt, sqlite3_finalize);
    // As Qt's driver: a second statement in the text is refused, not silently dropped.
    if (tail && !QString::fromUtf8(tail).trimmed().isEmpty())
        throw DbError(QStringLiteral("Unable to execute multiple statements at a time"), sql);
    QString error;
    if (!target->loadFromStatement(stmt, &error))
        throw DbError(error, sql);
}

void DbConnection::exec(const QString &sql, const QVariantList &values)
{
    if (m_caching) {
        if (!runCached(sql, &values, nullptr))
            cached(sql, &values).finish();
    } else
        select(sql, values).finish();
}

QVariant DbConnection::scalar(const QString &sql, const QVariantList &values)
{
    if (m_caching) {
        QVariant v;
        if (runCached(sql, &values, &v))
            return v;
        // Reached for values such as dates, which the driver turns into text.
        return firstValue(cached(sql, &values), sql);
    }
    QSqlQuery q = select(sql, values);
    return firstValue(q, sql);
}

void DbConnection::begin()
{
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not at the first write in the middle of the work.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void DbConnection::commit()
{
    // A commit that fails because the database is busy throws and leaves the transaction open; the
    // caller can try again, or release() rolls it back.
    exec(QStringLiteral("COMMIT"));
}

void DbConnection::rollback() noexcept
{
    // SQLite ends a transaction by itself after some errors, and a ROLLBACK would then fail.
    if (!inTransaction())
        return;
    QSqlQuery q(m_db);
    // The result is not checked, as nothing may be thrown here; release() looks at the autocommit
    // state again before keeping the connection.
    q.exec(QStringLiteral("ROLLBACK"));
}

bool DbConnection::inTransaction() const
{
    // Autocommit is off between BEGIN and COMMIT or ROLLBACK. Without a handle there is no
    // transaction to report.
    return m_handle && sqlite3_get_autocommit(m_handle) == 0;
}
