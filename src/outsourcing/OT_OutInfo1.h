// The outsourcing-order editor: the order editor with the outsourcing values. The party is a
// supplier, lines are priced by the supplier's price list and carry no cost, and the button
// beside the lines takes sales lines that wait for outside work.
#pragma once

#include "frames/OrderEditor.h"

// The outsourcing editor's values (reads the program texts, so call after start-up set them).
OrderEditorValues OutsourcingEditorValues();

class TFrm_OT_OutInfo1 : public TOrderEditor
{
    Q_OBJECT
public:
    explicit TFrm_OT_OutInfo1(QWidget *owner = nullptr);

    // "待外协明细": the sales lines waiting for outside work, for the supplier picked.
    void SpdBillCntClick() override;
};

// Registers the editor of document kind 1 and the order host windows with the main window.
void RegisterOutsourcingOpeners();
