// The child window "系统日志": every operation-log row, newest first, one page at a time,
// narrowed by a period tree and a keyword; export and deletion of the ticked rows.
#pragma once

#include "platform/grid/MemTable.h"
#include "shell/ChildWindow.h"

class GridView;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class TListPager;
struct PagedResult;

inline const QString SysLogCaption = QStringLiteral("系统日志");
inline const QString SysLogKeywordHint = QStringLiteral("操作员/单据编号/事件等");
inline const QString SysLogGridHint = QStringLiteral("单击右键更多操作......");
inline const QString SysLogDeleteQuestion = QStringLiteral("是否确定删除？");

class TFrm_Clt_SysLog : public TChildForm
{
    Q_OBJECT
public:
    explicit TFrm_Clt_SysLog(QWidget *owner = nullptr);
    ~TFrm_Clt_SysLog() override;

    QString KeywordCondition = QStringLiteral("1=1");   // "1=1" or the keyword test
    QString ListCondition;                                // condition of the last load

    MemTable FDM_Master1{QStringLiteral("FDM_Master1")};

    QSplitter *Splitter1;
    QTabWidget *PageControl1;    // the page "日期"
    QTreeWidget *TreeView1;      // "全部" and its eight periods
    QLabel *Label1;              // "请输入查询关键词："
    QLineEdit *Edit1;            // the keyword
    QPushButton *SpeedButton3;   // "查询"
    QPushButton *SpBtDelete;     // "删除"
    QPushButton *SpBtClose;      // "退出"
    GridView *cxGDBTV_M;
    TListPager *Pager;           // CurrentPage, PagedMode, PageAction, ListPageCount
    QMenu *PopupMenu1;
    QAction *N6;                 // "刷新" (F5)
    QAction *N8;                 // "导出数据"

    // One load on a worker behind the wait window with the pager's page and mode; returns at
    // once.
    void StartSysLogLoad();
    // Steps of a load on the window thread.
    void BuildSysLogCondition();
    void UpdateSysLogPager(const PagedResult &result);
    void ShowWait(bool show, const QString &text, int followUp);

    // Deletes the ticked rows on a worker, one transaction each; the rows that went leave the
    // grid, the rows refused are listed in the failed-records dialog.
    void StartSysLogDelete();

    void SpeedButton3Click();          // "查询", also Enter in the keyword box
    void TreeView1Click();             // a period chosen
    void SpBtDeleteClick();
    void N6Click();                    // "刷新"
    void N8Click();                    // "导出数据"
    // The selected period's word ("全部" when none is selected).
    QString SelectedPeriod() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_shown = false;
};
