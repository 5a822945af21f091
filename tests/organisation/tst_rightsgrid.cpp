/*
 * Drives the staff rights grid with simulated mouse and key events on a shown window and checks
 * the outcome in its model, or in grabbed pixels for the drawing. A test creates its TestHome
 * first, adds rows if it needs them, builds the grid, loads a staff id and waits for the workers
 * before it touches a cell. Cells are addressed as (column, row): columns 0 and 1 hold number and
 * module name, 2 to 11 the operations, and rows run from 1 to 36. Loading staff 0 gives a grid
 * without ticks, so the expected counts can be worked out from zero.
 */
#include "TestSupport.h"

#include "organisation/RightsCatalogue.h"
#include "organisation/RightsGrid.h"
#include "organisation/RightsGridModel.h"
#include "platform/ActivityIndicator.h"
#include "shared/Workers.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The part of the staff editor that hosts the grid: the grid and its activity indicator.
struct Host
{
    // Held by value and parent of the grid and the indicator, so both are freed with it and the
    // raw pointers below need no delete.
    QWidget window;
    TRightsGrid *grid = nullptr;
    TActivityIndicator *indicator = nullptr;

    Host()
    {
        auto *layout = new QVBoxLayout(&window);
        grid = new TRightsGrid(&window);
        layout->addWidget(grid);
        indicator = new TActivityIndicator(&window);
        indicator->setObjectName("AID_Right");
        indicator->setActive(false);
        window.resize(860, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // A test may end with the menu open, as keyboard() does. It is closed here because the window
    // and its children are destroyed only after this body, so the menu can still be found.
    ~Host()
    {
        PopupMenu()->close();
    }

    TRightsGridModel *model() const { return grid->Rights; }
    // Found by object name among the grid's descendants; a menu renamed or parented elsewhere
    // would give null.
    QMenu *PopupMenu() const { return grid->findChild<QMenu *>("PopupMenu1"); }

    // Returns after the workers have finished, so callers can read cells and send presses at once.
    // gridClosedDuringTheLoad() starts the load itself because it must not wait.
    void load(int staffId)
    {
        grid->StartStaffRightsLoad(staffId, indicator);
        QVERIFY(WaitForAllWorkers(10000));
    }

    // In viewport coordinates at the current scroll position, so the point is worked out anew for
    // each event and not kept.
    QPoint centre(int col, int row) const
    {
        return grid->visualRect(model()->IndexOf(col, row)).center();
    }

    // Events go to the viewport because a Qt item view receives its cell mouse events there, and
    // visualRect() uses the same coordinates.
    void press(Qt::MouseButton button, int col, int row)
    {
        QTest::mousePress(grid->viewport(), button, {}, centre(col, row));
        QTest::mouseRelease(grid->viewport(), button, {}, centre(col, row));
    }

    QString cell(int col, int row) const { return model()->Cells(col, row); }

    // Counts the operation cells only, so the result lies between 0 and 36 * 10 = 360.
    int ticks() const
    {
        int n = 0;
        for (int m = 1; m <= 36; ++m)
            for (int o = 2; o <= 11; ++o)
                n += cell(o, m) == RightMark ? 1 : 0;
        return n;
    }
};

// Gives staff 5 two stored rights, which layoutAndLoad() finds at (2,1) and (3,4). It needs a live
// TestHome and has to run before the load that should show them.
void addStaffWithRights()
{
    ExecData({"insert into aa_staff(staffid,tablecode,name,loginflag) values(5,'YG005','甲',1)",
              "insert into xt_authoritydetail(authoritydetailid,staffid,tablecode) values"
              "(11,5,'0100102'),(12,5,'0100403')"});
}

// Counts clearly red pixels, with both edges of the rectangle included. The limits leave out
// blended edge pixels: (255,0,0) counts, (255,128,128) does not. The rectangle is in widget
// coordinates, so it fits the image when one widget unit is one pixel.
int redPixels(const QImage &image, const QRect &rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
        }
    return n;
}

} // namespace

