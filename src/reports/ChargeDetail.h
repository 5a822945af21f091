// The income and expense details' own rules: the payment-method filter, the query over the
// audited receipts and payments of a period, the sums received and paid over the loaded rows
// and the profit line. Plain functions, callable without a screen; the window is
// RE_AC_ChargeDetail1.h.
#pragma once

#include "reports/ReportFrame.h"
#include "shared/DataAccess.h"

#include <QString>
#include <QStringList>

class MemTable;

inline const QString ChargeDetailCaption = QStringLiteral("财务收支明细");
inline const QString ChargeDetailGridName = QStringLiteral("财务收支明细统计");
inline const QString ChargeDetailExportRight = QStringLiteral("0102906");
inline const QString ChargeDetailFilterLabel = QStringLiteral("收支方式：");
inline const QString ChargeDetailRadioCaption = QStringLiteral("分组类型");
inline const QStringList ChargeDetailGroupItems = {QStringLiteral("按开单日期"), QStringLiteral("按收支项目"),
                                                   QStringLiteral("按收支方式"), QStringLiteral("按客户名称")};

// The filter part of "统计": " and a.skfs_name='…'" with the method's quotes doubled; nothing
// when unticked or the box is empty.
QString ChargeDetailFilterPart(bool ticked, const QString &method);
// The load condition: the report condition and the audited state.
QString ChargeDetailWhereOf(const QString &reportCondition);

// Every field of a row: every column of "ac_charge" and by_companyname.
ReportFieldCatalogue ChargeDetailFieldCatalogue();
// The fields the window reads itself, whatever the column set shows: the key, the kind and
// the two amounts the profit is made of.
inline const QStringList ChargeDetailOwnFields = {QStringLiteral("chargeid"), QStringLiteral("billtype"),
                                                  QStringLiteral("s_amt"), QStringLiteral("f_amt")};

inline const QString ChargeDetailOrder = QStringLiteral("a.billcode asc");

// The select of the audited rows of `where` in number order, with the fields of the select
// list (all of the catalogue when empty), into target. Any thread.
PagedResult QueryChargeDetail(MemTable *target, const QString &where, const QString &selectList);

// The sums over every row of a loaded table; an empty amount counts as 0, and both sums are
// rounded as stored amounts are.
struct ChargeDetailTotals {
    double received = 0;   // s_amt
    double paid = 0;       // f_amt
    // Received minus paid, rounded the same way.
    double profit() const;
};
ChargeDetailTotals SumChargeDetail(const MemTable &rows);

// The heading: the grouping item + "【盈利：" + the profit in the general number form + "】".
QString ChargeDetailProfitText(const QString &item, const ChargeDetailTotals &totals);
