// "计量单位": every unit, the default ones last, by name; sized to the main window's work area
// and never smaller than a child window.
#pragma once

#include "organisation/MasterDataForms.h"

class TFrm_AA_UnitList : public TMasterDataList
{
    Q_OBJECT
public:
    explicit TFrm_AA_UnitList(QWidget *owner = nullptr);

    void ReloadUnitList() { ReloadList(); }
    void DeleteSelectedUnits() { StartDeleteTickedRows(); }

protected:
    TMasterDataEdit *MakeItemEditor() override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_sized = false;
};
