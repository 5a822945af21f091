// The line statement "业务对账明细" / "外协对账明细": every line of the audited orders of a
// period, optionally of one customer or supplier, grouped by one of six fields with group
// and footer sums, printed as a statement through a style of kind 6 or 7.
#pragma once

#include "reports/ReportFrame.h"

class TFrm_RE_SO_SODetail1 : public TReportFrame
{
    Q_OBJECT
public:
    // The kind is the program-wide StatementKind at construction.
    explicit TFrm_RE_SO_SODetail1(QWidget *owner = nullptr);

    // The condition of the last load; printing reads nothing else.
    const QString &StatementWhere() const { return LoadCondition; }

    QMenu *PM_Print = nullptr;       // rebuilt at each "打印"
    MemTable FDM_PrintFile{QStringLiteral("FDM_PrintFile")};

    void SpeedButton1Click();        // "打印"
    void PrintStatementWithTemplate(int printCfgId);

protected:
    QString ReportLoadCondition(const QString &reportCondition) const override;
    QString ReportSelectList(const GridColumnSet &set, const QStringList &groupFields) const override;
    PagedResult QueryReport(MemTable *target, const QString &loadCondition,
                            const QString &selectList) const override;
};
