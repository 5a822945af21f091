// "部门资料": one department, added or changed. The opener sets the open mode and the host
// grid before showing it modally.
#pragma once

#include "organisation/MasterDataForms.h"

// Module 003: the rights of the list's commands and of the editor's buttons.
inline const MasterRights DepartmentRights{QStringLiteral("003"), QStringLiteral("部门目录")};

class TFrm_Clt_DepartmentEdit1 : public TMasterDataEdit
{
    Q_OBJECT
public:
    explicit TFrm_Clt_DepartmentEdit1(QWidget *owner = nullptr);

    QLineEdit *Edit1;       // name
    QLineEdit *Edit5;       // code
    QLineEdit *Edit2;       // person in charge
    QLineEdit *Edit4;       // document mark
    QLineEdit *Edit3;       // remark
    QCheckBox *CheckBox1;   // "停用标志"

    void StartDepartmentSave() { StartSave(); }
    void LoadDepartmentRecord() { LoadRecord(); }
    void CopySavedDepartmentToGrid() { CopySavedToHost(); }
    void FillDepartmentEditor(int mode);

protected:
    void FillEditor(int mode) override { FillDepartmentEditor(mode); }
    MasterRecord CollectRecord() const override;
    QString EmptyNameText() const override;
};

// Runs the editor modally for a picker's add button and frees it.
void OpenDepartmentEditor(const EditorRequest &request);
