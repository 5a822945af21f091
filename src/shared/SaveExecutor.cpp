#include "shared/SaveExecutor.h"

#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/OperationLog.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"
#include "shared/UserAbort.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace {

// A request that cannot be run as it stands: nothing is started, the reason is logged.
struct BadRequest {
    QString reason;
};

struct LineTable {
    QString name;
    // Entries in running-number order; an empty list stands for a missing entry.
    QList<QStringList> deletes, inserts, edits;
};

struct Request {
    int modalFlag = 0;
    int billFlag = 0;
    int updateFlag = 0;
    QString table, fields, content, keyColumn, billCode, checkCondition;
    int key = 0;
    int rule = 0;
    bool billCodeShown = false;
    QList<LineTable> lines;
};

QString requiredText(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        throw BadRequest{QStringLiteral("save request: key \"%1\" missing or not a text").arg(key)};
    return v.toString();
}

int requiredNumber(const QJsonObject &o, const QString &key, int minimum = std::numeric_limits<int>::min())
{
    const QString text = requiredText(o, key);
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < minimum)
        throw BadRequest{QStringLiteral("save request: \"%1\" is not a number: %2").arg(key, text)};
    return n;
}

void requireIdentifier(const QString &name, const QString &what)
{
    if (!IsSqlIdentifier(name))
        throw BadRequest{QStringLiteral("save request: %1 is not a plain name: %2").arg(what, name)};
}

// The texts of row entry key; an empty list when the entry is missing (it is skipped).
QStringList rowEntry(const QJsonObject &o, const QString &key, int needed)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray() || v.toArray().size() < needed)
        throw BadRequest{QStringLiteral("save request: row \"%1\" is malformed").arg(key)};
    QStringList texts;
    for (const QJsonValue &t : v.toArray()) {
        if (!t.isString())
            throw BadRequest{QStringLiteral("save request: row \"%1\" is malformed").arg(key)};
        texts.append(t.toString());
    }
    return texts;
}

// Refuses counts of row entries (over all line tables) beyond the entries of that kind held.
void requireEntries(const QJsonObject &o, const QString &prefix, qint64 counted)
{
    qint64 held = 0;
    for (auto it = o.begin(); it != o.end() && held < counted; ++it) {
        const QString key = it.key();
        if (key.size() > prefix.size() && key.startsWith(prefix)
            && std::all_of(key.begin() + prefix.size(), key.end(),
                           [](QChar c) { return c >= u'0' && c <= u'9'; }))
            ++held;
    }
    if (held < counted)
        throw BadRequest{QStringLiteral("save request: %1 \"%2\" rows counted, %3 held")
                             .arg(counted).arg(prefix).arg(held)};
}

