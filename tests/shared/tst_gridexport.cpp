/*
 * Exports one small grid to each supported kind of file and reads the file back with a reader for
 * that kind. ListWindow supplies the grid, and the expected cells are given twice, as typed values
 * for spreadsheets and as displayed texts for the text forms. Both the expected and the read cells
 * pass through Normalised before they are compared. The tests reach the export through
 * ExportGridWithDialog, with TestHome or a replaced prompt handler giving the file name and the
 * answers; the last one checks the number format conversion by itself.
 */
#include "TestSupport.h"
#include "SheetReaders.h"

#include "platform/grid/GridView.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/ErrorLog.h"
#include "shared/GridExport.h"

#include <QDir>
#include <QTest>

namespace {

// A list window captioned 员工目录 with a grid of texts, numbers, a currency column, dates, a
// state column and a check box column, sorted by the amount (highest first), so that the view
// order (table rows 0, 2, 1) differs from the table's.
struct ListWindow
{
    QWidget window;
    GridView *view = nullptr;
    MemTable table;

    // The extra rows serve only to exceed a file kind's row limit. Their amount of -1 sorts them
    // after the three fixed rows.
    explicit ListWindow(int extraRows = 0)
    {
        window.setWindowTitle("员工目录");
        table.addField("code", MemFieldType::Text);
        table.addField("name", MemFieldType::Text);
        table.addField("qty", MemFieldType::Integer);
        table.addField("amt", MemFieldType::Currency);
        table.addField("day", MemFieldType::Date);
        table.addField("billstate", MemFieldType::Integer);
        table.addField("flag", MemFieldType::Boolean);
        table.open();
        // The values are chosen to be awkward: a code with leading zeros that must stay text, a
        // name with the CSV separator, one with quotes, a negative number and an empty date. The
        // amounts 1234.5, 0.1 and 99.99 give the view order 0, 2, 1.
        add("0012", "甲, 乙", 3, 1234.5, QDate(2024, 3, 1), 0, true);
        add("A-7", "say \"hi\"", -2, 0.1, QDate(2024, 3, 2), 1, false);
        add("B9", "丙", 10, 99.99, QDate(), 1, true);
        for (int i = 0; i < extraRows; ++i)
            add(QString("X%1").arg(i), "x", i, -1.0, QDate(2024, 1, 1), 0, false);

        view = new GridView(&window);
        QList<GridColumn> cols;
        // The returned pointer leads into the list, and the next call may move the list's
        // contents. It must therefore be used up before another column is added, as is done with
        // amt and state.
        auto col = [&](const char *field, const char *caption, GridEditorKind kind = GridEditorKind::Text) {
            GridColumn c;
            c.field = field;
            c.caption = caption;
            c.kind = kind;
            c.width = 90;
            cols << c;
            return &cols.last();
        };
        col("code", "编号");
        col("name", "名称");
        col("qty", "数量", GridEditorKind::Calc);
        GridColumn *amt = col("amt", "金额", GridEditorKind::Currency);
        amt->decimals = 2;
        amt->displayFormat = "#,##0.00";
        amt->footerSummary = GridSummary::of(GridSummaryKind::Sum, "#,##0.00");
        col("day", "日期", GridEditorKind::Date);
        GridColumn *state = col("billstate", "状态", GridEditorKind::ImageCombo);
        state->imageItems = {GridImageItem{0, "待审核", -1}, GridImageItem{1, "已审核", -1}};
        col("flag", "标记", GridEditorKind::CheckBox);
        view->setColumns(cols);
        view->setTable(&table);
        // Tick boxes and footer change what is exported, so both start switched off and the tests
        // that need them switch them on.
        view->setRowCheckBoxesVisible(false);
        view->setFooterVisible(false);
        view->sortByField("amt", Qt::DescendingOrder);
    }

