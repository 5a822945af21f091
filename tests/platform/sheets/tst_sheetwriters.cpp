/*
 * Writes sheets to bytes with the .xlsx, .xls, text, HTML and XML writers and reads the bytes back
 * to compare values. Sample builds the common sheet and SampleValues states what the formats that
 * keep number types return for it, so the two must change together. The .xlsx and .xls bytes go
 * through a temporary file, because their readers take a path; the other formats are parsed from
 * memory. Larger sheets take the .xls writer past one string record and past the FAT list of the
 * header, and oversized ones must be refused with an error text.
 */
#include "SheetReaders.h"
#include "TestSupport.h"

#include "platform/sheets/Biff8Writer.h"
#include "platform/sheets/SheetData.h"
#include "platform/sheets/XlsxWriter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Headings, texts that need quoting, numbers with and without formats, an empty cell in the
// middle of a row and a row shorter than the others.
SheetData Sample()
{
    SheetData s;
    s.name = QStringLiteral("员工目录");
    s.columnWidths = {120, 60, 90, 150};
    // The last row carries the same true flag as the headings, yet the HTML test expects four
    // <th>, so heading cells have to come from this count and not from the flag.
    s.headerRows = 1;
    s.rows << QList<SheetCell>{SheetCell::ofText("名称", true), SheetCell::ofText("数量", true),
                               SheetCell::ofText("金额", true), SheetCell::ofText("备注", true)};
    // A number carries its value, its shown text and its format. The workbook formats must give
    // back 1234.5, while text and HTML show "1,234.50".
    s.rows << QList<SheetCell>{SheetCell::ofText("甲, 乙"), SheetCell::ofNumber(3, "3"),
                               SheetCell::ofNumber(1234.5, "1,234.50", "#,##0.00"),
                               SheetCell::ofText("say \"hi\"")};
    // "0012" is a text and must come back with its zeros, not as the number 12.
    s.rows << QList<SheetCell>{SheetCell::ofText("0012"), SheetCell::ofNumber(-2.25, "-2.25"),
                               SheetCell(), SheetCell::ofText("多行\n文本")};
    // Two cells against four headings: the text output ends this row early, while the HTML table
    // fills it up to four.
    s.rows << QList<SheetCell>{SheetCell::ofText("合计", true),
                               SheetCell::ofNumber(0.1, "0.100", "0.000", true)};
    return s;
}

// What every reader should give back for the sample: texts, numbers as doubles, no value for
// the empty cells.
SheetCells SampleValues()
{
    return {
        {"名称", "数量", "金额", "备注"},
        {"甲, 乙", 3.0, 1234.5, "say \"hi\""},
        {"0012", -2.25, QVariant(), "多行\n文本"},
        {"合计", 0.1},
    };
}

// Rows compared with trailing empty cells left out.
SheetCells Trimmed(SheetCells cells)
{
    // Rows are trimmed first, so that a row of nothing but invalid cells becomes empty and can
    // then be dropped from the end. Gaps inside a row and blank rows between others stay, since
    // they hold the positions of what follows.
    for (auto &row : cells)
        while (!row.isEmpty() && !row.last().isValid())
            row.removeLast();
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

// Gives the path of the written file, or an empty string when it cannot be opened or takes fewer
// bytes than given. The file is closed on return, before a reader opens it.
QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return f.fileName();
}

} // namespace