// Reads every key before anything is started.
Request parse(const QJsonObject &o)
{
    Request r;
    r.modalFlag = requiredNumber(o, SaveKey::ModalFlag);
    r.billFlag = requiredNumber(o, SaveKey::BillFlag);
    r.updateFlag = requiredNumber(o, SaveKey::UpdateFlag);
    r.table = requiredText(o, SaveKey::Table).trimmed();
    r.fields = requiredText(o, SaveKey::Fields);
    r.content = requiredText(o, SaveKey::Content);
    r.keyColumn = requiredText(o, SaveKey::KeyColumn).trimmed();
    r.key = requiredNumber(o, SaveKey::Key);
    r.billCode = requiredText(o, SaveKey::BillCode);
    r.rule = requiredNumber(o, SaveKey::Rule);
    r.checkCondition = requiredText(o, SaveKey::CheckCondition);
    r.billCodeShown = o.value(SaveKey::BillCodeShown).toString() == QLatin1String("1");
    const int tables = requiredNumber(o, SaveKey::DetailTableCount, 0);

    const bool writesMaster = r.updateFlag == SaveUpdate::Insert || r.updateFlag == SaveUpdate::Update;
    if (writesMaster || !r.table.isEmpty()) {
        requireIdentifier(r.table, QStringLiteral("master table"));
        requireIdentifier(r.keyColumn, QStringLiteral("master key"));
    }
    if (!r.keyColumn.isEmpty())
        requireIdentifier(r.keyColumn, QStringLiteral("master key"));

    // Every count is read and weighed against the entries held before any loop runs, so a
    // count beyond them is refused at once instead of being looped through.
    struct Counts {
        QString name;
        int deletes, inserts, edits;
    };
    QList<Counts> counts;
    qint64 allDeletes = 0, allInserts = 0, allEdits = 0;
    for (int n = 0; n < tables; ++n) {
        const QString suffix = QString::number(n);
        Counts c{requiredText(o, SaveKey::DetailTable + suffix).trimmed(),
                 requiredNumber(o, SaveKey::DeleteCount + suffix, 0),
                 requiredNumber(o, SaveKey::InsertCount + suffix, 0),
                 requiredNumber(o, SaveKey::EditCount + suffix, 0)};
        requireIdentifier(c.name, QStringLiteral("line table"));
        allDeletes += c.deletes;
        allInserts += c.inserts;
        allEdits += c.edits;
        counts.append(c);
    }
    requireEntries(o, SaveKey::DeleteData, allDeletes);
    requireEntries(o, SaveKey::InsertData, allInserts);
    requireEntries(o, SaveKey::EditData, allEdits);

    int insertIndex = 0, editIndex = 0, deleteIndex = 0;
    for (const Counts &c : std::as_const(counts)) {
        LineTable t;
        t.name = c.name;
        for (int i = 0; i < c.deletes; ++i)
            t.deletes.append(rowEntry(o, SaveKey::DeleteData + QString::number(deleteIndex++), 1));
        for (int i = 0; i < c.inserts; ++i) {
            QStringList row = rowEntry(o, SaveKey::InsertData + QString::number(insertIndex++), 5);
            if (!row.isEmpty())
                requireIdentifier(row.at(4).trimmed(), QStringLiteral("line key"));
            t.inserts.append(row);
        }
        for (int i = 0; i < c.edits; ++i)
            t.edits.append(rowEntry(o, SaveKey::EditData + QString::number(editIndex++), 4));
        r.lines.append(t);
    }
    return r;
}

