// "外协目录": the outsourcing suppliers.
#pragma once

#include "partners/AA_CompanyList.h"

// Binds the shared company list to the supplier role; the base class does all the listing work.
class TFrm_AA_ProviderList : public TCompanyList
{
    Q_OBJECT
public:
    explicit TFrm_AA_ProviderList(QWidget *owner = nullptr)
        : TCompanyList(CompanyRole::Supplier, owner)
    {
        setObjectName(QStringLiteral("Frm_AA_ProviderList"));
    }
};
