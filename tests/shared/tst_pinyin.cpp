#include "shared/Pinyin.h"

#include <QStringDecoder>
#include <QTest>

#include <thread>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// The GB2312 character at an area-position code (1601 is the first level-1 character).
QString Gb2312Char(int area, int position)
{
    const char bytes[2] = {char(0xA0 + area), char(0xA0 + position)};
    QStringDecoder decoder("GBK");
    return decoder.decode(QByteArray(bytes, 2));
}

std::unique_ptr<icu::Transliterator> IcuToLatin()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        "Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(t) : nullptr;
}

// The upper-case first letter of ICU's reading of one character, or `none`.
QString IcuInitial(icu::Transliterator &toLatin, const QString &ch, const QString &none)
{
    icu::UnicodeString latin(reinterpret_cast<const UChar *>(ch.utf16()), int32_t(ch.size()));
    toLatin.transliterate(latin);
    const QChar first = latin.length() > 0 ? QChar(latin.charAt(0)) : QChar();
    return first.isLetter() && first.unicode() < 128 ? QString(first.toUpper()) : none;
}

} // namespace

class TestPinyin : public QObject
{
    Q_OBJECT
private slots:
    void initials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("ascii") << "abc" << "abc";
        QTest::newRow("full-width comma") << "，" << "，";
        QTest::newRow("mixed") << "上海Abc2号" << "SHAbc2H";
        QTest::newRow("level 1") << "张三广告公司" << "ZSGGGS";
        QTest::newRow("level 1 first and last") << "啊座" << "AZ";
        QTest::newRow("level 2") << "鑫淼琪璐" << "XMQL";
        QTest::newRow("level 2 first and last") << "亍齄" << "CZ";
        QTest::newRow("full-width letters kept") << "ＡＢ１" << "ＡＢ１";
        // Han characters GBK adds to GB2312 have letters of their own.
        QTest::newRow("GBK extension") << "喆癅" << "ZL";
        QTest::newRow("GBK extension beside level 1") << "王喆广告" << "WZGG";
        QTest::newRow("no GBK form") << "a😀b" << "a?b";
        // The euro sign is a single GBK byte; what follows it is still read correctly.
        QTest::newRow("euro") << "€上海" << "€SH";
        QTest::newRow("spaces and punctuation") << "北京 (朝阳)" << "BJ (CY)";
    }
    void initials()
    {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        QCOMPARE(PinyinInitials(text), initials);
    }

    // Nothing of one text carries into the next (a half character at the end, dropped as it
    // always was; a character without a GBK form), also when read on another thread.
    void eachTextReadAlone()
    {
        const auto sequence = [] {
            QStringList out;
            for (const QString &text : {QStringLiteral("a") + QChar(0xD83D), QStringLiteral("上海"),
                                        QStringLiteral("a😀b"), QStringLiteral("上海")})
                out << PinyinInitials(text);
            return out;
        };
        const QStringList expected{QStringLiteral("a"), QStringLiteral("SH"), QStringLiteral("a?b"),
                                   QStringLiteral("SH")};
        QCOMPARE(sequence(), expected);
        QStringList onWorker;
        std::thread([&] { onWorker = sequence(); }).join();
        QCOMPARE(onWorker, expected);
    }

    void readsAtMost255GbkBytes()
    {
        QCOMPARE(PinyinInitials(QString(300, 'x')), QString(255, 'x'));
        // Two bytes each: 127 whole characters fit, the 128th would be cut in half.
        QCOMPARE(PinyinInitials(QString(200, QChar(u'中'))), QString(127, 'Z'));
        QCOMPARE(PinyinInitials("a" + QString(200, QChar(u'中'))), "a" + QString(127, 'Z'));
    }

    // Each letter's first level-1 character and the character just before the next letter's.
    void level1Boundaries()
    {
        struct Row { int code; char letter; };
        const Row rows[] = {
            {1601, 'A'}, {1637, 'B'}, {1833, 'C'}, {2078, 'D'}, {2274, 'E'}, {2302, 'F'},
            {2433, 'G'}, {2594, 'H'}, {2787, 'J'}, {3106, 'K'}, {3212, 'L'}, {3472, 'M'},
            {3635, 'N'}, {3722, 'O'}, {3730, 'P'}, {3858, 'Q'}, {4027, 'R'}, {4086, 'S'},
            {4390, 'T'}, {4558, 'W'}, {4684, 'X'}, {4925, 'Y'}, {5249, 'Z'}, {5590, 0},
        };
        for (std::size_t i = 0; i + 1 < std::size(rows); ++i) {
            const QString letter(QChar(rows[i].letter));
            const int first = rows[i].code;
            QCOMPARE(PinyinInitials(Gb2312Char(first / 100, first % 100)), letter);
            int last = rows[i + 1].code - 1;
            if (last % 100 == 0)
                last -= 6; // position 94 of the area before
            QCOMPARE(PinyinInitials(Gb2312Char(last / 100, last % 100)), letter);
        }
    }

    // Every level-2 character against ICU's reading of it.
    void level2MatchesIcu()
    {
        const std::unique_ptr<icu::Transliterator> toLatin = IcuToLatin();
        QVERIFY(toLatin);
        int checked = 0;
        for (int area = 56; area <= 87; ++area) {
            for (int position = 1; position <= 94; ++position) {
                const QString ch = Gb2312Char(area, position);
                QCOMPARE(ch.size(), 1);
                const QString expected = IcuInitial(*toLatin, ch, QStringLiteral("["));
                if (PinyinInitials(ch) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 (%2-%3): %4, ICU reads %5")
                                         .arg(ch).arg(area).arg(position)
                                         .arg(PinyinInitials(ch), expected)));
                ++checked;
            }
        }
        QCOMPARE(checked, 3008);
    }

    // Every Han character of GBK's extension areas against ICU's reading of it; one without
    // a reading is kept as it is.
    void gbkExtensionMatchesIcu()
    {
        const std::unique_ptr<icu::Transliterator> toLatin = IcuToLatin();
        QVERIFY(toLatin);
        int checked = 0, unread = 0;
        struct Area { int firstLead, lastLead, lastTrail; };
        for (const Area &a : {Area{0x81, 0xA0, 0xFE}, Area{0xAA, 0xFE, 0xA0}}) {
            for (int lead = a.firstLead; lead <= a.lastLead; ++lead) {
                for (int trail = 0x40; trail <= a.lastTrail; ++trail) {
                    if (trail == 0x7F)
                        continue;
                    const char bytes[2] = {char(lead), char(trail)};
                    QStringDecoder decoder("GBK");
                    const QString ch = decoder.decode(QByteArray(bytes, 2));
                    if (ch.size() != 1 || ch.at(0).script() != QChar::Script_Han)
                        continue;
                    const QString expected = IcuInitial(*toLatin, ch, ch);
                    if (PinyinInitials(ch) != expected)
                        QFAIL(qPrintable(QStringLiteral("%1 (%2%3): %4, ICU reads %5")
                                             .arg(ch).arg(lead, 2, 16).arg(trail, 2, 16)
                                             .arg(PinyinInitials(ch), expected)));
                    ++checked;
                    unread += expected == ch;
                }
            }
        }
        // GBK adds 6080 + 8160 codes in these areas; all but a few hold Han characters, and a
        // few of those have no reading.
        QVERIFY2(checked > 14000, qPrintable(QString::number(checked)));
        QVERIFY2(unread > 0 && unread < checked / 50, qPrintable(QString::number(unread)));
    }
};

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
