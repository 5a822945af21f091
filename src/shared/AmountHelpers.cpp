#include "shared/AmountHelpers.h"

#include "shared/KVZ63Clt.h"

#include <QLocale>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// A finite value as at most 15 significant decimal digits: value = ±d.ddd × 10^exponent.
// Every text of a number starts from this, so display, rounding and formulas agree.
struct DecimalText
{
    bool negative = false;
    std::string digits; // no trailing zeros; empty for zero
    int exponent = 0;
};

DecimalText Decompose(double value)
{
    DecimalText d;
    if (value == 0.0 || !std::isfinite(value))
        return d;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, 14);
    const std::string text(buffer, result.ptr);
    std::size_t i = 0;
    if (text[i] == '-') {
        d.negative = true;
        ++i;
    }
    const std::size_t e = text.find('e', i);
    for (std::size_t k = i; k < e; ++k) {
        if (text[k] != '.')
            d.digits.push_back(text[k]);
    }
    d.exponent = std::stoi(text.substr(e + 1));
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

QString NonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Plain notation however large or small; formulas keep intermediate results this way so that
// an exponent's "-" is never taken for an operator.
QString PlainText(const DecimalText &d)
{
    if (d.digits.empty())
        return QStringLiteral("0");
    const int n = int(d.digits.size());
    std::string out = d.negative ? "-" : "";
    if (d.exponent >= 0) {
        const int intLength = d.exponent + 1;
        out += d.digits.substr(0, std::min(n, intLength));
        if (n < intLength)
            out.append(std::size_t(intLength - n), '0');
        if (n > intLength)
            out += "." + d.digits.substr(std::size_t(intLength));
    } else {
        out += "0." + std::string(std::size_t(-d.exponent - 1), '0') + d.digits;
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

bool ReadNumber(const QString &text, double &value)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    value = text.toDouble(&ok); // C locale: "." only, no grouping
    return ok && std::isfinite(value);
}

// Adds one to a string of decimal digits.
void Increment(std::string &digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

QString FixedByDecimals(double value, int decimals)
{
    if (decimals >= 0 && decimals <= 6)
        return FixedNumberText(value, decimals);
    return GeneralNumberText(value);
}

const QString kNumerals[10] = {
    QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"), QStringLiteral("叁"),
    QStringLiteral("肆"), QStringLiteral("伍"), QStringLiteral("陆"), QStringLiteral("柒"),
    QStringLiteral("捌"), QStringLiteral("玖"),
};

// Units of the integer places 1 to 17; 1, 5, 9, 13 and 17 are the group places.
const QString kPlaceUnits[18] = {
    QString(),
    QStringLiteral("元"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
    QStringLiteral("万"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
    QStringLiteral("亿"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
    QStringLiteral("万亿"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
    QStringLiteral("亿亿"),
};
constexpr int kMaxCapitalDigits = 17;

// The character at 1-based position `position` of the amount text, "" outside it.
QString CharAt(const QString &text, qsizetype position)
{
    if (position < 1 || position > text.size())
        return {};
    return text.mid(position - 1, 1);
}

// The shared reading of AmountDigitSlot and AmountDigitAt: `top` is the slot that takes every
// character above the ones before it.
QString DigitOfText(const QString &s, int slot, int top)
{
    const qsizetype length = s.size();
    if (slot == 0)
        return CharAt(s, length);
    if (slot == 1)
        return CharAt(s, length - 1);
    if (slot == 2)
        return CharAt(s, length - 3);
    if (slot >= 3 && slot < top)
        return length >= slot + 2 ? CharAt(s, length - slot - 1) : QString();
    if (slot == top)
        return length >= top + 2 ? s.left(length - top - 1) : QString();
    return {};
}

// ---- Formula evaluation ------------------------------------------------------------------

const QString kFormulaError = QStringLiteral("公式错误！");
const QString kFormulaEmpty = QStringLiteral("公式错误，公式为空！");
const QString kFormulaIllegal = QStringLiteral("公式错误，公式含有非法运算符！");
const QString kFormulaUnpaired = QStringLiteral("公式错误，没有配对的\u201D)\u201C！");
const QString kFormulaMulAtEnd = QStringLiteral("公式错误，首或尾字符是*/运算符！");
const QString kFormulaMulTrailing = QStringLiteral("公式错误，尾字符是\u201D+-*/\u201D运算符！");
const QString kFormulaDivByZero = QStringLiteral("公式错误，除数为零，无意义！");
const QString kFormulaAddAtEnd = QStringLiteral("公式错误，尾字符是\u201C+-\u201D运算符！");
const QString kFormulaAddTrailing = QStringLiteral("公式错误，尾字符是+-运算符！");
const QString kFormulaTooLong = QStringLiteral("公式错误，公式超过1000个字符！");

// The rewrite costs time in the square of the length; a unit formula with its values put in
// is a few dozen characters, so a longer text is refused rather than computed slowly.
constexpr qsizetype kFormulaMaxLength = 1000;

bool IsFormulaMessage(const QString &text) { return text.startsWith(u"公式错误"); }

bool IsSign(QChar c) { return c == u'+' || c == u'-'; }
bool IsOperator(QChar c) { return IsSign(c) || c == u'*' || c == u'/'; }

qsizetype NextOf(const QString &text, qsizetype from, bool (*match)(QChar))
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (match(text.at(i)))
            return i;
    }
    return text.size();
}

// One level of the formula rewrite: brackets, then products and quotients, then sums, each
// replaced in the text by its result until one number is left. `computed` tells whether any
// arithmetic ran, so the caller knows whether the final text is a value of its own.
bool IsNumberChar(QChar c) { return (c.isDigit() && c.unicode() < 128) || c == u'.'; }

// A number or bracket written straight against a bracket ("2(3)", "(1)(2)", "(2)3") has no
// operator between them; joining the texts would give a wrong value without a word.
bool HasBracketWithoutOperator(const QString &text)
{
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar before = text.at(i - 1), c = text.at(i);
        if (c == u'(' && (IsNumberChar(before) || before == u')'))
            return true;
        if (before == u')' && IsNumberChar(c))
            return true;
    }
    return false;
}

// Whether text around [open, close] is only brackets that enclose it, so a message of that
// bracket is the answer of the whole formula.
bool OnlyEnclosingBrackets(const QString &text, qsizetype open, qsizetype close)
{
    const qsizetype after = text.size() - close - 1;
    if (open != after)
        return false;
    for (qsizetype i = 0; i < open; ++i) {
        if (text.at(i) != u'(' || text.at(close + 1 + i) != u')')
            return false;
    }
    return true;
}

// Puts a bracket's value at position at. A negative value merges with the signs written
// before the bracket ("--" is "+", "+-" and "-+" are "-"), and a "+" left behind an operator
// or at the start goes, so "2*-(1-4)" reads 2*3 and "-(2-5)" reads 3.
void PutBracketValue(QString &text, qsizetype at, QString value)
{
    if (value.startsWith(u'-')) {
        while (at > 0 && IsSign(text.at(at - 1))) {
            const bool negative = (text.at(at - 1) == u'-') != (value.at(0) == u'-');
            value[0] = negative ? u'-' : u'+';
            text.remove(--at, 1);
        }
        if (value.at(0) == u'+' && (at == 0 || text.at(at - 1) == u'*' || text.at(at - 1) == u'/'))
            value.remove(0, 1);
    }
    text.insert(at, value);
}

QString EvaluateText(QString text, bool &computed)
{
    text.remove(u' ');
    if (text.isEmpty())
        return kFormulaEmpty;
    for (QChar c : std::as_const(text)) {
        if (!(c.isDigit() && c.unicode() < 128) && !QStringLiteral("()*+-./[]{}").contains(c))
            return kFormulaIllegal;
    }
    text.replace(u'[', u'(').replace(u'{', u'(').replace(u']', u')').replace(u'}', u')');
    if (HasBracketWithoutOperator(text))
        return kFormulaError;

    // Innermost bracket first; its result takes its place. A message ends the evaluation:
    // as itself when the bracket is all there is, otherwise as the general one.
    for (qsizetype open = text.lastIndexOf(u'('); open >= 0; open = text.lastIndexOf(u'(')) {
        const qsizetype close = text.indexOf(u')', open + 1);
        if (close < 0)
            return kFormulaUnpaired;
        const QString inner = EvaluateText(text.mid(open + 1, close - open - 1), computed);
        if (IsFormulaMessage(inner)) {
            const bool plain = std::none_of(inner.begin(), inner.end(), IsOperator);
            return plain && OnlyEnclosingBrackets(text, open, close) ? inner : kFormulaError;
        }
        text.remove(open, close - open + 1);
        PutBracketValue(text, open, inner);
    }

    // Products and quotients, left to right.
    for (qsizetype op = NextOf(text, 0, [](QChar c) { return c == u'*' || c == u'/'; });
         op < text.size();
         op = NextOf(text, 0, [](QChar c) { return c == u'*' || c == u'/'; })) {
        if (op == 0 || op == text.size() - 1)
            return kFormulaMulAtEnd;
        qsizetype start = op;
        while (start > 0 && !IsSign(text.at(start - 1)))
            --start;
        const qsizetype rightStart = op + 1;
        qsizetype next = NextOf(text, rightStart, IsOperator);
        if (next == text.size() - 1)
            return kFormulaMulTrailing;
        bool negativeFactor = false;
        if (next == rightStart && text.at(next) == u'-') {
            text.remove(next, 1);
            negativeFactor = true;
            next = NextOf(text, rightStart, IsOperator);
            if (next == text.size() - 1)
                return kFormulaMulTrailing;
        }
        const QString right = text.mid(rightStart, next - rightStart);
        const bool divide = text.at(op) == u'/';
        if (divide && right == QStringLiteral("0"))
            return kFormulaDivByZero;
        double a = 0, b = 0;
        if (!ReadNumber(text.mid(start, op - start), a) || !ReadNumber(right, b))
            return kFormulaError;
        if (divide && b == 0)
            return kFormulaError;
        double value = divide ? a / b : a * b;
        if (negativeFactor)
            value = -value;
        if (!std::isfinite(value))
            return kFormulaError;
        computed = true;

        // The product's sign joins the sign already in front of its first factor.
        QString prefix = text.left(start);
        QString written = PlainNumberText(std::fabs(value));
        if (value < 0) {
            const bool unarySign = start >= 1 && (start == 1 || IsSign(text.at(start - 2)));
            if (unarySign && text.at(start - 1) == u'-')
                prefix.chop(1); // -a*-b
            else if (start == 1 && text.at(0) == u'+')
                prefix = QStringLiteral("-"); // +a*-b
            else
                written.prepend(u'-'); // a+b*-c becomes a+-bc, which the sums read
        }
        text = prefix + written + text.mid(next);
    }

    // Sums and differences, left to right; a sign in front belongs to the first number.
    while (text.contains(u'+') || text.contains(u'-')) {
        const qsizetype op = NextOf(text, 1, IsSign);
        if (op == text.size()) {
            double value = 0;
            if (!ReadNumber(text, value))
                return kFormulaError;
            computed = true;
            return PlainNumberText(value);
        }
        if (op == text.size() - 1)
            return kFormulaAddAtEnd;
        const qsizetype rightStart = op + 1;
        qsizetype next = NextOf(text, rightStart, IsSign);
        if (next == text.size() - 1)
            return kFormulaAddTrailing;
        bool negativeTerm = false;
        if (next == rightStart && text.at(next) == u'-') { // "+-" and "--"
            text.remove(next, 1);
            negativeTerm = true;
            next = NextOf(text, rightStart, IsSign);
            if (next == text.size() - 1)
                return kFormulaAddTrailing;
        }
        double a = 0, b = 0;
        if (!ReadNumber(text.left(op), a) || !ReadNumber(text.mid(rightStart, next - rightStart), b))
            return kFormulaError;
        if (negativeTerm)
            b = -b;
        const double value = text.at(op) == u'+' ? a + b : a - b;
        if (!std::isfinite(value))
            return kFormulaError;
        computed = true;
        text = PlainNumberText(value) + text.mid(next);
    }
    return text;
}

} // namespace

QString GeneralNumberText(double value)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const DecimalText d = Decompose(value);
    if (d.digits.empty() || (d.exponent >= -5 && d.exponent < 15))
        return PlainText(d);
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += QLatin1Char(d.digits[0]);
    if (d.digits.size() > 1)
        out += u'.' + QString::fromLatin1(d.digits.data() + 1, qsizetype(d.digits.size() - 1));
    out += u'E' + QString::number(d.exponent);
    return out;
}

QString PlainNumberText(double value)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    return PlainText(Decompose(value));
}

