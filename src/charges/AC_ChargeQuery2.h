// "收付款查询": every receipt, payment and voucher of "ac_charge" a page at a time on the
// document-list frame, narrowed by period, direction (收款, 付款) and state (待审核, 已审核);
// audits, un-audits, deletes, prints and exports the ticked rows and opens the focused one in
// the editor of its kind.
#pragma once

#include "frames/DocumentList.h"

inline const QString ChargeQuery2Caption = QStringLiteral("收付款查询");
inline const QString ChargeQuery2Class = QStringLiteral("TFrm_AC_ChargeQuery2");
// The income and expense voucher editor, opened through the registry.
inline const QString VoucherEditorClass = QStringLiteral("TFrm_AC_ChargeEdit2");

// The list's values of the frame.
DocumentListKind ChargeQuery2Kind();

class TFrm_AC_ChargeQuery2 : public TDocumentList
{
    Q_OBJECT
public:
    explicit TFrm_AC_ChargeQuery2(QWidget *owner = nullptr);

    // 修改单据, double click, Enter on a row: a voucher (referbilltype 0 or 1) in the voucher
    // editor, a receipt or payment against an order (2 or 3) in the receipt editor on that
    // order; the row re-read after a save. No right, no question.
    void N8Click() override;
};
