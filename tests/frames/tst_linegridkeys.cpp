// The sales-order editor's line grid by the keyboard: the current cell shows after the Enters
// that leave no editor open (a frame on the cell, the row highlighted), and F4 or Alt+Down
// there drop the cell's picker down.
#include "GridShots.h"
#include "SalesFixture.h"

#include "sales/SS_SaleInfo1.h"

#include <QTreeView>

namespace {

TFrm_SS_SaleInfo1 *OpenEditor()
{
    auto *editor = new TFrm_SS_SaleInfo1;
    editor->resize(1000, 600);
    editor->LoadBill();
    return ShowAndSettle(editor);
}

void AddLines(MemTable &t)
{
    for (const QString &code : {u"A1"_s, u"B2"_s, u"C3"_s}) {
        QVERIFY(t.append());
        t.setValue(u"tablecode"_s, code);
        t.setValue(u"qty"_s, 2);
        t.setValue(u"price"_s, 10);
        QVERIFY(t.post());
    }
}

// The first shown column with a drop-down panel that three cells lie before.
int PickerColumn(GridView *grid)
{
    const QStringList shown = grid->shownFields();
    for (int c = 3; c < shown.size(); ++c)
        if (const GridColumn *col = grid->column(shown.at(c)); col && col->popupPanel)
            return c;
    return -1;
}

} // namespace

class TestLineGridKeys : public QObject
{
    Q_OBJECT

private slots:
    void init() { LogInSeller(); }

    void currentCellShowsAndDropsItsPickerDown_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    }
    void currentCellShowsAndDropsItsPickerDown()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TestHome home;
        auto *e = OpenEditor();
        QVERIFY(e);
        AddLines(e->FDM_Detail1);
        GridView *grid = e->cxGDBTV_D1;
        const int picker = PickerColumn(grid);
        QVERIFY2(picker >= 3, qPrintable(grid->shownFields().join(u',')));
        const QString pickerField = grid->shownFields().at(picker);

        // Enter in the editor three cells before, then Enter twice with no editor open.
        QVERIFY(grid->editCell(2, grid->shownFields().at(picker - 3)));
        QTRY_VERIFY(CellEditorOpen(grid));
        for (int i = 0; i < 3; ++i)
            Press(Qt::Key_Return);
        QTRY_COMPARE(CurrentColumn(grid), picker);
        QCOMPARE(grid->focusedSourceRow(), 2);
        QCOMPARE(Focused(), static_cast<QWidget *>(grid->treeView()));

        const QImage shot = GrabRows(grid);
        const QRect cell = CellRect(grid, 2, picker);
        const QColor frame = LeftEdgeColour(shot, cell);
        // The frame is on the current cell, not on its neighbour or on the cell above.
        QVERIFY(frame != MainColour(shot, cell));
        QVERIFY(frame != LeftEdgeColour(shot, CellRect(grid, 2, picker - 1)));
        QVERIFY(frame != LeftEdgeColour(shot, CellRect(grid, 1, picker)));
        // The row is highlighted: it differs from the row of the same parity.
        QVERIFY(MainColour(shot, RowRect(grid, 2)) != MainColour(shot, RowRect(grid, 0)));
        const QString folder = qEnvironmentVariable("TERVOLA_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(grid->grab().save(folder + u"/line_grid_current_cell.png"_s));

        // Up keeps the column; the key opens that cell's drop-down, for that line.
        Press(Qt::Key_Up);
        QCOMPARE(grid->focusedSourceRow(), 1);
        QCOMPARE(CurrentColumn(grid), picker);
        QVERIFY(!CellEditorOpen(grid));
        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(grid->isPopupOpen());
        QVERIFY(grid->column(pickerField)->popupPanel->isVisible());
        QCOMPARE(grid->focusedSourceRow(), 1);
        QCOMPARE(CurrentColumn(grid), picker);
        QTRY_COMPARE(RunningWorkerCount(), 0);
        grid->closePopup();
        e->close();
    }
};

QTEST_MAIN(TestLineGridKeys)
#include "tst_linegridkeys.moc"