QString FixedNumberText(double value, int decimals)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    decimals = std::max(decimals, 0);
    const DecimalText d = Decompose(value);

    // The value × 10^decimals as whole digits, rounded half away from zero.
    std::string units = "0";
    if (!d.digits.empty()) {
        const long kept = long(d.exponent) + decimals + 1; // digits at or above the last place
        const long n = long(d.digits.size());
        if (kept > 0) {
            units = d.digits.substr(0, std::size_t(std::min(kept, n)));
            if (kept > n)
                units.append(std::size_t(kept - n), '0');
            if (kept < n && d.digits[std::size_t(kept)] >= '5')
                Increment(units);
        } else if (kept == 0 && d.digits[0] >= '5') {
            units = "1";
        }
    }
    const bool zero = units.find_first_not_of('0') == std::string::npos;
    if (units.size() < std::size_t(decimals) + 1)
        units.insert(0, std::size_t(decimals) + 1 - units.size(), '0');
    const std::size_t intLength = units.size() - std::size_t(decimals);
    std::string out = d.negative && !zero ? "-" : "";
    out += units.substr(0, intLength);
    if (decimals > 0)
        out += "." + units.substr(intLength);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

double RoundAmount(int mode, double value)
{
    if (!std::isfinite(value))
        return value;
    int decimals = 2;
    if (mode != 2) {
        const QString general = GeneralNumberText(value);
        const qsizetype dot = general.indexOf(u'.');
        if (dot >= 0) {
            qsizetype end = general.indexOf(u'E', dot);
            if (end < 0)
                end = general.size();
            const qsizetype behind = end - dot - 1;
            if (behind >= 1 && behind <= 4)
                decimals = int(behind);
        }
    }
    return FixedNumberText(value, decimals).toDouble();
}

