/*
 * Fills the shell's opener registries with this folder's windows and editors; the registrations
 * must run before anything asks for one of them by name or kind.
 */
#include "organisation/OrganisationOpeners.h"

#include "organisation/AA_BaseList.h"
#include "organisation/AA_StaffEdit1.h"
#include "organisation/AA_StaffList.h"
#include "organisation/AA_UnitEdit1.h"
#include "organisation/AA_UnitList.h"
#include "organisation/Clt_DepartmentList.h"
#include "shared/EditorOpeners.h"
#include "shell/WindowOpeners.h"

void RegisterOrganisationOpeners()
{
    // The lambda builds a new window at each call and hands back the bare pointer; nothing is
    // created at registration, and nothing here keeps the window.
    RegisterModalOpener(QStringLiteral("TFrm_AA_BaseList"),
                        [](QWidget *parent) -> QDialog * { return new TFrm_AA_BaseList(parent); });
    RegisterModalOpener(QStringLiteral("TFrm_AA_UnitList"),
                        [](QWidget *parent) -> QDialog * { return new TFrm_AA_UnitList(parent); });
    RegisterModalOpener(QStringLiteral("TFrm_Clt_DepartmentList"),
                        [](QWidget *parent) -> QDialog * { return new TFrm_Clt_DepartmentList(parent); });
    // Registered as a child window, so its opener returns a QWidget, not a QDialog.
    RegisterChildOpener(QStringLiteral("TFrm_AA_StaffList"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_AA_StaffList(parent); });
    // The two-column picker's add button on units and staff.
    RegisterEditorOpener(EditorKind::Unit, OpenUnitEditor);
    RegisterEditorOpener(EditorKind::Staff, OpenStaffEditor);
}
