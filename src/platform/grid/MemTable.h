// In-memory table of typed rows with a cursor, an edit buffer and a change log. Lists, editors
// and pickers keep the rows they show in one; the save request is built from its change log.
//
// Threading: a MemTable is not locked. A table that a MemTableModel shows belongs to the window
// thread: every change to it (load, assign, cursor move, edit, post, delete...) must run there,
// and the table refuses such a change from any other thread (the call fails, lastError() says
// why). A worker fills a table of its own, not attached to any model, and hands it over in a
// synchronised step on the window thread with `shown.assign(std::move(filled))`; the model then
// resets once. Reading a shown table from a worker is not allowed either.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

class QSqlQuery;
class MemTable;
struct sqlite3_stmt;

// A column of a statement of the sqlite3 interface as Qt's SQLite driver reads it: integers as
// qint64, reals as double, texts as QString, blobs as QByteArray, NULL as an invalid QVariant.
QVariant SqliteColumnValue(sqlite3_stmt *stmt, int column);

// Kind of a field, taken from the declared column type when loaded from SQLite.
enum class MemFieldType {
    Integer,   // qint64
    Double,    // double
    Currency,  // double; DECIMAL, NUMERIC, MONEY columns
    Text,      // QString
    Date,      // QDate
    DateTime,  // QDateTime
    Timestamp, // QDateTime; TIMESTAMP columns
    Boolean,   // bool
    Blob,      // QByteArray
};

struct MemField
{
    QString name;
    MemFieldType type = MemFieldType::Text;
    bool readOnly = false;
    QString declaredType; // as the database declared it; empty for expressions and added fields
};

// Receives every change of a table's visible rows. MemTableModel is the one implementation;
// calls come on the thread that changes the table.
class MemTableObserver
{
public:
    virtual ~MemTableObserver() = default;
    // False makes the table refuse changes on the calling thread.
    virtual bool onOwnerThread() const = 0;
    virtual void memTableAboutToReset() = 0;
    virtual void memTableReset() = 0;
    virtual void memTableAboutToInsert(int row) = 0;
    virtual void memTableInserted() = 0;
    virtual void memTableAboutToRemove(int row) = 0;
    virtual void memTableRemoved() = 0;
    virtual void memTableRowsChanged(int first, int last) = 0;
    virtual void memTableCurrentChanged(int row) = 0;
    virtual void memTableDestroyed() = 0;
};

class MemTable
{
public:
    enum class State { Browse, Edit, Insert };
    enum class RowStatus { Unchanged, Inserted, Modified };

    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    using LocateOptions = int;

    // One entry of the change log since the last load or mergeChangeLog().
    struct Change
    {
        enum Kind { Inserted, Modified, Deleted };
        Kind kind = Inserted;
        // Inserted, Modified: the row as it stands now. Deleted: the row as it was loaded.
        QList<QVariant> values;
        // Modified: the row as it was loaded (before its first change). Deleted: as values.
        QList<QVariant> original;
        // Modified: names of the fields whose value differs from the original.
        QStringList changedFields;
        // Inserted, Modified: index of the row in the table; Deleted: -1.
        int row = -1;
    };

    // Thrown by a before-post hook to refuse the post; post() then fails with this message.
    class Abort : public std::runtime_error
    {
    public:
        explicit Abort(const QString &message)
            : std::runtime_error(message.toStdString()) {}
    };

    using Hook = std::function<void(MemTable &)>;

    MemTable();
    explicit MemTable(const QString &name);
    ~MemTable();
    MemTable(const MemTable &) = delete;
    MemTable &operator=(const MemTable &) = delete;
    // Moves rows, fields, change log and hooks; observers stay with the moved-from table.
    MemTable(MemTable &&other) noexcept;
    MemTable &operator=(MemTable &&) = delete; // use assign(), which keeps hooks and observers

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // ---- structure --------------------------------------------------------------------------
    // Fields can be added only while the table is closed.
    bool addField(const QString &name, MemFieldType type, bool readOnly = false);
    bool clearFields();
    int fieldCount() const { return int(m_fields.size()); }
    const QList<MemField> &fields() const { return m_fields; }
    const MemField &field(int index) const { return m_fields.at(index); }
    // Field names are matched without letter case; -1 when there is none.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    void setFieldReadOnly(int index, bool readOnly);
    void setFieldReadOnly(const QString &name, bool readOnly);
    // Every field's read-only flag becomes the flag.
    void setAllFieldsReadOnly(bool readOnly);

