// The windows that host the order editors, driven from the main window and by the keyboard:
// captions by kind, the copy of an order into the open sales window, the edit window's locks
// and Changed, the line grid's Enter and Down, "新单(&N)", Esc, and closing while loading.
#include "MainWindowKit.h"
#include "SalesFixture.h"

#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "documents/DocumentSave.h"
#include "frames/OrderHosts.h"
#include "platform/Prompts.h"
#include "sales/SS_SaleInfo1.h"
#include "shared/DataAccess.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeView>

namespace {

// The outsourcing side's editor as its folder will register it.
class StubOutEditor : public TOrderEditor
{
public:
    static OrderEditorValues Values()
    {
        OrderEditorValues v = SalesEditorValues();
        v.kind = 1;
        v.title = u"外协单"_s;
        return v;
    }
    explicit StubOutEditor(QWidget *host) : TOrderEditor(Values(), host) {}
    void SpdBillCntClick() override {}
};

template <typename T>
T *ChildOf(TFrm_Main &main, const QString &caption)
{
    QMdiSubWindow *sub = main.FindChildWindow(caption);
    return sub ? qobject_cast<T *>(sub->widget()) : nullptr;
}

} // namespace

class TestOrderHosts : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        LogInSeller();
        RegisterSalesOpeners();
        RegisterOrderEditor(1, [](QWidget *host) -> TOrderEditor * { return new StubOutEditor(host); });
    }
    void cleanup()
    {
        RegisterOrderEditor(1, {});
        ClearWindowOpeners();
        NewBillKind = 0;
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    void addWindowsFromTheMainWindow()
    {
        TestHome home;
        AddFixtureOrder();
        TFrm_Main main;
        QVERIFY(ShowMain(main));

        main.RunCommand(u"B_Y_NewShdClick"_s);
        auto *sales = ChildOf<TFrm_AA_ModalAdd1>(main, u"业务开单"_s);
        QVERIFY(sales);
        QCOMPARE(sales->billKind(), 0);
        QCOMPARE(sales->caption(), u"业务开单"_s);
        QVERIFY(qobject_cast<TFrm_SS_SaleInfo1 *>(sales->editor()));
        QCOMPARE(sales->minimumSize(), QSize(835, 500));
        QTRY_VERIFY(Idle(sales));
        // The operator starts typing in the customer box, after its text.
        TOrderEditor *editor = sales->editor();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(editor->Box_Company));
        QCOMPARE(editor->Box_Company->cursorPosition(), editor->Box_Company->text().size());
        QVERIFY(!editor->Edit1->text().isEmpty());
        Screenshot(&main, u"sales_add_window"_s);

        // A later "外协开单" hosts the other editor and leaves the sales window a sales window.
        main.RunCommand(u"B_Y_BillMxTjClick"_s);
        auto *outsourcing = ChildOf<TFrm_AA_ModalAdd1>(main, u"外协开单"_s);
        QVERIFY(outsourcing);
        QCOMPARE(outsourcing->billKind(), 1);
        QVERIFY(dynamic_cast<StubOutEditor *>(outsourcing->editor()));
        QTRY_VERIFY(Idle(outsourcing));
        QCOMPARE(sales->billKind(), 0);
        QCOMPARE(sales->caption(), u"业务开单"_s);
        outsourcing->editor()->Edit5->setText(u"外协联系人"_s);

        // The list's copy: the sales window comes forward as a new order copied from the source.
        CopySourceHeaderId = FixtureOrderId;
        CopySourceLinesId = FixtureOrderId;
        main.OpenSaleBillForCopy(false);
        QVERIFY(main.SaleWindowExisted);
        QCOMPARE(main.MdiArea->currentSubWindow()->widget(), sales);
        QTRY_VERIFY(Idle(sales));
        QCOMPARE(editor->Box_Company->text(), u"甲广告公司"_s);
        QCOMPARE(editor->FDM_Detail1.recordCount(), 3);
        QCOMPARE(editor->EditMode, 0);
        QCOMPARE(CopySourceHeaderId, 0);
        QCOMPARE(CopySourceLinesId, 0);
        // The outsourcing window is untouched.
        TOrderEditor *other = outsourcing->editor();
        QCOMPARE(other->Edit5->text(), u"外协联系人"_s);
        QCOMPARE(other->Box_Company->text(), QString());
        QCOMPARE(other->FDM_Detail1.recordCount(), 0);
        // Its own copy item does nothing.
        outsourcing->N1->trigger();
        QCOMPARE(RunningWorkerCount(outsourcing), 0);

        // Esc closes the add window, unsaved order and all.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(editor->Box_Company));
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!main.FindChildWindow(u"业务开单"_s));
        QVERIFY(main.FindChildWindow(u"外协开单"_s));
    }

    void unknownKindHostsNothing()
    {
        TestHome home;
        NewBillKind = 5;
        auto *window = ShowAndSettle(new TFrm_AA_ModalAdd1);
        QVERIFY(window);
        QVERIFY(!window->editor());
        window->N1->trigger();
        window->close();
    }

    void lineGridByKeyboard()
    {
        TestHome home;
        auto *window = ShowAndSettle(new TFrm_AA_ModalAdd1);
        QVERIFY(window);
        TOrderEditor *e = window->editor();
        QTRY_VERIFY(Idle(window));
        GridView *grid = e->cxGDBTV_D1;
        MemTable &lines = e->FDM_Detail1;
        QCOMPARE(lines.recordCount(), 0);
        grid->treeView()->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(grid->treeView()));

        // Down appends a line with its first cell open.
        Press(Qt::Key_Down);
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(grid->focusedSourceRow(), 0);
        QCOMPARE(CurrentColumn(grid), 0);
        QTRY_VERIFY(CellEditorOpen(grid));
        // An untouched line is not followed by a second one.
        Press(Qt::Key_Down);
        QCOMPARE(lines.recordCount(), 1);

        // Enter walks the cells; a typed value stays in its own cell.
        Press(Qt::Key_Return);
        QTRY_COMPARE(CurrentColumn(grid), 1);
        Type(u"招牌"_s);
        Press(Qt::Key_Return);
        QTRY_COMPARE(CurrentColumn(grid), 2);
        QCOMPARE(lines.valueAt(0, u"name"_s).toString(), u"招牌"_s);
        QCOMPARE(lines.valueAt(0, u"goodsmodal"_s).toString(), QString());

        // Down on the last line appends the next one; left untouched, it goes again.
        Press(Qt::Key_Down);
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(grid->focusedSourceRow(), 1);
        QCOMPARE(CurrentColumn(grid), 0);
        Press(Qt::Key_Up);
        QTRY_COMPARE(lines.recordCount(), 1);
        QCOMPARE(lines.valueAt(0, u"name"_s).toString(), u"招牌"_s);
        QCOMPARE(grid->focusedSourceRow(), 0);
        window->close();
    }

    void newOrderButton()
    {
        TestHome home;
        auto *window = ShowAndSettle(new TFrm_AA_ModalAdd1);
        QVERIFY(window);
        TOrderEditor *e = window->editor();
        QTRY_VERIFY(Idle(window));
        e->Edit5->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit5));
        Type(u"李四"_s);
        const QString number = e->Edit1->text();

        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn4, Qt::Key_N));
        QCOMPARE(home.questions, QStringList{u"是否重新开单？"_s});
        QCOMPARE(e->Edit5->text(), u"李四"_s);
        QCOMPARE(RunningWorkerCount(window), 0);

        home.answers = {true};
        QVERIFY(PressMnemonic(e->BitBtn4, Qt::Key_N));
        QCOMPARE(home.questions.size(), 2);
        QTRY_VERIFY(Idle(window));
        QCOMPARE(e->Edit5->text(), QString());
        QCOMPARE(e->Edit1->text(), number);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));

        // "退出(&C)" closes the window without a question.
        e->BitBtn3->click();
        QTRY_VERIFY_CLOSED(window);
        QCOMPARE(home.questions.size(), 2);
    }

    void editWindow_data()
    {
        QTest::addColumn<int>("lockState");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("editable") << 0 << u"修改单据"_s << true;
        QTest::newRow("locked, order pending") << 1 << u"单据明细"_s << false;
    }
    void editWindow()
    {
        QFETCH(int, lockState);
        QFETCH(QString, caption);
        QFETCH(bool, canSave);
        TestHome home;
        AddFixtureOrder(0);
        WorkAreaWidth = 1000;
        WorkAreaHeight = 600;
        TFrm_AA_ModalEdit1 dialog;
        QCOMPARE(dialog.Changed, false);
        dialog.BillId = FixtureOrderId;
        dialog.BillKind = 0;
        dialog.LockState = lockState;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_VERIFY(Idle(&dialog));
        QCOMPARE(dialog.windowTitle(), caption);
        TOrderEditor *e = dialog.editor();
        QVERIFY(e);
        QCOMPARE(e->EditMode, 1);
        QCOMPARE(e->Box_Company->text(), u"甲广告公司"_s);
        QCOMPARE(e->BitBtn1->isEnabled(), canSave);
        // Three quarters of the work area, never below the minimum.
        QVERIFY2(dialog.width() >= 835 && dialog.height() >= 500,
                 qPrintable(u"%1x%2"_s.arg(dialog.width()).arg(dialog.height())));

        // Esc closes it; nothing was saved.
        e->Edit5->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit5));
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.Changed, false);
        QTRY_COMPARE(RunningWorkerCount(&dialog), 0);
    }

    // The list's 复制单据 while the open sales window saves (its audit question, its worker,
    // the reload of the next order): refused with a word each time and dropped, so the order
    // on screen is the one saved and the next one is empty; once the save is over it copies.
    void copyWhileSaving()
    {
        TestHome home;
        AddFixtureOrder();
        TFrm_Main main;
        QVERIFY(ShowMain(main));
        main.RunCommand(u"B_Y_NewShdClick"_s);
        auto *sales = ChildOf<TFrm_AA_ModalAdd1>(main, u"业务开单"_s);
        QVERIFY(sales);
        QTRY_VERIFY(Idle(sales));
        TOrderEditor *e = sales->editor();
        e->CheckBox1->setChecked(false);
        e->Box_Company->setTag(FixtureCustomerId);
        e->Box_Company->setText(u"甲广告公司"_s);
        MemTable &t = e->FDM_Detail1;
        QVERIFY(t.append());
        t.setValue(u"tablecode"_s, u"Z9"_s);
        t.setValue(u"qty"_s, 2);
        t.setValue(u"price"_s, 10);
        QVERIFY(t.post());

        int copies = 0;
        auto copy = [&] {
            ++copies;
            CopySourceHeaderId = FixtureOrderId;
            CopySourceLinesId = FixtureOrderId;
            main.OpenSaleBillForCopy(false);
        };
        Prompts::Handlers &handlers = Prompts::handlers();
        const auto answer = handlers.question;
        handlers.question = [&, answer](QWidget *parent, const QString &text, const QString &caption,
                                        Prompts::QuestionButtons buttons) {
            if (text == AuditQuestionText)
                copy();
            return answer(parent, text, caption, buttons);
        };
        // The save's wait and the reload's take the window.
        EventHook waits(e, QEvent::EnabledChange, [&] {
            if (!e->isEnabled())
                copy();
        });
        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(sales) && t.recordCount() == 0 && !e->isSaving());
        waits.stop();
        handlers.question = answer;

        QVERIFY(copies >= 3);
        QCOMPARE(home.infos, QStringList(copies, CopyWhileSavingText));
        QCOMPARE(CopySourceHeaderId, 0);
        QCOMPARE(CopySourceLinesId, 0);
        QCOMPARE(e->Box_Company->text(), QString());
        QCOMPARE(DataScalar(u"select count(*) from ss_sale"_s).toInt(), 2);
        QCOMPARE(DataScalar(u"select group_concat(tablecode) from ss_saledetail where saleid<>701"_s).toString(),
                 u"Z9"_s);

        home.infos.clear();
        copy();
        QTRY_VERIFY(Idle(sales) && t.recordCount() == 3);
        QCOMPARE(e->Box_Company->text(), u"甲广告公司"_s);
        QCOMPARE(home.infos, QStringList());
        sales->close();
    }

    void closingWhileLoading()
    {
        TestHome home;
        TFrm_Main main;
        QVERIFY(ShowMain(main));
        main.RunCommand(u"B_Y_NewShdClick"_s);
        QMdiSubWindow *sub = main.FindChildWindow(u"业务开单"_s);
        QVERIFY(sub);
        QVERIFY(RunningWorkerCount(sub->widget()) > 0);
        sub->close();
        QTRY_COMPARE(RunningWorkerCount(), 0);
        QTRY_VERIFY(main.ChildWindows().isEmpty());
        QVERIFY(main.isEnabled());
        QCOMPARE(SharedWaitWindow()->ShowerCount(), 0);
        QVERIFY(!SharedWaitWindow()->isVisible());
    }
};

QTEST_MAIN(TestOrderHosts)
#include "tst_orderhosts.moc"