// Splits a value list at the commas outside quoted texts.
QStringList splitValues(const QString &values)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    int depth = 0;
    for (const QChar ch : values) {
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('('))
            ++depth;
        else if (!quoted && ch == QLatin1Char(')'))
            --depth;
        if (ch == QLatin1Char(',') && !quoted && depth == 0) {
            parts.append(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    parts.append(current);
    return parts;
}

// A new line names its master by the key the executor appends; a copy of that column in
// the line's own fields (a line copied from another document) would win over it, so it is
// taken out.
void dropColumn(QString &columns, QString &values, const QString &column)
{
    if (column.isEmpty() || !columns.contains(column, Qt::CaseInsensitive))
        return;
    QStringList names = columns.split(QLatin1Char(','));
    QStringList items = splitValues(values);
    if (names.size() != items.size())
        return;
    for (int i = names.size() - 1; i >= 0; --i) {
        if (names.at(i).trimmed().compare(column, Qt::CaseInsensitive) == 0) {
            names.removeAt(i);
            items.removeAt(i);
        }
    }
    columns = names.join(QLatin1Char(','));
    values = items.join(QLatin1Char(','));
}

QString withComma(const QString &list)
{
    return list.trimmed().isEmpty() ? QString() : list + QLatin1Char(',');
}

qlonglong count(DbConnection &c, const QString &sql)
{
    return c.scalar(sql).toLongLong();
}

QString duplicateText(int billFlag)
{
    if (billFlag == SaveBillFlag::Product)
        return ProductCodeTakenText;
    if (billFlag == SaveBillFlag::Staff)
        return StaffCodeTakenText;
    return SaveFailedText;
}

class Executor
{
public:
    // billCode starts as the number sent and ends as the number stored; message receives the
    // refusal chosen before a UserAbort.
    Executor(const Request &r, DbConnection &c, QString &billCode, QString &message)
        : r(r), c(c), key(r.key), billCode(billCode), message(message)
    {
    }

    void run()
    {
        const bool document = r.modalFlag != SaveModal::Record;
        const QString numberColumn = document ? QStringLiteral("billcode") : QStringLiteral("tablecode");
        QString log;

        if (document && r.updateFlag != SaveUpdate::Insert && !r.table.isEmpty())
            requirePendingDocument();

        if (r.updateFlag == SaveUpdate::Insert) {
            if (!document)
                testRecordDuplicate();
            bool drawn = false;
            if (billCode.isEmpty()) {
                billCode = DrawBillCode(r.rule, c);
                drawn = true;
                // The typed-code test could not see a number drawn only now; one a record
                // already holds (typed by hand or imported) must not be stored twice.
                if (!document
                    && count(c, "select count(" + r.keyColumn + ") as iCnt from " + r.table
                                    + " where tablecode=" + SqlQuoted(billCode)) > 0)
                    refuse(duplicateText(r.billFlag));
            }
            if (document && numberTaken(QString())) {
                if (!r.billCodeShown || drawn)
                    refuse(BillCodeTakenText);
                // The number shown when the document was opened went to another one meanwhile.
                billCode = DrawBillCode(r.rule, c);
                if (numberTaken(QString()))
                    refuse(BillCodeTakenText);
            }
            key = NextTableKey(r.table, c);
            c.exec("insert into " + r.table + "(" + withComma(r.fields) + numberColumn + ","
                   + r.keyColumn + ")values(" + withComma(r.content) + SqlQuoted(billCode) + ","
                   + QString::number(key) + ")");
            log = QStringLiteral("【新增】单据、");
        } else if (r.updateFlag == SaveUpdate::Update) {
            if (!document)
                testRecordDuplicate();
            else if (!billCode.isEmpty() && billCode != storedBillCode
                     && numberTaken(" and " + r.keyColumn + "<>" + QString::number(key)))
                refuse(BillCodeTakenText);
            c.exec("update " + r.table + " set " + r.content + " where " + r.keyColumn + "="
                   + QString::number(key));
            requireRowWritten(document);
            log = r.billFlag == SaveBillFlag::Settings ? QStringLiteral("【修改】系统设置、")
                                                       : QStringLiteral("【修改】主单据、");
        }

        bool deleted = false, inserted = false, edited = false;
        for (const LineTable &t : r.lines) {
            for (const QStringList &row : t.deletes) {
                if (row.isEmpty())
                    continue;
                c.exec("delete from " + t.name + " where " + row.at(0));
                requireRowWritten(document);
                deleted = true;
            }
            if (insertLines(t))
                inserted = true;
            for (const QStringList &row : t.edits) {
                if (row.isEmpty() || row.at(0).trimmed().isEmpty())
                    continue;
                c.exec("update " + t.name + " set " + row.at(0) + " where " + row.at(3));
                requireRowWritten(document);
                edited = true;
            }
        }

        if (!document)
            return;
        if (r.updateFlag != SaveUpdate::Insert) {
            if (deleted)
                log += QStringLiteral("【删除】明细、");
            if (inserted)
                log += QStringLiteral("【新增】明细、");
            if (edited)
                log += r.billFlag == SaveBillFlag::Settings ? QStringLiteral("【修改】系统设置、编号设置、")
                                                            : QStringLiteral("【修改】明细、");
        }
        if (log.isEmpty())
            return;
        log.chop(1);
        InsertOperationLog(c, log, billCode, key, r.billFlag);
    }

    int savedKey() const { return key; }

private:
    [[noreturn]] void refuse(const QString &text)
    {
        message = text;
        throw UserAbort();   // rolls back, logs nothing
    }

    // The new lines of a table, each with the master key and a key of its own (drawn for all
    // of them at once). Consecutive lines with the same columns go in one statement.
    bool insertLines(const LineTable &t)
    {
        struct Pending {
            QString columns;   // ends with the master key and line key columns
            QString values;    // ends with the master key
        };
        QList<Pending> rows;
        for (const QStringList &row : t.inserts) {
            if (row.isEmpty())
                continue;
            QString columns = row.at(0), values = row.at(1);
            dropColumn(columns, values, r.keyColumn);
            if (!r.keyColumn.isEmpty()) {
                columns = withComma(columns) + r.keyColumn;
                values = withComma(values) + QString::number(key);
            }
            rows.append({withComma(columns) + row.at(4).trimmed(), withComma(values)});
        }
        if (rows.isEmpty())
            return false;
        int lineKey = NextTableKeys(t.name, int(rows.size()), c);
        constexpr int MaxRowsPerStatement = 100;
        for (qsizetype i = 0; i < rows.size();) {
            QString sql = "insert into " + t.name + "(" + rows.at(i).columns + ")values";
            qsizetype j = i;
            for (; j < rows.size() && j - i < MaxRowsPerStatement && rows.at(j).columns == rows.at(i).columns; ++j)
                sql += (j > i ? ",(" : "(") + rows.at(j).values + QString::number(lineKey++) + ")";
            c.exec(sql);
            i = j;
        }
        return true;
    }

    // A row another operator deleted meanwhile: nothing was written, so the save must not
    // be reported as done.
    void requireRowWritten(bool document)
    {
        if (c.scalar(QStringLiteral("select changes()")).toLongLong() == 0)
            refuse(document ? BillStateChangedText : RecordMissingText);
    }

    void testRecordDuplicate()
    {
        // No condition, no test: counting every row would refuse every save.
        if (r.checkCondition.trimmed().isEmpty())
            return;
        if (count(c, "select count(" + r.keyColumn + ") as iCnt from " + r.table
                         + SqlWhere(r.checkCondition)) > 0)
            refuse(duplicateText(r.billFlag));
    }

    // The document must still exist and, where it has a state, still be pending.
    void requirePendingDocument()
    {
        QSqlQuery q = c.select("select * from " + r.table + " where " + r.keyColumn + "="
                               + QString::number(key));
        if (!q.next())
            refuse(BillStateChangedText);
        const QSqlRecord rec = q.record();
        const int state = rec.indexOf(QStringLiteral("billstate"));
        if (state >= 0 && q.value(state).toInt() != 0)
            refuse(BillStateChangedText);
        const int code = rec.indexOf(QStringLiteral("billcode"));
        if (code >= 0)
            storedBillCode = q.value(code).toString();
        q.finish();
    }

    bool numberTaken(const QString &extraCondition)
    {
        return count(c, "select count(*) from " + r.table + " where billcode=" + SqlQuoted(billCode)
                            + extraCondition) > 0;
    }

    const Request &r;
    DbConnection &c;
    int key = 0;
    QString &billCode;
    QString &message;
    QString storedBillCode;
};

} // namespace

