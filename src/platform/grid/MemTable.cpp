/*
 * Holds a table of typed rows in memory, with a cursor, a buffer for the one record being edited
 * or added, and a log of unsaved changes. A load or a copy fills the rows; setValue writes to the
 * buffer, and post moves the buffer into the rows and numbers the change so that changes() can
 * list the log in order. Methods that move, edit or refill the table first pass guard(), which
 * also clears the last error. Wholesale replacement runs between beginReset and endReset, and
 * disableControls holds observer messages back until the matching enableControls. convertValue
 * gives a field's values one storage kind, which comparisons and loads rely on.
 */
#include "platform/grid/MemTable.h"

#include "platform/NumberFormat.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QtMath>
#include <algorithm>
#include <sqlite3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Reads exactly count ASCII digits from position at, or gives -1 when one of them is something
// else. The caller must have checked that the text is long enough, since nothing is bounds-checked
// here.
int digitsAt(const QString &s, int at, int count)
{
    int n = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// Gives an invalid date for text it cannot read. A time after a stored-form date is ignored, so
// "2024-05-01 08:30:00" gives 1 May 2024. Text in that form with an impossible date, such as
// "2024-13-01", is refused at once without trying the other formats.
QDate parseDate(const QString &text)
{
    const QString s = text.trimmed();
    // The stored form, yyyy-MM-dd with or without a time after it, without the slow parser.
    if (s.size() >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')
        && (s.size() == 10 || s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T'))) {
        const int y = digitsAt(s, 0, 4), m = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate(y, m, d); // invalid when out of range
    }
    for (const char *format : {"yyyy-M-d", "yyyy/M/d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(s, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

// Tries the 19-character stored form by position first, then the slower format list, and last a
// date alone, which becomes the start of that day.
QDateTime parseDateTime(const QString &text)
{
    const QString s = text.trimmed();
    if (s.size() == 19 && (s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T'))
        && s.at(13) == QLatin1Char(':') && s.at(16) == QLatin1Char(':')) {
        const QDate d = parseDate(s.left(10));
        const int h = digitsAt(s, 11, 2), mi = digitsAt(s, 14, 2), se = digitsAt(s, 17, 2);
        if (d.isValid() && h >= 0 && mi >= 0 && se >= 0) {
            const QTime t(h, mi, se);
            if (t.isValid())
                return QDateTime(d, t);
        }
    }
    for (const char *format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz",
                               "yyyy-MM-ddThh:mm:ss.zzz", "yyyy-MM-dd hh:mm", "yyyy/M/d h:mm:ss"}) {
        const QDateTime t = QDateTime::fromString(s, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    // parseDate accepts a date followed by other text, so the length test is needed: without it
    // "2024-05-01 rubbish" would pass as midnight instead of being refused.
    const QDate d = parseDate(s);
    if (d.isValid() && s.size() <= 10)
        return d.startOfDay();
    return {};
}

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool isNumberType(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isIntegerType(int id)
{
    return isNumberType(id) && id != QMetaType::Double && id != QMetaType::Float;
}

// Chooses the text by the value's own type, unlike valueText, which goes by the field's type.
// Dates come out in the form that parseDate and parseDateTime read back quickest.
QString anyText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return GeneralNumberForm(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// Equality of two values already of the field's type.
bool sameValue(const QVariant &a, const QVariant &b, MemFieldType type)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an && bn;
    switch (type) {
    case MemFieldType::Integer:
        return a.toLongLong() == b.toLongLong();
    case MemFieldType::Double:
    case MemFieldType::Currency:
        return a.toDouble() == b.toDouble();
    case MemFieldType::Date:
        return a.toDate() == b.toDate();
    case MemFieldType::DateTime:
    case MemFieldType::Timestamp:
        return a.toDateTime() == b.toDateTime();
    case MemFieldType::Boolean:
        return a.toBool() == b.toBool();
    case MemFieldType::Blob:
        return a.toByteArray() == b.toByteArray();
    case MemFieldType::Text:
        break;
    }
    return a.toString() == b.toString();
}

// The metatype a field type keeps its values in.
int storageType(MemFieldType type)
{
    switch (type) {
    case MemFieldType::Integer: return QMetaType::LongLong;
    case MemFieldType::Double:
    case MemFieldType::Currency: return QMetaType::Double;
    case MemFieldType::Text: return QMetaType::QString;
    case MemFieldType::Date: return QMetaType::QDate;
    case MemFieldType::DateTime:
    case MemFieldType::Timestamp: return QMetaType::QDateTime;
    case MemFieldType::Boolean: return QMetaType::Bool;
    case MemFieldType::Blob: return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

} // namespace

// ---------------------------------------------------------------------------------------------

MemTable::MemTable() = default;

MemTable::MemTable(const QString &name) : m_name(name) {}

// Works on a copy of the list, so an observer may detach itself while it is being told without
// upsetting the loop.
MemTable::~MemTable()
{
    const auto observers = m_observers;
    for (MemTableObserver *o : observers)
        o->memTableDestroyed();
}

// Takes the rows, change log, edit state and handlers, but not the observers: those stay with the
// other table and see it reset to an empty, closed one. The name is copied, so both tables have it
// afterwards.
MemTable::MemTable(MemTable &&other) noexcept
    : m_name(other.m_name),
      m_beforePost(std::move(other.m_beforePost)),
      m_afterPost(std::move(other.m_afterPost)),
      m_afterDelete(std::move(other.m_afterDelete)),
      m_onNewRecord(std::move(other.m_onNewRecord))
{
    other.beginReset();
    takeData(other);
    other.endReset();
}

// Always returns false so that callers can write "return fail(...)". It also clears the refusal
// text, which is why post() sets that text only after calling this.
bool MemTable::fail(const QString &message)
{
    m_error = message;
    m_refusal.clear();
    return false;
}

// Entry check of the changing methods. One observer living on another thread is enough to refuse,
// because observers are called directly from here. On success the messages of the previous
// operation are cleared, so an error read afterwards belongs to the latest guarded call.
bool MemTable::guard()
{
    for (const MemTableObserver *o : std::as_const(m_observers))
        if (!o->onOwnerThread())
            return fail(QStringLiteral("Table '%1' is shown on another thread and cannot be changed here")
                            .arg(m_name));
    m_error.clear();
    m_refusal.clear();
    return true;
}

bool MemTable::requireActive()
{
    if (!m_active)
        return fail(QStringLiteral("Table '%1' is not open").arg(m_name));
    return true;
}

// Must be paired with endReset on every path, since observers are told both before and after the
// contents are replaced. The loads open the pair in beginLoad and close it in finishLoad or
// failLoad.
void MemTable::beginReset()
{
    notify([](MemTableObserver *o) { o->memTableAboutToReset(); });
}

void MemTable::endReset()
{
    notify([](MemTableObserver *o) { o->memTableReset(); });
}

// Clamps the row into the table, or uses -1 when there are no rows. Observers hear of it only when
// the index differs from the old one, so callers that put another record at the same index must
// spoil m_cur first.
void MemTable::setCurrent(int row, bool bof, bool eof)
{
    const int before = m_cur;
    m_cur = m_rows.empty() ? -1 : std::clamp(row, 0, int(m_rows.size()) - 1);
    m_bof = bof;
    m_eof = eof;
    if (m_cur != before)
        notifyCurrentChanged();
}

void MemTable::notifyRowChanged(int row)
{
    if (m_disabled == 0) {
        for (MemTableObserver *o : std::as_const(m_observers))
            o->memTableRowsChanged(row, row);
    } else if (!m_resetPending) {
        // While controls are off, changed rows merge into one range: changes to row 7 and then row
        // 3 give 3 to 7, and rows between them are reported too. With a reset pending no range is
        // needed, as the reset covers everything.
        m_changedFirst = m_changedFirst < 0 ? row : std::min(m_changedFirst, row);
        m_changedLast = std::max(m_changedLast, row);
    }
}

void MemTable::notifyCurrentChanged()
{
    // While controls are off the cursor's place is told once, at the end.
    if (m_disabled == 0)
        for (MemTableObserver *o : std::as_const(m_observers))
            o->memTableCurrentChanged(m_cur);
}

// Keys are lower-cased names, matching the lookup in fieldIndex, so field names are found whatever
// their case.
void MemTable::rebuildIndex()
{
    m_index.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields.at(i).name.toLower(), i);
}

// Drops the rows, the change log and any unposted record, but leaves the fields and the open flag
// to the caller. It tells nobody, so it belongs between beginReset and endReset. With no rows,
// both ends are reached at once.
void MemTable::clearData()
{
    m_rows.clear();
    m_deleted.clear();
    m_seq = 0;
    m_cur = -1;
    m_bof = m_eof = true;
    m_state = State::Browse;
    m_buffer.clear();
    m_insertAt = m_curBeforeInsert = -1;
}

// Moves structure, rows, log, cursor and pending edit together, because the cursor and the
// sequence numbers have meaning only beside their rows. Name, handlers and observers are left
// alone. The caller sends the resets for both tables.
void MemTable::takeData(MemTable &other)
{
    m_fields = std::move(other.m_fields);
    m_index = std::move(other.m_index);
    m_rows = std::move(other.m_rows);
    m_deleted = std::move(other.m_deleted);
    m_seq = other.m_seq;
    m_active = other.m_active;
    m_cur = other.m_cur;
    m_bof = other.m_bof;
    m_eof = other.m_eof;
    m_state = other.m_state;
    m_buffer = std::move(other.m_buffer);
    m_insertAt = other.m_insertAt;
    m_curBeforeInsert = other.m_curBeforeInsert;

    other.m_fields.clear();
    other.m_index.clear();
    other.m_active = false;
    // The plain numbers above were copied, not moved out, so without this the other table would
    // keep a cursor and edit state pointing at rows it no longer has.
    other.clearData();
}

// ---- structure ------------------------------------------------------------------------------

bool MemTable::addField(const QString &name, MemFieldType type, bool readOnly)
{
    if (!guard())
        return false;
    if (m_active)
        return fail(QStringLiteral("Fields of table '%1' can be added only while it is closed").arg(m_name));
    if (name.isEmpty() || hasField(name))
        return fail(QStringLiteral("Field name '%1' is empty or already used").arg(name));
    beginReset();
    m_fields.append(MemField{name, type, readOnly, QString()});
    // The position is taken after the append, so the index entry points at the field just added.
    m_index.insert(name.toLower(), int(m_fields.size()) - 1);
    endReset();
    return true;
}

bool MemTable::clearFields()
{
    if (!guard())
        return false;
    if (m_active)
        return fail(QStringLiteral("Fields of table '%1' can be removed only while it is closed").arg(m_name));
    beginReset();
    m_fields.clear();
    m_index.clear();
    endReset();
    return true;
}

// Gives -1 for an unknown name. The methods that take a field number treat -1 as out of range, so
// the name versions can pass it straight on.
int MemTable::fieldIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

QStringList MemTable::fieldNames() const
{
    QStringList names;
    names.reserve(m_fields.size());
    for (const MemField &f : m_fields)
        names.append(f.name);
    return names;
}

// An index out of range is ignored, which also covers an unknown name. The flag stops setValue
// only; loads and copies still fill a read-only field.
void MemTable::setFieldReadOnly(int index, bool readOnly)
{
    if (index >= 0 && index < m_fields.size())
        m_fields[index].readOnly = readOnly;
}

void MemTable::setFieldReadOnly(const QString &name, bool readOnly)
{
    setFieldReadOnly(fieldIndex(name), readOnly);
}

void MemTable::setAllFieldsReadOnly(bool readOnly)
{
    for (MemField &f : m_fields)
        f.readOnly = readOnly;
}

void SetFieldsReadOnly(MemTable &table, bool readOnly)
{
    table.setAllFieldsReadOnly(readOnly);
}

// ---- open, close, fill ----------------------------------------------------------------------

bool MemTable::open()
{
    if (!guard())
        return false;
    // Opening an open table succeeds and keeps its rows; only a closed one starts out empty.
    if (m_active)
        return true;
    beginReset();
    clearData();
    m_active = true;
    endReset();
    return true;
}

// Discards rows, unsaved changes and an unposted record without posting it. The fields stay, so
// the table can be opened again with the same structure.
bool MemTable::close()
{
    if (!guard())
        return false;
    beginReset();
    clearData();
    m_active = false;
    endReset();
    return true;
}

bool MemTable::emptyTable()
{
    if (!guard() || !requireActive())
        return false;
    beginReset();
    // The rows vanish together with the log, so they are not recorded as deletions and changes()
    // returns nothing afterwards.
    clearData();
    endReset();
    return true;
}

// What a load saw of one column's values, as bits: the final pass converts only a column whose
// values are not all already of its stored kind.
namespace {

// One bit for each kind, so a whole column is summed up by OR-ing its values together. Integers
// mixed with nulls give SeenLongLong | SeenNull, which is 2 + 1 = 3.
enum SeenKind : unsigned {
    SeenNull = 1u << 0,
    SeenLongLong = 1u << 1,
    SeenOtherInteger = 1u << 2,
    SeenDouble = 1u << 3,
    SeenFloat = 1u << 4,
    SeenString = 1u << 5,
    SeenBytes = 1u << 6,
    SeenOther = 1u << 7,
};

unsigned seenKindOf(const QVariant &v)
{
    if (isNullValue(v))
        return SeenNull;
    const int id = v.typeId();
    switch (id) {
    case QMetaType::LongLong: return SeenLongLong;
    case QMetaType::Double: return SeenDouble;
    case QMetaType::Float: return SeenFloat;
    case QMetaType::QString: return SeenString;
    case QMetaType::QByteArray: return SeenBytes;
    default: return isIntegerType(id) ? SeenOtherInteger : SeenOther;
    }
}

// Never includes SeenNull, so a column holding a null always fails the quick test in finishLoad
// and goes through conversion, where its nulls take one uniform form.
unsigned seenKindOfStorage(int metaType)
{
    switch (metaType) {
    case QMetaType::LongLong: return SeenLongLong;
    case QMetaType::Double: return SeenDouble;
    case QMetaType::QString: return SeenString;
    case QMetaType::QByteArray: return SeenBytes;
    default: return 0;   // dates, times and flags are always converted from what was read
    }
}

// The kind of an expression column from the kinds of its values: any text makes it text.
MemFieldType typeOfSeen(unsigned seen)
{
    if (seen & (SeenString | SeenOther))
        return MemFieldType::Text;
    const bool anyInt = seen & (SeenLongLong | SeenOtherInteger);
    const bool anyDouble = seen & (SeenDouble | SeenFloat);
    if (seen & SeenBytes)
        return anyInt || anyDouble ? MemFieldType::Text : MemFieldType::Blob;
    if (anyDouble)
        return MemFieldType::Double;
    if (anyInt)
        return MemFieldType::Integer;
    return MemFieldType::Text;
}

unsigned seenKindOfColumn(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER: return SeenLongLong;
    case SQLITE_FLOAT: return SeenDouble;
    case SQLITE_TEXT: return SeenString;
    case SQLITE_BLOB: return SeenBytes;
    default: return SeenNull;
    }
}

// One column's texts of a load. Texts repeat down a column (the order's number, date and
// customer on each of its lines, a product on many orders): each distinct text is made once and
// shared, which saves most of a large load's allocations and memory. A column whose texts hardly
// repeat stops pooling.
class TextPool
{
public:
    // Asks for the text before the byte count, so that the count is that of the UTF-8 text just
    // produced. The returned string shares its data with the pooled one until somebody changes it.
    QString take(sqlite3_stmt *stmt, int column)
    {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const int bytes = sqlite3_column_bytes(stmt, column);
        // Judged once, on a fair sample.
        if (m_pooling && ++m_taken == Sample && m_made.size() > Sample / 2) {
            // Reached at the 4096th text if the 4095 before it left more than 2048 distinct ones.
            // Strings already handed out stay valid, as they hold their own share of the data;
            // later texts are made afresh.
            m_pooling = false;
            m_made.clear();
        }
        if (!m_pooling)
            return QString::fromUtf8(text, bytes);
        // The lookup key only borrows SQLite's buffer, so a repeated text costs no allocation. The
        // key stored below has to be a real copy, because that buffer does not outlive the next
        // step of the statement.
        const auto it = m_made.constFind(QByteArray::fromRawData(text, bytes));
        if (it != m_made.constEnd())
            return it.value();
        QString made = QString::fromUtf8(text, bytes);
        m_made.insert(QByteArray(text, bytes), made);
        return made;
    }

private:
    static constexpr int Sample = 4096;
    QHash<QByteArray, QString> m_made;
    int m_taken = 0;
    bool m_pooling = true;
};

} // namespace

// Goes by the storage class of this very value, not the column's declared type, as SQLite lets the
// two differ from row to row. Text and blobs are copied out, so the result outlives the
// statement's next step. NULL gives an invalid QVariant.
QVariant SqliteColumnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const char *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    default:
        return {};
    }
}

// Starts a load by emptying the table, building its fields and opening a reset, which finishLoad
// or failLoad must close. declared tells for each column whether its declared type was recognised;
// the type of the others is settled from their values in finishLoad.
void MemTable::beginLoad(const QStringList &names, const QStringList &declaredTypes, QList<bool> *declared)
{
    beginReset();
    clearData();
    m_fields.clear();
    m_index.clear();
    m_active = false;
    declared->fill(false, names.size());
    for (int i = 0; i < names.size(); ++i) {
        MemField f;
        f.name = names.at(i);
        if (f.name.isEmpty())
            f.name = QStringLiteral("column%1").arg(i + 1);
        // Joins can repeat a column name; later ones get a number so every field has its own.
        for (int n = 1; hasField(f.name); ++n)
            f.name = QStringLiteral("%1_%2").arg(names.at(i)).arg(n);
        f.declaredType = declaredTypes.value(i);
        bool known = false;
        f.type = typeOfDeclared(f.declaredType, &known);
        (*declared)[i] = known;
        m_fields.append(f);
        m_index.insert(f.name.toLower(), i);
    }
}

// Leaves the table closed and without fields, and closes the reset opened by beginLoad. What the
// table held before the load is gone by then, so a failed load does not bring it back.
bool MemTable::failLoad(const QString &message, QString *error)
{
    clearData();
    m_fields.clear();
    m_index.clear();
    endReset();
    m_error = message;
    if (error)
        *error = message;
    return false;
}

// Settles each column's type, converts its values and makes the raw rows the table's contents.
// seen must cover all values in raw, because the quick test trusts it and does not look at the
// values again.
void MemTable::finishLoad(std::vector<QList<QVariant>> &raw, const QList<bool> &declared,
                          const std::vector<unsigned> &seen)
{
    for (int i = 0; i < m_fields.size(); ++i) {
        MemField &f = m_fields[i];
        if (!declared[i])
            f.type = typeOfSeen(seen[i]);
        // Every value already of the stored kind: nothing to convert or test.
        if ((seen[i] & ~seenKindOfStorage(storageType(f.type))) == 0)
            continue;
        // A stored value that breaks its declared type keeps the column as text, so nothing
        // read is lost.
        const int storedAs = storageType(f.type);
        // Typed nulls count as work too, since they are to become plain invalid values like other
        // nulls.
        auto needsWork = [&](const QVariant &v) { return v.typeId() != storedAs || v.isNull(); };
        // The first pass is a trial that changes nothing. In a column declared INTEGER, one value
        // "abc" stops it and turns the whole column into text, so a 5 read elsewhere in that
        // column becomes "5".
        QVariant scratch;
        bool fits = true;
        for (size_t r = 0; r < raw.size() && fits; ++r)
            if (needsWork(raw[r].at(i)))
                fits = convertValue(raw[r].at(i), f.type, &scratch);
        if (!fits)
            f.type = MemFieldType::Text;
        const int finalType = storageType(f.type);
        for (auto &row : raw) {
            const QVariant &v = row.at(i);
            if (v.typeId() != finalType || v.isNull()) {
                // The result needs no check: either the trial pass proved that each value
                // converts, or the type is now text, which accepts anything. Going through scratch
                // keeps v readable while it is being converted.
                convertValue(v, f.type, &scratch);
                row[i] = std::move(scratch);
            }
        }
    }

    m_rows.reserve(raw.size());
    // Loaded rows start out unchanged with sequence 0, so a fresh load has an empty change log.
    for (auto &values : raw)
        m_rows.push_back(Row{std::move(values), {}, 0, RowStatus::Unchanged});
    m_active = true;
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    endReset();
}

// Replaces structure and contents with the rest of the query's rows, reading on from the query's
// present position. Errors go both to the table and to the optional error argument.
bool MemTable::loadFromQuery(QSqlQuery &query, QString *error)
{
    if (!guard()) {
        if (error)
            *error = m_error;
        return false;
    }
    if (!query.isActive() || !query.isSelect()) {
        // An unusable query takes the same path as a load that breaks off, so the table ends
        // closed and empty instead of keeping its old rows.
        QList<bool> none;
        beginLoad({}, {}, &none);
        return failLoad(QStringLiteral("The query holds no result set"), error);
    }

    const QSqlRecord record = query.record();
    const int columns = record.count();
    // Qt's driver reports only a few kinds; the declared type is on the statement itself.
    sqlite3_stmt *stmt = nullptr;
    // The handle is used only when its type name says it is an SQLite statement; the variant holds
    // the pointer itself, hence the one dereference below. With another driver the declared types
    // stay empty and the fields are typed from their values.
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
        stmt = *static_cast<sqlite3_stmt *const *>(handle.constData());
    QStringList names, declaredTypes;
    for (int i = 0; i < columns; ++i) {
        names << record.fieldName(i);
        // SQLite gives no declared type for an expression such as a sum, and the null then becomes
        // an empty text, which typeOfDeclared reports as unknown.
        const char *decl = stmt && i < sqlite3_column_count(stmt) ? sqlite3_column_decltype(stmt, i) : nullptr;
        declaredTypes << (decl ? QString::fromUtf8(decl) : QString());
    }
    QList<bool> declared;
    beginLoad(names, declaredTypes, &declared);

    std::vector<QList<QVariant>> raw;
    std::vector<unsigned> seen(columns, 0);
    while (query.next()) {
        QList<QVariant> values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            values.append(query.value(i));
            seen[i] |= seenKindOf(values.constLast());
        }
        raw.push_back(std::move(values));
    }
    // next() returns false at the end of the rows and on an error alike, so only this test tells a
    // complete load from one cut short.
    if (query.lastError().isValid())
        return failLoad(query.lastError().text(), error);
    finishLoad(raw, declared, seen);
    return true;
}

// Steps the statement to its end but neither resets nor finalizes it; that is left to the caller,
// as is binding its parameters.
bool MemTable::loadFromStatement(sqlite3_stmt *stmt, QString *error)
{
    if (!guard()) {
        if (error)
            *error = m_error;
        return false;
    }
    const int columns = stmt ? sqlite3_column_count(stmt) : 0;
    QStringList names, declaredTypes;
    for (int i = 0; i < columns; ++i) {
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
        const char *decl = sqlite3_column_decltype(stmt, i);
        declaredTypes << (decl ? QString::fromUtf8(decl) : QString());
    }
    QList<bool> declared;
    beginLoad(names, declaredTypes, &declared);
    // A null statement, or one without result columns, is refused here before it is ever stepped,
    // so a writing statement passed by mistake does not run.
    if (columns == 0)
        return failLoad(QStringLiteral("The query holds no result set"), error);

    std::vector<QList<QVariant>> raw;
    std::vector<unsigned> seen(columns, 0);
    // One pool per column, so each column is judged by its own share of repeated texts.
    std::vector<TextPool> texts(static_cast<size_t>(columns));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QList<QVariant> values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            const int kind = sqlite3_column_type(stmt, i);
            seen[i] |= seenKindOfColumn(kind);
            if (kind == SQLITE_TEXT)
                values.append(texts[size_t(i)].take(stmt, i));
            else
                values.append(SqliteColumnValue(stmt, i));
        }
        raw.push_back(std::move(values));
    }
    // Anything but SQLITE_DONE means the rows broke off early. A partial result is thrown away
    // rather than shown as if it were whole.
    if (rc != SQLITE_DONE)
        return failLoad(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))), error);
    finishLoad(raw, declared, seen);
    return true;
}

