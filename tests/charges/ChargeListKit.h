// What the tests of the two receipt lists share: the day they stand on, the operator, and the
// keys of a table's rows.
#pragma once

#include "PagedListKit.h"

#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"

// A Saturday; the fixtures date their documents around it.
inline const QDate ChargeListToday(2026, 3, 7);

inline void SetChargeListToday()
{
    Prompts::handlers().now = [] { return QDateTime(ChargeListToday, QTime(10, 0)); };
}

// The administrator (every right), or an operator holding only `rights` ("0101802-0101902").
inline void LogInCharges(bool admin = true, const QString &rights = QString())
{
    CurOperatorName = QStringLiteral("王开单");
    CurStaffId = 1;
    CurRole = admin ? AdminRoleText : OtherRoleText;
    CurRights = rights;
}

// The field's values down the table, as integers.
inline QList<int> ColumnKeys(const MemTable &t, const QString &field)
{
    QList<int> keys;
    for (int r = 0; r < t.recordCount(); ++r)
        keys << t.valueAt(r, field).toInt();
    return keys;
}
