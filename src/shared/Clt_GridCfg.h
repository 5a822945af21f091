// The modal dialog "表格列配置": the operator changes, for one named column set, the caption,
// width, position and visibility of each column. It shows the operator's own set of that name,
// or the default set; 保存 stores the whole set as the operator's own (one transaction);
// 恢复默认列配置 deletes the operator's set so that the default applies again. Opened through
// OpenGridColumnConfig (GridKit.h), which checks the right and returns Changed.
#pragma once

#include "platform/grid/MemTable.h"
#include "shared/GridLayout.h"
#include "shared/UnsavedWork.h"

#include <QDialog>
#include <optional>

class GridView;
class QPushButton;

inline const QString GridCfgRestoreQuestion = QStringLiteral("是否确定恢复默认列配置？");
inline const QString GridCfgRestoreWaitText = QStringLiteral("正在恢复默认列配置，请稍候......");
inline const QString GridCfgSavedText = QStringLiteral("保存成功！");

class TFrm_Clt_GridCfg : public QDialog, public UnsavedWorkHolder
{
    Q_OBJECT
public:
    explicit TFrm_Clt_GridCfg(QWidget *owner = nullptr);
    ~TFrm_Clt_GridCfg() override;

    QString GridName;        // set by the opener before showing
    bool Changed = false;    // true once 保存 was pressed or the restore confirmed

    // The rows of the set being edited: every column of the set, its key first.
    MemTable FDM_Master1{QStringLiteral("FDM_Master1")};

    GridView *cxGDBTV_M;
    QPushButton *SpeedButton7;   // "恢复默认列配置"
    QPushButton *BitBtn1;        // "保存(&S)"
    QPushButton *BitBtn3;        // "退出(&C)"

    void StartGridConfigLoad();
    void StartGridConfigSave();
    void StartGridConfigRestore();

    void BitBtn1Click();
    void SpeedButton7Click();
    void BitBtn3Click();

    // Steps on the window thread.
    void FillGridConfigTable(MemTable &&rows);
    // The wait window and the dialog's lock; after hiding, the first row is focused.
    void ShowWait(bool show, const QString &text);
    void ShowSaveMessage(const QString &text);

    // Typed work that is not saved: a caption, width, position or tick differs from what was
    // loaded or last saved, or a cell being typed in holds new text. Never while a worker runs.
    bool HoldsUnsavedWork() const override;
    // 退出, Esc and the close box: typed work asks DiscardUnsavedText first; the default answer
    // keeps the dialog.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The operator's values of every row, in order.
    static QStringList ConfigTexts(const MemTable &rows);
    bool m_shown = false;
    std::optional<QStringList> m_filledTexts;   // none until the set is loaded
};

// The rows of a column set as the dialog edits them: the key ("stafflvcfgid" for an
// operator's set, "gridcfgid" for a default one), "staffid" for an operator's set, then every
// column of the set; "m_showflag" is a true/false field for the check box.
MemTable GridConfigTable(const GridColumnSet &set);

// Stores the rows as the logged-in operator's own set of that name, replacing the old rows,
// in one transaction: every field but the first (the key) and "gridcfgid", "stafflvcfgid",
// "staffid", "gridname", with the operator and the set name in front. A null number (an
// emptied width or position) fails the save, and so does a set without rows (a failed load),
// which would only delete the operator's layout. "" on success; "保存失败！" (the old rows kept,
// the reason in the error log) on any failure.
QString SaveGridColumns(const QString &gridName, const MemTable &rows);
