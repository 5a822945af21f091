// The windows that host the order editors, driven from the main window and by the keyboard:
// captions by kind, the copy of an order into the open sales window, the edit window's locks
// and Changed, the line grid's Enter and Down, "新单(&N)", Esc and the question before typed
// work goes, and closing while loading.
#include "MainWindowKit.h"
#include "OutFixture.h"
#include "SalesFixture.h"

#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "documents/DocumentSave.h"
#include "frames/OrderHosts.h"
#include "outsourcing/OT_OutInfo1.h"
#include "platform/Prompts.h"
#include "platform/Ribbon.h"
#include "sales/SS_SaleInfo1.h"
#include "sales/SS_SaleQuery1.h"
#include "shared/DataAccess.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QScopeGuard>
#include <QTreeView>

namespace {

// What the operator did in a window before Esc.
enum class Work {
    None,       // nothing
    BlankLine,  // 添加, the new line left as it came
    Header,     // 联系人 typed
    Line,       // a line's name typed into its cell
    SameAmount, // 优惠金额 typed over with the same amount written another way ("0.00" over "0")
    Saved,      // typed and saved
};

QString KindName(int kind)
{
    return kind == 0 ? u"sales"_s : u"outsourcing"_s;
}

QString MasterTable(int kind)
{
    return kind == 0 ? u"ss_sale"_s : u"ot_out"_s;
}

// The add window of the kind from the main window's command, settled, the focus in the party
// box; the outsourcing side with its own editor.
TFrm_AA_ModalAdd1 *OpenAddWindow(TFrm_Main &main, int kind)
{
    if (kind == 1)
        RegisterOutsourcingOpeners();
    main.RunCommand(kind == 0 ? u"B_Y_NewShdClick"_s : u"B_Y_BillMxTjClick"_s);
    QMdiSubWindow *sub = main.FindChildWindow(TFrm_AA_ModalAdd1::CaptionOfKind(kind));
    auto *window = sub ? qobject_cast<TFrm_AA_ModalAdd1 *>(sub->widget()) : nullptr;
    bool settled = false;
    [&] {
        QVERIFY(window);
        QTRY_VERIFY(Idle(window));
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(window->editor()->Box_Company));
        settled = true;
    }();
    return settled ? window : nullptr;
}

// A line appended by Down in the grid, its name typed into its cell and taken by Enter.
void TypeLine(TOrderEditor *e, const QString &name)
{
    GridView *grid = e->cxGDBTV_D1;
    const int lines = e->FDM_Detail1.recordCount();
    if (lines > 0)
        grid->setFocusedSourceRow(lines - 1);
    FocusOn(grid->treeView());
    Press(Qt::Key_Down);
    QTRY_COMPARE(e->FDM_Detail1.recordCount(), lines + 1);
    QTRY_VERIFY(CellEditorOpen(grid));
    Press(Qt::Key_Return);
    QTRY_COMPARE(grid->shownFields().value(CurrentColumn(grid)), u"name"_s);
    Type(name);
    Press(Qt::Key_Return);
    QTRY_VERIFY(!e->FDM_Detail1.isEditing());
    QCOMPARE(e->FDM_Detail1.valueAt(lines, u"name"_s).toString(), name);
}

// Does the work in the editor, by the keyboard, and leaves the focus in 联系人. Saving needs
// the party (picked by its first letter) and answers the audit question with no.
void DoWork(TOrderEditor *e, Work work, TestHome &home, int kind)
{
    switch (work) {
    case Work::None:
        break;
    case Work::BlankLine: {
        const int lines = e->FDM_Detail1.recordCount();
        FocusOn(e->cxGDBTV_D1->treeView());
        QVERIFY(PressMnemonic(e->SpBtAdd, Qt::Key_A));
        QTRY_COMPARE(e->FDM_Detail1.recordCount(), lines + 1);
        break;
    }
    case Work::Header:
        TypeInto(e->Edit5, u"李四"_s);
        break;
    case Work::Line:
        TypeLine(e, u"招牌"_s);
        break;
    case Work::SameAmount: {
        const QString amount = QString::number(e->Edit8->text().toDouble(), 'f', 2);
        QVERIFY(amount != e->Edit8->text());
        TypeInto(e->Edit8, amount);
        break;
    }
    case Work::Saved:
        PickSupplierByKeys(e, kind == 0 ? u"甲"_s : u"丙"_s);
        TypeInto(e->Edit5, u"李四"_s);
        TypeLine(e, u"招牌"_s);
        // No print: the fresh installation has no template.
        if (e->CheckBox1->isChecked())
            QVERIFY(PressMnemonic(e->CheckBox1, Qt::Key_P));
        QVERIFY(!e->CheckBox1->isChecked());
        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(RunningWorkerCount(e->workerOwner()) == 0 && e->isEnabled()
                    && e->FDM_Detail1.recordCount() == 0 && !e->isSaving());
        QCOMPARE(home.questions, QStringList{AuditQuestionText});
        QVERIFY2(home.infos.isEmpty(), qPrintable(home.infos.join(u'|')));
        home.clearQuestions();
        break;
    }
    FocusOn(e->Edit5);
}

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

