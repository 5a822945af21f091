#include "platform/Prompts.h"
#include "platform/Ribbon.h"
#include "shared/KVZ63Clt.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/ChildWindow.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

// A dialog with typed members, as the real modal windows declare them.
class MemberDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int ImportKind MEMBER ImportKind)
    Q_PROPERTY(bool FromMenu MEMBER FromMenu)
    Q_PROPERTY(bool Saved MEMBER Saved)
public:
    using QDialog::QDialog;
    // Starts at -1, so the 1 the import case expects can only come from the command writing the
    // property.
    int ImportKind = -1;
    bool FromMenu = false;
    // Travels the other way: the dialog sets it before accept(), and the command reads it once the
    // dialog has closed.
    bool Saved = false;
};

// A child that keeps itself open (an editor with unsaved changes that were not given up).
class StubbornForm : public TChildForm
{
public:
    using TChildForm::TChildForm;

protected:
    // An ignored close event makes close() fail, so the sub-window and its tab have to stay. The
    // base handler is deliberately not called.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Texts come in strip order, so a comparison checks the order of the tabs as well as their
// captions.
QStringList TabTexts(const TFrm_Main &main)
{
    QStringList texts;
    for (int i = 0; i < main.cxPageControl1->count(); ++i)
        texts << main.cxPageControl1->tabText(i);
    return texts;
}

QString CurrentTab(const TFrm_Main &main)
{
    return main.cxPageControl1->tabText(main.cxPageControl1->currentIndex());
}

// Uses currentSubWindow(), which still answers when the application is not the active one, where
// activeSubWindow() would give null. With no child the result is empty, as is CurrentTab() on an
// empty strip, so the two also agree when nothing is open.
QString CurrentChild(const TFrm_Main &main)
{
    QMdiSubWindow *sub = main.MdiArea->currentSubWindow();
    return sub && sub->widget() ? sub->widget()->windowTitle() : QString();
}

// Each sub-window returned by ChildWindows() must hold a widget, since its title is read without a
// check.
QStringList ChildCaptions(const TFrm_Main &main)
{
    QStringList captions;
    for (QMdiSubWindow *sub : main.ChildWindows())
        captions << sub->widget()->windowTitle();
    return captions;
}

// The style decides which side of a tab carries the close button, so both are tried. Null means
// that the tab has no button, which callers use as the test for "cannot be closed here".
QAbstractButton *TabCloseButton(const TFrm_Main &main, int index)
{
    for (auto side : {QTabBar::RightSide, QTabBar::LeftSide}) {
        if (auto *button = qobject_cast<QAbstractButton *>(main.cxPageControl1->tabButton(index, side)))
            return button;
    }
    return nullptr;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    // Made in init() and deleted in cleanup(); between the two it is the same object as the global
    // Frm_Main.
    TFrm_Main *main = nullptr;
    QHash<QString, int> made; // windows made per caption

    // Registers a child opener for the class that makes a TChildForm captioned as given.
    void registerChild(const QString &windowClass, const QString &caption)
    {
        // The caption is captured by value because the opener runs long after registerChild() has
        // returned. The count rises only when a window is really built, so a count of 1 after two
        // commands proves that the first window was reused.
        RegisterChildOpener(windowClass, [this, caption](QWidget *) {
            ++made[caption];
            return new TChildForm(caption);
        });
    }

    // Goes straight to OpenChildWindow(), so no opener is needed and nothing is counted in made.
    // Cases that call it first get the welcome page at tab index 0.
    QMdiSubWindow *openWelcome()
    {
        // The welcome page is a plain widget here; any child works with the strip.
        return main->OpenChildWindow(new QWidget, WelcomeCaption);
    }

private slots:
    // Qt Test calls this before each test function, and again for each data row of a data-driven
    // one.
    void init()
    {
        home = new TestHome(false);
        // Commands test the operator's rights; an administrator holds them all.
        CurRole = AdminRoleText;
        // Openers live in a global registry. They are emptied before the two standard ones are
        // added below, so a case that registers nothing more knows exactly which windows exist.
        ClearWindowOpeners();
        made.clear();
        NewBillKind = 0;
        main = new TFrm_Main;
        main->resize(1200, 800);
        main->show();
        // Cases look at isVisible(), keyboard focus and real sizes, which mean little until the
        // window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCOMPARE(Frm_Main, main);
        // These two classes are opened by B_B_CustomerListClick and B_B_ChargeListClick; the
        // handler name of the second does not match its window class.
        registerChild("TFrm_AA_CustomerList", "客户目录");
        registerChild("TFrm_AA_GoodsList", "产品目录");
    }

    void cleanup()
    {
        // A worker may still have a step to run against a window, so the workers must end before
        // the main window and its children are deleted.
        QVERIFY(WaitForAllWorkers(5000));
        delete main;
        main = nullptr;
        // Deleting the main window must also clear the global pointer, or the next init() would
        // start with a dangling one.
        QVERIFY(!Frm_Main);
        // Several cases register lambdas that capture their own locals by reference. Those locals
        // are gone by now, so the openers must go before another command can call them.
        ClearWindowOpeners();
        delete home;
        home = nullptr;
    }

    void openingTwiceBringsTheFirstForward()
    {
        // Through the ribbon, as the operator clicks.
        main->dxRibbon1->action("B_B_CustomerListClick")->trigger();
        main->RunCommand("B_B_ChargeListClick");
        QCOMPARE(TabTexts(*main), QStringList({"客户目录", "产品目录"}));
        QCOMPARE(CurrentTab(*main), QString("产品目录"));
        QCOMPARE(CurrentChild(*main), QString("产品目录"));

        // The second trigger has to find the open window by its caption. Coming forward changes
        // the current tab but not the order of the tabs.
        main->dxRibbon1->action("B_B_CustomerListClick")->trigger();
        QCOMPARE(made.value("客户目录"), 1);
        QCOMPARE(ChildCaptions(*main), QStringList({"客户目录", "产品目录"}));
        QCOMPARE(TabTexts(*main), QStringList({"客户目录", "产品目录"}));
        QCOMPARE(CurrentTab(*main), QString("客户目录"));
        QCOMPARE(CurrentChild(*main), QString("客户目录"));

        // Activating a child by hand moves the tab; selecting a tab moves the child.
        main->MdiArea->setActiveSubWindow(main->FindChildWindow("产品目录"));
        QCOMPARE(CurrentTab(*main), QString("产品目录"));
        main->cxPageControl1->setCurrentIndex(0);
        QCOMPARE(CurrentChild(*main), QString("客户目录"));
        // Asking for a caption that is not open returns false and creates nothing.
        QVERIFY(!main->ActivateChildByCaption("业务查询"));
    }

    // A child window opens, and comes forward again, on a control the operator sees: never on
    // the window itself, nor on a hidden one first in its Tab chain (a picker's search box).
    void childFocusRestsOnAVisibleControl()
    {
        auto *form = new TChildForm("客户目录");
        // Lets the form itself take focus, so that the test can park focus there further down.
        form->setFocusPolicy(Qt::StrongFocus);
        auto *panel = new QWidget(form);
        // Created before the visible box, so it comes first in the Tab chain; a plain "first in
        // chain" choice would land on it.
        auto *hidden = new QLineEdit(panel);
        panel->hide();
        auto *box = new QLineEdit(form);
        box->move(10, 40);
        main->OpenChildWindow(form);
        QTRY_COMPARE(QApplication::focusWidget(), box);

        // Moves focus off the box first. Otherwise its return to the box after the tab switch
        // could be nothing more than Qt restoring the previous focus widget.
        form->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form);
        main->RunCommand("B_B_ChargeListClick");
        QCOMPARE(CurrentChild(*main), QString("产品目录"));
        main->cxPageControl1->setCurrentIndex(0);
        QCOMPARE(CurrentChild(*main), QString("客户目录"));
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QVERIFY(!hidden->hasFocus());
    }

