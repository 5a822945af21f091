/*
 * Exercises the grid against an in-memory table: number formats, columns, cell texts, summaries,
 * grouping, ticks, sorting, editing, popups and painting. Most tests fill a table with the same
 * twelve predictable lines, attach it with setTable, describe the columns with setColumns, and
 * then act either on the table or on the grid and check the other side. Rows are named by their
 * index in the table (the source row), which stays the same while sorting or grouping moves them
 * in the view. Tests that click, type or compare pixels first show the grid and wait for its
 * window, because geometry and focus are not settled before that.
 */
#include "platform/grid/GridDelegates.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/grid/MemTableModel.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"

#include "EditorGuardCheck.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Han and Latin names with mixed letter case, so a sort shows its collation. With twelve rows each
// name occurs twice, six rows apart.
const QStringList Names = {"张三", "李四", "王五", "安娜", "bob", "Carl"};
const QStringList Kinds = {"甲", "乙", "丙"};

// Twelve lines: kind cycles 甲 乙 丙, month is 2024-01 for the first six, qty 1..12,
// amt = qty * 10.5, billstate cycles 0 1 2, paid on odd rows, dates from 2024-01-01.
void FillSample(MemTable &t, int rows = 12)
{
    // Closing and clearing first lets a table that already has fields and rows be filled again
    // from scratch.
    t.close();
    t.clearFields();
    t.addField("code", MemFieldType::Text);
    t.addField("name", MemFieldType::Text);
    t.addField("kind", MemFieldType::Text);
    t.addField("month", MemFieldType::Text);
    t.addField("qty", MemFieldType::Integer);
    t.addField("amt", MemFieldType::Currency);
    t.addField("billstate", MemFieldType::Integer);
    t.addField("paid", MemFieldType::Boolean);
    t.addField("billdate", MemFieldType::Date);
    t.open();
    for (int i = 0; i < rows; ++i) {
        t.append();
        // Two digits, padded with zero: row 5 gets D05.
        t.setValue("code", QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')));
        t.setValue("name", Names.at(i % Names.size()));
        t.setValue("kind", Kinds.at(i % 3));
        // The split follows the row count: with 5 rows, 5 / 2 is 2, so rows 0 and 1 fall in
        // January and the other three in February.
        t.setValue("month", i < rows / 2 ? "2024-01" : "2024-02");
        t.setValue("qty", i + 1);
        t.setValue("amt", (i + 1) * 10.5);
        t.setValue("billstate", i % 3);
        t.setValue("paid", i % 2 == 1);
        t.setValue("billdate", QDate(2024, 1, 1).addDays(i));
        t.post();
    }
    // Appending leaves the cursor on the last line; tests start from row 0.
    t.first();
}

GridColumn Col(const QString &field, const QString &caption, int width = 80,
               GridEditorKind kind = GridEditorKind::Text)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    return c;
}

// Nine columns whose order equals their place in the list. Tests rely on this and use bare indexes
// both in the list and in the model: 1 is name, 2 kind, 3 month, 4 qty, 5 amt, 6 billstate, 7
// paid. Inserting a column in the middle would break them.
QList<GridColumn> SampleColumns()
{
    QList<GridColumn> cols;
    GridColumn code = Col("code", "编号", 70);
    // The format holds no digit placeholder, so the footer shows the label alone and not the
    // count.
    code.footerSummary = GridSummary::of(GridSummaryKind::Count, "合计");
    cols << code << Col("name", "名称", 120) << Col("kind", "类别") << Col("month", "月份");
    cols << Col("qty", "数量", 60, GridEditorKind::Calc);
    GridColumn amt = Col("amt", "金额", 90, GridEditorKind::Currency);
    amt.decimals = 2;
    amt.displayFormat = "#,##0.00";
    amt.footerSummary = GridSummary::of(GridSummaryKind::Sum, "#,##0.00");
    cols << amt;
    GridColumn state = Col("billstate", "状态", 80, GridEditorKind::ImageCombo);
    // All three states share one green dot. Tests that must tell states apart by their picture put
    // in images of their own.
    QImage dot(8, 8, QImage::Format_ARGB32);
    dot.fill(Qt::green);
    state.images << dot << dot << dot;
    // Value, list position and last number agree for each item, so tests can use a state directly
    // as an index into items and images.
    state.imageItems << GridImageItem{0, "待审核", 0} << GridImageItem{1, "已审核", 1}
                     << GridImageItem{2, "已作废", 2};
    cols << state << Col("paid", "已付", 50, GridEditorKind::CheckBox)
         << Col("billdate", "日期", 90, GridEditorKind::Date);
    for (int i = 0; i < cols.size(); ++i)
        cols[i].order = i;
    return cols;
}

// Reads the captions from the model, so hidden columns do not appear and the order is the shown
// one.
QStringList HeaderTexts(GridView &grid)
{
    QStringList out;
    QAbstractItemModel *m = grid.gridModel();
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Lists the table's row indexes from the top of the view down; with a descending sort on qty the
// list starts with 11.
QList<int> ViewOrder(GridView &grid)
{
    QList<int> rows;
    for (int p = 0; p < grid.dataRowCount(); ++p)
        rows << grid.sourceRowAt(p);
    return rows;
}

// Gives a point in the tree's viewport coordinates. The field must be shown and the row laid out,
// so in a grouped grid its groups must be open; otherwise visualRect is empty and a click would
// land elsewhere.
QPoint CellCentre(GridView &grid, int sourceRow, const QString &field)
{
    const QModelIndex index = grid.gridModel()->indexOfSourceRow(
        sourceRow, grid.gridModel()->columnOfField(field));
    return grid.treeView()->visualRect(index).center();
}

// The indicator's point for a data row: same height as the row in the tree.
QPoint IndicatorPoint(GridView &grid, int sourceRow)
{
    // The indicator is a separate widget with its own origin, so the row's height is carried over
    // by way of global coordinates. The horizontal position is simply the indicator's middle.
    QWidget *indicator = grid.findChild<QWidget *>("indicator");
    const QPoint inView = CellCentre(grid, sourceRow, grid.shownFields().first());
    const QPoint global = grid.treeView()->viewport()->mapToGlobal(inView);
    return QPoint(indicator->width() / 2, indicator->mapFromGlobal(global).y());
}

} // namespace

class TestGridView : public QObject
{
    Q_OBJECT
private slots:
    // The guard every test program carries, bare ones too (tests/support/EditorWarnings.cpp).
    void aForeignEditorFailsTheTest()
    {
        // The check below is meant to fail. Should the helper return true, QtTest reports an
        // unexpected pass, and that counts as a failure of this test.
        QEXPECT_FAIL("", "the guard fails a test on a foreign editor's warning", Continue);
        QVERIFY(HandAViewAForeignEditor());
    }

