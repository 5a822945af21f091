/*
 * Checks the amount helpers by comparing their output with fixed expected texts and numbers, then
 * runs the formula evaluator against thousands of random formulas. The table-driven tests take
 * their rows from a matching _data function, while the settings globals that the helpers read are
 * put back to known values before each run. FormulaMaker builds a formula's text and its value
 * side by side, with an error bound, so the last test needs no stored answers. That test logs its
 * seed first, so that a failing run can be repeated.
 */
#include "shared/AmountHelpers.h"
#include "shared/KVZ63Clt.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// A formula made at random together with its value, computed here on the tree as it is
// built, independently of the evaluator's text rewrite. err bounds how far a correct
// evaluation may stray: the evaluator keeps 15 significant digits after every step.
struct RandomFormula
{
    // The text handed to the evaluator. It must describe the same calculation as value, so each
    // step below changes both together.
    QString text;
    double value = 0;
    // An absolute bound, not a relative one. It starts at zero and is widened by each operation.
    double err = 0;
    bool doubtful = false; // a divisor that may be zero within err: any answer is accepted
};

// Follows the grammar of arithmetic: an expression joins terms with + and -, a term joins factors
// with * and /, and a factor is a number or a bracketed expression. Because the calls nest in that
// order, the value agrees with normal precedence without any parsing of the text.
class FormulaMaker
{
public:
    explicit FormulaMaker(quint32 seed) : m_random(seed) {}

    // Makes one to three terms and folds them from the left, so 1-2-3 is worked out as (1-2)-3.
    // depth limits how many more brackets may be nested inside.
    RandomFormula expression(int depth)
    {
        RandomFormula f = term(depth);
        for (int n = pick(3); n > 0; --n) {
            const RandomFormula g = term(depth);
            const bool add = pick(2) == 0;
            const double v = add ? f.value + g.value : f.value - g.value;
            // For a sum or a difference the operands' errors add up, and step(v) covers the
            // rounding of the new result. The bound can be large beside v when two near-equal
            // values cancel. A doubtful operand makes the whole result doubtful.
            f = {f.text + (add ? "+" : "-") + g.text, v, f.err + g.err + step(v),
                 f.doubtful || g.doubtful};
        }
        return f;
    }

private:
    // Chains one to three factors from the left, so 8/4*2 gives 4 and not 1.
    RandomFormula term(int depth)
    {
        RandomFormula f = factor(depth);
        for (int n = pick(3); n > 0; --n) {
            const RandomFormula g = factor(depth);
            const double a = f.value, b = g.value;
            if (pick(2) == 0) {
                const double v = a * b;
                // If the factors are off by ea and eb, the product is off by at most ea*|b| +
                // eb*|a| + ea*eb. For 2 and 3 with errors of 0.1 each, that is 0.3 + 0.2 + 0.01 =
                // 0.51, before the rounding of the product itself is added.
                f = {f.text + "*" + g.text, v,
                     f.err * std::fabs(b) + g.err * std::fabs(a) + f.err * g.err + step(v),
                     f.doubtful || g.doubtful};
            } else {
                // The divisor must exceed twice its own error, otherwise its sign and size can't
                // be relied on. An exact 0 is caught too, because the comparison includes
                // equality. Past this test |b| - g.err is above zero, which the bound below needs.
                const bool doubtful = f.doubtful || g.doubtful || std::fabs(b) <= 2 * g.err;
                // A doubtful quotient gets 0 as a filler, which avoids dividing by zero. The flag
                // travels up with it, so the filler is not compared with a result.
                const double v = doubtful ? 0 : a / b;
                // Worst case for a quotient: the dividend is too large by ea while the divisor is
                // too small by eb. The difference from a/b is then (ea + |v|*eb) / (|b| - eb). For
                // 6/2 with errors of 0.1 each, that is (0.1 + 0.3) / 1.9, about 0.21.
                const double err = doubtful ? 0
                    : (f.err + std::fabs(v) * g.err) / (std::fabs(b) - g.err) + step(v);
                f = {f.text + "/" + g.text, v, err, doubtful};
            }
        }
        return f;
    }

