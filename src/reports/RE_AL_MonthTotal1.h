// The monthly totals "月度汇总统计": the audited documents of one year summed month by month
// by one of ten statistics; every month of the year has a row through the calendar table.
#pragma once

#include "reports/ReportFrame.h"

class QComboBox;

class TFrm_RE_AL_MonthTotal1 : public TReportFrame
{
    Q_OBJECT
public:
    explicit TFrm_RE_AL_MonthTotal1(QWidget *owner = nullptr);

    QLabel *Label1;                  // "开单年度："
    QComboBox *Box_Year;             // entries carry their year's number

    // The selected year (0 when none).
    int SelectedYear() const;
    void EnsureYearMonths();
    void Box_YearPropertiesChange();

protected:
    void ReportOpening() override;
    QString StatisticsCondition() const override;
    void PrepareGridSetup() override;
    void TakeLoadChoices() override;
    QString ReportLoadCondition(const QString &reportCondition) const override;
    QString ReportSelectList(const GridColumnSet &set, const QStringList &groupFields) const override;
    PagedResult QueryReport(MemTable *target, const QString &loadCondition,
                            const QString &selectList) const override;

private:
    // The year and statistic of the running load, taken on the window thread as it starts.
    int m_loadYear = 0;
    int m_loadStatistic = 0;
};
