/*
 * Fits the shared report frame to receipts and payments. The setup record tells the base
 * constructor which picker, radio items and grid to build, and the overrides supply the filter,
 * condition, field list and query. The filter is read when "统计" is pressed, the field list when
 * the grid is built, and the condition just before the query runs.
 */
#include "reports/RE_AC_ChargeDetail1.h"

#include "platform/DropDownBox.h"
#include "reports/ChargeDetail.h"
#include "frames/DocumentGrids.h"

#include <QCheckBox>
#include <QLabel>

namespace {
ReportSetup ChargeDetailSetup()
{
    ReportSetup s;
    s.caption = ChargeDetailCaption;
    s.gridName = ChargeDetailGridName;
    s.dateField = QStringLiteral("a.billdate");
    s.filterLabel = ChargeDetailFilterLabel;
    s.filterBoxName = QStringLiteral("Box_SKFS");
    s.oneColumnPicker = true;
    s.pickerFrom = QStringLiteral("aa_chargetype");
    s.pickerKey = QStringLiteral("chargetypeid");
    s.pickerFields = QStringLiteral("*");
    s.pickerOrder = QStringLiteral("chargetypeid");
    s.radioCaption = ChargeDetailRadioCaption;
    s.radioItems = ChargeDetailGroupItems;
    s.exportRight = ChargeDetailExportRight;
    s.gridMember = &ChargeDetailGrid;
    return s;
}
} // namespace

TFrm_RE_AC_ChargeDetail1::TFrm_RE_AC_ChargeDetail1(QWidget *owner)
    : TReportFrame(0, ChargeDetailSetup(), owner)
{
    setObjectName(QStringLiteral("Frm_RE_AC_ChargeDetail1"));
}

// The base calls this once the new rows are in FDM_Master1, so the sums cover just what the grid
// holds.
void TFrm_RE_AC_ChargeDetail1::ReportLoaded(bool ok)
{
    const ChargeDetailTotals totals = ok ? SumChargeDetail(FDM_Master1) : ChargeDetailTotals();
    TotalReceived = totals.received;
    TotalPaid = totals.paid;
    // A failed load is told by the frame's message, not by a profit of 0.
    LB_Msg->setText(ok ? ChargeDetailProfitText(RadioItemCaption(), totals) : QString());
}

QString TFrm_RE_AC_ChargeDetail1::ReportFilterPart() const
{
    return ChargeDetailFilterPart(CheckBox6->isChecked(), FilterBox->text());
}

QString TFrm_RE_AC_ChargeDetail1::ReportLoadCondition(const QString &reportCondition) const
{
    return ChargeDetailWhereOf(reportCondition);
}

// ChargeDetailOwnFields are asked for whatever the column set names, so a column taken out of the
// grid's configuration does not take them out of the query.
QString TFrm_RE_AC_ChargeDetail1::ReportSelectList(const GridColumnSet &set, const QStringList &groupFields) const
{
    return ReportCatalogueSelectList(ChargeDetailFieldCatalogue(), set, ChargeDetailOwnFields + groupFields);
}

PagedResult TFrm_RE_AC_ChargeDetail1::QueryReport(MemTable *target, const QString &loadCondition,
                                                  const QString &selectList) const
{
    return QueryChargeDetail(target, loadCondition, selectList);
}
