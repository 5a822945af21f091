// Data access for every window: paged selects into memory tables, table keys, record and
// document numbers, and the single-table writes. Each routine that is not handed a
// connection opens its own under DataConnDefName and closes it before it returns, so it
// may run on any thread.
//
// SQL pieces (tables, joins, field lists, conditions, value lists) are composed by the
// callers as text; every text the operator typed must already be escaped (EscapeSqlText,
// SqlQuoted) before it reaches these routines.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

class DbConnection;
class MemTable;

// ---- Messages ---------------------------------------------------------------------------
inline const QString SaveFailedText = QStringLiteral("保存失败！");
inline const QString DeleteFailedText = QStringLiteral("删除失败！");
inline const QString DuplicateSuffixText = QStringLiteral("重复！");
inline const QString RecordMissingText = QStringLiteral("保存失败！该资料不存在！");
inline const QString RecordExistsText = QStringLiteral("保存失败！该资料已存在！");
inline const QString StyleMissingText = QStringLiteral("保存失败！该样式不存在！");
inline const QString StyleNameTakenText = QStringLiteral("保存失败！样式名称重复！");
inline const QString CompanyInSalesText = QStringLiteral("该客户/外协已被业务单据引用，不能删除！");
inline const QString CompanyInOutsourcingText = QStringLiteral("该客户/外协已被外协单据引用，不能删除！");
inline const QString CompanyInChargesText = QStringLiteral("该客户/外协已被收付款单据引用，不能删除！");

// ---- Paged select -----------------------------------------------------------------------

// Modes of LoadPagedData.
namespace PagedMode {
inline constexpr int AllRowsCounted = 0;   // every row; TotalRows = rows, PageCount 1 (0 when none)
inline constexpr int AllRows = -1;         // every row, no count
inline constexpr int OnePage = 1;          // one page of PageSize rows, cut by the key
inline constexpr int Aggregate = 2;        // no order clause (sums, counts)
} // namespace PagedMode

// What one call found. pageCount and totalRows are this call's own; the program-wide
// PageCount and TotalRows receive the same values (the last call's, whichever window ran it).
struct PagedResult {
    bool ok = false;        // false: the target was left closed and an "A_10000" record written
    int pageCount = 0;
    int totalRows = 0;
};

// One select into a memory table. mode: see PagedMode (any other value fails). from: table
// or join; fields: select list; order: order clause without "order by" (not used by mode 2).
// Mode 1 only: descending (the order runs from high keys to low), key (the unique key column
// the order is made of), page (from 1; a page beyond the last gives the last row of the
// order). condition: where condition without "where"; empty means every row.
// A page holds PageSize rows (30 when PageSize is 0 or less).
PagedResult LoadPagedData(MemTable *target, int mode, const QString &from, const QString &fields,
                          const QString &order, bool descending, const QString &key, int page,
                          const QString &condition);

// The statements LoadPagedData runs, for the benchmark's raw comparison and for tests.
struct PagedStatements {
    QString count;   // mode 1 only: the row count
    QString page;    // the select itself
};
// Mode 1 cuts the page by the key of its first row, found by a sub-select that walks the
// keys from whichever end of the order is nearer; pass the count's result as totalRows.
PagedStatements BuildPagedStatements(int mode, const QString &from, const QString &fields,
                                     const QString &order, bool descending, const QString &key,
                                     int page, const QString &condition, int pageSize,
                                     int totalRows);
// PageSize, or 30 when it is 0 or less.
int EffectivePageSize();

// ---- Table keys and numbers -------------------------------------------------------------