    void closeButtonOnlyOnTheActiveTab()
    {
        main->RunCommand("B_B_CustomerListClick");
        main->RunCommand("B_B_ChargeListClick");
        // The button belongs to whichever tab is current: first on index 1 with none on index 0,
        // then the reverse after the switch.
        QVERIFY(TabCloseButton(*main, 1) && TabCloseButton(*main, 1)->isVisible());
        QVERIFY(!TabCloseButton(*main, 0));
        main->ActivateChildByCaption("客户目录");
        QVERIFY(TabCloseButton(*main, 0) && TabCloseButton(*main, 0)->isVisible());
        QVERIFY(!TabCloseButton(*main, 1));
    }

    void windowKindIsSetOnlyWhenTheWindowIsMade()
    {
        QList<int> kindsSeen;
        RegisterChildOpener("TFrm_AA_ModalAdd1", [&](QWidget *) {
            // Records the kind at the moment of construction, which is when the command must
            // already have set it.
            kindsSeen << NewBillKind;
            return new TChildForm(QString());
        });
        // 7 is a marker that neither command uses. The command must replace it with 0 before the
        // opener runs, so the opener sees 0.
        NewBillKind = 7;
        main->RunCommand("B_Y_NewShdClick");
        QCOMPARE(kindsSeen, QList<int>({0}));
        QCOMPARE(ChildCaptions(*main), QStringList({"业务开单"}));
        QVERIFY(!main->SaleWindowExisted);

        // This time the window is already open, so the opener does not run and the marker 7 must
        // survive. SaleWindowExisted tells the two outcomes apart.
        NewBillKind = 7;
        main->RunCommand("B_Y_NewShdClick");
        QCOMPARE(NewBillKind, 7);
        QVERIFY(main->SaleWindowExisted);

        // The same window class under its other caption is a child of its own.
        main->RunCommand("B_Y_BillMxTjClick");
        // The second caption brings kind 1. The list holds two entries for three commands, because
        // the repeated one built nothing.
        QCOMPARE(kindsSeen, QList<int>({0, 1}));
        QCOMPARE(TabTexts(*main), QStringList({"业务开单", "外协开单"}));
    }

