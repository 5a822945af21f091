// The sales-order editor: the order editor with the sales values.
#pragma once

#include "frames/OrderEditor.h"

// The sales editor's values (reads the program texts, so call after start-up set them).
OrderEditorValues SalesEditorValues();

class TFrm_SS_SaleInfo1 : public TOrderEditor
{
    Q_OBJECT
public:
    explicit TFrm_SS_SaleInfo1(QWidget *owner = nullptr);

    // "文件开单": lines made from the customer's files.
    void SpdBillCntClick() override;
};

// Registers the editor of document kind 0 and the order host windows with the main window.
void RegisterSalesOpeners();