double RoundStoredAmount(double value)
{
    if (!std::isfinite(value))
        return value;
    return FixedNumberText(value, 6).toDouble() + 0.0;   // + 0.0 turns -0 into 0
}

QString FormatAmountValue(double value)
{
    return FixedByDecimals(value, AmountDecimals);
}

QString FormatAreaValue(double value)
{
    return FixedByDecimals(value, AreaDecimals);
}

double RoundedAmountValue(double value)
{
    return FormatAmountValue(value).toDouble();
}

double RoundedAreaValue(double value)
{
    return FormatAreaValue(value).toDouble();
}

double NumberOrZero(const QString &text)
{
    double value = 0;
    return ReadNumber(text, value) ? value : 0.0;
}

bool ReadTypedNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (ReadNumber(t, value))
        return true;
    bool ok = false;
    const double v = QLocale(QLocale::Chinese, QLocale::China).toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString NotANumberText(const QString &caption)
{
    QString c = caption;
    if (c.endsWith(u'：'))
        c.chop(1);
    return c + QStringLiteral("不是有效的数字，请重新输入！");
}

QString NormalizedAmountText(const QString &text)
{
    double value = 0;
    if (!ReadNumber(text, value))
        return QStringLiteral("0");
    if (value < 0 && !AllowNegativeAmount)
        return QStringLiteral("0");
    return text;
}

