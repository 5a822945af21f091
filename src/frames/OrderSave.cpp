/*
 * Checks an order, turns it into one save request and runs that request together with the audit
 * that may follow. ValidateOrder settles the normalised amounts, the sums and the blank rows.
 * BuildOrderSaveRequest then works from a snapshot alone, with BuildInsert for edit mode 0 and
 * BuildUpdateSet for an existing order, so RunOrderSave touches no window. Both builders write SQL
 * text in which texts go through Quoted, amounts go through GeneralNumberText, and items end with
 * a comma whose last one is chopped at the end.
 */
#include "frames/OrderSave.h"

#include "documents/BillState.h"
#include "platform/grid/MemTable.h"
#include "frames/OrderLineComputation.h"
#include "shared/AmountHelpers.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/SaveExecutor.h"
#include "shared/TextHelpers.h"

namespace {

const QString DateForm = QStringLiteral("yyyy-MM-dd");

// An invalid date gives the empty text, the same form in which the stored row holds a null, so an
// empty date box and a null column compare as equal.
QString DateText(const QDate &date)
{
    return date.isValid() ? date.toString(DateForm) : QString();
}

// Escapes and then encloses in quotes, so callers hand over the raw text; one escaped beforehand
// would be escaped twice.
QString Quoted(const QString &text)
{
    return QLatin1Char('\'') + EscapeSqlText(text) + QLatin1Char('\'');
}

// A typed amount as the number it holds; a text that is none counts 0.
double TypedAmount(const QString &text)
{
    double value = 0;
    return ReadTypedNumber(text, value) ? value : 0;
}

// BuildInsert and BuildUpdateSet both ask here, so an order gets its cost and profit totals in
// both statements or in neither.
bool WithCost(const OrderEditorValues &values)
{
    return values.side == PriceSide::Sales;
}

// "cnamt='…'," and the 14 digit columns of an actual amount, each "column='slot',".
QString CapitalAndSlotsSet(double factamt, const QString &unit)
{
    QString s = QStringLiteral("cnamt=") + Quoted(AmountToChineseCapital(factamt)) + QLatin1Char(',');
    const QStringList &digits = AmountDigitFields();
    // The position in the list is the slot number, so the order of AmountDigitFields decides which
    // digit lands in which column: slot 0 goes to f1, slot 1 to j1.
    for (int slot = 0; slot < digits.size(); ++slot)
        s += digits.at(slot) + QLatin1Char('=') + Quoted(AmountDigitSlot(slot, factamt, unit))
             + QLatin1Char(',');
    return s;
}

// The column list and the value list of an insert, grown in step: the nth name belongs to the nth
// value, so an item must go through add and never into one list alone.
struct InsertLists
{
    QString fields, values;
    void add(const QString &field, const QString &value)
    {
        fields += field + QLatin1Char(',');
        values += value + QLatin1Char(',');
    }
    // An empty text leaves its column out of the insert altogether, so the column takes whatever
    // the database gives an unnamed one instead of ''.
    void addText(const QString &field, const QString &text)
    {
        if (!text.isEmpty())
            add(field, Quoted(text));
    }
};

// Fills the master's two lists for a new order. The order number is not among the columns; it
// travels in the master's billCode, which BuildOrderSaveRequest sets.
void BuildInsert(const OrderEditorValues &values, const OrderSaveSnapshot &s, SaveMaster &m)
{
    InsertLists l;
    l.add(QStringLiteral("billsource"), QStringLiteral("0"));
    l.add(QStringLiteral("billdate"), Quoted(DateText(s.billDate)));
    l.add(QStringLiteral("op_name"), Quoted(s.operatorName));
    l.add(QStringLiteral("billtype"), QStringLiteral("0"));
    l.add(QStringLiteral("companyid"), QString::number(s.partyId));
    l.addText(QStringLiteral("linkman"), s.linkman);
    l.addText(QStringLiteral("phone"), s.phone);
    l.addText(QStringLiteral("adr"), s.adr);
    l.addText(QStringLiteral("jhfs_name"), s.deliveryType);
    l.addText(QStringLiteral("jhfs_date"), DateText(s.deliveryDate));
    l.addText(QStringLiteral("ywy_name"), s.salesman);
    l.addText(QStringLiteral("department_name"), s.department);
    if (values.hasDesigner)
        l.addText(QStringLiteral("sjy_name"), s.designer);
    l.addText(QStringLiteral("skfs_name"), s.chargeType);
    l.addText(QStringLiteral("m_remark"), s.remark);
    l.add(QStringLiteral("discamt"), GeneralNumberText(s.discamt));
    l.add(QStringLiteral("factamt"), GeneralNumberText(s.factamt));
    l.add(QStringLiteral("payamt"), GeneralNumberText(s.payamt));
    // The open balance starts at the actual amount.
    l.add(QStringLiteral("balance"), GeneralNumberText(s.factamt));
    l.add(QStringLiteral("totalqty"), GeneralNumberText(s.sums.qty));
    l.add(QStringLiteral("totalmarea"), GeneralNumberText(s.sums.area));
    l.add(QStringLiteral("totaltaxamt"), GeneralNumberText(s.sums.taxamt));
    l.add(QStringLiteral("totalamt"), GeneralNumberText(s.sums.amt));
    if (WithCost(values)) {
        l.add(QStringLiteral("totalcostamt"), GeneralNumberText(s.sums.costamt));
        l.add(QStringLiteral("totalprofit"), GeneralNumberText(s.sums.profit));
    }
    l.add(QStringLiteral("cnamt"), Quoted(AmountToChineseCapital(s.factamt)));
    const QStringList &digits = AmountDigitFields();
    for (int slot = 0; slot < digits.size(); ++slot)
        l.add(digits.at(slot), Quoted(AmountDigitSlot(slot, s.factamt, s.amountUnit)));
    // The lists are never empty here, since billsource is always added, so this removes exactly
    // the trailing comma.
    l.fields.chop(1);
    l.values.chop(1);
    m.fields = l.fields;
    m.content = l.values;
}

// The set list of an existing order: every column whose value differs from the stored one.
QString BuildUpdateSet(const OrderEditorValues &values, const OrderSaveSnapshot &s)
{
    QString set;
    // A column the stored row lacks reads as the empty text, and therefore as 0 in the number
    // comparisons below.
    auto stored = [&s](const char *column) { return s.stored.value(QLatin1String(column)); };
    // Compares the texts exactly, and an emptied box is written as '', not as null; the delivery
    // date needs its own branch for that reason.
    auto text = [&](const char *column, const QString &now) {
        if (now != stored(column))
            set += QLatin1String(column) + QLatin1Char('=') + Quoted(now) + QLatin1Char(',');
    };
    // Numbers compare in the general form: "28.50" typed is the 28.5 stored.
    auto differs = [&](const char *column, double now) {
        return GeneralNumberText(now) != GeneralNumberText(NumberOrZero(stored(column)));
    };
    auto number = [&](const char *column, double now) {
        if (differs(column, now))
            set += QLatin1String(column) + QLatin1Char('=') + GeneralNumberText(now) + QLatin1Char(',');
    };

    text("billdate", DateText(s.billDate));
    // An emptied number box keeps the stored number.
    if (!s.billCode.isEmpty())
        text("billcode", s.billCode);
    if (s.partyId != stored("companyid").toLongLong())
        set += QStringLiteral("companyid=") + QString::number(s.partyId) + QLatin1Char(',');
    text("linkman", s.linkman);
    text("phone", s.phone);
    text("adr", s.adr);
    text("jhfs_name", s.deliveryType);
    // An empty box is the null date.
    const QString delivery = DateText(s.deliveryDate);
    if (delivery != stored("jhfs_date"))
        set += delivery.isEmpty() ? QStringLiteral("jhfs_date=null,")
                                  : QStringLiteral("jhfs_date=") + Quoted(delivery) + QLatin1Char(',');
    text("ywy_name", s.salesman);
    text("department_name", s.department);
    if (values.hasDesigner)
        text("sjy_name", s.designer);
    text("skfs_name", s.chargeType);
    text("m_remark", s.remark);
    number("totalamt", s.sums.amt);
    number("discamt", s.discamt);
    // The balance, the capital text and the digit columns all follow from the actual amount, so
    // they are written with it and only when it changed. A stored 28.5 that is now 30 gives
    // "factamt=30,balance=30," followed by the capital and the 14 slots.
    if (differs("factamt", s.factamt)) {
        const QString fact = GeneralNumberText(s.factamt);
        set += QStringLiteral("factamt=") + fact + QStringLiteral(",balance=") + fact + QLatin1Char(',');
        set += CapitalAndSlotsSet(s.factamt, s.amountUnit);
    }
    number("payamt", s.payamt);
    number("totalqty", s.sums.qty);
    number("totalmarea", s.sums.area);
    number("totaltaxamt", s.sums.taxamt);
    if (WithCost(values)) {
        number("totalcostamt", s.sums.costamt);
        number("totalprofit", s.sums.profit);
    }
    // With no difference found the list is empty and stays so, which is how BuildOrderSaveRequest
    // recognises an unchanged header.
    set.chop(1);
    return set;
}

} // namespace

