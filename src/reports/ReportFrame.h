// The report window every report is made of: the period with its presets and the filter box on
// the left, the heading and the buttons above a grouped grid; "统计" rebuilds the grid from its
// column set on one worker and then loads it on a second; "刷新" loads again alone. A report
// is this window plus its values (ReportSetup) and its own steps: the filter part, the heading,
// the query, the grouping field and the fields it reads itself.
#pragma once

#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shell/ChildWindow.h"

#include <QDate>
#include <QStringList>

class GridView;
class QAction;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class TDropDownBox;
class TFrm_AA_OneQuery;
class TFrm_AA_TwoQuery;
struct DocumentGridMember;
struct GridColumnSet;

inline const QString ReportGridHint = QStringLiteral("单击右键更多操作......");
inline const QString ReportDateHint = QStringLiteral("点击快捷选择日期范围");
inline const QString ReportBoxHint = QStringLiteral("下拉选择");
// What the operator is told after a load that failed (the error itself is in the error log).
inline const QString ReportLoadFailedText = QStringLiteral("数据加载失败！");
// The period presets in menu order.
inline const QStringList ReportDatePresets = {
    QStringLiteral("今日"), QStringLiteral("昨日"), QStringLiteral("本周"), QStringLiteral("上周"),
    QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("本季"), QStringLiteral("上季"),
    QStringLiteral("今年"), QStringLiteral("去年"),
};

// ---- conditions ---------------------------------------------------------------------------
// The condition at opening: the period alone, " (field>='first' and field<'day after') ".
QString ReportOpeningCondition(const QString &dateField, const QDate &first, const QDate &last);
// The condition of "统计": "1=1", the period when dateTicked, then the report's filter part.
QString ReportStatisticsCondition(const QString &dateField, bool dateTicked, const QDate &first,
                                  const QDate &last, const QString &filterPart);
// The company filter part: " and b.companyid=" + the box's key when the check box is ticked
// and the box holds a name (its text comes from the picker alone); otherwise nothing.
QString ReportCompanyFilterPart(bool ticked, const QString &boxText, qint64 boxTag);
// A name filter part: " and " + column + "='" + the box's text with its quotes doubled + "'"
// when the check box is ticked and the box holds a name; otherwise nothing.
QString ReportNameFilterPart(bool ticked, const QString &column, const QString &boxText);

// A report's fields with their expressions, in select order.
using ReportFieldCatalogue = QList<QPair<QString, QString>>;
// The select list of the catalogue's fields that the column set shows or the window reads
// itself (extraFields), each once, as "expr as field", in catalogue order; fields outside the
// catalogue are left out. Field names match without letter case.
QString ReportCatalogueSelectList(const ReportFieldCatalogue &catalogue, const GridColumnSet &set,
                                  const QStringList &extraFields);
// The whole catalogue as a select list.
QString ReportCatalogueFields(const ReportFieldCatalogue &catalogue);

// The values a report gives the window.
struct ReportSetup {
    QString caption;
    QString gridName;
    QString dateField = QStringLiteral("b.billdate");
    QString filterLabel;           // Label12
    QString filterBoxName = QStringLiteral("Box_Company");
    // The filter box's picker: the two-column one, or the one-column one over a small table.
    bool oneColumnPicker = false;
    QString pickerFrom, pickerKey, pickerFields, pickerOrder, pickerWhere;
    // RadioGroup1 in two columns; no group when there are no items.
    QString radioCaption;
    QStringList radioItems;
    QString exportRight;
    bool printButton = false;      // SpeedButton1 "打印"
    // The period and the filter box; a report without them has its own conditions in
    // ConditionsExtra.
    bool periodAndFilter = true;
    // The grid's builder options, its groupings by radio item among them.
    const DocumentGridMember *gridMember = nullptr;
};

// The filter box over customers or suppliers: the two-column picker of "aa_company" under the
// kind's condition ("customerflag=1" or "providerflag=1").
void UseCompanyPicker(ReportSetup &setup, const QString &where);

class TReportFrame : public TChildForm
{
    Q_OBJECT
public:
    TReportFrame(int billKind, const ReportSetup &setup, QWidget *owner = nullptr);
    ~TReportFrame() override;

    const int BillKind;              // 0 sales, 1 outsourcing; fixed at creation
    QString ReportCondition;         // period and filter, without the audited test
    QString LoadCondition;           // the condition of the last load
    QString GridName;                // a report may choose it at each grid set-up
    QString FieldList;               // the loads' select list, made by the grid set-up

