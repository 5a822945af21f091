// "业务收款" / "外协付款": the audited orders of one side whose balance is not zero, a page at a
// time on the document-list frame, leading to a receipt (sales orders) or a payment
// (outsourcing orders) against the focused order. No state choice, line grid, batch or print.
#pragma once

#include "frames/DocumentList.h"

inline const QString ChargeQuery1Class = QStringLiteral("TFrm_AC_ChargeQuery1");
// The open-balance test every page adds: audited and not settled. A settled order holds
// exactly 0 (the state engine writes balances rounded, -0 as 0), so no tolerance is needed.
inline const QString OpenBalanceCondition = QStringLiteral("balance<>0 and billstate=1");

// The frame's values of one side: 0 sales orders, 1 outsourcing orders.
DocumentListKind ChargeQuery1Kind(int side);

class TFrm_AC_ChargeQuery1 : public TDocumentList
{
    Q_OBJECT
public:
    // The side is ChargeQueryKind's at creation, fixed for the window's life.
    explicit TFrm_AC_ChargeQuery1(QWidget *owner = nullptr);

    const int QueryKind;

    // 业务明细, double click, Enter on a row: the focused order read-only; nothing is re-read.
    void N8Click() override;

protected:
    // The first page shown: the keys start in the list (the page load focuses no row).
    void ShowWait(bool show, const QString &text, int followUp) override;

private:
    bool m_listFocused = false;
};