// The slots that need files make their own temporary directory, so none depends on another having
// run.
class TestSheetWriters : public QObject
{
    Q_OBJECT

private slots:
    void xlsxReadsBackThroughItsZip()
    {
        SKIP_UNDER_SANITIZER(XLSX_WRITER_UNDER_SANITIZER);
        QTemporaryDir dir;
        QString error;
        const QByteArray bytes = SheetToXlsx(Sample(), &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        const QString path = Write(dir, "a.xlsx", bytes);
        const XlsxContents x = ReadXlsx(path);
        QVERIFY(x.ok);
        QCOMPARE(x.sheetName, QStringLiteral("员工目录"));
        QCOMPARE(Trimmed(x.cells), SampleValues());
        // C2 is the 1234.5 of the second row and B4 the 0.1 of the last. B2 has no format in the
        // sample and must report none.
        QCOMPARE(XlsxCellFormat(path, x, "C2"), QStringLiteral("#,##0.00"));
        QCOMPARE(XlsxCellFormat(path, x, "B4"), QStringLiteral("0.000"));
        QCOMPARE(XlsxCellFormat(path, x, "B2"), QString());
    }

    void xlsReadsBackThroughFreeXL()
    {
        QTemporaryDir dir;
        QString error;
        const QByteArray bytes = SheetToXls(Sample(), &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        QVERIFY(bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
        const XlsContents x = ReadXls(Write(dir, "a.xls", bytes));
        QCOMPARE(x.openResult, FREEXL_OK);
        QCOMPARE(x.biffVersion, 8u);
        QCOMPARE(x.sheetCount, 1u);
        QCOMPARE(x.sheetName, QStringLiteral("员工目录"));
        QCOMPARE(Trimmed(x.cells), SampleValues());
    }

    // Strings that fill the shared string table past one record: CONTINUE records starting
    // with a new string and with the rest of a split one, a string nearly as long as a record,
    // and the index over them. (FreeXL misreads strings spread over three or more records, so
    // none here is; such strings were checked with a second reader by hand.)
    void xlsStringTableSpansContinueRecords()
    {
        SheetData s;
        QList<QString> expected;
        for (int i = 0; i < 3000; ++i) {
            // The number makes each text unique, and the tail of 0 to 12 characters varies the
            // length, so record ends fall at different places within a string. For i = 14 the tail
            // is one character, U+4E0E.
            const QString t = QStringLiteral("第%1行·").arg(i) + QString(i % 13, QChar(0x4E00 + i % 200));
            expected << t;
            s.rows << QList<SheetCell>{SheetCell::ofText(t), SheetCell::ofNumber(i, QString::number(i))};
        }
        // 4001 characters of two bytes each are 8002 bytes, just under the 8224 a BIFF8 record can
        // hold.
        const QString huge = QString(4000, QChar(0x6587)) + QStringLiteral("尾");
        expected << huge;
        s.rows << QList<SheetCell>{SheetCell::ofText(huge)};
        // The same text again is stored once.
        expected << expected.first();
        // The repeated text still needs its own cell, so the last row must point back to the first
        // string of the table.
        s.rows << QList<SheetCell>{SheetCell::ofText(expected.first())};

        QTemporaryDir dir;
        QString error;
        const QByteArray bytes = SheetToXls(s, &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        const XlsContents x = ReadXls(Write(dir, "long.xls", bytes));
        QCOMPARE(x.openResult, FREEXL_OK);
        QCOMPARE(x.cells.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(x.cells.at(i).value(0).toString(), expected.at(i));
        QCOMPARE(x.cells.at(2999).value(1).toDouble(), 2999.0);
    }

    // A file larger than 109 FAT sectors map needs DIFAT sectors in the container.
    void xlsLargeSheetUsesDifatSectors()
    {
        SheetData s;
        for (int r = 0; r < Biff8MaxRows; ++r) {
            QList<SheetCell> row;
            // With c below 10 the values r * 10 + c are all different, so a cell read from a wrong
            // place shows: row 40000, column 3 must give 400003.
            for (int c = 0; c < 7; ++c)
                row << SheetCell::ofNumber(r * 10 + c, QString());
            s.rows << row;
        }
        QString error;
        const QByteArray bytes = SheetToXls(s, &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        // A FAT sector of 512 bytes holds 128 entries, each mapping one sector of 512 bytes, and
        // the header lists 109 FAT sectors: 7,143,424 bytes in all. Should the writer's output
        // shrink below that, this check fails instead of the test silently missing its case.
        QVERIFY(bytes.size() > 109 * 128 * 512);
        QTemporaryDir dir;
        const XlsContents x = ReadXls(Write(dir, "big.xls", bytes));
        QCOMPARE(x.openResult, FREEXL_OK);
        QCOMPARE(x.cells.size(), Biff8MaxRows);
        QCOMPARE(x.cells.last().value(6).toDouble(), double((Biff8MaxRows - 1) * 10 + 6));
        QCOMPARE(x.cells.at(40000).value(3).toDouble(), 400003.0);
    }

    // Each case goes one past a single limit and keeps the other sizes at 1, so the refusal can
    // come from that limit alone. For texts the limit is 32767 characters.
    void xlsRefusesWhatTheFormatCannotHold_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("textLength");
        QTest::newRow("rows") << Biff8MaxRows + 1 << 1 << 1;
        QTest::newRow("columns") << 1 << Biff8MaxColumns + 1 << 1;
        QTest::newRow("text") << 1 << 1 << 32768;
    }
    void xlsRefusesWhatTheFormatCannotHold()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, textLength);
        SheetData s;
        for (int r = 0; r < rows; ++r)
            s.rows << QList<SheetCell>(columns, SheetCell::ofText(QString(textLength, 'x')));
        QString error;
        QVERIFY(SheetToXls(s, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void textIsCommaSeparatedWithQuoting()
    {
        const QByteArray bytes = SheetToText(Sample());
        // The three bytes are the UTF-8 byte-order mark; they are cut off below, before the text
        // is compared.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        // Commas, quotes and line breaks cause quoting, and a quote inside is doubled. Rows end
        // with CRLF while the break inside a cell stays a bare LF, and the empty cell leaves two
        // commas side by side.
        QCOMPARE(text,
                 QStringLiteral("名称,数量,金额,备注\r\n"
                                "\"甲, 乙\",3,\"1,234.50\",\"say \"\"hi\"\"\"\r\n"
                                "0012,-2.25,,\"多行\n文本\"\r\n"
                                "合计,0.100\r\n"));
        QCOMPARE(ParseCsv(bytes).at(1), QStringList({"甲, 乙", "3", "1,234.50", "say \"hi\""}));
    }

    void htmlIsOneWellFormedTable()
    {
        const QByteArray html = SheetToHtml(Sample());
        QString error;
        const QList<QStringList> rows = ParseHtmlTable(html, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), QStringList({"名称", "数量", "金额", "备注"}));
        QCOMPARE(rows.at(1), QStringList({"甲, 乙", "3", "1,234.50", "say \"hi\""}));
        QCOMPARE(rows.at(2), QStringList({"0012", "-2.25", "", "多行\n文本"}));
        QCOMPARE(rows.at(3), QStringList({"合计", "0.100", "", ""}));
        QCOMPARE(html.count("<th>"), 4);
        // HTML ignores the slash of "<td/>" and would leave the cell open, so empty cells need a
        // closing tag of their own.
        QVERIFY(!html.contains("<td/>"));
    }

    void xmlSpreadsheetKeepsNumberTypes()
    {
        const XmlSheetContents x = ParseXmlSpreadsheet(SheetToXml(Sample()));
        QVERIFY2(x.error.isEmpty(), qPrintable(x.error));
        QCOMPARE(x.sheetName, QStringLiteral("员工目录"));
        QCOMPARE(Trimmed(x.cells), SampleValues());
        // The values above are compared without their formats, so the format code is looked for
        // separately.
        QVERIFY(x.numberFormats.contains("#,##0.00"));
    }

    // A second, independent reader of the .xls when one is installed (not part of setup).
    void xlsOpensInOfficeSuiteWhenInstalled()
    {
        const QString office = QStandardPaths::findExecutable("soffice");
        if (office.isEmpty())
            QSKIP("no office suite installed");
        QTemporaryDir dir;
        const QString path = Write(dir, "a.xls", SheetToXls(Sample()));
        QProcess p;
        // A profile of its own keeps the run apart from the user's settings and from an instance
        // already open. The filter options choose comma, double quote and UTF-8.
        p.start(office, {"--headless", "-env:UserInstallation=file://" + dir.filePath("profile"),
                         "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                         dir.path(), path});
        QVERIFY(p.waitForFinished(120000));
        QFile csv(dir.filePath("a.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        QVERIFY2(text.startsWith(QStringLiteral("名称,数量,金额,备注")), qPrintable(text));
        // The CSV holds numbers as shown, so "1,234.50" proves that the cell's format arrived
        // along with its value.
        QVERIFY2(text.contains(QStringLiteral("\"甲, 乙\",3,\"1,234.50\"")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestSheetWriters)
#include "tst_sheetwriters.moc"
