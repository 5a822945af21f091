#include "sales/SS_SaleInfo1.h"

TFrm_SS_SaleInfo1::TFrm_SS_SaleInfo1(QWidget *owner)
    : TOrderEditor(SalesEditorValues(), owner)
{
    setObjectName(QStringLiteral("Frm_SS_SaleInfo1"));
}
