/*
 * Builds pieces of SQL as text; nothing here runs a statement. Field names and expressions go into
 * the result exactly as given, so callers pass ready SQL there, while dates and search words are
 * turned into escaped literals. The date functions build on the two stored text forms, and the
 * year, month and day pieces cut those same forms at fixed positions.
 */
#include "shared/SqlDialect.h"

#include "platform/Prompts.h"
#include "shared/TextHelpers.h"

QString SqlDateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString SqlDateTimeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString SqlDate(const QDate &date)
{
    return SqlQuoted(SqlDateText(date));
}

QString SqlDateTime(const QDateTime &time)
{
    return SqlQuoted(SqlDateTimeText(time));
}

QString SqlToday()
{
    return SqlDate(Prompts::today());
}

QString SqlNow()
{
    return SqlDateTime(Prompts::now());
}

QString SqlDayRange(const QString &field, const QDate &first, const QDate &last)
{
    // The upper bound is open and one day later: for 2024-03-01 to 2024-03-31 it is '2024-04-01',
    // so the text '2024-03-31 23:59:59' still falls inside.
    return "(" + field + ">=" + SqlDate(first) + " and " + field + "<" + SqlDate(last.addDays(1)) + ")";
}

QString SqlLikely(const QString &term)
{
    return "likely(" + term + ")";
}

QString SqlWithoutLikely(const QString &condition)
{
    static const QString hint = QStringLiteral("likely(");
    // Keeps a longer name that ends in the word, such as unlikely(, from being taken for the hint.
    const auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    QString out;
    out.reserve(condition.size());
    QChar closing;   // the quote that ends the quoted text being read; null outside one
    for (qsizetype i = 0; i < condition.size(); ++i) {
        const QChar c = condition.at(i);
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();   // a doubled quote closes and opens again
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            closing = c;
        } else if (c == u'[') {
            closing = u']';
        } else if (QStringView(condition).mid(i, hint.size()).compare(hint, Qt::CaseInsensitive) == 0
                   && (i == 0 || !isNameChar(condition.at(i - 1)))) {
            // The hint has 7 characters, so i moves on 5 and the loop adds 1: likely(a=1) becomes
            // (a=1). A hint nested inside is then met in its turn.
            i += hint.size() - 2;   // the word goes, its parenthesis stays
            continue;
        }
        out += c;
    }
    return out;
}

QString SqlCountRows(const QString &fromAndWhere)
{
    return "select count(*) as iCnt from (select 1 from " + fromAndWhere + " limit -1)";
}

QString SqlYearText(const QString &expr)
{
    return SqlMid(expr, "1", "4");
}

QString SqlYearMonthText(const QString &expr)
{
    return SqlMid(expr, "1", "7");
}

QString SqlMonthText(const QString &expr)
{
    // In "2024-03-05" the month is characters 6 and 7, counted from 1, and the day 9 and 10.
    return SqlMid(expr, "6", "2");
}

QString SqlDayText(const QString &expr)
{
    return SqlMid(expr, "9", "2");
}

QString SqlLimit(int rows, int offset)
{
    // SQLite reads a negative limit as no limit at all, so a negative count becomes 0 and gives no
    // rows.
    QString s = " limit " + QString::number(qMax(rows, 0));
    if (offset > 0)
        s += " offset " + QString::number(offset);
    return s;
}

QString SqlCase(const QString &condition, const QString &thenExpr, const QString &elseExpr)
{
    return "case when " + condition + " then " + thenExpr + " else " + elseExpr + " end";
}

QString SqlCoalesce(const QString &expr, const QString &fallback)
{
    return "coalesce(" + expr + "," + fallback + ")";
}

QString SqlLeft(const QString &expr, int count)
{
    // SQLite's substr takes a negative length as characters before the start, hence the floor of
    // 0.
    return "substr(" + expr + ",1," + QString::number(qMax(count, 0)) + ")";
}

QString SqlRight(const QString &expr, int count)
{
    // substr with a start below 1 means different things to different engines.
    const QString n = QString::number(qMax(count, 0));
    // The last 3 of 'abcde' start at 5-3+1 = 3, giving 'cde'; a text no longer than the count
    // comes back whole. The expression is written four times, so it must give the same value each
    // time.
    return SqlCase(SqlLength(expr) + ">" + n,
                   "substr(" + expr + "," + SqlLength(expr) + "-" + n + "+1)", expr);
}

QString SqlMid(const QString &expr, const QString &start, const QString &count)
{
    if (count.isEmpty())
        return "substr(" + expr + "," + start + ")";
    return "substr(" + expr + "," + start + "," + count + ")";
}

QString SqlLength(const QString &expr)
{
    return "length(" + expr + ")";
}

QString SqlPosition(const QString &needle, const QString &text)
{
    // instr wants the text first, the reverse of this function's order.
    return "instr(" + text + "," + needle + ")";
}

QString SqlUpper(const QString &expr)
{
    return "upper(" + expr + ")";
}

QString SqlConcat(const QStringList &exprs)
{
    // In SQL one null piece makes the whole result null, so a piece that may be null needs
    // SqlCoalesce first.
    return exprs.join(QStringLiteral(" || "));
}

QString SqlToInteger(const QString &expr)
{
    return "cast(" + expr + " as integer)";
}

QString SqlIsDigits(const QString &expr)
{
    // The glob test alone would let the empty text through, as that holds no other character. A
    // null gives null, not true.
    return "(" + expr + "<>'' and " + expr + " not glob '*[^0-9]*')";
}

QString SqlSearchWord(const QString &word)
{
    if (word.size() <= SqlSearchWordMaxLength)
        return word;
    qsizetype n = SqlSearchWordMaxLength;
    // A high surrogate in the last kept place would lose its second half to the cut.
    if (word.at(n - 1).isHighSurrogate())
        --n; // never half a character
    return word.left(n);
}

QString SqlContains(const QString &field, const QString &word)
{
    QString pattern;
    // The word is cut before escaping, so no escape pair is split. Escaping doubles only one-byte
    // characters: 16000 "%" make 32000 bytes, still below the 48000 of a word of three-byte
    // characters.
    for (const QChar c : SqlSearchWord(word)) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern += u'\\';
        pattern += c;
    }
    return field + " like '%" + EscapeSqlText(pattern) + "%' escape '\\'";
}

QString SqlFlag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString KeyCondition(const QString &field, qint64 key)
{
    return field + QLatin1Char('=') + QString::number(key);
}

bool IsSqlIdentifier(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        // Plain ASCII ranges, because QChar's own letter test would also accept letters of other
        // scripts. A dotted name such as a.b is refused too.
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            return false;
    }
    return true;
}