    void add(const QString &code, const QString &name, int qty, double amt, const QDate &day, int state,
             bool flag)
    {
        table.append();
        table.setValue("code", code);
        table.setValue("name", name);
        table.setValue("qty", qty);
        table.setValue("amt", amt);
        table.setValue("day", day);
        table.setValue("billstate", state);
        table.setValue("flag", flag);
        table.post();
    }
};

// In the order in which ListWindow sets up its columns; TypedRow and TextRow follow the same
// order.
const QStringList Heading = {"编号", "名称", "数量", "金额", "日期", "状态", "标记"};

// Rows of the list window as spreadsheets hold them (numbers as numbers, no value in empty
// cells) or as the text forms show them.
QList<QVariant> TypedRow(int tableRow)
{
    // Numbers are expected without their display format, 1234.5 and not "1,234.50", while dates,
    // states and ticks arrive as text. A cleared check box and a missing date have no value.
    switch (tableRow) {
    case 0: return {"0012", "甲, 乙", 3.0, 1234.5, "2024-03-01", "待审核", "√"};
    case 1: return {"A-7", "say \"hi\"", -2.0, 0.1, "2024-03-02", "已审核", QVariant()};
    default: return {"B9", "丙", 10.0, 99.99, QVariant(), "已审核", "√"};
    }
}
QStringList TextRow(int tableRow)
{
    // The same rows as the grid displays them: the amount format turns 1234.5 into "1,234.50" and
    // 0.1 into "0.10", and an empty cell is an empty text.
    switch (tableRow) {
    case 0: return {"0012", "甲, 乙", "3", "1,234.50", "2024-03-01", "待审核", "√"};
    case 1: return {"A-7", "say \"hi\"", "-2", "0.10", "2024-03-02", "已审核", ""};
    default: return {"B9", "丙", "10", "99.99", "", "已审核", "√"};
    }
}

// The heading line followed by the given table rows, in the order the file should have them: {0,
// 2, 1} is the view order of the whole grid.
SheetCells Typed(const QList<int> &tableRows)
{
    SheetCells out;
    QList<QVariant> heading;
    for (const QString &h : Heading)
        heading << h;
    out << heading;
    for (int r : tableRows)
        out << TypedRow(r);
    return out;
}
QList<QStringList> Texts(const QList<int> &tableRows)
{
    QList<QStringList> out{Heading};
    for (int r : tableRows)
        out << TextRow(r);
    return out;
}

// Empty texts and missing cells read as no value; trailing ones dropped.
SheetCells Normalised(SheetCells cells)
{
    // Readers may report an empty cell as an empty text, as no value or not at all, so these are
    // made equal. The A-7 row ends in a cleared check box and shrinks from seven cells to six; the
    // missing date of the B9 row is kept as a gap, because cells follow it.
    for (auto &row : cells) {
        for (auto &v : row)
            if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
                v = QVariant();
        while (!row.isEmpty() && !row.last().isValid())
            row.removeLast();
    }
    return cells;
}
SheetCells Normalised(const QList<QStringList> &rows)
{
    // Wraps the texts as variants so that the text forms can be compared in the same type as the
    // spreadsheets.
    SheetCells cells;
    for (const QStringList &r : rows) {
        QList<QVariant> row;
        for (const QString &s : r)
            row << s;
        cells << row;
    }
    return Normalised(cells);
}

// A file that cannot be opened gives an empty array, so the comparison that follows fails instead
// of the helper.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file read back by a reader for its kind: spreadsheets typed, the text forms as texts.
SheetCells ReadBack(const QString &path, QString *sheetName = nullptr)
{
    // The lower-cased ending picks the reader, so LIST.XLSX is read like list.xlsx. An ending not
    // named below is read as CSV, which covers .txt. sheetName is left as it was for HTML and CSV,
    // which have no sheet name here.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "xlsx") {
        const XlsxContents x = ReadXlsx(path);
        if (sheetName)
            *sheetName = x.sheetName;
        return Normalised(x.cells);
    }
    if (ext == "xls") {
        const XlsContents x = ReadXls(path);
        if (sheetName)
            *sheetName = x.sheetName;
        return Normalised(x.cells);
    }
    if (ext == "xml") {
        const XmlSheetContents x = ParseXmlSpreadsheet(FileBytes(path));
        if (sheetName)
            *sheetName = x.sheetName;
        return Normalised(x.cells);
    }
    if (ext == "html")
        return Normalised(ParseHtmlTable(FileBytes(path)));
    return Normalised(ParseCsv(FileBytes(path)));
}

