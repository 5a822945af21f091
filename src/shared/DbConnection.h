// Connections to the three databases. Every data routine opens its own connection by
// definition name and uses it on its own thread: a Qt connection cannot cross threads, and a
// routine that owns its connection owns its transaction too. When the routine leaves, a clean
// connection (no transaction, no statement) is kept for the thread's next routine on the same
// file: opening one and reading the schema costs more than a small page query.
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;
class MemTable;

// A failed connection or statement. message() is the database's text, sql() the statement
// that failed (empty for a connection failure).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, const QString &sql = QString());
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }
    // "message(sql)", or the message alone when there is no statement: what the error log gets.
    QString logText() const;

private:
    QString m_message;
    QString m_sql;
};

// ---- Connection definitions ------------------------------------------------------------
// A definition is a name standing for one database file. The data module registers the
// three at start-up and again after a compaction.
void DefineConnection(const QString &definitionName, const QString &filePath);
void ClearConnectionDefinitions();
// The file of a definition; empty when the name is unknown.
QString ConnectionDefinitionFile(const QString &definitionName);
// Registers DataConnDefName, GridConnDefName and UpdateConnDefName for the files in AppDir,
// replacing every earlier definition.
void RegisterProgramConnections();

// ---- Maintenance gate ------------------------------------------------------------------
// While suspended no connection opens (DbConnection throws). Suspending waits until the
// connections in use are released by their routines; false when they are still in use after
// the time-out (the gate then stays open again, nothing suspended). Kept connections hold no
// lock and are never used again once the gate or a definition changed: each is closed by its
// own thread at that thread's next use or end.
bool SuspendConnections(int timeoutMs = 30000);
void ResumeConnections();
bool ConnectionsSuspended();
// Connections in use by a routine right now, on every thread.
int OpenConnectionCount();
// Connections kept for reuse by the calling thread, and closing them.
int KeptConnectionCount();
void CloseKeptConnections();

// The busy time-out of every connection: how long a statement waits for another writer.
inline constexpr int DbBusyTimeoutMs = 10000;

// One connection, open for the lifetime of the object. Statements run through the helpers
// below finish before they return, so no read lock outlives its statement.
class DbConnection
{
public:
    // Whether the connection obeys the maintenance gate. Only the maintenance work that
    // suspended the gate (backup, restore, compaction) opens connections past it.
    enum class Gate { Respect, Bypass };

    // Takes the thread's kept connection to the definition's file or opens one; throws
    // DbError when the definition is unknown, the file is missing, the gate is suspended or
    // the database cannot be opened. A connection past the gate is never kept.
    explicit DbConnection(const QString &definitionName, Gate gate = Gate::Respect);
    // Rolls back a transaction still open; keeps the connection for the thread's next
    // routine when it is clean, else closes and removes it.
    ~DbConnection();

    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    QSqlDatabase &database() { return m_db; }
    sqlite3 *handle() const { return m_handle; }
    QString definitionName() const { return m_definition; }

    // Runs a statement that returns no rows; throws DbError.
    void exec(const QString &sql);
    // First column of the first row; a null QVariant when there is no row. Throws DbError.
    QVariant scalar(const QString &sql);
    // An executed forward-only query for the caller to read; throws DbError.
    QSqlQuery select(const QString &sql);
    // The same with the values bound to the statement's "?" marks in order (a null QVariant
    // binds NULL): texts stored exactly, numbers as numbers.
    void exec(const QString &sql, const QVariantList &values);
    QVariant scalar(const QString &sql, const QVariantList &values);
    QSqlQuery select(const QString &sql, const QVariantList &values);
    // Runs a select straight into a memory table (MemTable::loadFromStatement): the way to
    // read many rows, without a QSqlQuery's per-value layers. One statement
    // only, as select() takes; throws DbError, the table then left closed.
    void loadInto(const QString &sql, MemTable *target);

    // BEGIN IMMEDIATE: takes the write lock at once, so a transaction that reads and then
    // writes never meets a second writer halfway.
    void begin();
    void commit();
    // Rolls back when a transaction is open; never throws.
    void rollback() noexcept;
    bool inTransaction() const;

    // With the cache on, exec, scalar and query prepare each text once and keep it prepared
    // (bound anew each time) until the cache is turned off or the connection released: for
    // a run of many rows whose statements differ only in their bound values. select() is
    // never cached: its query is the caller's.
    void setStatementCache(bool on);
    // An executed forward-only query the connection holds (from the cache when it is on):
    // valid until the connection runs its next statement; finish it after reading. Throws
    // DbError.
    QSqlQuery &query(const QString &sql, const QVariantList &values = {});

private:
    void open(const QString &file);
    void release() noexcept;
    QSqlQuery &cached(const QString &sql, const QVariantList *values);
    // The cached statement run straight through SQLite, without the driver's per-run work;
    // false (nothing run) when a value is of a type only the driver binds.
    bool runCached(const QString &sql, const QVariantList *values, QVariant *first);
    void clearStatements() noexcept;

    QString m_definition;
    QString m_file;
    quint64 m_fileId[2] = {0, 0};   // device and inode: a file replaced at the same path is another file
    quint64 m_generation = 0;
    bool m_keepable = false;
    QString m_name;
    QSqlDatabase m_db;
    sqlite3 *m_handle = nullptr;
    bool m_counted = false;
    bool m_caching = false;
    QHash<QString, QSqlQuery> m_statements;
    QHash<QString, sqlite3_stmt *> m_prepared;
    QSqlQuery m_scratch;
};
