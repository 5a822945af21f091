/*
 * Groups orders by a staff member for one of two bill kinds. The kind, fixed at construction,
 * chooses the texts, picker condition, field catalogue and query. The radio item decides both the
 * grouping and the column the chosen name is tested on, so the filter is put together anew at each
 * "统计".
 */
#include "reports/RE_SO_SODetail2.h"

#include "platform/DropDownBox.h"
#include "reports/StaffStats.h"
#include "frames/DocumentGrids.h"
#include "shared/KVZ63Clt.h"

#include <QCheckBox>

namespace {
ReportSetup StaffStatsSetup(int billKind)
{
    const StaffStatsKindTexts k = StaffStatsKindOf(billKind);
    ReportSetup s;
    s.caption = k.caption;
    s.gridName = k.gridName;
    s.dateField = QStringLiteral("a.billdate");
    s.filterLabel = StaffStatsFilterLabel;
    s.filterBoxName = QStringLiteral("Box_SJY");
    s.pickerFrom = QStringLiteral("aa_staff");
    s.pickerKey = QStringLiteral("staffid");
    s.pickerFields = QStringLiteral("staffid,tablecode,name,department_name");
    s.pickerOrder = QStringLiteral("staffid");
    s.pickerWhere = k.pickerWhere;
    s.radioCaption = StaffStatsRadioCaption;
    s.radioItems = k.items;
    s.exportRight = k.exportRight;
    s.gridMember = &StaffStatsGrid;
    return s;
}
} // namespace

// Values other than 1 fall back to kind 0, both for BillKind and for the setup, so the two cannot
// disagree.
TFrm_RE_SO_SODetail2::TFrm_RE_SO_SODetail2(QWidget *owner)
    : TReportFrame(StaffStatsKind == 1 ? 1 : 0, StaffStatsSetup(StaffStatsKind == 1 ? 1 : 0), owner)
{
    setObjectName(QStringLiteral("Frm_RE_SO_SODetail2"));
}

QString TFrm_RE_SO_SODetail2::ReportFilterPart() const
{
    // The radio item chooses the column the name is tested on as well as the grouping.
    return StaffStatsFilterPart(CheckBox6->isChecked(), RadioItemIndex(), FilterBox->text());
}

QString TFrm_RE_SO_SODetail2::ReportLoadCondition(const QString &reportCondition) const
{
    return StaffStatsWhereOf(reportCondition);
}

// The kind's order key joins the group fields in the list whether or not a column shows it; the
// catalogue leaves out what neither they nor the column set name.
QString TFrm_RE_SO_SODetail2::ReportSelectList(const GridColumnSet &set, const QStringList &groupFields) const
{
    return ReportCatalogueSelectList(StaffStatsFieldCatalogue(BillKind), set,
                                     QStringList{StaffStatsKindOf(BillKind).orderKey} + groupFields);
}

PagedResult TFrm_RE_SO_SODetail2::QueryReport(MemTable *target, const QString &loadCondition,
                                              const QString &selectList) const
{
    return QueryStaffBillStatement(target, BillKind, loadCondition, selectList);
}
