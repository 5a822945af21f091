// Shift+F10 opens the focused widget's context menu as the Menu key does, at the widget's
// cursor; a widget that takes Shift+F10 itself keeps it, and other F10 keys open nothing.
#include "platform/MenuKey.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A box that answers Shift+F10 itself, as the rights grid does.
class OwnShiftF10Box : public QLineEdit
{
public:
    int own = 0;
    int menus = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
            ++own;
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *) override { ++menus; }
};

} // namespace

class TestMenuKey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        InstallShiftF10MenuKey();
        InstallShiftF10MenuKey();
    }

    void shiftF10_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("menus");
        QTest::newRow("Shift+F10") << int(Qt::ShiftModifier) << 1;
        QTest::newRow("F10 alone") << int(Qt::NoModifier) << 0;
        QTest::newRow("Ctrl+Shift+F10") << int(Qt::ControlModifier | Qt::ShiftModifier) << 0;
    }

    // A list asks for its menu at its current row, where the Menu key puts it; a box that
    // takes the key itself sees the key and no menu.
    void shiftF10()
    {
        QFETCH(int, modifiers);
        QFETCH(int, menus);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *list = new QListWidget;
        list->addItems({"甲", "乙", "丙"});
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        auto *own = new OwnShiftF10Box;
        layout->addWidget(list);
        layout->addWidget(own);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->setFocus();
        list->setCurrentRow(2);
        QSignalSpy asked(list, &QWidget::customContextMenuRequested);

        QTest::keyClick(list, Qt::Key_F10, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(asked.size(), menus);
        if (menus > 0) {
            const QRect row = list->visualItemRect(list->item(2));
            QCOMPARE(asked.at(0).at(0).toPoint(), row.center());
        }

        own->setFocus();
        QTest::keyClick(own, Qt::Key_F10, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(own->own, menus);
        QCOMPARE(own->menus, 0);
    }
};

QTEST_MAIN(TestMenuKey)
#include "tst_menukey.moc"