// Copies the posted rows as a fresh baseline: the source's change log and its unposted record do
// not come along, and the cursor starts on the first row. The open or closed state follows the
// source.
bool MemTable::copyFrom(const MemTable &source)
{
    if (&source == this)
        return true;
    if (!guard())
        return false;
    beginReset();
    clearData();
    m_fields = source.m_fields;
    m_index = source.m_index;
    m_rows.reserve(source.m_rows.size());
    for (const Row &r : source.m_rows)
        m_rows.push_back(Row{r.values, {}, 0, RowStatus::Unchanged});
    m_active = source.m_active;
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    endReset();
    return true;
}

// Ends with an open, empty table even when the source is closed. Given itself, it only empties the
// rows, which requires the table to be open.
bool MemTable::copyStructureFrom(const MemTable &source)
{
    if (&source == this)
        return emptyTable();
    if (!guard())
        return false;
    beginReset();
    clearData();
    m_fields = source.m_fields;
    m_index = source.m_index;
    m_active = true;
    endReset();
    return true;
}

// Unlike copyFrom, this carries over the change log, the cursor and a record being edited, and
// leaves other empty and closed. Both tables must pass guard() before either is touched, so a
// refusal leaves both as they were.
bool MemTable::assign(MemTable &&other)
{
    if (&other == this)
        return true;
    if (!guard() || !other.guard())
        return false;
    other.beginReset();
    beginReset();
    takeData(other);
    endReset();
    other.endReset();
    return true;
}