    // Adds brackets, sign and space from the inside outwards, so the minus applies to the whole
    // bracket and the space stands before the minus.
    RandomFormula factor(int depth)
    {
        RandomFormula f;
        // At depth 0 only numbers are made, and each bracket lowers depth by one, so the recursion
        // ends. A start at 3 gives at most three nested levels.
        if (depth > 0 && pick(3) == 0) {
            static const char *brackets[] = {"()", "[]", "{}"};
            const char *b = brackets[pick(3)];
            f = expression(depth - 1);
            f.text = QChar::fromLatin1(b[0]) + f.text + QChar::fromLatin1(b[1]);
        } else {
            f = number();
        }
        // One minus at most per factor. After an operator this gives forms such as 6--3 or 2*-3,
        // which the evaluator accepts, but not 2*--3, which it refuses. A change of sign leaves
        // err as it is.
        if (pick(4) == 0) {
            f.text.prepend(u'-');
            f.value = -f.value;
        }
        if (pick(10) == 0)
            f.text.prepend(u' ');
        return f;
    }

    RandomFormula number()
    {
        // Zero is kept rare: a divisor of zero leaves nothing to compare.
        RandomFormula f = digits();
        // A zero is drawn again nine times out of ten, so a few still get through and division by
        // zero is still tried.
        while (f.value == 0 && pick(10) != 0)
            f = digits();
        f.err = step(f.value); // the decimal text read back may differ in its last bit
        return f;
    }

    // Draws a number with no, one or two decimals and leaves err at 0; number() sets it
    // afterwards.
    RandomFormula digits()
    {
        // A quarter of the draws force 0 here, so that values below one turn up often. The others
        // lie between 0 and 999.
        const int whole = pick(4) == 0 ? 0 : int(pick(1000));
        switch (pick(3)) {
        case 0: return {QString::number(whole), double(whole)};
        case 1: {
            const int tenth = int(pick(10));
            return {QStringLiteral("%1.%2").arg(whole).arg(tenth), whole + tenth / 10.0};
        }
        default: {
            const int hundredth = int(pick(100));
            // The hundredths are padded to two digits. Without that, 1 and 5 would give the text
            // "1.5" beside the value 1.05.
            return {QStringLiteral("%1.%2").arg(whole).arg(hundredth, 2, 10, QChar(u'0')),
                    whole + hundredth / 100.0};
        }
        }
    }

    // Rounding to 15 significant digits moves a value by at most 5e-15 of its size, the worst case
    // being a leading digit of 1. Twice that leaves room for the double arithmetic as well.
    static double step(double v) { return 1e-14 * std::fabs(v); }
    // Gives 0 to n-1, so pick(4) == 0 is true about one time in four.
    quint32 pick(quint32 n) { return m_random.bounded(n); }

