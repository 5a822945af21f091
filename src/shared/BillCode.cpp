// Table keys and record / document numbers.
#include "shared/DataAccess.h"

#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace {

// The widest running number the zero template can hold.
constexpr int MaxRunningWidth = 15;
// A running number fits in 32 bits: a tail of more digits than this, or than the rule's
// width, is never one of ours.
constexpr int MaxRunningDigits = 10;

int characterCount(const QString &text)
{
    return int(text.toUcs4().size());
}

struct NumberingRule {
    QString mark;
    QString codeType;
    QString separator;
    QString startNo;
    QString table;
    bool dateSeparator = false;
    bool restartPerPrefix = false;
    bool departmentLimit = false;
};

NumberingRule readRule(int rule, DbConnection &c)
{
    QSqlQuery &q = c.query("select * from xt_billconfig where billconfigid=" + QString::number(rule));
    if (!q.next())
        throw DbError(QStringLiteral("numbering rule %1 not found").arg(rule));
    NumberingRule r;
    const QSqlRecord rec = q.record();
    auto text = [&](const char *name) { return q.value(rec.indexOf(name)).toString(); };
    auto flag = [&](const char *name) { return q.value(rec.indexOf(name)).toInt() != 0; };
    r.mark = text("billmark");
    r.codeType = text("codetype");
    r.separator = text("separator");
    r.startNo = text("startno");
    r.table = text("tablename");
    r.dateSeparator = flag("dateseparator");
    r.restartPerPrefix = flag("notype");
    r.departmentLimit = flag("departmentlimit");
    q.finish();
    return r;
}

QString datePrefix(const NumberingRule &r, const QString &e, const QDate &day)
{
    return BillCodePrefix(r.mark, r.codeType, r.separator, !e.isEmpty(), day);
}

// A code read as its head and the run of digits that ends it ("CP0042": head 2, run 4,
// value 42). The numbered tables index these three expressions (db/data), so they must
// stay written exactly as there.
QString headLength(const QString &column)
{
    return "length(rtrim(" + column + ",'0123456789'))";
}

QString runLength(const QString &column)
{
    return "length(" + column + ")-" + headLength(column);
}

QString runValue(const QString &column)
{
    return "cast(substr(" + column + "," + headLength(column) + "+1) as integer)";
}

// Runs of digits up to this long keep their exact value in the run index's 64 bits.
constexpr int MaxExactRun = 18;

qint64 powerOfTen(int exponent)
{
    qint64 power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// The end of a code's head, read backwards and upper-cased, cut to CodeEndWidth characters:
// the key of the numbered tables' code-end indexes (db/data, and the schema upgrade in
// db/updatecfg), spelled exactly as there. Heads that end in a prefix's head share the
// start of this key, so one index range holds them: the head of a prefix and its marks.
// Built-in functions only, so that any connection (the sqlite3 shell too) keeps the index.
constexpr int CodeEndWidth = 20;

QString codeEnd(const QString &text)
{
    QStringList characters;
    for (int i = 1; i <= CodeEndWidth; ++i)
        characters << "substr(rtrim(" + text + ",'0123456789'),-" + QString::number(i) + ",1)";
    return "upper(" + characters.join(QStringLiteral("||")) + ")";
}

// What codeEnd gives for a head (upper() folds ASCII letters only).
QString codeEndOf(const QString &head)
{
    QList<uint> characters = head.toUcs4();
    std::reverse(characters.begin(), characters.end());
    characters.resize(qMin<qsizetype>(characters.size(), CodeEndWidth));
    for (uint &c : characters)
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), characters.size());
}

} // namespace

