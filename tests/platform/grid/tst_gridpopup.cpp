/*
 * Checks how a grid lends a panel to its popup window and gives it back. A small host builds a
 * window, grid, two-row table and panel; its open() goes through the cell editor to the open
 * popup. The tests then measure the popup, type into the picker, or destroy one of the widgets
 * while the panel is lent out. Guarded pointers show afterwards which widgets survived.
 */
#include "platform/grid/GridDelegates.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace {

// A window with a grid whose "name" cells drop down a panel the window owns.
struct PopupHost
{
    // The table is a plain member and outlives the grid: the destructor's body deletes the window,
    // and the grid with it, before members are destroyed.
    MemTable table;
    // Guarded pointers turn null when a test deletes the widget, so later checks can ask what is
    // left.
    QPointer<QWidget> host = new QWidget;
    QPointer<GridView> grid;
    QPointer<QLabel> panel;

    PopupHost()
    {
        table.addField("code", MemFieldType::Text);
        table.addField("name", MemFieldType::Text);
        table.open();
        // Row 0 gets 张三 and row 1 gets 李四; the code field stays unset.
        for (const char *name : {"张三", "李四"}) {
            table.append();
            table.setValue("name", QString::fromUtf8(name));
            table.post();
        }
        table.first();
        host->resize(600, 400);
        grid = new GridView(host);
        grid->setGeometry(0, 0, 600, 300);
        // The panel is a child of the window, not of the grid, so deleting the grid alone must not
        // take it along.
        panel = new QLabel("picker", host);
        panel->setObjectName("PL_TwoQuery");
        panel->resize(260, 180);
        panel->hide();
        grid->setTable(&table);
        GridColumn code;
        code.field = "code";
        GridColumn name;
        name.field = "name";
        name.width = 120;
        name.order = 1;
        name.kind = GridEditorKind::Popup;
        name.popupPanel = panel.data();
        grid->setColumns({code, name});
    }
    // If a test has already deleted the window the pointer is null, and deleting null does
    // nothing.
    ~PopupHost() { delete host.data(); }

    // Opens the popup on the name cell of row 1. The window has to be exposed and the cell in edit
    // mode first, because the popup is opened from the cell's editor. Returns false at the first
    // step that fails, so callers wrap it in QVERIFY.
    bool open()
    {
        host->show();
        if (!QTest::qWaitForWindowExposed(host) || !grid->editCell(1, "name"))
            return false;
        auto *edit = grid->treeView()->findChild<GridPopupEdit *>();
        if (!edit)
            return false;
        edit->openPopup();
        return grid->isPopupOpen() && panel && panel->isVisible();
    }

    QFrame *popup() const { return grid->findChild<QFrame *>("popupWindow"); }
};

} // namespace

class TestGridPopup : public QObject
{
    Q_OBJECT

private slots:
    // The panel's size is taken before it is lent: the popup must grow around the panel, frame
    // included, instead of resizing the panel to fit.
    void popupWindowFitsThePanel()
    {
        PopupHost f;
        const QSize panelSize = f.panel->size();
        QVERIFY(f.open());
        QFrame *popup = f.popup();
        QVERIFY(popup);
        QTRY_COMPARE(f.panel->size(), panelSize);
        QCOMPARE(popup->contentsRect().size(), panelSize);
        QCOMPARE(f.panel->geometry(), popup->contentsRect());
    }

    // A cell over a picker takes no typing: what is typed lands in the picker's search box
    // (the panel's focus proxy), the cell and its row keep the picked name.
    void pickOnlyCellSendsTypingToThePicker()
    {
        PopupHost f;
        auto *panel = new QWidget(f.host);
        panel->resize(260, 180);
        panel->hide();
        auto *keyword = new QLineEdit(panel);
        keyword->setObjectName("keyword");
        panel->setFocusProxy(keyword);
        // The column is copied, changed and handed back through updateColumn, which makes the grid
        // use the new panel.
        GridColumn name = *f.grid->column("name");
        name.popupPanel = panel;
        f.grid->updateColumn(name);
        f.host->show();
        QVERIFY(QTest::qWaitForWindowActive(f.host));
        QTreeView *tree = f.grid->treeView();
        tree->setFocus();
        tree->setCurrentIndex(f.grid->gridModel()->indexOfSourceRow(1, 1));
        // The focus widget is looked up anew for each character: the first goes to the tree and
        // opens the popup, the rest to whatever has the focus by then. All three must reach the
        // search box, the opening one too.
        for (const QChar ch : QStringLiteral("假公司"))
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        QVERIFY(f.grid->isPopupOpen());
        QCOMPARE(QApplication::focusWidget(), keyword);
        QCOMPARE(keyword->text(), QStringLiteral("假公司"));
        auto *edit = tree->findChild<GridPopupEdit *>();
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("李四"));
        f.grid->closePopup();
        // Return in the cell's own editor after the popup closed must not write any typed text
        // into the row.
        QTest::keyClick(edit->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(f.table.valueAt(1, "name").toString(), QStringLiteral("李四"));
    }

    // How the popup goes away while open, and where the panel must end up: back with its
    // window (hidden) while the window lives, or gone with it.
    void closingWithThePopupOpen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("panelKept");
        QTest::newRow("grid deleted") << "delete grid" << true;
        QTest::newRow("grid deleted later") << "deleteLater grid" << true;
        QTest::newRow("window deleted") << "delete host" << false;
        QTest::newRow("window closed") << "close host" << true;
        QTest::newRow("window closed and deleted") << "close host, delete on close" << false;
        QTest::newRow("panel's window gone first") << "delete panel home" << false;
    }

    void closingWithThePopupOpen()
    {
        QFETCH(QString, how);
        QFETCH(bool, panelKept);
        PopupHost f;
        // A panel that lives in its own window, to be deleted while lent out.
        QPointer<QWidget> panelHome;
        if (how == "delete panel home") {
            panelHome = new QWidget;
            // Reparenting makes this window the panel's home, so it is no longer the host that
            // gets the panel back.
            f.panel->setParent(panelHome);
        }
        QVERIFY(f.open());
        QSignalSpy closed(f.grid.data(), &GridView::popupClosed);

        if (how == "delete grid") {
            delete f.grid.data();
        } else if (how == "deleteLater grid") {
            f.grid->deleteLater();
        } else if (how == "delete host") {
            delete f.host.data();
        } else if (how == "close host") {
            f.host->close();
        } else if (how == "close host, delete on close") {
            f.host->setAttribute(Qt::WA_DeleteOnClose);
            f.host->close();
        } else {
            // While lent, the panel is no child of this window and survives its deletion. Closing
            // the popup then finds no home to return it to, and the panel must go.
            delete panelHome.data();
            QVERIFY(f.panel);   // lent out, so still alive
            f.grid->closePopup();
        }
        QTest::qWait(0);   // let deferred deletes and hand-backs run
        // Deferred deletes are sent explicitly, since processEvents outside a running event loop
        // may leave them pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        // Only a surviving grid can be asked; it must have announced the closing exactly once.
        if (f.grid) {
            QTRY_VERIFY(!f.grid->isPopupOpen());
            QCOMPARE(closed.count(), 1);
        }
        if (panelKept) {
            QVERIFY(f.panel);
            QCOMPARE(f.panel->parentWidget(), f.host.data());
            QVERIFY(f.panel->isHidden());
        } else {
            QTRY_VERIFY(!f.panel);
        }
    }
};

QTEST_MAIN(TestGridPopup)
#include "tst_gridpopup.moc"