    MemTable FDM_Master1{QStringLiteral("FDM_Master1")};

    QTabWidget *PageControl1;        // "统计条件"
    QCheckBox *CheckBox1;            // the date, ticked and disabled
    QPushButton *SpdSelDate;         // "开单日期"
    QMenu *PM_SelDate;
    QList<QAction *> DatePresetItems;   // N6, N7, N8, N9, N10, N11, N14, N15, N12, N13
    QDateEdit *DateTimePicker1;
    QDateEdit *DateTimePicker2;
    QCheckBox *CheckBox6;            // the filter applies
    QLabel *Label12;
    TDropDownBox *FilterBox;         // Box_Company / Box_SJY / Box_SKFS
    // The filter box's drop-down: PL_TwoQuery with Frm_AA_TwoQuery1, or PL_OneQuery with
    // Frm_AA_OneQuery1 (the others null).
    QWidget *PL_TwoQuery = nullptr;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery1 = nullptr;
    QWidget *PL_OneQuery = nullptr;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1 = nullptr;
    QWidget *ConditionsExtra;        // the report's own conditions, above RadioGroup1
    QGroupBox *RadioGroup1 = nullptr;
    QButtonGroup *RadioButtons = nullptr;
    QPushButton *SpeedButton3;       // "统计"
    QLabel *LB_Msg;
    QPushButton *SpeedButton1 = nullptr;   // "打印"
    QPushButton *SpeedButton2;       // "导出"
    QPushButton *SpBtClose;          // "退出"
    GridView *cxGDBTV_M;
    QMenu *AutoResfreshPop1;
    QAction *Refresh1;               // "刷新" (F5)
    QAction *N2;                     // "收拢"
    QAction *N3;                     // "展开"
    QAction *N5;                     // "表格列配置"

    // The chosen radio item (-1 when none) and its caption.
    int RadioItemIndex() const;
    QString RadioItemCaption() const;
    void SetRadioItems(const QStringList &items);

    // The grid set-up worker, which ends by starting the load worker; the load worker alone.
    void StartReportGridSetup();
    void StartReportLoad();
    // Window-thread steps of the workers.
    void ShowWait(bool show, const QString &text);
    void BuildReportColumns(const GridColumnSet &set);
    void ExpandAllGroups();

    void ApplyDatePreset(const QString &word);
    void SpeedButton3Click();         // "统计"
    void SpeedButton2Click();         // "导出"
    void SpdSelDateClick();
    void Refresh1Click();
    void N2Click();
    void N3Click();
    void N5Click();
    void FilterBoxInitPopup();

protected:
    // The report's own steps.
    // At showing: the condition of the opening (default: this month up to today).
    virtual void ReportOpening();
    // The condition of "统计" (default: the period and the filter part).
    virtual QString StatisticsCondition() const;
    // On the window thread as the grid set-up starts (default: nothing).
    virtual void PrepareGridSetup() {}
    // On the window thread as a load starts, before the query: what the query reads of the
    // controls is taken here (default: nothing).
    virtual void TakeLoadChoices() {}
    // The filter part of "统计" (default: the company filter of the box on b.companyid).
    virtual QString ReportFilterPart() const;
    // Heading step at the start of every load (default: the chosen radio item's caption).
    virtual void ShowReportHeading();
    // On the window thread once the rows are in FDM_Master1, before the groups open; ok false
    // after a failed load (default: nothing).
    virtual void ReportLoaded(bool ok) { Q_UNUSED(ok); }
    // The load condition of a report condition.
    virtual QString ReportLoadCondition(const QString &reportCondition) const = 0;
    // The select list of the loads for the column set and the grouping fields.
    virtual QString ReportSelectList(const GridColumnSet &set, const QStringList &groupFields) const = 0;
    // The query on the worker thread, into a table of the worker's own. Reads no control.
    virtual PagedResult QueryReport(MemTable *target, const QString &loadCondition,
                                    const QString &selectList) const = 0;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The conditions Enter goes through, in order: the period and the filter box, the
    // report's own conditions (ConditionsExtra), then the radio group; Enter on the last one
    // runs "统计".
    QList<QWidget *> ConditionChain() const;

    const ReportSetup m_setup;

private:
    bool m_shown = false;
};
