#include "platform/DropDownBox.h"
#include "platform/MemTableModel.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A host window with a box and a hidden panel holding a search edit, as a picker host has.
struct Host {
    QWidget window;
    TDropDownBox *box;
    QWidget *panel;
    QLineEdit *inner;

    Host()
    {
        auto *layout = new QVBoxLayout(&window);
        box = new TDropDownBox(&window);
        layout->addWidget(box);
        panel = new QWidget(&window);
        panel->setObjectName("PL_Pop");
        panel->hide();
        inner = new QLineEdit(panel);
        panel->setFocusProxy(inner);
        panel->resize(300, 200);
        box->setPopupControl(panel);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

MemTable lineTable()
{
    MemTable t;
    for (const char *f : {"tablecode", "name", "goodsmodal", "qty"})
        t.addField(f, MemFieldType::Text);
    t.open();
    for (int i = 0; i < 2; ++i) {
        t.append();
        t.setValue("tablecode", QString("CP%1").arg(i));
        t.post();
    }
    t.first();
    return t;
}

} // namespace

class TestDropDownBox : public QObject
{
    Q_OBJECT
private slots:
    void opensUnderTheBoxAfterThePrepareSignal()
    {
        Host h;
        int widthSeen = 0;
        connect(h.box, &TDropDownBox::initPopup, h.box, [&] {
            widthSeen = h.panel->width();
            QVERIFY(!h.box->isDroppedDown());     // prepared before it shows
            h.panel->resize(600, 200);           // the host sets the width on prepare
        });
        QSignalSpy closed(h.box, &TDropDownBox::popupClosed);
        QTest::keyClick(h.box, Qt::Key_F4);
        QCOMPARE(widthSeen, 300);
        QVERIFY(h.box->isDroppedDown());
        QVERIFY(h.panel->isVisible());
        QCOMPARE(h.panel->width(), 600);
        QCOMPARE(TDropDownBox::hostingBox(h.inner), h.box);
        // Under the box, left edges aligned (the test platform may add a window margin).
        const QPoint under = h.box->mapToGlobal(QPoint(0, h.box->height()));
        QVERIFY((h.box->popupFrame()->pos() - under).manhattanLength() <= 4);
        QTRY_COMPARE(QApplication::focusWidget(), h.inner);

        h.box->closePopup();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!h.box->isDroppedDown());
        QCOMPARE(h.panel->parentWidget(), &h.window);   // lent, then handed back hidden
        QVERIFY(!h.panel->isVisible());
        QCOMPARE(TDropDownBox::hostingBox(h.inner), nullptr);

        QTest::keyClick(h.box, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(h.box->isDroppedDown());
        QTest::keyClick(h.inner, Qt::Key_Escape);
        QTRY_VERIFY(!h.box->isDroppedDown());
        QCOMPARE(closed.count(), 2);
    }

    void clickOpensABoxThatCannotBeTyped()
    {
        Host h;
        h.box->setTextEditable(false);
        QTest::keyClicks(h.box, "abc");
        QCOMPARE(h.box->text(), QString());
        QTest::mouseClick(h.box, Qt::LeftButton);
        QVERIFY(h.box->isDroppedDown());
        h.box->closePopupAndFocus();
        h.box->setText("客户");
        h.box->closePopupAndFocus();
        QCOMPARE(h.box->cursorPosition(), 2);
    }

    void destroyedBoxGivesTheControlBack()
    {
        Host h;
        h.box->showPopup();
        QVERIFY(h.panel->isVisible());
        delete h.box;
        QVERIFY(!h.panel->isVisible());
        QTRY_COMPARE(h.panel->parentWidget(), &h.window);

        // Closing the host with the drop-down open frees the control with the host.
        auto *window = new QWidget;
        auto *box = new TDropDownBox(window);
        QPointer<QWidget> panel = new QWidget(window);
        box->setPopupControl(panel);
        window->show();
        box->showPopup();
        QVERIFY(panel->isVisible());
        delete window;
        QTRY_VERIFY(panel.isNull());
    }

    void cellEditorOpensOnEnterAndWritesOnlyTypedText()
    {
        QWidget panel;
        panel.resize(200, 100);
        MemTable table = lineTable();
        MemTableModel model(&table);
        QTableView view;
        view.setModel(&model);
        TDropDownCellDelegate delegate(&panel);
        view.setItemDelegateForColumn(0, &delegate);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QModelIndex cellSeen;
        connect(&delegate, &TDropDownCellDelegate::initPopup, &view,
                [&](const QModelIndex &index, TDropDownBox *) { cellSeen = index; });
        const QModelIndex cell = model.index(1, 0);
        view.setCurrentIndex(cell);
        view.edit(cell);
        auto *editor = qobject_cast<TDropDownBox *>(view.indexWidget(cell));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("CP1"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(editor->isDroppedDown());
        QCOMPARE(cellSeen, cell);

        // A picker writes the line while the editor is open; closing the editor keeps it.
        editor->closePopup();
        table.moveTo(1);
        table.edit();
        table.setValue("tablecode", "PICKED");
        table.post();
        view.setCurrentIndex(model.index(1, 1));
        QTRY_VERIFY(!view.indexWidget(cell));
        QCOMPARE(table.valueAt(1, "tablecode").toString(), QStringLiteral("PICKED"));

        // Typed text goes back.
        view.setCurrentIndex(cell);
        view.edit(cell);
        editor = qobject_cast<TDropDownBox *>(view.indexWidget(cell));
        QVERIFY(editor);
        delegate.setTextEditable(true);
        editor->setTextEditable(true);
        editor->selectAll();
        QTest::keyClicks(editor, "typed");
        view.setCurrentIndex(model.index(0, 0));
        QCOMPARE(table.valueAt(1, "tablecode").toString(), QStringLiteral("typed"));
    }

    void movesToTheNextShownCell()
    {
        MemTable table = lineTable();
        MemTableModel model(&table);
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        QTableView view;
        view.setModel(&proxy);
        view.setColumnHidden(2, true);                     // goodsmodal hidden
        view.horizontalHeader()->moveSection(3, 1);        // order: tablecode, qty, name
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(ViewColumnOfField(&view, "QTY"), 3);
        QCOMPARE(ViewColumnOfField(&view, "none"), -1);

        view.setCurrentIndex(proxy.index(0, 0));
        MoveToNextCell(&view, 0);
        QCOMPARE(view.currentIndex(), proxy.index(0, 3));
        QVERIFY(view.indexWidget(proxy.index(0, 3)));      // its editor is open

        MoveToNextCell(&view, 3);
        QCOMPARE(view.currentIndex(), proxy.index(0, 1));
        MoveToNextCell(&view, 1);                          // last shown column: next row
        QCOMPARE(view.currentIndex(), proxy.index(1, 0));
        MoveToNextCell(&view, 1);                          // last row stays
        QCOMPARE(view.currentIndex(), proxy.index(1, 0));
    }
};

QTEST_MAIN(TestDropDownBox)
#include "tst_dropdownbox.moc"
