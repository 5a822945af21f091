// Every list window by the keyboard alone: Tab from the rows reaches each button, tick box
// and choice of radios the window shows, the commands of its bar first; Enter or Space
// presses the one focused, the arrows move within a choice. Over the master-data lists, the document lists and the report windows.
#include "KeyboardKit.h"
#include "MainWindowKit.h"
#include "PagedListKit.h"
#include "TestSupport.h"

#include "charges/AC_ChargeQuery1.h"
#include "charges/AC_ChargeQuery2.h"
#include "documents/PR_PrintCfgList.h"
#include "organisation/AA_BaseList.h"
#include "organisation/AA_StaffList.h"
#include "organisation/AA_UnitList.h"
#include "organisation/Clt_DepartmentList.h"
#include "organisation/Clt_TreeList.h"
#include "outsourcing/OT_OutQuery1.h"
#include "partners/AA_CustomerList.h"
#include "partners/AA_GoodsList.h"
#include "partners/AA_ProviderList.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "reports/RE_AC_ChargeDetail1.h"
#include "reports/RE_AL_MonthTotal1.h"
#include "reports/RE_SO_SODetail1.h"
#include "reports/RE_SO_SODetail2.h"
#include "reports/RE_SO_SOTotal1.h"
#include "sales/SS_SaleQuery1.h"
#include "shell/Clt_OpLog.h"
#include "shell/Clt_SysLog.h"
#include "shell/Main.h"
#include "shell/ShellOpeners.h"
#include "shell/WindowOpeners.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

struct ListWindow {
    const char *name;
    std::function<QWidget *()> make;
};

const QList<ListWindow> &Windows()
{
    static const QList<ListWindow> windows = {
        // master data
        {"员工目录", [] { return new TFrm_AA_StaffList; }},
        {"客户资料", [] { return new TFrm_AA_CustomerList; }},
        {"供应商资料", [] { return new TFrm_AA_ProviderList; }},
        {"产品资料", [] { return new TFrm_AA_GoodsList; }},
        {"计量单位", [] { return new TFrm_AA_UnitList; }},
        {"基础资料", [] { return new TFrm_AA_BaseList; }},
        {"部门资料", [] { return new TFrm_Clt_DepartmentList; }},
        {"产品分类",
         [] {
             auto *w = new TFrm_Clt_TreeList;
             w->TableName = u"aa_goodstype"_s;
             w->KeyFieldName = u"goodstypeid"_s;
             return w;
         }},
        {"系统日志", [] { return new TFrm_Clt_SysLog; }},
        {"操作日志", [] { return new TFrm_Clt_OpLog; }},
        {"打印配置", [] { return new TFrm_PR_PrintCfgList; }},
        // documents
        {"业务查询", [] { return new TFrm_SS_SaleQuery1; }},
        {"收款查询", [] { return new TFrm_AC_ChargeQuery1; }},
        {"收付款查询", [] { return new TFrm_AC_ChargeQuery2; }},
        {"外协查询", [] { return new TFrm_OT_OutQuery1; }},
        // reports
        {"对账明细", [] { return new TFrm_RE_SO_SODetail1; }},
        {"业务明细", [] { return new TFrm_RE_SO_SODetail2; }},
        {"业务汇总", [] { return new TFrm_RE_SO_SOTotal1; }},
        {"收支明细", [] { return new TFrm_RE_AC_ChargeDetail1; }},
        {"月度汇总", [] { return new TFrm_RE_AL_MonthTotal1; }},
    };
    return windows;
}

// Where the keyboard starts: the window's grid, or its tree where it has no grid.
QWidget *RowsOf(QWidget *window)
{
    if (auto *grid = window->findChild<GridView *>(u"cxGDBTV_M"_s))
        return grid->treeView();
    return window->findChild<QTreeWidget *>(u"TreeView1"_s);
}

// The buttons an operator sees and may press: not the parts of a grid, a tab strip, a date or
// a drop-down box, which their own keys serve.
QList<QAbstractButton *> PressableButtons(QWidget *window)
{
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || !b->isEnabled())
            continue;
        bool part = false;
        for (QWidget *p = b->parentWidget(); p && p != window && !part; p = p->parentWidget())
            part = qobject_cast<GridView *>(p) || qobject_cast<QTabBar *>(p) || qobject_cast<TDropDownBox *>(p)
                   || qobject_cast<QAbstractSpinBox *>(p);
        if (!part)
            buttons << b;
    }
    return buttons;
}

