/*
 * Turns a double into text by a format with 0 and # placeholders, with a fixed number of decimals,
 * or in a general form of up to 15 significant digits. FormatNumberText cuts the format into
 * sections for positive, negative and zero values, has Parse read the one that applies and Render
 * write the value with it. RoundedDigits does the rounding for Render, RoundsToZero and
 * FixedDecimalsText, so the test for a zero result agrees with the digits written. An empty format
 * and values that are not finite go to GeneralNumberForm.
 */
#include "platform/NumberFormat.h"


#include <QStringList>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// |value| rounded to `decimals` places: its integer digits (no leading zeros, "" for zero)
// and exactly `decimals` fraction digits.
void RoundedDigits(double value, int decimals, QString *intPart, QString *fracPart)
{
    // The value must be finite, since the text of an infinity or NaN has no exponent to split at;
    // FormatNumberText and FixedDecimalsText check that before they get here.
    const double a = std::fabs(value);
    // d.dddddddddddddde±x: 15 significant digits.
    const QString s = QString::number(a, 'e', 14);
    const int e = s.indexOf(QLatin1Char('e'));
    QString digits = s.left(1) + s.mid(2, e - 2);
    int point = s.mid(e + 1).toInt() + 1;   // digits before the decimal point
    if (a == 0.0) {
        digits.clear();
        point = 0;
    }
    // Digits to keep, counted from the first significant one. Below 0 the value is under a tenth
    // of the last place and becomes zero: 0.0004 at 2 decimals has point -3, so keep is -1.
    const int keep = point + decimals;
    if (keep < 0) {
        digits.clear();
        point = 0;
    } else if (keep < digits.size()) {
        // Rounds half away from zero on the decimal digits, not on the binary value: 1.005 is
        // stored slightly below that, but its 15 digits read 100500000000000, so 2 decimals give
        // 1.01.
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = digits.size() - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                // Every kept digit was a 9, or none was kept. 9.995 at 2 decimals turns 999 into
                // 1000 and point into 2, giving 10.00; 0.006 keeps no digit and becomes 1 with
                // point -1, giving 0.01.
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
    }
    QString ip, fp;
    if (point > 0) {
        ip = digits.left(point);
        ip = ip.leftJustified(point, QLatin1Char('0'));
        fp = digits.mid(point);
    } else {
        // Below 1 the zeros between the point and the first significant digit are put back: point
        // -1 with digit 1 gives 01.
        fp = QString(-point, QLatin1Char('0')) + digits;
    }
    fp = fp.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    while (ip.startsWith(QLatin1Char('0')))
        ip.remove(0, 1);
    *intPart = ip;
    *fracPart = fp;
}

// Splits at ";" outside quotes.
QStringList Sections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            // The quotes stay in the section, because Parse needs them to tell literal text from
            // placeholders.
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Added even when empty, so the list has at least one entry and FormatNumberText may take the
    // first unchecked.
    out << cur;
    return out;
}

