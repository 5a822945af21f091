/*
 * Checks that worksheet cells turn into the expected texts and that a sheet turns into a table of
 * named columns, text rows and a header row number. initTestCase writes the workbooks into a
 * temporary folder that the slots share; compareSheet opens one of them, reads a sheet, passes it
 * through SheetTableOf and compares the result with an Expected. Slots that need another workbook
 * put it into the same folder first. cellTexts and tableRules build their cells in memory and
 * touch no workbook.
 */
#include "SheetFixtures.h"

#include "platform/sheets/WorkbookReader.h"
#include "shared/SheetText.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// What a sheet should read as. headerRow counts from 1, so 3 means that two rows stand above the
// header; tableRules shows 0 for a sheet without one.
struct Expected
{
    QStringList columns;
    QList<QStringList> rows;
    int headerRow = 1;
};

// The rows of the data sheet of both fixture workbooks.
Expected DataSheet()
{
    // A header keeps its trailing space ("名称 "), and a column with a blank header is named after
    // its position, here F3.
    Expected e;
    e.columns = {"编号", "名称 ", "F3", "数量", "单价", "电话", "外协", "日期", "日期时间", "时间", "小计",
                 "说明", "到期"};
    // Rows are written at the full width of 13 columns because compareSheet pads what it read to
    // that width. The third row is blank and must stay, since a row with values follows it. The
    // subtotals are quantity times price: 42 * 3.14 = 131.88 and -5 * 0.1 = -0.5.
    e.rows = {
        {"A001", "海报", "备注甲", "42", "3.14", "13800138000", "True", "2024-01-15",
         "2024-01-15 13:45:30", "13:45:30", "131.88", "海报", "2024-02-29"},
        {"A002", "展架", "", "-5", "0.1", "0201234", "False", "1999-12-31", "2000-01-01 00:00:00",
         "08:05:00", "-0.5", "", ""},
        QStringList(13),
        {"A003", "红色文字", "", "1234567.891", "2.5E-7", "", "", "", "", "", "", " 前后空格 ", ""},
    };
    return e;
}

// Builds a cell that can carry a number and a text at once, which the error cells need: their kind
// decides the result although "#N/A" stands in the text.
SheetCell Cell(SheetCell::Kind kind, double number, const QString &text = QString())
{
    SheetCell c = SheetCell::ofValue(kind, number);
    c.text = text;
    return c;
}

} // namespace

class TestSheetText : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A failed check in here returns from this helper only; the calling slot goes on with its next
    // statement, though the test already counts as failed.
    void compareSheet(const QString &file, const QString &sheet, const Expected &expected)
    {
        WorkbookReader reader;
        QVERIFY2(reader.open(m_dir.filePath(file)), qPrintable(reader.errorText()));
        SheetData data;
        QVERIFY2(reader.readSheet(sheet, &data), qPrintable(reader.errorText()));
        const SheetTable table = SheetTableOf(std::move(data));
        QCOMPARE(table.columns, expected.columns);
        // The counts must agree before the loop, which uses the same index for both lists.
        QCOMPARE(table.rows.size(), expected.rows.size());
        for (int r = 0; r < table.rows.size(); ++r) {
            // Rows end with their last cell.
            QStringList row = table.rows.at(r);
            // Checked before the resize, which would otherwise cut off surplus cells and hide
            // them. A short row is padded: {"1"} in a table of two columns becomes {"1", ""}.
            QVERIFY(row.size() <= table.columns.size());
            row.resize(table.columns.size());
            QCOMPARE(row, expected.rows.at(r));
        }
        QCOMPARE(table.headerRow, expected.headerRow);
    }

