/*
 * Turns a period word into a first and last day, and from there into SQL conditions or picker
 * dates. The word is looked up as a unit and a count of units back, and the range is reckoned from
 * today with the week start of the list or the report. A word outside the table ends in an invalid
 * range, which the callers test before using the dates. The tree's node texts are the lookup keys
 * themselves, so a changed word has to change in the table too.
 */
#include "shared/DatePeriods.h"

#include "platform/Prompts.h"
#include "shared/CategoryTree.h"
#include "shared/SqlDialect.h"

#include <QDateEdit>
#include <QTreeWidget>

namespace {

enum class Unit { None, Day, Week, Month, Quarter, Year };

// The unit of a word and how many units back from today's (0 this, 1 the one before).
Unit UnitOf(const QString &word, int *back)
{
    static const struct { const char16_t *word; Unit unit; int back; } words[] = {
        {u"今日", Unit::Day, 0},     {u"昨日", Unit::Day, 1},   {u"本周", Unit::Week, 0},
        {u"上周", Unit::Week, 1},    {u"本月", Unit::Month, 0}, {u"上月", Unit::Month, 1},
        {u"本季", Unit::Quarter, 0}, {u"上季", Unit::Quarter, 1}, {u"今年", Unit::Year, 0},
        {u"去年", Unit::Year, 1},
    };
    for (const auto &w : words) {
        if (word == QStringView(w.word)) {
            *back = w.back;
            return w.unit;
        }
    }
    // `back` is not written here, so the callers start it at 0.
    return Unit::None;
}

// The whole unit that holds `day`, `back` units before it. weekStart: Qt day number (7 Sunday,
// 1 Monday).
DatePeriod WholeUnit(Unit unit, int back, const QDate &day, int weekStart)
{
    switch (unit) {
    case Unit::Day: {
        const QDate d = day.addDays(-back);
        return {d, d};
    }
    case Unit::Week: {
        // The remainder is the days since the week began: a Wednesday (3) gives (3-7+7)%7 = 3 back
        // to Sunday, or (3-1+7)%7 = 2 back to Monday. Adding 7 keeps the sum from going negative.
        const QDate first = day.addDays(-((day.dayOfWeek() - weekStart + 7) % 7) - 7 * back);
        return {first, first.addDays(6)};
    }
    case Unit::Month: {
        // Stepping from the 1st avoids short months: 31 March with back 1 gives 1 February, and
        // the last day is the one before 1 March, leap year or not.
        const QDate first = QDate(day.year(), day.month(), 1).addMonths(-back);
        return {first, first.addMonths(1).addDays(-1)};
    }
    case Unit::Quarter: {
        // Integer division finds the quarter's first month: August gives 7/3*3+1 = 7, July; back 1
        // then gives April to June.
        const QDate first = QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1).addMonths(-3 * back);
        return {first, first.addMonths(3).addDays(-1)};
    }
    case Unit::Year: {
        const QDate first(day.year() - back, 1, 1);
        return {first, QDate(first.year(), 12, 31)};
    }
    case Unit::None:
        break;
    }
    // Both dates are null here, so isValid() is false.
    return {};
}

} // namespace

DatePeriod ListDatePeriod(const QString &word, const QDate &today)
{
    int back = 0;
    const Unit unit = UnitOf(word, &back);
    return WholeUnit(unit, back, today, Qt::Sunday);
}

DatePeriod ReportDatePeriod(const QString &word, const QDate &today)
{
    int back = 0;
    const Unit unit = UnitOf(word, &back);
    DatePeriod p = WholeUnit(unit, back, today, Qt::Monday);
    // This month and this year run to today only.
    if (back == 0 && (unit == Unit::Month || unit == Unit::Year))
        p.last = today;
    return p;
}

QString BuildDatePeriodFilter(const QString &word, const QString &field)
{
    if (word == QStringLiteral("待审核"))
        return QStringLiteral("billstate=0");
    if (word == QStringLiteral("已审核"))
        return QStringLiteral("billstate=1");
    if (word == QStringLiteral("已作废"))
        return QStringLiteral("billstate=2");
    const DatePeriod p = ListDatePeriod(word, Prompts::today());
    if (!p.isValid())
        return QStringLiteral("1=1");
    return SqlDayRange(field, p.first, p.last);
}

QString ListPeriodKeyWalkFilter(const QString &word, const QString &field)
{
    const DatePeriod days = ListDatePeriod(word, Prompts::today());
    if (!days.isValid())
        return QString();
    // The upper bound is the day after the last and exclusive, so a time of day on the last day
    // still falls inside.
    return "(" + SqlLikely(field + ">=" + SqlDate(days.first)) + " and "
           + SqlLikely(field + "<" + SqlDate(days.last.addDays(1))) + ")";
}

void SetDatePeriodRange(const QString &word, QDateEdit *from, QDateEdit *to)
{
    const DatePeriod p = ReportDatePeriod(word, Prompts::today());
    if (!p.isValid())
        return;
    if (from)
        from->setDate(p.first);
    if (to)
        to->setDate(p.last);
}

void FillPeriodTree(QTreeWidget *tree)
{
    tree->clear();
    const QIcon icon = CategoryNodeIcon();
    auto *root = new QTreeWidgetItem(tree, {AllPeriodsWord});
    root->setIcon(0, icon);
    for (const char16_t *word : {u"今日", u"昨日", u"本周", u"上周", u"本月", u"上月", u"今年", u"去年"})
        (new QTreeWidgetItem(root, {QString::fromUtf16(word)}))->setIcon(0, icon);
    tree->expandAll();
}

void SelectPeriodNode(QTreeWidget *tree, const QString &word)
{
    // Recursive, because the period words sit one level below the root.
    const QList<QTreeWidgetItem *> found = tree->findItems(word, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return;
    tree->setCurrentItem(found.first());
    found.first()->setSelected(true);
}

QString SelectedPeriodWord(const QTreeWidget *tree)
{
    const QTreeWidgetItem *item = tree->currentItem();
    return item ? item->text(0) : AllPeriodsWord;
}