OrderLineSums SumOrderLines(const MemTable &lines, const QList<int> &leftOut)
{
    OrderLineSums sums;
    const int qty = lines.fieldIndex(OrderLineField::Qty);
    const int area = lines.fieldIndex(OrderLineField::TotalArea);
    const int tax = lines.fieldIndex(OrderLineField::TaxAmt);
    const int amt = lines.fieldIndex(OrderLineField::Amt);
    const int cost = lines.fieldIndex(OrderLineField::CostAmt);
    const int profit = lines.fieldIndex(OrderLineField::Profit);
    // A column the table lacks has a negative index and counts 0, so lines without cost columns
    // can be summed too.
    auto at = [&lines](int row, int field) {
        return field < 0 ? 0.0 : lines.valueAt(row, field).toDouble();
    };
    for (int r = 0; r < lines.recordCount(); ++r) {
        // The rows left out are plain row positions, so no line may be removed or inserted between
        // finding them and this sum.
        if (leftOut.contains(r))
            continue;
        sums.qty += at(r, qty);
        sums.area += at(r, area);
        sums.taxamt += at(r, tax);
        sums.amt += at(r, amt);
        sums.costamt += at(r, cost);
        sums.profit += at(r, profit);
    }
    return sums;
}

// Edit mode 0 is a new order; every other mode asks for the edit right.
QString SaveRightRefusal(const OrderEditorValues &values, int editMode)
{
    const bool isNew = editMode == 0;
    if (HasRight(isNew ? values.newRight : values.editRight))
        return {};
    return RightRefusedText(values.rightModule, isNew ? QStringLiteral("新增") : QStringLiteral("修改"));
}

