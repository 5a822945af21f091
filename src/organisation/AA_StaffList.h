// "员工目录": the staff members a page at a time, narrowed by department and by whether they
// have left, searched by the field the box names; adding and editing through the staff
// editor, which writes into this list's grid.
#pragma once

#include "organisation/PagedMasterList.h"

enum class StaffStatus;

// The search box's items and what each searches by.
const QList<ListSearchItem> &StaffSearchItems();

class TFrm_AA_StaffList : public TPagedMasterList
{
    Q_OBJECT
public:
    explicit TFrm_AA_StaffList(QWidget *owner = nullptr);

    // The state buttons "全部", "在职", "离职".
    StaffStatus SelectedStatus() const;

    void StartDepartmentTreeLoad() { StartTreeLoad(); }
    void StartStaffGridSetup() { StartGridSetup(); }
    void StartStaffListLoad() { StartListLoad(); }
    void StartStaffDelete() { StartDeleteTickedRows(); }
    void ResetStaffListFilter() { ResetListFilter(); }

protected:
    bool LoadTreeRows(MemTable *rows) override;
    void FillTree(MemTable &rows) override;
    QString BuildListCondition() override;
    void OpenItemEditor(int openMode) override;
};