// ---- cursor ---------------------------------------------------------------------------------

int MemTable::currentRow() const
{
    // The new record is not among the rows until it is posted, so this is the place it will take.
    // After append() on 5 rows it is 5, one past the last existing row.
    if (m_state == State::Insert)
        return m_insertAt;
    return m_rows.empty() ? -1 : m_cur;
}

// Called before the cursor moves: a record being edited or added is posted first, and if the post
// is refused the move fails and the record stays open. Moves from within the before-post handler
// are refused, as they would post again.
bool MemTable::checkBrowseMode()
{
    if (m_inBeforePost)
        return fail(QStringLiteral("Table '%1' cannot move while its record is being posted").arg(m_name));
    return m_state == State::Browse || post();
}

bool MemTable::moveTo(int row)
{
    if (!guard() || !requireActive() || !checkBrowseMode())
        return false;
    // Tested after the pending record is posted, because that can add a row; the number given
    // refers to the rows as they are then.
    if (row < 0 || row >= int(m_rows.size()))
        return fail(QStringLiteral("Row %1 is outside table '%2'").arg(row).arg(m_name));
    setCurrent(row, false, false);
    return true;
}

bool MemTable::first()
{
    if (!guard() || !requireActive() || !checkBrowseMode())
        return false;
    setCurrent(0, true, m_rows.empty());
    return true;
}