// Has to name the same kinds that ReadBack reads with a typed reader, or Expected would compare
// numbers with texts.
bool IsTyped(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == "xlsx" || ext == "xls" || ext == "xml";
}

SheetCells Expected(const QString &path, const QList<int> &tableRows)
{
    return IsTyped(path) ? Normalised(Typed(tableRows)) : Normalised(Texts(tableRows));
}

// Ignores case, so that the upper-case file name is skipped under a sanitizer as well.
bool IsXlsx(const QString &name)
{
    return QFileInfo(name).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

// Counts only today's records with the export code, so other entries in the log do not disturb the
// count.
int ExportErrorRecords()
{
    int n = 0;
    for (const QString &r : ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())))
        n += r.contains(ErrorCode::Export) ? 1 : 0;
    return n;
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    void everyKindReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        // The upper-case name shows that the kind is chosen without regard to case.
        for (const char *n : {"list.xlsx", "list.xls", "list.txt", "list.html", "list.xml", "LIST.XLSX"})
            QTest::newRow(n) << QString(n);
    }
    void everyKindReadsBack()
    {
        QFETCH(QString, name);
        // Only the xlsx rows are skipped under a sanitizer; the other kinds still run there.
        if (IsXlsx(name))
            SKIP_UNDER_SANITIZER(XLSX_WRITER_UNDER_SANITIZER);
        TestHome home;
        ListWindow w;
        home.fileAnswer = "  " + home.file(name) + " ";   // surrounding blanks are dropped
        ExportGridWithDialog(&w.window, w.view);
        const QString path = home.file(name);
        QCOMPARE(home.infos, QStringList({"导出成功！已保存到本机电脑上：" + path}));
        QString sheetName;
        // The rows have to come in the order seen on screen, sorted by amount, and not in the
        // order of the table.
        QCOMPARE(ReadBack(path, &sheetName), Expected(path, {0, 2, 1}));
        if (IsTyped(path))
            QCOMPARE(sheetName, QString("员工目录"));
        if (name == "list.xlsx") {
            const XlsxContents x = ReadXlsx(path);
            // D2 is the amount in the first row below the heading and keeps its grouped format. C2
            // is the quantity, whose column was given no format, so the cell has none either.
            QCOMPARE(XlsxCellFormat(path, x, "D2"), QString("#,##0.00"));
            QCOMPARE(XlsxCellFormat(path, x, "C2"), QString());
        }
        // The text file starts with the UTF-8 byte order mark, by which spreadsheet programs
        // recognise the encoding.
        if (name == "list.txt")
            QVERIFY(FileBytes(path).startsWith("\xEF\xBB\xBF编号,名称,"));
    }

    // A grid with tick boxes exports the ticked rows only, in view order.
    void onlyTickedRowsWhenTheGridHasTickBoxes_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *n : {"t.xlsx", "t.xls", "t.txt", "t.html", "t.xml"})
            QTest::newRow(n) << QString(n);
    }
    void onlyTickedRowsWhenTheGridHasTickBoxes()
    {
        QFETCH(QString, name);
        if (IsXlsx(name))
            SKIP_UNDER_SANITIZER(XLSX_WRITER_UNDER_SANITIZER);
        TestHome home;
        ListWindow w;
        w.view->setRowCheckBoxesVisible(true);
        w.view->setFooterVisible(true);
        // Row 1 is ticked before row 0, yet row 0 is expected first: the view order 0, 2, 1
        // decides, not the order of ticking. The footer is visible here too and still must not be
        // exported.
        w.view->setSourceRowSelected(1, true);
        w.view->setSourceRowSelected(0, true);
        home.fileAnswer = home.file(name);
        ExportGridWithDialog(&w.window, w.view);
        QCOMPARE(ReadBack(home.file(name)), Expected(home.file(name), {0, 1}));
    }

    // Without tick boxes every row goes out, group rows before their rows, and the footer.
    void groupsAndFooterWhenAllRowsGoOut()
    {
        SKIP_UNDER_SANITIZER(XLSX_WRITER_UNDER_SANITIZER);
        TestHome home;
        ListWindow w;
        w.view->setFooterVisible(true);
        // Group 0 holds table row 0; group 1 holds rows 2 and 1, still sorted by amount within the
        // group.
        w.view->setColumnGroupIndex("billstate", 0);
        home.fileAnswer = home.file("g.xlsx");
        ExportGridWithDialog(&w.window, w.view);
        const SheetCells cells = ReadBack(home.file("g.xlsx"));
        const GridModel *m = w.view->gridModel();
        // One heading, two group rows, three data rows and one footer make seven lines.
        QCOMPARE(cells.size(), 1 + 2 + 3 + 1);
        // A group row carries its text in the first cell. The cells after it are empty and were
        // cut off in reading back, so one value remains.
        QCOMPARE(cells.at(1), QList<QVariant>{m->groupText(m->index(0, 0))});
        QCOMPARE(cells.at(2).value(0).toString(), QString("0012"));
        QCOMPARE(cells.at(3), QList<QVariant>{m->groupText(m->index(1, 0))});
        QCOMPARE(cells.at(4).value(0).toString(), QString("B9"));
        QCOMPARE(cells.at(5).value(0).toString(), QString("A-7"));
        // The footer sum is in the amount column: 1234.5 + 0.1 + 99.99 = 1334.59. It is read as a
        // number, not as a formatted text.
        QCOMPARE(cells.at(6).value(3).toDouble(), 1334.59);
    }

    void defaultNameIsCaptionAndTime_data()
    {
        QTest::addColumn<bool>("withCaption");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("caption") << true << "员工目录_20220210090507.xlsx";
        QTest::newRow("no caption") << false << "20220210090507.xlsx";
    }
    void defaultNameIsCaptionAndTime()
    {
        QFETCH(bool, withCaption);
        QFETCH(QString, proposed);
        TestHome home;
        ListWindow w;
        // A fixed clock makes the time stamp predictable. Month, day, hour, minute and second are
        // padded to two digits, so 9:05:07 becomes 090507.
        Prompts::handlers().now = [] { return QDateTime(QDate(2022, 2, 10), QTime(9, 5, 7)); };
        QString seen, filter;
        // Keeps what the dialog would have been given. The empty path it returns means cancelled,
        // which must end the export without a message or a file.
        Prompts::handlers().saveFile = [&](QWidget *, const QString &, const QString &path, const QString &f) {
            seen = path;
            filter = f;
            return QString();   // cancelled
        };
        // Without a window there is no caption, and the proposed name is the time alone, with no
        // leading underscore.
        ExportGridWithDialog(withCaption ? &w.window : nullptr, w.view);
        QCOMPARE(seen, proposed);
        QCOMPARE(filter.split(";;").size(), 5);
        QVERIFY(filter.startsWith("Excel2007 文件(*.xlsx)"));
        QVERIFY(home.infos.isEmpty());
        QVERIFY(QDir(home.path()).entryList({"*.xlsx"}).isEmpty());
    }

    void existingFileIsReplacedOnlyOnYes()
    {
        SKIP_UNDER_SANITIZER(XLSX_WRITER_UNDER_SANITIZER);
        TestHome home;
        ListWindow w;
        // A file with known contents, so that after the answer no its bytes can be compared with
        // what was there before.
        const QString path = home.file("old.xlsx");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old contents");
        }
        home.fileAnswer = path;
        home.answers = {false};
        ExportGridWithDialog(&w.window, w.view);
        QCOMPARE(home.questions, QStringList({"文件名已存在，是否覆盖？"}));
        QVERIFY(home.infos.isEmpty());
        QCOMPARE(FileBytes(path), QByteArray("old contents"));

        // The second run answers yes. No message came before it, so the single one counted below
        // is its report of success.
        home.answers = {true};
        ExportGridWithDialog(&w.window, w.view);
        QCOMPARE(home.infos.size(), 1);
        QCOMPARE(ReadBack(path), Expected(path, {0, 2, 1}));
    }

    void nothingForAnEmptyGrid()
    {
        TestHome home;
        ListWindow w;
        // Without rows the export stops before the file dialog is opened, so the user is not asked
        // for a name in vain.
        w.table.emptyTable();
        int dialogs = 0;
        Prompts::handlers().saveFile = [&](QWidget *, const QString &, const QString &, const QString &) {
            ++dialogs;
            return QString();
        };
        ExportGridWithDialog(&w.window, w.view);
        QCOMPARE(dialogs, 0);
        QVERIFY(home.infos.isEmpty());
    }

    void nameWithoutAKnownExtensionGetsXlsx()
    {
        SKIP_UNDER_SANITIZER(XLSX_WRITER_UNDER_SANITIZER);
        TestHome home;
        ListWindow w;
        // An ending the export does not know is kept as part of the name and .xlsx is added to it,
        // giving report.csv.xlsx.
        home.fileAnswer = home.file("report.csv");
        ExportGridWithDialog(&w.window, w.view);
        const QString path = home.file("report.csv.xlsx");
        QCOMPARE(home.infos, QStringList({"导出成功！已保存到本机电脑上：" + path}));
        QCOMPARE(ReadBack(path), Expected(path, {0, 2, 1}));
    }

    // A failure is told with its reason and logged; nothing is left behind.
    void failureIsToldAndLogged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("extraRows");
        QTest::newRow("missing folder") << "missing/x.xlsx" << 0;
        // An xls sheet holds at most 65536 rows. The 65534 extra rows, the three fixed ones and
        // the heading come to 65538.
        QTest::newRow("too many rows for xls") << "big.xls" << 65534;
    }
    void failureIsToldAndLogged()
    {
        QFETCH(QString, name);
        QFETCH(int, extraRows);
        if (IsXlsx(name))
            SKIP_UNDER_SANITIZER(XLSX_WRITER_UNDER_SANITIZER);
        TestHome home;
        ListWindow w(extraRows);
        home.fileAnswer = home.file(name);
        // Counted beforehand so that the check is for one further record, whatever the log held
        // already.
        const int before = ExportErrorRecords();
        ExportGridWithDialog(&w.window, w.view);
        QCOMPARE(home.infos.size(), 1);
        QVERIFY2(home.infos.first().startsWith("导出失败！\r\n"), qPrintable(home.infos.first()));
        // A message longer than its fixed beginning shows that a reason follows, without tying the
        // test to its wording.
        QVERIFY(home.infos.first().size() > QString("导出失败！\r\n").size());
        QCOMPARE(ExportErrorRecords(), before + 1);
        QVERIFY(!QFileInfo::exists(home.file(name)));
        // The wildcards also catch a partial or temporary file whose name only begins like the
        // target's.
        QVERIFY(QDir(home.path()).entryList({"big.xls*", "x.xlsx*"}).isEmpty());
    }

    void spreadsheetNumberFormats_data()
    {
        // A display format decides when there is one, and -1 stands for no number of decimals
        // given. An empty result means that the cell gets no number format.
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("format");
        QTest::newRow("grouped") << "#,##0.00" << -1 << "#,##0.00";
        // The short form with a leading comma is written out in full, so ",0.00" and "#,##0.00"
        // give the same result.
        QTest::newRow("short grouped") << ",0.00" << -1 << "#,##0.00";
        QTest::newRow("plain") << "0.000" << -1 << "0.000";
        QTest::newRow("optional digits") << "0.0#" << -1 << "0.0#";
        // Only the first section, the one for positive numbers, is taken over.
        QTest::newRow("sections") << "#,##0.00;-#,##0.00;0" << -1 << "#,##0.00";
        // The quoted sign and the unit are dropped and the digits between them remain.
        QTest::newRow("text around") << "\"¥\"0.00元" << -1 << "0.00";
        QTest::newRow("label") << "合计" << -1 << "";
        // The exponent form is not carried over in part: the result is empty, as it is for a
        // format without digits.
        QTest::newRow("scientific") << "0.00E+00" << -1 << "";
        // With no display format the number of decimals makes one: 2 gives 0.00, and 0 gives 0
        // without a point.
        QTest::newRow("decimals only") << "" << 2 << "0.00";
        QTest::newRow("whole numbers") << "" << 0 << "0";
        QTest::newRow("nothing") << "" << -1 << "";
    }
    void spreadsheetNumberFormats()
    {
        QFETCH(QString, display);
        QFETCH(int, decimals);
        QFETCH(QString, format);
        QCOMPARE(SpreadsheetNumberFormat(display, decimals), format);
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