QJsonObject ExecuteSaveRequest(const QJsonObject &request)
{
    SaveReply reply;
    reply.billCode = request.value(SaveKey::BillCode).toString();

    Request r;
    try {
        r = parse(request);
    } catch (const BadRequest &bad) {
        WriteErrorLog(ErrorCode::SaveRequest, bad.reason);
        reply.msg = SaveFailedText;
        return reply.toJson();
    }

    // The number sent or drawn so far stays in the reply after a failure, as the sender
    // may show it; a refusal's message is chosen before the abort.
    QString number = r.billCode;
    QString refusal;
    try {
        DbConnection c(DataConnDefName);
        c.begin();
        Executor e(r, c, number, refusal);
        e.run();
        c.commit();
        reply.key = e.savedKey();
        reply.billCode = number;
        return reply.toJson();
    } catch (const UserAbort &) {
        reply.msg = refusal;
    } catch (const DbError &error) {
        WriteErrorLog(ErrorCode::SaveRequest, error.logText());
    } catch (const std::exception &error) {
        WriteErrorLog(ErrorCode::SaveRequest, QString::fromUtf8(error.what()));
    }
    // The connection has rolled back on leaving its scope.
    if (reply.msg.isEmpty())
        reply.msg = SaveFailedText;
    reply.key = 0;
    reply.billCode = number;
    return reply.toJson();
}

SaveReply ExecuteSaveRequest(const SaveRequest &request)
{
    return SaveReply::fromJson(ExecuteSaveRequest(request.json()));
}