class TestRightsGrid : public QObject
{
    Q_OBJECT
private slots:
    void layoutAndLoad()
    {
        // Locals are destroyed in reverse order, so the home declared first outlives the host and
        // its grid.
        TestHome home;
        addStaffWithRights();
        Host host;
        TRightsGrid *grid = host.grid;
        QCOMPARE(grid->objectName(), QStringLiteral("StringGrid1"));
        QCOMPARE(grid->toolTip(), QStringLiteral("单击右键批量处理"));
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The operation columns come with the rights: 2 columns before the load, 12 after it.
        QCOMPARE(grid->model()->columnCount(), 2);

        host.load(5);
        QVERIFY(!host.indicator->isVisible());
        QVERIFY(!host.indicator->animate());
        QCOMPARE(grid->model()->columnCount(), 12);
        QCOMPARE(grid->model()->rowCount(), 36);
        QCOMPARE(grid->columnWidth(0), 25);
        QCOMPARE(grid->columnWidth(1), 160);
        for (int c = 2; c < 12; ++c)
            QCOMPARE(grid->columnWidth(c), 65);
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("浏览"));
        QCOMPARE(host.cell(2, 1), RightMark);
        QCOMPARE(host.cell(3, 4), RightMark);
        // Together with the two cells above, a count of 2 proves that no other cell was ticked.
        QCOMPARE(host.ticks(), 2);
    }

    void failedLoadHidesTheIndicator()
    {
        TestHome home;
        // Dropping the table makes the load fail while the rest of the home stays usable.
        ExecData({"drop table xt_authoritydetail"});
        Host host;
        host.load(5);
        QVERIFY(!host.indicator->isVisible());
        QVERIFY(!host.indicator->animate());
        // Numbers and module names only, and nothing to tick.
        QCOMPARE(host.grid->model()->columnCount(), 2);
        QCOMPARE(host.cell(1, 36), QStringLiteral("权限设置"));
        // Both ways to tick are tried, the press and the command for all rights. Without operation
        // columns neither may record a change, or a failed load could be taken for edited rights.
        host.press(Qt::LeftButton, 1, 3);
        host.model()->SetAllRights(RightMark);
        QVERIFY(!host.model()->CountRightsGridChanges());
    }

    void gridClosedDuringTheLoad()
    {
        TestHome home;
        addStaffWithRights();
        // On the heap so that it can be deleted while the load may still be running.
        auto *host = new Host;
        host->grid->StartStaffRightsLoad(5, host->indicator);
        delete host;
        // The wait comes after the delete so that a late result arrives within this test and
        // before the home goes. It must cope with both the grid and the indicator being gone.
        QVERIFY(WaitForAllWorkers(10000));
    }

    void leftPressTogglesThePressedCell()
    {
        TestHome home;
        addStaffWithRights();
        Host host;
        host.load(5);
        host.press(Qt::LeftButton, 5, 7);
        QCOMPARE(host.model()->SelectedCol, 5);
        QCOMPARE(host.model()->SelectedRow, 7);
        QCOMPARE(host.grid->currentIndex(), host.model()->IndexOf(5, 7));
        QCOMPARE(host.cell(5, 7), RightMark);
        // RightChanged is indexed by row and then column, the reverse of cell(col, row).
        QVERIFY(host.model()->RightChanged[7][5]);
        // A stored right pressed: cleared.
        host.press(Qt::LeftButton, 2, 1);
        QCOMPARE(host.cell(2, 1), QString());
        // Two stored rights, plus (5,7), minus (2,1), make 2 again.
        QCOMPARE(host.ticks(), 2);
        QVERIFY(!host.PopupMenu()->isVisible());
        // A double click (a press, then the double-click press) is two presses: the cell ends
        // as it was.
        host.press(Qt::LeftButton, 9, 30);
        QCOMPARE(host.cell(9, 30), RightMark);
        // The press before this ticked the cell; the double-click event has to toggle it once
        // more. A grid that ignored it would lose every second press of a fast clicker.
        QTest::mouseDClick(host.grid->viewport(), Qt::LeftButton, {}, host.centre(9, 30));
        QCOMPARE(host.cell(9, 30), QString());
    }

    // A right press acts on the cell already selected and not on the one under the mouse: (5,7) is
    // cleared, (8,20) stays empty, and the selection does not move.
    void rightPressTogglesTheSelectedCell()
    {
        TestHome home;
        Host host;
        host.load(0);
        host.press(Qt::LeftButton, 5, 7);
        QCOMPARE(host.cell(5, 7), RightMark);
        QTest::mousePress(host.grid->viewport(), Qt::RightButton, {}, host.centre(8, 20));
        QCOMPARE(host.cell(5, 7), QString());
        QCOMPARE(host.cell(8, 20), QString());
        QCOMPARE(host.model()->SelectedCol, 5);
        QCOMPARE(host.model()->SelectedRow, 7);
        QTRY_VERIFY(host.PopupMenu()->isVisible());
        QTest::keyClick(host.PopupMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!host.PopupMenu()->isVisible());
        // Ticked and cleared again, the cell is back at its loaded state, so nothing counts as
        // changed.
        QVERIFY(!host.model()->CountRightsGridChanges());
    }

    void fixedColumnsChangeNothing()
    {
        TestHome home;
        addStaffWithRights();
        Host host;
        host.load(5);
        host.press(Qt::LeftButton, 5, 7);   // selected and ticked
        // Row 1 is pressed because it holds a stored right at (2,1), so a toggle that slipped into
        // the operation cells would show up.
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
            for (int col : {0, 1}) {
                host.press(button, col, 1);
                // Closed after each press, since an open popup would take the next one.
                host.PopupMenu()->close();
                QCOMPARE(host.model()->SelectedCol, 5);
                QCOMPARE(host.model()->SelectedRow, 7);
                QCOMPARE(host.grid->currentIndex(), host.model()->IndexOf(5, 7));
            }
        // Nor does a press on the headings.
        QTest::mouseClick(host.grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(host.grid->columnViewportPosition(6) + 10, 5));
        // The two stored rights and the tick at (5,7).
        QCOMPARE(host.ticks(), 3);
        QCOMPARE(host.cell(5, 7), RightMark);
        QCOMPARE(host.cell(2, 1), RightMark);
        QCOMPARE(host.model()->SelectedCol, 5);
    }

    void menuCommands()
    {
        TestHome home;
        Host host;
        host.load(0);
        QMenu *menu = host.PopupMenu();
        QStringList captions;
        for (QAction *a : menu->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(captions, QStringList({"添加所有权限", "清除所有权限", "-", "添加本行所有权限",
                                        "清除本行所有权限", "-", "添加本列所有权限", "清除本列所有权限"}));

        // Chosen from the opened menu by the keyboard: the first command ticks everything.
        host.press(Qt::LeftButton, 5, 7);
        // This press first clears the ticked (5,7), as a right press toggles the selected cell;
        // the command then has to fill all 36 * 10 cells.
        QTest::mousePress(host.grid->viewport(), Qt::RightButton, {}, host.centre(5, 7));
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(host.ticks(), 360);

        struct Step {
            QAction *action;
            int ticks;
        };
        // The steps build on each other and on the selected cell (5,7), so their order matters.
        // From 360: clear all, 0; row 7, 10; column 5 adds 36 less the cell already ticked, 45;
        // clearing row 7 takes 10, 35; the 35 left are all in column 5, so clearing it gives 0.
        const QList<Step> steps = {
            {host.grid->N5, 0},     // 清除所有权限
            {host.grid->N7, 10},    // 添加本行所有权限: row 7
            {host.grid->N10, 45},   // 添加本列所有权限: column 5, row 7 already ticked
            {host.grid->N8, 35},    // 清除本行所有权限: row 7, its column-5 cell too
            {host.grid->N11, 0},    // 清除本列所有权限
            {host.grid->N4, 360},
        };
        for (const Step &s : steps) {
            s.action->trigger();
            QCOMPARE(host.ticks(), s.ticks);
        }
        QCOMPARE(host.cell(5, 7), RightMark);
        QVERIFY(host.model()->CountRightsGridChanges());
    }

    void keyboard()
    {
        TestHome home;
        Host host;
        host.load(0);
        // Besides ticking the cell, this press gives the grid the focus the keys below need.
        host.press(Qt::LeftButton, 5, 7);   // ticked
        QVERIFY(host.grid->hasFocus());
        QTest::keyClick(host.grid, Qt::Key_Right);
        QCOMPARE(host.model()->SelectedCol, 6);
        QTest::keyClick(host.grid, Qt::Key_Space);
        QCOMPARE(host.cell(6, 7), RightMark);
        QTest::keyClick(host.grid, Qt::Key_Down);
        QCOMPARE(host.model()->SelectedRow, 8);
        // Typing writes nothing; the arrow keys never land on the fixed columns.
        QTest::keyClicks(host.grid, "a1");
        // From column 6, four presses reach column 2; the other two have to stay there instead of
        // entering the name column.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(host.grid, Qt::Key_Left);
        QCOMPARE(host.model()->SelectedCol, 2);
        QCOMPARE(host.grid->currentIndex(), host.model()->IndexOf(2, 8));
        // The ticks are (5,7) from the mouse and (6,7) from Space; the typed characters added
        // none.
        QCOMPARE(host.ticks(), 2);
        QTest::keyClick(host.grid, Qt::Key_Menu);
        QTRY_VERIFY(host.PopupMenu()->isVisible());
    }

    // No mouse: the focus puts the current cell on the first operation cell, and the keys move
    // it over the operation cells only.
    void keysMoveTheCurrentCell_data()
    {
        QTest::addColumn<QStringList>("keys");
        // x is the column and y the row, so QPoint(11, 2) is the last operation of row 2.
        QTest::addColumn<QPoint>("cell");
        QTest::newRow("focus") << QStringList() << QPoint(2, 1);
        QTest::newRow("left and up stay") << QStringList{"Left", "Up", "Ctrl+Home"} << QPoint(2, 1);
        QTest::newRow("arrows") << QStringList{"Down", "Down", "Right"} << QPoint(3, 3);
        QTest::newRow("end") << QStringList{"Down", "End"} << QPoint(11, 2);
        QTest::newRow("home") << QStringList{"Down", "End", "Home"} << QPoint(2, 2);
        QTest::newRow("ctrl+end") << QStringList{"Ctrl+End"} << QPoint(11, 36);
        QTest::newRow("ctrl+home") << QStringList{"Ctrl+End", "Ctrl+Home"} << QPoint(2, 1);
        // One page down and one up return to row 1 whatever the page size, while the column chosen
        // by Right is kept.
        QTest::newRow("pages") << QStringList{"Right", "PgDown", "PgUp"} << QPoint(3, 1);
    }
    void keysMoveTheCurrentCell()
    {
        QFETCH(QStringList, keys);
        QFETCH(QPoint, cell);
        TestHome home;
        Host host;
        host.load(0);
        // Loading alone sets no current cell; the focus further down does.
        QVERIFY(!host.grid->currentIndex().isValid());
        // Keyboard focus takes effect only in an active window, so activation comes first.
        host.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        // The focus comes to the loaded grid (in the editor by Tab from the page's tab).
        host.grid->clearFocus();
        // The focus is cleared beforehand because activation may already have given it to the
        // grid, and setting it again would then cause no focus event. The reason passed matters
        // too: focus from a mouse press leaves the current cell unset, as the next test shows.
        host.grid->setFocus(Qt::TabFocusReason);
        for (const QString &key : keys) {
            // QKeySequence parses the name, and its first combination is split into key and
            // modifiers: "Ctrl+End" becomes End with Control held.
            const QKeyCombination k = QKeySequence(key)[0];
            QTest::keyClick(host.grid, k.key(), k.keyboardModifiers());
        }
        QCOMPARE(host.grid->currentIndex(), host.model()->IndexOf(cell.x(), cell.y()));
        QCOMPARE(QPoint(host.model()->SelectedCol, host.model()->SelectedRow), cell);
        QCOMPARE(host.ticks(), 0);
    }

    // Focus from a press beside the cells makes no current cell; Space and Shift+F10 then act on
    // the first operation cell, and the menu's row and column commands on the current cell's.
    void spaceAndTheMenuKeyActOnTheCurrentCell()
    {
        TestHome home;
        Host host;
        host.load(0);
        host.press(Qt::LeftButton, 0, 3);
        QVERIFY(host.grid->hasFocus());
        QVERIFY(!host.grid->currentIndex().isValid());
        // With no current cell, one Space does both steps: it makes (2,1) current and ticks it.
        QTest::keyClick(host.grid, Qt::Key_Space);
        QCOMPARE(host.grid->currentIndex(), host.model()->IndexOf(2, 1));
        QCOMPARE(host.cell(2, 1), RightMark);
        QCOMPARE(host.ticks(), 1);

        // Each command chosen from the menu by its keys over the current cell.
        const auto command = [&](int downs) {
            // Takes the number of Down presses that reach the command. Separators are skipped by
            // the keys and do not count, so 3 is the row's add command, although it is fourth in
            // the list of actions.
            QTest::keyClick(host.grid, Qt::Key_F10, Qt::ShiftModifier);
            QTRY_VERIFY(host.PopupMenu()->isVisible());
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
            QTRY_VERIFY(!host.PopupMenu()->isVisible());
        };
        // Moves from (2,1) to (4,3).
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right})
            QTest::keyClick(host.grid, key);
        command(3);   // 添加本行所有权限: row 3
        // Ten cells of row 3 and the earlier tick at (2,1).
        QCOMPARE(host.ticks(), 11);
        for (int o = 2; o <= 11; ++o)
            QCOMPARE(host.cell(o, 3), RightMark);
        command(6);   // 清除本列所有权限: column 4, row 3's cell too
        // Row 3's cell was the only one ticked in column 4, so just one goes.
        QCOMPARE(host.ticks(), 10);
        QCOMPARE(host.cell(4, 3), QString());
        QTest::keyClick(host.grid, Qt::Key_Up);
        command(5);   // 添加本列所有权限: column 4
        // Column 4 was empty, so all 36 cells are new: 10 + 36. The current cell stays at (4,2),
        // where Up had put it.
        QCOMPARE(host.ticks(), 46);
        QCOMPARE(host.cell(4, 36), RightMark);
        QCOMPARE(host.grid->currentIndex(), host.model()->IndexOf(4, 2));
    }

    // The grid has to leave Enter and Escape to its dialog, or its default button and closing by
    // key would stop working while the grid has the focus.
    void enterAndEscapeReachTheDialog()
    {
        TestHome home;
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *grid = new TRightsGrid(&dialog);
        auto *ok = new QPushButton("OK", &dialog);
        layout->addWidget(grid);
        layout->addWidget(ok);
        ok->setDefault(true);
        int accepted = 0;
        connect(ok, &QPushButton::clicked, &dialog, [&] { ++accepted; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The indicator is optional: a load with nullptr has to finish as well.
        grid->StartStaffRightsLoad(0, nullptr);
        QVERIFY(WaitForAllWorkers(10000));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(accepted, 1);
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    void drawing()
    {
        TestHome home;
        addStaffWithRights();
        Host host;
        // Before the rights are shown the names lie on their own light background.
        const QRect name = host.grid->visualRect(host.model()->IndexOf(1, 3));
        QImage image = host.grid->viewport()->grab().toImage();
        // One pixel near the right edge of the name cell stands for its background; the same spot
        // is compared again after the load, when the colour has to differ.
        QCOMPARE(image.pixelColor(name.left() + name.width() - 4, name.center().y()), QColor(238, 248, 248));

        host.load(5);
        host.press(Qt::LeftButton, 5, 7);
        // Grabbed again after the load and the press, as the first image still shows the earlier
        // state.
        image = host.grid->viewport()->grab().toImage();
        const auto rect = [&](int col, int row) { return host.grid->visualRect(host.model()->IndexOf(col, row)); };
        QVERIFY(image.pixelColor(rect(1, 3).right() - 4, rect(1, 3).center().y()) != QColor(238, 248, 248));
        QVERIFY(redPixels(image, rect(2, 1)) > 0);    // stored, not selected: bold
        QVERIFY(redPixels(image, rect(5, 7)) > 0);    // selected
        // An empty neighbour without any red shows that the red counted above comes from the marks
        // and not from the way a cell is drawn.
        QCOMPARE(redPixels(image, rect(6, 7)), 0);
        // Bold when not selected: more red than the same mark in the selected cell.
        QVERIFY(redPixels(image, rect(2, 1)) > redPixels(image, rect(5, 7)));
    }
};

QTEST_MAIN(TestRightsGrid)
#include "tst_rightsgrid.moc"