QString ComparableAmountText(const QString &text)
{
    double value = 0;
    ReadNumber(NormalizedAmountText(text), value);
    // + 0.0 makes "-0" a plain 0.
    return GeneralNumberText(value + 0.0);
}

void NormalizeAmountText(QWidget *control)
{
    if (!control)
        return;
    const QString text = control->property("text").toString();
    const QString normalized = NormalizedAmountText(text);
    if (normalized != text)
        control->setProperty("text", normalized);
}

QString AmountToChineseCapital(double amount)
{
    const QString text = FixedNumberText(RoundAmount(2, amount), 2);
    if (text.isEmpty() || text.size() > 30)
        return {};

    // Shape: optional "-", integer digits without a leading zero (a lone "0" aside), ".", fraction.
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative)
        ++i;
    const qsizetype dot = text.indexOf(u'.', i);
    if (dot < 0)
        return {};
    const QString integer = text.mid(i, dot - i);
    QString fraction = text.mid(dot + 1);
    auto allDigits = [](const QString &s) {
        for (QChar c : s) {
            if (c < u'0' || c > u'9')
                return false;
        }
        return true;
    };
    if (integer.isEmpty() || !allDigits(integer) || !allDigits(fraction) || fraction.size() > 2
        || (integer.size() > 1 && integer.startsWith(u'0')) || integer.size() > kMaxCapitalDigits)
        return {};
    if (fraction.size() == 1)
        fraction += u'0';
    const bool fractionZero = fraction.isEmpty() || fraction == QStringLiteral("00");
    const bool integerZero = integer == QStringLiteral("0");

    QString out;
    if (negative)
        out += QStringLiteral("负");
    const int n = int(integer.size());
    auto digitAt = [&](int place) { // place 1 is the ones
        return place <= n ? integer.at(n - place).unicode() - u'0' : 0;
    };
    bool pendingZero = false;
    for (int place = n; place >= 1; --place) {
        const int digit = digitAt(place);
        const bool groupPlace = (place - 1) % 4 == 0;
        if (digit != 0) {
            if (pendingZero)
                out += kNumerals[0];
            out += kNumerals[digit] + kPlaceUnits[place];
        } else if (!groupPlace) {
            pendingZero = true;
            continue;
        } else if (integerZero) {
            if (fractionZero)
                out += kNumerals[0] + kPlaceUnits[1];
        } else if (place == 1) {
            out += kPlaceUnits[1];
        } else if (digitAt(place + 1) != 0 || digitAt(place + 2) != 0 || digitAt(place + 3) != 0) {
            out += kPlaceUnits[place];
        }
        pendingZero = false;
    }

    if (fractionZero) {
        out += QStringLiteral("整");
        return out;
    }
    const int jiao = fraction.at(0).unicode() - u'0';
    const int fen = fraction.at(1).unicode() - u'0';
    if (jiao != 0)
        out += kNumerals[jiao] + QStringLiteral("角");
    else if (!integerZero)
        out += kNumerals[0];
    if (fen != 0)
        out += kNumerals[fen] + QStringLiteral("分");
    return out;
}