// An E without a sign after it is plain text, not an exponent.
bool IsExponentAt(const QString &s, int i)
{
    return (s.at(i) == QLatin1Char('E') || s.at(i) == QLatin1Char('e')) && i + 1 < s.size()
           && (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-'));
}

// What Parse reads from one section and Render writes by. For #,##0.0# it holds grouping true,
// intZeros 1, fracMax 2 and fracMin 1, so 1234.5 comes out as 1,234.5.
struct Section
{
    bool hasDigits = false;
    QString literal;     // the whole section as text (for sections without digits)
    QString prefix, suffix;
    int intZeros = 0;     // "0"s from the first "0" of the integer part on
    int fracMax = 0;      // placeholders after the point
    int fracMin = 0;      // up to the last "0" after the point
    bool grouping = false;
    bool scientific = false;
    bool expPlus = false;
    QChar expChar;
    // Least number of exponent digits; a shorter exponent is padded with zeros, a longer one is
    // written whole.
    int expDigits = 0;
};

// Works in two passes: the first finds the span from the first to the last unquoted placeholder,
// the second counts what lies in it. The text on either side becomes prefix and suffix.
Section Parse(const QString &s)
{
    Section sec;
    // Literal text with quotes removed, and where the number span lies.
    QString literal;
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        literal += c;
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            sec.hasDigits = true;
            if (first < 0)
                first = i;
            last = i;
        }
    }
    sec.literal = literal;
    if (!sec.hasDigits)
        return sec;
    // Points and commas right before the first placeholder belong to the number (",0.00").
    while (first > 0 && (s.at(first - 1) == QLatin1Char('.') || s.at(first - 1) == QLatin1Char(',')))
        --first;
    // The exponent after the last placeholder belongs to it too.
    int end = last + 1;   // exclusive
    auto unquote = [](const QString &t) {
        QString out;
        QChar q;
        for (QChar c : t) {
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    out += c;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                q = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    bool seenPoint = false;
    bool seenIntZero = false;
    int fracPos = 0;
    for (int i = first; i < end; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text inside the span is jumped over, so a 0 or # in it counts as no
            // placeholder; without a closing quote the loop ends here.
            const int close = s.indexOf(c, i + 1);
            i = close < 0 ? end : close;
            continue;
        }
        if (IsExponentAt(s, i) && !sec.scientific) {
            sec.scientific = true;
            sec.expChar = s.at(i);
            sec.expPlus = s.at(i + 1) == QLatin1Char('+');
            int j = i + 2;
            while (j < s.size() && s.at(j) == QLatin1Char('0')) {
                ++sec.expDigits;
                ++j;
            }
            // The zeros of the exponent are placeholders too and had stretched the span; ending it
            // here keeps them out of the fraction count and starts the suffix right behind them.
            end = j;
            break;
        }
        if (c == QLatin1Char('.')) {
            seenPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!seenPoint)
                sec.grouping = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (seenPoint) {
                ++fracPos;
                sec.fracMax = fracPos;
                if (c == QLatin1Char('0'))
                    sec.fracMin = fracPos;
            } else {
                if (c == QLatin1Char('0'))
                    seenIntZero = true;
                if (seenIntZero)
                    ++sec.intZeros;
            }
        }
    }
    sec.prefix = unquote(s.left(first));
    sec.suffix = unquote(s.mid(end));
    return sec;
}

// A comma goes wherever the number of digits still to come is a multiple of three; at 1234567 that
// is before the 2 and before the 5.
QString Grouped(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// |value| in the section, without sign.
QString Render(const Section &sec, double value)
{
    if (!sec.hasDigits)
        return sec.literal;
    QString number;
    if (sec.scientific) {
        const double a = std::fabs(value);
        // Scales the value to one digit before the point: 12345 has exp 4 and is rounded as
        // 1.2345, so 0.00E+00 gives 1.23E+04.
        int exp = a == 0.0 ? 0 : int(std::floor(std::log10(a)));
        QString ip, fp;
        RoundedDigits(a / std::pow(10.0, exp), sec.fracMax, &ip, &fp);
        if (ip.size() > 1) {   // 9.99 rounded up to 10.0
            ++exp;
            RoundedDigits(a / std::pow(10.0, exp), sec.fracMax, &ip, &fp);
        }
        if (ip.isEmpty())
            ip = QStringLiteral("0");
        while (fp.size() > sec.fracMin && fp.endsWith(QLatin1Char('0')))
            fp.chop(1);
        number = ip + (fp.isEmpty() ? QString() : QLatin1Char('.') + fp) + sec.expChar;
        if (exp < 0)
            number += QLatin1Char('-');
        else if (sec.expPlus)
            number += QLatin1Char('+');
        number += QString::number(std::abs(exp)).rightJustified(sec.expDigits, QLatin1Char('0'));
    } else {
        QString ip, fp;
        RoundedDigits(value, sec.fracMax, &ip, &fp);
        // Drops trailing zeros that only # asked for: with 0.0#, 2.5 has the fraction 50 and is
        // cut to 5, while 2 keeps one 0.
        while (fp.size() > sec.fracMin && fp.endsWith(QLatin1Char('0')))
            fp.chop(1);
        // The integer part is empty below 1, so #.00 writes 0.5 as .50 and 0.00 writes it as 0.50.
        // Padding comes before grouping so that the added zeros get commas too: 12 in 0,000 is
        // 0,012.
        if (ip.size() < sec.intZeros)
            ip = ip.rightJustified(sec.intZeros, QLatin1Char('0'));
        if (sec.grouping)
            ip = Grouped(ip);
        number = ip + (fp.isEmpty() ? QString() : QLatin1Char('.') + fp);
    }
    return sec.prefix + number + sec.suffix;
}

bool RoundsToZero(const Section &sec, double value)
{
    if (!sec.hasDigits)
        return value == 0.0;
    // The exponent keeps even a tiny value visible, so only a true zero counts.
    if (sec.scientific)
        return value == 0.0;
    QString ip, fp;
    RoundedDigits(value, sec.fracMax, &ip, &fp);
    return ip.isEmpty() && fp.count(QLatin1Char('0')) == fp.size();
}

} // namespace