// Stops at the first failing check, so what lies beyond it keeps its defaults. A refused line
// leaves box at None and is named by refusedRow and refusedField instead.
OrderValidation ValidateOrder(const OrderValidationInput &in, const MemTable &lines)
{
    OrderValidation v;
    if (in.partyText.isEmpty()) {
        v.message = DropLastChar(in.partyCaption) + QStringLiteral("不能为空，请重新选择！");
        v.box = OrderCheckBox::Party;
        return v;
    }
    v.blankRows = BlankOrderLines(lines, in.lineKeys);
    // A table without rows gives 0 == 0 and is refused here as well, with the same message as one
    // holding nothing but blank lines.
    if (lines.recordCount() == v.blankRows.size()) {
        v.message = EmptyLinesText;
        v.box = OrderCheckBox::Lines;
        return v;
    }
    if (!AllowNegativeAmount) {
        // The setting allows negative amounts and prices: off, no line goes below 0.
        for (int r = 0; r < lines.recordCount(); ++r) {
            if (v.blankRows.contains(r))
                continue;
            const QString field = FirstNegativeLineField(lines, r);
            if (field.isEmpty())
                continue;
            v.message = NegativeLineText(r, in.lineCaptions.value(field, NonNegativeLineCaption(field)));
            v.refusedRow = r;
            v.refusedField = field;
            return v;
        }
    }
    // Set before the amount checks, so a refusal from here on still hands back the normalised
    // texts and the sums.
    v.amountsRead = true;
    // The discount must be normalised before the actual amount is derived from it: lines of 100
    // and 50 with a discount of 20 give 130.
    v.discountText = NormalizedAmountText(in.discountText);
    v.advanceText = NormalizedAmountText(in.advanceText);
    // From the lines: a copied header may have put its source's amount back into the box.
    v.actualText = ActualAmountText(lines, v.discountText);
    v.discamt = TypedAmount(v.discountText);
    v.factamt = TypedAmount(v.actualText);
    v.payamt = TypedAmount(v.advanceText);
    v.sums = SumOrderLines(lines, v.blankRows);
    // Has to come before the advance check. Lines of 100 with a discount of 120 make -20, which
    // even an advance of 0 exceeds, so the other check would send the operator to the wrong box.
    if (!AllowNegativeAmount && v.factamt < 0) {
        v.message = DropLastChar(in.actualCaption) + QStringLiteral("不能为负数！");
        // The actual amount is the lines' less the discount: the discount is what is typed.
        v.box = OrderCheckBox::Discount;
        return v;
    }
    // An advance beyond the order leaves a negative balance, as a receipt beyond the due would.
    if (!AllowNegativeAmount && v.payamt > v.factamt) {
        v.message = DropLastChar(in.advanceCaption) + QStringLiteral("不能大于") + DropLastChar(in.actualCaption)
                    + QStringLiteral("！");
        v.box = OrderCheckBox::Advance;
        return v;
    }
    if (v.payamt > 0 && in.chargeTypeText.isEmpty()) {
        v.message = DropLastChar(in.chargeCaption) + QStringLiteral("不能为空，请重新选择！");
        v.box = OrderCheckBox::ChargeType;
    }
    return v;
}

