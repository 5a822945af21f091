#include "shared/DbConnection.h"

#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>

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

Registry &registry()
{
    static Registry r;
    return r;
}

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
    if (q.next())
        v = q.value(0);
    else if (q.lastError().isValid())
        throw DbError(driverText(q.lastError()), sql);
    q.finish();
    return v;
}

} // namespace

// ---- Definitions ----------------------------------------------------------------------

void DefineConnection(const QString &definitionName, const QString &filePath)
{
    std::lock_guard lock(registry().mutex);
    registry().files.insert(definitionName, filePath);
}

void ClearConnectionDefinitions()
{
    std::lock_guard lock(registry().mutex);
    registry().files.clear();
}

QString ConnectionDefinitionFile(const QString &definitionName)
{
    std::lock_guard lock(registry().mutex);
    return registry().files.value(definitionName);
}

void RegisterProgramConnections()
{
    const QString ver = FormatVersionText(ProgramVersion);
    ClearConnectionDefinitions();
    DefineConnection(DataConnDefName, AppPath("TP_datacfg" + ver + ".db"));
    DefineConnection(GridConnDefName, AppPath("TP_gridcfg" + ver + ".db"));
    DefineConnection(UpdateConnDefName, AppPath("TP_updatecfg" + ver + ".db"));
}

// ---- Gate -----------------------------------------------------------------------------

bool SuspendConnections(int timeoutMs)
{
    GateState &g = gate();
    std::unique_lock lock(g.mutex);
    g.suspended = true;
    const bool allClosed = g.closed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                             [&g] { return g.open == 0; });
    if (!allClosed)
        g.suspended = false;
    return allClosed;
}

void ResumeConnections()
{
    std::lock_guard lock(gate().mutex);
    gate().suspended = false;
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

// ---- DbConnection ---------------------------------------------------------------------

DbConnection::DbConnection(const QString &definitionName, Gate gateRule)
    : m_definition(definitionName)
{
    const QString file = ConnectionDefinitionFile(definitionName);
    if (file.isEmpty())
        throw DbError("connection definition not found: " + definitionName);
    // SQLite would make an empty database in place of a missing file.
    if (!QFileInfo(file).isFile())
        throw DbError("database file not found: " + file);

    {
        GateState &g = gate();
        std::lock_guard lock(g.mutex);
        if (g.suspended && gateRule == Gate::Respect)
            throw DbError(QStringLiteral("database maintenance in progress"));
        ++g.open;
        m_counted = true;
    }

    m_name = QStringLiteral("tervola_%1_%2")
                 .arg(connectionSerial.fetch_add(1))
                 .arg(quintptr(QThread::currentThreadId()));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(DbBusyTimeoutMs));
    if (!m_db.open()) {
        const QString text = driverText(m_db.lastError());
        release();
        throw DbError(text);
    }
    const QVariant h = m_db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(h.constData());
    if (m_handle)
        sqlite3_busy_timeout(m_handle, DbBusyTimeoutMs);
}

DbConnection::~DbConnection()
{
    release();
}

void DbConnection::release() noexcept
{
    if (!m_name.isEmpty()) {
        rollback();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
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

void DbConnection::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(driverText(q.lastError()), sql);
    q.finish();
}

QVariant DbConnection::scalar(const QString &sql)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(driverText(q.lastError()), sql);
    return firstValue(q, sql);
}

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

void DbConnection::exec(const QString &sql, const QVariantList &values)
{
    select(sql, values).finish();
}

QVariant DbConnection::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = select(sql, values);
    return firstValue(q, sql);
}

void DbConnection::begin()
{
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void DbConnection::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void DbConnection::rollback() noexcept
{
    if (!inTransaction())
        return;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

bool DbConnection::inTransaction() const
{
    return m_handle && sqlite3_get_autocommit(m_handle) == 0;
}
