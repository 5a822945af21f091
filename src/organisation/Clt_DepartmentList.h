// "部门目录": every department, stopped ones included, by name.
#pragma once

#include "organisation/MasterDataForms.h"

class TFrm_Clt_DepartmentList : public TMasterDataList
{
    Q_OBJECT
public:
    explicit TFrm_Clt_DepartmentList(QWidget *owner = nullptr);

    void ReloadDepartmentList() { ReloadList(); }
    void DeleteSelectedDepartments() { StartDeleteTickedRows(); }

protected:
    TMasterDataEdit *MakeItemEditor() override;
};
