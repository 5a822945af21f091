// "计量单位资料": one unit of measure, added or changed. The formula box is read-only: the
// formula changes only through the formula editor or by the default.
#pragma once

#include "organisation/MasterDataForms.h"

class QToolButton;

// Module 002: the rights of the list's commands and of the editor's buttons.
inline const MasterRights UnitRights{QStringLiteral("002"), QStringLiteral("计量单位")};

class TFrm_AA_UnitEdit1 : public TMasterDataEdit
{
    Q_OBJECT
public:
    explicit TFrm_AA_UnitEdit1(QWidget *owner = nullptr);

    QLineEdit *Edit1;          // name
    QLineEdit *Edit5;          // code
    QLineEdit *Edit2;          // amount formula, read-only
    QToolButton *SpeedButton3; // "编辑计算公式"
    QLineEdit *Edit3;          // remark
    QCheckBox *CheckBox2;      // "默认标志"
    QCheckBox *CheckBox1;      // "停用标志"

    void StartUnitSave() { StartSave(); }
    void LoadUnitRecord() { LoadRecord(); }
    void CopySavedUnitToGrid() { CopySavedToHost(); }
    void FillUnitEditor(int mode);
    // Opens the formula editor on the box's formula; a confirmed one comes back trimmed.
    void SpeedButton3Click();

protected:
    void FillEditor(int mode) override { FillUnitEditor(mode); }
    MasterRecord CollectRecord() const override;
    QString EmptyNameText() const override;
    void PrepareSave() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Runs the editor modally for a picker's add button and frees it.
void OpenUnitEditor(const EditorRequest &request);
