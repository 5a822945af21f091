// The staff statistics "员工业务统计" / "员工外协统计": the audited orders of a period grouped by
// the staff member named on them as issuer, salesperson or designer, optionally of one name.
#pragma once

#include "reports/ReportFrame.h"

class TFrm_RE_SO_SODetail2 : public TReportFrame
{
    Q_OBJECT
public:
    // The kind is the program-wide StaffStatsKind at construction.
    explicit TFrm_RE_SO_SODetail2(QWidget *owner = nullptr);

protected:
    QString ReportFilterPart() const override;
    QString ReportLoadCondition(const QString &reportCondition) const override;
    QString ReportSelectList(const GridColumnSet &set, const QStringList &groupFields) const override;
    PagedResult QueryReport(MemTable *target, const QString &loadCondition,
                            const QString &selectList) const override;
};
