// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp in a modal dialog over a child of a
// window area switch the dialog's own tabs (a hidden one passed over) and never the window
// area's children behind it; a dialog without tabs swallows them.
#include "platform/ModalTabKeys.h"

#include "KeyboardKit.h"

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TestModalTabKeys : public QObject
{
    Q_OBJECT

    QMainWindow *main = nullptr;
    QMdiArea *area = nullptr;
    QMdiSubWindow *front = nullptr;

private slots:
    void initTestCase()
    {
        InstallModalTabKeys();
        InstallModalTabKeys();
    }

    // Two children in the window area, the second in front, holding the focus.
    void init()
    {
        main = new QMainWindow;
        area = new QMdiArea;
        main->setCentralWidget(area);
        area->addSubWindow(new QLineEdit)->show();
        front = area->addSubWindow(new QLineEdit);
        front->show();
        main->resize(800, 600);
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main));
        area->setActiveSubWindow(front);
        front->widget()->setFocus();
        QTRY_COMPARE(Focused(), front->widget());
    }
    void cleanup()
    {
        delete main;
        main = nullptr;
    }

    void theDialogsTabsSwitch_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("inPage");   // the focus in a page, or in a box above the tabs
        const int ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        for (bool inPage : {false, true}) {
            const char *where = inPage ? "in a page" : "above the tabs";
            QTest::addRow("Ctrl+Tab, %s", where) << int(Qt::Key_Tab) << ctrl << inPage;
            QTest::addRow("Ctrl+PageDown, %s", where) << int(Qt::Key_PageDown) << ctrl << inPage;
            QTest::addRow("Ctrl+Shift+Tab, %s", where) << int(Qt::Key_Tab) << ctrlShift << inPage;
            QTest::addRow("Ctrl+Shift+Backtab, %s", where) << int(Qt::Key_Backtab) << ctrlShift << inPage;
            QTest::addRow("Ctrl+PageUp, %s", where) << int(Qt::Key_PageUp) << ctrl << inPage;
        }
    }
    void theDialogsTabsSwitch()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, inPage);
        // 基本信息, 权限设置 and a third tab hidden (an operator who may not see it).
        QDialog dialog(front->widget());
        auto *top = new QLineEdit;
        auto *tabs = new QTabWidget;
        QList<QLineEdit *> boxes;
        for (const QString &caption : {u"基本信息"_s, u"权限设置"_s, u"隐藏"_s}) {
            auto *page = new QWidget;
            boxes << new QLineEdit;
            (new QVBoxLayout(page))->addWidget(boxes.last());
            tabs->addTab(page, caption);
        }
        tabs->setTabVisible(2, false);
        auto *column = new QVBoxLayout(&dialog);
        column->addWidget(top);
        column->addWidget(tabs);
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget *focus = inPage ? static_cast<QWidget *>(boxes.first()) : top;
        focus->setFocus();
        QTRY_COMPARE(Focused(), focus);

        // Both ways round the two tabs shown.
        for (int expected : {1, 0, 1}) {
            QTest::keyClick(Focused(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(tabs->currentIndex(), expected);
            QCOMPARE(area->activeSubWindow(), front);
            QCOMPARE(QApplication::activeWindow(), &dialog);
            // The focus stays in the dialog: above the tabs, or in the page brought forward.
            QCOMPARE(Focused(), inPage ? static_cast<QWidget *>(boxes.at(expected)) : top);
        }
        dialog.close();
        QCOMPARE(area->activeSubWindow(), front);
    }

    void aDialogWithoutTabsSwallowsTheKeys()
    {
        QDialog dialog(front->widget());
        auto *box = new QLineEdit(u"甲"_s);
        (new QVBoxLayout(&dialog))->addWidget(box);
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(box));
        const QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys = {
            {Qt::Key_Tab, Qt::ControlModifier}, {Qt::Key_PageDown, Qt::ControlModifier},
            {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_PageUp, Qt::ControlModifier}};
        for (const auto &[key, modifiers] : keys) {
            QTest::keyClick(box, key, modifiers);
            QCOMPARE(area->activeSubWindow(), front);
            QCOMPARE(Focused(), static_cast<QWidget *>(box));
            QCOMPARE(box->text(), u"甲"_s);
        }
    }

    // Without modality the window area goes on switching its children, as before.
    void aChildWindowStillSwitches()
    {
        QMdiSubWindow *back = area->subWindowList().first();
        QTest::keyClick(Focused(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(area->activeSubWindow(), back);
    }
};

QTEST_MAIN(TestModalTabKeys)
#include "tst_modaltabkeys.moc"