// The next key of a table, drawn in one statement on the caller's connection (and so in
// its transaction): the key row is created at 1 or raised by one. Throws DbError; it never
// answers 0 or a key it answered before.
int NextTableKey(const QString &table, DbConnection &connection);
// The same on a connection and transaction of its own.
int NextTableKey(const QString &table);
// `count` (1 or more) consecutive keys of a table in one statement on the caller's
// connection; answers the first of them. Throws DbError.
int NextTableKeys(const QString &table, int count, DbConnection &connection);
// Takes back the last key drawn on the caller's transaction, key, when its row was not
// written: the counter goes back by one (a counter NextTableKey created goes). Throws DbError
// when the counter is no longer at key.
void ReturnTableKey(const QString &table, int key, DbConnection &connection);
// Keys of one table drawn row after row inside one transaction of the caller's (a batch of an
// import), as NextTableKey draws them: the counter is read at the first draw and written once,
// by flush() before the commit. The transaction holds the write lock from its start
// (DbConnection::begin), so no other writer draws meanwhile. Only where nothing else draws the
// table's keys in that transaction and no trigger watches the counter; forget() when the
// transaction ends.
class TableKeyDraws
{
public:
    explicit TableKeyDraws(const QString &table) : m_table(table) {}
    // Throws DbError.
    int draw(DbConnection &connection);
    // The key drawn last, whose row was not written: drawn again next.
    void giveBack(int key);
    // Writes the counter when keys were drawn since it was read or written. Throws DbError.
    void flush(DbConnection &connection);
    void forget() { m_stored.reset(); }

private:
    QString m_table;
    std::optional<qlonglong> m_stored;   // the counter as the database holds it
    qlonglong m_last = 0;                // the key drawn last
};

// The next number of numbering rule `rule` (1 to 8 of "xt_billconfig"), read on the
// caller's connection; nothing is written. Empty text on any failure.
QString GenerateBillCode(int rule, DbConnection &connection);
// The same for a save: throws DbError instead of answering an empty number.
QString DrawBillCode(int rule, DbConnection &connection);

// How a rule's next number is found on a day: what DrawBillCode reads of the rule and the
// department marks, and the query it builds from them.
struct BillCodePlan {
    int rule = 0;
    QDate day;
    QString department;
    QString prefix;
    int width = 0;
    QString sql;     // the greatest running number stored
    QString lastRowSql;   // the same of the row the connection inserted last alone
    QString where;   // the rows of the rule's kind
};
// For the day given (null: today). Throws DbError.
BillCodePlan PlanBillCode(int rule, DbConnection &connection, const QDate &day = {});
// The next number by the plan: the greatest stored running number read afresh.
QString DrawBillCode(const BillCodePlan &plan, DbConnection &connection);

// Numbers of one rule drawn row after row inside one transaction of the caller's (a batch of
// an import): the rule is read and its query built once, and the greatest stored number read
// again only when a row was written that could change it. The caller tells of every row it
// writes to the rule's table in the transaction: stored() for a row that insert wrote alone
// (no trigger wrote with it), written() for anything else; forget() when the transaction
// ends, since others may write after it.
class BillCodeDraws
{
public:
    explicit BillCodeDraws(int rule) : m_rule(rule) {}
    // As DrawBillCode answers it now; throws DbError.
    QString draw(DbConnection &connection);
    // The day of the draws to come, for a caller that reads the clock itself; until set,
    // each draw reads it.
    void setDay(const QDate &day) { m_day = day; }
    // The row the connection inserted last: its own code, or an empty text for the number
    // drawn last.
    void stored(DbConnection &connection, const QString &code) noexcept;
    // The number drawn last was stored on a row the caller knows to be of the rule's kind.
    void drawnStored();
    void written() { m_known = false; }
    void forget()
    {
        m_plan.reset();
        m_known = false;
    }

private:
    int m_rule;
    QDate m_day;
    std::optional<BillCodePlan> m_plan;
    bool m_known = false;       // m_greatest is the greatest stored running number
    qlonglong m_greatest = 0;
    QString m_drawn;            // the number draw() answered last, until stored
};
// The number a new document shows, on a connection of its own; reserves nothing. Empty
// text on any failure.
QString NewBillCode(int rule);

// The rule's part of a number before the running number: mark, separator, the date part of
// the layout codeType (its pieces joined by the separator when dateSeparator is set), then
// the separator again; mark and separator alone for a layout without a date ("自定义" or
// any other text).
QString BillCodePrefix(const QString &mark, const QString &codeType, const QString &separator,
                       bool dateSeparator, const QDate &day);

