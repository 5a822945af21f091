// The computation of an order line when it is posted (areas, discounted price, amount by the
// unit's formula, tax, the digit columns of the amount, cost and profit) and the actual amount
// of an order from its posted lines. Plain functions over the setting values AmountDecimals,
// AreaDecimals and AmountUnit; the adapter at the end binds them to a line table's hooks.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class MemTable;

// The line columns the computation reads and writes.
namespace OrderLineField {
inline const QString Width = QStringLiteral("d_width");
inline const QString Height = QStringLiteral("d_height");
inline const QString Qty = QStringLiteral("qty");
inline const QString Price = QStringLiteral("price");
inline const QString Disc = QStringLiteral("disc");
inline const QString TaxRate = QStringLiteral("taxrate");
inline const QString CostPrice = QStringLiteral("costprice");
inline const QString Formula = QStringLiteral("by_calcformula");   // the unit's formula (joined)
inline const QString NewPrice = QStringLiteral("newprice");
inline const QString Area = QStringLiteral("d_marea");
inline const QString TotalArea = QStringLiteral("t_marea");
inline const QString TaxAmt = QStringLiteral("taxamt");
inline const QString Amt = QStringLiteral("amt");
inline const QString CostAmt = QStringLiteral("costamt");
inline const QString Profit = QStringLiteral("profit");
} // namespace OrderLineField

// The 14 digit columns of an amount, slot 0 (分) first: f1, j1, y1 … by1, qy1.
const QStringList &AmountDigitFields();

// What a line is computed from; an empty value counts as 0, an empty discount as 1.
struct OrderLineInputs
{
    double width = 0;
    double height = 0;
    double qty = 0;
    double price = 0;       // before the discount
    double disc = 0;        // factor, 1 = none
    double taxrate = 0;
    double costprice = 0;
    QString formula;        // the unit's formula over 宽, 高, 数量 and 单价; empty: qty × price
};

// The derived columns of a line.
struct OrderLineResult
{
    double newprice = 0;    // rounded as an amount
    double area = 0;        // d_marea, rounded as an area
    double totalArea = 0;   // t_marea
    double base = 0;        // the amount before tax, rounded as an amount
    double taxamt = 0;      // base × taxrate, not rounded
    double amt = 0;         // base + taxamt, not rounded
    std::array<QString, 14> digits;   // AmountDigitSlot 0 to 13 of amt
    double cost = 0;        // costamt, rounded as an amount (not computed without the cost part)
    double profit = 0;      // amt − cost, not rounded
};

// The formula with 宽, 高, 数量 and 单价 (in that order) replaced by the numbers in plain
// notation, so that a tiny width never reaches the evaluator as "1E-6".
QString FormulaWithValues(const QString &formula, double width, double height, double qty,
                          double price);
// The value of a formula with its numbers put in; 1.0 when the evaluator refuses it.
double FormulaValueOrOne(const QString &formulaWithValues);

// The whole computation of one line; withCost false leaves cost and profit at 0 (the
// outsourcing lines carry neither).
OrderLineResult ComputeOrderLine(const OrderLineInputs &in, bool withCost = true);

// The inputs of the table's current record (the edit buffer while posting).
OrderLineInputs OrderLineInputsOf(const MemTable &lines);
// Writes the derived columns into the current record; withCost false writes neither costamt
// nor profit. Columns the table lacks are skipped.
void WriteOrderLineResult(MemTable &lines, const OrderLineResult &result, bool withCost = true);
// Reads, computes and writes the current record: the before-post step of a line table. An
// empty discount is written as 1 and an empty price as 0, the values it was computed with.
void ComputeOrderLineRecord(MemTable &lines, bool withCost = true);

// ---- values that may not go below 0 -----------------------------------------------------
// While negative amounts are not allowed (AllowNegativeAmount off) no line goes below 0 in
// 宽, 高, 数量, 单价, 折扣, 税率 and 成本价, first those the operator types, in the grid's order,
// so that a refusal names the value to type again; then 金额, which a unit's formula alone can
// make negative from values that are not. The first of those fields below 0 in the row (-1: the
// current record, the edit buffer while posting), 金额 left out unless withAmount; empty when
// none is.
QString FirstNegativeLineField(const MemTable &lines, int row = -1, bool withAmount = true);
// The shipped caption of such a field ("单价").
QString NonNegativeLineCaption(const QString &field);
// "第2行数量不能为负数！": a line's value below 0 while negative amounts are not allowed.
QString NegativeLineText(int row, const QString &caption);

// Sum of the stored amt of the posted lines (deleted lines are no rows; empty counts 0).
double SumLineAmounts(const MemTable &lines);
// 实际金额 as shown: the sum of the lines' amounts less 优惠金额 (a text that is no number
// counts 0), through FormatAmountValue.
QString ActualAmountText(const MemTable &lines, const QString &discountText);

// ---- new and blank lines ----------------------------------------------------------------
// Writes a new line's defaults into the current (new) record, whichever command makes the
// line: not made outside, quantity 1, price 0, no discount. Fields the table lacks are skipped.
void SetNewLineDefaults(MemTable &lines);
// A line that holds nothing: every value (but the key fields, the joined by_ columns and the
// digit texts of the amount) is empty, zero or a new line's default, so a new line left as it
// came counts, and a line with an amount never does. Such a line is left out of an order as if
// removed.
bool IsBlankOrderLine(const MemTable &lines, int row, const QStringList &keyFields);
// The rows of the blank lines, in order.
QList<int> BlankOrderLines(const MemTable &lines, const QStringList &keyFields);

// The order editors' line hooks: every new line gets its defaults, every post computes the
// line and refuses it while a value the operator types is below 0 that may not be
// (NegativeLineText: the cell that took the value keeps it open; a 金额 below 0 that a unit's
// formula made is the save's to refuse), and after every post and delete the actual amount is
// recomputed with the discount text the window answers and handed to it.
struct OrderLineHookSetup
{
    bool withCost = true;                              // false: the outsourcing editor
    std::function<QString()> discountText;             // 优惠金额 as typed
    std::function<void(const QString &)> showActual;   // receives 实际金额
    // The caption the line grid shows for a field; a refused value is named so.
    std::function<QString(const QString &field)> lineCaption;
};
void InstallOrderLineHooks(MemTable &lines, const OrderLineHookSetup &setup);