    // The one source of chance in the class. A seed repeats the same formulas only while the
    // number and order of the draws stay the same, so a changed draw makes older seeds produce
    // different formulas.
    QRandomGenerator m_random;
};

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data, and runs the test slot once for
// each row added there.
class TestAmounts : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each data row. The settings are
    // globals, so without it a value left by one test, such as AmountUnit, would leak into the
    // next.
    void init()
    {
        AmountDecimals = 2;
        AreaDecimals = 2;
        AllowNegativeAmount = false;
        AmountUnit.clear();
    }

    void generalNumberText_data()
    {
        // Column names and types must match the QFETCH calls in the test. Values must be of the
        // column's type too, which is why whole numbers are written as -6.0 and not -6.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 2.5 << "2.5";
        QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("negative whole") << -6.0 << "-6";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        // The sum is stored as 0.30000000000000004; 15 significant digits hide the tail.
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("smallest plain") << 0.00001 << "0.00001";
        QTest::newRow("below plain") << 0.000001 << "1E-6";
        QTest::newRow("small negative") << -1.5e-7 << "-1.5E-7";
        QTest::newRow("15 integer digits") << 123456789012345.0 << "123456789012345";
        QTest::newRow("16 integer digits") << 1e15 << "1E15";
        QTest::newRow("rounded to 15 digits") << 1234567890123456.0 << "1.23456789012346E15";
        // Rounding turns fourteen nines into a 1 with fourteen zeros. That is 15 integer digits,
        // so the result still takes the plain form.
        QTest::newRow("rounding carries") << 99999999999999.99 << "100000000000000";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NAN";
    }
    void generalNumberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(GeneralNumberText(value), text);
    }

    // The form numbers take inside a formula: the general form's digits, never an exponent.
    void plainNumberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("ordinary") << 2.5 << "2.5";
        QTest::newRow("below the general form's plain range") << 0.000001 << "0.000001";
        QTest::newRow("small negative") << -1.5e-7 << "-0.00000015";
        QTest::newRow("16 integer digits") << 1e15 << "1000000000000000";
        // The sixteenth digit is rounded away and its place filled with a zero, so the number
        // keeps its size.
        QTest::newRow("rounded to 15 digits") << 1234567890123456.0 << "1234567890123460";
        QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("zero") << -0.0 << "0";
    }
    void plainNumberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PlainNumberText(value), text);
        // The evaluator takes it as the number it is.
        QCOMPARE(EvaluateFormula(text + QStringLiteral("*1")), GeneralNumberText(value));
    }

    void fixedNumberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // The double nearest to 2.675 lies slightly below it, so plain binary rounding would give
        // 2.67. Ties are judged on the decimal value and go away from zero, as the negative rows
        // show too.
        QTest::newRow("tie up") << 2.675 << 2 << "2.68";
        QTest::newRow("tie below binary") << 1.005 << 2 << "1.01";
        QTest::newRow("tie negative") << -0.005 << 2 << "-0.01";
        QTest::newRow("below tie") << 1.0049999 << 2 << "1.00";
        // A negative value that rounds to zero loses its minus sign.
        QTest::newRow("negative to zero") << -0.004 << 2 << "0.00";
        QTest::newRow("one decimal") << 2.56 << 1 << "2.6";
        QTest::newRow("whole tie") << 0.5 << 0 << "1";
        QTest::newRow("whole tie negative") << -2.5 << 0 << "-3";
        QTest::newRow("carry") << 9.995 << 2 << "10.00";
        QTest::newRow("padding") << 0.125 << 6 << "0.125000";
        QTest::newRow("no grouping") << 1234567.891 << 0 << "1234568";
        QTest::newRow("large") << 1e20 << 2 << "100000000000000000000.00";
        QTest::newRow("tiny") << 1e-9 << 2 << "0.00";
    }
    void fixedNumberText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(FixedNumberText(value, decimals), text);
    }

    void roundAmount_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("2.675") << 2 << 2.675 << 2.68;
        QTest::newRow("-0.005") << 2 << -0.005 << -0.01;
        QTest::newRow("1.005") << 2 << 1.005 << 1.01;
        QTest::newRow("-2.675") << 2 << -2.675 << -2.68;
        QTest::newRow("0.004") << 2 << 0.004 << 0.0;
        QTest::newRow("whole") << 2 << 12.0 << 12.0;
        // Modes 0 and 1 are held to a different rule from mode 2: 1.2345 stays whole, but a fifth
        // decimal brings 1.23456 down to two decimals.
        QTest::newRow("other mode, 4 decimals kept") << 0 << 1.2345 << 1.2345;
        QTest::newRow("other mode, 5 decimals to 2") << 0 << 1.23456 << 1.23;
        QTest::newRow("other mode, whole") << 1 << 3.0 << 3.0;
    }
    void roundAmount()
    {
        QFETCH(int, mode);
        QFETCH(double, value);
        QFETCH(double, rounded);
        // QCOMPARE allows a tiny relative difference between doubles, but none against 0.0, so the
        // 0.004 row needs an exact zero.
        QCOMPARE(RoundAmount(mode, value), rounded);
    }

    void formatBySettings()
    {
        // The setting is read at each call, so it has to be assigned before the check. Settings 0,
        // 1 and 6 give that many decimals, while 7 and -1 give the general form without padding.
        AmountDecimals = 1;
        QCOMPARE(FormatAmountValue(2.56), QStringLiteral("2.6"));
        AmountDecimals = 7;
        QCOMPARE(FormatAmountValue(2.56), QStringLiteral("2.56"));
        AmountDecimals = -1;
        QCOMPARE(FormatAmountValue(1.0 / 3), QStringLiteral("0.333333333333333"));
        AmountDecimals = 0;
        QCOMPARE(FormatAmountValue(2.5), QStringLiteral("3"));
        AmountDecimals = 6;
        QCOMPARE(FormatAmountValue(2.56), QStringLiteral("2.560000"));

        // Areas follow their own setting.
        AreaDecimals = 3;
        // AmountDecimals is still 6 here, so an area using the wrong setting would show
        // "2.560000".
        QCOMPARE(FormatAreaValue(2.56), QStringLiteral("2.560"));
        AreaDecimals = -1;
        QCOMPARE(FormatAreaValue(2.56), QStringLiteral("2.56"));
    }

    void roundedValuesAndTypedNumbers()
    {
        AmountDecimals = 0;
        AreaDecimals = 3;
        QCOMPARE(RoundedAmountValue(9.5), 10.0);
        QCOMPARE(RoundedAreaValue(2.4685), 2.469);
        // With -1 the value must pass through unrounded; at the earlier setting of 0 it would
        // become 0.
        AmountDecimals = -1;
        QCOMPARE(RoundedAmountValue(1e-7), 1e-7);
        QCOMPARE(NumberOrZero(QStringLiteral("12.5")), 12.5);
        QCOMPARE(NumberOrZero(QStringLiteral(" -3 ")), -3.0);
        QCOMPARE(NumberOrZero(QStringLiteral("abc")), 0.0);
        QCOMPARE(NumberOrZero(QString()), 0.0);
        // A decimal comma makes the whole text invalid. It is not read as 1 up to the comma, nor
        // as 15.
        QCOMPARE(NumberOrZero(QStringLiteral("1,5")), 0.0);
    }

    void normalizedAmountText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<QString>("result");
        // Accepted text is returned unchanged, trailing zero included, and refused text becomes
        // "0".
        QTest::newRow("kept as typed") << "12.50" << false << "12.50";
        QTest::newRow("empty") << "" << false << "0";
        QTest::newRow("letters") << "abc" << false << "0";
        QTest::newRow("grouped") << "1,000" << false << "0";
        QTest::newRow("decimal comma") << "1,5" << false << "0";
        QTest::newRow("infinite") << "inf" << false << "0";
        QTest::newRow("negative refused") << "-5" << false << "0";
        QTest::newRow("negative allowed") << "-5" << true << "-5";
        QTest::newRow("zero") << "0.00" << false << "0.00";
    }
    void normalizedAmountText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allowNegative);
        QFETCH(QString, result);
        AllowNegativeAmount = allowNegative;
        QCOMPARE(NormalizedAmountText(typed), result);
    }

    // Relies on init() having switched negative amounts off, which is why "-3" becomes "0".
    void normalizeAmountTextOfEditBox()
    {
        QLineEdit edit;
        edit.setText(QStringLiteral("-3"));
        NormalizeAmountText(&edit);
        QCOMPARE(edit.text(), QStringLiteral("0"));
        edit.setText(QStringLiteral("8.10"));
        NormalizeAmountText(&edit);
        QCOMPARE(edit.text(), QStringLiteral("8.10"));
        NormalizeAmountText(nullptr); // no control, nothing to do
    }

    void amountToChineseCapital_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "零元整";
        QTest::newRow("0.5") << 0.5 << "伍角";
        QTest::newRow("0.05") << 0.05 << "伍分";
        // 零 marks the missing jiao between yuan and fen. In the 0.05 row nothing stands before the
        // gap, so no 零 is written.
        QTest::newRow("1.05") << 1.05 << "壹元零伍分";
        QTest::newRow("10.5") << 10.5 << "壹拾元伍角";
        QTest::newRow("12.05") << 12.05 << "壹拾贰元零伍分";
        QTest::newRow("100100") << 100100.0 << "壹拾万零壹佰元整";
        // No 零 here, although zeros lie between the two ones: the lower group of four starts with
        // its own thousands digit. In 100100 that digit is missing, so 零 appears.
        QTest::newRow("10001000") << 10001000.0 << "壹仟万壹仟元整";
        QTest::newRow("100000000") << 100000000.0 << "壹亿元整";
        QTest::newRow("100010000") << 100010000.0 << "壹亿零壹万元整";
        // The 万 group is empty and leaves out both its unit and a 零.
        QTest::newRow("100001000") << 100001000.0 << "壹亿壹仟元整";
        QTest::newRow("10000000000") << 10000000000.0 << "壹佰亿元整";
        QTest::newRow("-3") << -3.0 << "负叁元整";
        QTest::newRow("2.675") << 2.675 << "贰元陆角捌分";
        QTest::newRow("1000100") << 1000100.0 << "壹佰万零壹佰元整";
        QTest::newRow("99999999.99") << 99999999.99
                                     << "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
        QTest::newRow("0.004") << 0.004 << "零元整";
        QTest::newRow("0.005") << 0.005 << "壹分";
        QTest::newRow("-0.005") << -0.005 << "负壹分";
        // Rounds to zero, so 负 is left out as well; -0.005 rounds to one fen and keeps it.
        QTest::newRow("-0.004") << -0.004 << "零元整";
        QTest::newRow("1.5") << 1.5 << "壹元伍角";
        QTest::newRow("20.1") << 20.1 << "贰拾元壹角";
        QTest::newRow("1e16") << 1e16 << "壹亿亿元整";
        QTest::newRow("1e12") << 1e12 << "壹万亿元整";
        // 1e16, with 17 integer digits, is still written out; one digit more gives an empty text.
        QTest::newRow("18 digits") << 1e17 << "";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    }
    void amountToChineseCapital()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(AmountToChineseCapital(amount), text);
        // Both functions must agree on each row, special cases included.
        QCOMPARE(AmtToCN(amount), text);
    }

    void amountDigitSlot_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QStringList>("digits"); // slots 0 to 13
        // Slots count from the right, starting at fen. Zero still fills fen, jiao and yuan.
        QTest::newRow("zero, no mark")
            << "" << 0.0 << QStringList{"0", "0", "0", "", "", "", "", "", "", "", "", "", "", ""};
        QTest::newRow("mark above the digits")
            << "￥" << 123.45
            << QStringList{"5", "4", "3", "2", "1", "￥", "", "", "", "", "", "", "", ""};
        // The minus takes the slot next to the highest digit and pushes the mark one slot further.
        QTest::newRow("negative")
            << "￥" << -123.45
            << QStringList{"5", "4", "3", "2", "1", "-", "￥", "", "", "", "", "", "", ""};
        QTest::newRow("rounded to fen")
            << "" << 2.675 << QStringList{"8", "6", "2", "", "", "", "", "", "", "", "", "", "", ""};
        // In fen the amount is 1234567890123450. Slots 0 to 12 take the last thirteen digits, and
        // slot 13 holds the remaining 123 with the mark in front.
        QTest::newRow("top slot takes the rest")
            << "￥" << 12345678901234.5
            << QStringList{"0", "5", "4", "3", "2", "1", "0", "9", "8", "7", "6", "5", "4", "￥123"};
    }
    void amountDigitSlot()
    {
        QFETCH(QString, unit);
        QFETCH(double, amount);
        QFETCH(QStringList, digits);
        AmountUnit = unit;
        for (int slot = 0; slot < 14; ++slot)
            QCOMPARE(AmountDigitSlot(slot, amount), digits.at(slot));
        QCOMPARE(AmountDigitSlot(14, amount), QString());
        QCOMPARE(AmountDigitSlot(-1, amount), QString());
    }

    void amountDigitAt_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("fen") << 0 << 123.45 << "5";
        QTest::newRow("jiao") << 1 << 123.45 << "4";
        QTest::newRow("yuan") << 2 << 123.45 << "3";
        QTest::newRow("bai") << 4 << 123.45 << "1";
        QTest::newRow("above the amount") << 5 << 123.45 << "";
        QTest::newRow("place 3 of 5") << 3 << 5.0 << "";
        // Place 9 is the last one and takes what is left: 123456789.00 has nine digits in places 0
        // to 8, then "12".
        QTest::newRow("qianwan and above") << 9 << 123456789.0 << "12";
        QTest::newRow("baiwan") << 8 << 123456789.0 << "3";
        QTest::newRow("minus sign") << 4 << -12.5 << "-";
        QTest::newRow("no place 10") << 10 << 123456789012.0 << "";
        QTest::newRow("no negative place") << -1 << 1.0 << "";
    }
    void amountDigitAt()
    {
        QFETCH(int, place);
        QFETCH(double, amount);
        QFETCH(QString, text);
        // With a mark set, place 5 of 123.45 must still be empty, where AmountDigitSlot would show
        // the mark.
        AmountUnit = QStringLiteral("￥"); // never used here
        QCOMPARE(AmountDigitAt(place, amount), text);
        QCOMPARE(AmtToNum(place, amount), text);
    }

    void digitToChineseCapital()
    {
        // Each numeral stands at the index of its digit, so mid(d, 1) picks the expected one.
        const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
        for (int d = 0; d <= 9; ++d)
            QCOMPARE(DigitToChineseCapital(QString::number(d)), numerals.mid(d, 1));
        QCOMPARE(NumToCN(QStringLiteral("-")), QStringLiteral("负"));
        QCOMPARE(NumToCN(QStringLiteral("a")), QStringLiteral("零"));
        QCOMPARE(NumToCN(QString()), QStringLiteral("零"));
        // Only a single digit is translated; two digits together count as unknown input and give
        // 零.
        QCOMPARE(NumToCN(QStringLiteral("12")), QStringLiteral("零"));
        QCOMPARE(NumToCN(QStringLiteral("￥")), QStringLiteral("零"));
    }

    void evaluateFormula_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("result");
        // The general message, expected where no more specific one applies.
        const QString error = QStringLiteral("公式错误！");
        // Worked results.
        QTest::newRow("2*3+4") << "2*3+4" << "10";
        QTest::newRow("2+3*4") << "2+3*4" << "14";
        QTest::newRow("(2+3)*4") << "(2+3)*4" << "20";
        QTest::newRow("[2+3]*{4-1}") << "[2+3]*{4-1}" << "15";
        QTest::newRow("10/4") << "10/4" << "2.5";
        QTest::newRow("1/3") << "1/3" << "0.333333333333333";
        QTest::newRow("1-2-3") << "1-2-3" << "-4";
        QTest::newRow("1+-2+3") << "1+-2+3" << "2";
        QTest::newRow("2*(3-5)") << "2*(3-5)" << "-4";
        QTest::newRow("6+-3") << "6+-3" << "3";
        QTest::newRow("6--3") << "6--3" << "9";
        QTest::newRow("+5") << "+5" << "5";
        QTest::newRow("-5") << "-5" << "-5";
        QTest::newRow("spaces") << " 2 * 3 " << "6";
        QTest::newRow("0.1+0.2") << "0.1+0.2" << "0.3";
        // A "-" after "*" or "/" is its own factor's sign.
        QTest::newRow("2*-3") << "2*-3" << "-6";
        QTest::newRow("2*-3*-4") << "2*-3*-4" << "24";
        QTest::newRow("10+3*-5") << "10+3*-5" << "-5";
        // The product is worked out first and keeps its sign: 2*-3 is -6, and 10 - -6 is 16.
        QTest::newRow("10-2*-3") << "10-2*-3" << "16";
        QTest::newRow("1+-2*-3") << "1+-2*-3" << "7";
        QTest::newRow("1--2*3") << "1--2*3" << "7";
        QTest::newRow("-2*-3") << "-2*-3" << "6";
        QTest::newRow("+2*-3") << "+2*-3" << "-6";
        QTest::newRow("-6/-4*2") << "-6/-4*2" << "3";
        QTest::newRow("5*(0-3)*(0-2)") << "5*(0-3)*(0-2)" << "30";
        QTest::newRow("(0-1)-(0-2)") << "(0-1)-(0-2)" << "1";
        // Numbers kept as typed when nothing is computed.
        QTest::newRow("05") << "05" << "05";
        QTest::newRow("1.50") << "1.50" << "1.50";
        QTest::newRow("(05)") << "(05)" << "05";
        QTest::newRow("1.2.3") << "1.2.3" << "1.2.3";
        QTest::newRow("(1+2))") << "(1+2))" << "3)";
        // Results beyond the plain range come back in the general form, intermediates stay plain.
        QTest::newRow("tiny result") << "1/3000000" << "3.33333333333333E-7";
        // The quotient goes back into the formula text before 1 is added. In exponent form it
        // would bring in a letter, which formulas may not contain, and a minus that could be taken
        // for an operator.
        QTest::newRow("tiny intermediate") << "1/3000000+1" << "1.00000033333333";
        QTest::newRow("large result") << "100000000*100000000" << "1E16";
        // The exact answer, 9999999999999999, has 16 digits and rounds back up to 1E16.
        QTest::newRow("large intermediate") << "100000000*100000000-1" << "1E16";
        QTest::newRow("unit formula") << "(1.2+0.1)*(2.4+0.1)*2*35" << "227.5";
        // Messages.
        QTest::newRow("1/0") << "1/0" << "公式错误，除数为零，无意义！";
        QTest::newRow("1/(1-1)") << "1/(1-1)" << "公式错误，除数为零，无意义！";
        QTest::newRow("1/-0") << "1/-0" << "公式错误，除数为零，无意义！";
        QTest::newRow("1/0.0") << "1/0.0" << error;
        QTest::newRow("2**3") << "2**3" << error;
        QTest::newRow("1++2") << "1++2" << error;
        QTest::newRow("2*--3") << "2*--3" << error;
        QTest::newRow("((1+2)") << "((1+2)" << "公式错误，没有配对的\u201D)\u201C！";
        QTest::newRow("*2") << "*2" << "公式错误，首或尾字符是*/运算符！";
        QTest::newRow("2*") << "2*" << "公式错误，首或尾字符是*/运算符！";
        QTest::newRow("2*3+") << "2*3+" << "公式错误，尾字符是\u201D+-*/\u201D运算符！";
        QTest::newRow("2*-3+") << "2*-3+" << "公式错误，尾字符是\u201D+-*/\u201D运算符！";
        QTest::newRow("5+") << "5+" << "公式错误，尾字符是\u201C+-\u201D运算符！";
        QTest::newRow("5+3-") << "5+3-" << "公式错误，尾字符是+-运算符！";
        QTest::newRow("5+-") << "5+-" << "公式错误，尾字符是+-运算符！";
        QTest::newRow("spaces only") << "   " << "公式错误，公式为空！";
        QTest::newRow("()") << "()" << "公式错误，公式为空！";
        QTest::newRow("1+a") << "1+a" << "公式错误，公式含有非法运算符！";
        // The full-width １ counts as a digit for QChar::isDigit, yet it must be refused here.
        QTest::newRow("full-width digit") << "１+2" << "公式错误，公式含有非法运算符！";
        QTest::newRow("1+2)") << "1+2)" << error;
        QTest::newRow("2+(1/0)") << "2+(1/0)" << error;
        // A bracket around the whole formula passes its own message on. In 2+(1/0) the same
        // failure is part of a larger sum and gives the general message.
        QTest::newRow("(1/0)") << "(1/0)" << "公式错误，除数为零，无意义！";
        QTest::newRow("(5+)") << "(5+)" << error;
        QTest::newRow("2*(3+)") << "2*(3+)" << error;
        QTest::newRow("1.2.3+1") << "1.2.3+1" << error;
        QTest::newRow("-") << "-" << error;
        // 1e200 times 1e200 is beyond the range of a double. The text has 403 characters, so the
        // length limit plays no part.
        QTest::newRow("overflow") << "1" + QString(200, '0') + "*1" + QString(200, '0') << error;
        // A bracket written against a number or another bracket is refused, never joined.
        QTest::newRow("2(3)") << "2(3)" << error;
        QTest::newRow("(1+2)(3+4)") << "(1+2)(3+4)" << error;
        QTest::newRow("2(1+2)") << "2(1+2)" << error;
        QTest::newRow(".(2)") << "1+.(2)" << error;
        QTest::newRow("(2)3") << "(2)3" << error;
        QTest::newRow("(2).5") << "(2).5" << error;
        QTest::newRow("[2]{3}") << "[2]{3}" << error;
        QTest::newRow("5()") << "5()" << error;
        QTest::newRow("2*(3)") << "2*(3)" << "6";
        // A sign before a bracket of negative value.
        QTest::newRow("-(2-5)") << "-(2-5)" << "3";
        QTest::newRow("2*-(1-4)") << "2*-(1-4)" << "6";
        // The inner bracket is -3, its minus makes it 3, and 1-3 is -2.
        QTest::newRow("(1)-(-(2-5))") << "(1)-(-(2-5))" << "-2";
        QTest::newRow("6-(2-5)") << "6-(2-5)" << "9";
        QTest::newRow("6+(2-5)") << "6+(2-5)" << "3";
        QTest::newRow("6--(2-5)") << "6--(2-5)" << "3";
        QTest::newRow("6+-(2-5)") << "6+-(2-5)" << "9";
        QTest::newRow("2/-(1-5)") << "2/-(1-5)" << "0.5";
        QTest::newRow("-(2-5)*2") << "-(2-5)*2" << "6";
        QTest::newRow("1-(0-2)*(0-3)") << "1-(0-2)*(0-3)" << "-5";
        QTest::newRow("+(0-3)") << "+(0-3)" << "-3";
        // A message of an inner bracket ends the evaluation.
        QTest::newRow("(())") << "(())" << "公式错误，公式为空！";
        QTest::newRow("((1/0))") << "((1/0))" << "公式错误，除数为零，无意义！";
        QTest::newRow("(1/0)+1") << "(1/0)+1" << error;
        QTest::newRow("1+()") << "1+()" << error;
        QTest::newRow("(1/0))") << "(1/0))" << error;
        QTest::newRow("((2*))") << "((2*))" << error;
        // Length: refused over 1,000 characters, spaces not counted.
        QTest::newRow("1,000 characters") << "10" + QString(500, ' ') + QString("+1").repeated(499) << "509";
        QTest::newRow("1,001 characters") << QString("1+").repeated(500) + "1"
                                          << "公式错误，公式超过1000个字符！";
    }
    void evaluateFormula()
    {
        QFETCH(QString, formula);
        QFETCH(QString, result);
        QCOMPARE(EvaluateFormula(formula), result);
    }

    // Random well-formed formulas (numbers, + - * /, nested brackets, a minus before any
    // factor) against the value computed while they were made. FORMULA_SEED repeats a run.
    void evaluateFormulaAgreesWithIndependentEvaluation()
    {
        // Text that is not a number gives seed 0, since toUInt returns 0 on failure.
        const QByteArray fixed = qgetenv("FORMULA_SEED");
        const quint32 seed = fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt();
        qInfo("FORMULA_SEED=%u", seed);
        FormulaMaker maker(seed);
        int compared = 0, doubtful = 0;
        for (int i = 0; i < 4000; ++i) {
            const RandomFormula f = maker.expression(3);
            // The evaluator would refuse these for their length, so there is no value to compare.
            // The count leaves out spaces, as the evaluator does.
            if (f.text.size() - f.text.count(u' ') > 1000)
                continue;
            const QString result = EvaluateFormula(f.text);
            bool ok = false;
            const double value = result.toDouble(&ok);
            if (f.doubtful) {
                // A doubtful formula may give a number or an error message, but no other text.
                QVERIFY2(ok || result.startsWith(u"公式错误"), qPrintable(f.text + " gave " + result));
                ++doubtful;
                continue;
            }
            const QString where = QStringLiteral("seed %1: %2 gave %3, expected %4 within %5")
                                      .arg(seed).arg(f.text, result).arg(f.value, 0, 'g', 17).arg(f.err);
            // A message or a partly evaluated text fails the conversion and so the check. The
            // bound is doubled for some slack.
            QVERIFY2(ok && std::fabs(value - f.value) <= 2 * f.err, qPrintable(where));
            ++compared;
        }
        qInfo("%d compared, %d with a divisor near zero only checked for a number or a message",
              compared, doubtful);
        // Guards against a run that passes while checking little: of the 4,000 formulas, fewer
        // than 1,000 may be skipped or doubtful.
        QVERIFY(compared > 3000);
    }
};

// With Qt Widgets in use this creates a QApplication, which the QLineEdit test needs. The class is
// declared in a source file, so its moc output is included after it.
QTEST_MAIN(TestAmounts)
#include "tst_amounts.moc"