// The value of the run of decimal digits at the end of the last `width` characters of the
// text (width as decimal text); 0 when the text is shorter than the width or ends in no digit.
int TrailingNumber(const QString &text, const QString &width);
// The template with its last characters replaced by the number's digits.
QString ZeroPadNumber(const QString &templateText, int number);

// ---- Single-table writes ----------------------------------------------------------------
// Each runs in one transaction of its own (BEGIN IMMEDIATE, tests included) and answers an
// empty text on success or the message for the operator; a technical failure answers
// "保存失败！" or "删除失败！" and writes an error-log record ("A_10001" to "A_10003").

// Inserts one row after the duplicate test (rows meeting duplicateCondition; empty counts
// every row), with the next key of the table and, when numbering > 0, the next number of
// the rule appended to the values (columns must then end with the number column). With
// reload > 0 the new row is read into reloadTarget (reloadFrom / reloadFields, all rows
// counted). newKey, when given, receives the key of the inserted row (0 when none).
QString InsertRecord(int reload, MemTable *reloadTarget, const QString &table,
                     const QString &columns, const QString &values,
                     const QString &duplicateCondition, const QString &duplicateLabel,
                     const QString &key, int numbering, int rule, const QString &reloadFrom,
                     const QString &reloadFields, int *newKey = nullptr);

// The same insert, without the reload, on the caller's connection: in a transaction of its
// own, or, when the caller holds one open (a batch of an import), inside it, so that a
// refused or failed row leaves nothing of itself (in a savepoint where triggers may write with
// it, else by taking its key back). A failure the database answers by ending the caller's
// whole transaction, or one whose row cannot be taken back, leaves the connection outside it
// (inTransaction()).
QString InsertRecord(DbConnection &connection, const QString &table, const QString &columns,
                     const QString &values, const QString &duplicateCondition,
                     const QString &duplicateLabel, const QString &key, int numbering, int rule,
                     int *newKey = nullptr);

// The same insert with its values bound: values is the value list's SQL with a "?" for each
// of boundValues, duplicateCondition one with a "?" for each of duplicateValues. The texts of
// the statements then stay the same from row to row, so that a connection with its statement
// cache on prepares them once for a run of rows.
struct RecordInsert {
    QString table;
    QString columns;
    QString values;
    QVariantList boundValues;
    QString duplicateCondition;
    QVariantList duplicateValues;
    QString duplicateLabel;
    QString key;
    int numbering = 0;
    int rule = 0;
    // For rows inside the caller's transaction, what it found out once in that transaction:
    // its draws of the rule (null: drawn afresh), its draws of the table's keys (null: each
    // drawn by NextTableKey; not used where a trigger fires) and InsertFiresTriggers (unset:
    // asked per row).
    BillCodeDraws *draws = nullptr;
    TableKeyDraws *keys = nullptr;
    std::optional<bool> firesTriggers;
};
QString InsertRecord(DbConnection &connection, const RecordInsert &row, int *newKey = nullptr);
// Whether a trigger fires with an insert into the table: one of its own or of the key
// counter. Throws DbError.
bool InsertFiresTriggers(const QString &table, DbConnection &connection);

// Updates rows: at least one row must meet existenceCondition and none duplicateCondition
// (empty conditions count every row); updateCondition is the where of the update (empty:
// every row) and of the reload.
QString UpdateRecord(int reload, MemTable *reloadTarget, const QString &table,
                     const QString &setList, const QString &existenceCondition,
                     const QString &duplicateCondition, const QString &updateCondition,
                     const QString &reloadFrom, const QString &key, const QString &reloadFields);

// Deletes the rows meeting the condition (empty: every row). A customer or supplier
// ("aa_company") that a sales order, outsourcing order or charge names is refused; that test
// needs a condition, so an empty one is refused with "删除失败！".
QString DeleteRecord(const QString &table, const QString &condition);