bool MemTable::last()
{
    if (!guard() || !requireActive() || !checkBrowseMode())
        return false;
    setCurrent(int(m_rows.size()) - 1, m_rows.empty(), true);
    return true;
}

// At the last row only the end flag is set and the cursor stays. With 3 rows, the third call after
// first() leaves the cursor on row 2 and ends a loop that runs until the end flag. Stepping past
// the end still returns true.
bool MemTable::next()
{
    if (!guard() || !requireActive() || !checkBrowseMode())
        return false;
    if (m_cur + 1 < int(m_rows.size()))
        setCurrent(m_cur + 1, false, false);
    else
        m_eof = true;
    return true;
}

bool MemTable::prior()
{
    if (!guard() || !requireActive() || !checkBrowseMode())
        return false;
    if (m_cur > 0)
        setCurrent(m_cur - 1, false, false);
    else
        m_bof = true;
    return true;
}

// All fields must match. For text the options apply, so with PartialKey "ab" finds "abc". For
// other types the key is converted to the field's type, so "5" finds the integer 5, and a key that
// cannot be converted matches no row.
bool MemTable::rowMatches(const Row &row, const QList<int> &fields, const QVariantList &values,
                          LocateOptions options) const
{
    for (int k = 0; k < fields.size(); ++k) {
        const int f = fields.at(k);
        const MemFieldType type = m_fields.at(f).type;
        const QVariant &have = row.values.at(f);
        if (type == MemFieldType::Text) {
            if (isNullValue(values.at(k)) || isNullValue(have)) {
                if (isNullValue(values.at(k)) != isNullValue(have))
                    return false;
                continue;
            }
            const Qt::CaseSensitivity cs =
                (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString want = anyText(values.at(k));
            const QString got = have.toString();
            if ((options & PartialKey) ? !got.startsWith(want, cs) : got.compare(want, cs) != 0)
                return false;
            continue;
        }
        QVariant want;
        if (!convertValue(values.at(k), type, &want) || !sameValue(have, want, type))
            return false;
    }
    return true;
}

// Scans from the top and returns the first match without moving the cursor. It looks at posted
// rows only. An unknown field, an empty field list or unequal list lengths also give -1.
int MemTable::findRow(const QStringList &fieldNames, const QVariantList &values,
                      LocateOptions options) const
{
    if (fieldNames.isEmpty() || fieldNames.size() != values.size())
        return -1;
    QList<int> fields;
    for (const QString &n : fieldNames) {
        const int f = fieldIndex(n);
        if (f < 0)
            return -1;
        fields.append(f);
    }
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (rowMatches(m_rows[r], fields, values, options))
            return r;
    return -1;
}

bool MemTable::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    return locate(QStringList{fieldName}, QVariantList{value}, options);
}

