/*
 * Checks that opening and closing a date editor neither invents nor loses a cell's date. Each data
 * row puts a one-row table behind a grid, then walks the delegate by hand through createEditor,
 * setEditorData and setModelData. The table is read afterwards, so the result covers the whole
 * path back through the model.
 */
#include "platform/grid/GridDelegates.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/grid/MemTableModel.h"
#include "platform/Prompts.h"

#include <QDateEdit>
#include <QTest>
#include <QTreeView>

// The date editor of a grid cell, driven through the grid's own delegate.
class TestGridDelegates : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this after each data row, also when a check returned early, so the fixed clock
    // doesn't leak into the next one.
    void cleanup() { Prompts::resetHandlers(); }

    void dateEditorKeepsAnEmptyCellEmpty_data()
    {
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<QDate>("picked");   // invalid: the operator picks nothing
        QTest::addColumn<QDate>("expected"); // invalid: the cell stays empty
        const QDate day(2024, 3, 5);
        QTest::newRow("empty, left alone") << QDate() << QDate() << QDate();
        QTest::newRow("empty, a date picked") << QDate() << QDate(2024, 4, 1) << QDate(2024, 4, 1);
        QTest::newRow("set, left alone") << day << QDate() << day;
        QTest::newRow("set, changed") << day << QDate(2024, 4, 1) << QDate(2024, 4, 1);
    }

    void dateEditorKeepsAnEmptyCellEmpty()
    {
        QFETCH(QDate, stored);
        QFETCH(QDate, picked);
        QFETCH(QDate, expected);
        // Today is fixed at a day that is neither the stored nor the picked one, so the three
        // can't be confused.
        Prompts::handlers().now = [] { return QDateTime(QDate(2024, 3, 9), QTime(10, 0)); };

        MemTable t;
        t.addField("billdate", MemFieldType::Date);
        QVERIFY(t.open());
        QVERIFY(t.append());
        // Without a setValue the new record keeps the field null, which is the empty case.
        if (stored.isValid())
            QVERIFY(t.setValue("billdate", stored));
        QVERIFY(t.post());
        MemTableModel source(&t);
        GridView grid;
        grid.setSourceModel(&source);
        GridColumn column;
        column.field = "billdate";
        column.caption = "日期";
        column.kind = GridEditorKind::Date;
        grid.setColumns({column});

        QAbstractItemModel *model = grid.treeView()->model();
        const QModelIndex cell = model->index(0, 0);
        QAbstractItemDelegate *delegate = grid.treeView()->itemDelegateForIndex(cell);
        QVERIFY(delegate);
        QWidget parent;
        QWidget *editor = delegate->createEditor(&parent, QStyleOptionViewItem(), cell);
        auto *dateEdit = qobject_cast<QDateEdit *>(editor);
        QVERIFY(dateEdit);
        delegate->setEditorData(editor, cell);
        // An empty cell offers the program's today.
        QCOMPARE(dateEdit->date(), stored.isValid() ? stored : QDate(2024, 3, 9));
        // With no pick the editor still shows 2024-03-09, yet the write-back must leave the cell
        // null.
        if (picked.isValid())
            dateEdit->setDate(picked);
        delegate->setModelData(editor, model, cell);

        QCOMPARE(t.valueAt(0, "billdate").toDate(), expected);
        QCOMPARE(t.valueAt(0, "billdate").isNull(), !expected.isValid());
    }
};

QTEST_MAIN(TestGridDelegates)
#include "tst_griddelegates.moc"