QString AmountDigitSlot(int slot, double amount)
{
    return AmountDigitSlot(slot, amount, AmountUnit);
}

QString AmountDigitSlot(int slot, double amount, const QString &unit)
{
    return DigitOfText(unit + FixedNumberText(amount, 2), slot, 13);
}

QString AmountDigitAt(int place, double amount)
{
    return DigitOfText(FixedNumberText(amount, 2), place, 9);
}

QString DigitToChineseCapital(const QString &text)
{
    if (text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9')
        return kNumerals[text.at(0).unicode() - u'0'];
    if (text == QStringLiteral("-"))
        return QStringLiteral("负");
    return kNumerals[0];
}

QString EvaluateFormula(const QString &formula)
{
    // Counted before the rewrite: the values put in for brackets may lengthen the text.
    if (formula.size() - formula.count(u' ') > kFormulaMaxLength)
        return kFormulaTooLong;
    bool computed = false;
    const QString result = EvaluateText(formula, computed);
    // A value the evaluation wrote is answered in the general form; a formula that is only a
    // number ("05", "1.50") comes back as typed.
    double value = 0;
    if (computed && ReadNumber(result, value) && result == PlainNumberText(value))
        return GeneralNumberText(value);
    return result;
}

QString AmtToCN(double amount)
{
    return AmountToChineseCapital(amount);
}

QString NumToCN(const QString &digit)
{
    return DigitToChineseCapital(digit);
}

QString AmtToNum(int place, double amount)
{
    return AmountDigitAt(place, amount);
}