bool MemTable::locate(const QStringList &fieldNames, const QVariantList &values,
                      LocateOptions options)
{
    if (!guard() || !requireActive() || !checkBrowseMode())
        return false;
    for (const QString &n : fieldNames)
        if (!hasField(n))
            return fail(QStringLiteral("Field '%1' not found").arg(n));
    // Searched after checkBrowseMode, so a record just posted can be found. When nothing matches,
    // the cursor stays put and false is returned without setting a message.
    const int row = findRow(fieldNames, values, options);
    if (row < 0)
        return false;
    setCurrent(row, false, false);
    return true;
}

// ---- editing --------------------------------------------------------------------------------

bool MemTable::append()
{
    if (!guard() || !requireActive() || !checkBrowseMode())
        return false;
    m_curBeforeInsert = m_cur;
    m_insertAt = int(m_rows.size());
    m_buffer = QList<QVariant>(m_fields.size());
    // Set before the new-record handler runs, since setValue refuses to write in browse mode.
    m_state = State::Insert;
    fillNewRecord();
    return true;
}

bool MemTable::insert()
{
    if (!guard() || !requireActive() || !checkBrowseMode())
        return false;
    m_curBeforeInsert = m_cur;
    // The new row goes before the current one, which moves down when it is posted. In an empty
    // table it becomes row 0.
    m_insertAt = m_rows.empty() ? 0 : std::max(m_cur, 0);
    m_buffer = QList<QVariant>(m_fields.size());
    m_state = State::Insert;
    fillNewRecord();
    return true;
}

// An exception from the handler is only logged: the record stays open with whatever the handler
// had filled in by then.
void MemTable::fillNewRecord()
{
    if (!m_onNewRecord)
        return;
    try {
        m_onNewRecord(*this);
    } catch (const std::exception &e) {
        qWarning("New-record step of table '%s' failed: %s", qPrintable(m_name), e.what());
    } catch (...) {
        qWarning("New-record step of table '%s' failed", qPrintable(m_name));
    }
}

bool MemTable::edit()
{
    if (!guard() || !requireActive())
        return false;
    // Calling this during an edit or insert succeeds and keeps the buffer, so values already
    // entered are not overwritten.
    if (m_state != State::Browse)
        return true;
    if (m_rows.empty())
        return fail(QStringLiteral("Table '%1' has no record to edit").arg(m_name));
    m_buffer = m_rows[m_cur].values;
    m_state = State::Edit;
    return true;
}

