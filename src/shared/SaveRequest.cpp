/*
 * Turns the logged changes of a line table into SQL text pieces and packs them, with the master
 * values, into the JSON object of a save request; the reply is converted to and from JSON here
 * too. BuildDeltaSqlLists sorts the changes into insert, edit and delete lists, and addDetailTable
 * files those rows under numbered keys. The three running indexes are shared by the line tables of
 * a request, so they may restart only together with the object, as clear does.
 */
#include "shared/SaveRequest.h"

#include "platform/grid/MemTable.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QJsonArray>

namespace {

// Id columns of the sales lines where 0 means "none" and is stored as null.
bool isSaleLineNullableId(const QString &field)
{
    static const QStringList ids = {"goodsmodalid", "pareaid", "unitid", "storeid",
                                    "packingtypeid", "deliverytypeid", "c_opid"};
    return ids.contains(field, Qt::CaseInsensitive);
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The SQL literal of one value; an empty text means "leave the field out".
QString literal(const QVariant &v, const MemField &field, bool saleLines, bool nullWritten)
{
    // Tested before the general null case, so an inserted row writes null into an unset timestamp
    // column instead of leaving it to the column default.
    if (field.type == MemFieldType::Timestamp && isNull(v))
        return QStringLiteral("null");
    if (isNull(v))
        return nullWritten ? QStringLiteral("null") : QString();
    switch (field.type) {
    case MemFieldType::Text:
        return SqlQuoted(v.toString());
    case MemFieldType::Date:
        return SqlQuoted(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case MemFieldType::DateTime:
    case MemFieldType::Timestamp:
        // Without an AM/PM mark Qt reads hh as the 24-hour clock, so 15:04:05 keeps its 15.
        return SqlQuoted(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    case MemFieldType::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case MemFieldType::Integer:
        // Applies to inserts and updates alike; a 0 in an integer column outside the list stays 0.
        if (saleLines && v.toLongLong() == 0 && isSaleLineNullableId(field.name))
            return QStringLiteral("null");
        return QString::number(v.toLongLong());
    case MemFieldType::Double:
    case MemFieldType::Currency:
    case MemFieldType::Blob:
        break;
    }
    return MemTable::valueText(v, field.type);
}

QJsonArray toArray(const QStringList &texts)
{
    QJsonArray a;
    for (const QString &t : texts)
        a.append(t);
    return a;
}

} // namespace

DeltaSqlLists BuildDeltaSqlLists(const MemTable &lines, const QString &keyColumn)
{
    DeltaSqlLists lists;
    if (!lines.hasChanges())
        return lists;

    const QList<MemField> &fields = lines.fields();
    // The key is never written; it is the first field of every line table.
    int keyIndex = lines.fieldIndex(keyColumn);
    // With an unknown name, field 0 serves as the key: it is left out of the written columns and
    // supplies the number in the where text, which still names keyColumn.
    if (keyIndex < 0)
        keyIndex = 0;
    const bool saleLines = keyColumn.compare(QLatin1String("saledetailid"), Qt::CaseInsensitive) == 0;

    QList<int> written;
    for (int i = 0; i < fields.size(); ++i) {
        if (i == keyIndex || fields.at(i).type == MemFieldType::Blob
            || fields.at(i).name.contains(LookupFieldMark, Qt::CaseInsensitive))
            continue;
        written.append(i);
    }

    const QString keyIsZero = keyColumn + QStringLiteral("=0");
    for (const MemTable::Change &change : lines.changes()) {
        switch (change.kind) {
        case MemTable::Change::Inserted: {
            QString columns, values;
            for (int i : written) {
                // An empty literal drops column and value together, which keeps both lists in
                // step: an integer qty of 5 and a null note give "qty" and "5".
                const QString v = literal(change.values.at(i), fields.at(i), saleLines, false);
                if (v.isEmpty())
                    continue;
                columns += fields.at(i).name + QLatin1Char(',');
                values += v + QLatin1Char(',');
            }
            columns.chop(1);
            values.chop(1);
            lists.insertRows.append({columns, values, keyIsZero, QString(), keyColumn});
            break;
        }
        case MemTable::Change::Modified: {
            // Every writable column goes into the set list, changed or not, and nulls are spelled
            // out, since an empty literal would leave "name=" without a value.
            QString set;
            for (int i : written)
                set += fields.at(i).name + QLatin1Char('=')
                       + literal(change.values.at(i), fields.at(i), saleLines, true) + QLatin1Char(',');
            set.chop(1);
            // The row is found by its key as loaded.
            const QString where = keyColumn + QLatin1Char('=')
                                  + QString::number(change.original.at(keyIndex).toLongLong());
            lists.editRows.append({set, where, keyIsZero, where});
            break;
        }
        case MemTable::Change::Deleted:
            lists.deleteRows.append(keyColumn + QLatin1Char('=')
                                    + QString::number(change.original.at(keyIndex).toLongLong()));
            break;
        }
    }
    return lists;
}

SaveRequest::SaveRequest()
{
    m_json.insert(SaveKey::DetailTableCount, QStringLiteral("0"));
}

SaveRequest::SaveRequest(const SaveMaster &master) : SaveRequest()
{
    setMaster(master);
}

void SaveRequest::setMaster(const SaveMaster &m)
{
    m_json.insert(SaveKey::ModalFlag, QString::number(m.modalFlag));
    m_json.insert(SaveKey::BillFlag, QString::number(m.billFlag));
    m_json.insert(SaveKey::UpdateFlag, QString::number(m.updateFlag));
    m_json.insert(SaveKey::Table, m.table);
    m_json.insert(SaveKey::Fields, m.fields);
    m_json.insert(SaveKey::Content, m.content);
    m_json.insert(SaveKey::KeyColumn, m.keyColumn);
    m_json.insert(SaveKey::Key, QString::number(m.key));
    m_json.insert(SaveKey::BillCode, m.billCode);
    m_json.insert(SaveKey::BillCodeShown, m.billCodeShown ? QStringLiteral("1") : QStringLiteral("0"));
    m_json.insert(SaveKey::Rule, QString::number(m.rule));
    m_json.insert(SaveKey::CheckCondition, m.checkCondition);
}

void SaveRequest::addDetailTable(const MemTable &lines, int n, const QString &tableName,
                                 const QString &keyColumn)
{
    addDetailTable(BuildDeltaSqlLists(lines, keyColumn), n, tableName);
}

// Row numbers run on across tables while the counts are per table: two inserts in table 0 become
// insertdata0 and insertdata1, and a single insert in table 1 becomes insertdata2. The first row
// of a table is thus found by adding up the counts of the tables before it, which holds only if
// tables are added in ascending n and each n once.
void SaveRequest::addDetailTable(const DeltaSqlLists &lists, int n, const QString &tableName)
{
    const QString suffix = QString::number(n);
    m_json.insert(SaveKey::DetailTable + suffix, tableName);

    m_json.insert(SaveKey::InsertCount + suffix, QString::number(lists.insertRows.size()));
    for (const QStringList &row : lists.insertRows)
        m_json.insert(SaveKey::InsertData + QString::number(m_insertIndex++), toArray(row));

    m_json.insert(SaveKey::EditCount + suffix, QString::number(lists.editRows.size()));
    for (const QStringList &row : lists.editRows)
        m_json.insert(SaveKey::EditData + QString::number(m_editIndex++), toArray(row));

    m_json.insert(SaveKey::DeleteCount + suffix, QString::number(lists.deleteRows.size()));
    for (const QString &row : lists.deleteRows)
        m_json.insert(SaveKey::DeleteData + QString::number(m_deleteIndex++), toArray({row}));

    // The count is stored as text, and QJsonValue::toInt gives 0 for a string, hence the way
    // through toString. It never shrinks: adding n = 0 after n = 1 leaves it at 2.
    const int tables = m_json.value(SaveKey::DetailTableCount).toString().toInt();
    if (n + 1 > tables)
        m_json.insert(SaveKey::DetailTableCount, QString::number(n + 1));
}

// The master keys go as well, so setMaster must be called again before the request is reused.
void SaveRequest::clear()
{
    m_json = QJsonObject();
    m_json.insert(SaveKey::DetailTableCount, QStringLiteral("0"));
    m_insertIndex = m_editIndex = m_deleteIndex = 0;
}

QJsonObject SaveReply::toJson() const
{
    QJsonObject o;
    o.insert(SaveKey::Message, msg);
    o.insert(SaveKey::ReplyKey, QString::number(key));
    o.insert(SaveKey::ReplyBillCode, billCode);
    return o;
}

SaveReply SaveReply::fromJson(const QJsonObject &reply)
{
    SaveReply r;
    r.msg = reply.value(SaveKey::Message).toString();
    // The key arrives as text; a missing key or text that is not an integer reads as 0.
    r.key = reply.value(SaveKey::ReplyKey).toString().toInt();
    r.billCode = reply.value(SaveKey::ReplyBillCode).toString();
    return r;
}
