// Appending rows from the keyboard: Down on the last row and moving on past the last cell
// append a posted row with its first cell open when the grid is told to; an appended row left
// untouched goes again; lists (the option off) keep their behaviour.
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"

#include <QApplication>
#include <QTest>
#include <QTreeView>

namespace {

void FillTwoRows(MemTable &t)
{
    t.addField("code", MemFieldType::Text);
    t.addField("qty", MemFieldType::Double);
    t.open();
    for (const char *code : {"A", "B"}) {
        t.append();
        t.setValue("code", QString::fromLatin1(code));
        t.setValue("qty", 1);
        t.post();
    }
    t.mergeChangeLog();
}

QList<GridColumn> Columns()
{
    GridColumn code;
    code.field = "code";
    code.caption = "编号";
    GridColumn qty;
    qty.field = "qty";
    qty.caption = "数量";
    qty.kind = GridEditorKind::Currency;
    return {code, qty};
}

bool EditorOpen(GridView &grid)
{
    QWidget *focused = QApplication::focusWidget();
    return focused && focused != grid.treeView() && grid.treeView()->isAncestorOf(focused);
}

} // namespace

class TestGridAppend : public QObject
{
    Q_OBJECT

private slots:
    void appendFromTheLastRow_data()
    {
        QTest::addColumn<bool>("appends");
        QTest::addColumn<int>("key");        // Qt::Key_Down, or Qt::Key_Return on the last cell
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("focusedAfter");
        QTest::newRow("on, Down") << true << int(Qt::Key_Down) << 3 << 2;
        QTest::newRow("on, Enter past the last cell") << true << int(Qt::Key_Return) << 3 << 2;
        QTest::newRow("off, Down") << false << int(Qt::Key_Down) << 2 << 1;
        QTest::newRow("off, Enter wraps to the first row") << false << int(Qt::Key_Return) << 2 << 0;
    }
    void appendFromTheLastRow()
    {
        QFETCH(bool, appends);
        QFETCH(int, key);
        QFETCH(int, rowsAfter);
        QFETCH(int, focusedAfter);
        MemTable table;
        FillTwoRows(table);
        GridView grid;
        grid.setTable(&table);
        grid.setColumns(Columns());
        grid.setSortingEnabled(false);
        grid.setEnterMovesToNextCell(true);
        grid.setAppendsRows(appends);
        QCOMPARE(GridView().appendsRows(), false);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.editCell(1, key == Qt::Key_Down ? "code" : "qty");
        grid.treeView()->setFocus();
        // The last row's cell focused, no editor open.
        QTest::keyClick(grid.treeView(), Qt::Key(key));
        QCOMPARE(table.recordCount(), rowsAfter);
        QTRY_COMPARE(grid.focusedSourceRow(), focusedAfter);
        if (appends) {
            // Posted at once, first cell open, and an insert in the change log.
            QVERIFY(!table.isEditing());
            QCOMPARE(grid.treeView()->currentIndex().column(), 0);
            QTRY_VERIFY(EditorOpen(grid));
            QCOMPARE(table.changeCount(), 1);
            // Down on the untouched new row adds no second one.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(table.recordCount(), 3);
        }
    }

    void untouchedRowGoesTouchedRowStays()
    {
        MemTable table;
        FillTwoRows(table);
        GridView grid;
        grid.setTable(&table);
        grid.setColumns(Columns());
        grid.setSortingEnabled(false);
        grid.setEnterMovesToNextCell(true);
        grid.setAppendsRows(true);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&grid));

        // Left untouched: the row goes and nothing is left to save.
        QVERIFY(grid.appendRow());
        QCOMPARE(table.recordCount(), 3);
        grid.setFocusedSourceRow(0);
        QTRY_COMPARE(table.recordCount(), 2);
        QCOMPARE(table.changeCount(), 0);
        QCOMPARE(grid.focusedSourceRow(), 0);

        // With a value typed it stays.
        QVERIFY(grid.appendRow());
        QTRY_VERIFY(EditorOpen(grid));
        QTest::keyClicks(QApplication::focusWidget(), "C");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(table.valueAt(2, "code").toString(), QStringLiteral("C"));
        grid.setFocusedSourceRow(0);
        QTest::qWait(0);
        QCOMPARE(table.recordCount(), 3);
        QCOMPARE(table.changeCount(), 1);

        // A read-only grid appends nothing.
        grid.setEditable(false);
        QVERIFY(!grid.appendRow());
        QCOMPARE(table.recordCount(), 3);
    }
};

QTEST_MAIN(TestGridAppend)
#include "tst_gridappend.moc"
