// The document state engine: void, un-void, delete, audit and un-audit of sales and
// outsourcing orders, and delete, audit and un-audit of receipts and payments, each with all
// its side effects (the advance receipt or payment, order balances, the sales lines an
// outsourcing order takes, the company's running totals, the operation-log rows) in one
// transaction. No dialogs: every routine answers a text for the caller to show or collect.
#pragma once

#include <QString>
#include <stdexcept>

class DbConnection;

// Document kinds; also the log flag of their operation-log rows.
enum class BillKind { Sale = 0, Outsourcing = 1, Charge = 2 };

enum class BillOperation { Void = 0, Unvoid = 1, Delete = 2, Audit = 3, Unaudit = 4 };

// How a running total of "aa_company" moves.
enum class TotalsMode {
    AddReceivable = 0,        // t_s_amt + amount
    SubtractReceivable = 1,   // t_s_amt - amount
    AddPayable = 2,           // t_f_amt + amount
    SubtractPayable = 3,      // t_f_amt - amount
};

inline const QString BillVoidOrDeletedText = QStringLiteral("单据已作废或已删除！");
inline const QString BillAuditedOrDeletedText = QStringLiteral("单据已审核或已删除！");
inline const QString SaleAdvanceItem = QStringLiteral("业务预收款");
inline const QString OutsourcingAdvanceItem = QStringLiteral("外协预付款");
// A receipt or payment above its order's balance at the moment of its audit.
inline const QString ReceiptAboveDueText = QStringLiteral("本次收款不能大于应收金额！");
inline const QString PaymentAboveDueText = QStringLiteral("本次付款不能大于应付金额！");

// "作废失败！" … "反审核失败！": the answer after a technical failure.
QString BillOperationFailedText(BillOperation operation);

// Changes the state of one document (key: saleid, outid or chargeid) on a connection and in
// a BEGIN IMMEDIATE transaction of its own, so it may run on any worker thread. Answers the
// empty text when the change was committed; otherwise the refusal for the operator or the
// operation's failure text, with nothing written. Technical failures are recorded in the
// error log ("B_10001", "B_10002" or "B_10003"); refusals are not. Receipts and payments
// take delete, audit and un-audit only.
QString ChangeBillState(BillKind kind, BillOperation operation, int key);

// Delete, audit or un-audit of one "ac_charge" row inside the caller's transaction, with
// its effect on the referred order and on the running totals, and its log row. Answers the
// empty text or the message; the caller rolls back on a message. Technical failures are
// recorded as "B_10002". A receipt or payment whose amount is above its order's balance as
// the transaction reads it is refused (ReceiptAboveDueText / PaymentAboveDueText); only the
// advance an order's own audit books is exempt.
QString ChangeChargeState(DbConnection &connection, BillOperation operation, int key);

// Moves one company's running totals inside the caller's transaction; every total is stored
// rounded (RoundStoredAmount) and t_balance is t_s_amt - t_f_amt. A missing company changes
// nothing. A failure is recorded as "B_10003" and raised as TotalsUpdateFailed, so that the
// whole change rolls back without a second record.
void UpdateCompanyTotals(DbConnection &connection, TotalsMode mode, int companyId, double amount);

struct TotalsUpdateFailed : std::runtime_error
{
    TotalsUpdateFailed() : std::runtime_error("running totals not updated") {}
};

// ---- Callers ----------------------------------------------------------------------------

// A list applies an operation to its ticked rows through RunBatchOnRows (shared/
// Clt_ShowBillInfo.h), one ChangeBillState call per row, last to first, each committed on
// its own; the refusals become the lines of the failed-records dialog.

// An editor's audit on saving: after a save that stored (the empty text) or found nothing to
// change ("no") the audit's answer replaces it; a message is kept and nothing is audited.
QString AuditAfterSave(BillKind kind, const QString &saveAnswer, int key);