QString FormatNumberText(double value, const QString &format)
{
    if (format.isEmpty())
        return GeneralNumberForm(value);
    if (!std::isfinite(value))
        return GeneralNumberForm(value);
    const QStringList parts = Sections(format);
    const Section pos = Parse(parts.at(0));
    // An empty second or third section counts as absent.
    const bool hasNeg = parts.size() > 1 && !parts.at(1).isEmpty();
    const bool hasZero = parts.size() > 2 && !parts.at(2).isEmpty();
    const Section main = value < 0 && hasNeg ? Parse(parts.at(1)) : pos;
    // Judged after rounding: -0.3 with 0;(0);- rounds to zero in the negative section and so shows
    // the third one.
    if (hasZero && RoundsToZero(main, value))
        return Render(Parse(parts.at(2)), 0.0);
    QString text = Render(main, value);
    // A negative section brings its own sign or brackets, so no minus is added to it. A value that
    // rounds to zero gets none either: -0.004 in 0.00 is 0.00.
    if (value < 0 && !hasNeg && main.hasDigits && !RoundsToZero(main, value))
        text.prepend(QLatin1Char('-'));
    return text;
}

// Rounds as Render does but keeps all the decimals and at least one integer digit; decimals is
// held to 0 to 15, and -0.001 at 2 decimals gives 0.00 without a minus.
QString FixedDecimalsText(double value, int decimals)
{
    if (!std::isfinite(value))
        return GeneralNumberForm(value);
    decimals = qBound(0, decimals, 15);
    QString ip, fp;
    RoundedDigits(value, decimals, &ip, &fp);
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    QString text = ip + (decimals > 0 ? QLatin1Char('.') + fp : QString());
    const bool zero = ip == QLatin1String("0") && fp.count(QLatin1Char('0')) == fp.size();
    if (value < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

// Goes through Parse so that a 0 or # in quotes does not count; one section with a placeholder is
// enough.
bool FormatHasDigitPlaceholders(const QString &format)
{
    for (const QString &part : Sections(format))
        if (Parse(part).hasDigits)
            return true;
    return false;
}

QString GeneralNumberForm(double x)
{
    if (qIsNaN(x))
        return QStringLiteral("NAN");
    if (qIsInf(x))
        return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (x == 0)
        return QStringLiteral("0");
    const double ax = std::fabs(x);
    if (ax >= 1e-5 && ax < 1e15) {
        const int exponent = int(std::floor(std::log10(ax)));
        // Leaves 15 significant digits in all, which hides binary noise: 0.1 + 0.2 has exponent
        // -1, gets 15 decimals and is cut to 0.3.
        const int decimals = std::max(0, 14 - exponent);
        QString s = QString::number(x, 'f', decimals);
        // Without a point the trailing zeros belong to the integer: 1e14 is written with 0
        // decimals and would otherwise shrink to 1.
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    const QString e = QString::number(x, 'e', 14); // d.dddddddddddddde+XX
    const int at = e.indexOf(QLatin1Char('e'));
    QString mantissa = e.left(at);
    while (mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    if (mantissa.endsWith(QLatin1Char('.')))
        mantissa.chop(1);
    // Going through a number drops the plus sign and leading zeros of the exponent: 1.5e+20
    // becomes 1.5E20 and 1e-07 becomes 1E-7.
    return mantissa + QLatin1Char('E') + QString::number(e.mid(at + 1).toInt());
}