    // The rows name ways to close a child; all must end in the same state, apart from "all", which
    // takes the other child too.
    void closingRemovesTheTab_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("tab close button") << "tab";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close() of the form") << "form";
        QTest::newRow("close box of the sub-window") << "host";
        QTest::newRow("全部关闭") << "all";
    }

    void closingRemovesTheTab()
    {
        QFETCH(QString, how);
        openWelcome();
        main->RunCommand("B_B_CustomerListClick");
        main->RunCommand("B_B_ChargeListClick");
        main->ActivateChildByCaption("客户目录");
        QMdiSubWindow *host = main->FindChildWindow("客户目录");
        // QPointer turns null when the widget is deleted, which lets the case tell a window that
        // was freed from one that was merely hidden.
        QPointer<QWidget> form = host->widget();
        QPointer<QWidget> other = main->FindChildWindow("产品目录")->widget();

        if (how == "tab") {
            // Index 1 is the customer list, as the welcome page holds tab 0. It was activated
            // above because an inactive tab has no button.
            QAbstractButton *button = TabCloseButton(*main, 1);
            QVERIFY(button && button->isVisible());
            button->click();
        } else if (how == "esc") {
            QTest::keyClick(form, Qt::Key_Escape);
        } else if (how == "form") {
            form->close();
        } else if (how == "host") {
            host->close();
        } else {
            main->RunCommand("B_W_CloseAllClick");
            QCOMPARE(home->questions, QStringList({"是否确定全部关闭当前子窗口？"}));
        }

        // The welcome page survives all five ways of closing, including the one that closes
        // everything.
        const QStringList left = how == "all" ? QStringList({"导航窗口"})
                                              : QStringList({"导航窗口", "产品目录"});
        QCOMPARE(TabTexts(*main), left);
        QCOMPARE(ChildCaptions(*main), left);
        // The tab is gone at once, but the form is freed later from the event loop, hence the
        // retrying check.
        QTRY_VERIFY(form.isNull());
        QCOMPARE(other.isNull(), how == "all");
        QTRY_COMPARE(CurrentTab(*main), CurrentChild(*main));

        // Open again: a new window and a new tab.
        main->RunCommand("B_B_CustomerListClick");
        // A count of 2 shows that the closed window was not brought back.
        QCOMPARE(made.value("客户目录"), 2);
        QCOMPARE(TabTexts(*main).count("客户目录"), 1);
    }

    void childIsNotFreedUnderItsWorker()
    {
        main->RunCommand("B_B_CustomerListClick");
        QPointer<QWidget> form = main->FindChildWindow("客户目录")->widget();
        // Shared with the worker, which may outlive a failed test.
        struct Shared { QSemaphore release; bool stepRan = false; };
        auto shared = std::make_shared<Shared>();
        // If a check fails and the function returns early, the worker would wait on the semaphore
        // for good and cleanup() could not see it end. After a normal run this second release
        // merely adds a count that nobody takes.
        const auto releaseAtEnd = qScopeGuard([shared] { shared->release.release(); });
        // The worker blocks until the test releases it, which keeps it alive across the closing of
        // its window. stepRan becomes true only if the form still exists and is hidden when the
        // last step runs.
        RunWorker(form, [shared, form] {
            shared->release.acquire();
            SyncStep([shared, form] { shared->stepRan = form && !form->isVisible(); });
        });

        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(main->ChildWindows().isEmpty());
        QCOMPARE(main->cxPageControl1->count(), 0);
        // Forces any deletion already posted to happen now. If closing had simply called
        // deleteLater(), the form would be gone after this line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form);

        // Opened again meanwhile: a new window beside the one waiting to be freed.
        main->RunCommand("B_B_CustomerListClick");
        // The closed form still exists, but it must no longer be found by its caption, so the
        // command builds a second one.
        QCOMPARE(made.value("客户目录"), 2);
        QCOMPARE(TabTexts(*main), QStringList({"客户目录"}));
        QVERIFY(main->FindChildWindow("客户目录")->widget() != form);

        // Once the worker has finished, nothing holds the form any longer and it is freed.
        shared->release.release();
        QTRY_VERIFY(form.isNull());
        QVERIFY(shared->stepRan); // the worker's last step still found its window
    }

    void mainWaitDisablesTheMainWindow()
    {
        // Disabling the window and showing the shared wait window go together, and the call with
        // false must undo both.
        main->ShowMainWait(true, WaitTextLoading);
        QVERIFY(!main->isEnabled());
        QVERIFY(SharedWaitWindow()->isVisible());
        QCOMPARE(SharedWaitWindow()->LB_Content->text(), WaitTextLoading);
        main->ShowMainWait(false, QString());
        QVERIFY(main->isEnabled());
        QVERIFY(!SharedWaitWindow()->isVisible());
    }

    void welcomeAndRefusalsStayOpen()
    {
        openWelcome();
        RegisterChildOpener("TFrm_AA_ProviderList",
                            [](QWidget *) { return new StubbornForm(QString()); });
        // Opens the form that refuses to close, as tab 1 between the welcome page and the customer
        // list.
        main->RunCommand("B_B_HouseListClick");
        main->RunCommand("B_B_CustomerListClick");
        const QStringList all({"导航窗口", "外协目录", "客户目录"});

        // The welcome page's tab has no close button.
        main->ActivateChildByCaption(WelcomeCaption);
        QCOMPARE(CurrentTab(*main), WelcomeCaption);
        // The tab is the current one here, so the button is missing because of the page and not
        // because the tab is inactive.
        QVERIFY(!TabCloseButton(*main, 0));
        QCOMPARE(TabTexts(*main), all);

        // 全部关闭 answered no closes nothing.
        home->answers = {false};
        main->RunCommand("B_W_CloseAllClick");
        QCOMPARE(ChildCaptions(*main), all);
        QCOMPARE(TabTexts(*main), all);

        // A child that refuses to close keeps its tab; the others go.
        main->RunCommand("B_W_CloseAllClick");
        const QStringList left({"导航窗口", "外协目录"});
        QCOMPARE(ChildCaptions(*main), left);
        QCOMPARE(TabTexts(*main), left);
    }

    void minimizeAllLeavesTheWelcomePage()
    {
        QMdiSubWindow *welcome = openWelcome();
        main->RunCommand("B_B_CustomerListClick");
        main->RunCommand("B_B_ChargeListClick");
        QMdiSubWindow *customers = main->FindChildWindow("客户目录");
        QMdiSubWindow *goods = main->FindChildWindow("产品目录");

        // Tiling and cascading keep the main window's size, however large the children are.
        const QSize mainSize = main->size();
        main->RunCommand("B_W_TileClick");
        QCOMPARE(main->size(), mainSize);
        // Two columns of two rows; the last row's child takes the whole row.
        const QSize area = main->MdiArea->viewport()->size();
        // Halves use integer division, and the last row takes the remainder. In an area 701 high
        // the first row is 350 and the second starts at 350 and is 351 high, so no pixel row is
        // left over.
        QCOMPARE(welcome->geometry(), QRect(0, 0, area.width() / 2, area.height() / 2));
        QCOMPARE(customers->geometry().topLeft(), QPoint(area.width() / 2, 0));
        QCOMPARE(goods->geometry(), QRect(0, area.height() / 2, area.width(),
                                          area.height() - area.height() / 2));
        main->RunCommand("B_W_CascadeClick");
        QCOMPARE(main->size(), mainSize);
        QVERIFY(customers->geometry().topLeft() != goods->geometry().topLeft());

        // The active flag is masked out because minimising the others may move activation to the
        // welcome page; only its minimised or maximised state has to stay as it was.
        const Qt::WindowStates welcomeState = welcome->windowState() & ~Qt::WindowActive;
        main->RunCommand("B_W_MinimizeAllClick");
        QVERIFY(customers->isMinimized());
        QVERIFY(goods->isMinimized());
        QCOMPARE(welcome->windowState() & ~Qt::WindowActive, welcomeState);
        QCOMPARE(CurrentTab(*main), WelcomeCaption);
        QCOMPARE(CurrentChild(*main), WelcomeCaption);

        // 排列图标 lines the minimised children up along the bottom, side by side.
        main->RunCommand("B_W_ArrangeIconsClick");
        const int bottom = main->MdiArea->viewport()->height();
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. In
        // a viewport 600 high, a child at y 570 with height 30 has bottom 599, and 599 + 1 meets
        // 600.
        QCOMPARE(customers->geometry().bottom() + 1, bottom);
        QCOMPARE(goods->geometry().bottom() + 1, bottom);
        QVERIFY(!customers->geometry().intersects(goods->geometry()));

        // Selecting the tab of a minimised child maximises it.
        main->cxPageControl1->setCurrentIndex(1);
        QVERIFY(customers->isMaximized());
        QCOMPARE(CurrentChild(*main), QString("客户目录"));
        QVERIFY(!welcome->isMinimized());
        // The welcome page's own tab brings it forward, nothing more.
        QVERIFY(main->ActivateChildByCaption(WelcomeCaption));
        QCOMPARE(CurrentChild(*main), WelcomeCaption);
    }

    void sizesStayAtLeastTheMinimum()
    {
        main->RunCommand("B_B_CustomerListClick");
        QMdiSubWindow *host = main->FindChildWindow("客户目录");
        // The size is asked of the sub-window, but the minimum is checked on the form inside it,
        // where the controls have to fit.
        host->resize(400, 300);
        QVERIFY(host->widget()->width() >= MinFormWidth);
        QVERIFY(host->widget()->height() >= MinFormHeight);

        // A child without the minimum (the system log) may shrink.
        QMdiSubWindow *log = main->OpenChildWindow(new TChildForm("系统日志", nullptr, false));
        log->resize(400, 300);
        // Without the minimum the requested size must be taken exactly, not just approximately.
        QCOMPARE(log->size(), QSize(400, 300));

        main->resize(400, 300);
        QVERIFY(main->width() >= MinFormWidth);
        QVERIFY(main->height() >= MinFormHeight);
    }

    // Width and height are raised independently. The rows sit on the edge: 834 becomes 835 and 499
    // becomes 500, while exactly 835 x 500 is left alone.
    void enforceMinFormSize_data()
    {
        QTest::addColumn<QSize>("before");
        QTest::addColumn<QSize>("after");
        QTest::newRow("both small") << QSize(400, 300) << QSize(835, 500);
        QTest::newRow("narrow") << QSize(834, 700) << QSize(835, 700);
        QTest::newRow("low") << QSize(900, 499) << QSize(900, 500);
        QTest::newRow("large enough") << QSize(835, 500) << QSize(835, 500);
    }

    void enforceMinFormSize()
    {
        QFETCH(QSize, before);
        QFETCH(QSize, after);
        QWidget form;
        form.resize(before);
        EnforceMinFormSize(&form);
        QCOMPARE(form.size(), after);
    }

    // The size is three quarters of the work area, with the division done first in whole numbers.
    // For 1603 x 899 that is 1603 / 4 = 400, times 3 = 1200, and 899 / 4 = 224, times 3 = 672.
    // Multiplying first would give 1202 and 674, so this row pins the order of the steps.
    void sizeFormToWorkArea_data()
    {
        QTest::addColumn<QSize>("workArea");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1001 x 601") << QSize(1001, 601) << QSize(750, 450);
        QTest::newRow("1000 x 600") << QSize(1000, 600) << QSize(750, 450);
        QTest::newRow("1603 x 899") << QSize(1603, 899) << QSize(1200, 672);
    }

    void sizeFormToWorkArea()
    {
        QFETCH(QSize, workArea);
        QFETCH(QSize, size);
        // Written directly, because SizeFormToWorkArea() takes its measure from these globals and
        // not from the dialog or its parent.
        WorkAreaWidth = workArea.width();
        WorkAreaHeight = workArea.height();
        QWidget dialog;
        SizeFormToWorkArea(&dialog);
        QCOMPARE(dialog.size(), size);
    }

    void workAreaFollowsTheWindow()
    {
        main->resize(1400, 900);
        // The resize reaches the MDI area through the layout and may arrive later, so the first
        // comparison retries; the height is then read in the same settled state.
        QTRY_COMPARE(WorkAreaWidth, main->MdiArea->viewport()->width());
        QCOMPARE(WorkAreaHeight, main->MdiArea->viewport()->height());
        // Guards against both sides being equal only because neither has grown with the window.
        QVERIFY(WorkAreaWidth > 1000 && WorkAreaHeight > 500);
        // A new child fills the work area.
        main->RunCommand("B_B_CustomerListClick");
        QCOMPARE(main->FindChildWindow("客户目录")->geometry(),
                 QRect(0, 0, WorkAreaWidth, WorkAreaHeight));
    }

    void captionIsFixedWhileOpen()
    {
        main->RunCommand("B_B_CustomerListClick");
        QWidget *form = main->FindChildWindow("客户目录")->widget();
        // setWindowTitle() is not virtual and is called here through QWidget, so the title really
        // is set and has to be put back before the call returns. The caption is the key by which
        // children and tabs are found, and a changed one would break both.
        form->setWindowTitle("别的标题");
        QCOMPARE(form->windowTitle(), QString("客户目录"));
        QVERIFY(main->ActivateChildByCaption("客户目录"));
        QCOMPARE(TabTexts(*main), QStringList({"客户目录"}));
    }

    void statusBarPanels()
    {
        QStringList opened;
        // Records the target instead of opening it, and reports success to the caller.
        Prompts::handlers().openUrl = [&](const QString &target) {
            opened << target;
            return true;
        };
        QCOMPARE(main->StatusPanel(0)->text(), QString("就绪"));
        QVERIFY(main->StatusPanel(4)->font().underline());
        main->SetStatusText(3, "张三[管理员权限]");
        QCOMPARE(main->StatusPanel(3)->text(), QString("张三[管理员权限]"));

        // Panel 1 gives AppDir and panel 4 the web site. Panel 2 is clicked last and must add
        // nothing, so the list stays at two entries.
        QTest::mouseClick(main->StatusPanel(1), Qt::LeftButton);
        QTest::mouseClick(main->StatusPanel(4), Qt::LeftButton);
        QTest::mouseClick(main->StatusPanel(2), Qt::LeftButton);
        QCOMPARE(opened, QStringList({AppDir, WebSiteText}));

        // The panels share the width 10:20:30:20:20, also after a resize.
        for (int width : {1000, 1600}) {
            main->resize(width, 800);
            QTRY_COMPARE(main->dxRibbonStatusBar1->width(), width);
            int total = 0;
            for (int i = 0; i < 5; ++i)
                total += main->StatusPanel(i)->width();
            // The panels must fill more than nine tenths of the bar: above 900 at width 1000.
            QVERIFY(total > width * 9 / 10);
            // Shares are measured against the sum of the panels, not the bar, so margins do not
            // count. With a total of 980, panel 2 should be 294 wide, and 291 to 297 passes.
            const double shares[] = {0.1, 0.2, 0.3, 0.2, 0.2};
            for (int i = 0; i < 5; ++i)
                QVERIFY2(qAbs(main->StatusPanel(i)->width() - shares[i] * total) <= 3,
                         qPrintable(QString::number(i)));
        }
    }

    // One row for each kind of command: a child window, a modal dialog and a plain action. init()
    // registers no opener for the first two.
    void commandWithoutItsWindowSaysSo_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::newRow("child 员工目录") << "B_B_StaffListClick";
        QTest::newRow("modal 计量单位") << "B_B_UnitListClick";
        QTest::newRow("action 备份数据") << "B_T_BfsjClick";
    }

    void commandWithoutItsWindowSaysSo()
    {
        QFETCH(QString, handler);
        // A tool whose action is not installed.
        main->SetCommandAction(handler, {});
        main->dxRibbon1->action(handler)->trigger();
        QCOMPARE(home->infos, QStringList({NotAvailableText}));
        QVERIFY(main->ChildWindows().isEmpty());
        QCOMPARE(main->cxPageControl1->count(), 0);
        // An unknown handler does nothing at all.
        main->RunCommand("B_B_NoSuchClick");
        // Still the one notice from the command above, so the unknown name was ignored silently.
        QCOMPARE(home->infos.size(), 1);
    }

    void modalCommandsGetTheirMembers()
    {
        struct Seen { QWidget *parent; QString title; QVariant pickMode, table, key; };
        QList<Seen> seen;
        QPointer<QDialog> last;
        RegisterModalOpener("TFrm_Clt_TreeList", [&](QWidget *parent) {
            auto *dialog = new QDialog(parent);
            // Kept outside the opener so that the case can see whether the dialog was deleted
            // after use.
            last = dialog;
            // The timer fires only once the dialog's own event loop runs, after the command has
            // set the title and properties; reading them inside the opener would be too early.
            // accept() then ends that loop, without which RunCommand() would not return. dialog
            // and parent are captured by value because they are locals of the opener. The other
            // openers in these dialog cases work the same way.
            QTimer::singleShot(0, dialog, [&, dialog, parent] {
                // A plain QDialog does not declare these names, so they are stored as dynamic
                // properties and read back as variants.
                seen << Seen{parent, dialog->windowTitle(), dialog->property("PickMode"),
                             dialog->property("TableName"), dialog->property("KeyFieldName")};
                dialog->accept();
            });
            return dialog;
        });
        main->RunCommand("B_B_CustomerTypeClick");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].parent, main);
        QCOMPARE(seen[0].title, QString("客户分类"));
        QCOMPARE(seen[0].pickMode.toInt(), 0);
        QCOMPARE(seen[0].table.toString(), QString("aa_customertype"));
        QCOMPARE(seen[0].key.toString(), QString("customertypeid"));
        QVERIFY(last.isNull()); // freed after it closed

        // Typed members convert; the idle lock pauses while the import wizard is open.
        int importKind = -1;
        // Starts at the opposite of the expected value, so the check fails if the dialog never
        // ran.
        bool lockDuringImport = true;
        RegisterModalOpener("TFrm_AA_InputData1", [&](QWidget *parent) {
            auto *dialog = new MemberDialog(parent);
            QTimer::singleShot(0, dialog, [&, dialog] {
                importKind = dialog->ImportKind;
                lockDuringImport = main->LockTM->isActive();
                dialog->accept();
            });
            return dialog;
        });
        // Started by hand so that there is a running timer to pause; the command must stop it for
        // the dialog and start it again afterwards.
        main->LockTM->start();
        main->RunCommand("B_B_CustomerInputClick");
        QCOMPARE(importKind, 1);
        QVERIFY(!lockDuringImport);
        QVERIFY(main->LockTM->isActive());
        main->LockTM->stop();

        // The company information: owned by the application; a save restarts the session load.
        QSignalSpy reload(main, &TFrm_Main::sessionReloadRequested);
        bool saveIt = false;
        // Starts as the main window, so the null seen later must have been passed to the opener.
        QWidget *companyParent = main;
        bool fromMenu = false;
        RegisterModalOpener("TFrm_Clt_UserInfo", [&](QWidget *parent) {
            companyParent = parent;
            auto *dialog = new MemberDialog(parent);
            QTimer::singleShot(0, dialog, [&, dialog] {
                fromMenu = dialog->FromMenu;
                dialog->Saved = saveIt;
                dialog->accept();
            });
            return dialog;
        });
        main->RunCommand("B_S_ConCfgClick");
        QCOMPARE(companyParent, nullptr);
        QVERIFY(fromMenu);
        // The dialog was accepted with Saved false, so closing it with accept() alone must not
        // cause a reload.
        QCOMPARE(main->Relogin, 0);
        QCOMPARE(reload.size(), 0);
        saveIt = true;
        main->RunCommand("B_S_ConCfgClick");
        QCOMPARE(main->Relogin, 1);
        // Exactly one signal for the two runs, from the one that saved.
        QCOMPARE(reload.size(), 1);

        QVERIFY(main->ChildWindows().isEmpty());
        QCOMPARE(main->cxPageControl1->count(), 0);
        QVERIFY(home->infos.isEmpty());
    }

    void operationLogDialog()
    {
        // No opener is registered yet, so the request ends in a notice instead of a dialog.
        main->ShowOperationLog(12, 1);
        QCOMPARE(home->infos, QStringList({NotAvailableText}));

        QVariantList seen;
        RegisterModalOpener("TFrm_Clt_OpLog", [&](QWidget *parent) {
            auto *dialog = new QDialog(parent);
            QTimer::singleShot(0, dialog, [&, dialog, parent] {
                // The parent is reduced to a yes or no, so that it fits into one list with the two
                // numbers for a single comparison.
                seen << QVariant::fromValue(parent == nullptr) << dialog->property("BillId")
                     << dialog->property("LogFlag");
                dialog->accept();
            });
            return dialog;
        });
        main->ShowOperationLog(12, 1);
        // The first argument arrives as BillId and the second as LogFlag; the differing values 12
        // and 1 would show a swap.
        QCOMPARE(seen, QVariantList({true, 12, 1}));
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included after
// it because the Q_OBJECT classes are defined in this source and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
