// "业务查询": the saved sales orders a page at a time on the document-list frame, with the
// copy of an order into a new one.
#pragma once

#include "frames/DocumentList.h"

inline const QString SaleQueryCaption = QStringLiteral("业务查询");
// The right of a new sales order, which the copy needs.
inline const QString NewSaleRight = QStringLiteral("0101402");

// The sales list's values of the frame.
DocumentListKind SaleQueryKind();

class TFrm_SS_SaleQuery1 : public TDocumentList
{
    Q_OBJECT
public:
    explicit TFrm_SS_SaleQuery1(QWidget *owner = nullptr);

    // 复制单据: the focused order copied into a new one through the main window.
    void CopyCommand() override;
};
