/*
 * Reads workbooks through WorkbookReader and checks cell values, kinds, sheet names and error
 * texts. initTestCase writes the common fixtures into a directory that the tests share; the others
 * add packages from WorkbookPackages.h, files made by Python scripts, or copies of a good .xls
 * with a few bytes changed. ReadFirst opens a file and reads its first sheet, and CellAt picks
 * cells by their reference. The .xls tests find the bytes to change by walking the container and
 * its records, and .xls files are read in a child process whose program and limits are settings
 * shared by the whole test run.
 */
#include "ProcessMemory.h"
#include "SheetFixtures.h"
#include "WorkbookPackages.h"
#include "ZipFixtures.h"

#include "platform/sheets/WorkbookReader.h"
#include "platform/sheets/WorkbookSource.h"
#include "platform/sheets/XlsChild.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Column letters are digits in base 26 with A as 1, so "AB" gives 1 * 26 + 2 = 28, and rows count
// from 1. The reference must be capital letters followed by a row number. A position past the
// stored rows or cells gives a default cell, so a check for a blank cell does not tell a stored
// blank from an absent one.
SheetCell CellAt(const SheetData &sheet, const QString &ref)
{
    int col = 0, i = 0;
    while (ref.at(i).isLetter())
        col = col * 26 + (ref.at(i++).unicode() - 'A' + 1);
    const int row = ref.mid(i).toInt() - 1;
    if (row >= sheet.rows.size() || col - 1 >= sheet.rows.at(row).size())
        return {};
    return sheet.rows.at(row).at(col - 1);
}

// The expected serials come from the library's own conversion, which serialDates checks against
// written-out dates.
double SerialOf(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return SheetDateTimeSerial(QDateTime(QDate(y, m, d), QTime(hh, mm, ss), Qt::UTC));
}

// A time is a fraction of a day: 08:05:00 is 29100 / 86400, about 0.3368.
double TimeOf(int hh, int mm, int ss)
{
    return (hh * 3600 + mm * 60 + ss) / 86400.0;
}


// Where a compound file keeps its "Workbook" stream: the offset of its directory entry and its
// first sector, read from the header (512-byte sectors).
struct WorkbookEntry
{
    // The default -1 means not found. A found entry lies behind the 512-byte header, so callers
    // test for more than 0.
    qsizetype entry = -1;
    quint32 start = 0;
};

WorkbookEntry FindWorkbookEntry(const QByteArray &file)
{
    // Offset 48 of the header holds the first directory sector. The header takes up the first 512
    // bytes, so sector n starts at (n + 1) * 512.
    const quint32 firstDir = qFromLittleEndian<quint32>(file.constData() + 48);
    // Sixteen bytes are the eight UTF-16 units of the name without its terminator. The array
    // points at the literal and copies nothing, which holds because a literal lives as long as the
    // program.
    const QByteArray name = QByteArray::fromRawData(reinterpret_cast<const char *>(u"Workbook"), 16);
    const qsizetype dir = (qsizetype(firstDir) + 1) * 512;
    // Looks through the four entries of 128 bytes in the first directory sector and does not
    // follow the directory's chain, so the stream must be listed there. The stream's first sector
    // stands at offset 116 of its entry.
    for (qsizetype at = dir; at + 128 <= file.size() && at < dir + 512; at += 128)
        if (file.mid(at, 16) == name)
            return {at, qFromLittleEndian<quint32>(file.constData() + at + 116)};
    return {};
}

// The offset of the first record of the type at or after `from` (a record's header), walking
// the records of a workbook stream laid out in consecutive sectors; -1 when none.
qsizetype FindRecord(const QByteArray &file, qsizetype from, quint16 type)
{
    // A record is a type and a length of two bytes each, then the body, so the next header lies 4
    // + length further on. The start must be a record header; from anywhere else the walk would
    // take body bytes for lengths.
    for (qsizetype at = from; at + 4 <= file.size();
         at += 4 + qFromLittleEndian<quint16>(file.constData() + at + 2))
        if (qFromLittleEndian<quint16>(file.constData() + at) == type)
            return at;
    return -1;
}

// ok is set once both the opening and the reading have worked. If the sheet fails after the file
// opened, sheets is still filled and error holds the reader's text.
struct Opened
{
    bool ok = false;
    QString error;
    QStringList sheets;
    SheetData sheet;
};