    // ---- open, close, fill ------------------------------------------------------------------
    bool isActive() const { return m_active; }
    // Opens the table with its fields and no rows (a table defined with addField).
    bool open();
    // Drops rows, pending edit and change log; fields stay.
    bool close();
    // Removes every row without logging deletes; stays open.
    bool emptyTable();
    // Replaces structure and rows with the query's result (an active select), reading the
    // declared column types; expression columns take the type of their values. The table is
    // open afterwards, its change log empty and every field writable. On failure the table is
    // left closed without fields and false returned with the reason. A forward-only query
    // reads large results faster.
    bool loadFromQuery(QSqlQuery &query, QString *error = nullptr);
    // The same from a prepared statement of the sqlite3 interface, stepped here to its end
    // (the caller finalizes it): the values as Qt's driver gives them, without its per-value
    // layers, for large results.
    bool loadFromStatement(sqlite3_stmt *stmt, QString *error = nullptr);
    // Copies structure and rows (posted rows only) of another table; the copies count as
    // loaded rows. The table is open when the source is.
    bool copyFrom(const MemTable &source);
    // Copies the fields only; the table is open and empty afterwards.
    bool copyStructureFrom(const MemTable &source);
    // Takes over another table's fields, rows, cursor and change log; this table keeps its
    // name, hooks and observers, which see one reset. The other table is left closed without
    // fields. This is how a table filled by a worker is shown on the window thread.
    bool assign(MemTable &&other);

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }

    // ---- cursor -----------------------------------------------------------------------------
    // Moving the cursor first posts a pending edit; when that post fails the cursor stays.
    int currentRow() const;   // 0-based, -1 when there is no row
    int recNo() const { return currentRow() + 1; } // 1-based, 0 when there is no row
    bool moveTo(int row);
    bool first();
    bool last();
    bool next();  // at the last row sets eof() and stays
    bool prior(); // at the first row sets bof() and stays
    bool eof() const { return m_eof || m_rows.empty(); }
    bool bof() const { return m_bof || m_rows.empty(); }
    // Finds the first row whose fields equal the values and makes it current.
    bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = 0);
    bool locate(const QStringList &fieldNames, const QVariantList &values,
                LocateOptions options = 0);
    // The same search without moving the cursor; -1 when nothing matches.
    int findRow(const QStringList &fieldNames, const QVariantList &values,
                LocateOptions options = 0) const;

    // ---- editing ----------------------------------------------------------------------------
    State state() const { return m_state; }
    bool isEditing() const { return m_state != State::Browse; }
    // New record at the end / before the current row; it joins the rows when posted.
    bool append();
    bool insert();
    bool edit();
    // Runs the before-post hook (which may read and set fields of the record, or throw to
    // refuse, but not move the cursor: read other rows with valueAt); then stores the record, logs the change and runs the after-post hook. A refused post
    // keeps the record in edit or insert state.
    bool post();
    bool cancel();
    // Deletes the current row (a new record being inserted is cancelled instead), logs the
    // delete and runs the after-delete hook.
    bool deleteRecord();

    void setBeforePost(Hook hook) { m_beforePost = std::move(hook); }
    // Runs on every new record (append, insert) before anything else writes into it: the
    // table's own defaults, whoever makes the record. It may set fields only.
    void setOnNewRecord(Hook hook) { m_onNewRecord = std::move(hook); }
    void setAfterPost(Hook hook) { m_afterPost = std::move(hook); }
    void setAfterDelete(Hook hook) { m_afterDelete = std::move(hook); }

    // ---- the current record (the edit buffer while editing) ---------------------------------
    QVariant value(int field) const;
    QVariant value(const QString &fieldName) const;
    bool isNull(const QString &fieldName) const { return value(fieldName).isNull(); }
    QString asString(const QString &fieldName) const;
    int asInt(const QString &fieldName) const;
    qint64 asLongLong(const QString &fieldName) const;
    double asDouble(const QString &fieldName) const;
    bool asBool(const QString &fieldName) const;
    QDate asDate(const QString &fieldName) const;
    QDateTime asDateTime(const QString &fieldName) const;
    // Needs edit or insert state. The value is converted to the field's type (a text "12" into
    // an integer field, "2024-05-01" into a date field; an empty text or null gives null); a
    // value that does not convert, a read-only field or an unknown name fails.
    bool setValue(int field, const QVariant &value);
    bool setValue(const QString &fieldName, const QVariant &value);

    // ---- any posted row, without moving the cursor ------------------------------------------
    QVariant valueAt(int row, int field) const;
    QVariant valueAt(int row, const QString &fieldName) const;
    QString textAt(int row, int field) const;

    // ---- change log -------------------------------------------------------------------------
    // An insert later changed stays one insert; an insert later deleted leaves nothing; a
    // changed row later deleted is one delete carrying the row as loaded; an edit that puts
    // every value back leaves the row unchanged.
    bool hasChanges() const;
    int changeCount() const;
    // In the order the changes were first made.
    QList<Change> changes() const;
    RowStatus rowStatus(int row) const;
    // After a save: every row counts as loaded, deleted rows are forgotten.
    void mergeChangeLog();

    // ---- screen updates ---------------------------------------------------------------------
    // Between these calls observers see no single changes. At the end they see one reset when
    // rows came or went (or the table was reloaded), else the changed rows and the cursor's
    // new place only, so a view keeps its selection when no row came or went. Calls nest.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    void attachObserver(MemTableObserver *observer);
    void detachObserver(MemTableObserver *observer);

    // Why the last call failed, for the log: the table's own words.
    QString lastError() const { return m_error; }
    // Why the last post was refused in the operator's words: the message of the Abort a
    // before-post hook threw; empty for any other failure.
    QString refusal() const { return m_refusal; }

    // ---- helpers ----------------------------------------------------------------------------
    // Converts a value to a field type; false when it does not convert.
    static bool convertValue(const QVariant &in, MemFieldType type, QVariant *out);
    // Text of a value: numbers in the shortest form with at most 15 significant digits,
    // dates "yyyy-MM-dd", times "yyyy-MM-dd hh:mm:ss", null as "".
    static QString valueText(const QVariant &value, MemFieldType type);
    // Field type of a declared column type; known false when the text says nothing.
    static MemFieldType typeOfDeclared(const QString &declared, bool *known = nullptr);

