// The sales-order editor: the order editor with the sales values.
#pragma once

#include "sales/OrderEditor.h"

class TFrm_SS_SaleInfo1 : public TOrderEditor
{
    Q_OBJECT
public:
    explicit TFrm_SS_SaleInfo1(QWidget *owner = nullptr);
};
