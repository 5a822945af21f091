/*
 * Turns the typed values of one record into SQL pieces and saves them. SaveMasterRecord picks the
 * path by action: BuildMasterInsert for a new record, BuildMasterUpdate for changes against the
 * row loaded earlier. Both write values through MasterValueLiteral and test for a taken name
 * through nameCondition. CopySavedRowToHost is a separate step after a successful save and takes
 * the row from whatever table the caller passes.
 */
#include "organisation/MasterDataSave.h"

#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/TextHelpers.h"

namespace {

bool isFlag(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool;
}

// The scope is appended as it stands, so it must bring its own leading " and": column name, text A
// and scope " and typeflag=0" give name='A' and typeflag=0.
QString nameCondition(const MasterRecord &record, const QString &name)
{
    return record.nameColumn + QStringLiteral("='") + EscapeSqlText(name) + QLatin1Char('\'')
           + record.duplicateScope;
}

// The empty string when no value belongs to the name column; the duplicate test then looks for an
// empty name.
QString typedName(const MasterRecord &record)
{
    for (const MasterValue &v : record.values)
        if (v.column.compare(record.nameColumn, Qt::CaseInsensitive) == 0)
            return v.value.toString();
    return QString();
}

// Whether the loaded row holds the value as typed.
bool sameAsLoaded(const MemTable &loaded, const MasterValue &v)
{
    // Without a loaded row or the column there is nothing to compare with, so the value counts as
    // changed and is written.
    if (loaded.currentRow() < 0 || !loaded.hasField(v.column))
        return false;
    if (isFlag(v.value))
        return loaded.asInt(v.column) == (v.value.toBool() ? 1 : 0);
    return loaded.asString(v.column) == v.value.toString();
}

} // namespace

QString MasterValueLiteral(const QVariant &value)
{
    if (isFlag(value))
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Only int and long long go out bare; another numeric type, such as double, is written as
    // quoted text.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    return QLatin1Char('\'') + EscapeSqlText(value.toString()) + QLatin1Char('\'');
}

MasterInsert BuildMasterInsert(const MasterRecord &record)
{
    QStringList columns, values;
    for (const MasterValue &v : record.values) {
        columns << v.column;
        values << MasterValueLiteral(v.value);
    }
    return {columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')),
            record.nameTestedAtInsert ? nameCondition(record, typedName(record))
                                      : record.key + QStringLiteral("<0")};
}

MasterUpdate BuildMasterUpdate(const MasterRecord &record, const MemTable &loaded, int recordId)
{
    MasterUpdate u;
    QStringList set;
    bool nameChanged = false;
    for (const MasterValue &v : record.values) {
        // Insert-only values are passed over before the comparison, so they can't make the record
        // count as changed.
        if (v.insertOnly || sameAsLoaded(loaded, v))
            continue;
        set << v.column + QLatin1Char('=') + MasterValueLiteral(v.value);
        if (v.column.compare(record.nameColumn, Qt::CaseInsensitive) == 0)
            nameChanged = true;
    }
    u.changed = !set.isEmpty();
    u.setList = set.join(QLatin1Char(','));
    // A rename of record 7 to A, with key column id and no scope, tests name='A' and id<>7.
    u.duplicateCondition = nameChanged ? nameCondition(record, typedName(record)) + QStringLiteral(" and ")
                                             + record.key + QStringLiteral("<>") + QString::number(recordId)
                                       : record.key + QStringLiteral("<0");
    return u;
}

QString SaveMasterRecord(const MasterRecord &record, int saveAction, int recordId, MemTable *edit)
{
    // Every action but UpdateAndClose inserts, an unknown number included.
    if (saveAction != SaveActionKind::UpdateAndClose) {
        const MasterInsert ins = BuildMasterInsert(record);
        return InsertRecord(1, edit, record.table, ins.columns, ins.values, ins.duplicateCondition,
                            record.duplicateLabel, record.key, 0, 0, record.table,
                            QStringLiteral("*"));
    }
    // Stands in for a null edit: it has no current row, so every value that is not insert-only
    // goes into the update.
    static const MemTable none;
    // The comparison must come before UpdateRecord, which receives the same edit table for the
    // reloaded row.
    const MasterUpdate upd = BuildMasterUpdate(record, edit ? *edit : none, recordId);
    if (!upd.changed)
        return NothingChangedAnswer;
    const QString where = record.key + QLatin1Char('=') + QString::number(recordId);
    return UpdateRecord(1, edit, record.table, upd.setList, where, upd.duplicateCondition, where,
                        record.table, record.key, QStringLiteral("*"));
}

bool CopySavedRowToHost(const MemTable &saved, MemTable &host, int saveAction,
                        const QString &key, int recordId)
{
    if (saved.currentRow() < 0)
        return false;
    if (!host.isActive() && !host.copyStructureFrom(saved))
        return false;
    if (saveAction == SaveActionKind::UpdateAndClose) {
        // The row edited, wherever the host's cursor went meanwhile.
        const int row = host.findRow({key}, {recordId});
        if (row < 0 || !host.moveTo(row) || !host.edit())
            return false;
    } else if (!host.append()) {
        return false;
    }
    // The host's fields lead the loop, so a column that only the saved row has is ignored.
    for (const MemField &f : host.fields()) {
        const int from = saved.fieldIndex(f.name);
        if (from >= 0)
            host.setValue(f.name, saved.value(from));   // a value that does not convert is skipped
    }
    if (host.post())
        return true;
    host.cancel();
    return false;
}
