// The staff statistics' own rules: their two kinds (sales and outsourcing), the name test on
// the column of the chosen item, and the query over the audited orders of a period. Plain
// functions, callable without a screen; the window is RE_SO_SODetail2.h.
#pragma once

#include "reports/ReportFrame.h"
#include "shared/DataAccess.h"

#include <QString>
#include <QStringList>

class MemTable;
struct GridColumnSet;

// What differs between the sales (kind 0) and the outsourcing (kind 1) staff statistics.
struct StaffStatsKindTexts {
    QString caption;        // "员工业务统计" / "员工外协统计"
    QStringList items;      // RadioGroup1 "统计类型"; outsourcing orders have no designer
    QString gridName;
    QString orderTable;     // a
    QString orderKey;
    QString pickerWhere;    // the staff picker's condition
    QString exportRight;
};
// Any kind but 1 is the sales kind.
StaffStatsKindTexts StaffStatsKindOf(int billKind);

inline const QString StaffStatsRadioCaption = QStringLiteral("统计类型");
inline const QString StaffStatsFilterLabel = QStringLiteral("员工：");

// The order column an item names and groups by: 0 op_name, 1 ywy_name, 2 sjy_name; empty
// for any other item.
QString StaffStatsColumn(int item);
// The filter part of "统计": the name written on the order in the item's column, the box's
// text escaped; nothing when unticked, the box is empty or the item names no column.
QString StaffStatsFilterPart(bool ticked, int item, const QString &name);

// The load condition: the report condition and the audited state.
QString StaffStatsWhereOf(const QString &reportCondition);

// The orders under the alias a with their company under b.
QString StaffStatsFrom(int billKind);
// Every field of a row: every order column, by_companyname and, for sales, by_disc and
// by_useprice.
ReportFieldCatalogue StaffStatsFieldCatalogue(int billKind);

inline const QString StaffStatsOrder = QStringLiteral("a.billcode asc");

// The select of the audited orders of `where` in number order, with the fields of the select
// list (all of the catalogue when empty), into target. Any thread.
PagedResult QueryStaffBillStatement(MemTable *target, int billKind, const QString &where,
                                    const QString &selectList);