// Opens the file and reads its first sheet.
Opened ReadFirst(const QString &path)
{
    Opened out;
    WorkbookReader reader;
    if (!reader.open(path)) {
        out.error = reader.errorText();
        return out;
    }
    out.sheets = reader.sheetNames();
    if (!reader.readSheet(0, &out.sheet)) {
        out.error = reader.errorText();
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace

// All tests share m_dir. A test may write types.xls again or reuse its own file name for each data
// row, but types.xlsx and inline.xlsx come from initTestCase and later tests read them, so they
// must stay as written.
class TestWorkbookReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Gives an empty path when the package cannot be written, so the reading that follows fails
    // instead of picking up some other file.
    QString writePackage(const QString &name, const ZipEntries &entries)
    {
        const QString p = path(name);
        return WriteZip(p, entries) ? p : QString();
    }

private slots:
    // Qt Test runs this before the other slots and skips them if it fails. The .xls tests rely on
    // the child program being set here.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString error = WriteSheetFixtures(m_dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        UseBuiltXlsReader();
    }

    // A cell without a stored value reads as empty, whatever its type: formulas written by
    // programs that do not calculate keep an empty or no <v>.
    void valuelessCellsAreEmpty()
    {
        // A1 to H1 go through the cell types, each without a value. I1 holds 5 and keeps the row
        // nine cells long, because cells after the last value are dropped; row 3 does the same for
        // the blank row 2.
        const QString file = writePackage("formulas.xlsx", OneSheetPackage(R"(<row r="1">)"
            R"(<c r="A1"><f>1+1</f><v></v></c><c r="B1" t="str"><f>"a"</f><v/></c><c r="C1"><f>1+1</f></c>)"
            R"(<c r="D1" t="s"><v></v></c><c r="E1" t="b"><v/></c><c r="F1" t="e"><v></v></c>)"
            R"(<c r="G1" t="d"><v/></c><c r="H1" t="n"><v></v></c><c r="I1"><v>5</v></c></row>)"
            R"(<row r="2"><c r="A2"><f>I1*2</f><v></v></c></row><row r="3"><c r="A3" t="str"><v>x</v></c></row>)"));
        const Opened r = ReadFirst(file);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.sheet.rows.size(), 3);
        QCOMPARE(r.sheet.rows.at(0).size(), 9);
        for (int c = 0; c < 8; ++c)
            QVERIFY2(r.sheet.rows.at(0).at(c).isBlank(), qPrintable(QString::number(c)));
        QCOMPARE(CellAt(r.sheet, "I1").number, 5.0);
        // A2 has a formula but no value, so its row comes back without cells, yet it keeps its
        // place because row 3 follows.
        QVERIFY(r.sheet.rows.at(1).isEmpty());
        QCOMPARE(CellAt(r.sheet, "A3").text, QStringLiteral("x"));

        // The same from openpyxl, which stores formulas without their results.
        const QString written = RunPythonFixture(m_dir.path(), QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['编号', '数量', '合计'])
ws.append(['A1', 3, '=B2*2'])
ws.append(['A2', 4, '=B3*2'])
wb.save(sys.argv[1])
)"), {path("openpyxl-formulas.xlsx")});
        QVERIFY2(written.isEmpty(), qPrintable(written));
        // An empty message says that the script reported nothing; this also makes sure that it
        // left a file with content.
        QVERIFY(ReadFileBytes(path("openpyxl-formulas.xlsx")).size() > 0);
        const Opened o = ReadFirst(path("openpyxl-formulas.xlsx"));
        QVERIFY2(o.ok, qPrintable(o.error));
        QCOMPARE(o.sheet.rows.size(), 3);
        QCOMPARE(CellAt(o.sheet, "A3").text, QStringLiteral("A2"));
        QCOMPARE(CellAt(o.sheet, "B3").number, 4.0);
        QVERIFY(CellAt(o.sheet, "C2").isBlank());
        QVERIFY(CellAt(o.sheet, "C3").isBlank());
    }

    // Sheets in workbook order without the chart sheet; every kind of cell with its value.
    void readsEveryKindOfCell_data()
    {
        // Both files hold the same data sheet, once with its texts in the shared table and once
        // with them inside the cells, and one table of expected values serves both.
        QTest::addColumn<QString>("file");
        QTest::newRow("shared strings") << "types.xlsx";
        QTest::newRow("inline strings") << "inline.xlsx";
    }
    void readsEveryKindOfCell()
    {
        QFETCH(QString, file);
        WorkbookReader reader;
        QVERIFY2(reader.open(path(file)), qPrintable(reader.errorText()));
        // The chart sheet 图表 stands second in types.xlsx and must not be listed, so the sheets
        // after it move up by one.
        if (file == "types.xlsx")
            QCOMPARE(reader.sheetNames(), QStringList({"数据", "仅表头", "空行", "下移"}));
        else
            QCOMPARE(reader.sheetNames(), QStringList({"数据"}));
        SheetData sheet;
        QVERIFY2(reader.readSheet(QStringLiteral("数据"), &sheet), qPrintable(reader.errorText()));
        QCOMPARE(sheet.name, QStringLiteral("数据"));

        struct Expect
        {
            // text counts for Text cells alone; the other kinds keep their value in number, with 1
            // and 0 for the logical ones. Nothing but the kind is compared for Empty.
            const char *ref;
            SheetCell::Kind kind;
            double number;
            const char *text;
        };
        // References count from 1 while the fixture program counts from 0, so its cell (1, 3) is
        // D2 here. K2 and L2 are the results stored with formulas. L3 is a formula whose result is
        // an empty text, which reads as Empty. I3 falls on midnight and is still a DateTime,
        // because the format decides the kind and not the value.
        const Expect expected[] = {
            {"B1", SheetCell::Text, 0, "名称 "},
            {"C1", SheetCell::Empty, 0, ""},
            {"D2", SheetCell::Number, 42, ""},
            {"E2", SheetCell::Number, 3.14, ""},
            {"F2", SheetCell::Number, 13800138000.0, ""},
            {"G2", SheetCell::Logical, 1, ""},
            {"G3", SheetCell::Logical, 0, ""},
            {"H2", SheetCell::Date, SerialOf(2024, 1, 15), ""},
            {"I2", SheetCell::DateTime, SerialOf(2024, 1, 15, 13, 45, 30), ""},
            {"J2", SheetCell::Time, TimeOf(13, 45, 30), ""},
            {"K2", SheetCell::Number, 131.88, ""},
            {"L2", SheetCell::Text, 0, "海报"},
            {"M2", SheetCell::Date, SerialOf(2024, 2, 29), ""},
            {"F3", SheetCell::Text, 0, "0201234"},
            {"H3", SheetCell::Date, SerialOf(1999, 12, 31), ""},
            {"I3", SheetCell::DateTime, SerialOf(2000, 1, 1), ""},
            {"J3", SheetCell::Time, TimeOf(8, 5, 0), ""},
            {"K3", SheetCell::Number, -0.5, ""},
            {"L3", SheetCell::Empty, 0, ""},
            {"A4", SheetCell::Empty, 0, ""},
            {"B5", SheetCell::Text, 0, "红色文字"},
            {"E5", SheetCell::Number, 2.5e-7, ""},
            {"L5", SheetCell::Text, 0, " 前后空格 "},
        };
        for (const Expect &e : expected) {
            const SheetCell cell = CellAt(sheet, e.ref);
            QVERIFY2(cell.kind == e.kind, e.ref);
            // The tolerance is 1e-9 for values up to 1 and grows with the value above that, so 42
            // must match within 4.2e-8.
            if (e.kind == SheetCell::Text)
                QCOMPARE(cell.text, QString::fromUtf8(e.text));
            else if (e.kind != SheetCell::Empty)
                QVERIFY2(qAbs(cell.number - e.number) < 1e-9 * qMax(1.0, qAbs(e.number)), e.ref);
        }
        // Rows end with the last one holding a value: the formatted empty cell of row 7 is none.
        QCOMPARE(sheet.rows.size(), 5);
        // The blank row between A003 and the rows above it is kept as an empty row, or the row
        // numbers below it would shift.
        QVERIFY(sheet.rows.at(3).isEmpty());
    }

    // An empty code leaves the decision to the built-in id; a code that is given wins over the id,
    // as with id 14 and "0.00". Ids from 164 on are custom formats, for which the code alone
    // decides.
    void formatKinds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        QTest::newRow("general") << 0 << "" << int(SheetCell::Number);
        QTest::newRow("built-in date") << 14 << "" << int(SheetCell::Date);
        QTest::newRow("built-in time") << 21 << "" << int(SheetCell::Time);
        QTest::newRow("built-in date-time") << 22 << "" << int(SheetCell::DateTime);
        QTest::newRow("built-in elapsed") << 46 << "" << int(SheetCell::Time);
        QTest::newRow("Chinese built-in date") << 31 << "" << int(SheetCell::Date);
        QTest::newRow("Chinese built-in time") << 32 << "" << int(SheetCell::Time);
        QTest::newRow("money") << 4 << "" << int(SheetCell::Number);
        QTest::newRow("code overrides id") << 14 << "0.00" << int(SheetCell::Number);
        QTest::newRow("General word") << 164 << "General" << int(SheetCell::Number);
        // Here d, y and s stand in a quoted text, and in the next row the d is escaped, so neither
        // may count as a date part.
        QTest::newRow("quoted letters") << 164 << "0.00\"days\"" << int(SheetCell::Number);
        QTest::newRow("escaped letter") << 164 << "0\\d" << int(SheetCell::Number);
        // [Red] holds a d and still makes no date: bracketed colours have to be passed over,
        // whereas the bracketed [h] further down does count as hours.
        QTest::newRow("colour") << 164 << "[Red]#,##0.00;[Blue]-#,##0.00" << int(SheetCell::Number);
        QTest::newRow("scientific") << 164 << "0.00E+00" << int(SheetCell::Number);
        QTest::newRow("padding") << 164 << "#,##0.00_);(#,##0.00)" << int(SheetCell::Number);
        QTest::newRow("Chinese date") << 164 << "yyyy\"年\"m\"月\"d\"日\"" << int(SheetCell::Date);
        QTest::newRow("locale and text section") << 164 << "[$-804]yyyy/mm/dd;@" << int(SheetCell::Date);
        QTest::newRow("date-time") << 164 << "yyyy-mm-dd hh:mm:ss" << int(SheetCell::DateTime);
        // The letter m means minutes next to hours or seconds and months elsewhere, so "mm:ss" is
        // a time and "mmm" by itself a date.
        QTest::newRow("minutes") << 164 << "mm:ss" << int(SheetCell::Time);
        QTest::newRow("month alone") << 164 << "mmm" << int(SheetCell::Date);
        QTest::newRow("elapsed hours") << 164 << "[h]:mm:ss" << int(SheetCell::Time);
        // The M of AM/PM belongs to the marker and must not be taken for a month, which would turn
        // the time into a date-time.
        QTest::newRow("am/pm") << 164 << "h:mm AM/PM" << int(SheetCell::Time);
        QTest::newRow("Chinese time") << 164 << "h\"时\"mm\"分\"" << int(SheetCell::Time);
    }
    void formatKinds()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(int, kind);
        QCOMPARE(int(NumberFormatKind(id, code)), kind);
    }

    // An empty expected string stands for a serial that has no date.
    void serialDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day 1") << 1.0 << "1900-01-01 00:00:00";
        QTest::newRow("last true February day") << 59.0 << "1900-02-28 00:00:00";
        // The 1900 system counts a 29 February that did not exist. Serial 60 therefore has no
        // date, and the days before and after it need different offsets: 59 is 28 February and 61
        // is 1 March.
        QTest::newRow("29 February 1900") << 60.0 << "";
        QTest::newRow("first March") << 61.0 << "1900-03-01 00:00:00";
        QTest::newRow("2024") << 45306.0 << "2024-01-15 00:00:00";
        // 49529.6 seconds are 13:45:29.6, which rounds up to 13:45:30.
        QTest::newRow("rounded to the second") << 45306.0 + 49529.6 / 86400 << "2024-01-15 13:45:30";
        // The time lies less than a millisecond before midnight, so rounding to the second has to
        // carry into the next day and not stop at 24:00:00.
        QTest::newRow("end of the day rounds up") << 45306.99999999 << "2024-01-16 00:00:00";
        QTest::newRow("last day") << 2958465.5 << "9999-12-31 12:00:00";
        QTest::newRow("past the last day") << 2958466.0 << "";
        QTest::newRow("negative") << -1.0 << "";
        // NaN fails every ordered comparison, so a range check has to be written in a way that
        // turns it down as well.
        QTest::newRow("not a number") << qQNaN() << "";
    }
    void serialDates()
    {
        QFETCH(double, serial);
        QFETCH(QString, expected);
        const QDateTime dt = SheetSerialDateTime(serial);
        QCOMPARE(dt.isValid() ? dt.toString("yyyy-MM-dd HH:mm:ss") : QString(), expected);
        // Only whole serials are converted back. A fraction may have been rounded to the second
        // and need not give the same number again.
        if (dt.isValid() && serial == std::floor(serial))
            QCOMPARE(SheetDateTimeSerial(dt), serial);
    }

    // Shapes the fixture tools do not write: strict namespaces, absolute and "../" targets,
    // cells and rows without references, "d" cells, phonetic runs, escapes, errors and
    // dates of the 1904 system.
    void readsHandMadePackages()
    {
        const QString file = writePackage("strict.xlsx", StrictPackage());
        QVERIFY(!file.isEmpty());

        WorkbookReader reader;
        QVERIFY2(reader.open(file), qPrintable(reader.errorText()));
        // Indexes for readSheet count in this list without the chart sheet, so 0 is 乙 and 1 is 甲,
        // in the order of the workbook part and not of the sheet ids.
        QCOMPARE(reader.sheetNames(), QStringList({"乙", "甲"}));
        SheetData two;
        QVERIFY2(reader.readSheet(0, &two), qPrintable(reader.errorText()));
        QCOMPARE(CellAt(two, "B2").number, 7.0);
        SheetData one;
        QVERIFY2(reader.readSheet(1, &one), qPrintable(reader.errorText()));
        QCOMPARE(CellAt(one, "A1").text, QStringLiteral("东京"));
        QCOMPARE(CellAt(one, "B1").text, QStringLiteral("粗 细"));
        // 1904 system: day 0 is 1904-01-01.
        QCOMPARE(CellAt(one, "C1").kind, SheetCell::Date);
        // The file stores 0. SheetSerialDateTime takes no date system, so the reader must already
        // have moved the value to the 1900 system, where 1904-01-01 is 1462.
        QCOMPARE(SheetSerialDateTime(CellAt(one, "C1").number).date(), QDate(1904, 1, 1));
        QCOMPARE(CellAt(one, "D1").kind, SheetCell::Time);
        QCOMPARE(SheetSerialDateTime(CellAt(one, "D1").number).time(), QTime(12, 0));
        QCOMPARE(CellAt(one, "A2").text, QStringLiteral("一\r二"));
        QCOMPARE(CellAt(one, "B2").kind, SheetCell::Error);
        QCOMPARE(CellAt(one, "B2").text, QStringLiteral("#DIV/0!"));
        QCOMPARE(CellAt(one, "C2").text, QStringLiteral("内联"));
        QCOMPARE(CellAt(one, "D2").kind, SheetCell::DateTime);
        QCOMPARE(SheetSerialDateTime(CellAt(one, "D2").number),
                 QDateTime(QDate(2024, 1, 15), QTime(13, 45, 30), Qt::UTC));
        // No style is given here: a "d" cell without a time part is a Date, while D2 above with
        // its time is a DateTime.
        QCOMPARE(CellAt(one, "E2").kind, SheetCell::Date);
        QCOMPARE(SheetSerialDateTime(CellAt(one, "E2").number).date(), QDate(2024, 1, 16));
        // The style of F2 is a time format and outweighs the full date and time in its text.
        QCOMPARE(CellAt(one, "F2").kind, SheetCell::Time);
        QCOMPARE(CellAt(one, "C5").kind, SheetCell::Logical);
        QCOMPARE(CellAt(one, "D5").number, 2.0);
        // Rows 3 and 4 are absent from the file and have to be filled in as empty ones for row 5
        // to keep its number.
        QCOMPARE(one.rows.size(), 5);
    }

    // A NUL character inside a text keeps the rest of the text, from either format: in the
    // shared strings, in Chinese, and in a string the .xls table continues in the next record.
    void textsKeepNulCharacters_data()
    {
        // The scripts are raw literals, so the escapes reach Python as written and the NUL arises
        // there, not in the script's own text.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("script");
        // At two bytes a character, 5000 characters need 10000 bytes and 12000 need 24000. A
        // record holds at most 8224, so the first long text spans two records or more and the
        // second at least three.
        QTest::newRow("xls") << "nul.xls" << uR"(
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('s')
ws.write(0, 0, u'N\x00Z')
ws.write(0, 1, u'地址\x00后面')
ws.write(0, 2, u'长' * 5000 + u'\x00尾')
ws.write(1, 0, u'\x00')
ws.write(2, 0, u'长' * 12000 + u'\x00尾')
wb.save(sys.argv[1])
)"_s;
        // The format escapes characters XML cannot carry: "_x0000_".
        QTest::newRow("xlsx") << "nul.xlsx" << uR"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws['A1'] = 'N_x0000_Z'
