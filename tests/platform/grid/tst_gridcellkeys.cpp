// The cell keys of an editing grid, one rule for every editor kind: Tab and Enter go to the
// next cell and Shift+Tab to the previous one (the grid is left only from its first cell),
// Left and Right step between cells with no editor open (Home and End to the line's ends, with
// Ctrl to the grid's), a refused value is told at the key or click that leaves its cell and
// keeps the cell open, a cell's drop-down hands the focus back to its cell when it closes, and a
// cell being typed in stays in edit while the focus is in another window.
#include "platform/grid/GridDelegates.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A window with a box before the grid and one after it. The grid has a column of each editor
// kind, over two rows; the picker column drops down a panel whose first control is a box.
struct CellHost
{
    MemTable table;
    QWidget window;
    QLineEdit *before = nullptr;
    QLineEdit *after = nullptr;
    GridView *grid = nullptr;
    QWidget *panel = nullptr;
    QLineEdit *keyword = nullptr;
    QStringList infos;

    CellHost()
    {
        table.addField("text", MemFieldType::Text);
        table.addField("qty", MemFieldType::Double);
        table.addField("combo", MemFieldType::Text);
        table.addField("pick", MemFieldType::Text);
        table.addField("day", MemFieldType::Date);
        table.addField("tick", MemFieldType::Boolean);
        table.open();
        for (int i = 0; i < 2; ++i) {
            table.append();
            table.setValue("text", u"行%1"_s.arg(i + 1));
            table.setValue("qty", i + 1);
            table.setValue("day", QDate(2026, 1, 1 + i));
            table.setValue("tick", false);
            table.post();
        }
        table.first();

        auto *layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName("before");
        grid = new GridView(&window);
        after = new QLineEdit(&window);
        after->setObjectName("after");
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        panel = new QWidget(&window);
        panel->resize(240, 160);
        panel->hide();
        keyword = new QLineEdit(panel);
        keyword->setObjectName("keyword");

        auto column = [](const char *field, const QString &caption, GridEditorKind kind, int order) {
            GridColumn c;
            c.field = QLatin1String(field);
            c.caption = caption;
            c.kind = kind;
            c.order = order;
            c.width = 90;
            return c;
        };
        GridColumn combo = column("combo", u"说明"_s, GridEditorKind::Combo, 2);
        combo.comboItems = {u"加急"_s, u"普通"_s};
        GridColumn pick = column("pick", u"材料"_s, GridEditorKind::Popup, 3);
        pick.popupPanel = panel;
        grid->setTable(&table);
        grid->setSortingEnabled(false);
        grid->setEnterMovesToNextCell(true);
        grid->setColumns({column("text", u"名称"_s, GridEditorKind::Text, 0),
                          column("qty", u"数量"_s, GridEditorKind::Currency, 1), combo, pick,
                          column("day", u"日期"_s, GridEditorKind::Date, 4),
                          column("tick", u"外协"_s, GridEditorKind::CheckBox, 5)});
        window.resize(800, 400);
        Prompts::handlers().info = [this](QWidget *, const QString &text, const QString &) { infos << text; };
    }
    ~CellHost() { Prompts::resetHandlers(); }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    QTreeView *tree() const { return grid->treeView(); }
    QModelIndex current() const { return tree()->currentIndex(); }
    int columnOf(const QString &field) const { return grid->shownFields().indexOf(field); }
    void focusCell(int row, int column)
    {
        tree()->setFocus();
        tree()->setCurrentIndex(grid->gridModel()->index(row, column));
    }
    bool editorOpen() const
    {
        QWidget *focused = QApplication::focusWidget();
        return focused && focused != tree() && tree()->isAncestorOf(focused);
    }
};

QWidget *Focused()
{
    return QApplication::focusWidget();
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(Focused(), key, modifiers);
}

// Each character on whatever has the focus at that moment.
void Type(const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(Focused(), *c);
}

} // namespace

