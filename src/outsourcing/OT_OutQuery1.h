// "外协查询": the saved outsourcing orders a page at a time on the document-list frame, with
// the payment to the supplier where the sales list takes a receipt, and no copy.
#pragma once

#include "frames/DocumentList.h"

inline const QString OutQueryCaption = QStringLiteral("外协查询");

// The outsourcing list's values of the frame.
DocumentListKind OutQueryKind();

class TFrm_OT_OutQuery1 : public TDocumentList
{
    Q_OBJECT
public:
    explicit TFrm_OT_OutQuery1(QWidget *owner = nullptr);
};
