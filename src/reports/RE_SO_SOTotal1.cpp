/*
 * Shows order totals per company for one of two bill kinds, through the frame's own company
 * filter. The kind is fixed at construction, and the query picks its fields itself.
 */
#include "reports/RE_SO_SOTotal1.h"

#include "reports/CompanyTotals.h"
#include "frames/DocumentGrids.h"
#include "shared/KVZ63Clt.h"

namespace {
ReportSetup CompanyTotalsSetup(int billKind)
{
    const CompanyTotalsKindTexts k = CompanyTotalsKindOf(billKind);
    ReportSetup s;
    s.caption = k.caption;
    s.gridName = k.gridName;
    s.filterLabel = k.filterLabel;
    UseCompanyPicker(s, k.pickerWhere);
    // No radio items are set, so the frame builds no radio group and RadioItemIndex answers -1:
    // the grid has no grouping choice.
    s.exportRight = k.exportRight;
    s.gridMember = &CompanyTotalsGrid;
    return s;
}
} // namespace

TFrm_RE_SO_SOTotal1::TFrm_RE_SO_SOTotal1(QWidget *owner)
    : TReportFrame(CompanyTotalsKind == 1 ? 1 : 0, CompanyTotalsSetup(CompanyTotalsKind == 1 ? 1 : 0), owner)
{
    setObjectName(QStringLiteral("Frm_RE_SO_SOTotal1"));
}

QString TFrm_RE_SO_SOTotal1::ReportLoadCondition(const QString &reportCondition) const
{
    return CompanyTotalsWhereOf(reportCondition);
}

QString TFrm_RE_SO_SOTotal1::ReportSelectList(const GridColumnSet &, const QStringList &) const
{
    // The totals are one fixed set of fields.
    return QString();
}

PagedResult TFrm_RE_SO_SOTotal1::QueryReport(MemTable *target, const QString &loadCondition, const QString &) const
{
    return QueryCompanyTotals(target, BillKind, loadCondition);
}
