// Money and measure values: number texts, rounding, capital amounts, digit columns and the
// amount-formula evaluator. Stateless apart from the setting values they read; no dialogs.
// Numbers are always read and written with "." and without digit grouping, whatever the locale.
#pragma once

#include <QString>

class QWidget;

// The general number form: the shortest text with at most 15 significant digits; plain
// notation from 0.00001 up to 15 integer digits, otherwise mantissa, "E" and exponent
// ("2.5", "0.333333333333333", "-6", "1E15", "1.5E-7").
QString GeneralNumberText(double value);

// The same 15 significant digits always in plain notation, never with an exponent
// ("0.000001", "-0.00000015", "1000000000000000000"): the form of numbers put into an amount
// formula, whose evaluator takes an exponent's "E" and "-" for no number and an operator.
QString PlainNumberText(double value);

// The number read back from FormatAmountValue / FormatAreaValue: the value rounded as an
// amount or an area is shown.
double RoundedAmountValue(double value);
double RoundedAreaValue(double value);

// The fixed pattern "0", "0.0" … with `decimals` digits behind the ".": rounded half away from
// zero on the value's 15-digit decimal text (2.675 → "2.68"); no "-" when the result is zero.
QString FixedNumberText(double value, int decimals);

// Mode 2 rounds to two decimals, half away from zero on the decimal text (2.675 → 2.68,
// -0.005 → -0.01). Any other mode keeps as many decimals as the value's general form has when
// that is 1 to 4, otherwise two.
double RoundAmount(int mode, double value);

// A balance or running total as stored: rounded to 6 decimals half away from zero on the
// value's 15-digit decimal text, so sums of amounts keep no binary residue (100.3 − 100 −
// 0.3 is 0, not −2.8E-15); −0 becomes 0.
double RoundStoredAmount(double value);

// An amount by AmountDecimals (0 to 6 a fixed pattern, anything else the general form).
QString FormatAmountValue(double value);
// An area, size or quantity by AreaDecimals, the same way.
QString FormatAreaValue(double value);

// The number a typed text holds ("." decimals, no grouping), 0 when it holds none.
double NumberOrZero(const QString &text);
// A number typed into a number box of an editor (prices, discounts, amounts): blanks around
// it ignored, "." the decimal point, and the Chinese locale's group separator read
// ("1,234.5" is 1234.5). False when the text is no finite number (empty included).
bool ReadTypedNumber(const QString &text, double &value);
// The refusal of a number box whose text is no number: its caption without "：" +
// "不是有效的数字，请重新输入！".
QString NotANumberText(const QString &caption);

// What an amount typed into an edit box becomes: "0" when it is not a number (empty
// included) or is negative while AllowNegativeAmount is off; otherwise the text as typed.
QString NormalizedAmountText(const QString &text);
// Applies NormalizedAmountText to the control's "text" property (QLineEdit, QLabel, …).
void NormalizeAmountText(QWidget *control);
// The amount a typed text is saved as, one text for each number: "0.00" and "0" alike. What
// an editor compares to tell typed work from what it was filled with.
QString ComparableAmountText(const QString &text);

// The amount rounded to fen in Chinese capital numerals ("壹拾元伍角", "负叁元整");
// empty for amounts beyond 17 integer digits or that are not numbers.
QString AmountToChineseCapital(double amount);

// One character of AmountUnit + the amount as "0.00" for the digit columns: slot 0 分, 1 角,
// 2 元, 3 拾 … 12 佰亿; slot 13 is everything above. Empty where the text is too short.
QString AmountDigitSlot(int slot, double amount);
// The same with the currency mark given (the value AmountUnit had when it was read).
QString AmountDigitSlot(int slot, double amount, const QString &unit);

// The same reading of the amount as "0.00" without the currency mark, for places 0 to 9
// (place 9 holds 仟万 and everything above).
QString AmountDigitAt(int place, double amount);

// "0" to "9" as capital numerals, "-" as "负", anything else "零".
QString DigitToChineseCapital(const QString &text);

// The value of an amount formula over numbers, + - * / and brackets ([] and {} count as ()),
// as a number text; or a message beginning with "公式错误". A "-" right after "*" or "/"
// is the sign of the factor after it, and a sign before a bracket applies to its value. A
// bracket written against a number or another bracket, and a formula of more than 1,000
// characters (spaces not counted), are refused.
QString EvaluateFormula(const QString &formula);

// The report engine's script functions.
QString AmtToCN(double amount);                // AmountToChineseCapital
QString NumToCN(const QString &digit);         // DigitToChineseCapital
QString AmtToNum(int place, double amount);    // AmountDigitAt