private:
    struct Row
    {
        QList<QVariant> values;
        QList<QVariant> original; // Modified rows only
        quint64 seq = 0;          // order in the change log
        RowStatus status = RowStatus::Unchanged;
    };
    struct DeletedRow
    {
        QList<QVariant> original;
        quint64 seq = 0;
    };

    bool guard();
    bool fail(const QString &message);
    bool checkBrowseMode();
    void fillNewRecord();
    bool requireActive();
    void setCurrent(int row, bool bof, bool eof);
    void rebuildIndex();
    void clearData();
    void takeData(MemTable &other);
    bool rowMatches(const Row &row, const QList<int> &fields, const QVariantList &values,
                    LocateOptions options) const;
    const QList<QVariant> *currentValues() const;

    // Rows come or go, or the whole table changes. While controls are off the observers are
    // told of one reset, begun before the first such change and ended by enableControls().
    template <typename F> void notify(F f)
    {
        if (m_disabled == 0) {
            for (MemTableObserver *o : m_observers)
                f(o);
        } else if (!m_resetPending) {
            m_resetPending = true;
            for (MemTableObserver *o : m_observers)
                o->memTableAboutToReset();
        }
    }
    void notifyRowChanged(int row);
    void notifyCurrentChanged();
    void beginReset();
    void endReset();
    // The three steps of a load: fields from the result's names and declared types, then the
    // rows read converted to their fields' kinds (seen: the kinds each column's values had).
    void beginLoad(const QStringList &names, const QStringList &declaredTypes, QList<bool> *declared);
    bool failLoad(const QString &message, QString *error);
    void finishLoad(std::vector<QList<QVariant>> &raw, const QList<bool> &declared,
                    const std::vector<unsigned> &seen);

    QString m_name;
    QList<MemField> m_fields;
    QHash<QString, int> m_index; // lower-case name -> field
    std::vector<Row> m_rows;
    std::vector<DeletedRow> m_deleted;
    quint64 m_seq = 0;
    bool m_active = false;
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Browse;
    QList<QVariant> m_buffer;
    int m_insertAt = -1;
    int m_curBeforeInsert = -1;
    Hook m_beforePost, m_afterPost, m_afterDelete, m_onNewRecord;
    QList<MemTableObserver *> m_observers;
    int m_disabled = 0;
    bool m_resetPending = false;
    int m_changedFirst = -1, m_changedLast = -1; // rows changed while controls are off
    int m_curAtDisable = -1;
    bool m_inBeforePost = false;
    QString m_error;
    QString m_refusal;
};

// Every field's read-only flag becomes the flag.
void SetFieldsReadOnly(MemTable &table, bool readOnly);

// A table's controls held off for a scope: its views repaint once, at the end, however the
// scope is left.
class ControlsOff
{
public:
    explicit ControlsOff(MemTable &table) : m_table(table) { m_table.disableControls(); }
    ~ControlsOff() { m_table.enableControls(); }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    MemTable &m_table;
};

// Called once at program start: memory freed when a large table goes stays with the program
// (up to a bound) for the next load, instead of going back to the system and being faulted in
// afresh page by page, which cost a large report more than reading its rows.
void KeepFreedHeapForLoads();
