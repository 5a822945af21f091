// Receipts, payments and vouchers ("ac_charge", one row each, no lines), without a screen: the
// kinds and their rights, the snapshot an editor takes before its save worker starts, the one
// family of save builders, the checks of the receipt or payment against an order and the loads
// of its editor. Everything here runs on any thread.
#pragma once

#include "documents/DocumentSave.h"
#include "platform/grid/MemTable.h"
#include "shared/SaveRequest.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>


// referbilltype of a charge row; billtype is 0 for kinds 0 and 2 (money in), 1 otherwise.
namespace ChargeKind {
inline constexpr int IncomeVoucher = 0;
inline constexpr int ExpenseVoucher = 1;
inline constexpr int Receipt = 2;
inline constexpr int Payment = 3;
} // namespace ChargeKind

inline const QString ChargeTable = QStringLiteral("ac_charge");
inline const QString ChargeKeyColumn = QStringLiteral("chargeid");
inline const QString &ChargeSaveFailedText = OrderSaveFailedText;

// What a kind of charge document is called and needs: a receipt or a payment against an
// order by BillKind (0 receipt against a sales order, 1 payment against an outsourcing order),
// or a voucher by BillType (0 income, 1 expense).
struct ChargeOrderKind
{
    int billKind = 0;     // billtype: 0 money in, 1 money out
    QString caption;      // window caption: "业务收款" / "外协付款", "收入单" / "开支单"
    QString rightModule;  // named in the refusals: "业务收款" / "业务付款", "收入单" / "开支单"
    QString addRight, editRight, auditRight, printRight;
    QString amountColumn; // s_amt / f_amt
    QString tooMuchText;  // the amount above the due (against an order)
    int rule = 7;         // numbering rule
    int printKind = 2;
};
ChargeOrderKind ChargeOrderKindOf(int billKind);
ChargeOrderKind ChargeVoucherKindOf(int billType);

// The staff who may receive (billType 0) or pay (1) money: the staff picker's condition.
QString ChargeStaffCondition(int billType);

// What a save reads of its editor, taken on the window thread.
struct ChargeSaveSnapshot
{
    int openMode = 0;          // 0 add, 1 modify
    int chargeId = 0;
    int billType = 0;          // 0 money in, 1 money out (BillKind of the order editor, BillType of vouchers)
    QDate billDate;
    QString amountText;        // the amount box, normalised
    QString receiver, method, invoiceKind, invoiceNo, remark;
    QString itemName;          // jskm_name: ChargeItemName, or the voucher's item box
    QString operatorName;      // CurOperatorName
    QString amountUnit;        // AmountUnit
    // Against an order.
    int billId = 0;
    int companyId = 0;
    QString orderCode, linkman, phone, adr;
    // A voucher: its number box and whether it still holds the number the editor showed.
    QString billCode;
    bool billCodeShown = false;
    // Modify mode: the row loaded when the editor opened, as texts by lower-case column.
    QHash<QString, QString> stored;
};

// The save request of a receipt or payment against an order (34 insert columns), or none
// when a modification changes nothing.
std::optional<SaveRequest> BuildChargeAgainstOrderRequest(const ChargeSaveSnapshot &s);
// The same for a voucher (28 insert columns; its number sent in both modes).
std::optional<SaveRequest> BuildChargeVoucherRequest(const ChargeSaveSnapshot &s);

// Builds and executes: "" saved (chargeId the new key in add mode, billCode when given the
// number stored), "no" nothing changed, otherwise the message; an unexpected failure answers
// "保存失败！". In modify mode an emptied number keeps the stored one.
QString SaveChargeAgainstOrder(const ChargeSaveSnapshot &s, int &chargeId, QString *billCode = nullptr);
QString SaveChargeVoucher(const ChargeSaveSnapshot &s, int &chargeId, QString *billCode = nullptr);

using ChargeSaver = QString (*)(const ChargeSaveSnapshot &, int &, QString *);

// The save worker's work: the builder, then the audit of the saved row when it was asked for
// (also after a save that found nothing to change).
struct ChargeSaveOutcome
{
    QString answer;   // "" or "no" saved, else the message to show
    int chargeId = 0; // the row's key (the new one after an insert, also when the audit failed)
    QString billCode; // after an insert: the number stored
    bool stored = false; // the builder saved the row (or found it unchanged), whatever the audit answered
    bool saved() const;
};
ChargeSaveOutcome RunChargeSave(ChargeSaver saver, const ChargeSaveSnapshot &s, bool auditAfterSave);

// A field of a loaded row's first row as text ("" without a row or such a field).
QString ChargeRowText(const MemTable &row, const QString &field);

// The method box left empty: its caption without the last character + "不能为空，请重新选择！";
// empty when a method is chosen.
QString ChargeMethodRefusal(const QString &methodText, const QString &methodCaption);

// ---- the receipt or payment against an order ------------------------------------------------

// Whether a modification's save would write nothing, the amount taken as the save normalises it.
bool ChargeSaveChangesNothing(const ChargeSaveSnapshot &s, bool voucher);

// The refusal of the right to add (openMode 0) or modify a charge row; empty when held. A
// modification that changes nothing only audits when asked to: the audit right suffices.
QString ChargeSaveRightRefusal(const ChargeOrderKind &kind, int openMode, bool changesNothing = false);
QString ChargePrintRightRefusal(const ChargeOrderKind &kind);

struct ChargeCheckInput
{
    QString amountText;                     // Edit13
    QString dueText;                        // Edit12
    QString methodText, methodCaption;      // Box_SKFS and its label
};
struct ChargeCheck
{
    QString message;     // the first failing check; empty when all passed
    bool tooMuch = false; // the amount is refused (else the method, when a message stands)
    QString amountText;  // the amount box's text normalised
};
// The amount normalised and not above the due (both compared as stored balances are rounded),
// then the method.
ChargeCheck CheckChargeAmountAndMethod(const ChargeOrderKind &kind, const ChargeCheckInput &in);

// The number of the oldest pending receipt or payment of the order, empty when none.
QString OldestPendingChargeCode(const ChargeOrderKind &kind, int billId);
QString PendingChargeText(const QString &billCode);

// The received or paid part of an order: factamt − balance as balances are stored.
double ChargeReceivedAmount(double factamt, double balance);

// What the editor of a receipt or payment loads on opening.
struct ChargeEdit1Load
{
    MemTable order;        // the order's row (SaleSelectFrom or OutSelectFrom)
    MemTable charge;       // modify mode: the row (ChargeSelectFrom)
    MemTable printStyles;  // printcfgid and stylename of the kind's styles
};
ChargeEdit1Load LoadChargeEdit1Data(const ChargeOrderKind &kind, int billId, int openMode, int chargeId);

// ---- the income or expense voucher ------------------------------------------------------------

// What the voucher editor loads on opening: in add mode the number it proposes (empty when
// none could be drawn), in modify mode the row (ChargeSelectFrom); the styles of its kind.
struct ChargeEdit2Load
{
    QString billCode;
    MemTable charge;
    MemTable printStyles;
};
ChargeEdit2Load LoadChargeEdit2Data(const ChargeOrderKind &kind, int openMode, int chargeId);

// The row a voucher insert stored, as the texts a later modification compares with: what
// the snapshot sent, under the number stored.
QHash<QString, QString> StoredVoucherTexts(const ChargeSaveSnapshot &s, const QString &billCode);
