// The company totals' own rules: their two kinds (per customer over the sales orders, per
// supplier over the outsourcing orders) and the one statement that sums the audited orders of
// a period per company. Plain functions, callable without a screen; the window is
// RE_SO_SOTotal1.h.
#pragma once

#include "shared/DataAccess.h"

#include <QString>

class MemTable;

// What differs between the sales (kind 0) and the outsourcing (kind 1) totals.
struct CompanyTotalsKindTexts {
    QString caption;        // "业务汇总统计" / "外协汇总统计"
    QString filterLabel;    // Label12
    QString gridName;
    QString orderTable;     // b
    QString pickerWhere;    // the party picker's condition
    QString exportRight;
};
// Any kind but 1 is the sales kind.
CompanyTotalsKindTexts CompanyTotalsKindOf(int billKind);

// The load condition: the report condition and the audited state, on the orders under b.
QString CompanyTotalsWhereOf(const QString &reportCondition);

// The sums per company of the orders of `where` (every one of them: no cap), joined to the
// company: the table expression, the fields and the order of LoadPagedData.
QString CompanyTotalsFrom(int billKind, const QString &where);
QString CompanyTotalsFields();
inline const QString CompanyTotalsOrder = QStringLiteral("y.tablecode asc");
// The whole statement, for the plan and the benchmark's raw run.
QString CompanyTotalsSql(int billKind, const QString &where);

// The totals of `where` into target, one row per company with counted orders, by the
// company's code. Any thread.
PagedResult QueryCompanyTotals(MemTable *target, int billKind, const QString &where);
