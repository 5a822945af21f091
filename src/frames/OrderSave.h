// Saving an order from its editor, without a screen: the checks before saving, the snapshot of
// what the editor shows, the save request built from that snapshot, and the save with the audit
// that may follow it. The editor takes the snapshot on the window thread; the rest runs on any
// thread.
#pragma once

#include "documents/DocumentSave.h"
#include "frames/OrderEditor.h"
#include "shared/SaveRequest.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

class MemTable;

// The sums of the posted lines (deleted lines are no rows; an empty value counts 0).
struct OrderLineSums
{
    double qty = 0;
    double area = 0;      // t_marea
    double taxamt = 0;
    double amt = 0;
    double costamt = 0;
    double profit = 0;
};
// Lines at the rows left out are not counted.
OrderLineSums SumOrderLines(const MemTable &lines, const QList<int> &leftOut = {});

// The right "保存" needs: the new or the edit right of the values; the refusal text, or empty.
QString SaveRightRefusal(const OrderEditorValues &values, int editMode);

// What the checks before saving read: the texts as the boxes hold them and the label captions
// the messages are made of (a relabelled caption changes its message).
struct OrderValidationInput
{
    QString partyText, partyCaption;        // Box_Company, Label1
    QString discountText;                   // 优惠金额
    QString advanceText;                    // 预收金额
    QString actualCaption;                  // Label10
    QString chargeTypeText, chargeCaption;  // Box_SKFS, Label8
    // The line grid's captions by field: a refused line names its column so (a column not
    // shown by its usual caption).
    QHash<QString, QString> lineCaptions;
    // A line's key fields, no content of the line.
    QStringList lineKeys;
    QString advanceCaption;                 // Label13
};

// The box a failed check names: it takes the focus after the message.
enum class OrderCheckBox { None, Party, Lines, Discount, Advance, ChargeType };

struct OrderValidation
{
    QString message;          // the first failing check's message; empty when all passed
    OrderCheckBox box = OrderCheckBox::None;
    bool amountsRead = false; // the amount boxes were normalised (the texts below hold)
    QString discountText, advanceText, actualText;
    double discamt = 0, factamt = 0, payamt = 0;
    OrderLineSums sums;
    // The blank lines (IsBlankOrderLine), left out of the order: the save removes them.
    QList<int> blankRows;
    // The line and the field a refusal names, where the operator types next; -1 for none.
    int refusedRow = -1;
    QString refusedField;
};

// The checks in their order: the party, at least one line that is not blank, no line with a
// negative width, height, quantity, price, discount, tax rate, cost price or amount unless
// negative amounts are allowed (a line's first such column in that order is named), the amounts
// normalised and read (实际金额 recomputed from the lines and the discount), a negative actual
// amount unless allowed, an advance beyond the actual amount unless negative amounts are
// allowed (it would leave a negative balance), an advance without a payment method. The sums
// leave the blank lines out. The pending line must be posted before.
OrderValidation ValidateOrder(const OrderValidationInput &in, const MemTable &lines);

// What the save reads of the editor, taken on the window thread before the worker starts.
struct OrderSaveSnapshot
{
    int editMode = 0;
    int billId = 0;
    QDate billDate;
    QString billCode;           // as the number box holds it, not escaped
    bool billCodeShown = false; // the box still holds the number shown when the order was made
    QString operatorName;
    qint64 partyId = 0;
    QString linkman, phone, adr, deliveryType;
    QDate deliveryDate;         // null: the box is empty
    QString salesman, department, designer, chargeType, remark;
    double discamt = 0, factamt = 0, payamt = 0;
    OrderLineSums sums;
    QString amountUnit;         // AmountUnit, for the digit slots
    bool auditAfterSave = false;
    // An existing order: the row it was loaded from, as texts by column (null as "").
    QHash<QString, QString> stored;
    // The line table's changes since loading.
    DeltaSqlLists lines;
    bool linesChanged = false;
};

// The save request of the snapshot, or none when an existing order has nothing to save (no
// header change, no line change and no audit asked for). New order: the insert of every
// value; existing order: the changed columns only.
std::optional<SaveRequest> BuildOrderSaveRequest(const OrderEditorValues &values,
                                                 const OrderSaveSnapshot &snapshot);

// What the save worker found: the save's answer ("" saved, "no" nothing to save, else the
// message) and, after a save with the audit asked for, the audit's answer, apart.
struct OrderSaveOutcome
{
    QString saveAnswer;
    bool audited = false;     // the audit ran
    QString auditAnswer;
    int billId = 0;           // the order's key (the new key after an insert)
    QString billCode;         // the number stored
    bool saved() const { return saveAnswer.isEmpty() || saveAnswer == NothingToSaveAnswer; }
};

// Builds and executes the request, then audits the stored order when that was asked for and
// the save answered "". Any thread; a failure while building or executing answers
// "保存失败！", one in the audit the audit's failure text.
OrderSaveOutcome RunOrderSave(const OrderEditorValues &values, const OrderSaveSnapshot &snapshot);
