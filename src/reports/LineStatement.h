// The line statement's own rules: its two kinds (sales and outsourcing), the company filter,
// the grouping fields, and its query over the lines of the audited orders of a period. Plain
// functions, callable without a screen; the window is RE_SO_SODetail1.h.
#pragma once

#include "reports/ReportFrame.h"
#include "shared/DataAccess.h"

#include <QString>
#include <QStringList>

class MemTable;
struct GridColumnSet;

// What differs between the sales (kind 0) and the outsourcing (kind 1) statement.
struct StatementKindTexts {
    QString caption;        // "业务对账明细" / "外协对账明细"
    QString filterLabel;    // Label12
    QStringList groupItems; // RadioGroup1 "分组类型"
    QString gridName;
    QString lineTable;      // a
    QString lineKey;
    QString orderTable;     // b
    QString orderKey;
    QString pickerWhere;    // the party picker's condition
    QString exportRight;
    QString printRight;
    int printKind = 6;      // pr_printcfg "flag"
};
// Any kind but 1 is the sales statement.
StatementKindTexts StatementKindOf(int billKind);

inline const QString StatementGroupCaption = QStringLiteral("分组类型");

// Every column of the order table of a kind ("ss_sale", "ot_out"), its key first.
QStringList OrderTableColumns(int billKind);

// The load condition: the report condition and the audited state.
QString StatementWhereOf(const QString &reportCondition);

// The joined tables under the aliases a (lines), b (orders), c (units), d (companies).
QString StatementFrom(int billKind);
// Every field of a statement row with its expression: the line's columns (the rows keep the
// line's own key and digit columns), the order's other columns, and by_goodsunit,
// by_calcformula, by_companyname.
ReportFieldCatalogue StatementFieldCatalogue(int billKind);
// The select list of the fields the column set shows and the extra fields (the window's own:
// the line key, the grouping field), each once, as "expr as field". Fields that are not in
// the catalogue are left out.
QString StatementSelectList(int billKind, const GridColumnSet &set, const QStringList &extraFields);

inline const QString StatementOrder = QStringLiteral("b.billcode,a.tablecode asc");

// The statement's select: the fields of the select list (all of the catalogue when empty) of
// the rows of `where`, in number and product-code order, into target. Any thread.
PagedResult QueryBillLineStatement(MemTable *target, int billKind, const QString &where,
                                   const QString &selectList);
