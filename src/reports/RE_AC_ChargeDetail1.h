// The income and expense details "财务收支明细": the audited receipts and payments of a period,
// optionally of one payment method, grouped by receipt or payment and then by the chosen
// field, with the profit of the loaded rows above the grid.
#pragma once

#include "reports/ReportFrame.h"

class TFrm_RE_AC_ChargeDetail1 : public TReportFrame
{
    Q_OBJECT
public:
    explicit TFrm_RE_AC_ChargeDetail1(QWidget *owner = nullptr);

    // The sums of s_amt and f_amt over the rows of the last load.
    double TotalReceived = 0;
    double TotalPaid = 0;

protected:
    // No heading before the query: the profit line follows it.
    void ShowReportHeading() override {}
    void ReportLoaded(bool ok) override;
    QString ReportFilterPart() const override;
    QString ReportLoadCondition(const QString &reportCondition) const override;
    QString ReportSelectList(const GridColumnSet &set, const QStringList &groupFields) const override;
    PagedResult QueryReport(MemTable *target, const QString &loadCondition,
                            const QString &selectList) const override;
};