ws['B1'] = u'地址_x0000_后面'
ws['C1'] = u'长' * 5000 + u'_x0000_尾'
ws['A2'] = '_x0000_'
ws['A3'] = u'长' * 12000 + u'_x0000_尾'
wb.save(sys.argv[1])
)"_s;
    }

    void textsKeepNulCharacters()
    {
        QFETCH(QString, file);
        QFETCH(QString, script);
        const QString written = RunPythonFixture(m_dir.path(), script, {path(file)});
        QVERIFY2(written.isEmpty(), qPrintable(written));
        const Opened r = ReadFirst(path(file));
        QVERIFY2(r.ok, qPrintable(r.error));
        // The _s literal takes its length from the array, so the characters after the NUL are part
        // of the expected text.
        QCOMPARE(CellAt(r.sheet, "A1").text, u"N\0Z"_s);
        QCOMPARE(CellAt(r.sheet, "B1").text, u"地址\0后面"_s);
        QCOMPARE(CellAt(r.sheet, "C1").text, QString(5000, u'长') + u"\0尾"_s);
        // A text of one NUL is still a text of length 1 and must not read as an empty cell.
        QCOMPARE(CellAt(r.sheet, "A2").text, QString(1, QChar(0)));
        // Long enough to run over three records of the shared-string table.
        QCOMPARE(CellAt(r.sheet, "A3").text, QString(12000, u'长') + u"\0尾"_s);
    }

    // U+FEFF and U+FFFE are characters of the text, not byte-order marks: at a text's start,
    // and at the start of every piece the .xls string table continues in the next record.
    void xlsTextsKeepLeadingFeffAndFffe()
    {
        // The long runs repeat one character, so wherever the writer splits the string, the next
        // record begins with the mark unless the split falls right at the final 尾. A decoder that
        // takes the mark for a byte-order mark would drop a character there or swap the bytes of
        // the rest.
        const QString written = RunPythonFixture(m_dir.path(), uR"(
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('s')
ws.write(0, 0, u'\ufeff开头')
ws.write(0, 1, u'\ufffe开头')
ws.write(0, 2, u'\ufeff')
ws.write(1, 0, u'\ufeff' * 5000 + u'尾')
ws.write(1, 1, u'\ufffe' * 5000 + u'尾')
# the U+FFFE run opens the last continuation record, ahead of more text
ws.write(2, 0, u'长' * 2313 + u'\ufffe' * 10 + u'尾')
wb.save(sys.argv[1])
)"_s, {path("marks.xls")});
        QVERIFY2(written.isEmpty(), qPrintable(written));
        const Opened r = ReadFirst(path("marks.xls"));
        QVERIFY2(r.ok, qPrintable(r.error));
        const QChar feff(0xFEFF), fffe(0xFFFE);
        QCOMPARE(CellAt(r.sheet, "A1").text, feff + u"开头"_s);
        QCOMPARE(CellAt(r.sheet, "B1").text, fffe + u"开头"_s);
        QCOMPARE(CellAt(r.sheet, "C1").text, QString(feff));
        QCOMPARE(CellAt(r.sheet, "A2").text, QString(5000, feff) + u"尾"_s);
        QCOMPARE(CellAt(r.sheet, "B2").text, QString(5000, fffe) + u"尾"_s);
        QCOMPARE(CellAt(r.sheet, "A3").text, QString(2313, u'长') + QString(10, fffe) + u"尾"_s);
    }

    // The format is told by the content, not by the name.
    void formatByContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QString notBook = WorkbookError::notWorkbook();
        QTest::newRow("HTML named .xls") << "page.xls"
                                         << QByteArray("<html><body><table><tr><td>1</td></tr></table></body></html>")
                                         << notBook;
        QTest::newRow("text") << "list.xlsx" << QByteArray("编号,名称\r\n1,甲\r\n") << notBook;
        QTest::newRow("empty") << "empty.xlsx" << QByteArray() << notBook;
        // The signature alone makes the file a zip, so the missing rest is reported as damage and
        // not as a file of some other kind.
        QTest::newRow("four bytes of a zip") << "short.xlsx" << QByteArray("PK\x03\x04") << WorkbookError::damaged();
    }
    void formatByContent()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QVERIFY(WriteFileBytes(path(name), bytes));
        const Opened r = ReadFirst(path(name));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
    }

    void renamedWorkbookOpens()
    {
        // The content is still a zip, so choosing the reader by the .xls ending would make this
        // fail.
        QVERIFY(QFile::copy(path("types.xlsx"), path("renamed.xls")));
        const Opened r = ReadFirst(path("renamed.xls"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.sheets.first(), QStringLiteral("数据"));
    }

    void unreadableFilesGiveTheirError()
    {
        const Opened missing = ReadFirst(path("no such file.xlsx"));
        QVERIFY(!missing.ok);
        // Only the fixed beginning is compared; what follows it is left open.
        QVERIFY(missing.error.startsWith(QStringLiteral("无法读取文件：")));

        // A zip that is no workbook.
        const QString other = writePackage("other.xlsx", {{"readme.txt", "hello"}});
        QCOMPARE(ReadFirst(other).error, WorkbookError::notWorkbook());

        // Truncated: the central directory is gone.
        const QByteArray whole = ReadFileBytes(path("types.xlsx"));
        // A zip keeps its central directory at the end, so half of the file still starts like a
        // zip but lists no entries.
        QVERIFY(WriteFileBytes(path("truncated.xlsx"), whole.left(whole.size() / 2)));
        QCOMPARE(ReadFirst(path("truncated.xlsx")).error, WorkbookError::damaged());

        // The compound-file signature without a readable workbook behind it.
        QVERIFY(WriteFileBytes(path("compound.xls"), QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0')));
        // 8 bytes of signature and 504 zeros make up one header sector with nothing behind it. Any
        // error text will do here.
        const Opened compound = ReadFirst(path("compound.xls"));
        QVERIFY(!compound.ok);
        QVERIFY(!compound.error.isEmpty());
    }

    void damagedSheetsGiveTheirError_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QString>("start");
        // Takes the part of the message before its first full-width comma. The cases compare just
        // that beginning, so the rest of the message may differ.
        const QString damaged = WorkbookError::damaged().section(u'，', 0, 0);
        // XFD is column 16384, the last one a sheet can have, and XFE is one past it.
        QTest::newRow("column past XFD") << QByteArray(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)") << damaged;
        // The last row is 1048576. This case goes past it through the row's number, the next one
        // through a cell's reference while the row itself has no number.
        QTest::newRow("row past the last") << QByteArray(R"(<row r="1048577"><c><v>1</v></c></row>)") << damaged;
        QTest::newRow("cell past the last row") << QByteArray(R"(<row><c r="A1048577"><v>1</v></c></row>)") << damaged;
        QTest::newRow("reference without row") << QByteArray(R"(<row r="1"><c r="AB"><v>1</v></c></row>)") << damaged;
        // The test passes a table with one string, so index 3 points past its end.
        QTest::newRow("no such shared string") << QByteArray(R"(<row r="1"><c r="A1" t="s"><v>3</v></c></row>)") << damaged;
        QTest::newRow("number that is none") << QByteArray(R"(<row r="1"><c r="A1"><v>1,5</v></c></row>)") << damaged;
        // The text is a well-formed number, but it overflows a double to infinity, so a successful
        // parse is not enough to accept it.
        QTest::newRow("infinite number") << QByteArray(R"(<row r="1"><c r="A1"><v>1e999</v></c></row>)") << damaged;
        QTest::newRow("bad date") << QByteArray(R"(<row r="1"><c r="A1" t="d"><v>2024-13-40</v></c></row>)") << damaged;
        QTest::newRow("broken XML") << QByteArray(R"(<row r="1"><c r="A1"><v>1</c></row>)") << damaged;
        // 320 rows reaching column XFD are more cells than a sheet may hold.
        QByteArray far;
        // Each row stores one cell but reaches to column 16384, which makes 320 * 16384 =
        // 5,242,880 cells. The limit has to count the width of the rows and not the cells present
        // in the file.
        for (int r = 1; r <= 320; ++r)
            far += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>1</v></c></row>").arg(r).toLatin1();
        QTest::newRow("rows of sixteen thousand cells") << far << WorkbookError::tooLarge();
    }
    void damagedSheetsGiveTheirError()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(QString, start);
        const QString file = writePackage("damaged.xlsx", OneSheetPackage(sheetData, "<si><t>a</t></si>"));
        const Opened r = ReadFirst(file);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(start), qPrintable(r.error));
        // A refused sheet must not hand over the rows read before the damage was met.
        QVERIFY(r.sheet.rows.isEmpty());
    }

    // A sheet part that declares an absurd size is refused before anything is read; one whose
    // content inflates far beyond any spreadsheet's ratio is refused while it is read.
    void oversizedPartsAreRefused()
    {
        QByteArray zip = ReadFileBytes(writePackage("declared.xlsx",
                                                    OneSheetPackage(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")));
        // The size field alone changes and the content stays small, so the refusal has to come
        // from the declared 4 GB.
        QVERIFY(SetDeclaredSize(zip, "xl/worksheets/sheet1.xml", 0xFFFFFF00u));
        QVERIFY(WriteFileBytes(path("declared.xlsx"), zip));
        // The current memory is taken first and the peak reset after it. Without the reset, the
        // high-water mark of earlier tests would count towards the difference, which may be at
        // most 64 MB.
        const qint64 before = StatusKb("VmRSS:");
        ResetPeak();
        QCOMPARE(ReadFirst(path("declared.xlsx")).error, WorkbookError::tooLarge());
        // Nothing of the declared size was taken.
        QVERIFY2(StatusKb("VmHWM:") - before < 64 * 1024, qPrintable(QString::number(StatusKb("VmHWM:") - before)));

        // 40 MB of blanks inside the sheet, a few tens of kilobytes compressed.
        QByteArray padding(40 * 1024 * 1024, ' ');
        // Blanks between rows are valid XML, so nothing but the inflated size gives a reason to
        // refuse this sheet.
        QVERIFY(!writePackage("bomb.xlsx", OneSheetPackage(R"(<row r="1"><c r="A1"><v>1</v></c></row>)" + padding)).isEmpty());
        QCOMPARE(ReadFirst(path("bomb.xlsx")).error, WorkbookError::tooLarge());
    }

    // .xls: broken containers and protected workbooks give their error text.
    void xlsContainersAreChecked()
    {
        const QString error = WriteXlsFixture(path("types.xls"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QByteArray good = ReadFileBytes(path("types.xls"));
        const WorkbookEntry wb = FindWorkbookEntry(good);
        // The edits below are all placed relative to this entry and its first sector, so a fixture
        // without them must end the test here.
        QVERIFY(wb.entry > 0);
        const QString damagedStart = WorkbookError::damaged().section(u'\uFF0C', 0, 0);

        // The stream's first sector names itself as the next one.
        QByteArray loop = good;
        // Offset 76 of the header is the first slot of its list of FAT sectors.
        const quint32 fat0 = qFromLittleEndian<quint32>(good.constData() + 76);
        // The FAT entry of a sector names the sector that follows it, four bytes each, so this
        // makes the chain run in a circle. The offset holds while the stream starts below sector
        // 128, the number of entries in the first FAT sector.
        qToLittleEndian<quint32>(wb.start, loop.data() + (fat0 + 1) * 512 + 4 * wb.start);
        QVERIFY(WriteFileBytes(path("loop.xls"), loop));
        QVERIFY(ReadFirst(path("loop.xls")).error.startsWith(damagedStart));

        // The stream's sectors past the end of the file.
        QVERIFY(WriteFileBytes(path("cut.xls"), good.left(good.size() / 2)));
        const Opened cut = ReadFirst(path("cut.xls"));
        QVERIFY(!cut.ok);
        QVERIFY2(cut.error.startsWith(damagedStart), qPrintable(cut.error));

        // A record in the workbook globals claiming more bytes than the stream holds.
        QByteArray longRecord = good;
        // Byte offset of the stream's first record. Here and in the walk below the stream is taken
        // to lie in consecutive sectors.
        const qsizetype bof = (qsizetype(wb.start) + 1) * 512;
        // The length field follows the two bytes of the type, so the first record now claims 65535
        // bytes.
        qToLittleEndian<quint16>(0xFFFF, longRecord.data() + bof + 2);
        QVERIFY(WriteFileBytes(path("long.xls"), longRecord));
        QVERIFY(ReadFirst(path("long.xls")).error.startsWith(damagedStart));

        // A workbook encrypted with a password: its globals hold FILEPASS.
        QByteArray filePass = good;
        qsizetype at = bof;
        bool marked = false;
        for (int i = 0; i < 20 && !marked; ++i) {
            const quint16 type = qFromLittleEndian<quint16>(filePass.constData() + at);
            if (type == 0x005C || type == 0x00E1) { // WRITEACCESS, INTERFACEHDR
                // Only the type is overwritten. The length stays, so the records after it can
                // still be walked.
                qToLittleEndian<quint16>(0x002F, filePass.data() + at);
                marked = true;
            }
            at += 4 + qFromLittleEndian<quint16>(filePass.constData() + at + 2);
        }
        // Should the fixture no longer hold one of the two records within its first twenty, this
        // fails instead of testing an unchanged file.
        QVERIFY(marked);
        QVERIFY(WriteFileBytes(path("filepass.xls"), filePass));
        QCOMPARE(ReadFirst(path("filepass.xls")).error, WorkbookError::passwordProtected());

        // A password-protected .xlsx: an encrypted package inside a compound file.
        QByteArray encrypted = good;
        const QByteArray name = QByteArray::fromRawData(reinterpret_cast<const char *>(u"EncryptedPackage"), 32);
        // The same number of bytes goes out and in, so nothing behind the entry moves.
        encrypted.replace(wb.entry, 32, name);
        // The length field at offset 64 counts bytes with the terminating zero: 16 * 2 + 2 = 34.
        qToLittleEndian<quint16>(34, encrypted.data() + wb.entry + 64);
        QVERIFY(WriteFileBytes(path("encrypted.xlsx"), encrypted));
        QCOMPARE(ReadFirst(path("encrypted.xlsx")).error, WorkbookError::passwordProtected());

        // The untouched file reads.
        const Opened ok = ReadFirst(path("types.xls"));
        // Shows that the errors above come from the edits and not from the fixture itself.
        QVERIFY2(ok.ok, qPrintable(ok.error));
        QCOMPARE(ok.sheets, QStringList({"数据", "仅表头", "空行"}));
    }

    // Counts FreeXL would trust past their record are refused before it sees the file: a
    // string running past its record and continuations, a second string table, a directory
    // entry name longer than its field or of an odd length.
    void xlsCountsPastTheirRecords_data()
    {
        QTest::addColumn<QString>("what");
        for (const char *what : {"format", "boundsheet", "sst", "second sst", "label", "long name", "odd name"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }

    void xlsCountsPastTheirRecords()
    {
        QFETCH(QString, what);
        const QString error = WriteXlsFixture(path("types.xls"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QByteArray bytes = ReadFileBytes(path("types.xls"));
        const WorkbookEntry wb = FindWorkbookEntry(bytes);
        QVERIFY(wb.entry > 0);
        const qsizetype bof = (qsizetype(wb.start) + 1) * 512;
        // The fixture must contain the record; otherwise the run is aborted, since an edit at
        // offset -1 plus something would damage an unrelated place.
        auto record = [&](quint16 type) {
            const qsizetype at = FindRecord(bytes, bof, type);
            if (at < 0)
                qFatal("no record %04x in the fixture", type);
            return at;
        };
        if (what == "format") {
            // Past the 4-byte record header and the 2-byte format index stands the character count
            // of the code.
            qToLittleEndian<quint16>(0xFFFF, bytes.data() + record(0x041E) + 6);
        } else if (what == "boundsheet") {
            // The sheet name's length is a single byte here, after the header, a 4-byte stream
            // position and 2 bytes of flags.
            bytes[record(0x0085) + 10] = char(0xFF);
        } else if (what == "sst") {
            // The table starts with two 4-byte counts after the record header, so offset 12 is the
            // character count of its first string.
            qToLittleEndian<quint16>(0xFFFF, bytes.data() + record(0x00FC) + 12);
        } else if (what == "second sst") {
            // A FONT record before the table made an empty table of its own.
            const qsizetype at = record(0x0031);
            // The record keeps its length, and the zeros below clear both string counts. The real
            // table further on then becomes the second one.
            qToLittleEndian<quint16>(0x00FC, bytes.data() + at);
            memset(bytes.data() + at + 4, 0, 8);
        } else if (what == "label") {
            // Both records begin with row, column and format, 6 bytes in all. Offset 10 is where
            // LABELSST has its string index and LABEL its character count, so the new count lands
            // on the old index.
            const qsizetype at = record(0x00FD); // a LABELSST made a LABEL of 65535 characters
            qToLittleEndian<quint16>(0x0204, bytes.data() + at);
            qToLittleEndian<quint16>(0xFFFF, bytes.data() + at + 10);
        } else {
            // The name field is 64 bytes long, so 128 runs past it, and 17 cannot be a whole
            // number of two-byte characters.
            qToLittleEndian<quint16>(what == "long name" ? 128 : 17, bytes.data() + wb.entry + 64);
        }
        QVERIFY(WriteFileBytes(path("counted.xls"), bytes));
        const Opened r = ReadFirst(path("counted.xls"));
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(WorkbookError::damaged().section(u'\uFF0C', 0, 0)), qPrintable(r.error));
    }

    // The .xls reader's child under a stand-in that crashes, hangs or eats memory on a marker:
    // each is stopped and answered with the damaged-file text, and the next file reads.
    void xlsChildFaultsEndOnlyTheChild_data()
    {
        QTest::addColumn<QByteArray>("marker");
        QTest::newRow("crash") << QByteArray("XLS-FAULT:abort");
        QTest::newRow("time") << QByteArray("XLS-FAULT:hang");
        QTest::newRow("memory") << QByteArray("XLS-FAULT:memory");
    }

    void xlsChildFaultsEndOnlyTheChild()
    {
        QFETCH(QByteArray, marker);
        const QString error = WriteXlsFixture(path("types.xls"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(WriteFileBytes(path("fault.xls"), ReadFileBytes(path("types.xls")) + marker));
        XlsChild::SetProgram(QStringLiteral(XLS_FAULT_READER));
        XlsChild::SetLimits({5, 256LL * 1024 * 1024});
        // Program and limits are static settings that would carry over into later tests. The guard
        // puts them back even when a failed check leaves the function early.
        auto restore = qScopeGuard([] {
            UseBuiltXlsReader();
            XlsChild::SetLimits({});
        });
        // A child that hangs is ended at its time limit (were it not, this would never return).
        WorkbookReader reader;
        // The fault has to show up in open already, not first when a sheet is read.
        QVERIFY(!reader.open(path("fault.xls")));
        QCOMPARE(reader.errorText(), WorkbookError::damaged());
        const Opened ok = ReadFirst(path("types.xls"));
        QVERIFY2(ok.ok, qPrintable(ok.error));
        QCOMPARE(ok.sheets.size(), 3);
    }

    // Past about 7 MB the FAT's sectors are listed in DIFAT sectors; the sheet reads whole.
    void largeXlsReadsWhole()
    {
        const QString file = path("large.xls");
        const QString error = WriteLargeXls(file, 65536, 8);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Offset 72 of the header counts the DIFAT sectors. The check makes sure that the fixture
        // is large enough to have one.
        QVERIFY(qFromLittleEndian<quint32>(ReadFileBytes(file).constData() + 72) > 0); // DIFAT sectors
        const Opened r = ReadFirst(file);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.sheet.rows.size(), 65536);
        QCOMPARE(r.sheet.rows.first().first().text, QStringLiteral("c1"));
        // Takes the first data row, one in the middle and the last, so a chain followed wrongly
        // part of the way shows up. For row 1 the expected value is 1 + 0.875 + 0.001 = 1.876.
        for (int row : {1, 30000, 65535}) {
            QCOMPARE(r.sheet.rows.at(row).size(), 8);
            QCOMPARE(r.sheet.rows.at(row).at(7).number, row + 7 / 8.0 + 0.001);
        }
    }

    // A cell that the sheet holds twice keeps its last value; reading again gives the same.
    void readsASheetAgain()
    {
        const QString file = writePackage("twice.xlsx", OneSheetPackage(R"(<row r="1"><c r="A1"><v>1</v></c><c r="A1"><v>2</v></c></row>)"));
        WorkbookReader reader;
        QVERIFY(reader.open(file));
        SheetData a, b;
        QVERIFY(reader.readSheet(0, &a));
        // Reads the same sheet through the reader that is still open, so the first reading must
        // not use up or change what the second one needs.
        QVERIFY(reader.readSheet(0, &b));
        QCOMPARE(CellAt(a, "A1").number, 2.0);
        QCOMPARE(CellAt(b, "A1").number, 2.0);
        // The workbook has one sheet, so index 1 is just past the end. It and an unknown name must
        // return false.
        QVERIFY(!reader.readSheet(1, &b));
        QVERIFY(!reader.readSheet(QStringLiteral("无"), &b));
    }
};

QTEST_GUILESS_MAIN(TestWorkbookReader)
#include "tst_workbookreader.moc"
