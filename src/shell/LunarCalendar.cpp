#include "shell/LunarCalendar.h"

#include "platform/Prompts.h"

#include <array>

namespace {

// Built by tools/gen_lunar_table from ICU's Chinese calendar.
constexpr std::array<quint32, LunarLastYear - LunarFirstYear + 1> YearTable = {
#include "shell/LunarYearTable.inc"
};

constexpr std::array<int, 12> DaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

const char16_t *const Weekdays[] = {u"星期天", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
const char16_t Stems[] = u"甲乙丙丁戊己庚辛壬癸";
const char16_t Branches[] = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t Animals[] = u"鼠牛虎兔龙蛇马羊猴鸡狗猪";
const char16_t MonthNames[] = u"正二三四五六七八九十冬腊";
const char16_t *const DayNames[] = {
    u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七", u"初八", u"初九", u"初十",
    u"十一", u"十二", u"十三", u"十四", u"十五", u"十六", u"十七", u"十八", u"十九", u"二十",
    u"廿一", u"廿二", u"廿三", u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};

int LeapMonthOf(quint32 entry)
{
    return int((entry >> 20) & 0xF);
}

int MonthCountOf(quint32 entry)
{
    return LeapMonthOf(entry) ? 13 : 12;
}

// Length of the month at position 1 (first month) to 13.
int MonthLength(quint32 entry, int position)
{
    return (entry >> (20 - position)) & 1 ? 30 : 29;
}

} // namespace

quint32 LunarYearEntry(int year)
{
    if (year < LunarFirstYear || year > LunarLastYear)
        return 0;
    return YearTable[size_t(year - LunarFirstYear)];
}

QString WeekdayName(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QString::fromUtf16(Weekdays[date.dayOfWeek() % 7]);
}

LunarDate SolarToLunar(int year, int month, int day)
{
    const quint32 entry = LunarYearEntry(year);
    if (!entry || !QDate::isValid(year, month, day))
        return {};

    // Day of the year counted from 0 on 1 January, for the date and for the lunar new year;
    // every fourth year is a leap year throughout the table's years.
    const int newYear = ((entry >> 5) & 3) == 1 ? int(entry & 31) - 1 : int(entry & 31) + 30;
    int dayOfYear = day + DaysBeforeMonth[size_t(month - 1)] - 1;
    if (year % 4 == 0 && month > 2)
        ++dayOfYear;

    LunarDate result;
    if (dayOfYear >= newYear) {
        // Walk forward from the first month of this lunar year.
        const int leapMonth = LeapMonthOf(entry);
        const int count = MonthCountOf(entry);
        int rest = dayOfYear - newYear;
        int number = 1;
        int position = 1;
        bool leap = false;
        while (position < count && MonthLength(entry, position) <= rest) {
            rest -= MonthLength(entry, position);
            ++position;
            if (number == leapMonth) {
                leap = !leap;
                if (!leap)
                    ++number;
            } else {
                ++number;
            }
        }
        result = {year, number, rest + 1, leap};
    } else {
        // Before the new year: walk back from the last month of the previous lunar year.
        const quint32 previous = LunarYearEntry(year - 1);
        if (!previous)
            return {};
        const int leapMonth = LeapMonthOf(previous);
        int rest = newYear - dayOfYear;
        int position = MonthCountOf(previous);
        int number = 12;
        // A year whose leap month repeats the twelfth month ends with that leap month.
        bool leap = leapMonth == 12;
        while (position > 1 && MonthLength(previous, position) < rest) {
            rest -= MonthLength(previous, position);
            --position;
            if (!leap)
                --number;
            if (number == leapMonth)
                leap = !leap;
        }
        result = {year - 1, number, MonthLength(previous, position) - rest + 1, leap};
    }
    return result;
}

QString LunarDateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    const LunarDate lunar = SolarToLunar(date.year(), date.month(), date.day());
    if (!lunar.isValid())
        return QString();

    const int cycle = lunar.year - 4;
    QString text;
    text += QChar(Stems[cycle % 10]);
    text += QChar(Branches[cycle % 12]);
    text += u"年(";
    text += QChar(Animals[cycle % 12]);
    text += u") ";
    if (lunar.leap)
        text += u'闰';
    text += QChar(MonthNames[lunar.month - 1]);
    text += u'月';
    text += QString::fromUtf16(DayNames[lunar.day - 1]);
    return text;
}

QString LunarDateText()
{
    return LunarDateText(Prompts::today());
}
