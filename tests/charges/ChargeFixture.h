// What the charge editors' tests share: the operator and the defaults a charge editor reads,
// and the report output captured instead of printed.
#pragma once

#include "platform/report/ReportOutput.h"
#include "shared/KVZ63Clt.h"

#include <QList>

// An administrator, the default method, staff and invoice kind, the currency mark, no
// negative amounts, the number and date boxes locked, printing without a preview.
inline void SetChargeDefaults()
{
    using namespace Qt::StringLiterals;
    CurOperatorName = u"王开单"_s;
    CurRole = AdminRoleText;
    CurRights.clear();
    DefaultChargeType = u"现金"_s;
    DefaultReceiver = u"张收款"_s;
    DefaultPayer = u"李付款"_s;
    DefaultInvoiceType = u"普通发票"_s;
    AmountUnit = u"¥"_s;
    AllowNegativeAmount = false;
    AllowEditBillCode = false;
    AllowEditBillDate = false;
    PreviewBeforePrint = false;
}

// The kinds of report output asked for while it lives.
struct CapturedOutputs
{
    QList<ReportOutputKind> kinds;
    CapturedOutputs()
    {
        ReportOutput::hooks().output = [this](const ReportOutputRequest &r) {
            kinds.append(r.kind);
            return true;
        };
    }
    ~CapturedOutputs() { ReportOutput::resetHooks(); }
};