Q_DECLARE_METATYPE(Work)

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

        // Esc closes the add window: the copied order was only shown, nothing was typed.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(editor->Box_Company));
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!main.FindChildWindow(u"业务开单"_s));
        QCOMPARE(home.questions, QStringList());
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
                                        Prompts::QuestionButtons buttons, Prompts::Answer byDefault) {
            if (text == AuditQuestionText)
                copy();
            return answer(parent, text, caption, buttons, byDefault);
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

    // The list's 复制单据 while the open sales window holds typed work asks first: the default
    // answer (否) keeps the window forward with its order and the focus where it was, and drops
    // the copy (the next new order is no copy); 是 copies. An order untouched or just saved is
    // replaced at once.
    void copyOverTypedWork_data()
    {
        QTest::addColumn<Work>("work");
        QTest::addColumn<bool>("answer");
        QTest::newRow("untouched") << Work::None << true;
        QTest::newRow("same amount") << Work::SameAmount << true;
        QTest::newRow("saved") << Work::Saved << true;
        for (bool answer : {false, true}) {
            const char *a = answer ? "是" : "否";
            QTest::addRow("line typed, %s", a) << Work::Line << answer;
            QTest::addRow("header typed, %s", a) << Work::Header << answer;
        }
    }
    void copyOverTypedWork()
    {
        QFETCH(Work, work);
        QFETCH(bool, answer);
        TestHome home;
        AddFixtureOrder();
        TFrm_Main main;
        QVERIFY(ShowMain(main));
        TFrm_AA_ModalAdd1 *sales = OpenAddWindow(main, 0);
        QVERIFY(sales);
        TOrderEditor *e = sales->editor();
        DoWork(e, work, home, 0);
        if (work == Work::Line)
            FocusOn(e->cxGDBTV_D1->treeView());
        QWidget *held = Focused();
        const bool typed = work == Work::Header || work == Work::Line;
        QCOMPARE(e->HasUnsavedWork(), typed);
        const int stored = DataScalar(u"select count(*) from ss_sale"_s).toInt();

        // Another window in front, as the list is when its menu copies.
        QVERIFY(OpenAddWindow(main, 1));
        home.answers = {answer};
        CopySourceHeaderId = FixtureOrderId;
        CopySourceLinesId = FixtureOrderId;
        main.OpenSaleBillForCopy(false);
        QCOMPARE(home.questions, typed ? QStringList{DiscardUnsavedText} : QStringList());
        QCOMPARE(home.questionDefaults, NoByDefault(home.questions.size()));
        QCOMPARE(main.MdiArea->currentSubWindow()->widget(), sales);
        if (typed && !answer) {
            QCOMPARE(RunningWorkerCount(sales), 0);
            QCOMPARE(CopySourceHeaderId, 0);
            QCOMPARE(CopySourceLinesId, 0);
            QTRY_COMPARE(Focused(), held);
            QCOMPARE(e->Box_Company->text(), QString());
            if (work == Work::Header)
                QCOMPARE(e->Edit5->text(), u"李四"_s);
            else
                QCOMPARE(ColumnTexts(e->FDM_Detail1, u"name"_s), QStringList{u"招牌"_s});
            QVERIFY(e->HasUnsavedWork());
            home.answers = {true};
            Press(Qt::Key_Escape);
            QTRY_VERIFY(!main.FindChildWindow(u"业务开单"_s));
            QCOMPARE(DataScalar(u"select count(*) from ss_sale"_s).toInt(), stored);
            return;
        }
        QTRY_VERIFY(Idle(sales) && e->FDM_Detail1.recordCount() == 3);
        QCOMPARE(e->Box_Company->text(), u"甲广告公司"_s);
        QCOMPARE(e->Edit5->text(), DataScalar(u"select linkman from ss_sale where saleid=%1"_s.arg(FixtureOrderId)).toString());
        QCOMPARE(CopySourceHeaderId, 0);
        QCOMPARE(CopySourceLinesId, 0);
        QVERIFY(!e->HasUnsavedWork());
        sales->close();
    }

    // Esc on a new order: a window holding typed work asks first, and the default answer (否)
    // keeps the window, its order and the focus; 是 closes it and nothing is stored. A window
    // as it came, one holding only a blank line, or one whose order was just saved closes at
    // once.
    void escOnTheAddWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Work>("work");
        QTest::addColumn<bool>("answer");
        for (int kind : {0, 1}) {
            const QByteArray k = KindName(kind).toLatin1();
            QTest::addRow("%s, untouched", k.data()) << kind << Work::None << true;
            QTest::addRow("%s, blank line", k.data()) << kind << Work::BlankLine << true;
            QTest::addRow("%s, same amount", k.data()) << kind << Work::SameAmount << true;
            QTest::addRow("%s, saved", k.data()) << kind << Work::Saved << true;
            for (bool answer : {false, true}) {
                const char *a = answer ? "是" : "否";
                QTest::addRow("%s, header typed, %s", k.data(), a) << kind << Work::Header << answer;
                QTest::addRow("%s, line typed, %s", k.data(), a) << kind << Work::Line << answer;
            }
        }
    }
    void escOnTheAddWindow()
    {
        QFETCH(int, kind);
        QFETCH(Work, work);
        QFETCH(bool, answer);
        TestHome home;
        AddSuppliersAndProducts();
        TFrm_Main main;
        QVERIFY(ShowMain(main));
        TFrm_AA_ModalAdd1 *window = OpenAddWindow(main, kind);
        QVERIFY(window);
        TOrderEditor *e = window->editor();
        DoWork(e, work, home, kind);
        const bool typed = work == Work::Header || work == Work::Line;
        QCOMPARE(e->HasUnsavedWork(), typed);

        home.answers = {answer};
        Press(Qt::Key_Escape);
        QCOMPARE(home.questions, typed ? QStringList{DiscardUnsavedText} : QStringList());
        QCOMPARE(home.questionDefaults, NoByDefault(home.questions.size()));
        const QString caption = TFrm_AA_ModalAdd1::CaptionOfKind(kind);
        if (typed && !answer) {
            QVERIFY(main.FindChildWindow(caption));
            QVERIFY(window->isVisible());
            QCOMPARE(Focused(), static_cast<QWidget *>(e->Edit5));
            if (work == Work::Header)
                QCOMPARE(e->Edit5->text(), u"李四"_s);
            else
                QCOMPARE(ColumnTexts(e->FDM_Detail1, u"name"_s), QStringList{u"招牌"_s});
            // Still unsaved: the next Esc asks again.
            home.answers = {true};
            Press(Qt::Key_Escape);
            QCOMPARE(home.questions.size(), 2);
        }
        QTRY_VERIFY(!main.FindChildWindow(caption));
        QCOMPARE(DataScalar(u"select count(*) from %1"_s.arg(MasterTable(kind))).toInt(),
                 work == Work::Saved ? 1 : 0);
    }

    // An amount is made a number when the operator leaves its box, not when a question shows
    // over it: "5-" typed into 优惠金额, Esc, and the real question answered by Enter (否) give the
    // box back as it was, so Backspace makes it "5".
    void questionOverAnAmountKeepsItsText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("业务开单") << 0;
        QTest::newRow("外协开单") << 1;
    }
    void questionOverAnAmountKeepsItsText()
    {
        QFETCH(int, kind);
        TestHome home;
        AddSuppliersAndProducts();
        TFrm_Main main;
        QVERIFY(ShowMain(main));
        TFrm_AA_ModalAdd1 *window = OpenAddWindow(main, kind);
        QVERIFY(window);
        TOrderEditor *e = window->editor();
        const QPointer<TFrm_AA_ModalAdd1> held(window);
        DoWork(e, Work::Header, home, kind);
        Press(Qt::Key_Y, Qt::AltModifier);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit8));
        Type(u"5-"_s);
        Prompts::handlers().question = nullptr;
        QStringList shown;
        PressInNextBox(this, Qt::Key_Return);
        QTimer seen;
        connect(&seen, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && shown.isEmpty())
                shown << box->text();
        });
        seen.start(5);
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(shown, QStringList{DiscardUnsavedText});
        // Enter kept the window (a 是 by default would have closed it under the editor).
        QVERIFY(held);
        QVERIFY(held->isVisible());
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit8));
        QCOMPARE(e->Edit8->text(), u"5-"_s);
        Press(Qt::Key_Backspace);
        QCOMPARE(e->Edit8->text(), u"5"_s);
        // Leaving it for the next box still makes a non-number 0.
        Type(u"x"_s);
        Press(Qt::Key_Return);
        QTRY_VERIFY(Focused() != e->Edit8);
        QCOMPARE(e->Edit8->text(), u"0"_s);
        home.answers = {true};
        window->close();
    }

    // The sales list left by its 复制单据 for the order window the copy opened, then brought
    // forward again by Ctrl+Tab: the focus is back on its rows, where the operator left it.
    // (Under a window manager the list is hidden as the order window comes forward, and the
    // focus moves on inside it: the keyboard walk's fixed case "复制单据, then back to the list
    // by Ctrl+Tab" covers that.) Ctrl+Tab while a picker is open stays with the picker.
    void listFocusComesBackAfterItsCopy()
    {
        TestHome home;
        AddFixtureOrder();
        // Listed: the list shows today's orders.
        ExecData({u"UPDATE ss_sale SET billdate='%1'"_s.arg(Prompts::today().toString(u"yyyy-MM-dd"_s))});
        RegisterChildOpener(u"TFrm_SS_SaleQuery1"_s, [](QWidget *parent) -> QWidget * { return new TFrm_SS_SaleQuery1(parent); });
        TFrm_Main main;
        QVERIFY(ShowMain(main));
        main.RunCommand(u"B_Y_BillCxClick"_s);
        auto *list = ChildOf<TFrm_SS_SaleQuery1>(main, SaleQueryCaption);
        QVERIFY(list);
        QTRY_VERIFY(Idle(list));
        // On to the rows by Tab, where the operator works the list.
        QTreeView *rows = list->cxGDBTV_M->treeView();
        for (int i = 0; i < 20 && Focused() != rows; ++i)
            Press(Qt::Key_Tab);
        QCOMPARE(Focused(), static_cast<QWidget *>(rows));

        list->N7->trigger();
        QTRY_VERIFY(ChildOf<TFrm_AA_ModalAdd1>(main, u"业务开单"_s));
        auto *sales = ChildOf<TFrm_AA_ModalAdd1>(main, u"业务开单"_s);
        QTRY_VERIFY(Idle(sales));
        TOrderEditor *e = sales->editor();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));

        for (int i = 0; i < 3 && main.MdiArea->activeSubWindow()->widget() != list; ++i)
            Press(Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(main.MdiArea->activeSubWindow()->widget(), list);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(rows));
        QCoreApplication::processEvents();
        QCOMPARE(Focused(), static_cast<QWidget *>(rows));

        // A picker up: Ctrl+Tab leaves the window where it is.
        for (int i = 0; i < 3 && main.MdiArea->activeSubWindow()->widget() != sales; ++i)
            Press(Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        Type(u"p"_s);
        QTRY_VERIFY(e->Box_Company->isDroppedDown());
        Press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(main.MdiArea->activeSubWindow()->widget(), sales);
        QVERIFY(e->Box_Company->isDroppedDown());
        QVERIFY(e->Box_Company->popupFrame()->isAncestorOf(Focused()));
    }

    // Every other way a new-order window goes asks the same question of typed work: its
    // "退出(&C)", Ctrl+F4, its close button, the window menu's "全部关闭", the program's exit and
    // the updater's close (which skips only the exit question). The default answer keeps it
    // (the exit is called off); 是 lets it go.
    // The sales editor left with the focus in 联系人 and brought forward again by Ctrl+Tab,
    // Ctrl+Shift+Tab, its ribbon command or its tab, or kept by 全部关闭 → 否: the focus is in
    // 联系人 with the caret inside its text or part of it selected, as it was left, and a digit
    // typed next goes there, not into 单据编号. The windows maximised as the program shows them
    // (the window area hides those behind), or side by side.
    void focusComesBackWhereItWas_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("expected");
        for (const char *path : {"Ctrl+Tab", "Ctrl+Shift+Tab", "ribbon command", "tab", "全部关闭 → 否"})
            for (const bool maximised : {false, true})
                for (const bool selected : {false, true})
                    QTest::addRow("%s, %s, %s", path, maximised ? "maximised" : "side by side",
                                  selected ? "part selected" : "caret inside")
                        << QString::fromUtf8(path) << maximised << selected << (selected ? u"李0"_s : u"李0四"_s);
    }
    void focusComesBackWhereItWas()
    {
        QFETCH(QString, path);
        QFETCH(bool, maximised);
        QFETCH(bool, selected);
        QFETCH(QString, expected);
        TestHome home;
        TFrm_Main main;
        QVERIFY(ShowMain(main));
        TFrm_AA_ModalAdd1 *sales = OpenAddWindow(main, 0);
        QVERIFY(sales);
        if (maximised)
            main.MdiArea->activeSubWindow()->showMaximized();
        TOrderEditor *e = sales->editor();
        const QString billCode = e->Edit1->text();
        TypeInto(e->Edit6, u"5"_s);
        TypeInto(e->Edit5, u"李四"_s);
        Press(Qt::Key_Left);
        if (selected)
            Press(Qt::Key_End, Qt::ShiftModifier);
        TFrm_AA_ModalAdd1 *out = OpenAddWindow(main, 1);
        QVERIFY(out);
        QCOMPARE(main.MdiArea->activeSubWindow()->widget(), out);
        QVERIFY(Focused() && !sales->isAncestorOf(Focused()));

        if (path == u"Ctrl+Tab"_s || path == u"Ctrl+Shift+Tab"_s) {
            // Two children and the welcome page: round to the sales editor.
            const bool back = path == u"Ctrl+Shift+Tab"_s;
            for (int i = 0; i < 3 && main.MdiArea->activeSubWindow()->widget() != sales; ++i)
                Press(Qt::Key_Tab, back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        } else if (path == u"ribbon command"_s) {
            main.RunCommand(u"B_Y_NewShdClick"_s);
        } else if (path == u"tab"_s) {
            QTabBar *tabs = main.cxPageControl1;
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == TFrm_AA_ModalAdd1::CaptionOfKind(0))
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        } else {
            // The outsourcing window, untouched, closes; the sales editor asks.
            home.answers = {true, false};
            main.CloseAllChildren();
            QCOMPARE(home.questions.size(), 2);
            QCOMPARE(home.questions.last(), DiscardUnsavedText);
            QTRY_VERIFY(!main.ChildWindows().contains(out->parentWidget()));
        }
        QTRY_COMPARE(main.MdiArea->activeSubWindow()->widget(), sales);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit5));
        QCoreApplication::processEvents();
        QCOMPARE(Focused(), static_cast<QWidget *>(e->Edit5));
        QCOMPARE(e->Edit5->text(), u"李四"_s);
        QCOMPARE(e->Edit5->cursorPosition(), selected ? 2 : 1);
        QCOMPARE(e->Edit5->selectedText(), selected ? u"四"_s : QString());
        Type(u"0"_s);
        QCOMPARE(e->Edit5->text(), expected);
        QCOMPARE(e->Edit1->text(), billCode);
    }

    // 全部关闭 by the ribbon's key tips over the sales editor with typing in 备注, its caret after
    // the text or part of it selected; 否 to the discard question keeps the window, and the
    // remark has its caret and selection as the operator left them: the next key goes on after
    // the text, or replaces only the selection. The questions in the real boxes, answered by
    // Enter (是 to 全部关闭, then the default 否), or by the test's answers.
    void closeAllAnsweredNoKeepsTheRemarksCaret_data()
    {
        QTest::addColumn<bool>("realBoxes");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("expected");
        for (const bool realBoxes : {true, false}) {
            const char *boxes = realBoxes ? "real boxes" : "answers";
            QTest::addRow("%s, caret after the text", boxes) << realBoxes << false << u"abcXk"_s;
            QTest::addRow("%s, part selected", boxes) << realBoxes << true << u"akX"_s;
        }
    }
    void closeAllAnsweredNoKeepsTheRemarksCaret()
    {
        QFETCH(bool, realBoxes);
        QFETCH(bool, selected);
        QFETCH(QString, expected);
        TestHome home;
        TFrm_Main main;
        QVERIFY(ShowMain(main));
        TFrm_AA_ModalAdd1 *sales = OpenAddWindow(main, 0);
        QVERIFY(sales);
        const QPointer<TFrm_AA_ModalAdd1> held(sales);
        QComboBox *remark = sales->editor()->Edit2;
        FocusOn(remark);
        Type(u"abcX"_s);
        if (selected) {
            Press(Qt::Key_Left);
            Press(Qt::Key_Left, Qt::ShiftModifier);
            Press(Qt::Key_Left, Qt::ShiftModifier);
        }
        QStringList shown;   // the real boxes, each answered by Enter once it holds the focus
        QPointer<QMessageBox> answered;
        QTimer boxes;
        connect(&boxes, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == answered || !box->isVisible() || QApplication::activeWindow() != box)
                return;
            answered = box;
            shown << box->text();
            Press(Qt::Key_Return);
        });
        if (realBoxes) {
            Prompts::handlers().question = nullptr;
            boxes.start(10);
        } else {
            home.answers = {true, false};
        }
        Press(Qt::Key_Alt);
        for (const QString &tip : {main.dxRibbon1->tabKeyTip(u"窗口"_s), main.dxRibbon1->keyTip(u"B_W_CloseAllClick"_s)})
            for (const QChar c : tip)
                Press(Qt::Key(c.unicode()));
        if (realBoxes) {
            QTRY_COMPARE(shown, (QStringList{u"是否确定全部关闭当前子窗口？"_s, DiscardUnsavedText}));
        } else {
            QCOMPARE(home.questions.size(), 2);
            QCOMPARE(home.questions.last(), DiscardUnsavedText);
            QCOMPARE(home.questionDefaults.last(), Prompts::Answer::No);
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // 否 kept the window: with a 是 by default Enter would have closed it.
        QVERIFY(held);
        QVERIFY(held->isVisible());
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(remark));
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        QCOMPARE(main.MdiArea->activeSubWindow()->widget(), sales);
        QCOMPARE(remark->lineEdit()->selectedText(), selected ? u"bc"_s : QString());
        Type(u"k"_s);
        QCOMPARE(remark->currentText(), expected);
    }

    void otherClosesAsk_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("answer");
        for (const QString &path :
             {u"退出"_s, u"Ctrl+F4"_s, u"close button"_s, u"全部关闭"_s, u"exit"_s, u"update close"_s})
            for (bool answer : {false, true})
                QTest::addRow("%s, %s", qPrintable(path), answer ? "是" : "否") << path << answer;
    }
    void otherClosesAsk()
    {
        QFETCH(QString, path);
        QFETCH(bool, answer);
        TestHome home;
        int terminated = 0;
        TFrm_Main::SetProgramTerminator([&terminated] { ++terminated; });
        const auto noTerminator = qScopeGuard([] { TFrm_Main::SetProgramTerminator({}); });
        TFrm_Main main;
        QVERIFY(ShowMain(main));
        TFrm_AA_ModalAdd1 *window = OpenAddWindow(main, 0);
        QVERIFY(window);
        TOrderEditor *e = window->editor();
        DoWork(e, Work::Header, home, 0);

        // The window menu and the exit ask their own question first.
        const bool ownQuestion = path == u"全部关闭"_s || path == u"exit"_s;
        home.answers = ownQuestion ? QVector<TestAnswer>{true, answer} : QVector<TestAnswer>{answer};
        if (path == u"退出"_s)
            QVERIFY(PressMnemonic(e->BitBtn3, Qt::Key_C));
        else if (path == u"Ctrl+F4"_s)
            Press(Qt::Key_F4, Qt::ControlModifier);
        else if (path == u"close button"_s)
            main.FindChildWindow(u"业务开单"_s)->close();
        else if (path == u"全部关闭"_s)
            main.CloseAllChildren();
        else if (path == u"update close"_s)
            main.CloseForUpdate();
        else
            main.close();
        QCOMPARE(home.questions.size(), ownQuestion ? 2 : 1);
        QCOMPARE(home.questions.last(), DiscardUnsavedText);
        QCOMPARE(home.questionDefaults.last(), Prompts::Answer::No);
        if (path == u"exit"_s || path == u"update close"_s) {
            QCOMPARE(main.ExitStarted(), answer);
            if (answer)
                QTRY_COMPARE(terminated, 1);
            else
                QVERIFY(main.FindChildWindow(u"业务开单"_s));
            return;
        }
        if (answer) {
            QTRY_VERIFY(!main.FindChildWindow(u"业务开单"_s));
        } else {
            QVERIFY(main.FindChildWindow(u"业务开单"_s));
            QCOMPARE(e->Edit5->text(), u"李四"_s);
        }
    }

    // Esc while a drop-down, a cell's picker or a cell editor is open closes only that: the
    // window holds typed work, so an Esc that went further would ask. The next Esc asks.
    void escClosesOnlyWhatIsOpen_data()
    {
        QTest::addColumn<QString>("open");
        QTest::newRow("header drop-down") << u"drop-down"_s;
        QTest::newRow("cell picker") << u"cell picker"_s;
        QTest::newRow("cell editor with a typed value") << u"cell editor"_s;
    }
    void escClosesOnlyWhatIsOpen()
    {
        QFETCH(QString, open);
        TestHome home;
        AddSuppliersAndProducts();
        TFrm_Main main;
        QVERIFY(ShowMain(main));
        TFrm_AA_ModalAdd1 *window = OpenAddWindow(main, 0);
        QVERIFY(window);
        TOrderEditor *e = window->editor();
        GridView *grid = e->cxGDBTV_D1;
        DoWork(e, Work::Header, home, 0);

        if (open == u"drop-down"_s) {
            FocusOn(e->Box_Deliverytype);
            Press(Qt::Key_Down);
            QTRY_VERIFY(e->Box_Deliverytype->isDroppedDown());
            QTRY_VERIFY(e->PL_OneQuery->isAncestorOf(Focused()));
            Press(Qt::Key_Escape);
            QTRY_VERIFY(!e->Box_Deliverytype->isDroppedDown());
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Deliverytype));
        } else if (open == u"cell picker"_s) {
            FocusOn(grid->treeView());
            QVERIFY(PressMnemonic(e->SpBtAdd, Qt::Key_A));
            QTRY_VERIFY(CellEditorOpen(grid));
            Press(Qt::Key_F4);
            QTRY_VERIFY(e->PL_TwoQuery->isVisible());
            QTRY_VERIFY(e->PL_TwoQuery->isAncestorOf(Focused()));
            Press(Qt::Key_Escape);
            QTRY_VERIFY(!e->PL_TwoQuery->isVisible());
        } else {
            FocusOn(grid->treeView());
            Press(Qt::Key_Down);
            QTRY_VERIFY(CellEditorOpen(grid));
            Press(Qt::Key_Return);
            QTRY_COMPARE(grid->shownFields().value(CurrentColumn(grid)), u"name"_s);
            Type(u"招牌"_s);
            Press(Qt::Key_Escape);
            QTRY_VERIFY(!CellEditorOpen(grid));
        }
        QCOMPARE(home.questions, QStringList());
        QVERIFY(window->isVisible());
        QVERIFY(main.FindChildWindow(u"业务开单"_s));

        FocusOn(e->Edit5);
        home.answers = {true};
        Press(Qt::Key_Escape);
        QCOMPARE(home.questions, QStringList{DiscardUnsavedText});
        QTRY_VERIFY(!main.FindChildWindow(u"业务开单"_s));
    }

    // The edit window of either kind: Esc on an order changed and not saved asks first (否
    // keeps it, 是 closes it with the stored order unchanged and Changed false); unchanged, or
    // locked (nothing it holds could be saved), it closes at once; a save closes it by itself.
    void escOnTheEditWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lockState");
        QTest::addColumn<Work>("work");
        QTest::addColumn<bool>("answer");
        for (int kind : {0, 1}) {
            const QByteArray k = KindName(kind).toLatin1();
            QTest::addRow("%s, untouched", k.data()) << kind << 0 << Work::None << true;
            QTest::addRow("%s, blank line", k.data()) << kind << 0 << Work::BlankLine << true;
            QTest::addRow("%s, same amount", k.data()) << kind << 0 << Work::SameAmount << true;
            QTest::addRow("%s, locked, header typed", k.data()) << kind << 1 << Work::Header << true;
            QTest::addRow("%s, saved", k.data()) << kind << 0 << Work::Saved << true;
            for (bool answer : {false, true}) {
                const char *a = answer ? "是" : "否";
                QTest::addRow("%s, header typed, %s", k.data(), a) << kind << 0 << Work::Header << answer;
                QTest::addRow("%s, line typed, %s", k.data(), a) << kind << 0 << Work::Line << answer;
            }
        }
    }
    void escOnTheEditWindow()
    {
        QFETCH(int, kind);
        QFETCH(int, lockState);
        QFETCH(Work, work);
        QFETCH(bool, answer);
        TestHome home;
        if (kind == 0) {
            AddFixtureOrder(0);
        } else {
            AddFixtureOutOrder(0);
            RegisterOutsourcingOpeners();
        }
        const int billId = kind == 0 ? FixtureOrderId : FixtureOutId;
        // The stored contact and the number of stored lines.
        const QString stored = u"select linkman || '/' || (select count(*) from %1detail d where d.%2=%1.%2) "
                               "from %1 where %2=%3"_s.arg(MasterTable(kind), kind == 0 ? u"saleid"_s : u"outid"_s)
                                   .arg(billId);
        const QString before = DataScalar(stored).toString();
        TFrm_AA_ModalEdit1 dialog;
        dialog.BillId = billId;
        dialog.BillKind = kind;
        dialog.LockState = lockState;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_VERIFY(Idle(&dialog));
        TOrderEditor *e = dialog.editor();
        QVERIFY(e);
        const int lines = e->FDM_Detail1.recordCount();
        if (work == Work::Saved) {
            // The save closes the window: no question, and Changed.
            TypeInto(e->Edit5, u"李四"_s);
            home.answers = {false};
            QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
            QTRY_VERIFY(!dialog.isVisible());
            QCOMPARE(home.questions, QStringList{AuditQuestionText});
            QVERIFY(dialog.Changed);
            QVERIFY(DataScalar(stored).toString().startsWith(u"李四"_s));
            QTRY_COMPARE(RunningWorkerCount(&dialog), 0);
            return;
        }
        DoWork(e, work, home, kind);
        const bool typed = lockState == 0 && (work == Work::Header || work == Work::Line);
        QCOMPARE(e->HasUnsavedWork(), typed);

        home.answers = {answer};
        Press(Qt::Key_Escape);
        QCOMPARE(home.questions, typed ? QStringList{DiscardUnsavedText} : QStringList());
        QCOMPARE(home.questionDefaults, NoByDefault(home.questions.size()));
        if (typed && !answer) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(Focused(), static_cast<QWidget *>(e->Edit5));
            if (work == Work::Header)
                QCOMPARE(e->Edit5->text(), u"李四"_s);
            else
                QCOMPARE(e->FDM_Detail1.recordCount(), lines + 1);
            // "退出(&C)" asks the same; 是 lets the window go.
            home.answers = {true};
            QVERIFY(PressMnemonic(e->BitBtn3, Qt::Key_C));
            QCOMPARE(home.questions.size(), 2);
        }
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.Changed, false);
        QCOMPARE(DataScalar(stored).toString(), before);
        QTRY_COMPARE(RunningWorkerCount(&dialog), 0);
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
