#include "platform/DateBox.h"
#include "platform/DropDownBox.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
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

    // F4 alone or Alt+Down drops a box or a date box down; with another modifier the key is
    // the window's (Ctrl+F4 closes it) and drops nothing down.
    void dropDownKeysAreExact_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("drops");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier) << true;
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << true;
        QTest::newRow("Ctrl+F4") << int(Qt::Key_F4) << int(Qt::ControlModifier) << false;
        QTest::newRow("Shift+F4") << int(Qt::Key_F4) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << int(Qt::AltModifier) << false;
        QTest::newRow("Ctrl+Alt+Down") << int(Qt::Key_Down) << int(Qt::ControlModifier | Qt::AltModifier) << false;
    }
    void dropDownKeysAreExact()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, drops);
        Host h;
        auto *date = new TDateBox(&h.window);
        h.window.layout()->addWidget(date);
        date->show();
        for (QWidget *w : {static_cast<QWidget *>(h.box), static_cast<QWidget *>(date)}) {
            w->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), w);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            const bool dropped = w == h.box ? h.box->isDroppedDown() : date->isCalendarShown();
            QCOMPARE(dropped, drops);
            h.box->closePopup();
            if (date->isCalendarShown())
                date->calendar()->hide();
        }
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

    // A character typed into a box that is only picked from opens the drop-down and is the
    // first the drop-down's search box gets, whoever made the panel: one naming its search box,
    // one that names nothing, and one around a frame that names its own.
    void typedWordReachesTheDropDownWhole_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("panel naming its box") << "proxy";
        QTest::newRow("panel naming nothing") << "plain";
        QTest::newRow("panel around a frame naming its box") << "frame";
    }
    void typedWordReachesTheDropDownWhole()
    {
        QFETCH(QString, panel);
        Host h;
        h.box->setTextEditable(false);
        if (panel != "proxy")
            h.panel->setFocusProxy(nullptr);
        if (panel == "frame") {
            // A button before the frame's box in the frame, as a picker has its buttons.
            auto *frame = new QWidget(h.panel);
            auto *button = new QToolButton(frame);
            button->setFocusPolicy(Qt::TabFocus);
            h.inner->setParent(frame);
            frame->setFocusProxy(h.inner);
        }
        h.box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(h.box));
        for (const char c : {'y', 'k', 'h'})
            QTest::keyClick(QApplication::focusWidget(), c);
        QVERIFY(h.box->isDroppedDown());
        QCOMPARE(h.inner->text(), QString("ykh"));
        QCOMPARE(QApplication::focusWidget(), h.inner);
        QCOMPARE(h.box->text(), QString());
    }

    // A locked box keeps its text and its focus but takes no key, click or typed character,
    // whether it can be typed in or is only picked from, and shows no button; unlocked, it is
    // as it was.
    void lockedBoxTakesNothing_data()
    {
        QTest::addColumn<bool>("typable");
        QTest::newRow("typable") << true;
        QTest::newRow("picked from") << false;
    }
    void lockedBoxTakesNothing()
    {
        QFETCH(bool, typable);
        Host h;
        h.box->setTextEditable(typable);
        h.box->setOpensOnDown(true);
        h.box->setText("现金");
        h.box->showPopup();
        QVERIFY(h.box->isDroppedDown());
        h.box->setLocked(true);
        QVERIFY(!h.box->isDroppedDown());   // an open drop-down goes with the lock
        QVERIFY(h.box->isLocked());
        QAction *button = h.box->findChild<QAction *>("dropDownButton");
        QVERIFY(button && !button->isVisible());
        h.box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(h.box));
        QTest::keyClicks(h.box, "a5");
        for (const Qt::Key key : {Qt::Key_F4, Qt::Key_Down, Qt::Key_Backspace, Qt::Key_Delete})
            QTest::keyClick(h.box, key);
        QTest::keyClick(h.box, Qt::Key_Down, Qt::AltModifier);
        QTest::mouseClick(h.box, Qt::LeftButton);
        QVERIFY(!h.box->isDroppedDown());
        QCOMPARE(h.box->text(), QString("现金"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(h.box));

        // Unlocked: it drops down again, and a typable box takes text.
        h.box->setLocked(false);
        QVERIFY(button->isVisible());
        QCOMPARE(h.box->isReadOnly(), !typable);
        if (typable) {
            h.box->end(false);
            QTest::keyClicks(h.box, "5");
            QCOMPARE(h.box->text(), QString("现金5"));
        }
        QTest::keyClick(h.box, Qt::Key_F4);
        QVERIFY(h.box->isDroppedDown());
        h.box->closePopup();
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
};

QTEST_MAIN(TestDropDownBox)
#include "tst_dropdownbox.moc"
