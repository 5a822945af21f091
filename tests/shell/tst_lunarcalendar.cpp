/*
 * Checks the lunar calendar conversion at three levels: raw year-table entries, hand-picked dates
 * with their finished text, and a sweep over the whole range with ICU as an independent source. A
 * slot ending in _data feeds the slot of the same name, which runs once per row. The hand-picked
 * rows tell which edge broke, while the sweep covers the days between them. One test swaps the
 * clock handler shared through Prompts and has to put it back for the tests after it.
 */
#include "platform/Prompts.h"
#include "shell/LunarCalendar.h"

#include <QTest>

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both string types hold UTF-16, so the buffer is read as it is. The length goes along because ICU
// does not promise a terminating zero.
QString FromIcu(const icu::UnicodeString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

} // namespace

class TestLunarCalendar : public QObject
{
    Q_OBJECT
private slots:
    void yearTableRows_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<quint32>("entry");
        QTest::newRow("1901") << 1901 << 0x0004AE53u;
        QTest::newRow("2020") << 2020 << 0x00474AB9u;
        QTest::newRow("2023") << 2023 << 0x0024DAB6u;
        QTest::newRow("2024") << 2024 << 0x0004B64Au;
        QTest::newRow("2033") << 2033 << 0x00B4AEBFu;
        QTest::newRow("2099") << 2099 << 0x002D92B5u;
        // The years just outside either end of the table give entry 0.
        QTest::newRow("before") << 1900 << 0u;
        QTest::newRow("after") << 2100 << 0u;
    }
    void yearTableRows()
    {
        QFETCH(int, year);
        QFETCH(quint32, entry);
        QCOMPARE(LunarYearEntry(year), entry);
    }

    void knownDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("ordinary") << QDate(2024, 3, 5) << u"甲辰年(龙) 正月廿五"_s;
        QTest::newRow("leap month") << QDate(2020, 5, 23) << u"庚子年(鼠) 闰四月初一"_s;
        QTest::newRow("month before the leap") << QDate(2020, 4, 23) << u"庚子年(鼠) 四月初一"_s;
        QTest::newRow("new-year day") << QDate(2024, 2, 10) << u"甲辰年(龙) 正月初一"_s;
        // The solar year is already 2024, but lunar 2023 lasts until the next day, so the cyclic
        // name and the animal must both lag behind.
        QTest::newRow("new-year eve") << QDate(2024, 2, 9) << u"癸卯年(兔) 腊月三十"_s;
        // Lunar 2033 has a leap month 11 that runs into January 2034. It starts on 22 December,
        // which makes 1 January its 11th day.
        QTest::newRow("January, year ending in leap 11") << QDate(2034, 1, 1) << u"癸丑年(牛) 闰冬月十一"_s;
        QTest::newRow("leap 11 last day") << QDate(2034, 1, 18) << u"癸丑年(牛) 闰冬月廿八"_s;
        QTest::newRow("leap 11 ends, then month 12") << QDate(2034, 2, 18) << u"癸丑年(牛) 腊月三十"_s;
        QTest::newRow("leap 2") << QDate(2023, 3, 22) << u"癸卯年(兔) 闰二月初一"_s;
        QTest::newRow("after leap 2") << QDate(2023, 4, 20) << u"癸卯年(兔) 三月初一"_s;
        // With 10 February as day 1, 29 February is day 20 and 1 March is day 21. A count that
        // missed the leap day would give day 20 for 1 March.
        QTest::newRow("29 February") << QDate(2024, 2, 29) << u"甲辰年(龙) 正月二十"_s;
        QTest::newRow("after 29 February") << QDate(2024, 3, 1) << u"甲辰年(龙) 正月廿一"_s;
        QTest::newRow("2000 is a leap year") << QDate(2000, 3, 1) << u"庚辰年(龙) 正月廿六"_s;
        QTest::newRow("first day") << QDate(1901, 2, 19) << u"辛丑年(牛) 正月初一"_s;
        QTest::newRow("last day") << QDate(2099, 12, 31) << u"己未年(羊) 冬月二十"_s;
        QTest::newRow("before the table") << QDate(1901, 2, 18) << QString();
        QTest::newRow("after the table") << QDate(2100, 1, 1) << QString();
        QTest::newRow("invalid date") << QDate() << QString();
    }
    void knownDates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(LunarDateText(date), text);
    }

    void datesWithoutLunarDate()
    {
        // The function gets plain numbers, so it has to reject month 0, month 13 and 29 February
        // 2023 itself. 1 January 1901 is in the first solar year of the table but before its first
        // lunar new year, 19 February.
        QVERIFY(!SolarToLunar(1900, 6, 1).isValid());
        QVERIFY(!SolarToLunar(1901, 1, 1).isValid());
        QVERIFY(!SolarToLunar(2100, 1, 1).isValid());
        QVERIFY(!SolarToLunar(2023, 2, 29).isValid());
        QVERIFY(!SolarToLunar(2023, 13, 1).isValid());
        QVERIFY(!SolarToLunar(2023, 0, 1).isValid());
        QVERIFY(SolarToLunar(1901, 2, 19).isValid());
    }

    void todayFollowsTheClock()
    {
        Prompts::handlers().now = [] { return QDateTime(QDate(2020, 5, 23), QTime(23, 59, 0)); };
        const QString first = LunarDateText();
        Prompts::handlers().now = [] { return QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1)); };
        const QString second = LunarDateText();
        // Reset before the comparisons: QCOMPARE leaves the method on failure, and the fixed clock
        // would then stay in place for later tests.
        Prompts::resetHandlers();
        QCOMPARE(first, u"庚子年(鼠) 闰四月初一"_s);
        QCOMPARE(second, u"甲辰年(龙) 正月廿五"_s);
    }

    void weekdays()
    {
        const QStringList names = {u"星期天"_s, u"星期一"_s, u"星期二"_s, u"星期三"_s,
                                   u"星期四"_s, u"星期五"_s, u"星期六"_s};
        // 3 March 2024 was a Sunday.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(WeekdayName(QDate(2024, 3, 3).addDays(i)), names[i]);
        QCOMPARE(WeekdayName(QDate(1901, 2, 19)), u"星期二"_s);
        QCOMPARE(WeekdayName(QDate()), QString());
    }

    // Every day of the table against ICU's Chinese calendar: the numbers, and the text built
    // from ICU's own cyclic-year and day names.
    void everyDayMatchesIcu()
    {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale("zh_CN@calendar=chinese");
        // createInstance takes ownership of the zone, while the one from getGMT belongs to ICU,
        // hence the clone.
        std::unique_ptr<icu::Calendar> calendar(
            icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), locale, status));
        // U gives the cyclic-year name, the quoted bar is a literal separator and d is the day.
        // The override applies the hanidays numbering to the day alone, for forms such as 初一.
        icu::SimpleDateFormat format(icu::UnicodeString(u"U'|'d"), icu::UnicodeString(u"d=hanidays"),
                                     locale, status);
        QVERIFY2(U_SUCCESS(status), u_errorName(status));

        const QString animals = u"鼠牛虎兔龙蛇马羊猴鸡狗猪"_s;
        const QString months = u"正二三四五六七八九十冬腊"_s;
        const QDate epoch(1970, 1, 1);
        const QDate last(2099, 12, 31);
        int checked = 0;
        int mismatches = 0;
        for (QDate date(1901, 2, 19); date <= last; date = date.addDays(1)) {
            // Noon UTC in a UTC calendar: the civil date stays exact.
            calendar->setTime(UDate(epoch.daysTo(date) * 86400000.0 + 43200000.0), status);
            // format() appends, so each day needs an empty string.
            icu::UnicodeString icuText;
            icu::FieldPosition unused;
            format.format(*calendar, icuText, unused);
            // Converts ICU's fields to those of LunarDate: extended year 4661 becomes 2024, and
            // the zero-based month becomes 1 to 12. A leap month has the same number as the month
            // before it and differs by the flag only.
            const LunarDate expected{calendar->get(UCAL_EXTENDED_YEAR, status) - 2637,
                                     calendar->get(UCAL_MONTH, status) + 1,
                                     calendar->get(UCAL_DATE, status),
                                     calendar->get(UCAL_IS_LEAP_MONTH, status) != 0};
            const int cycleYear = calendar->get(UCAL_YEAR, status);  // 1 = 甲子
            QVERIFY2(U_SUCCESS(status), u_errorName(status));
            const QStringList parts = FromIcu(icuText).split(u'|');
            // For 甲辰, year 41 of the cycle, (41 - 1) % 12 = 4 picks 龙.
            const QString expectedText = parts[0] + u"年("_s + animals[(cycleYear - 1) % 12] + u") "_s
                                         + (expected.leap ? u"闰"_s : QString())
                                         + months[expected.month - 1] + u'月' + parts[1];

            const LunarDate actual = SolarToLunar(date.year(), date.month(), date.day());
            const QString actualText = LunarDateText(date);
            if (!(actual == expected) || actualText != expectedText) {
                if (++mismatches <= 10)
                    qWarning("%s: %d-%d-%d%s \"%s\", ICU %d-%d-%d%s \"%s\"", qPrintable(date.toString(Qt::ISODate)),
                             actual.year, actual.month, actual.day, actual.leap ? " leap" : "",
                             qPrintable(actualText), expected.year, expected.month, expected.day,
                             expected.leap ? " leap" : "", qPrintable(expectedText));
            }
            ++checked;
        }
        // daysTo leaves out the start day, hence the + 1. Without this check a loop that ended
        // early could pass with no mismatches.
        QCOMPARE(checked, int(QDate(1901, 2, 19).daysTo(last)) + 1);
        QCOMPARE(mismatches, 0);
    }
};

QTEST_GUILESS_MAIN(TestLunarCalendar)
#include "tst_lunarcalendar.moc"
