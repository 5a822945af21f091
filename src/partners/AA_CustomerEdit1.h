// "客户资料": one customer, added or changed, with its area, discount and price rule.
#pragma once

#include "partners/AA_CompanyEdit.h"

class TFrm_AA_CustomerEdit1 : public TCompanyEdit
{
    Q_OBJECT
public:
    explicit TFrm_AA_CustomerEdit1(QWidget *owner = nullptr)
        : TCompanyEdit(CompanyRole::Customer, owner)
    {}

    void FillCustomerEditor(int mode) { FillCompanyEditor(mode); }
    void StartCustomerSave() { StartSave(); }
    void RunCustomerSave() { RunSave(); }
    void CopySavedCustomerToGrid() { CopySavedToHost(); }
};

// Runs the editor modally for an opener (the two-column picker's add button) and frees it.
void OpenCustomerEditor(const EditorRequest &request);