std::optional<SaveRequest> BuildOrderSaveRequest(const OrderEditorValues &values,
                                                 const OrderSaveSnapshot &snapshot)
{
    SaveMaster m;
    m.modalFlag = SaveModal::Document;
    m.billFlag = values.kind;
    m.table = values.masterTable;
    m.keyColumn = values.keyField;
    m.rule = values.numberingRule;
    m.billCode = snapshot.billCode;
    if (snapshot.editMode == 0) {
        m.updateFlag = SaveUpdate::Insert;
        m.key = 0;
        m.billCodeShown = snapshot.billCodeShown;
        BuildInsert(values, snapshot, m);
    } else {
        const QString set = BuildUpdateSet(values, snapshot);
        // An audit asked for without any change must still produce a request. Returning none makes
        // RunOrderSave answer NothingToSaveAnswer, and it audits only after an empty answer.
        if (set.isEmpty() && !snapshot.linesChanged && !snapshot.auditAfterSave)
            return std::nullopt;
        m.updateFlag = set.isEmpty() ? SaveUpdate::LinesOnly : SaveUpdate::Update;
        m.content = set;
        m.key = snapshot.billId;
        // The log row names the order by its stored number when the box was emptied.
        if (m.billCode.isEmpty())
            m.billCode = snapshot.stored.value(QStringLiteral("billcode"));
    }
    SaveRequest request(m);
    AddDetailTableToRequest(snapshot.lines, request, 0, values.lineTable);
    return request;
}

OrderSaveOutcome RunOrderSave(const OrderEditorValues &values, const OrderSaveSnapshot &snapshot)
{
    OrderSaveOutcome out;
    out.billId = snapshot.billId;
    out.billCode = snapshot.billCode;
    // Stands until a step below replaces it; the catch sets it again because an exception may come
    // after a reply's message was already taken over.
    out.saveAnswer = OrderSaveFailedText;
    try {
        const std::optional<SaveRequest> request = BuildOrderSaveRequest(values, snapshot);
        if (!request) {
            out.saveAnswer = NothingToSaveAnswer;
        } else {
            const SaveReply reply = ExecuteSaveRequest(*request);
            out.saveAnswer = reply.msg;
            // Key and number are taken over only from a successful reply, so after a failed save
            // the outcome still carries those of the snapshot.
            if (reply.ok()) {
                out.billCode = reply.billCode;
                if (snapshot.editMode == 0)
                    out.billId = reply.key;
            }
        }
    } catch (...) {
        out.saveAnswer = OrderSaveFailedText;
    }
    // Runs after the save because a new order has its key only from the reply. The audit has its
    // own try, so its failure leaves saveAnswer empty and the order counts as saved; audited is
    // set before the call and stays true even if that throws.
    if (out.saveAnswer.isEmpty() && snapshot.auditAfterSave) {
        out.audited = true;
        try {
            out.auditAnswer = ChangeBillState(BillKind(values.kind), BillOperation::Audit, out.billId);
        } catch (...) {
            out.auditAnswer = BillOperationFailedText(BillOperation::Audit);
        }
    }
    return out;
}
