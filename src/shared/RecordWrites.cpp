// Single-table writes: one connection, one BEGIN IMMEDIATE transaction each, with the
// duplicate, existence and reference tests inside it so that two writers cannot both pass.
#include "shared/DataAccess.h"

#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shared/UserAbort.h"

namespace {

qlonglong countRows(DbConnection &c, const QString &key, const QString &table, const QString &condition,
                    const QVariantList &values = {})
{
    return c.scalar("select count(" + key + ") as iCnt from " + table + SqlWhere(condition), values)
        .toLongLong();
}

bool isTable(const QString &table, const char *name)
{
    return table.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

bool InsertFiresTriggers(const QString &table, DbConnection &c)
{
    return c.scalar(QStringLiteral("select count(*) from sqlite_master where type='trigger' and "
                                   "(tbl_name=? collate nocase or tbl_name='xt_tablekey' collate nocase)"),
                    {table})
               .toLongLong()
           > 0;
}

QString InsertRecord(DbConnection &c, const RecordInsert &row, int *newKey)
{
    if (newKey)
        *newKey = 0;
    int drawnKey = 0;
    // Inside the caller's transaction (a batch) a refused or failed row leaves nothing of
    // itself and the batch goes on. The database undoes a failed insert statement whole, and
    // without a trigger on the table or the key counter nothing else runs with it: then the
    // row's only other write, the raised key counter, is taken back by hand (or its key given
    // back to the caller's key draws). With triggers the row runs in a savepoint, which copies
    // every page the row touches.
    const bool nested = c.inTransaction();
    bool savepoint = false, keyDrawn = false;
    TableKeyDraws *keys = nullptr;   // set once known that no savepoint is needed
    const auto undo = [&] {
        if (!nested) {
            c.rollback();
            return;
        }
        try {
            if (savepoint) {
                c.exec(QStringLiteral("ROLLBACK TO insert_record"));
                c.exec(QStringLiteral("RELEASE insert_record"));
            } else if (keyDrawn && keys) {
                keys->giveBack(drawnKey);
            } else if (keyDrawn && c.inTransaction()) {
                // Outside the transaction (the database ended it) there is nothing to take back.
                ReturnTableKey(row.table, drawnKey, c);
            }
        } catch (const DbError &e) {
            // The row could not be taken back: its whole batch goes, which the caller sees.
            WriteErrorLog(ErrorCode::Insert, e.logText());
            c.rollback();
        }
    };
    try {
        if (!nested)
            c.begin();
        else if (row.firesTriggers ? *row.firesTriggers : InsertFiresTriggers(row.table, c)) {
            c.exec(QStringLiteral("SAVEPOINT insert_record"));
            savepoint = true;
        }
        if (countRows(c, row.key, row.table, row.duplicateCondition, row.duplicateValues) >= 1) {
            undo();
            return row.duplicateLabel + DuplicateSuffixText;
        }
        // The number and the key are bound, so that the statements' texts stay the same from
        // row to row when the values are bound too.
        QVariantList values = row.boundValues;
        QString marks;
        if (row.numbering > 0) {
            // A drawn number may already be held (typed by hand, or stored under the other
            // role of a shared table): it is refused like a typed one.
            const QString number = row.draws ? row.draws->draw(c) : DrawBillCode(row.rule, c);
            const QString numberColumn = row.columns.section(QLatin1Char(','), -1).trimmed();
            if (countRows(c, row.key, row.table, numberColumn + "=?", {number}) >= 1) {
                undo();
                return row.duplicateLabel + DuplicateSuffixText;
            }
            values << number;
            marks += QStringLiteral(",?");
        }
        // Marked first: a key refused as out of range may have been written all the same.
        keyDrawn = nested && !savepoint;
        keys = keyDrawn ? row.keys : nullptr;
        drawnKey = keys ? keys->draw(c) : NextTableKey(row.table, c);
        values << drawnKey;
        c.exec("insert into " + row.table + "(" + row.columns + "," + row.key + ")values(" + row.values + marks
                   + ",?)",
               values);
        if (savepoint)
            c.exec(QStringLiteral("RELEASE insert_record"));
        else if (!nested)
            c.commit();
    } catch (const DbError &e) {
        // A key the counter refused may have been written all the same; the key draws
        // write nothing until flushed.
        if (keyDrawn && drawnKey == 0 && !keys)
            c.rollback();
        else
            undo();
        WriteErrorLog(ErrorCode::Insert, e.logText());
        return SaveFailedText;
    }
    if (newKey)
        *newKey = drawnKey;
    return {};
}

QString InsertRecord(DbConnection &c, const QString &table, const QString &columns, const QString &values,
                     const QString &duplicateCondition, const QString &duplicateLabel, const QString &key,
                     int numbering, int rule, int *newKey)
{
    RecordInsert row;
    row.table = table;
    row.columns = columns;
    row.values = values;
    row.duplicateCondition = duplicateCondition;
    row.duplicateLabel = duplicateLabel;
    row.key = key;
    row.numbering = numbering;
    row.rule = rule;
    return InsertRecord(c, row, newKey);
}

QString InsertRecord(int reload, MemTable *reloadTarget, const QString &table, const QString &columns,
                     const QString &values, const QString &duplicateCondition,
                     const QString &duplicateLabel, const QString &key, int numbering, int rule,
                     const QString &reloadFrom, const QString &reloadFields, int *newKey)
{
    if (newKey)
        *newKey = 0;
    int drawnKey = 0;
    QString answer;
    try {
        DbConnection c(DataConnDefName);
        answer = InsertRecord(c, table, columns, values, duplicateCondition, duplicateLabel, key, numbering,
                              rule, &drawnKey);
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Insert, e.logText());
        return SaveFailedText;
    }
    if (!answer.isEmpty())
        return answer;
    if (newKey)
        *newKey = drawnKey;
    if (reload > 0 && reloadTarget)
        LoadPagedData(reloadTarget, PagedMode::AllRowsCounted, reloadFrom, reloadFields, key + " asc",
                      false, key, 1, key + "=" + QString::number(drawnKey));
    return {};
}

QString UpdateRecord(int reload, MemTable *reloadTarget, const QString &table, const QString &setList,
                     const QString &existenceCondition, const QString &duplicateCondition,
                     const QString &updateCondition, const QString &reloadFrom, const QString &key,
                     const QString &reloadFields)
{
    const bool printStyle = isTable(table, "pr_printcfg");
    try {
        DbConnection c(DataConnDefName);
        c.begin();
        if (countRows(c, key, table, existenceCondition) == 0)
            return printStyle ? StyleMissingText : RecordMissingText;
        if (countRows(c, key, table, duplicateCondition) >= 1)
            return printStyle ? StyleNameTakenText : RecordExistsText;
        c.exec("update " + table + " set " + setList + SqlWhere(updateCondition));
        c.commit();
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Update, e.logText());
        return SaveFailedText;
    }
    if (reload > 0 && reloadTarget)
        LoadPagedData(reloadTarget, PagedMode::AllRowsCounted, reloadFrom, reloadFields, key + " asc",
                      false, key, 1, updateCondition);
    return {};
}

QString DeleteRecord(const QString &table, const QString &condition)
{
    QString refusal;
    try {
        DbConnection c(DataConnDefName);
        c.begin();
        if (isTable(table, "aa_company")) {
            // Without a condition these statements end in "where " and fail: no company is
            // deleted wholesale.
            const struct {
                const char *sql;
                const QString &message;
            } references[] = {
                {"select count(saleid) as iCnt from ss_sale where ", CompanyInSalesText},
                {"select count(outid) as iCnt from ot_out where ", CompanyInOutsourcingText},
                {"select count(chargeid) as iCnt from ac_charge where ", CompanyInChargesText},
            };
            for (const auto &ref : references) {
                if (c.scalar(QLatin1String(ref.sql) + condition).toLongLong() > 0) {
                    refusal = ref.message;
                    throw UserAbort();   // rolls back, logs nothing
                }
            }
        }
        c.exec("delete from " + table + SqlWhere(condition));
        c.commit();
    } catch (const UserAbort &) {
        return refusal;
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Delete, e.logText());
        return DeleteFailedText;
    }
    return {};
}
