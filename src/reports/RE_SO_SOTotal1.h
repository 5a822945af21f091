// The company totals "业务汇总统计" / "外协汇总统计": per customer or supplier, the sums, count
// and latest date of the audited orders of a period, optionally of one company.
#pragma once

#include "reports/ReportFrame.h"

class TFrm_RE_SO_SOTotal1 : public TReportFrame
{
    Q_OBJECT
public:
    // The kind is the program-wide CompanyTotalsKind at construction.
    explicit TFrm_RE_SO_SOTotal1(QWidget *owner = nullptr);

protected:
    // No heading: LB_Msg stays empty.
    void ShowReportHeading() override {}
    QString ReportLoadCondition(const QString &reportCondition) const override;
    QString ReportSelectList(const GridColumnSet &set, const QStringList &groupFields) const override;
    PagedResult QueryReport(MemTable *target, const QString &loadCondition,
                            const QString &selectList) const override;
};