QString BillCodePrefix(const QString &mark, const QString &codeType, const QString &separator,
                       bool dateSeparator, const QDate &day)
{
    const QString y = day.toString(QStringLiteral("yyyy"));
    const QString m = day.toString(QStringLiteral("MM"));
    const QString d = day.toString(QStringLiteral("dd"));
    const QString &b = mark;
    const QString &s = separator;
    const QString e = dateSeparator ? separator : QString();
    if (codeType == QStringLiteral("年"))
        return b + s + y + s;
    if (codeType == QStringLiteral("年月"))
        return b + s + y + e + m + s;
    if (codeType == QStringLiteral("月年"))
        return b + s + m + e + y + s;
    if (codeType == QStringLiteral("年月日"))
        return b + s + y + e + m + e + d + s;
    if (codeType == QStringLiteral("月日年"))
        return b + s + m + e + d + e + y + s;
    return b + s;
}

// ---- Keys -----------------------------------------------------------------------------

int NextTableKey(const QString &table, DbConnection &connection)
{
    return NextTableKeys(table, 1, connection);
}

int NextTableKeys(const QString &table, int count, DbConnection &connection)
{
    if (count < 1)
        throw DbError(QStringLiteral("no keys asked for ") + table);
    // One statement creates the row at count or raises it by count and answers the new
    // value, so two writers can never read the same last key.
    const QString n = QString::number(count);
    const QString sql = "insert into xt_tablekey(tablename,maxkey)values(" + SqlQuoted(table) + "," + n
                        + ") on conflict(tablename) do update set maxkey=maxkey+" + n + " returning maxkey";
    const QVariant drawn = connection.scalar(sql);
    if (drawn.isNull())
        throw DbError(QStringLiteral("no key drawn for ") + table, sql);
    bool ok = false;
    const qlonglong last = drawn.toLongLong(&ok);
    if (!ok || last - count + 1 <= 0 || last > std::numeric_limits<int>::max())
        throw DbError(QStringLiteral("key out of range for ") + table, sql);
    return int(last - count + 1);
}

void ReturnTableKey(const QString &table, int key, DbConnection &connection)
{
    if (key == 1)
        connection.exec(QStringLiteral("delete from xt_tablekey where tablename=? and maxkey=1"), {table});
    else
        connection.exec(QStringLiteral("update xt_tablekey set maxkey=maxkey-1 where tablename=? and maxkey=?"),
                        {table, key});
    if (sqlite3_changes(connection.handle()) != 1)
        throw DbError(QStringLiteral("key counter of %1 moved past %2").arg(table).arg(key));
}

int TableKeyDraws::draw(DbConnection &connection)
{
    if (!m_stored) {
        const QVariant stored =
            connection.scalar(QStringLiteral("select maxkey from xt_tablekey where tablename=?"), {m_table});
        bool ok = stored.isNull();
        const qlonglong value = ok ? 0 : stored.toLongLong(&ok);
        if (!ok || value < 0)
            throw DbError(QStringLiteral("key counter of %1 unreadable").arg(m_table));
        m_stored = value;
        m_last = value;
    }
    if (m_last >= std::numeric_limits<int>::max())
        throw DbError(QStringLiteral("key out of range for ") + m_table);
    return int(++m_last);
}

void TableKeyDraws::giveBack(int key)
{
    if (m_stored && key == m_last && m_last > *m_stored)
        --m_last;
}

void TableKeyDraws::flush(DbConnection &connection)
{
    if (!m_stored || m_last == *m_stored)
        return;
    connection.exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey)values(?,?)"
                                   " on conflict(tablename) do update set maxkey=excluded.maxkey"),
                    {m_table, m_last});
    m_stored = m_last;
}

int NextTableKey(const QString &table)
{
    DbConnection c(DataConnDefName);
    c.begin();
    const int key = NextTableKey(table, c);
    c.commit();
    return key;
}

// ---- Numbers --------------------------------------------------------------------------