// Whether Tab reaches the radio's choice: a choice is one stop and the arrow keys move within
// it.
bool ChoiceReached(const QAbstractButton *radio, const QList<QAbstractButton *> &reached)
{
    if (!qobject_cast<const QRadioButton *>(radio) || !radio->autoExclusive())
        return false;
    for (const QAbstractButton *b : reached)
        if (qobject_cast<const QRadioButton *>(b)
            && (radio->group() ? b->group() == radio->group() : b->parentWidget() == radio->parentWidget()))
            return true;
    return false;
}

// Tab from the rows once round the window: the buttons that took the focus, in order.
QList<QAbstractButton *> TabRound(QWidget *rows)
{
    QList<QAbstractButton *> reached;
    for (int presses = 0; presses < 300; ++presses) {
        Press(Qt::Key_Tab);
        QWidget *focused = Focused();
        if (!focused || focused == rows)
            break;
        if (auto *b = qobject_cast<QAbstractButton *>(focused); b && !reached.contains(b))
            reached << b;
    }
    return reached;
}

// From each control of the window that Tab can reach (but those skip passes over), Tab and
// Shift+Tab pressed until the rows have the focus: the controls from which they never came,
// with the key. tried counts the rounds.
QStringList KeysNotBackToRows(QWidget *window, QWidget *rows, int *tried,
                              const std::function<bool(QWidget *)> &skip = {})
{
    QStringList stuck;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(window) || !control->isEnabled() || control->focusProxy()
            || !(control->focusPolicy() & Qt::TabFocus) || (skip && skip(control)))
            continue;
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            control->setFocus(Qt::OtherFocusReason);
            if (Focused() != control)
                break;
            ++*tried;
            for (int presses = 0; presses < 300 && Focused() != rows; ++presses)
                Press(key);
            if (Focused() != rows)
                stuck << QString::fromLatin1(control->metaObject()->className()) + u' ' + control->objectName()
                             + (key == Qt::Key_Tab ? u" Tab"_s : u" Shift+Tab"_s);
        }
    }
    return stuck;
}

// More staff than a page holds: the pager of the staff list has buttons to press.
void AddStaff()
{
    ExecData({u"INSERT INTO aa_staff (staffid, name) VALUES (901, '甲'), (902, '乙'), (903, '丙'), (904, '丁'), (905, '戊')"_s});
}

// The table's window shown, with more staff than a page holds, and settled; null when it never
// settled.
QWidget *ShowListWindow(int window)
{
    AddStaff();
    QWidget *w = ShowAndSettle(Windows().at(window).make());
    return w && WaitForAllWorkers(5000) ? w : nullptr;
}

QStringList Captions(const QList<QAbstractButton *> &buttons)
{
    QStringList captions;
    for (const QAbstractButton *b : buttons)
        captions << b->text();
    return captions;
}

} // namespace

