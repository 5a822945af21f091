/*
 * Shows one year's totals month by month, with a year box in place of the frame's period and
 * filter. Opening the window or choosing a year makes sure the calendar table has that year's
 * months. Each load copies year and statistic into members first, and the query reads only those
 * copies.
 */
#include "reports/RE_AL_MonthTotal1.h"

#include "platform/Prompts.h"
#include "reports/MonthTotals.h"
#include "frames/DocumentGrids.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {
ReportSetup MonthTotalSetup()
{
    ReportSetup s;
    s.caption = MonthTotalCaption;
    s.gridName = MonthTotalGridName(0);
    s.radioCaption = MonthTotalRadioCaption;
    s.radioItems = MonthTotalCaptions();
    s.exportRight = MonthTotalExportRight;
    s.periodAndFilter = false;
    s.gridMember = &MonthTotalGrid;
    return s;
}
} // namespace

TFrm_RE_AL_MonthTotal1::TFrm_RE_AL_MonthTotal1(QWidget *owner)
    : TReportFrame(0, MonthTotalSetup(), owner)
{
    setObjectName(QStringLiteral("Frm_RE_AL_MonthTotal1"));
    Label1 = new QLabel(QStringLiteral("开单年度："), ConditionsExtra);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Only its entries: the box is not editable.
    Box_Year = new QComboBox(ConditionsExtra);
    Box_Year->setObjectName(QStringLiteral("Box_Year"));
    Box_Year->setEditable(false);
    Label1->setBuddy(Box_Year);
    auto *layout = new QGridLayout(ConditionsExtra);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Box_Year, 0, 1);
    layout->setColumnStretch(1, 1);
    // The base has already made the buttons from the captions; button 0 must exist here.
    setTabOrder(Box_Year, RadioButtons->button(0));
}

// An empty selection has index -1 and gives 0, which EnsureYearMonths takes as nothing to do.
int TFrm_RE_AL_MonthTotal1::SelectedYear() const
{
    return Box_Year->currentIndex() >= 0 ? Box_Year->currentData().toInt() : 0;
}

void TFrm_RE_AL_MonthTotal1::EnsureYearMonths()
{
    const int year = SelectedYear();
    if (year > 0)
        ::EnsureYearMonths(year);
}

void TFrm_RE_AL_MonthTotal1::Box_YearPropertiesChange()
{
    EnsureYearMonths();
}

// The box is filled while unconnected: the first entry added to an empty box becomes current, so a
// connected handler would write the months of the first listed year.
void TFrm_RE_AL_MonthTotal1::ReportOpening()
{
    disconnect(Box_Year, nullptr, this, nullptr);
    Box_Year->clear();
    const int current = Prompts::today().year();
    for (int year : MonthTotalYears(current))
        Box_Year->addItem(QString::number(year), year);
    Box_Year->setCurrentIndex(Box_Year->findData(current));
    connect(Box_Year, &QComboBox::currentIndexChanged, this, &TFrm_RE_AL_MonthTotal1::Box_YearPropertiesChange);
    ReportCondition = QStringLiteral(" 1=1");
    // The current year was selected before the signal was connected, so its months are ensured by
    // hand.
    EnsureYearMonths();
}

QString TFrm_RE_AL_MonthTotal1::StatisticsCondition() const
{
    return QStringLiteral("1=1");
}

// Each statistic has a column set of its own, so the name must follow the radio item before the
// columns are loaded.
void TFrm_RE_AL_MonthTotal1::PrepareGridSetup()
{
    GridName = MonthTotalGridName(RadioItemIndex());
}

// Runs on the window thread before the query, which therefore never reads the widgets from the
// worker.
void TFrm_RE_AL_MonthTotal1::TakeLoadChoices()
{
    m_loadYear = SelectedYear();
    m_loadStatistic = RadioItemIndex();
}

QString TFrm_RE_AL_MonthTotal1::ReportLoadCondition(const QString &reportCondition) const
{
    return reportCondition;
}

QString TFrm_RE_AL_MonthTotal1::ReportSelectList(const GridColumnSet &, const QStringList &) const
{
    // Each statistic selects its own fields at load.
    return QString();
}

PagedResult TFrm_RE_AL_MonthTotal1::QueryReport(MemTable *target, const QString &loadCondition,
                                                const QString &) const
{
    return QueryMonthTotals(target, m_loadStatistic, m_loadYear, loadCondition);
}
