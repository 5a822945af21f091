// "外协资料": one outsourcing supplier, added or changed.
#pragma once

#include "partners/AA_CompanyEdit.h"

class TFrm_AA_ProviderEdit1 : public TCompanyEdit
{
    Q_OBJECT
public:
    explicit TFrm_AA_ProviderEdit1(QWidget *owner = nullptr)
        : TCompanyEdit(CompanyRole::Supplier, owner)
    {}

    void FillProviderEditor(int mode) { FillCompanyEditor(mode); }
    void StartProviderSave() { StartSave(); }
    void RunProviderSave() { RunSave(); }
    void CopySavedProviderToGrid() { CopySavedToHost(); }
};

// Runs the editor modally for an opener (the two-column picker's add button) and frees it.
void OpenProviderEditor(const EditorRequest &request);
