// The one place for SQL that differs between database engines. The program speaks SQLite;
// the texts below are chosen so that they also run on PostgreSQL wherever that costs
// nothing, and the few that cannot (marked) are the ones to change for another engine.
//
// Dates are always computed here in C++ from the local clock (Prompts::today()), never by
// the database: SQLite's date() is UTC.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// "yyyy-mm-dd", the stored form of a date.
QString SqlDateText(const QDate &date);
// "yyyy-mm-dd hh:mm:ss", the stored form of a time (never Qt's ISO form with its 'T').
QString SqlDateTimeText(const QDateTime &time);
// The same, as quoted literals.
QString SqlDate(const QDate &date);
QString SqlDateTime(const QDateTime &time);
// Today and now on the local clock, as quoted literals.
QString SqlToday();
QString SqlNow();

// Rows of days first..last on a date or time column:
// "(field>='first' and field<'day after last')", right for "yyyy-mm-dd" and for
// "yyyy-mm-dd hh:mm:ss" texts alike.
QString SqlDayRange(const QString &field, const QDate &first, const QDate &last);

// "likely(term)": tells SQLite's planner that the term holds for most rows. A page ordered by
// the table's key then walks the key from its end instead of sorting every row that a date
// index finds for a long period, while the count still reads that index. PostgreSQL: the term.
QString SqlLikely(const QString &term);
// The condition without its likely() hints, which change no row it selects: for the statements
// that read every matching row (a count) or walk from the far end of the order, where an index
// serves better than the walk the hint asks for. Quoted texts and names are left as they are.
QString SqlWithoutLikely(const QString &condition);

// "select count(*) as iCnt from (select 1 from FROM WHERE limit -1)": the row count of a select.
// The limit keeps SQLite from merging the inner select into the count, so that its planner drops
// every left join that can neither drop nor repeat a row (on the joined table's unique key, no
// column of it named) and counts from the main table's indexes. PostgreSQL: "limit all".
QString SqlCountRows(const QString &fromAndWhere);

// Pieces of a stored date or time text, in place of format(field,'yyyy'), 'yyyy-mm', 'mm'
// and 'dd': "2024", "2024-03", "03", "05".
QString SqlYearText(const QString &expr);
QString SqlYearMonthText(const QString &expr);
QString SqlMonthText(const QString &expr);
QString SqlDayText(const QString &expr);

// " limit N" or " limit N offset M": in place of "select top N".
QString SqlLimit(int rows, int offset = 0);

// "case when COND then A else B end": in place of IIF.
QString SqlCase(const QString &condition, const QString &thenExpr, const QString &elseExpr);
// "coalesce(A,B)": in place of IIF(IsNull(A),B,A).
QString SqlCoalesce(const QString &expr, const QString &fallback);

// Text pieces: in place of Left, Right, Mid and Len.
QString SqlLeft(const QString &expr, int count);
QString SqlRight(const QString &expr, int count);
QString SqlMid(const QString &expr, const QString &start, const QString &count = QString());
QString SqlLength(const QString &expr);
// Position (from 1) of needle in text, 0 when absent. SQLite instr; PostgreSQL strpos.
QString SqlPosition(const QString &needle, const QString &text);
QString SqlUpper(const QString &expr);
// "a || b || c".
QString SqlConcat(const QStringList &exprs);
// "cast(expr as integer)".
QString SqlToInteger(const QString &expr);
// True when the text is one or more decimal digits. SQLite glob; PostgreSQL ~ '^[0-9]+$'.
QString SqlIsDigits(const QString &expr);

// "field like '%word%' escape '\'": the search boxes' term. The word is found as typed:
// its quotes, "%", "_" and the escape character are escaped, and it is cut to
// SqlSearchWordMaxLength.
QString SqlContains(const QString &field, const QString &word);
// SQLite refuses a LIKE pattern over 50,000 bytes; a word of this many UTF-16 units stays
// under that even when every one becomes three bytes of UTF-8.
inline constexpr qsizetype SqlSearchWordMaxLength = 16000;
// The word cut to SqlSearchWordMaxLength, never inside a character.
QString SqlSearchWord(const QString &word);
// "1" or "0".
QString SqlFlag(bool on);
// "field=key": the condition that names one row by its number.
QString KeyCondition(const QString &field, qint64 key);

// True for a plain table or column name (letters, digits, underscore, not starting with a
// digit): names read from the database are checked before they are placed into SQL.
bool IsSqlIdentifier(const QString &name);