// Runs the before-post handler, moves the buffer into the rows, updates the log and tells the
// observers. If the handler throws, the state and buffer stay as they are, so the record can be
// corrected and posted again.
bool MemTable::post()
{
    if (!guard())
        return false;
    if (m_state == State::Browse)
        return true;

    if (m_inBeforePost)
        return fail(QStringLiteral("Table '%1' is already posting its record").arg(m_name));
    if (m_beforePost) {
        // While set, moves and nested posts are refused, but setValue still works, so the handler
        // can complete the record. It has to be cleared on each way out, or the table would refuse
        // to move from then on.
        m_inBeforePost = true;
        try {
            m_beforePost(*this);
        } catch (const Abort &e) {
            m_inBeforePost = false;
            fail(QString::fromUtf8(e.what()));
            // Only an Abort fills the refusal text, which lets the caller tell a deliberate
            // refusal from a handler that failed.
            m_refusal = m_error;
            return false;
        } catch (const std::exception &e) {
            m_inBeforePost = false;
            return fail(QString::fromUtf8(e.what()));
        } catch (...) {
            m_inBeforePost = false;
            return fail(QStringLiteral("The record of table '%1' was refused").arg(m_name));
        }
        m_inBeforePost = false;
        // The handler may have called cancel(); the buffer is then empty and there is nothing left
        // to post.
        if (m_state == State::Browse)
            return fail(QStringLiteral("The record of table '%1' was cancelled").arg(m_name));
    }

    if (m_state == State::Edit) {
        Row &row = m_rows[m_cur];
        bool differs = false;
        for (int i = 0; i < m_fields.size() && !differs; ++i)
            differs = !sameValue(row.values.at(i), m_buffer.at(i), m_fields.at(i).type);
        if (differs) {
            // The original is saved and a number given only at the first change, so later edits
            // keep the loaded values and the row's place in the log. An inserted row stays
            // inserted, with its newer values.
            if (row.status == RowStatus::Unchanged) {
                row.original = row.values;
                row.status = RowStatus::Modified;
                row.seq = ++m_seq;
            }
            row.values = std::move(m_buffer);
            if (row.status == RowStatus::Modified) {
                // A row edited back to its loaded values leaves the log: a quantity changed from 5
                // to 7 and then to 5 again is unchanged, and nothing is saved for it.
                bool back = true;
                for (int i = 0; i < m_fields.size() && back; ++i)
                    back = sameValue(row.values.at(i), row.original.at(i), m_fields.at(i).type);
                if (back) {
                    row.status = RowStatus::Unchanged;
                    row.original.clear();
                }
            }
        }
        m_buffer.clear();
        m_state = State::Browse;
        if (differs)
            notifyRowChanged(m_cur);
    } else {
        const int at = m_insertAt;
        // Observers hear of the place before the row goes in and again after it is there, so the
        // insertion must stay between the two calls.
        notify([at](MemTableObserver *o) { o->memTableAboutToInsert(at); });
        m_rows.insert(m_rows.begin() + at, Row{std::move(m_buffer), {}, ++m_seq, RowStatus::Inserted});
        m_buffer.clear();
        // Back to browse mode before observers are told, so that value() reads from the rows and
        // not from the emptied buffer.
        m_state = State::Browse;
        m_insertAt = m_curBeforeInsert = -1;
        notify([](MemTableObserver *o) { o->memTableInserted(); });
        m_cur = -2; // make setCurrent report the new row
        setCurrent(at, false, false);
    }

    // The record is already in the table by now, so an exception here is logged and post() still
    // succeeds.
    if (m_afterPost) {
        try {
            m_afterPost(*this);
        } catch (const std::exception &e) {
            qWarning("After-post step of table '%s' failed: %s", qPrintable(m_name), e.what());
        } catch (...) {
            qWarning("After-post step of table '%s' failed", qPrintable(m_name));
        }
    }
    return true;
}

// Throws the buffer away. An unposted new record was never among the rows, so there is no removal
// to report.
bool MemTable::cancel()
{
    if (!guard())
        return false;
    if (m_state == State::Insert) {
        m_cur = m_curBeforeInsert;
        m_insertAt = m_curBeforeInsert = -1;
    }
    m_buffer.clear();
    m_state = State::Browse;
    return true;
}

// Removes the current row and logs what is needed to save the deletion. On an unposted new record
// it simply cancels; an edit in progress is dropped without being posted.
bool MemTable::deleteRecord()
{
    if (!guard() || !requireActive())
        return false;
    if (m_state == State::Insert)
        return cancel();
    m_buffer.clear();
    m_state = State::Browse;
    if (m_rows.empty())
        return fail(QStringLiteral("Table '%1' has no record to delete").arg(m_name));

    const int at = m_cur;
    Row &row = m_rows[at];
    // A modified row is logged with its loaded values, not its edited ones, so that the deletion
    // refers to the record as it was read.
    if (row.status == RowStatus::Modified)
        m_deleted.push_back(DeletedRow{std::move(row.original), ++m_seq});
    else if (row.status == RowStatus::Unchanged)
        m_deleted.push_back(DeletedRow{row.values, ++m_seq});
    // An inserted row that goes again leaves nothing to save.

    notify([at](MemTableObserver *o) { o->memTableAboutToRemove(at); });
    m_rows.erase(m_rows.begin() + at);
    notify([](MemTableObserver *o) { o->memTableRemoved(); });
    // Taken after the erase. Deleting row 2 of 3 rows leaves 2, so the cursor clamps to row 1 and
    // the end flag is set. Deleting an earlier row leaves the cursor on the one that followed, so
    // a forward loop must not call next() after it.
    const bool wasLast = at >= int(m_rows.size());
    // An index no row can have. Deleting row 1 of 5 leaves the index at 1 but with another record
    // there, and without this setCurrent would see no change and tell nobody.
    m_cur = -2;
    setCurrent(at, m_rows.empty(), wasLast);

    if (m_afterDelete) {
        try {
            m_afterDelete(*this);
        } catch (const std::exception &e) {
            qWarning("After-delete step of table '%s' failed: %s", qPrintable(m_name), e.what());
        } catch (...) {
            qWarning("After-delete step of table '%s' failed", qPrintable(m_name));
        }
    }
    return true;
}

// ---- field values ---------------------------------------------------------------------------

const QList<QVariant> *MemTable::currentValues() const
{
    if (m_state != State::Browse)
        return &m_buffer;
    if (m_cur < 0 || m_cur >= int(m_rows.size()))
        return nullptr;
    return &m_rows[m_cur].values;
}

QVariant MemTable::value(int field) const
{
    const QList<QVariant> *values = currentValues();
    if (!values || field < 0 || field >= values->size())
        return {};
    return values->at(field);
}

QVariant MemTable::value(const QString &fieldName) const
{
    return value(fieldIndex(fieldName));
}

QString MemTable::asString(const QString &fieldName) const
{
    const int f = fieldIndex(fieldName);
    return f < 0 ? QString() : valueText(value(f), m_fields.at(f).type);
}

// Null and unreadable text give 0. Fractions are rounded, not cut: the text "12.6" fails as a
// whole number, is read as a double and gives 13.
qint64 MemTable::asLongLong(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    if (isNullValue(v))
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? qRound64(d) : 0;
}