class TestGridCellKeys : public QObject
{
    Q_OBJECT

private slots:
    // From an open editor of each kind (a tick cell has none): the key goes to the cell beside,
    // the typed value in the table, no editor left open, the grid keeping the focus. Started on
    // the last row, so that Tab from the last cell goes round to the first cell and Shift+Tab
    // from a row's first cell to the last cell of the row above.
    void keysLeaveEveryEditorKind_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("step");
        const QList<std::pair<QString, QString>> cells = {
            {u"text"_s, u"abc"_s}, {u"qty"_s, u"5"_s}, {u"combo"_s, QString()},
            {u"pick"_s, QString()}, {u"day"_s, QString()}, {u"tick"_s, QString()}};
        const QList<std::tuple<const char *, Qt::Key, int>> keys = {
            {"Tab", Qt::Key_Tab, 1}, {"Enter", Qt::Key_Return, 1}, {"Shift+Tab", Qt::Key_Backtab, -1}};
        for (const auto &[field, typed] : cells)
            for (const auto &[name, key, step] : keys)
                QTest::addRow("%s, %s", qPrintable(field), name) << field << typed << int(key) << step;
    }
    void keysLeaveEveryEditorKind()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, step);
        CellHost h;
        QVERIFY(h.show());
        const int column = h.columnOf(field);
        const int columns = h.grid->shownFields().size();
        h.focusCell(1, column);
        if (field != u"tick"_s) {
            QVERIFY(h.grid->editCell(1, field));
            QTRY_VERIFY(h.editorOpen());
        }
        if (!typed.isEmpty()) {
            QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
            Type(qPrintable(typed));
        }
        Press(Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);

        int row = 1, next = column + step;
        if (next >= columns) {
            row = 0;
            next = 0;
        } else if (next < 0) {
            row = 0;
            next = columns - 1;
        }
        QCOMPARE(h.current().row(), row);
        QCOMPARE(h.current().column(), next);
        QCOMPARE(Focused(), static_cast<QWidget *>(h.tree()));
        QVERIFY(!h.grid->isPopupOpen());
        if (!typed.isEmpty())
            QCOMPARE(h.table.textAt(1, h.table.fieldIndex(field)), typed);
        QCOMPARE(h.infos, QStringList());
    }

    // Shift+Tab from the grid's first cell, with or without its editor open, leaves the grid
    // for the control before it; Tab from the last cell never leaves it.
    void shiftTabLeavesOnlyFromTheFirstCell_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("cell") << false;
        QTest::newRow("editor") << true;
    }
    void shiftTabLeavesOnlyFromTheFirstCell()
    {
        QFETCH(bool, editing);
        CellHost h;
        QVERIFY(h.show());
        h.focusCell(0, 1);
        if (editing)
            QVERIFY(h.grid->editCell(0, u"qty"_s));
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(h.current().column(), 0);
        QCOMPARE(Focused(), static_cast<QWidget *>(h.tree()));
        if (editing)
            QVERIFY(h.grid->editCell(0, u"text"_s));
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Focused(), static_cast<QWidget *>(h.before));
        QVERIFY(!h.editorOpen());

        // Round the whole grid by Tab: it comes back to the first cell.
        h.focusCell(0, 0);
        for (int i = 0; i < 2 * h.grid->shownFields().size(); ++i) {
            Press(Qt::Key_Tab);
            QVERIFY(h.tree()->hasFocus());
        }
        QCOMPARE(h.current(), h.grid->gridModel()->index(0, 0));
    }

    // A drop-down cell's editor stays open while a shortcut takes the focus to another box;
    // back on the cell by Shift+Tab, Tab moves to the next cell, never out of the grid.
    void tabMovesOnFromACellLeftOpen()
    {
        CellHost h;
        QVERIFY(h.show());
        const int pick = h.columnOf(u"pick"_s);
        h.focusCell(0, pick);
        QVERIFY(h.grid->editCell(0, u"pick"_s));
        QTRY_VERIFY(h.editorOpen());
        h.after->setFocus(Qt::ShortcutFocusReason);
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Focused(), static_cast<QWidget *>(h.tree()));
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), static_cast<QWidget *>(h.tree()));
        QCOMPARE(h.current().column(), pick + 1);
    }

    // Left and Right with no editor open step through the row's cells and stop at its ends;
    // in an open text editor they move the caret.
    void leftAndRightStepBetweenCells()
    {
        CellHost h;
        QVERIFY(h.show());
        h.focusCell(1, 0);
        Press(Qt::Key_Left);
        QCOMPARE(h.current(), h.grid->gridModel()->index(1, 0));
        const int last = h.grid->shownFields().size() - 1;
        for (int c = 1; c <= last; ++c) {
            Press(Qt::Key_Right);
            QCOMPARE(h.current(), h.grid->gridModel()->index(1, c));
        }
        Press(Qt::Key_Right);
        QCOMPARE(h.current().column(), last);
        Press(Qt::Key_Left);
        QCOMPARE(h.current().column(), last - 1);
        QCOMPARE(Focused(), static_cast<QWidget *>(h.tree()));

        QVERIFY(h.grid->editCell(1, u"text"_s));
        auto *editor = qobject_cast<QLineEdit *>(Focused());
        QVERIFY(editor);
        Press(Qt::Key_End);
        Press(Qt::Key_Left);
        QCOMPARE(Focused(), static_cast<QWidget *>(editor));
        QCOMPARE(editor->cursorPosition(), editor->text().size() - 1);
        QCOMPARE(h.current().column(), 0);
    }

    // Home and End with no editor open go to the first and the last cell of the line, with Ctrl
    // to the first cell of the first line and the last cell of the last one, as in a sheet.
    void homeAndEndGoAlongTheLine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column");   // "first" or "last"
        QTest::newRow("Home") << int(Qt::Key_Home) << int(Qt::NoModifier) << 1 << "first";
        QTest::newRow("End") << int(Qt::Key_End) << int(Qt::NoModifier) << 1 << "last";
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << 0 << "first";
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << 2 << "last";
    }
    void homeAndEndGoAlongTheLine()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, row);
        QFETCH(QString, column);
        CellHost h;
        h.table.append();
        h.table.setValue("text", u"行3"_s);
        h.table.post();
        QVERIFY(h.show());
        h.focusCell(1, h.columnOf(u"pick"_s));
        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const int last = h.grid->shownFields().size() - 1;
        QCOMPARE(h.current(), h.grid->gridModel()->index(row, column == u"first"_s ? 0 : last));
        QCOMPARE(Focused(), static_cast<QWidget *>(h.tree()));
        QVERIFY(!h.editorOpen());
    }

    // "-" in a number cell: the key or click that leaves the cell tells the refusal then and
    // there, once; the cell stays where it was, open, with "-" selected, and the table keeps
    // its value. Typed over, the cell is left as usual.
    void refusedValueIsToldWhenTheCellIsLeft_data()
    {
        QTest::addColumn<QString>("leave");
        for (const char *leave : {"Tab", "Enter", "Shift+Tab", "Up", "Down", "click on a cell", "click on a box"})
            QTest::newRow(leave) << QString::fromLatin1(leave);
    }
    void refusedValueIsToldWhenTheCellIsLeft()
    {
        QFETCH(QString, leave);
        CellHost h;
        QVERIFY(h.show());
        const int qty = h.columnOf(u"qty"_s);
        const int row = leave == u"Down"_s ? 0 : 1;
        QVERIFY(h.grid->editCell(row, u"qty"_s));
        QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
        Type("-");

        if (leave == u"Tab"_s)
            Press(Qt::Key_Tab);
        else if (leave == u"Enter"_s)
            Press(Qt::Key_Return);
        else if (leave == u"Shift+Tab"_s)
            Press(Qt::Key_Tab, Qt::ShiftModifier);
        else if (leave == u"Up"_s)
            Press(Qt::Key_Up);
        else if (leave == u"Down"_s)
            Press(Qt::Key_Down);
        else if (leave == u"click on a cell"_s)
            QTest::mouseClick(h.tree()->viewport(), Qt::LeftButton, {},
                              h.tree()->visualRect(h.grid->gridModel()->index(0, 0)).center());
        else
            QTest::mouseClick(h.after, Qt::LeftButton);
        QTRY_COMPARE(h.infos, QStringList{u"数量：“-”不是有效的数字"_s});

        auto *editor = qobject_cast<QLineEdit *>(Focused());
        QVERIFY(editor && h.tree()->isAncestorOf(editor));
        QCOMPARE(editor->text(), u"-"_s);
        QCOMPARE(editor->selectedText(), u"-"_s);
        QCOMPARE(h.current(), h.grid->gridModel()->index(row, qty));
        QCOMPARE(h.table.valueAt(row, "qty").toDouble(), row + 1.0);

        QTest::keyClicks(editor, "7");
        Press(Qt::Key_Tab);
        QCOMPARE(h.table.valueAt(row, "qty").toDouble(), 7.0);
        QCOMPARE(h.current(), h.grid->gridModel()->index(row, qty + 1));
        QCoreApplication::processEvents();
        QCOMPARE(h.infos.size(), 1);
    }

    // Typing into a picker cell drops its panel down with every character in the panel's first
    // box; Esc, or a close by the program (a pick), hands the focus back to the cell's editor,
    // and Tab then goes on to the next cell.
    void dropDownHandsTheFocusBackToItsCell_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Esc") << true;
        QTest::newRow("closed by the program") << false;
    }
    void dropDownHandsTheFocusBackToItsCell()
    {
        QFETCH(bool, byEsc);
        CellHost h;
        QVERIFY(h.show());
        const int pick = h.columnOf(u"pick"_s);
        h.focusCell(0, pick);
        Type("bxz");
        QVERIFY(h.grid->isPopupOpen());
        QCOMPARE(Focused(), static_cast<QWidget *>(h.keyword));
        QCOMPARE(h.keyword->text(), u"bxz"_s);

        if (byEsc)
            Press(Qt::Key_Escape);
        else
            h.grid->closePopup();
        QTRY_VERIFY(!h.grid->isPopupOpen());
        QTRY_VERIFY(h.editorOpen());
        QVERIFY(Focused()->isVisible());
        QCOMPARE(h.current().column(), pick);
        Press(Qt::Key_Tab);
        QCOMPARE(h.current().column(), pick + 1);
        QCOMPARE(Focused(), static_cast<QWidget *>(h.tree()));
    }

    // The focus goes away from a cell being typed in (another window takes it: a question, the
    // lock, another program) and comes back: the cell is still in edit with what was typed and
    // the caret where it stood, nothing was written meanwhile, and the next key lands at the
    // caret. A click on a box of the same window still ends the edit.
    void anOpenCellOutlastsTheFocusGoingAway_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");   // typed over the cell, then Left
        QTest::addColumn<QString>("after");    // typed once the focus is back
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("sameWindow");
        for (const bool same : {false, true}) {
            const char *way = same ? "a box of its window" : "another window";
            QTest::addRow("text, %s", way) << u"text"_s << u"abc"_s << u"X"_s
                                          << (same ? u"abc"_s : u"abXc"_s) << same;
            QTest::addRow("number, %s", way) << u"qty"_s << u"25"_s << u"7"_s
                                            << (same ? u"25"_s : u"275"_s) << same;
        }
    }
    void anOpenCellOutlastsTheFocusGoingAway()
    {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, stored);
        QFETCH(bool, sameWindow);
        CellHost h;
        QVERIFY(h.show());
        const QString was = h.table.textAt(1, h.table.fieldIndex(field));
        QVERIFY(h.grid->editCell(1, field));
        QTRY_VERIFY(h.editorOpen());
        // Guarded: an editor closed on the way is deleted.
        const QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(Focused());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        Type(qPrintable(before));
        Press(Qt::Key_Left);

        if (sameWindow) {
            QTest::mouseClick(h.after, Qt::LeftButton);
            QCOMPARE(Focused(), static_cast<QWidget *>(h.after));
            QVERIFY(!h.editorOpen());
            QCOMPARE(h.table.textAt(1, h.table.fieldIndex(field)), stored);
            return;
        }
        {
            QWidget other;
            other.resize(200, 100);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QCOMPARE(h.table.textAt(1, h.table.fieldIndex(field)), was);
        }
        h.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(editor.data()));
        QCOMPARE(editor->text(), before);
        QCOMPARE(editor->cursorPosition(), int(before.size()) - 1);
        QCOMPARE(editor->selectedText(), QString());
        Type(qPrintable(after));
        Press(Qt::Key_Tab);
        QCOMPARE(h.table.textAt(1, h.table.fieldIndex(field)), stored);
        QCOMPARE(h.infos, QStringList());
    }
};

QTEST_MAIN(TestGridCellKeys)
#include "tst_gridcellkeys.moc"
