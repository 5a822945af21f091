// Report expressions over the data module's report: both data sets, the three amount functions
// it registers, arithmetic, joining, IIF, brackets that do not parse, and display formats.
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/Clt_DM2.h"

#include "ReportTestKit.h"
#include "TestSupport.h"

#include <QTest>


// One data module is built and filled once, and the slots after initTestCase only read it. A new
// case that moved to another row or changed a value would alter what the cases after it see.
class TestReportFunctions : public QObject
{
    Q_OBJECT
    TestHome *m_home = nullptr;
    // Held by a plain pointer with no parent, so cleanupTestCase has to delete it.
    TClt_DM1 *m_dm = nullptr;

private slots:
    void initTestCase()
    {
        // The home is set up before the module and deleted after it, so the module lives entirely
        // inside it.
        m_home = new TestHome;
        m_dm = new TClt_DM1;
        // A fixed clock lets the [Date] and [Time] rows compare against constants.
        Prompts::handlers().now = [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)); };
        // The expected values come from the first row, so the table must stand there after
        // filling. 无穷 holds the text "inf" and 空值 a null, both needed by rows below; the second
        // row's values appear in no expectation.
        FillTable(m_dm->FDM_PrintData1,
             {{"单据编号", MemFieldType::Text}, {"总面积", MemFieldType::Double},
              {"数量", MemFieldType::Integer}, {"开单日期", MemFieldType::Date},
              {"审核时间", MemFieldType::DateTime}, {"日期文本", MemFieldType::Text},
              {"千分", MemFieldType::Double}, {"零", MemFieldType::Currency},
              {"空值", MemFieldType::Text}, {"数字文本", MemFieldType::Text}, {"无穷", MemFieldType::Text}},
             {{"XS-0001", 120.25, 7, QDate(2024, 5, 1), QDateTime(QDate(2024, 5, 2), QTime(8, 30)),
               "2024-05-06 13:45:00", 1234567.891, 0.0, QVariant(), "0.00", "inf"},
              {"XS-0002", 1.0, 1, QDate(2024, 6, 1), QVariant(), "", 0.0, 0.0, QVariant(), "1"}});
        // 总面积 exists in both sets with different values, 120.25 and 3.5, so a lookup that ignored
        // the set name would show up at once.
        FillTable(m_dm->FDM_PrintData2, {{"金额", MemFieldType::Currency}, {"总面积", MemFieldType::Double}},
             {{12.05, 3.5}, {99.0, 1.0}});
    }
    void cleanupTestCase()
    {
        // Deleted in the reverse order of creation.
        delete m_dm;
        delete m_home;
        // The clock handler lives outside this object and would otherwise stay replaced after the
        // test.
        Prompts::resetHandlers();
    }

    void registersTheThreeFunctions()
    {
        const QList<ReportFunction> &f = m_dm->frxReport1.functions();
        // QCOMPARE leaves the slot when it fails, so the indexes below are not used on a shorter
        // list.
        QCOMPARE(f.size(), 3);
        QCOMPARE(f[0].name, QStringLiteral("AmtToCN"));
        QCOMPARE(f[0].declaration, QStringLiteral("function AmtToCN(dAmt: Double): String;"));
        QCOMPARE(f[0].category, QStringLiteral("小写金额转大写"));
        QCOMPARE(f[0].description, QStringLiteral("小写金额转大写的函数"));
        QCOMPARE(f[1].name, QStringLiteral("NumToCN"));
        QCOMPARE(f[1].declaration, QStringLiteral("function NumToCN(sTmp: String): String;"));
        QCOMPARE(f[1].category, QStringLiteral("数字转大写"));
        QCOMPARE(f[1].description, QStringLiteral("数字转大写的函数"));
        QCOMPARE(f[2].name, QStringLiteral("AmtToNum"));
        QCOMPARE(f[2].declaration,
                 QStringLiteral("function AmtToNum(iFlag: Integer,dMoney: Double): String;"));
        QCOMPARE(f[2].category, QStringLiteral("金额转数字"));
        QCOMPARE(f[2].description, QStringLiteral("金额转数字的函数"));
        // The addresses are compared: the report must refer to the module's own tables, not to
        // copies. The upper-case name on the next line shows that the lookup ignores letter case.
        QCOMPARE(m_dm->frxReport1.dataSet("frxDBDataset1"), &m_dm->FDM_PrintData1);
        QCOMPARE(m_dm->frxReport1.dataSet("FRXDBDATASET2"), &m_dm->FDM_PrintData2);
    }

    void userFunctionAnswersByName()
    {
        // In 12.05 the empty jiao place is read as 零 between yuan and fen, and the closing 整 is
        // absent because fen follow.
        QCOMPARE(m_dm->frxReport1UserFunction("amtTOcn", {12.05}).toString(),
                 QStringLiteral("壹拾贰元零伍分"));
        QCOMPARE(m_dm->frxReport1UserFunction("NUMTOCN", {QString()}).toString(),
                 QStringLiteral("零"));
        // Places count from fen as 0, so yuan is 2 and 9 is the ten-million digit. That place
        // returns the digit with everything above it: 12345678901 divided by 10000000 gives 1234.
        QCOMPARE(m_dm->frxReport1UserFunction("AmtToNum", {9, 12345678901.23}).toString(),
                 QStringLiteral("1234"));
        // Missing arguments read as zero and the empty text; other names answer nothing.
        QCOMPARE(m_dm->frxReport1UserFunction("AmtToCN", {}).toString(), QStringLiteral("零元整"));
        // An invalid QVariant means "not one of ours", which differs from a function that answers
        // with an empty text.
        QVERIFY(!m_dm->frxReport1UserFunction("Sum", {1}).isValid());
        QVERIFY(!m_dm->frxReport1UserFunction("", {}).isValid());
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("formatKind");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("hideZeros");
        QTest::addColumn<QString>("expected");
        // Kept as int to match the type of the formatKind column; expressions() casts back to the
        // enum.
        const int none = int(ReportFormatKind::None), number = int(ReportFormatKind::Number),
                  date = int(ReportFormatKind::Date);
        // The values are streamed in the order of the addColumn calls, while the helper takes the
        // expected text second so that the format arguments can be left out. A change to the
        // columns has to be made in both places.
        auto row = [&](const char *name, const QString &text, const QString &expected,
                       int kind = int(ReportFormatKind::None), const QString &pattern = {},
                       bool hide = false) {
            QTest::newRow(name) << text << kind << pattern << hide << expected;
        };
        // References to both sets; one alias naming another column in each set.
        row("master field", "单号：[frxDBDataset1.单据编号]", "单号：XS-0001");
        row("same alias, master", "[frxDBDataset1.总面积]", "120.25");
        row("same alias, lines", "[frxDBDataset2.总面积]", "3.5");
        row("set and field letter case", "[FRXdbDATASET1.单据编号]", "XS-0001");
        row("bracketed reference", "[[frxDBDataset1.单据编号]]", "XS-0001");
        row("integer field", "[frxDBDataset1.数量]", "7");
        // A null prints as nothing; the angle brackets are plain text that make the gap visible.
        row("null field", "<[frxDBDataset1.空值]>", "<>");
        // The three functions with the worked values.
        row("AmtToCN 0", "[AmtToCN(0)]", "零元整");
        // Below one yuan the 元 part is left out altogether instead of being written as zero yuan.
        row("AmtToCN 0.5", "[AmtToCN(0.5)]", "伍角");
        row("AmtToCN 0.05", "[AmtToCN(0.05)]", "伍分");
        row("AmtToCN 1.05", "[AmtToCN(1.05)]", "壹元零伍分");
        row("AmtToCN 10.5", "[AmtToCN(10.5)]", "壹拾元伍角");
        // 100100 splits into 10 and 0100. The lower group lacks its thousands digit, so 零 is put
        // before 壹佰.
        row("AmtToCN 100100", "[AmtToCN(100100)]", "壹拾万零壹佰元整");
        row("AmtToCN 10001000", "[AmtToCN(10001000)]", "壹仟万壹仟元整");
        row("AmtToCN 100010000", "[AmtToCN(100010000)]", "壹亿零壹万元整");
        // The ten-thousands group is entirely zero here, yet no 零 is written because the lowest
        // group, 1000, starts with a thousands digit. In the row above, 0001 has leading zeros and
        // gets one.
        row("AmtToCN 100001000", "[AmtToCN(100001000)]", "壹亿壹仟元整");
        row("AmtToCN 1e10", "[AmtToCN(10000000000)]", "壹佰亿元整");
        row("AmtToCN -3", "[AmtToCN(-3)]", "负叁元整");
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. The expected 捌分 needs rounding on the decimal reading.
        row("AmtToCN 2.675", "[AmtToCN(2.675)]", "贰元陆角捌分");
        row("AmtToCN 99999999.99", "[AmtToCN(99999999.99)]", "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分");
        row("AmtToCN of a line field", "[AmtToCN(frxDBDataset2.金额)]", "壹拾贰元零伍分");
        // A text argument is converted to a number before the call.
        row("AmtToCN of a number text", "[AmtToCN('12.05')]", "壹拾贰元零伍分");
        row("lower case", "[amttocn(12.05)]", "壹拾贰元零伍分");
        row("upper case", "[AMTTOCN(12.05)]", "壹拾贰元零伍分");
        row("NumToCN digit", "[NumToCN('7')]", "柒");
        // The reverse conversion: the number 5 reaches the function as the text "5".
        row("NumToCN number", "[numtocn(5)]", "伍");
        row("NumToCN minus", "[NumToCN('-')]", "负");
        row("NumToCN empty", "[NumToCN('')]", "零");
        row("NumToCN other", "[NumToCN('元')]", "零");
        row("AmtToNum fen", "[AmtToNum(0, 123.45)]", "5");
        row("AmtToNum jiao", "[AmtToNum(1, 123.45)]", "4");
        row("AmtToNum yuan", "[AmtToNum(2, 123.45)]", "3");
        row("AmtToNum hundreds", "[AmtToNum(4, 123.45)]", "1");
        // 123.45 ends at place 4, the hundreds. A place above the amount gives an empty text and
        // not a zero, which leaves the printed box blank.
        row("AmtToNum above the amount", "[AmtToNum(5, 123.45)]", "");
        row("AmtToNum 9 of a large amount", "[AmtToNum(9, 12345678901.23)]", "1234");
        // The amount does have a digit at place 10, but 9 already gathers the leading digits and
        // larger places answer with an empty text.
        row("AmtToNum other place", "[AmtToNum(10, 12345678901.23)]", "");
        // Unknown names.
        row("unknown function", "a[NoSuch(1)]b", "ab");
        // These brackets parse but their names resolve to nothing, so they print as nothing. That
        // differs from brackets that do not parse, which stay in the output.
        row("unknown field", "a[frxDBDataset1.无此字段]b", "ab");
        row("unknown set", "a[frxDBDataset9.单据编号]b", "ab");
        row("unknown variable", "a[Whatever]b", "ab");
        // Arithmetic, joining, comparisons and IIF.
        row("precedence", "[1 + 2 * 3]", "7");
        row("brackets", "[(1 + 2) * 3]", "9");
        row("division", "[10 / 4]", "2.5");
        // There is no result to print, so the bracket vanishes like an unknown name.
        row("division by zero", "a[10 / 0]b", "ab");
        row("negation of a field", "[-frxDBDataset2.金额]", "-12.05");
        row("fields of both sets", "[frxDBDataset1.总面积 - frxDBDataset2.总面积]", "116.75");
        // Printed with 15 significant digits.
        row("general form", "[1 / 3]", "0.333333333333333");
        // 34 repeated factors and a last one make 35 factors of 1e9, or 1e315. That is beyond the
        // largest double, about 1.8e308, and the overflow prints nothing instead of "inf".
        row("overflow", "a[" + QString("1000000000*").repeated(34) + "1000000000]b", "ab");
        // The text "inf" does not count as a number, so + joins it with "0". With * in the next
        // row there is nothing to join and it counts as zero.
        row("infinite text", "a[frxDBDataset1.无穷 + 0]b", "ainf0b");
        row("infinite text times one", "a[frxDBDataset1.无穷 * 1]b", "a0b");
        row("join text and number", "[frxDBDataset1.单据编号 + '/' + 3]", "XS-0001/3");
        row("join double-quoted", "[\"合计\" + 1.5]", "合计1.5");
        row("quote in a text", "['it''s']", "it's");
        // The text "0.00" does count as a number, and the product prints in the general form "0",
        // without the text's decimals.
        row("number text times number", "[frxDBDataset1.数字文本 * 2]", "0");
        // Comparisons give 1 or 0, which IIF can take as its condition.
        row("greater", "[2 > 1]", "1");
        row("texts equal", "['a' = 'b']", "0");
        row("not equal", "[frxDBDataset1.数量 <> 7]", "0");
        row("at least", "[frxDBDataset1.数量 >= 7]", "1");
        row("IIF true", "[IIF(frxDBDataset2.金额 > 10, '大', '小')]", "大");
        row("IIF false", "[iif(0, 'x', 'y')]", "y");
        // A null condition counts as false.
        row("IIF on a text", "[IIF(frxDBDataset1.空值, 'x', 'y')]", "y");
        // The minus sign stands outside the brackets, so it is copied as text and the result is
        // "2-4", not -2.
        row("two expressions", "[1+1]-[2*2]", "2-4");
        // Brackets that do not parse print as written.
        row("missing operand", "x[1 +]y", "x[1 +]y");
        // One failure keeps the whole bracket, including its [ and ].
        row("two names", "[ab cd]", "[ab cd]");
        row("empty bracket", "[]", "[]");
        row("unclosed", "总计[frxDBDataset1.单据编号", "总计[frxDBDataset1.单据编号");
        // The argument count of IIF is checked while parsing, so a wrong count prints as written
        // instead of giving an empty result.
        row("IIF arity", "[IIF(1, 2)]", "[IIF(1, 2)]");
        row("unclosed call", "[AmtToCN(1]", "[AmtToCN(1]");
        row("unclosed quote", "['abc]", "['abc]");
        row("bad number", "[1.2.3]", "[1.2.3]");
        row("stray close", "a]b", "a]b");
        // Clock values.
        row("date", "[Date]", "2024-03-05");
        row("time", "[Time]", "10:11:12");
        row("date formatted", "[Date]", "2024年03月05日", date, "yyyy年MM月dd日");
        // Number formats.
        row("decimals", "[frxDBDataset2.金额]", "12.050", number, "0.000");
        // 1234567.891 is grouped by thousands and rounded to two decimals.
        row("thousands", "[frxDBDataset1.千分]", "1,234,567.89", number, "#,##0.00");
        row("zero shown", "[frxDBDataset1.零]", "0", none);
        row("zero hidden", "[frxDBDataset1.零]", "", none, QString(), true);
        // Hiding is decided before the format is applied; otherwise this would print "0.00".
        row("zero hidden with format", "[frxDBDataset1.零]", "", number, "0.00", true);
        // The test is on the numeric value, so the text "0.00" is hidden as well.
        row("zero text hidden", "[frxDBDataset1.数字文本]", "", none, QString(), true);
        row("non-zero not hidden", "[frxDBDataset1.数量]", "7", none, QString(), true);
        row("format on a number text", "[frxDBDataset1.数字文本]", "0.0", number, "0.0");
        // XS-0001 is not a number, and the format passes it through unchanged.
        row("format leaves other text", "[frxDBDataset1.单据编号]", "XS-0001", number, "0.00");
        // Date formats on stored date texts.
        row("date field", "[frxDBDataset1.开单日期]", "2024-05-01");
        row("date field formatted", "[frxDBDataset1.开单日期]", "2024/05/01", date, "yyyy/MM/dd");
        // MM is the month and mm the minute; exchanging them would still print plausible digits.
        row("date-time field formatted", "[frxDBDataset1.审核时间]", "05-02 08:30", date, "MM-dd hh:mm");
        // The column is a text column. Its content is recognised as a date, and the single M and d
        // drop the leading zeros.
        row("stored date text", "[frxDBDataset1.日期文本]", "2024年5月6日", date, "yyyy年M月d日");
        row("date format on other text", "[frxDBDataset1.单据编号]", "XS-0001", date, "yyyy");
        // A plain 7 stays 7 and is not read as a day count.
        row("date format on a number", "[frxDBDataset1.数量]", "7", date, "yyyy");
    }
    void expressions()
    {
        QFETCH(QString, text);
        QFETCH(int, formatKind);
        QFETCH(QString, pattern);
        QFETCH(bool, hideZeros);
        QFETCH(QString, expected);
        // A default report object with just the three format settings filled in.
        ReportObject format;
        format.formatKind = ReportFormatKind(formatKind);
        format.format = pattern;
        format.hideZeros = hideZeros;
        QCOMPARE(m_dm->frxReport1.evaluateText(text, format), expected);
    }

    // With the flag set neither the arithmetic nor the field reference is touched; evaluated, the
    // same text would read "2 XS-0001".
    void expressionsOffPrintsAsItStands()
    {
        ReportObject off;
        off.expressionsOff = true;
        QCOMPARE(m_dm->frxReport1.evaluateText("[1+1] [frxDBDataset1.单据编号]", off),
                 QStringLiteral("[1+1] [frxDBDataset1.单据编号]"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT parts to link.
QTEST_MAIN(TestReportFunctions)
#include "tst_reportfunctions.moc"