    void numberFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // As a double 2.675 lies slightly below its decimal form, so rounding the binary value
        // would give 2.67. The expected 2.68 needs rounding on the decimal digits.
        QTest::newRow("two decimals, half away from zero") << 2.675 << "0.00" << "2.68";
        // Rounding half to even would give -2 here.
        QTest::newRow("negative half away from zero") << -2.5 << "0" << "-3";
        QTest::newRow("thousands") << 1234567.891 << "#,##0.00" << "1,234,567.89";
        // A comma in front of the zero switches grouping on even without any # placeholders; the
        // currency sign is copied as text.
        QTest::newRow("leading comma groups too") << 1234.5 << "¥,0.00" << "¥1,234.50";
        QTest::newRow("label alone") << 12.0 << "合计" << "合计";
        QTest::newRow("quoted label and number") << 5.0 << "\"合计:\"0.00" << "合计:5.00";
        QTest::newRow("suffix text") << 3.0 << "0.00元" << "3.00元";
        QTest::newRow("optional digits") << 1.23456 << "0.###" << "1.235";
        QTest::newRow("optional digits trim zeros") << 1.5 << "0.###" << "1.5";
        // With # in front of the point a zero integer part is left out altogether.
        QTest::newRow("no integer digit") << 0.5 << "#.##" << ".5";
        // The sum is 0.30000000000000004 as a double. Rounding to ten decimals removes the tail,
        // and the optional zeros are then trimmed away.
        QTest::newRow("ten optional decimals") << 0.1 + 0.2 << "#.##########" << ".3";
        // The second section formats the absolute value and brings its own sign, here the
        // brackets, so no minus is added.
        QTest::newRow("negative section") << -3.0 << "0.00;(0.00)" << "(3.00)";
        QTest::newRow("zero section") << 0.0 << "0.00;-0.00;零" << "零";
        // The sign is decided after rounding: -0.004 becomes 0.00 and loses its minus.
        QTest::newRow("rounds to zero has no minus") << -0.004 << "0.00" << "0.00";
        // 12345 is 1.2345 times ten to the fourth; the mantissa is cut to two decimals and the
        // exponent padded to two digits with its plus sign.
        QTest::newRow("scientific") << 12345.0 << "0.00E+00" << "1.23E+04";
        QTest::newRow("scientific small") << 0.00012 << "0.0E-0" << "1.2E-4";
        QTest::newRow("empty format is the general form") << 2.5 << "" << "2.5";
        // Rounding 9.996 carries through both decimals into the integer part, which gains a digit.
        QTest::newRow("carry into a new digit") << 9.996 << "0.00" << "10.00";
    }
    void numberFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(FormatNumberText(value, format), text);
    }

    // The list order and the order member disagree on purpose: the header must follow the member,
    // giving code (1), name (2), amt (3), while kind (0) is hidden and takes no section.
    void columnsInOrderWithCaptionsWidthsAndHidden()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.setTable(&t);
        QList<GridColumn> cols = {Col("amt", "金额", 95), Col("code", "编号", 61),
                                  Col("name", "名称", 130), Col("kind", "类别", 77)};
        cols[0].order = 3;
        cols[1].order = 1;
        cols[2].order = 2;
        cols[3].order = 0;
        cols[3].visible = false;
        grid.setColumns(cols);
        QCOMPARE(HeaderTexts(grid), QStringList({"编号", "名称", "金额"}));
        QCOMPARE(grid.shownFields(), QStringList({"code", "name", "amt"}));
        // Sections count the shown columns only: 0 is code with 61, and 2 is amt with 95.
        QCOMPARE(grid.header()->sectionSize(0), 61);
        QCOMPARE(grid.header()->sectionSize(2), 95);
        QCOMPARE(grid.header()->defaultAlignment() & Qt::AlignHCenter, Qt::AlignHCenter);

        // Widths hold when the worker's rows arrive, and a hidden column can be shown.
        MemTable filled;
        FillSample(filled, 5);
        // The whole content is replaced in one step, as when rows loaded elsewhere are handed
        // over; the moved-from table is not used again.
        t.assign(std::move(filled));
        QCOMPARE(grid.dataRowCount(), 5);
        QCOMPARE(grid.header()->sectionSize(1), 130);
        // The lookup ignores letter case. It yields a column to copy from, and the change takes
        // effect only through updateColumn.
        GridColumn kind = *grid.column("KIND");
        kind.visible = true;
        QVERIFY(grid.updateColumn(kind));
        // Once shown, kind goes to the front by its order 0, and its width of 77 has survived
        // being hidden.
        QCOMPARE(grid.shownFields(), QStringList({"kind", "code", "name", "amt"}));
        QCOMPARE(grid.columnWidth("kind"), 77);
    }

    void cellTexts_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << 0 << "name" << "张三";
        // Row 11 holds 12 * 10.5 = 126, shown with the two decimals of the format.
        QTest::newRow("currency with its format") << 11 << "amt" << "126.00";
        // Row 1 has state 1; the item's description is shown in place of the number.
        QTest::newRow("image combo shows the description") << 1 << "billstate" << "已审核";
        QTest::newRow("date") << 2 << "billdate" << "2024-01-03";
        QTest::newRow("check box has no text") << 1 << "paid" << "";
        QTest::newRow("calculator keeps the general form") << 3 << "qty" << "4";
    }
    void cellTexts()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, text);
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.setTable(&t);
        grid.setColumns(SampleColumns());
        const QModelIndex index =
            grid.gridModel()->indexOfSourceRow(row, grid.gridModel()->columnOfField(field));
        QCOMPARE(index.data().toString(), text);
    }

    // Covers what a cell offers besides text. The amount is written before the grid exists, so the
    // grid must read it from the table when it is attached.
    void cellDecorationsAndChecks()
    {
        MemTable t;
        FillSample(t);
        t.moveTo(2);
        t.edit();
        t.setValue("amt", 1234.5);
        t.post();
        GridView grid;
        grid.setTable(&t);
        QList<GridColumn> cols = SampleColumns();
        cols[5].displayFormat.clear();   // decimals alone
        grid.setColumns(cols);
        GridModel *m = grid.gridModel();
        // The decimals alone give 1234.50; the thousands comma came from the format that was
        // cleared.
        QCOMPARE(m->indexOfSourceRow(2, 5).data().toString(), "1234.50");
        QCOMPARE(m->indexOfSourceRow(2, 5).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
                 int(Qt::AlignRight));
        QCOMPARE(m->indexOfSourceRow(1, 6).data(Qt::DecorationRole).typeId(), int(QMetaType::QImage));
        // Odd rows are paid, so row 1 is checked and row 2 is not.
        QCOMPARE(m->indexOfSourceRow(1, 7).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m->indexOfSourceRow(2, 7).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // A state without an item shows nothing.
        t.moveTo(0);
        t.edit();
        // No item has the value 7. The cell must show neither the bare number nor some other
        // state's picture.
        t.setValue("billstate", 7);
        t.post();
        QCOMPARE(m->indexOfSourceRow(0, 6).data().toString(), QString());
        QVERIFY(m->indexOfSourceRow(0, 6).data(Qt::DecorationRole).isNull());
    }

    // With twelve rows the quantities 1 to 12 add up to 78. That gives 78 * 10.5 = 819 for the
    // amounts, 78 / 12 = 6.5 for the average and 12 * 10.5 = 126 for the maximum.
    void footerSummaries_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("text");
        const int sum = int(GridSummaryKind::Sum), count = int(GridSummaryKind::Count);
        const int avg = int(GridSummaryKind::Average), mx = int(GridSummaryKind::Maximum);
        const int mn = int(GridSummaryKind::Minimum), none = int(GridSummaryKind::None);
        QTest::newRow("sum of amounts") << sum << "amt" << "#,##0.00" << 12 << "819.00";
        // An empty summary format falls back to the column's display format, hence the two
        // decimals.
        QTest::newRow("sum without format takes the column's") << sum << "amt" << "" << 12 << "819.00";
        QTest::newRow("count") << count << "qty" << "" << 12 << "12";
        QTest::newRow("count labelled") << count << "code" << "合计" << 12 << "合计";
        QTest::newRow("average") << avg << "qty" << "0.00" << 12 << "6.50";
        QTest::newRow("maximum") << mx << "amt" << "0.0" << 12 << "126.0";
        QTest::newRow("minimum") << mn << "qty" << "" << 12 << "1";
        QTest::newRow("maximum of dates") << mx << "billdate" << "" << 12 << "2024-01-12";
        QTest::newRow("none") << none << "amt" << "0.00" << 12 << "";
        // Without rows a sum is still a number, zero, whereas an average has nothing to divide by
        // and stays empty.
        QTest::newRow("sum of no rows") << sum << "amt" << "0.00" << 0 << "0.00";
        QTest::newRow("average of no rows is empty") << avg << "amt" << "0.00" << 0 << "";
        QTest::newRow("label of no rows") << count << "code" << "合计" << 0 << "合计";
    }
    void footerSummaries()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, format);
        QFETCH(int, rows);
        QFETCH(QString, text);
        MemTable t;
        FillSample(t, rows);
        GridView grid;
        grid.setTable(&t);
        QList<GridColumn> cols = SampleColumns();
        for (GridColumn &c : cols) {
            // The sample's own summaries are cleared, so the text can only come from the summary
            // under test.
            c.footerSummary = {};
            if (c.field == field)
                c.footerSummary = GridSummary::of(GridSummaryKind(kind), format);
        }
        grid.setColumns(cols);
        QCOMPARE(grid.footerText(field), text);
    }

    // Follows the footer through a cell edit, an append and a delete. The amounts run 819 - 10.5 +
    // 1000.5 = 1809, then + 1 = 1810, then - 1000.5 = 809.5.
    void footerFollowsEditsAndRows()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.setTable(&t);
        grid.setColumns(SampleColumns());
        grid.setFooterVisible(true);
        QCOMPARE(grid.footerText("amt"), "819.00");
        // The spies start after the set-up, so resets caused by attaching the table and the
        // columns are not counted.
        QSignalSpy resets(grid.gridModel(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(grid.gridModel(), &QAbstractItemModel::rowsInserted);

        QModelIndex amt = grid.gridModel()->indexOfSourceRow(0, 5);
        // Writing through the model goes on into the table, so no separate post is needed here.
        QVERIFY(grid.gridModel()->setData(amt, 1000.5));
        QCOMPARE(t.valueAt(0, "amt").toDouble(), 1000.5);
        QCOMPARE(grid.footerText("amt"), "1,809.00");

        t.append();
        t.setValue("amt", 1);
        t.post();
        // Append, set and post together announce a single inserted row.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(grid.dataRowCount(), 13);
        QCOMPARE(grid.footerText("amt"), "1,810.00");
        // A delete acts on the cursor's row, so the cursor has to be put on row 0 first.
        t.moveTo(0);
        t.deleteRecord();
        QCOMPARE(grid.dataRowCount(), 12);
        QCOMPARE(grid.footerText("amt"), "809.50");
        QCOMPARE(resets.count(), 0);   // appends and deletes keep the view's state
    }

    // Rows the filter leaves out count in no footer or group summary, also after an edit makes
    // a row one of them; the rows themselves still show.
    void summaryRowFilterLeavesRowsOut()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.setTable(&t);
        QList<GridColumn> cols = SampleColumns();
        // The footers of the sample are dropped so that the two set below stand alone: a count on
        // qty and a sum on amt.
        for (GridColumn &c : cols)
            c.footerSummary = {};
        cols[4].footerSummary = GridSummary::of(GridSummaryKind::Count);
        cols[5].footerSummary = GridSummary::of(GridSummaryKind::Sum, "0.00");
        cols[5].groupSummary = GridSummary::of(GridSummaryKind::Sum, "0.00");
        grid.setColumns(cols);
        QCOMPARE(grid.footerText("qty"), "12");
        // Void lines (billstate 2: every third, qty 3, 6, 9, 12) do not count.
        grid.setSummaryRowFilter([](const MemTable &table, int row) { return table.valueAt(row, "billstate").toInt() != 2; });
        QCOMPARE(grid.dataRowCount(), 12);
        // Four of the twelve rows are void, leaving 8. Their quantities add up to 30, so the sum
        // drops by 315, from 819 to 504.
        QCOMPARE(grid.footerText("qty"), "8");
        QCOMPARE(grid.footerText("amt"), "504.00");

        // Turning row 0 void takes one more row and its 10.5 out of the totals: 7 rows and 493.50.
        // The post alone must bring this about, without the filter being set again.
        QVERIFY(t.moveTo(0));
        QVERIFY(t.edit());
        t.setValue("billstate", 2);
        QVERIFY(t.post());
        QCOMPARE(grid.footerText("qty"), "7");
        QCOMPARE(grid.footerText("amt"), "493.50");

        // Grouped by kind: 丙 holds the void lines only.
        grid.setColumnGroupIndex("kind", 0);
        GridModel *m = grid.gridModel();
        QCOMPARE(m->index(0, 0).data(GridModel::GroupValueRole).toString(), "丙");
        // Kind and state both cycle by three, so the rows of 丙 are exactly those with state 2 from
        // the start, and the sum of that group is zero.
        QCOMPARE(m->groupSummaryValue(m->index(0, 0), 5).toDouble(), 0.0);
        double groups = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            groups += m->groupSummaryValue(m->index(r, 0), 5).toDouble();
        // The groups together must give the footer's figure, so the filter applies alike to both
        // kinds of summary.
        QCOMPARE(groups, 493.5);

        // An empty function takes the filter away, and all twelve rows count again.
        grid.setSummaryRowFilter({});
        QCOMPARE(grid.footerText("qty"), "12");
    }

    void footerScrollsWithTheColumns()
    {
        // The footer row is a row high and its cells move with the columns.
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.resize(900, 400);
        grid.setTable(&t);
        grid.setColumns(SampleColumns());
        grid.setFooterVisible(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QWidget *footer = grid.findChild<QWidget *>("footer");
        QVERIFY(footer && footer->isVisible());
        QVERIFY(footer->height() >= grid.treeView()->visualRect(grid.gridModel()->index(0, 0)).height());
        // Scrolling horizontally moves the footer cells with the columns.
        const QImage before = footer->grab().toImage();
        grid.treeView()->horizontalScrollBar()->setValue(0);
        // Narrowing to 300 makes the columns overflow. The events must run before the scroll bar
        // is moved, because it clamps a value to its range, and that range grows only with the new
        // layout.
        grid.resize(300, 400);
        QCoreApplication::processEvents();
        grid.treeView()->horizontalScrollBar()->setValue(200);
        QCoreApplication::processEvents();
        QVERIFY(footer->grab().toImage() != before);
    }

    // Walks the whole tree of two group levels. A kind holds its months followed by a footer row;
    // a month holds its data rows followed by a footer row. Subtotals must add up from month to
    // kind to grid footer, and each data row must turn up in the group it belongs to.
    void twoLevelGroupingSubtotalsAddUpToFooter()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.setTable(&t);
        QList<GridColumn> cols = SampleColumns();
        cols[0].groupSummary = GridSummary::of(GridSummaryKind::Count, "小计");
        cols[5].groupSummary = GridSummary::of(GridSummaryKind::Sum, "0.00");
        // A summary placed in the group appears inside the text of the group's own row, while the
        // other two go to the footer row below its children.
        cols[4].groupSummary = GridSummary::of(GridSummaryKind::Sum, "0", GridSummaryPosition::Group);
        cols[2].groupIndex = 0;   // kind
        cols[3].groupIndex = 1;   // month
        grid.setColumns(cols);
        GridModel *m = grid.gridModel();
        QCOMPARE(grid.groupFields(), QStringList({"kind", "month"}));
        QCOMPARE(grid.dataRowCount(), 12);
        // Groups in the Chinese collation: 丙 (bing), 甲 (jia), 乙 (yi).
        QCOMPARE(m->rowCount(), 3);
        QStringList top;
        for (int r = 0; r < 3; ++r)
            top << m->index(r, 0).data(GridModel::GroupValueRole).toString();
        // The kinds sort by collation and not by the order in which the table first brings them.
        QCOMPARE(top, QStringList({"丙", "甲", "乙"}));
        QVERIFY(m->index(0, 0).data().toString().startsWith("类别 : 丙"));
        QVERIFY(m->index(0, 0).data().toString().contains("(30)"));   // 3 + 6 + 9 + 12 quantities

        double outer = 0;
        int counted = 0;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex g = m->index(r, 0);
            const int children = m->rowCount(g);
            QCOMPARE(children, 3);   // two months and the group footer
            const QModelIndex footer = m->index(children - 1, 0, g);
            QCOMPARE(footer.data(GridModel::RowKindRole).toInt(), int(GridModel::GroupFooterRow));
            QCOMPARE(footer.data().toString(), "小计");
            // The raw sum is read through its own role and compared with the formatted text, which
            // must carry two decimals. For 丙 it is 30 * 10.5 = 315.
            const double groupSum = m->index(children - 1, 5, g).data(GridModel::SummaryValueRole).toDouble();
            QCOMPARE(m->index(children - 1, 5, g).data().toString(), QString::number(groupSum, 'f', 2));
            double inner = 0;
            // The last child is the group's footer row, so the loop stops one short of it.
            for (int k = 0; k < children - 1; ++k) {
                const QModelIndex month = m->index(k, 0, g);
                QCOMPARE(month.data(GridModel::RowKindRole).toInt(), int(GridModel::GroupRow));
                const int rows = m->rowCount(month);
                // A month has two data rows and its footer, so the footer is the last of three
                // children.
                const QModelIndex subFooter = m->index(rows - 1, 5, month);
                inner += subFooter.data(GridModel::SummaryValueRole).toDouble();
                for (int d = 0; d < rows - 1; ++d) {
                    const int src = m->index(d, 0, month).data(GridModel::SourceRowRole).toInt();
                    QCOMPARE(t.valueAt(src, "kind").toString(), top.at(r));
                    QCOMPARE(t.valueAt(src, "month").toString(), month.data(GridModel::GroupValueRole).toString());
                    ++counted;
                }
                QCOMPARE(m->index(rows - 1, 0, month).data().toString(), "小计");
            }
            // For 丙 the months give 94.5 (3 + 6) and 220.5 (9 + 12), together 315.
            QCOMPARE(inner, groupSum);
            outer += groupSum;
        }
        QCOMPARE(counted, 12);
        // The groups 315, 231 and 273 add up to the footer's 819.
        QCOMPARE(outer, grid.footerValue("amt").toDouble());
        QCOMPARE(grid.footerText("code"), "合计");

        // Positions run down the view; groups open after loading, close and open on demand.
        QCOMPARE(m->index(0, 0, m->index(0, 0, m->index(0, 0))).data(GridModel::DataPositionRole).toInt(), 0);
        QVERIFY(grid.treeView()->isExpanded(m->index(1, 0)));
        // Closing must reach the inner level too, not just hide it below a closed parent; opening
        // is checked at both depths in the same way.
        grid.collapseAllGroups();
        QVERIFY(!grid.treeView()->isExpanded(m->index(1, 0)));
        QVERIFY(!grid.treeView()->isExpanded(m->index(0, 0, m->index(1, 0))));
        grid.expandAllGroups();
        QVERIFY(grid.treeView()->isExpanded(m->index(0, 0, m->index(1, 0))));

        // A group field the grid does not show gives no level.
        grid.setColumnGroupIndex("month", -1);
        GridColumn hidden = *grid.column("kind");
        hidden.visible = false;
        grid.updateColumn(hidden);
        // The hidden column still has its group index, yet it forms no level, so the model is flat
        // with twelve top rows.
        QVERIFY(!grid.isGrouped());
        QCOMPARE(m->rowCount(), 12);
    }

    // A group of an image column shows its value's image beside the text; other groups none.
    void imageColumnGroupShowsItsImage()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.resize(600, 300);
        grid.setTable(&t);
        QList<GridColumn> cols = SampleColumns();
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        // Only state 1 gets a red picture; the others stay green, so red pixels identify that
        // group.
        cols[6].images[1] = red;
        cols[6].groupIndex = 0;   // billstate
        cols[2].groupIndex = 1;   // kind
        grid.setColumns(cols);
        GridModel *m = grid.gridModel();
        QCOMPARE(m->rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            const QModelIndex g = m->index(r, 0);
            const int state = g.data(GridModel::GroupValueRole).toInt();
            // Groups are matched by their value and not by position, so the check doesn't depend
            // on how the states are sorted.
            QCOMPARE(g.data(Qt::DecorationRole).value<QImage>(), cols[6].images.at(state));
            QVERIFY(g.data().toString().startsWith("状态 : " + cols[6].imageItems.at(state).description));
            QVERIFY(m->index(r, 1).data(Qt::DecorationRole).isNull());
            QVERIFY(m->index(0, 0, g).data(Qt::DecorationRole).isNull());   // a group of a text column
        }

        // Painted: with the groups closed only the audited group's row holds red.
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // With the groups closed no child row is painted, so a red pixel can only come from the
        // group rows themselves.
        grid.collapseAllGroups();
        QCoreApplication::processEvents();
        QTreeView *tree = grid.treeView();
        const QImage shot = tree->viewport()->grab().toImage();
        for (int r = 0; r < 3; ++r) {
            const QRect band = tree->visualRect(m->index(r, 0));
            bool hasRed = false;
            // Scans the row's band in the left 200 pixels, where the group's picture and text
            // begin, and stops at the first red pixel.
            for (int y = band.top(); y <= band.bottom() && !hasRed; ++y)
                for (int x = 0; x < qMin(shot.width(), 200) && !hasRed; ++x)
                    hasRed = shot.pixelColor(x, y) == QColor(Qt::red);
            QCOMPARE(hasRed, m->index(r, 0).data(GridModel::GroupValueRole).toInt() == 1);
        }
    }

    // Tick boxes and row selection are one state seen from two sides. Clicks on the indicator
    // toggle single rows, clicks in the grid follow the usual selection rules, and both are read
    // back through the same list.
    void ticksAreTheSelection()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.resize(900, 500);
        grid.setTable(&t);
        grid.setColumns(SampleColumns());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QWidget *indicator = grid.findChild<QWidget *>("indicator");
        QVERIFY(indicator);

        QCOMPARE(grid.headerCheckState(), Qt::Unchecked);
        // Clicking a row's tick box selects the row; a second box adds to the selection.
        QTest::mouseClick(indicator, Qt::LeftButton, {}, IndicatorPoint(grid, 3));
        // The result is in table order and not in the order of clicking: row 3 was ticked before
        // row 1, yet 1 comes first.
        QCOMPARE(grid.selectedSourceRows(), QList<int>({3}));
        QTest::mouseClick(indicator, Qt::LeftButton, {}, IndicatorPoint(grid, 1));
        QCOMPARE(grid.selectedSourceRows(), QList<int>({1, 3}));
        QCOMPARE(grid.headerCheckState(), Qt::PartiallyChecked);
        QTest::mouseClick(indicator, Qt::LeftButton, {}, IndicatorPoint(grid, 3));
        QCOMPARE(grid.selectedSourceRows(), QList<int>({1}));

        // Selecting a row in the grid ticks it (and only it).
        QTest::mouseClick(grid.treeView()->viewport(), Qt::LeftButton, {}, CellCentre(grid, 5, "name"));
        QCOMPARE(grid.selectedSourceRows(), QList<int>({5}));
        QVERIFY(grid.isSourceRowSelected(5));
        QVERIFY(!grid.isSourceRowSelected(1));
        QTest::mouseClick(grid.treeView()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          CellCentre(grid, 7, "name"));
        QCOMPARE(grid.selectedSourceRows(), QList<int>({5, 7}));

        // The header box ticks every row, then clears them.
        QTest::mouseClick(indicator, Qt::LeftButton, {}, QPoint(10, 5));
        QCOMPARE(grid.selectedRowCount(), 12);
        QCOMPARE(grid.headerCheckState(), Qt::Checked);
        QTest::mouseClick(indicator, Qt::LeftButton, {}, QPoint(10, 5));
        QCOMPARE(grid.selectedRowCount(), 0);
        QCOMPARE(grid.headerCheckState(), Qt::Unchecked);

        // Grouped: ticking all ticks the data rows, not the group or subtotal rows.
        grid.setColumnGroupIndex("kind", 0);
        grid.toggleAllRows();
        // The view now has group rows as well, so a count above 12 would mean that one of them was
        // ticked.
        QCOMPARE(grid.selectedRowCount(), 12);
        QCOMPARE(grid.selectedSourceRows().size(), 12);
        QCOMPARE(grid.headerCheckState(), Qt::Checked);
        grid.setSourceRowSelected(4, false);
        QCOMPARE(grid.selectedRowCount(), 11);
        QCOMPARE(grid.headerCheckState(), Qt::PartiallyChecked);
    }

    void indicatorNumbersFollowTheView()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.resize(700, 500);
        grid.setTable(&t);
        grid.setColumns(SampleColumns());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QList<GridIndicatorCell> cells;
        // The painter is handed a description of each cell as it is drawn. Here it just records
        // them.
        grid.setIndicatorPainter([&](QPainter &, const GridIndicatorCell &cell) {
            cells << cell;
            return false;
        });
        grid.sortByField("qty", Qt::DescendingOrder);
        // Source row 11 holds quantity 12, the largest, so the descending sort puts it at position
        // 0.
        grid.setSourceRowSelected(11, true);   // now the top row
        // Showing the grid may already have painted and recorded cells. They are dropped, and the
        // grab then paints the indicator once, at once.
        cells.clear();
        grid.findChild<QWidget *>("indicator")->grab();
        QVERIFY(cells.size() > 3);
        // The header comes first and the rows follow from the top, so entry 1 is position 0 and
        // entry 2 is position 1.
        QCOMPARE(cells.at(0).kind, GridIndicatorCell::Header);
        QCOMPARE(cells.at(1).kind, GridIndicatorCell::Row);
        QCOMPARE(cells.at(1).position, 0);
        QVERIFY(cells.at(1).selected);
        QVERIFY(cells.at(1).viewHasRecords);
        QCOMPARE(cells.at(2).position, 1);
        QVERIFY(!cells.at(2).selected);
    }

    void sortingByHeader()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.resize(900, 500);
        grid.setTable(&t);
        grid.setColumns(SampleColumns());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView *h = grid.header();
        auto clickHeader = [&](const QString &field) {
            const int c = grid.gridModel()->columnOfField(field);
            // Ten pixels into the section keeps clear of its edge, where a press would start a
            // resize instead of a sort.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(c) + 10, h->height() / 2));
        };
        grid.setSourceRowSelected(2, true);   // 王五 stays ticked while rows move

        clickHeader("name");
        QCOMPARE(grid.sortField(), "name");
        // Names in the Chinese collation (pinyin, Han before Latin), letter case ignored.
        QStringList names;
        // Each name occurs twice and equal names stand together, so every second position gives
        // each name once.
        for (int p = 0; p < 6; ++p)
            names << t.valueAt(grid.sourceRowAt(2 * p), "name").toString();
        QCOMPARE(names, QStringList({"安娜", "李四", "王五", "张三", "bob", "Carl"}));
        // Equal names keep the table's order.
        QCOMPARE(grid.sourceRowAt(0), 3);
        QCOMPARE(grid.sourceRowAt(1), 9);
        // The tick belongs to the table row, so it stays with row 2 wherever the sort has moved
        // it.
        QCOMPARE(grid.selectedSourceRows(), QList<int>({2}));
        QCOMPARE(grid.gridModel()->indexOfSourceRow(3, 0).data(GridModel::DataPositionRole).toInt(), 0);

        // The first click on a new column sorts it ascending and the second turns it round.
        clickHeader("qty");
        clickHeader("qty");
        QCOMPARE(grid.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(ViewOrder(grid).mid(0, 3), QList<int>({11, 10, 9}));   // 12, 11, 10 as numbers

        grid.clearSortOrder();
        QCOMPARE(ViewOrder(grid), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        // Section -1 is how a header view says that no sort arrow is shown.
        QCOMPARE(h->sortIndicatorSection(), -1);

        grid.setSortingEnabled(false);
        clickHeader("name");
        // The sort was cleared before, so the field stays empty only if the click was ignored.
        QVERIFY(grid.sortField().isEmpty());

        // A sort survives reloading the rows.
        grid.setSortingEnabled(true);
        grid.sortByField("amt", Qt::DescendingOrder);
        MemTable filled;
        FillSample(filled, 4);
        t.assign(std::move(filled));
        // The four new rows have amounts from 10.5 to 42, so the remembered descending sort shows
        // them from last to first.
        QCOMPARE(ViewOrder(grid), QList<int>({3, 2, 1, 0}));
    }

    // Table cursor and grid focus drive each other: the first move starts at the table, the second
    // at the grid.
    void focusFollowsTheTableCursor()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.setTable(&t);
        grid.setColumns(SampleColumns());
        QSignalSpy moved(&grid, &GridView::focusedRowChanged);
        t.moveTo(4);
        QCOMPARE(grid.focusedSourceRow(), 4);
        grid.setFocusedSourceRow(7);
        QCOMPARE(t.currentRow(), 7);
        QVERIFY(moved.count() >= 2);
        QCOMPARE(grid.selectedRowCount(), 0);   // moving the focus ticks nothing

        grid.sortByField("qty", Qt::DescendingOrder);
        grid.focusFirstRow();
        QCOMPARE(t.currentRow(), 11);
        // Unlike a plain focus move, focusFirstRow also ticks the row it goes to, the top one in
        // the view: row 11 under the descending sort.
        QCOMPARE(grid.selectedSourceRows(), QList<int>({11}));
    }

    // Controls off and on again: the ticks stay unless rows came or went.
    void ticksOutliveControlsOffUnlessRowsMove()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.setTable(&t);
        grid.setColumns(SampleColumns());
        grid.setSourceRowSelected(2, true);
        grid.setSourceRowSelected(9, true);
        // Watching starts after the ticks are set. A reset is what would lose them, so its count
        // tells which path the grid took when the controls came back on.
        QSignalSpy resets(grid.gridModel(), &QAbstractItemModel::modelReset);

        // Reading and cursor moves only.
        t.disableControls();
        QCOMPARE(t.findRow({"code"}, {"D05"}), 5);
        // The lower-case key finds D07 and leaves the cursor on row 7, which the grid takes over
        // once the controls are on.
        QVERIFY(t.locate("code", "d07", MemTable::CaseInsensitive));
        t.enableControls();
        QCOMPARE(grid.selectedSourceRows(), QList<int>({2, 9}));
        QCOMPARE(grid.focusedSourceRow(), 7); // the grid follows the cursor once at the end

        // Values changed in place: shown, ticks kept, footer summed anew.
        t.disableControls();
        // Rows 2 and 4 held quantities 3 and 5. Their amounts become 0, so the footer must drop to
        // 10.5 * 70 = 735, and the cursor ends on row 4.
        for (int r : {2, 4}) {
            QVERIFY(t.moveTo(r) && t.edit());
            QVERIFY(t.setValue("qty", 100) && t.setValue("amt", 0) && t.post());
        }
        t.enableControls();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(grid.selectedSourceRows(), QList<int>({2, 9}));
        QCOMPARE(grid.focusedSourceRow(), 4);
        QCOMPARE(grid.gridModel()->index(2, grid.gridModel()->columnOfField("qty")).data().toString(),
                 QStringLiteral("100"));
        QCOMPARE(grid.footerValue("amt").toDouble(), 10.5 * (78 - 3 - 5));

        // A row came: one reset, and the old ticks no longer name the same rows.
        t.disableControls();
        QVERIFY(t.insert());
        QVERIFY(t.setValue("code", "N1") && t.post());
        t.enableControls();
        // With the controls off the grid cannot follow the insert row by row as it otherwise does,
        // so it reloads once at the end.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(grid.dataRowCount(), 13);
        QCOMPARE(grid.selectedRowCount(), 0);
    }

    // Checks read-only at two levels, a single column and the whole grid, each both through the
    // model and through the user's way in.
    void editingCellsAndReadOnly()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.resize(900, 500);
        grid.setTable(&t);
        QList<GridColumn> cols = SampleColumns();
        cols[1].readOnly = true;   // name
        grid.setColumns(cols);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        GridModel *m = grid.gridModel();
        QVERIFY(!(m->flags(m->indexOfSourceRow(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(m->flags(m->indexOfSourceRow(0, 0)) & Qt::ItemIsEditable);

        // A typed text reaches the table when the editor closes.
        QVERIFY(grid.editCell(2, "code"));
        // An opened cell editor takes the keyboard focus, which is how the test gets hold of it.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText("X99");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(t.valueAt(2, "code").toString(), "X99");   // the delegate commits queued
        // The column is read-only, so no editor opens even though the grid itself may be edited.
        QVERIFY(!grid.editCell(2, "name"));

        // A click on a check box flips it.
        QTest::mouseClick(grid.treeView()->viewport(), Qt::LeftButton, {}, CellCentre(grid, 0, "paid"));
        // Row 0 starts unpaid, and one click writes the flipped value straight into the table
        // without an editor.
        QCOMPARE(t.valueAt(0, "paid").toBool(), true);

        // A read-only grid refuses edits, check boxes included.
        grid.setEditable(false);
        QVERIFY(!(m->flags(m->indexOfSourceRow(0, 0)) & Qt::ItemIsEditable));
        // Hiding the editable flag is not enough: setData itself must refuse, since code can call
        // it directly.
        QVERIFY(!m->setData(m->indexOfSourceRow(0, 0), "Y"));
        QTest::mouseClick(grid.treeView()->viewport(), Qt::LeftButton, {}, CellCentre(grid, 0, "paid"));
        // Still true from the click above, so the second click changed nothing.
        QCOMPARE(t.valueAt(0, "paid").toBool(), true);
        QCOMPARE(t.valueAt(0, "code").toString(), "D00");
    }

    // A narrow indicator with tick boxes: the boxes get room of their own, so the header's
    // "序号" and a two-digit row number fit beside them with a gap.
    void indicatorHoldsItsTextBesideTheBoxes()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.resize(600, 500);
        grid.setTable(&t);
        grid.setColumns(SampleColumns());
        grid.setIndicatorWidth(35);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QWidget *indicator = grid.findChild<QWidget *>("indicator");
        // The box width comes from the style in use, and the texts are measured in the fonts of
        // header and tree, so the check holds for other styles and fonts too.
        const int box = grid.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &grid);
        const int header = QFontMetrics(grid.header()->font()).horizontalAdvance(QStringLiteral("序号"));
        const int digits = QFontMetrics(grid.treeView()->font()).horizontalAdvance(QStringLiteral("12"));
        // The widget grows beyond the requested 35, while indicatorWidth() further down still
        // reports the 35 that was asked for.
        QVERIFY(indicator->width() >= 35 + box);
        QVERIFY(indicator->width() - box - 6 >= header + 4);
        QVERIFY(indicator->width() - box - 6 >= digits + 8);
        QCOMPARE(grid.indicatorWidth(), 35);
        // Without boxes the column is the width asked for, or what its header needs.
        grid.setRowCheckBoxesVisible(false);
        QCOMPARE(indicator->width(), std::max(35, header + 8));
    }

    // Enter in a cell editor of a grid that moves on: one commit, one move, the value in its
    // own cell, also once the queued close and the old editor's focus-out have run; what is
    // typed next goes to the next cell.
    void enterCommitsOnceAndMovesOnce()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.resize(900, 500);
        grid.setTable(&t);
        grid.setColumns(SampleColumns());
        grid.setEnterMovesToNextCell(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        // Names the current cell by its field, so the checks read as field names instead of column
        // numbers.
        const auto currentField = [&grid] {
            return grid.gridModel()->column(grid.treeView()->currentIndex().column()).field;
        };

        QVERIFY(grid.editCell(1, "code"));
        QTest::keyClicks(QApplication::focusWidget(), "CQ");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // Events handled in the first pass can post further ones, so a second pass runs before the
        // result is read. A late second commit or move would show up here.
        QCoreApplication::processEvents();
        QCOMPARE(t.valueAt(1, "code").toString(), QStringLiteral("CQ"));
        QCOMPARE(currentField(), QStringLiteral("name"));
        QCOMPARE(grid.focusedSourceRow(), 1);

        // The tree has the focus at this point, so the key goes to the current cell and opens its
        // editor with that character as its text.
        QTest::keyClicks(QApplication::focusWidget(), "9");
        QVERIFY(QApplication::focusWidget() != grid.treeView());   // the name's editor
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(t.valueAt(1, "name").toString(), QStringLiteral("9"));
        QCOMPARE(t.valueAt(1, "code").toString(), QStringLiteral("CQ"));
        // A doubled Enter would have gone one cell too far, or written the 9 into this one; 乙 is
        // what the sample gave row 1.
        QCOMPARE(t.valueAt(1, "kind").toString(), QStringLiteral("乙"));
        QCOMPARE(currentField(), QStringLiteral("kind"));

        // Tab hands over the same way.
        QTest::keyClicks(QApplication::focusWidget(), "Z");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(t.valueAt(1, "kind").toString(), QStringLiteral("Z"));
        QCOMPARE(currentField(), QStringLiteral("month"));
        // Tab moved on without opening an editor, so the focus is back on the tree and the next
        // key would start a new edit.
        QCOMPARE(QApplication::focusWidget(), grid.treeView());
    }

    // A value typed into a cell and refused: the operator is told at the Enter that leaves the
    // cell, in the column's caption, the value, and the kind of value the field wants; a
    // check's own words as they are; any other failure of the line by the caption. The table
    // keeps what it had, the cell stays open with the typed text selected, and a command's
    // commit then hears the same refusal; after Esc nothing is left to tell.
    void refusedCellsAreToldByTheirCaption_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        // A lone minus sign is the beginning of a number but no number yet.
        QTest::newRow("integer") << "qty" << "-" << u"数量：“-”不是有效的数字"_s;
        QTest::newRow("currency") << "amt" << "12a" << u"金额：“12a”不是有效的数字"_s;
        QTest::newRow("date") << "billdate" << "2024-13-45" << u"开单日期：“2024-13-45”不是有效的日期"_s;
        // The numbers 13 and 14 convert well and are refused only by the check before posting. The
        // sample's quantities end at 12, so no line trips it by itself.
        QTest::newRow("a check's words") << "qty" << "13" << u"数量不能是13！"_s;
        QTest::newRow("a failure of the check") << "qty" << "14" << u"数量：当前行未能保存！"_s;
    }
    void refusedCellsAreToldByTheirCaption()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        MemTable t;
        FillSample(t);
        // An Abort carries words meant for the operator, and they are shown unchanged. Any other
        // exception is replaced by a general sentence with the column's caption, and its own text
        // is not shown.
        t.setBeforePost([](MemTable &table) {
            if (table.asInt("qty") == 13)
                throw MemTable::Abort(u"数量不能是13！"_s);
            if (table.asInt("qty") == 14)
                throw std::runtime_error("hook failed");
        });
        GridView grid;
        grid.resize(700, 400);
        grid.setTable(&t);
        // Plain text editors, so that any text reaches the table.
        grid.setColumns({Col("code", "编号"), Col("qty", "数量"), Col("amt", "金额"), Col("billdate", "开单日期")});
        grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        const QVariant before = t.valueAt(2, field);
        QVERIFY(grid.editCell(2, field));
        // Selecting everything first makes the typed text replace the old value instead of adding
        // to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QStringList infos;
        // Collects the messages in order, so being told twice would show as a second entry.
        Prompts::handlers().info = [&infos](QWidget *, const QString &text, const QString &) { infos << text; };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(infos, QStringList{told});
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor && grid.treeView()->isAncestorOf(editor));
        QCOMPARE(editor->selectedText(), typed);
        QCOMPARE(t.valueAt(2, field), before);
        // The editor is still open, but the table has already left its edit state and holds no
        // half-changed record.
        QVERIFY(!t.isEditing());

        QString error;
        // Here the refusal comes back through the error argument. It is not told a second time, as
        // the single entry in the list shows at the end.
        QVERIFY(!grid.commitEdit(&error));
        QCOMPARE(error, told);
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(editor->selectedText(), typed);
        QTest::keyClick(editor, Qt::Key_Escape);
        // With the typed text discarded there is nothing to commit, and that counts as success.
        QVERIFY(grid.commitEdit(&error));
        QCOMPARE(t.valueAt(2, field), before);
        QCoreApplication::processEvents();
        QCOMPARE(infos, QStringList{told});
        Prompts::resetHandlers();
    }

    // Enter in the last cell of a row: the first cell of the next row, once (closing the editor
    // on the way to another row is no second Enter).
    void enterFromTheLastCellGoesToTheNextRowOnce()
    {
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.resize(500, 400);
        grid.setTable(&t);
        grid.setColumns({Col("code", "编号"), Col("name", "名称")});
        grid.setEnterMovesToNextCell(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        QVERIFY(grid.editCell(3, "name"));
        QTest::keyClicks(QApplication::focusWidget(), "N3");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(t.valueAt(3, "name").toString(), QStringLiteral("N3"));
        // One step goes from the last column of row 3 to the first of row 4. A second Enter would
        // have ended in column 1.
        QCOMPARE(grid.focusedSourceRow(), 4);
        QCOMPARE(grid.treeView()->currentIndex().column(), 0);
        // The next row's first cell must not receive the text typed into the row before.
        QCOMPARE(t.valueAt(4, "code").toString(), QStringLiteral("D04"));
    }

    // Fitted columns share the visible width in proportion, also after a resize; without the
    // option they keep their own widths.
    void columnsFittedToTheWidth()
    {
        MemTable t;
        FillSample(t, 2);
        GridView grid;
        grid.resize(500, 300);
        grid.setTable(&t);
        grid.setColumns({Col("code", "编号", 100), Col("name", "名称", 300)});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.columnWidth("name"), 300);
        grid.setColumnsFitToWidth(true);
        const int room = grid.treeView()->viewport()->width();
        // The widths 100 and 300 set the ratio. The share of code is rounded down and name takes
        // the rest, so no gap remains: a room of 498 gives 124 and 374.
        QCOMPARE(grid.columnWidth("code"), 100 * room / 400);
        QCOMPARE(grid.columnWidth("code") + grid.columnWidth("name"), room);
        grid.resize(900, 300);
        // The new widths follow the resize, perhaps some events later, so the check is retried.
        QTRY_COMPARE(grid.columnWidth("code") + grid.columnWidth("name"), grid.treeView()->viewport()->width());
        // The ratio stays 1 to 3; asking for more than twice leaves room for rounding.
        QVERIFY(grid.columnWidth("name") > 2 * grid.columnWidth("code"));
    }

    // Follows a popup cell from F4 to the next cell: the hook runs once with the right field and
    // row, the panel moves into the popup, and it returns to its window hidden.
    void popupCellRunsItsHookAndLendsThePanel()
    {
        MemTable t;
        FillSample(t);
        QWidget host;
        host.resize(900, 500);
        auto *grid = new GridView(&host);
        grid->setGeometry(0, 0, 900, 400);
        auto *panel = new QLabel("picker", &host);
        panel->setObjectName("PL_TwoQuery");
        panel->resize(300, 200);
        panel->hide();
        grid->setTable(&t);
        QList<GridColumn> cols = SampleColumns();
        GridPopupRequest seen;
        int calls = 0;
        cols[1].kind = GridEditorKind::Popup;
        cols[1].popupPanel = panel;
        // The hook stores the request and counts its calls, so both a missing call and a doubled
        // one are noticed.
        cols[1].onPopup = [&](const GridPopupRequest &r) {
            seen = r;
            ++calls;
        };
        grid->setColumns(cols);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(grid->editCell(4, "name"));
        auto *edit = grid->treeView()->findChild<GridPopupEdit *>();
        QVERIFY(edit);
        QCOMPARE(edit->text(), "bob");
        // F4 goes to the line edit inside the popup editor, which is the part that gets the keys.
        QTest::keyClick(edit->lineEdit(), Qt::Key_F4);
        QCOMPARE(calls, 1);
        QCOMPARE(seen.field, "name");
        QCOMPARE(seen.sourceRow, 4);
        QCOMPARE(seen.view, grid);
        QVERIFY(grid->isPopupOpen());
        QVERIFY(panel->isVisible());
        // While the popup is open the panel has another parent. It has to be the host again after
        // closing, or the window would lose its panel.
        QVERIFY(panel->parentWidget() != &host);

        // The picker writes its pick into the row and hands the focus on.
        t.moveTo(4);
        t.edit();
        t.setValue("name", "picked");
        t.post();
        grid->closePopup();
        QTRY_VERIFY(!grid->isPopupOpen());
        QCOMPARE(panel->parentWidget(), &host);
        QVERIFY(panel->isHidden());
        // Moving on closes that editor. It must not commit, since its old text would overwrite the
        // pick. The move ends in column 2, kind, the neighbour of name.
        QVERIFY(grid->advanceFrom("name"));
        QCOMPARE(t.valueAt(4, "name").toString(), "picked");   // the untouched editor wrote nothing
        QCOMPARE(grid->treeView()->currentIndex().column(), 2);
    }

    // A row rewritten in place, as a list writes a document it re-read after an edit, shows its
    // new state at once: the model announces the row and the cell paints the new picture and
    // text, whether the value comes as a number or as text and inside a batch or not.
    void rewrittenRowRepaintsItsStateCell_data()
    {
        // The value is a QVariant so that an int, a text and a 64-bit integer can all be written.
        // Each must match the item with the number 1.
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<bool>("batched");
        QTest::newRow("number") << QVariant(1) << false;
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("number, controls off") << QVariant(qint64(1)) << true;
    }

    void rewrittenRowRepaintsItsStateCell()
    {
        QFETCH(QVariant, written);
        QFETCH(bool, batched);
        MemTable t;
        FillSample(t);
        GridView grid;
        grid.resize(900, 400);
        grid.setTable(&t);
        QList<GridColumn> cols = SampleColumns();
        GridColumn &state = cols[6];
        // The sample's three pictures are the same, so a change of state would not show in the
        // pixels. Three colours make it visible.
        state.images = {};
        for (const QColor colour : {QColor(Qt::darkYellow), QColor(Qt::darkGreen), QColor(Qt::gray)}) {
            QImage dot(12, 12, QImage::Format_ARGB32);
            dot.fill(colour);
            state.images << dot;
        }
        grid.setColumns(cols);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        GridModel *m = grid.gridModel();
        const int column = m->columnOfField("billstate");
        QWidget *viewport = grid.treeView()->viewport();
        // Paints just the state cell of one row into an image, so two cells can be compared pixel
        // by pixel.
        auto cell = [&](int sourceRow) {
            const QRect r = grid.treeView()->visualRect(m->indexOfSourceRow(sourceRow, column));
            return viewport->grab(r).toImage();
        };
        // Rows 1 and 3 share the row colour and are neither current nor ticked; 3 is pending.
        const QImage audited = cell(1);
        // The two cells must differ before the change, or the final comparison would prove
        // nothing.
        QVERIFY(cell(3) != audited);

        QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
        if (batched)
            t.disableControls();
        QVERIFY(t.moveTo(3) && t.edit());
        QVERIFY(t.setValue("billstate", written));
        QVERIFY(t.post());
        if (batched)
            t.enableControls();
        QVERIFY(t.moveTo(0));   // the focus off the row, so that it paints as row 1 does
        const QModelIndex index = m->indexOfSourceRow(3, column);
        // One announced range that covers the cell is enough. With the controls off, a wider range
        // than the single row is accepted too.
        QVERIFY(std::any_of(changed.cbegin(), changed.cend(), [&](const QList<QVariant> &args) {
            const QModelIndex from = args.at(0).toModelIndex(), to = args.at(1).toModelIndex();
            return from.row() <= index.row() && index.row() <= to.row() && from.column() <= column
                   && column <= to.column();
        }));
        QCOMPARE(index.data().toString(), "已审核");
        QCOMPARE(index.data(Qt::DecorationRole).value<QImage>(), state.images.at(1));
        // Row 3 now has the state of row 1, so the painted cells must be identical down to the
        // background.
        QCOMPARE(cell(3), audited);
    }

    void noDataTextShowsOnAnEmptyGrid()
    {
        MemTable t;
        FillSample(t, 0);
        GridView grid;
        grid.resize(500, 300);
        grid.setTable(&t);
        grid.setColumns(SampleColumns());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The grab paints the viewport at once, so the two pictures differ only by the text set
        // between them.
        const QImage blank = grid.treeView()->viewport()->grab().toImage();
        grid.setNoDataText("提示：当前没有可显示的数据！");
        const QImage withText = grid.treeView()->viewport()->grab().toImage();
        QVERIFY(blank != withText);
        MemTable filled;
        FillSample(filled, 1);
        // A row arriving while the text is set must still reach the grid.
        t.assign(std::move(filled));
        QCOMPARE(grid.dataRowCount(), 1);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