int MemTable::asInt(const QString &fieldName) const
{
    return int(asLongLong(fieldName));
}

double MemTable::asDouble(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    if (isNullValue(v))
        return 0;
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok)
                                                      : v.toDouble(&ok);
    return ok ? d : 0;
}

// A null converts successfully to an empty variant, which reads as false, so null, an unknown
// field and unreadable text all give false.
bool MemTable::asBool(const QString &fieldName) const
{
    const int f = fieldIndex(fieldName);
    QVariant b;
    if (f < 0 || !convertValue(value(f), MemFieldType::Boolean, &b))
        return false;
    return b.toBool();
}

QDate MemTable::asDate(const QString &fieldName) const
{
    QVariant d;
    return convertValue(value(fieldName), MemFieldType::Date, &d) ? d.toDate() : QDate();
}

QDateTime MemTable::asDateTime(const QString &fieldName) const
{
    QVariant d;
    return convertValue(value(fieldName), MemFieldType::DateTime, &d) ? d.toDateTime() : QDateTime();
}

// Writes to the buffer only, never to the rows. The value is converted first, so the buffer holds
// the field's storage kind or null, as sameValue expects; a value that does not fit, such as "12x"
// for a number, leaves the old one in place.
bool MemTable::setValue(int field, const QVariant &value)
{
    if (!guard())
        return false;
    if (field < 0 || field >= m_fields.size())
        return fail(QStringLiteral("Field %1 not found in table '%2'").arg(field).arg(m_name));
    const MemField &f = m_fields.at(field);
    if (m_state == State::Browse)
        return fail(QStringLiteral("Table '%1' is not in edit or insert mode").arg(m_name));
    if (f.readOnly)
        return fail(QStringLiteral("Field '%1' cannot be modified").arg(f.name));
    QVariant converted;
    if (!convertValue(value, f.type, &converted))
        return fail(QStringLiteral("'%1' is not a valid value for field '%2'").arg(anyText(value), f.name));
    m_buffer[field] = converted;
    return true;
}

bool MemTable::setValue(const QString &fieldName, const QVariant &value)
{
    const int f = fieldIndex(fieldName);
    if (f < 0) {
        m_error = QStringLiteral("Field '%1' not found in table '%2'").arg(fieldName, m_name);
        return false;
    }
    return setValue(f, value);
}