class TestListKeys : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    void everyButtonByTab_data()
    {
        QTest::addColumn<int>("window");
        // The commands Tab reaches first from the rows, in the order they stand.
        QTest::addColumn<QStringList>("afterRows");
        const QStringList masterBar{u"新增"_s, u"修改"_s, u"删除"_s, u"退出"_s};
        const QStringList afterRows[] = {
            masterBar,
            masterBar,
            masterBar,
            masterBar,
            masterBar,
            masterBar,
            masterBar,
            {u"新增同级"_s, u"新增下级"_s, u"修改"_s, u"删除"_s, u"退出"_s},
            {u"删除"_s, u"退出"_s},
            {u"导出"_s, u"退出"_s},
            {u"编辑样式"_s, u"新增样式"_s, u"修改抬头"_s, u"导入样式"_s, u"导出样式"_s, u"恢复默认样式"_s,
             u"删除样式"_s, u"预览样式"_s, u"退出(&C)"_s},
            {u"审核"_s, u"删除"_s, u"业务收款"_s, u"打印"_s, u"退出"_s},
            {},
            {},
            {},
            {u"打印"_s, u"导出"_s, u"退出"_s},
            {u"导出"_s, u"退出"_s},
            {u"导出"_s, u"退出"_s},
            {u"导出"_s, u"退出"_s},
            {u"导出"_s, u"退出"_s},
        };
        for (int i = 0; i < Windows().size(); ++i)
            QTest::newRow(Windows().at(i).name) << i << afterRows[i];
    }

    void everyButtonByTab()
    {
        QFETCH(int, window);
        QFETCH(QStringList, afterRows);
        PagedListHome home;
        QPointer<QWidget> w = ShowListWindow(window);
        QVERIFY(w);
        QWidget *rows = RowsOf(w);
        QVERIFY(rows);
        rows->setFocus();
        QTRY_COMPARE(Focused(), rows);

        const QList<QAbstractButton *> reached = TabRound(rows);
        QCOMPARE(Focused(), rows);   // round the window and back to the rows
        if (!afterRows.isEmpty())
            QCOMPARE(Captions(reached.mid(0, afterRows.size())), afterRows);
        QStringList missed;
        for (QAbstractButton *b : PressableButtons(w))
            if (!reached.contains(b) && !ChoiceReached(b, reached))
                missed << b->objectName() + u'=' + b->text();
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u", "_s)));
        w->close();
        QTRY_VERIFY_CLOSED(w);
    }

    // A command reached by Tab answers Enter and Space as a click; a tick box turns by Space;
    // a choice of radios is one stop, and Down there checks the next radio.
    void focusedControlPressedByKey_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        const int staff = 0, report = 16;
        QTest::newRow("查询 by Enter") << staff << u"SpeedButton3"_s << int(Qt::Key_Return);
        QTest::newRow("查询 by Space") << staff << u"SpeedButton3"_s << int(Qt::Key_Space);
        QTest::newRow("pager 下一页 by Enter") << staff << u"SpBtNext"_s << int(Qt::Key_Enter);
        QTest::newRow("state radios by Down") << staff << u"RadioButton"_s << int(Qt::Key_Down);
        QTest::newRow("report tick box by Space") << report << u"CheckBox6"_s << int(Qt::Key_Space);
        QTest::newRow("report radios by Down") << report << u"RadioButton"_s << int(Qt::Key_Down);
    }

    void focusedControlPressedByKey()
    {
        QFETCH(int, window);
        QFETCH(QString, control);
        QFETCH(int, key);
        PagedListHome home;
        QPointer<QWidget> w = ShowListWindow(window);
        QVERIFY(w);
        QWidget *rows = RowsOf(w);
        rows->setFocus();
        QTRY_COMPARE(Focused(), rows);
        // The first radio reached; any other control by its name.
        const bool radio = control == u"RadioButton"_s;
        const auto wanted = [&](QAbstractButton *b) {
            return radio ? qobject_cast<QRadioButton *>(b) != nullptr : b->objectName() == control;
        };
        QAbstractButton *target = nullptr;
        for (int presses = 0; presses < 300 && !target; ++presses) {
            Press(Qt::Key_Tab);
            auto *b = qobject_cast<QAbstractButton *>(Focused());
            if (b && wanted(b))
                target = b;
        }
        QVERIFY2(target, qPrintable(control));
        const bool wasChecked = target->isChecked();
        QSignalSpy clicked(target, &QAbstractButton::clicked);
        Press(Qt::Key(key));
        if (radio) {
            auto *next = qobject_cast<QRadioButton *>(Focused());
            QVERIFY(next && next != target);
            QVERIFY(next->isChecked());
            QVERIFY(!target->isChecked());
            QCOMPARE(next->group(), target->group());
        } else {
            QTRY_COMPARE(clicked.size(), 1);
            if (target->isCheckable())
                QCOMPARE(target->isChecked(), !wasChecked);
        }
        QTRY_VERIFY(Idle(w));
        QVERIFY(WaitForAllWorkers(5000));
        w->close();
        QTRY_VERIFY_CLOSED(w);
    }

    // From every control the window lets Tab reach, Tab and Shift+Tab come back round to the
    // rows: no control keeps the keyboard from the list.
    void tabComesBackToTheRows_data()
    {
        QTest::addColumn<int>("window");
        for (int i = 0; i < Windows().size(); ++i)
            QTest::newRow(Windows().at(i).name) << i;
    }

    void tabComesBackToTheRows()
    {
        QFETCH(int, window);
        PagedListHome home;
        QPointer<QWidget> w = ShowListWindow(window);
        QVERIFY(w);
        QWidget *rows = RowsOf(w);
        QVERIFY(rows);

        int tried = 0;
        const QStringList stuck = KeysNotBackToRows(w, rows, &tried);
        QVERIFY(tried > 2);
        QVERIFY2(stuck.isEmpty(), qPrintable(stuck.join(u", "_s)));
        w->close();
        QTRY_VERIFY_CLOSED(w);
    }

    // 业务查询 in the main window, the welcome page open behind it: from each control of the
    // main window and of the list, Tab and Shift+Tab come round to the order grid, where
    // Shift+F10 opens the row menu.
    void orderGridComesBackInTheMainWindow()
    {
        PagedListHome home;
        ClearWindowOpeners();
        RegisterShellOpeners();
        RegisterChildOpener(u"TFrm_SS_SaleQuery1"_s, [](QWidget *parent) -> QWidget * {
            return new TFrm_SS_SaleQuery1(parent);
        });
        AddFixtureOrder();
        ExecData({u"UPDATE ss_sale SET billdate=date('now','localtime')"_s});
        TFrm_Main main;
        QVERIFY(ShowMain(main));
        main.ResetChildTabs();
        QVERIFY(main.FindChildWindow(u"导航窗口"_s));
        main.RunCommand(u"B_Y_BillCxClick"_s);
        QMdiSubWindow *sub = main.FindChildWindow(u"业务查询"_s);
        QVERIFY(sub);
        auto *list = qobject_cast<TFrm_SS_SaleQuery1 *>(sub->widget());
        QVERIFY(list);
        QTRY_VERIFY(Idle(list));
        QVERIFY(WaitForAllWorkers(5000));
        QWidget *rows = list->cxGDBTV_M->treeView();
        QVERIFY(list->cxGDBTV_M->dataRowCount() > 0);

        int tried = 0;
        // Not the controls of the children behind: a click brings such a child forward.
        const QStringList stuck = KeysNotBackToRows(&main, rows, &tried, [sub](QWidget *control) {
            for (QWidget *p = control; p; p = p->parentWidget())
                if (auto *host = qobject_cast<QMdiSubWindow *>(p))
                    return host != sub;
            return false;
        });
        QVERIFY(tried > 10);
        QVERIFY2(stuck.isEmpty(), qPrintable(stuck.join(u", "_s)));
        QCOMPARE(main.MdiArea->activeSubWindow(), sub);
        // Shift+F10 there opens the row menu as well.
        Press(Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(list->PopupMenu1));
        QTest::keyClick(list->PopupMenu1, Qt::Key_Escape);
        QTRY_COMPARE(Focused(), rows);
        ClearWindowOpeners();
    }

    // Shift+F10 on a list's rows opens the menu the Menu key opens there (the operation log
    // and the print styles have none).
    void shiftF10OpensTheRowMenu_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<bool>("menu");
        for (int i = 0; i < Windows().size(); ++i) {
            const QByteArray name = Windows().at(i).name;
            QTest::newRow(name) << i << u"cxGDBTV_M"_s << (name != "操作日志" && name != "打印配置");
        }
        QTest::newRow("业务查询 lines") << 11 << u"cxGDBTV_D1"_s << true;
    }

    void shiftF10OpensTheRowMenu()
    {
        QFETCH(int, window);
        QFETCH(QString, grid);
        QFETCH(bool, menu);
        PagedListHome home;
        QPointer<QWidget> w = ShowListWindow(window);
        QVERIFY(w);
        auto *view = w->findChild<GridView *>(grid);
        QWidget *rows = view ? view->treeView() : RowsOf(w);
        QVERIFY(rows);
        rows->setFocus();
        QTRY_COMPARE(Focused(), rows);

        const auto menuBy = [](const std::function<void()> &press) -> QMenu * {
            press();
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (menu) {
                QTest::keyClick(menu, Qt::Key_Escape);
                [&] { QTRY_VERIFY(!QApplication::activePopupWidget()); }();
            }
            return menu;
        };
        QMenu *byMenuKey = menuBy(PressMenuKey);
        QCOMPARE(byMenuKey != nullptr, menu);
        QCOMPARE(Focused(), rows);
        QMenu *byShiftF10 = menuBy([] { Press(Qt::Key_F10, Qt::ShiftModifier); });
        QCOMPARE(byShiftF10, byMenuKey);
        QCOMPARE(Focused(), rows);
        w->close();
        QTRY_VERIFY_CLOSED(w);
    }
};

QTEST_MAIN(TestListKeys)
#include "tst_listkeys.moc"
