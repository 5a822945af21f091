// "客户目录": the customers.
#pragma once

#include "partners/AA_CompanyList.h"

// Binds the shared company list to the customer role and gives it its object name.
class TFrm_AA_CustomerList : public TCompanyList
{
    Q_OBJECT
public:
    explicit TFrm_AA_CustomerList(QWidget *owner = nullptr)
        : TCompanyList(CompanyRole::Customer, owner)
    {
        setObjectName(QStringLiteral("Frm_AA_CustomerList"));
    }
};