private slots:
    // Runs once before the other slots, so fixturesReadAsTexts finds types.xlsx and inline.xlsx in
    // place.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString error = WriteSheetFixtures(m_dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        UseBuiltXlsReader();
    }

    void cellTexts_data()
    {
        QTest::addColumn<SheetCell>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << SheetCell() << "";
        QTest::newRow("text kept as it stands") << SheetCell::ofText(" a ") << " a ";
        QTest::newRow("integer") << Cell(SheetCell::Number, 42) << "42";
        QTest::newRow("eleven digits") << Cell(SheetCell::Number, 13800138000.0) << "13800138000";
        // The sum is 0.30000000000000004 as a double; the text must not show that tail.
        QTest::newRow("fraction") << Cell(SheetCell::Number, 0.1 + 0.2) << "0.3";
        QTest::newRow("negative") << Cell(SheetCell::Number, -2.5) << "-2.5";
        QTest::newRow("true") << Cell(SheetCell::Logical, 1) << "True";
        QTest::newRow("false") << Cell(SheetCell::Logical, 0) << "False";
        // Dates count days from 1899-12-30, so 45306 is 2024-01-15. The fraction is the part of
        // the day: .75 gives 18:00:00 and .25 gives 06:00:00 in the rows below.
        QTest::newRow("date") << Cell(SheetCell::Date, 45306) << "2024-01-15";
        QTest::newRow("date-time") << Cell(SheetCell::DateTime, 45306.75) << "2024-01-15 18:00:00";
        QTest::newRow("time") << Cell(SheetCell::Time, 0.25) << "06:00:00";
        // Day 60 of the 1900 date system is 1900-02-29, a day that did not exist, so the plain
        // number is shown instead.
        QTest::newRow("date no calendar holds") << Cell(SheetCell::Date, 60) << "60";
        QTest::newRow("error") << Cell(SheetCell::Error, 0, "#N/A") << "";
    }
    void cellTexts()
    {
        QFETCH(SheetCell, cell);
        QFETCH(QString, text);
        QCOMPARE(SheetCellText(cell), text);
    }

    void fixturesReadAsTexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("headerRow");
        const Expected data = DataSheet();
        QTest::newRow("shared strings") << "types.xlsx" << "数据" << data.columns << data.rows << 1;
        QTest::newRow("inline strings") << "inline.xlsx" << "数据" << data.columns << data.rows << 1;
        QTest::newRow("header only") << "types.xlsx" << "仅表头" << QStringList{"产品编号", "产品名称"}
                                     << QList<QStringList>() << 1;
        // The two blank rows lie between rows with values and are kept, so later rows do not move
        // up.
        QTest::newRow("blank rows") << "types.xlsx" << "空行" << QStringList{"a", "b"}
                                    << QList<QStringList>{{"1", ""}, {"", ""}, {"", ""}, {"", "2"}} << 1;
        // The header is found in the third row. Its blank cells get position names: the first
        // named column is the second one, so the list starts with F1.
        QTest::newRow("header lower down") << "types.xlsx" << "下移" << QStringList{"F1", "名称", "F3", "F4"}
                                           << QList<QStringList>{{"", "甲", "", "远"}} << 3;
    }
    void fixturesReadAsTexts()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QStringList, columns);
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, headerRow);
        compareSheet(file, sheet, {columns, rows, headerRow});
    }

    void dateSystem1904()
    {
        // In the 1904 system day 0 is 1904-01-01, so 1904-01-02 is day 1. Reading such a book by
        // the 1900 system would put its dates 1462 days too early.
        const QString error = Write1904Fixture(m_dir.filePath("1904.xlsx"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        compareSheet("1904.xlsx", "1904",
                     {{"日期", "日期时间", "时间", "数"},
                      {{"2024-01-15", "2024-01-15 13:45:30", "13:45:30", "42"}, {"1904-01-02", "", "", "0.5"}},
                      1});
    }

    void xlsFixturesReadAsTexts()
    {
        const QString error = WriteXlsFixture(m_dir.filePath("types.xls"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Expected data = DataSheet();
        // xlwt writes no result for a formula, no time to the second without a format, no rich text.
        data.rows[0][10] = "";
        // Column 9 is the time, 08:05:00 in the xlsx books. Row numbers here count data rows from
        // 0 with the blank row included, so A003 is row 3.
        data.rows[1][9] = "";
        data.rows[1][10] = "";
        data.rows[3][1] = "";
        compareSheet("types.xls", "数据", data);
        compareSheet("types.xls", "仅表头", {{"产品编号", "产品名称"}, {}, 1});
        compareSheet("types.xls", "空行", {{"a", "b"}, {{"1", ""}, {"", ""}, {"", ""}, {"", "2"}}, 1});
    }

    // The same workbook saved by an office suite in both formats reads the same, formula
    // results included.
    void officePairReadsTheSame()
    {
        const QString folder = QStringLiteral(TERVOLA_SOURCE_DIR "/tests/fixtures/workbooks/");
        const Expected expected{
            {"编号", "数量", "单价", "小计", "名称", "到期", "有效", "比较", "日期", "说明"},
            {{"A001", "3", "2.5", "7.5", "海报", "2024-02-14", "True", "True", "2024-01-15", "粗细"},
             {"A002", "13800138000", "0.1", "1380013800", "", "2000-01-01 12:30:00", "False", "", "12:00:00", ""}},
            1};
        // The date column of the second row reads as 12:00:00: a cell is read by its own kind and
        // not by that of its column.
        for (const char *file : {"office.xls", "office.xlsx"}) {
            QVERIFY(QFile::copy(folder + file, m_dir.filePath(file)));
            compareSheet(file, "数据", expected);
        }
    }

    // Columns are known by position: equal header texts stay two columns. A trailing row
    // of error cells holds no value; a sheet without values has no header.
    void tableRules()
    {
        SheetData sheet;
        // The header has two cells but the next row has four, so the table widens to four columns
        // and the missing headers become F3 and F4.
        sheet.rows = {
            {SheetCell::ofText("名称"), SheetCell::ofText("名称")},
            {SheetCell::ofText("甲"), SheetCell::ofText("乙"), SheetCell(), Cell(SheetCell::Number, 5)},
            {Cell(SheetCell::Error, 0, "#REF!")},
        };
        const SheetTable table = SheetTableOf(std::move(sheet));
        QCOMPARE(table.columns, QStringList({"名称", "名称", "F3", "F4"}));
        QCOMPARE(table.rows, QList<QStringList>({{"甲", "乙", "", "5"}}));

        SheetData empty;
        // A row without cells and a row whose one cell is an empty text both count as holding no
        // value.
        empty.rows = {{}, {SheetCell::ofText("")}};
        const SheetTable none = SheetTableOf(std::move(empty));
        QCOMPARE(none.headerRow, 0);
        QVERIFY(none.columns.isEmpty());
        QVERIFY(none.rows.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSheetText)
#include "tst_sheettext.moc"
