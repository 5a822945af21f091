/*
 * Computes an order line from its size, quantity, prices, discount, tax rate and formula, and ties
 * that computation to a line table. Before a post the hook fills an empty discount or price, reads
 * the inputs, computes, writes the results into the same record and then refuses negative inputs
 * by throwing. After a post or a delete the amounts are summed again, less the order's discount,
 * and handed to the display callback. The defaults given to a new line also decide which lines
 * count as blank.
 */
#include "frames/OrderLineComputation.h"

#include "platform/grid/MemTable.h"
#include "shared/AmountHelpers.h"
#include "shared/KVZ63Clt.h"

#include <QVariant>
#include <cmath>

namespace {

// The words a line's formula uses for its values; FormulaWithValues puts the numbers in their
// place.
const QString FormulaWidth = QStringLiteral("宽");
const QString FormulaHeight = QStringLiteral("高");
const QString FormulaQty = QStringLiteral("数量");
const QString FormulaPrice = QStringLiteral("单价");

// A posted row's value as a number; empty or no number counts 0.
double NumberAt(const MemTable &table, int row, const QString &field)
{
    const QVariant v = table.valueAt(row, field);
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return NumberOrZero(v.toString().trimmed());
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// An empty discount is no discount (1), not a free line.
bool HasNoDiscount(const MemTable &lines)
{
    // Only a missing or empty discount counts as none. A typed 0 is a discount: a price of 50
    // becomes 0 with it, but stays 50 when the field is empty.
    if (!lines.hasField(OrderLineField::Disc))
        return true;
    const QVariant v = lines.value(OrderLineField::Disc);
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

void Put(MemTable &lines, const QString &field, const QVariant &value)
{
    // A field the table lacks is passed over, so the same writes serve line tables with and
    // without the digit, cost or process columns.
    if (lines.hasField(field))
        lines.setValue(field, value);
}

// A new line's values by field; one table for making lines and for telling a blank one.
const QList<std::pair<QString, QVariant>> &NewLineDefaults()
{
    static const QList<std::pair<QString, QVariant>> defaults = {
        {QStringLiteral("myprocessflag"), 0},
        {OrderLineField::Qty, 1},
        {OrderLineField::Price, 0},
        {OrderLineField::Disc, 1},
    };
    return defaults;
}

// Empty, zero, or the field's default (invalid when it has none).
bool HoldsNothing(const MemField &field, const QVariant &v, const QVariant &fallback)
{
    if (!v.isValid() || v.isNull())
        return true;
    // The default counts as nothing typed: a quantity of 1 is nothing and 2 is content, while a
    // width of 1 is content because width has no default.
    auto nothingNumber = [&fallback](double d) {
        return d == 0 || (fallback.isValid() && d == fallback.toDouble());
    };
    // A "0" in a text field is something typed; the same "0" held as text in a number field is
    // not.
    if (field.type == MemFieldType::Text || v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        bool ok = false;
        const double d = text.toDouble(&ok);
        // A text counts as a number only where the field is one.
        return text.isEmpty() || (field.type != MemFieldType::Text && ok && nothingNumber(d));
    }
    switch (field.type) {
    case MemFieldType::Date:
    case MemFieldType::DateTime:
    case MemFieldType::Timestamp:
        // No default fills a date, so one that is present counts as content.
        return false;
    case MemFieldType::Blob:
        return v.toByteArray().isEmpty();
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A value that does not convert to a number counts as content, so its line is not taken
        // for blank.
        return ok && nothingNumber(d);
    }
    }
}

} // namespace

void SetNewLineDefaults(MemTable &lines)
{
    for (const auto &[field, value] : NewLineDefaults())
        Put(lines, field, value);
}

bool IsBlankOrderLine(const MemTable &lines, int row, const QStringList &keyFields)
{
    for (int f = 0; f < lines.fieldCount(); ++f) {
        const MemField &field = lines.field(f);
        // Keys, "by_" fields and the digit columns say nothing about typing; the digit columns are
        // written at every post, even of an untouched line. The other computed columns need no
        // exception: with price 0 and no size they come out 0.
        if (keyFields.contains(field.name, Qt::CaseInsensitive)
            || field.name.startsWith(QLatin1String("by_"), Qt::CaseInsensitive)
            || AmountDigitFields().contains(field.name, Qt::CaseInsensitive))
            continue;
        QVariant fallback;
        for (const auto &[name, value] : NewLineDefaults())
            if (name.compare(field.name, Qt::CaseInsensitive) == 0)
                fallback = value;
        if (!HoldsNothing(field, lines.valueAt(row, f), fallback))
            return false;
    }
    return true;
}

QList<int> BlankOrderLines(const MemTable &lines, const QStringList &keyFields)
{
    // The rows come out ascending, the order DeleteLines asks for.
    QList<int> rows;
    for (int r = 0; r < lines.recordCount(); ++r)
        if (IsBlankOrderLine(lines, r, keyFields))
            rows << r;
    return rows;
}

const QStringList &AmountDigitFields()
{
    // The position is the slot: name number n takes digits[n], which AmountDigitSlot made for slot
    // n. Reordering the names moves digits into the wrong columns, and a name added here needs a
    // place in OrderLineResult::digits too.
    static const QStringList fields = {
        QStringLiteral("f1"),  QStringLiteral("j1"),  QStringLiteral("y1"),  QStringLiteral("s1"),
        QStringLiteral("b1"),  QStringLiteral("q1"),  QStringLiteral("w1"),  QStringLiteral("sw1"),
        QStringLiteral("bw1"), QStringLiteral("qw1"), QStringLiteral("yy1"), QStringLiteral("sy1"),
        QStringLiteral("by1"), QStringLiteral("qy1"),
    };
    return fields;
}

QString FormulaWithValues(const QString &formula, double width, double height, double qty,
                          double price)
{
    // Plain text replacement of every occurrence. The four words share no characters and the
    // numbers contain none of them, so the order of the steps does not matter. With 2, 1.5, 4 and
    // 9, "宽*高*数量*单价" becomes "2*1.5*4*9".
    QString text = formula;
    text.replace(FormulaWidth, PlainNumberText(width));
    text.replace(FormulaHeight, PlainNumberText(height));
    text.replace(FormulaQty, PlainNumberText(qty));
    text.replace(FormulaPrice, PlainNumberText(price));
    return text;
}

double FormulaValueOrOne(const QString &formulaWithValues)
{
    const QString answer = EvaluateFormula(formulaWithValues);
    bool ok = false;
    const double value = answer.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 1.0;
}

OrderLineResult ComputeOrderLine(const OrderLineInputs &in, bool withCost)
{
    // Discount and tax rate are factors, not percentages. Price 10 with discount 0.9 gives 9; 2 by
    // 1.5 gives area 3, and quantity 4 a total area of 12. Without a formula the base is 36, a tax
    // rate of 0.1 adds 3.6, and the amount is 39.6. At a cost price of 5 the cost is 20 and the
    // profit 19.6, tax included.
    OrderLineResult r;
    r.newprice = RoundedAmountValue(in.price * in.disc);
    r.area = RoundedAreaValue(in.width * in.height);
    r.totalArea = RoundedAreaValue(in.qty * r.area);
    double cost = 0;
    // A formula replaces quantity times price altogether, so the quantity counts only if the
    // formula names it. "宽*高*数量*单价" makes the base above 2*1.5*4*9 = 108 instead of 36. The cost
    // runs through the same formula with the cost price in place of the discounted price.
    if (!in.formula.isEmpty()) {
        r.base = RoundedAmountValue(FormulaValueOrOne(
            FormulaWithValues(in.formula, in.width, in.height, in.qty, r.newprice)));
        if (withCost)
            cost = RoundedAmountValue(FormulaValueOrOne(
                FormulaWithValues(in.formula, in.width, in.height, in.qty, in.costprice)));
    } else {
        r.base = RoundedAmountValue(in.qty * r.newprice);
        if (withCost)
            cost = RoundedAmountValue(in.qty * in.costprice);
    }
    r.taxamt = r.base * in.taxrate;
    r.amt = r.base + r.taxamt;
    for (int slot = 0; slot < int(r.digits.size()); ++slot)
        r.digits[std::size_t(slot)] = AmountDigitSlot(slot, r.amt);
    if (withCost) {
        r.cost = cost;
        r.profit = r.amt - cost;
    }
    return r;
}

OrderLineInputs OrderLineInputsOf(const MemTable &lines)
{
    OrderLineInputs in;
    in.width = lines.asDouble(OrderLineField::Width);
    in.height = lines.asDouble(OrderLineField::Height);
    in.qty = lines.asDouble(OrderLineField::Qty);
    in.price = lines.asDouble(OrderLineField::Price);
    in.disc = HasNoDiscount(lines) ? 1.0 : lines.asDouble(OrderLineField::Disc);
    in.taxrate = lines.asDouble(OrderLineField::TaxRate);
    in.costprice = lines.asDouble(OrderLineField::CostPrice);
    // A table without a formula field yields an empty formula, which selects quantity times price.
    in.formula = lines.hasField(OrderLineField::Formula) ? lines.asString(OrderLineField::Formula)
                                                         : QString();
    return in;
}

void WriteOrderLineResult(MemTable &lines, const OrderLineResult &result, bool withCost)
{
    Put(lines, OrderLineField::NewPrice, result.newprice);
    Put(lines, OrderLineField::Area, result.area);
    Put(lines, OrderLineField::TotalArea, result.totalArea);
    Put(lines, OrderLineField::TaxAmt, result.taxamt);
    Put(lines, OrderLineField::Amt, result.amt);
    const QStringList &digitFields = AmountDigitFields();
    for (int slot = 0; slot < digitFields.size(); ++slot)
        Put(lines, digitFields.at(slot), result.digits[std::size_t(slot)]);
    // Without cost these two fields are left as they are, not cleared.
    if (withCost) {
        Put(lines, OrderLineField::CostAmt, result.cost);
        Put(lines, OrderLineField::Profit, result.profit);
    }
}

void ComputeOrderLineRecord(MemTable &lines, bool withCost)
{
    // The line shows and stores the discount and the price it was computed with: a product
    // without a price (a supplier's missing price-list row) stores 0, never null.
    if (HasNoDiscount(lines) && lines.hasField(OrderLineField::Disc))
        lines.setValue(OrderLineField::Disc, 1.0);
    if (lines.hasField(OrderLineField::Price) && lines.asString(OrderLineField::Price).trimmed().isEmpty())
        lines.setValue(OrderLineField::Price, 0.0);
    // Reading comes after the two fills above, and withCost goes to both calls so that cost is
    // written only when it was computed.
    WriteOrderLineResult(lines, ComputeOrderLine(OrderLineInputsOf(lines), withCost), withCost);
}

namespace {
struct NonNegativeColumn {
    const QString &field;
    const char16_t *caption;
};
// The order decides which field is named when several are negative: width before quantity, the
// amount last.
const NonNegativeColumn NonNegativeColumns[] = {
    {OrderLineField::Width, u"宽"},       {OrderLineField::Height, u"高"},
    {OrderLineField::Qty, u"数量"},       {OrderLineField::Price, u"单价"},
    {OrderLineField::Disc, u"折扣"},      {OrderLineField::TaxRate, u"税率"},
    {OrderLineField::CostPrice, u"成本价"}, {OrderLineField::Amt, u"金额"},
};
} // namespace

QString FirstNegativeLineField(const MemTable &lines, int row, bool withAmount)
{
    for (const NonNegativeColumn &column : NonNegativeColumns) {
        if (!withAmount && column.field == OrderLineField::Amt)
            continue;
        const int f = lines.fieldIndex(column.field);
        // A row below 0 means the current record with its pending values, otherwise the posted
        // row. An empty value converts to 0 and passes, and a field the table lacks is skipped.
        if (f >= 0 && (row < 0 ? lines.value(f) : lines.valueAt(row, f)).toDouble() < 0)
            return column.field;
    }
    return {};
}

QString NonNegativeLineCaption(const QString &field)
{
    for (const NonNegativeColumn &column : NonNegativeColumns)
        if (column.field == field)
            return QString::fromUtf16(column.caption);
    return field;
}

QString NegativeLineText(int row, const QString &caption)
{
    // Rows count from 0 and the message from 1: row 0 is shown as "第1行".
    return QStringLiteral("第%1行%2不能为负数！").arg(row + 1).arg(caption);
}

double SumLineAmounts(const MemTable &lines)
{
    double sum = 0;
    for (int row = 0; row < lines.recordCount(); ++row)
        sum += NumberAt(lines, row, OrderLineField::Amt);
    return sum;
}

QString ActualAmountText(const MemTable &lines, const QString &discountText)
{
    // The order's discount is a sum of money, not a rate: lines of 100 and 39.6 with "9.6" leave
    // 130.
    return FormatAmountValue(SumLineAmounts(lines) - NumberOrZero(discountText));
}

void InstallOrderLineHooks(MemTable &lines, const OrderLineHookSetup &setup)
{
    // The hooks hold copies of the setup's members, so the setup may go after this call; whatever
    // its callbacks refer to must live as long as the hooks.
    const bool withCost = setup.withCost;
    lines.setOnNewRecord(SetNewLineDefaults);
    lines.setBeforePost([withCost, caption = setup.lineCaption](MemTable &t) {
        ComputeOrderLineRecord(t, withCost);
        // Read at each post, so a change of the setting holds from the next post without
        // installing the hooks again.
        if (AllowNegativeAmount)
            return;
        // Checks the record about to be posted. The amount is left out here: only the values it is
        // computed from can stop the post.
        const QString field = FirstNegativeLineField(t, -1, false);
        if (!field.isEmpty()) {
            const QString shown = caption ? caption(field) : QString();
            throw MemTable::Abort(
                NegativeLineText(t.currentRow(), shown.isEmpty() ? NonNegativeLineCaption(field) : shown));
        }
    });
    // The discount is asked for at each run, so the total follows what the box holds then.
    auto recalc = [discount = setup.discountText, show = setup.showActual](MemTable &t) {
        if (show)
            show(ActualAmountText(t, discount ? discount() : QString()));
    };
    lines.setAfterPost(recalc);
    // A delete changes the sum without any post, so it needs the same step.
    lines.setAfterDelete(recalc);
}
