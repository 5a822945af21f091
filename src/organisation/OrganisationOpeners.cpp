#include "organisation/OrganisationOpeners.h"

#include "organisation/AA_BaseList.h"
#include "organisation/Clt_DepartmentList.h"
#include "shell/WindowOpeners.h"

void RegisterOrganisationOpeners()
{
    RegisterModalOpener(QStringLiteral("TFrm_AA_BaseList"),
                        [](QWidget *parent) -> QDialog * { return new TFrm_AA_BaseList(parent); });
    RegisterModalOpener(QStringLiteral("TFrm_Clt_DepartmentList"),
                        [](QWidget *parent) -> QDialog * { return new TFrm_Clt_DepartmentList(parent); });
}