// Reads the posted rows, so a row being edited still shows its old values here, while value()
// shows the new ones.
QVariant MemTable::valueAt(int row, int field) const
{
    if (row < 0 || row >= int(m_rows.size()) || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[row].values.at(field);
}

QVariant MemTable::valueAt(int row, const QString &fieldName) const
{
    return valueAt(row, fieldIndex(fieldName));
}

QString MemTable::textAt(int row, int field) const
{
    if (field < 0 || field >= m_fields.size())
        return {};
    return valueText(valueAt(row, field), m_fields.at(field).type);
}

// ---- change log -----------------------------------------------------------------------------

bool MemTable::hasChanges() const
{
    return changeCount() > 0;
}

// Scans all rows on each call. A record still in the buffer does not count until it is posted.
int MemTable::changeCount() const
{
    int n = int(m_deleted.size());
    for (const Row &r : m_rows)
        if (r.status != RowStatus::Unchanged)
            ++n;
    return n;
}

// Lists the log in the order in which rows were first changed, inserted or deleted, not in row
// order: if row 9 is edited before row 2, row 9 comes first. For a deletion, both value lists hold
// the loaded values and the row is left at its default.
QList<MemTable::Change> MemTable::changes() const
{
    std::vector<std::pair<quint64, Change>> log;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const Row &r = m_rows[i];
        if (r.status == RowStatus::Unchanged)
            continue;
        Change c;
        c.row = i;
        c.values = r.values;
        if (r.status == RowStatus::Inserted) {
            c.kind = Change::Inserted;
        } else {
            c.kind = Change::Modified;
            c.original = r.original;
            // Only fields that differ from the loaded values are named, so a save can limit itself
            // to those columns.
            for (int f = 0; f < m_fields.size(); ++f)
                if (!sameValue(r.values.at(f), r.original.at(f), m_fields.at(f).type))
                    c.changedFields.append(m_fields.at(f).name);
        }
        log.emplace_back(r.seq, std::move(c));
    }
    for (const DeletedRow &d : m_deleted) {
        Change c;
        c.kind = Change::Deleted;
        c.values = d.original;
        c.original = d.original;
        log.emplace_back(d.seq, std::move(c));
    }
    // Each number was handed out once by ++m_seq, so no two entries tie and the order is definite.
    std::sort(log.begin(), log.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Change> result;
    result.reserve(qsizetype(log.size()));
    for (auto &entry : log)
        result.append(std::move(entry.second));
    return result;
}

MemTable::RowStatus MemTable::rowStatus(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return RowStatus::Unchanged;
    return m_rows[row].status;
}

// Makes the present values the new baseline and forgets the deletions, without telling observers.
// Call it once the changes have been stored, because afterwards changes() can no longer report
// them.
void MemTable::mergeChangeLog()
{
    for (Row &r : m_rows) {
        r.status = RowStatus::Unchanged;
        r.original.clear();
        r.seq = 0;
    }
    m_deleted.clear();
    m_seq = 0;
}

// ---- screen updates -------------------------------------------------------------------------

void MemTable::disableControls()
{
    if (m_disabled++ == 0) {
        m_resetPending = false;
        m_changedFirst = m_changedLast = -1;
        m_curAtDisable = m_cur;
    }
}

// Only the call matching the first disableControls sends anything, and a surplus call is ignored.
// A pending reset replaces the other messages; otherwise the merged row range goes out before the
// cursor's new place, and the cursor only if it ended elsewhere.
void MemTable::enableControls()
{
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    const auto observers = m_observers;
    if (m_resetPending) {
        m_resetPending = false;
        for (MemTableObserver *o : observers)
            o->memTableReset();
    } else {
        // No row came or went: the rows keep their places, and a view its selection.
        if (m_changedFirst >= 0)
            for (MemTableObserver *o : observers)
                o->memTableRowsChanged(m_changedFirst, m_changedLast);
        if (m_cur != m_curAtDisable)
            for (MemTableObserver *o : observers)
                o->memTableCurrentChanged(m_cur);
    }
    m_changedFirst = m_changedLast = -1;
}

// Null and repeated observers are ignored, so each is told once. The table keeps a bare pointer
// and does not own it, so an observer must detach before it is destroyed.
void MemTable::attachObserver(MemTableObserver *observer)
{
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void MemTable::detachObserver(MemTableObserver *observer)
{
    m_observers.removeAll(observer);
}

// ---- helpers --------------------------------------------------------------------------------

MemFieldType MemTable::typeOfDeclared(const QString &declared, bool *known)
{
    const QString t = declared.trimmed().toUpper();
    auto result = [known](MemFieldType type, bool k = true) {
        if (known)
            *known = k;
        return type;
    };
    if (t.isEmpty())
        return result(MemFieldType::Text, false);
    if (t.contains(QLatin1String("BOOL")) || t == QLatin1String("BIT"))
        return result(MemFieldType::Boolean);
    if (t.contains(QLatin1String("INT")))
        return result(MemFieldType::Integer);
    if (t.contains(QLatin1String("TIMESTAMP")))
        return result(MemFieldType::Timestamp);
    if (t.contains(QLatin1String("DATETIME")))
        return result(MemFieldType::DateTime);
    if (t.contains(QLatin1String("DATE")))
        return result(MemFieldType::Date);
    for (const char *word : {"CHAR", "CLOB", "TEXT", "MEMO", "STRING", "GUID"})
        if (t.contains(QLatin1String(word)))
            return result(MemFieldType::Text);
    for (const char *word : {"BLOB", "BINARY", "IMAGE", "BYTEA"})
        if (t.contains(QLatin1String(word)))
            return result(MemFieldType::Blob);
    for (const char *word : {"REAL", "FLOA", "DOUB"})
        if (t.contains(QLatin1String(word)))
            return result(MemFieldType::Double);
    for (const char *word : {"DEC", "NUMERIC", "MONEY", "CURRENCY"})
        if (t.contains(QLatin1String(word)))
            return result(MemFieldType::Currency);
    return result(MemFieldType::Text, false);
}

// Returns false when the value does not fit, and then leaves *out untouched. Null fits all types,
// and blank text becomes null for all but text fields, so clearing an input box clears a number or
// a date.
bool MemTable::convertValue(const QVariant &in, MemFieldType type, QVariant *out)
{
    if (isNullValue(in)) {
        *out = QVariant();
        return true;
    }
    const int id = in.typeId();
    const bool isText = id == QMetaType::QString;
    const QString text = isText ? in.toString().trimmed() : QString();
    if (isText && text.isEmpty() && type != MemFieldType::Text) {
        *out = QVariant();
        return true;
    }
    bool ok = false;
    switch (type) {
    case MemFieldType::Integer: {
        if (id == QMetaType::Double || id == QMetaType::Float) {
            // The limit lies just under the largest 64-bit integer, about 9.22e18, so rounding
            // cannot overflow; infinities and NaN are refused as well. A double of 2.6 becomes 3.
            const double d = in.toDouble();
            if (!qIsFinite(d) || std::fabs(d) > 9.2e18)
                return false;
            *out = QVariant(qint64(qRound64(d)));
            return true;
        }
        if (id == QMetaType::Bool) {
            *out = QVariant(qint64(in.toBool() ? 1 : 0));
            return true;
        }
        if (isIntegerType(id)) {
            *out = QVariant(in.toLongLong());
            return true;
        }
        // Text has to be a whole number here: "12" is accepted, while "2.6" is refused rather than
        // rounded.
        const qint64 n = (isText ? text : anyText(in)).toLongLong(&ok);
        if (!ok)
            return false;
        *out = QVariant(n);
        return true;
    }
    case MemFieldType::Double:
    case MemFieldType::Currency: {
        if (id == QMetaType::Bool) {
            *out = QVariant(in.toBool() ? 1.0 : 0.0);
            return true;
        }
        if (isNumberType(id)) {
            *out = QVariant(in.toDouble());
            return true;
        }
        const double d = (isText ? text : anyText(in)).toDouble(&ok);
        if (!ok)
            return false;
        *out = QVariant(d);
        return true;
    }
    case MemFieldType::Text:
        *out = QVariant(anyText(in));
        return true;
    case MemFieldType::Date: {
        QDate d;
        if (id == QMetaType::QDate)
            d = in.toDate();
        else if (id == QMetaType::QDateTime)
            d = in.toDateTime().date();
        else if (isText)
            d = parseDate(text);
        if (!d.isValid())
            return false;
        *out = QVariant(d);
        return true;
    }
    case MemFieldType::DateTime:
    case MemFieldType::Timestamp: {
        QDateTime t;
        if (id == QMetaType::QDateTime)
            t = in.toDateTime();
        else if (id == QMetaType::QDate)
            t = in.toDate().startOfDay();
        else if (isText)
            t = parseDateTime(text);
        if (!t.isValid())
            return false;
        *out = QVariant(t);
        return true;
    }
    case MemFieldType::Boolean: {
        if (id == QMetaType::Bool) {
            *out = in;
            return true;
        }
        if (isNumberType(id)) {
            *out = QVariant(in.toDouble() != 0);
            return true;
        }
        // The words match the True and False that anyText and valueText write, in any case, so
        // such text reads back as the same flag. Other words, such as "yes", are refused.
        const QString t = (isText ? text : anyText(in)).toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            *out = QVariant(true);
        else if (t == QLatin1String("false") || t == QLatin1String("0"))
            *out = QVariant(false);
        else
            return false;
        return true;
    }
    case MemFieldType::Blob:
        if (id == QMetaType::QByteArray)
            *out = in;
        else
            *out = QVariant(anyText(in).toUtf8());
        return true;
    }
    return false;
}

// Display text by field type, with null as an empty text. Seconds are the finest part shown, so
// milliseconds kept in a date and time do not appear.
QString MemTable::valueText(const QVariant &value, MemFieldType type)
{
    if (isNullValue(value))
        return QString();
    switch (type) {
    case MemFieldType::Integer:
        return QString::number(value.toLongLong());
    case MemFieldType::Double:
    case MemFieldType::Currency:
        return GeneralNumberForm(value.toDouble());
    case MemFieldType::Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case MemFieldType::DateTime:
    case MemFieldType::Timestamp:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case MemFieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case MemFieldType::Blob:
        return QString::fromUtf8(value.toByteArray());
    case MemFieldType::Text:
        break;
    }
    return anyText(value);
}

// Acts on the whole process, not on one table, and does nothing without glibc. Memory freed after
// one load stays ready for the next instead of being returned and requested again; the price is
// that the process may hold on to up to 512 MB of free heap.
void KeepFreedHeapForLoads()
{
#if defined(__GLIBC__)
    // Fixed thresholds: blocks up to the largest the allocator allows come from the heap, and
    // the heap's free top goes back to the system only past half a gigabyte.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
}