int TrailingNumber(const QString &text, const QString &width)
{
    bool ok = false;
    const int w = width.trimmed().toInt(&ok);
    if (!ok || w < 0 || text.size() < w)
        return 0;
    const QString last = text.right(w);
    int start = last.size();
    while (start > 0 && last.at(start - 1).isDigit() && last.at(start - 1).unicode() < 128)
        --start;
    const qlonglong value = last.mid(start).toLongLong(&ok);
    if (!ok || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}

QString ZeroPadNumber(const QString &templateText, int number)
{
    const QString digits = QString::number(number);
    return templateText.left(qMax(0, templateText.size() - digits.size())) + digits;
}

BillCodePlan PlanBillCode(int rule, DbConnection &connection, const QDate &day)
{
    const NumberingRule r = readRule(rule, connection);
    if (!IsSqlIdentifier(r.table))
        throw DbError(QStringLiteral("numbering rule %1 names no table").arg(rule));

    const int width = qMin(characterCount(r.startNo), MaxRunningWidth);
    // Stored running numbers as wide as the rule's own must count, or the first number
    // would be drawn again and again.
    const int longestTail = qMax(width, MaxRunningDigits);
    const QString where = rule == 2   ? QStringLiteral("customerflag=1")
                          : rule == 5 ? QStringLiteral("providerflag=1")
                                      : QStringLiteral("1=1");
    const QString column = r.table.startsWith(QStringLiteral("aa_"), Qt::CaseInsensitive)
                               ? QStringLiteral("tablecode")
                               : QStringLiteral("billcode");
    const QString e = r.dateSeparator ? r.separator : QString();

    const QDate today = day.isValid() ? day : Prompts::today();
    const QString rulePrefix = datePrefix(r, e, today);
    QString prefix = rulePrefix;
    if (r.departmentLimit && !CurDepartment.isEmpty()) {
        const QString mark = connection
                                 .scalar("select billmark from aa_department where useflag=0 and name="
                                         + SqlQuoted(CurDepartment))
                                 .toString();
        // No mark, no separator in front of the number.
        if (!mark.isEmpty())
            prefix = mark + e + rulePrefix;
    }

    // The running number of a stored code is the number after the prefix, compared as a
    // number so that it goes on growing past its padded width (9999, 10000, 10001).
    // Without the restart flag it runs on across every prefix of the same layout; with it,
    // only codes holding this prefix count, whatever text stands before it.
    const QString prefixLength = QString::number(characterCount(prefix));
    // The query over the rows meeting `rows`: the rule's kind, or only the row inserted last
    // (oneRow: found by its key, so without the probes of each run length).
    const auto greatestQuery = [&](const QString &rows, bool oneRow) {
        auto greatestOf = [&](const QString &tail, const QString &condition) {
            return "select max(" + SqlToInteger(tail) + ") as n from " + r.table + " where " + rows + " and "
                   + condition + " and " + SqlIsDigits(tail) + " and " + SqlLength(tail)
                   + "<=" + QString::number(longestTail);
        };
        // `lead` is SQL: a quoted text or an expression.
        auto startsWith = [&](const QString &lead) {
            return "(" + column + ">=" + lead + " and " + column + "<" + lead + "||"
                   + SqlQuoted(QString::fromUcs4(U"\U0010FFFF")) + ")";
        };
        QString sql;
        if (!prefix.isEmpty() && r.restartPerPrefix) {
            // Codes beginning with the prefix have their running number right after it; the
            // number column's index finds them.
            const QString direct = greatestOf(SqlMid(column, prefixLength + "+1"), startsWith(SqlQuoted(prefix)));
            // Codes with text before the prefix (a department's mark, with or without the
            // separator, of a department that may be gone, or any other) end in the prefix and
            // the number. Their head, the code before its last digits, is the prefix's own head
            // with that text in front, so longer. A prefix ending in date digits leaves those at
            // the start of the code's run.
            qsizetype headEnd = prefix.size();
            while (headEnd > 0 && prefix.at(headEnd - 1).isDigit() && prefix.at(headEnd - 1).unicode() < 128)
                --headEnd;
            const QString prefixHead = prefix.left(headEnd);
            const QString prefixDigits = prefix.mid(headEnd);
            const int headChars = characterCount(prefixHead);
            const int digitCount = int(prefixDigits.size());
            const QString digits = QString::number(digitCount);
            const QString head = headLength(column);
            const QString run = runLength(column);
            const QString value = runValue(column);
            const QString inTable = " from " + r.table + " where " + rows + " and ";
            // For a prefix ending in digits, the running number's lengths t, each with the
            // values a run of the prefix's digits and t more lies between (those digits times
            // ten to the t, up to the next), ten to the t and ten to the run's length. Longer
            // runs are not told apart by the value the run index holds: their bounds take every
            // value, their powers stay null.
            QStringList tailRows;
            for (int t = 1; !prefixDigits.isEmpty() && t <= longestTail; ++t) {
                if (digitCount + t <= MaxExactRun) {
                    const qint64 low = prefixDigits.toLongLong() * powerOfTen(t);
                    tailRows << QStringLiteral("(%1,%2,%3,%4,%5)")
                                    .arg(t)
                                    .arg(powerOfTen(t))
                                    .arg(low)
                                    .arg(low + powerOfTen(t) - 1)
                                    .arg(powerOfTen(digitCount + t));
                } else {
                    tailRows << QStringLiteral("(%1,null,0,%2,null)").arg(t).arg(std::numeric_limits<qint64>::max());
                }
            }
            const QString tails = "tails(t,tens,low,high,unit) as (values" + tailRows.join(',') + ")";
            // The distinct head lengths from `least` up, stepped through the run index.
            const auto headLengths = [&](int least) {
                return "lens(h) as (select min(" + head + ")" + inTable + head + ">=" + QString::number(least)
                       + " union all select (select min(" + head + ")" + inTable + head
                       + ">lens.h) from lens where lens.h is not null)";
            };
            if (prefixHead.isEmpty()) {
                // A prefix of digits alone stands inside a code's run of digits, behind any text
                // and any other digits (a mark ending in a digit), and the running number is the
                // run's last t digits after it: a condition on the code's end, for each t. The
                // codes beginning with the prefix are among them.
                const QString tail = SqlMid(column, "-tails.t");
                const QString holds = SqlLength(column) + ">=" + digits + "+tails.t and "
                                      + SqlMid(column, "-" + digits + "-tails.t", digits) + "="
                                      + SqlQuoted(prefixDigits) + " and " + SqlIsDigits(tail);
                const QString greatestHeld = "select max(" + SqlToInteger(tail) + ") from " + r.table
                                             + ",tails where " + rows + " and " + holds;
                if (oneRow)
                    return "with " + tails + " " + greatestHeld;
                // The run index orders the codes of one head length and run length by the run's
                // value, and a run holding the prefix's digits and t more digits behind some
                // digits y lies in a range of that value for each y. Stepped through: the head
                // lengths, the run lengths of each, and the distinct y of each number length;
                // one range for each y. Runs beyond 64 bits are read with the condition itself.
                const QString exact = QString::number(MaxExactRun);
                const QString runs =
                    "runs(h,r) as (select h,(select min(" + run + ")" + inTable + head + "=lens.h and " + run + ">"
                    + digits + ") from lens where lens.h is not null union all select h,(select min(" + run + ")"
                    + inTable + head + "=runs.h and " + run + ">runs.r) from runs where runs.r<=" + exact + ")";
                const QString leads =
                    "leads(h,r,tens,unit,low,high,y) as (select h,r,tens,unit,low,high,(select min(" + value + ")"
                    + inTable + head + "=runs.h and " + run + "=runs.r)/unit from runs,tails where runs.r<=" + exact
                    + " and tails.t<=runs.r-" + digits + " union all select h,r,tens,unit,low,high,(select min(" + value
                    + ")" + inTable + head + "=leads.h and " + run + "=leads.r and " + value
                    + ">=(leads.y+1)*leads.unit)/unit from leads where leads.y is not null)";
                return "with recursive " + tails + "," + headLengths(0) + "," + runs + "," + leads
                       + " select max(n) from (select (select max(" + value + ")" + inTable + head + "=leads.h and "
                       + run + "=leads.r and " + value
                       + " between leads.y*leads.unit+leads.low and leads.y*leads.unit+leads.high)%leads.tens as n"
                         " from leads where leads.y is not null union all select (" + greatestHeld + " and " + head
                       + "=runs.h and " + run + ">=runs.r) from runs where runs.r>" + exact + ") as found";
            }
            const QString chars = QString::number(headChars);
            QString led = head + ">" + chars + " and " + SqlUpper(SqlMid(column, head + "-" + chars + "+1", chars))
                          + "=" + SqlUpper(SqlQuoted(prefixHead));
            if (!prefixDigits.isEmpty())
                led += " and " + SqlMid(column, head + "+1", digits) + "=" + SqlQuoted(prefixDigits);
            const QString ledTail = SqlMid(column, head + "+" + QString::number(digitCount + 1));
            if (oneRow)
                return "select max(n) from (" + direct + " union all " + greatestOf(ledTail, led) + ") as found";
            // Not every code with a longer head: that is every marked code of every date. Their
            // heads end in the prefix's head, so their code-end keys start with its own: the
            // distinct keys there, about one per mark, are found by stepping through the
            // code-end index, and each head's codes holding today's prefix by a range of the
            // number column. A head as long as the key is cut may share its key with others
            // (of every date, when the date is in the run): with date digits at the prefix's
            // end, heads that long are read through the run index instead, for each head length
            // and run length only the runs beginning with those digits; without, all codes of
            // the key are read. The full condition stays on every code read, so the numbers are
            // those a read of every code gives.
            QStringList ctes;
            QStringList parts{direct};
            if (prefixDigits.isEmpty() || headChars + 1 < CodeEndWidth) {
                const QString key = codeEnd(column);
                const QString prefixEnd = codeEndOf(prefixHead);
                // The prefix's own head as long as the key: its key is the whole range.
                const bool cut = headChars >= CodeEndWidth;
                const QString width = QString::number(CodeEndWidth);
                // The next key above the last one (the text followed by char(0) is the least
                // greater one); the key expression is written as few times as it can be, since
                // preparing it costs more than the steps.
                const QString nextKey = "(select " + key + " from " + r.table + " where " + key
                                        + " between heads.k||char(0) and "
                                        + SqlQuoted(prefixEnd + QString::fromUcs4(U"\U0010FFFF"))
                                        + " order by 1 limit 1)";
                const QString headOfKey = "(select rtrim(" + column + ",'0123456789') from " + r.table
                                          + " where " + key + "=heads.k limit 1)";
                const QString shortHead =
                    greatestOf(ledTail, led + " and " + startsWith(headOfKey + "||" + SqlQuoted(prefixDigits)));
                const QString perHead = prefixDigits.isEmpty()
                                            ? "case when length(heads.k)<" + width + " then (" + shortHead
                                                  + ") else (" + greatestOf(ledTail, led + " and " + key + "=heads.k")
                                                  + ") end"
                                            : "(" + shortHead + ")";
                // Stepping starts at the prefix's own key, which holds the codes beginning with
                // the prefix (read above) unless it is cut.
                ctes << "heads(k) as (select " + SqlQuoted(prefixEnd) + " union all select " + nextKey
                            + " from heads where heads.k is not null)";
                parts << "select " + perHead + " as n from heads where heads.k is not null"
                             + (cut ? QString() : " and heads.k<>" + SqlQuoted(prefixEnd))
                             + (prefixDigits.isEmpty() ? QString() : " and length(heads.k)<" + width);
            }
            if (!prefixDigits.isEmpty()) {
                ctes << tails << headLengths(qMax(CodeEndWidth, headChars + 1));
                parts << "select (" + greatestOf(ledTail, led + " and " + head + "=lens.h and " + run + "=" + digits
                                                              + "+tails.t and " + value
                                                              + " between tails.low and tails.high")
                             + ") as n from lens,tails where lens.h is not null";
            }
            sql = "with recursive " + ctes.join(',') + " select max(n) from (" + parts.join(" union all ")
                  + ") as found";
        } else {
            // Running on across prefixes, the number is whatever follows the prefix's length.
            // Codes whose head is exactly that long hold it as their digit run: one index probe
            // per run length finds the greatest. Codes with a shorter head (plain numbers) hold
            // it in the run's last digits; the index finds those, and only they are read.
            const QString sameHead = " and " + headLength(column) + "=" + prefixLength + " and ";
            QStringList parts{oneRow ? "select " + runValue(column) + " as n from " + r.table + " where " + rows
                                           + sameHead + runLength(column) + " between 1 and "
                                           + QString::number(longestTail)
                                     : "select (select max(" + runValue(column) + ") from " + r.table + " where "
                                           + rows + sameHead + runLength(column) + "=runs.n) as n from runs"};
            if (!prefix.isEmpty())
                parts << greatestOf(SqlMid(column, prefixLength + "+1"), headLength(column) + "<" + prefixLength);
            sql = (oneRow ? QString()
                          : "with recursive runs(n) as (select 1 union all select n+1 from runs where n<"
                                + QString::number(longestTail) + ") ")
                  + "select max(n) from (" + parts.join(QStringLiteral(" union all ")) + ") as t";
        }
        return sql;
    };
    BillCodePlan plan;
    plan.rule = rule;
    plan.day = today;
    plan.department = CurDepartment;
    plan.prefix = prefix;
    plan.width = width;
    plan.sql = greatestQuery(where, false);
    plan.lastRowSql = greatestQuery(where + QStringLiteral(" and rowid=last_insert_rowid()"), true);
    plan.where = where;
    return plan;
}

namespace {

qlonglong greatestStored(const BillCodePlan &plan, DbConnection &connection)
{
    return qMax<qlonglong>(connection.scalar(plan.sql).toLongLong(), 0);
}

QString numberAfter(const BillCodePlan &plan, qlonglong greatest)
{
    const qlonglong next = greatest + 1;
    if (next > std::numeric_limits<int>::max())
        throw DbError(QStringLiteral("running number of rule %1 out of range").arg(plan.rule), plan.sql);
    const QString digits = QString::number(next);
    if (digits.size() > plan.width)
        return plan.prefix + digits;
    return plan.prefix + ZeroPadNumber(QString(plan.width, QLatin1Char('0')), int(next));
}

} // namespace

QString DrawBillCode(const BillCodePlan &plan, DbConnection &connection)
{
    return numberAfter(plan, greatestStored(plan, connection));
}

QString DrawBillCode(int rule, DbConnection &connection)
{
    return DrawBillCode(PlanBillCode(rule, connection), connection);
}

QString BillCodeDraws::draw(DbConnection &connection)
{
    // The rule cannot change under the caller's transaction; the day and the operator's
    // department can.
    const QDate day = m_day.isValid() ? m_day : Prompts::today();
    if (!m_plan || m_plan->day != day || m_plan->department != CurDepartment) {
        m_plan = PlanBillCode(m_rule, connection, day);
        m_known = false;
    }
    if (!m_known) {
        m_greatest = greatestStored(*m_plan, connection);
        m_known = true;
    }
    m_drawn = numberAfter(*m_plan, m_greatest);
    return m_drawn;
}

void BillCodeDraws::stored(DbConnection &connection, const QString &code) noexcept
{
    if (!m_known || !m_plan)
        return;
    if (code.isEmpty() && !m_drawn.isEmpty() && m_plan->where == QLatin1String("1=1")) {
        drawnStored();
        return;
    }
    m_drawn.clear();
    // The row counts as the greatest query counts it: the same query over that row alone. A
    // new greatest is the old one or the row's own.
    try {
        const QVariant own = connection.scalar(m_plan->lastRowSql);
        if (!own.isNull())
            m_greatest = qMax(m_greatest, own.toLongLong());
    } catch (const DbError &) {
        m_known = false;
    }
}

void BillCodeDraws::drawnStored()
{
    if (m_known && m_plan && !m_drawn.isEmpty())
        ++m_greatest;
    m_drawn.clear();
}

QString GenerateBillCode(int rule, DbConnection &connection)
{
    try {
        return DrawBillCode(rule, connection);
    } catch (const DbError &) {
        return {};
    }
}

QString NewBillCode(int rule)
{
    try {
        DbConnection c(DataConnDefName);
        return DrawBillCode(rule, c);
    } catch (const DbError &) {
        return {};
    }
}
