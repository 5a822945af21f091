/*
 * Flattens a loaded table's first row into a lookup by lower-cased column name; no rows give an
 * empty hash.
 */
#include "documents/DocumentSave.h"

#include "platform/grid/MemTable.h"

QHash<QString, QString> StoredRowTexts(const MemTable &master)
{
    QHash<QString, QString> row;
    if (master.recordCount() == 0)
        return row;
    for (int f = 0; f < master.fieldCount(); ++f)
        row.insert(master.field(f).name.toLower(), master.textAt(0, f));
    return row;
}
