// The period words of the lists' and reports' period trees (今日 to 去年) as date ranges, and
// the state words (待审核, 已审核, 已作废) of the lists.
//
// The lists filter with whole calendar units around today: weeks from Sunday to Saturday,
// whole months, quarters and years, days after today included. The reports' date pickers use
// weeks from Monday to Sunday, and "本月" and "今年" end today. Today is the local date
// (Prompts::today()); the conditions are day ranges on the date column, so an index on it
// serves them.
#pragma once

#include <QDate>
#include <QString>

class QDateEdit;
class QTreeWidget;

struct DatePeriod
{
    QDate first;
    QDate last;
    bool isValid() const { return first.isValid() && last.isValid(); }
};

// The days of a period word for the lists; invalid for any other word.
DatePeriod ListDatePeriod(const QString &word, const QDate &today);
// The days of a period word for the reports' pickers; invalid for any other word.
DatePeriod ReportDatePeriod(const QString &word, const QDate &today);

// The list condition for a period or state word on the date column `field` (a column name of
// the caller, not operator text): a day range for 今日 ... 去年, "billstate=0" / "=1" / "=2" for
// 待审核 / 已审核 / 已作废, "1=1" for any other word.
QString BuildDatePeriodFilter(const QString &word, const QString &field);

// The same day range for a list that pages by a key growing with the date, newest first: each
// bound marked likely (SqlLikely), so a page walks the key back from its end instead of sorting
// every row of a long period, while the count still reads the date index. Empty for a word
// that is no period ("全部").
QString ListPeriodKeyWalkFilter(const QString &word, const QString &field);

// Sets both pickers to the first and last day of the period (report reckoning); any other word
// leaves them as they are.
void SetDatePeriodRange(const QString &word, QDateEdit *from, QDateEdit *to);

// The period tree of the lists: the root "全部" (no period) and 今日, 昨日, 本周, 上周, 本月, 上月,
// 今年, 去年 under it, expanded; nothing selected.
inline const QString AllPeriodsWord = QStringLiteral("全部");
void FillPeriodTree(QTreeWidget *tree);
// Makes the node of the word current and selected (今日 at a list's opening).
void SelectPeriodNode(QTreeWidget *tree, const QString &word);
// The word of the current node; "全部" when none is current.
QString SelectedPeriodWord(const QTreeWidget *tree);
