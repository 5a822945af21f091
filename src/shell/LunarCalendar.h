// Texts of the status bar's date line: weekday and Chinese lunar date. Pure functions over a
// packed year table; no database, no window, no ICU at run time.
#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// A date of the Chinese lunar calendar. The year is named by the Gregorian year in which its
// new year falls; year 0 means the date has no lunar date here.
struct LunarDate {
    int year = 0;
    int month = 0;      // 1 to 12
    int day = 0;        // 1 to 30
    bool leap = false;  // inside the leap month itself, not the ordinary month of that number

    bool isValid() const { return year != 0; }
    friend bool operator==(const LunarDate &, const LunarDate &) = default;
};

// Lunar years the table holds; dates before the first new year or from 1 January of the year
// after the last one have no lunar date.
inline constexpr int LunarFirstYear = 1901;
inline constexpr int LunarLastYear = 2099;

// The packed table entry of a lunar year: bits 0-4 Gregorian day of its new year, 5-6 the month
// (1 or 2), 7-19 month lengths (bit 19 the first month, 1 = 30 days, 0 = 29), 20-23 the leap
// month (0 none). 0 outside the table.
quint32 LunarYearEntry(int year);

// "星期天" … "星期六"; empty for an invalid date.
QString WeekdayName(const QDate &date);

// A Gregorian date to the lunar calendar; an invalid LunarDate outside the table or for a date
// that does not exist.
LunarDate SolarToLunar(int year, int month, int day);

// Today's lunar date (the program clock), e.g. "甲辰年(龙) 正月廿五".
QString LunarDateText();
// The same text for a given date; empty when it has no lunar date.
QString LunarDateText(const QDate &date);
