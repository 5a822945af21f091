// The order editors' line grid by the keyboard. The sales editor on its own: the current cell
// shows after the Enters that leave no editor open (a frame on the cell, the row highlighted),
// and F4 or Alt+Down there drop the cell's picker down. Both editors hosted in the main window
// as the program opens them: a new line by any command starts in its first cell, Tab, Enter and
// Shift+Tab go from cell to cell whatever the cell's editor and however its picker closed, the
// characters typed into a picker cell all reach the picker and Ctrl+Enter picks a match of
// them, a refused value is told at the key that leaves its cell, and after a command or a box
// the keys still reach the order. F2 on a blank line fills it with the product of a word typed
// into 批量选择产品; 清空数据 takes a line's product out whole.
#include "GridShots.h"
#include "MainWindowKit.h"
#include "OutFixture.h"
#include "SalesFixture.h"

#include "documents/DocumentSave.h"
#include "frames/OrderHosts.h"
#include "outsourcing/OT_OutInfo1.h"
#include "partners/Clt_GoodsSel1.h"
#include "platform/DateBox.h"
#include "platform/DropDownBox.h"
#include "platform/Prompts.h"
#include "platform/Ribbon.h"
#include "sales/SS_SaleInfo1.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QTreeView>

namespace {

TFrm_SS_SaleInfo1 *OpenEditor()
{
    auto *editor = new TFrm_SS_SaleInfo1;
    editor->resize(1000, 600);
    editor->LoadBill();
    return ShowAndSettle(editor);
}

void AddLines(MemTable &t)
{
    for (const QString &code : {u"A1"_s, u"B2"_s, u"C3"_s}) {
        QVERIFY(t.append());
        t.setValue(u"tablecode"_s, code);
        t.setValue(u"qty"_s, 2);
        t.setValue(u"price"_s, 10);
        QVERIFY(t.post());
    }
}

// The first shown column with a drop-down panel that three cells lie before.
int PickerColumn(GridView *grid)
{
    const QStringList shown = grid->shownFields();
    for (int c = 3; c < shown.size(); ++c)
        if (const GridColumn *col = grid->column(shown.at(c)); col && col->popupPanel)
            return c;
    return -1;
}

// Two products besides the fixture's: their mnemonics and prices tell them apart.
void AddCodedProducts()
{
    ExecData({u"INSERT INTO aa_goods (goodsid, tablecode, name, namecode, price, useflag) VALUES "
              "(93, 'CP0001', '户外布', 'HWB', 100, 0), (94, 'CP0002', '背胶纸', 'BXZ', 35, 0)"_s});
}

// A new line by one of the commands that add one: "Alt+A", "Ctrl+A", "Down", or Tab or Enter
// past the last cell ("Tab past the last cell", "Enter past the last cell").
void NewLineBy(TOrderEditor *e, const QString &command)
{
    GridView *grid = e->cxGDBTV_D1;
    if (command == u"Alt+A"_s) {
        QVERIFY(PressMnemonic(e->SpBtAdd, Qt::Key_A));
    } else if (command == u"Ctrl+A"_s) {
        FocusOn(grid->treeView());
        Press(Qt::Key_A, Qt::ControlModifier);
    } else if (command == u"Down"_s) {
        FocusOn(grid->treeView());
        Press(Qt::Key_Down);
    } else {
        // The last cell, open when it takes typing.
        grid->editCell(0, grid->shownFields().last());
        QTRY_VERIFY(grid->treeView()->isAncestorOf(Focused()) || Focused() == grid->treeView());
        Press(command.startsWith(u"Tab"_s) ? Qt::Key_Tab : Qt::Key_Return);
    }
}

QString ShownField(GridView *grid)
{
    return grid->shownFields().value(CurrentColumn(grid));
}

// The stored lines of the orders of the kind, "name×qty", in name order.
QStringList StoredLines(int kind)
{
    const QString lines = kind == 0 ? u"ss_saledetail"_s : u"ot_outdetail"_s;
    return DataScalar(u"select group_concat(line, ' ') from (select printf('%s×%g', coalesce(name, ''), qty) as line "
                      "from %1 order by line)"_s.arg(lines))
        .toString()
        .split(u' ', Qt::SkipEmptyParts);
}

// The editors as rows: each case for the sales and the outsourcing editor.
template <typename F>
void ForBothKinds(F addRows)
{
    for (int kind : {0, 1})
        addRows(kind, kind == 0 ? "sales" : "outsourcing");
}

// A second customer, 502 乙广告公司 (周经理, 020-5678, 广州路2号).
void AddSecondCustomer()
{
    ExecData({u"INSERT INTO aa_company (companyid, tablecode, name, linkman, phone, adr, disc, useprice, "
              "customerflag, providerflag) VALUES (502, 'KH002', '乙广告公司', '周经理', '020-5678', '广州路2号', 1, 0, 1, 0)"_s});
}

// The party box's picker dropped down by the keyboard, the word typed, its first row picked.
void PickParty(TOrderEditor *e, const QString &word)
{
    FocusOn(e->Box_Company);
    Press(Qt::Key_Down);
    QTRY_VERIFY(e->Box_Company->isDroppedDown());
    QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Frm_AA_TwoQuery1->Edit1));
    QTRY_VERIFY(!e->Frm_AA_TwoQuery1->isLoading());
    Type(word);
    Press(Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(!e->Box_Company->isDroppedDown());
}

// The order saved by 保存 (not printed): "party linkman phone adr" as stored, empty when the
// save did not go through.
QString SavedParty(TestHome &home, TOrderEditor *e, int kind)
{
    home.answers = {false};
    if (!PressMnemonic(e->BitBtn1, Qt::Key_S)
        || !QTest::qWaitFor([e] { return Idle(e) && e->FDM_Detail1.recordCount() == 0; }, TestWaitMs)
        || !home.infos.isEmpty())
        return QString();
    const QString header = kind == 0 ? u"ss_sale"_s : u"ot_out"_s;
    return DataScalar(u"select printf('%d %s %s %s', companyid, linkman, phone, adr) from %1"_s.arg(header))
        .toString();
}

} // namespace

class TestLineGridKeys : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        LogInSeller();
        RegisterSalesOpeners();
        RegisterOutsourcingOpeners();
    }
    void cleanup()
    {
        Prompts::resetHandlers();
        ClearWindowOpeners();
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    void currentCellShowsAndDropsItsPickerDown_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    }
    void currentCellShowsAndDropsItsPickerDown()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TestHome home;
        auto *e = OpenEditor();
        QVERIFY(e);
        AddLines(e->FDM_Detail1);
        GridView *grid = e->cxGDBTV_D1;
        const int picker = PickerColumn(grid);
        QVERIFY2(picker >= 3, qPrintable(grid->shownFields().join(u',')));
        const QString pickerField = grid->shownFields().at(picker);

        // Enter in the editor three cells before, then Enter twice with no editor open.
        QVERIFY(grid->editCell(2, grid->shownFields().at(picker - 3)));
        QTRY_VERIFY(CellEditorOpen(grid));
        for (int i = 0; i < 3; ++i)
            Press(Qt::Key_Return);
        QTRY_COMPARE(CurrentColumn(grid), picker);
        QCOMPARE(grid->focusedSourceRow(), 2);
        QCOMPARE(Focused(), static_cast<QWidget *>(grid->treeView()));

        const QImage shot = GrabRows(grid);
        const QRect cell = CellRect(grid, 2, picker);
        const QColor frame = LeftEdgeColour(shot, cell);
        // The frame is on the current cell, not on its neighbour or on the cell above.
        QVERIFY(frame != MainColour(shot, cell));
        QVERIFY(frame != LeftEdgeColour(shot, CellRect(grid, 2, picker - 1)));
        QVERIFY(frame != LeftEdgeColour(shot, CellRect(grid, 1, picker)));
        // The row is highlighted: it differs from the row of the same parity.
        QVERIFY(MainColour(shot, RowRect(grid, 2)) != MainColour(shot, RowRect(grid, 0)));
        const QString folder = qEnvironmentVariable("TERVOLA_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(grid->grab().save(folder + u"/line_grid_current_cell.png"_s));

        // Up keeps the column; the key opens that cell's drop-down, for that line.
        Press(Qt::Key_Up);
        QCOMPARE(grid->focusedSourceRow(), 1);
        QCOMPARE(CurrentColumn(grid), picker);
        QVERIFY(!CellEditorOpen(grid));
        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(grid->isPopupOpen());
        QVERIFY(grid->column(pickerField)->popupPanel->isVisible());
        QCOMPARE(grid->focusedSourceRow(), 1);
        QCOMPARE(CurrentColumn(grid), picker);
        QTRY_COMPARE(RunningWorkerCount(), 0);
        grid->closePopup();
        e->close();
    }

    // A new line by each command starts in its first cell, the product code, with its cell
    // editor open. Its picker dropped down and put away by Esc gives the cell back; Tab then
    // goes to the name, where what is typed lands (no header box takes it); Left and Right step
    // along the first line, and Shift+Tab from the grid's first cell leaves the grid.
    void newLineStartsInItsFirstCell_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("command");
        ForBothKinds([](int kind, const char *name) {
            for (const char *command : {"Alt+A", "Ctrl+A", "Tab past the last cell", "Enter past the last cell", "Down"})
                QTest::addRow("%s, %s", name, command) << kind << QString::fromLatin1(command);
        });
    }
    void newLineStartsInItsFirstCell()
    {
        QFETCH(int, kind);
        QFETCH(QString, command);
        TestHome home;
        AddSuppliersAndProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        MemTable &t = e->FDM_Detail1;
        const QString billCode = e->Edit1->text();
        const QString advance = e->Edit7->text();

        NewLineBy(e, command);
        QTRY_COMPARE(t.recordCount(), 2);
        QCOMPARE(grid->focusedSourceRow(), 1);
        QCOMPARE(CurrentColumn(grid), 0);
        QCOMPARE(ShownField(grid), u"tablecode"_s);
        QTRY_VERIFY(CellEditorOpen(grid));

        Press(Qt::Key_F4);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Frm_AA_TwoQuery1->Edit1));
        QTRY_VERIFY(!e->Frm_AA_TwoQuery1->isLoading());
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!grid->isPopupOpen());
        QTRY_VERIFY(CellEditorOpen(grid));
        Press(Qt::Key_Tab);
        QCOMPARE(ShownField(grid), u"name"_s);
        QCOMPARE(Focused(), static_cast<QWidget *>(grid->treeView()));
        Type(u"2"_s);
        QVERIFY(CellEditorOpen(grid));
        Press(Qt::Key_Return);
        QCOMPARE(t.textAt(1, t.fieldIndex(u"name"_s)), u"2"_s);
        QCOMPARE(ShownField(grid), u"goodsmodal"_s);
        QCOMPARE(e->Edit1->text(), billCode);
        QCOMPARE(e->Edit7->text(), advance);

        Press(Qt::Key_Up);
        QCOMPARE(grid->focusedSourceRow(), 0);
        for (int i = 0; i < 3; ++i)
            Press(Qt::Key_Left);
        QCOMPARE(CurrentColumn(grid), 0);
        Press(Qt::Key_Right);
        QCOMPARE(ShownField(grid), u"name"_s);
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(CurrentColumn(grid), 0);
        QCOMPARE(Focused(), static_cast<QWidget *>(grid->treeView()));
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(Focused() && !grid->isAncestorOf(Focused()) && e->isAncestorOf(Focused()));
        QCOMPARE(home.infos, QStringList());
    }

    // A remark typed into the last cell of a line that Down or Tab past the last cell added,
    // taken by Enter: the line keeps it.
    void remarkInANewLinesLastCellIsKept_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("command");
        ForBothKinds([](int kind, const char *name) {
            for (const char *command : {"Down", "Tab past the last cell"})
                QTest::addRow("%s, %s", name, command) << kind << QString::fromLatin1(command);
        });
    }
    void remarkInANewLinesLastCellIsKept()
    {
        QFETCH(int, kind);
        QFETCH(QString, command);
        TestHome home;
        AddSuppliersAndProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        MemTable &t = e->FDM_Detail1;
        const QString remark = u"d_remark"_s;
        NewLineBy(e, command);
        QTRY_COMPARE(t.recordCount(), 2);
        QTRY_VERIFY(CellEditorOpen(grid));
        // Along the new line by Tab, as the clerk goes.
        for (int i = 0; i < grid->shownFields().size() && ShownField(grid) != remark; ++i)
            Press(Qt::Key_Tab);
        QCOMPARE(ShownField(grid), remark);
        QCOMPARE(grid->focusedSourceRow(), 1);
        Type(u"加急"_s);
        Press(Qt::Key_Return);
        QCOMPARE(t.textAt(1, t.fieldIndex(remark)), u"加急"_s);
        QCOMPARE(home.infos, QStringList());
    }

    // Tab, Enter and Shift+Tab from a cell of each kind (text, number, the remark's drop-down
    // list, the product and material pickers, the tick box): the next or the previous cell of
    // the line, with no editor left open, the grid keeping the focus.
    void cellKeysFromEachKindOfCell_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        ForBothKinds([](int kind, const char *name) {
            QTest::addRow("%s, Tab", name) << kind << int(Qt::Key_Tab);
            QTest::addRow("%s, Enter", name) << kind << int(Qt::Key_Return);
            QTest::addRow("%s, Shift+Tab", name) << kind << int(Qt::Key_Backtab);
        });
    }
    void cellKeysFromEachKindOfCell()
    {
        QFETCH(int, kind);
        QFETCH(int, key);
        TestHome home;
        AddSuppliersAndProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        const QStringList shown = grid->shownFields();
        const int step = key == Qt::Key_Backtab ? -1 : 1;
        for (const QString &field : {u"name"_s, u"qty"_s, u"d_remark"_s, u"tablecode"_s, u"texture_name"_s,
                                     u"myprocessflag"_s}) {
            const int column = shown.indexOf(field);
            if (column < 0)
                continue;
            const int expected = column + step;
            if (expected < 0 || expected >= shown.size())
                continue;
            const bool tick = grid->column(field)->kind == GridEditorKind::CheckBox;
            if (tick) {
                FocusOn(grid->treeView());
                grid->treeView()->setCurrentIndex(grid->gridModel()->indexOfSourceRow(0, column));
            } else {
                QVERIFY2(grid->editCell(0, field), qPrintable(field));
                QTRY_VERIFY(CellEditorOpen(grid));
            }
            Press(Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QCOMPARE(grid->focusedSourceRow(), 0);
            QVERIFY2(CurrentColumn(grid) == expected, qPrintable(field));
            QCOMPARE(Focused(), static_cast<QWidget *>(grid->treeView()));
            QVERIFY(!grid->isPopupOpen());
        }
        QCOMPARE(e->FDM_Detail1.recordCount(), 1);
        QCOMPARE(home.infos, QStringList());
    }

    // Characters typed into the product cell of a new line drop its picker down with all of
    // them in the keyword box; Ctrl+Enter picks the first product of that keyword (searched
    // first: not the first of the whole list), or nothing when it finds none.
    void typedKeywordIsPicked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked");   // product code, empty for none
        ForBothKinds([](int kind, const char *name) {
            QTest::addRow("%s, mnemonic", name) << kind << u"BXZ"_s << u"CP0002"_s;
            QTest::addRow("%s, Chinese", name) << kind << u"写真"_s << u"P02"_s;
            QTest::addRow("%s, a digit found nowhere", name) << kind << u"9"_s << QString();
        });
    }
    void typedKeywordIsPicked()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        TestHome home;
        AddSuppliersAndProducts();
        AddCodedProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        MemTable &t = e->FDM_Detail1;
        TFrm_AA_TwoQuery *picker = e->Frm_AA_TwoQuery1;
        QVERIFY(PressMnemonic(e->SpBtAdd, Qt::Key_A));
        QTRY_VERIFY(CellEditorOpen(grid));
        Type(typed);
        QVERIFY(grid->isPopupOpen());
        QCOMPARE(Focused(), static_cast<QWidget *>(picker->Edit1));
        QCOMPARE(picker->Edit1->text(), typed);

        Press(Qt::Key_Return, Qt::ControlModifier);
        const int code = t.fieldIndex(u"tablecode"_s);
        QTRY_VERIFY(!picker->isLoading());
        if (picked.isEmpty()) {
            QTRY_VERIFY(!picker->isLoading());
            QCoreApplication::processEvents();
            QVERIFY(grid->isPopupOpen());
            QCOMPARE(picker->FDM_Pop.recordCount(), 0);
            QCOMPARE(Focused(), static_cast<QWidget *>(picker->Edit1));
            QCOMPARE(t.textAt(1, code), QString());
            Press(Qt::Key_Escape);
            QTRY_VERIFY(CellEditorOpen(grid));
        } else {
            QTRY_COMPARE(t.textAt(1, code), picked);
            QTRY_VERIFY(!grid->isPopupOpen());
            if (kind == 0 && picked == u"CP0002"_s)
                QCOMPARE(t.valueAt(1, u"price"_s).toDouble(), 35.0);
            // The pick goes on to the next cell.
            QTRY_VERIFY(CellEditorOpen(grid));
            QCOMPARE(ShownField(grid), u"name"_s);
        }
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(home.infos, QStringList());
    }

    // F4 on a line's filled product cell: the picker opens with the line's own product
    // highlighted, so Ctrl+Enter keeps it (no other product, no other price).
    void pickerOpensOnTheCellsOwnProduct_data()
    {
        QTest::addColumn<int>("kind");
        ForBothKinds([](int kind, const char *name) { QTest::addRow("%s", name) << kind; });
    }
    void pickerOpensOnTheCellsOwnProduct()
    {
        QFETCH(int, kind);
        TestHome home;
        AddSuppliersAndProducts();
        AddCodedProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        MemTable &t = e->FDM_Detail1;
        TFrm_AA_TwoQuery *picker = e->Frm_AA_TwoQuery1;
        AddProductLine(e, u"P02"_s);
        QTRY_COMPARE(t.textAt(1, t.fieldIndex(u"tablecode"_s)), u"P02"_s);
        const QVariant goods = t.valueAt(1, u"goodsid"_s);
        const double price = t.valueAt(1, u"price"_s).toDouble();
        // Back on the product cell, its editor open.
        QVERIFY(grid->editCell(1, u"tablecode"_s));
        QTRY_VERIFY(CellEditorOpen(grid));
        QCOMPARE(ShownField(grid), u"tablecode"_s);
        Press(Qt::Key_F4);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(picker->Edit1));
        QTRY_VERIFY(!picker->isLoading());
        QVERIFY(picker->FDM_Pop.recordCount() > 1);
        QVERIFY(picker->FDM_Pop.valueAt(0, u"tablecode"_s).toString() != u"P02"_s);
        QCOMPARE(picker->FDM_Pop.value(u"tablecode"_s).toString(), u"P02"_s);
        QCOMPARE(picker->cxGDBTV_Q->focusedSourceRow(), picker->FDM_Pop.currentRow());

        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!grid->isPopupOpen());
        QCOMPARE(t.valueAt(1, u"goodsid"_s), goods);
        QCOMPARE(t.textAt(1, t.fieldIndex(u"tablecode"_s)), u"P02"_s);
        QCOMPARE(t.valueAt(1, u"price"_s).toDouble(), price);
        QCOMPARE(home.infos, QStringList());
    }

    // A line of the product P02 typed over (name, 5 × 12) and its product cell picked again
    // by F4 and Ctrl+Enter: the line's own product keeps the line as typed, and it is stored
    // so; another product (a word typed, then Ctrl+Enter) fills the line afresh.
    void repickedProductKeepsOrRefillsTheLine_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("word");       // typed into the picker; none: its own product
        QTest::addColumn<QString>("stored");     // "code name qty×price=amt"
        ForBothKinds([](int kind, const char *name) {
            QTest::addRow("%s, its own product", name) << kind << QString() << u"P02 加急写真 5×12=60"_s;
            // The supplier lists no price for CP0001.
            QTest::addRow("%s, another product", name)
                << kind << u"CP0001"_s << (kind == 0 ? u"CP0001 户外布 1×100=100"_s : u"CP0001 户外布 1×0=0"_s);
        });
    }
    void repickedProductKeepsOrRefillsTheLine()
    {
        QFETCH(int, kind);
        QFETCH(QString, word);
        QFETCH(QString, stored);
        TestHome home;
        AddSuppliersAndProducts();
        AddCodedProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind, 0);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        MemTable &t = e->FDM_Detail1;
        TFrm_AA_TwoQuery *picker = e->Frm_AA_TwoQuery1;
        AddProductLine(e, u"P02"_s);
        QTRY_COMPARE(t.textAt(0, t.fieldIndex(u"tablecode"_s)), u"P02"_s);
        for (const auto &[field, text] : {std::pair{u"name"_s, u"加急写真"_s}, std::pair{u"qty"_s, u"5"_s},
                                          std::pair{u"price"_s, u"12"_s}}) {
            QVERIFY(grid->editCell(0, field));
            QTRY_VERIFY(CellEditorOpen(grid));
            Press(Qt::Key_End);
            Press(Qt::Key_Home, Qt::ShiftModifier);
            Type(text);
            Press(Qt::Key_Return);
        }
        QTRY_VERIFY(!t.isEditing());
        QCOMPARE(t.valueAt(0, u"amt"_s).toDouble(), 60.0);

        QVERIFY(grid->editCell(0, u"tablecode"_s));
        QTRY_VERIFY(CellEditorOpen(grid));
        Press(Qt::Key_F4);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(picker->Edit1));
        QTRY_VERIFY(!picker->isLoading());
        Type(word);
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!grid->isPopupOpen());
        QCOMPARE(t.recordCount(), 1);

        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && t.recordCount() == 0);
        QCOMPARE(home.infos, QStringList());
        const QString lines = kind == 0 ? u"ss_saledetail"_s : u"ot_outdetail"_s;
        QCOMPARE(DataScalar(u"select group_concat(printf('%s %s %g×%g=%g', tablecode, name, qty, coalesce(price, 0), amt), "
                            "'|') from %1"_s.arg(lines)).toString(),
                 stored);
    }

    // 联系人, 联系电话 and 地址 typed over, then the party box's own company picked again by the
    // keyboard: what was typed stays, and is stored; another company picked brings its own.
    void repickedPartyKeepsTheTypedContact_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("word");       // typed into the picker; none: the box's own
        QTest::addColumn<QString>("stored");     // "party linkman phone adr"
        ForBothKinds([](int kind, const char *name) {
            QTest::addRow("%s, its own company", name)
                << kind << QString() << (kind == 0 ? u"501 钱主管 139 西湖路"_s : u"601 钱主管 139 西湖路"_s);
        });
        QTest::addRow("sales, another customer") << 0 << u"乙广告"_s << u"502 周经理 020-5678 广州路2号"_s;
        QTest::addRow("outsourcing, another supplier") << 1 << u"丁喷绘"_s << u"602 李厂长 0512-222 苏州路8号"_s;
    }
    void repickedPartyKeepsTheTypedContact()
    {
        QFETCH(int, kind);
        QFETCH(QString, word);
        QFETCH(QString, stored);
        TestHome home;
        AddSuppliersAndProducts();
        AddSecondCustomer();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        for (const auto &[box, text] : {std::pair{e->Edit5, u"钱主管"_s}, std::pair{e->Edit3, u"139"_s},
                                        std::pair{e->Edit4, u"西湖路"_s}})
            TypeInto(box, text);
        // The box opens on its own company, highlighted.
        PickParty(e, word);

        QCOMPARE(SavedParty(home, e, kind), stored);
    }

    // A company picked by the keyboard, its record changed meanwhile (a contact changed in
    // 客户目录 or 外协目录), then picked again: a box that still holds what the first pick wrote
    // takes the record as it is now; one the operator typed into since keeps the typed text.
    void repickedPartyTakesTheRecordsChanges_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("contactTyped");
        QTest::addColumn<QString>("stored");     // "party linkman phone adr"
        for (const bool typed : {false, true}) {
            const char *how = typed ? "contact typed" : "untouched";
            QTest::addRow("sales, %s", how) << 0 << typed
                                            << (typed ? u"502 钱主管 021-9999 广州路2号"_s : u"502 李四 021-9999 广州路2号"_s);
            QTest::addRow("outsourcing, %s", how) << 1 << typed
                                                  << (typed ? u"602 钱主管 021-9999 苏州路8号"_s : u"602 李四 021-9999 苏州路8号"_s);
        }
    }
    void repickedPartyTakesTheRecordsChanges()
    {
        QFETCH(int, kind);
        QFETCH(bool, contactTyped);
        QFETCH(QString, stored);
        TestHome home;
        AddSuppliersAndProducts();
        AddSecondCustomer();
        const int party = kind == 0 ? 502 : 602;
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        PickParty(e, kind == 0 ? u"乙广告"_s : u"丁喷绘"_s);
        QCOMPARE(int(e->Box_Company->tag()), party);
        QCOMPARE(e->Edit5->text(), kind == 0 ? u"周经理"_s : u"李厂长"_s);
        if (contactTyped)
            TypeInto(e->Edit5, u"钱主管"_s);
        ExecData({u"UPDATE aa_company SET linkman='李四', phone='021-9999' WHERE companyid=%1"_s.arg(party)});
        // The box opens on its own company, highlighted.
        PickParty(e, QString());
        QCOMPARE(int(e->Box_Company->tag()), party);

        QCOMPARE(SavedParty(home, e, kind), stored);
    }

    // Ctrl+F4 from a picker box, a date box or a cell with its editor open closes the window,
    // asking over the typed line, and drops nothing down; 否 leaves the focus where it was.
    void ctrlF4ClosesFromAnyBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("place");
        ForBothKinds([](int kind, const char *name) {
            for (const char *place : {"客户名称", "交货日期", "product cell"})
                QTest::addRow("%s, %s", name, place) << kind << QString::fromUtf8(place);
        });
    }
    void ctrlF4ClosesFromAnyBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, place);
        TestHome home;
        AddSuppliersAndProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        QPointer<QMdiSubWindow> sub = main.MdiArea->currentSubWindow();
        QVERIFY(sub);
        QWidget *at = nullptr;
        if (place == u"客户名称"_s) {
            at = e->Box_Company;
        } else if (place == u"交货日期"_s) {
            at = e->Edit_D1;
        } else {
            QVERIFY(grid->editCell(0, u"tablecode"_s));
            QTRY_VERIFY(CellEditorOpen(grid));
            at = Focused();
        }
        FocusOn(at);

        home.answers = {false};
        Press(Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(home.questions, QStringList{DiscardUnsavedText});
        QCOMPARE(home.questionDefaults, NoByDefault(1));
        QVERIFY(!grid->isPopupOpen());
        QVERIFY(!e->Box_Company->isDroppedDown());
        QVERIFY(!e->Edit_D1->isCalendarShown());
        QVERIFY(main.ChildWindows().contains(sub));
        QTRY_COMPARE(Focused(), at);

        home.answers = {true};
        Press(Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(home.questions.size(), 2);
        QTRY_VERIFY(!sub || !main.ChildWindows().contains(sub));
    }

    // A character typed into the party box drops its picker down with that character as the
    // search word, as in the line cells; Ctrl+Enter picks what it finds, never the party the
    // list starts with.
    void letterInThePartyBoxIsTheSearchWord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("contact");
        QTest::newRow("sales") << 0 << u"乙"_s << u"乙图文店"_s << u"周老板"_s;
        QTest::newRow("sales, code") << 0 << u"K"_s << u"甲广告公司"_s << u"赵经理"_s;
        QTest::newRow("outsourcing") << 1 << u"丁"_s << u"丁喷绘厂"_s << u"李厂长"_s;
    }
    void letterInThePartyBoxIsTheSearchWord()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, party);
        QFETCH(QString, contact);
        TestHome home;
        AddSuppliersAndProducts();
        ExecData({u"INSERT INTO aa_company (companyid, tablecode, name, linkman, customerflag, providerflag) "
                  "VALUES (502, 'YT001', '乙图文店', '周老板', 1, 0)"_s});
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind, 0);
        QVERIFY(e);
        TFrm_AA_TwoQuery *picker = e->Frm_AA_TwoQuery1;
        e->Box_Company->clear();
        e->Box_Company->setTag(0);
        FocusOn(e->Box_Company);

        Type(typed);
        QTRY_VERIFY(e->Box_Company->isDroppedDown());
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(picker->Edit1));
        QCOMPARE(picker->Edit1->text(), typed);
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!e->Box_Company->isDroppedDown());
        QCOMPARE(e->Box_Company->text(), party);
        QCOMPARE(e->Edit5->text(), contact);
        QCOMPARE(home.infos, QStringList());
    }

    // F2 on a new line left as it came: the keys start in the product list, a mnemonic typed
    // there is the keyword, and Ctrl+Enter puts the product it finds into that line (not the
    // first product ticked at opening, not a line added after it); a word that finds nothing
    // picks nothing. The keys are back in the lines and Alt+S saves what was picked.
    void f2TypedWordFillsTheBlankLine_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked");   // product code, empty for none
        ForBothKinds([](int kind, const char *name) {
            QTest::addRow("%s, mnemonic", name) << kind << u"BXZ"_s << u"CP0002"_s;
            QTest::addRow("%s, found nowhere", name) << kind << u"zzz"_s << QString();
        });
    }
    void f2TypedWordFillsTheBlankLine()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        TestHome home;
        AddSuppliersAndProducts();
        AddCodedProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        MemTable &t = e->FDM_Detail1;
        QVERIFY(PressMnemonic(e->SpBtAdd, Qt::Key_A));
        QTRY_VERIFY(CellEditorOpen(grid));
        QCOMPARE(t.currentRow(), 1);

        bool shown = false;
        bool startedInList = false;
        int found = -1;
        OnModal<TFrm_Clt_GoodsSel1>(this, [&](TFrm_Clt_GoodsSel1 *p) {
            shown = true;
            startedInList = Focused() == p->cxGDBTV_M->treeView();
            Type(typed);
            Press(Qt::Key_Return, Qt::ControlModifier);
            if (picked.isEmpty()) {
                QTRY_VERIFY(Idle(p));
                found = p->FDM_Master1.recordCount();
                QVERIFY(p->isVisible());
                Press(Qt::Key_Escape);
            }
        });
        Press(Qt::Key_F2);
        QTRY_VERIFY(shown && !QApplication::activeModalWidget());
        QVERIFY(startedInList);
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.textAt(0, t.fieldIndex(u"tablecode"_s)), u"P01"_s);
        QCOMPARE(t.textAt(0, t.fieldIndex(u"qty"_s)), u"2"_s);
        QCOMPARE(t.textAt(1, t.fieldIndex(u"tablecode"_s)), picked);
        if (picked.isEmpty())
            QCOMPARE(found, 0);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(grid->treeView()));

        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && t.recordCount() == 0);
        QCOMPARE(home.infos, QStringList());
        QStringList expected{u"户外喷绘布×2"_s};
        if (!picked.isEmpty())
            expected << u"背胶纸×1"_s;
        QStringList stored = StoredLines(kind);
        stored.sort();
        expected.sort();
        QCOMPARE(stored, expected);
        if (kind == 0 && !picked.isEmpty())
            QCOMPARE(DataScalar(u"select price from ss_saledetail where tablecode='CP0002'"_s).toDouble(), 35.0);
    }

    // 清空数据 in the product cell's picker takes the product out of the line as a whole: no
    // code, name, unit or price stays, the amount is 0, and the line, left blank, is not saved.
    void clearDataTakesTheWholeProductOut_data()
    {
        QTest::addColumn<int>("kind");
        ForBothKinds([](int kind, const char *name) { QTest::addRow("%s", name) << kind; });
    }
    void clearDataTakesTheWholeProductOut()
    {
        QFETCH(int, kind);
        TestHome home;
        AddSuppliersAndProducts();
        AddCodedProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        MemTable &t = e->FDM_Detail1;
        TFrm_AA_TwoQuery *picker = e->Frm_AA_TwoQuery1;
        // 写真相纸, priced for either kind (48 for the customer, 12 from the supplier).
        AddProductLine(e, u"P02"_s);
        QTRY_COMPARE(t.textAt(1, t.fieldIndex(u"tablecode"_s)), u"P02"_s);
        QVERIFY(t.valueAt(1, u"amt"_s).toDouble() > 0);
        QTRY_VERIFY(CellEditorOpen(grid));
        QCOMPARE(ShownField(grid), u"name"_s);

        // Back to the product cell, its picker down, Tab to 清空数据 and Space.
        Press(Qt::Key_Backtab);
        QTRY_COMPARE(ShownField(grid), u"tablecode"_s);
        Press(Qt::Key_F4);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(picker->Edit1));
        QTRY_VERIFY(!picker->isLoading());
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), static_cast<QWidget *>(picker->SpBtClear));
        Press(Qt::Key_Space);
        QTRY_VERIFY(!grid->isPopupOpen());

        QCOMPARE(t.recordCount(), 2);
        QVERIFY(!t.isEditing());
        for (const char *field : {"goodsid", "tablecode", "name", "unitid", "by_goodsunit", "goodsmodal", "price",
                                  "newprice", "taxamt", "amt"}) {
            const int f = t.fieldIndex(QLatin1String(field));
            QVERIFY2(f >= 0, field);
            QVERIFY2(t.valueAt(1, f).isNull() || t.valueAt(1, f).toString() == u"0"_s, field);
        }
        QCOMPARE(e->Edit6->text(), u"20.00"_s);

        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && t.recordCount() == 0);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(StoredLines(kind), QStringList{u"户外喷绘布×2"_s});
        const QString header = kind == 0 ? u"ss_sale"_s : u"ot_out"_s;
        QCOMPARE(DataScalar(u"select totalamt from %1"_s.arg(header)).toDouble(), 20.0);
    }

    // F2 or Ctrl+P pressed while a cell's picker is down: the picker closes, the command runs,
    // and the keys reach the order afterwards: a name typed into the next cell is saved by
    // Alt+S.
    void commandWithThePickerDown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        ForBothKinds([](int kind, const char *name) {
            QTest::addRow("%s, F2", name) << kind << int(Qt::Key_F2);
            if (kind == 0)   // the outsourcing editor copies no lines
                QTest::addRow("%s, Ctrl+P", name) << kind << int(Qt::Key_P);
        });
    }
    void commandWithThePickerDown()
    {
        QFETCH(int, kind);
        QFETCH(int, key);
        TestHome home;
        AddSuppliersAndProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        MemTable &t = e->FDM_Detail1;
        QVERIFY(PressMnemonic(e->SpBtAdd, Qt::Key_A));
        QTRY_VERIFY(CellEditorOpen(grid));
        Press(Qt::Key_F4);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Frm_AA_TwoQuery1->Edit1));
        QTRY_VERIFY(!e->Frm_AA_TwoQuery1->isLoading());

        if (key == Qt::Key_F2) {
            bool shown = false;
            OnModal<TFrm_Clt_GoodsSel1>(this, [&shown](TFrm_Clt_GoodsSel1 *) {
                shown = true;
                Press(Qt::Key_Escape);
            });
            Press(Qt::Key_F2);
            QTRY_VERIFY(shown && !QApplication::activeModalWidget());
        } else {
            Press(Qt::Key_P, Qt::ControlModifier);
            QTRY_COMPARE(t.recordCount(), 3);
        }
        QTRY_VERIFY(!grid->isPopupOpen());
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(grid->treeView()));
        QCOMPARE(ShownField(grid), u"tablecode"_s);
        Press(Qt::Key_Tab);
        Type(u"加急横幅"_s);
        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && t.recordCount() == 0);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(StoredLines(kind), (QStringList{u"加急横幅×1"_s, u"户外喷绘布×2"_s}));
    }

    // "-" typed into a quantity and the cell left by Tab, Enter or Up, or Alt+S pressed: the
    // message comes at that key, the cell stays open with "-" selected and the line as it was;
    // typed over, the value goes in and the order saves it. Told in the real box, closed by
    // Enter, the keys still reach the cell afterwards.
    void refusedQuantityIsToldAtTheKey_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("realBox");
        ForBothKinds([](int kind, const char *name) {
            QTest::addRow("%s, Tab", name) << kind << int(Qt::Key_Tab) << int(Qt::NoModifier) << false;
            QTest::addRow("%s, Enter", name) << kind << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
            QTest::addRow("%s, Up", name) << kind << int(Qt::Key_Up) << int(Qt::NoModifier) << false;
            QTest::addRow("%s, Tab, the real box", name) << kind << int(Qt::Key_Tab) << int(Qt::NoModifier) << true;
            QTest::addRow("%s, Alt+S, the real box", name) << kind << int(Qt::Key_S) << int(Qt::AltModifier) << true;
        });
    }
    void refusedQuantityIsToldAtTheKey()
    {
        QFETCH(int, kind);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, realBox);
        const QString refused = u"数量：“-”不是有效的数字"_s;
        TestHome home;
        AddSuppliersAndProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind, 2);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        MemTable &t = e->FDM_Detail1;
        QVERIFY(grid->editCell(1, u"qty"_s));
        QTRY_VERIFY(CellEditorOpen(grid));
        Press(Qt::Key_End);
        Press(Qt::Key_Home, Qt::ShiftModifier);
        Type(u"-"_s);
        QString shown;
        if (realBox) {
            Prompts::handlers().info = nullptr;
            CloseNextBox(this, Qt::Key_Return, &shown);
        }
        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A mnemonic clicks its button a moment later.
        QTRY_COMPARE(realBox ? QStringList{shown} : home.infos, QStringList{refused});
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_VERIFY(CellEditorOpen(grid));
        auto *cell = qobject_cast<QLineEdit *>(Focused());
        QVERIFY(cell);
        QCOMPARE(cell->selectedText(), u"-"_s);
        QCOMPARE(grid->focusedSourceRow(), 1);
        QCOMPARE(ShownField(grid), u"qty"_s);
        QCOMPARE(t.valueAt(1, u"qty"_s).toDouble(), 2.0);

        Type(u"3"_s);
        Press(Qt::Key_Tab);
        QCOMPARE(t.valueAt(1, u"qty"_s).toDouble(), 3.0);
        QVERIFY(ShownField(grid) != u"qty"_s);
        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && t.recordCount() == 0);
        QCOMPARE(StoredLines(kind), (QStringList{u"户外喷绘布×2"_s, u"户外喷绘布×3"_s}));
        QCOMPARE(home.infos, realBox ? QStringList() : QStringList{refused});
    }

    // A line cell being typed in, the focus taken away and brought back: by the key tips (Alt,
    // then Esc), another child window (Ctrl+Tab there and back, the windows maximised), a box the program shows
    // meanwhile (answered by Enter) or the lock (F12, unlocked). The cell is still in edit with
    // the caret after what was typed, the next keys land there, and the order stores both.
    void aTypedCellOutlastsARoundTripOfTheFocus_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");   // the stored line's field, and its amount for 数量
        ForBothKinds([](int kind, const char *name) {
            for (const char *way : {"key tips", "another child window", "a box", "the lock"}) {
                QTest::addRow("%s, 数量, %s", name, way) << kind << QString::fromUtf8(way) << u"qty"_s
                                                         << u"25 250"_s;
                QTest::addRow("%s, 制作内容, %s", name, way) << kind << QString::fromUtf8(way)
                                                          << u"workcontent"_s << u"ABCD"_s;
            }
        });
    }
    void aTypedCellOutlastsARoundTripOfTheFocus()
    {
        QFETCH(int, kind);
        QFETCH(QString, way);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        TestHome home;
        AddSuppliersAndProducts();
        TFrm_Main main;
        if (way == u"another child window"_s) {
            QVERIFY(ShowMain(main));
            main.RunCommand(kind == 0 ? u"B_Y_BillMxTjClick"_s : u"B_Y_NewShdClick"_s);
            QTRY_VERIFY(Idle(main.MdiArea->currentSubWindow()->widget()));
        }
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        QMdiSubWindow *sub = main.MdiArea->activeSubWindow();
        // Maximised, as the program shows its child windows: the window area hides the one left.
        sub->showMaximized();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        const QString first = field == u"qty"_s ? u"2"_s : u"AB"_s;
        const QString next = field == u"qty"_s ? u"5"_s : u"CD"_s;
        const QPointer<QLineEdit> cell = TypeOverFirstCell(e, field, first);
        QVERIFY(cell);

        if (way == u"key tips"_s) {
            Press(Qt::Key_Alt);
            QTRY_VERIFY(main.dxRibbon1->keyTipLevel() != KeyTipLevel::None);
            Press(Qt::Key_Escape);
            QTRY_COMPARE(main.dxRibbon1->keyTipLevel(), KeyTipLevel::None);
        } else if (way == u"another child window"_s) {
            Press(Qt::Key_Tab, Qt::ControlModifier);
            QTRY_VERIFY(main.MdiArea->activeSubWindow() != sub);
            Press(Qt::Key_Tab, Qt::ControlModifier);
            QTRY_COMPARE(main.MdiArea->activeSubWindow(), sub);
        } else if (way == u"a box"_s) {
            Prompts::handlers().info = nullptr;
            QString shown;
            CloseNextBox(this, Qt::Key_Return, &shown);
            QTimer::singleShot(0, &main, [&main] { Prompts::info(&main, u"备份完成"_s); });
            QTRY_COMPARE(shown, u"备份完成"_s);
        } else {
            // Unlocked by the operator it was locked for.
            CurOperatorName = u"admin"_s;
            OnModal<QDialog>(this, [](QDialog *lock) {
                QCOMPARE(lock->windowTitle(), u"离开锁定"_s);
                Press(Qt::Key_Return);
            });
            Press(Qt::Key_F12);
            QVERIFY(WaitForAllWorkers(TestWaitMs));
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(cell.data()));
        QCOMPARE(main.MdiArea->activeSubWindow(), sub);
        QCOMPARE(cell->text(), first);
        QCOMPARE(cell->cursorPosition(), int(first.size()));
        Type(next);
        Press(Qt::Key_Tab);
        QCOMPARE(SavedLineField(home, e, kind, field), stored);
    }

    // A box raised from inside a picker's drop-down (its 新增 refused for want of the right),
    // closed by Enter: the focus is on a shown control of the order or of the picker still
    // down, never on nothing or the ribbon; Esc then leaves the operator on the box or in the
    // cell the picker hung from.
    void boxFromInsideAPicker_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("cell");
        ForBothKinds([](int kind, const char *name) {
            QTest::addRow("%s, party box", name) << kind << false;
            QTest::addRow("%s, product cell", name) << kind << true;
        });
    }
    void boxFromInsideAPicker()
    {
        QFETCH(int, kind);
        QFETCH(bool, cell);
        TestHome home;
        AddSuppliersAndProducts();
        TFrm_Main main;
        TOrderEditor *e = OpenHosted(main, kind);
        QVERIFY(e);
        LogInSeller(false, kind == 0 ? u"0101403"_s : u"0101603"_s);
        GridView *grid = e->cxGDBTV_D1;
        TFrm_AA_TwoQuery *picker = e->Frm_AA_TwoQuery1;
        if (cell) {
            QVERIFY(PressMnemonic(e->SpBtAdd, Qt::Key_A));
            QTRY_VERIFY(CellEditorOpen(grid));
            Press(Qt::Key_F4);
        } else {
            FocusOn(e->Box_Company);
            Press(Qt::Key_Down);
        }
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(picker->Edit1));
        QTRY_VERIFY(!picker->isLoading());

        Prompts::handlers().info = nullptr;
        QString shown;
        CloseNextBox(this, Qt::Key_Return, &shown);
        QTest::mouseClick(picker->SpBtAdd, Qt::LeftButton);
        QTRY_VERIFY(!shown.isEmpty());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        const auto inOrder = [&] {
            QWidget *f = Focused();
            return f && f->isVisible() && f->isEnabled() && (e->isAncestorOf(f) || picker->isAncestorOf(f));
        };
        QTRY_VERIFY(inOrder());
        QCOMPARE(QApplication::activeWindow(), &main);
        if (picker->isVisible())
            Press(Qt::Key_Escape);
        QTRY_VERIFY(!picker->isVisible());
        if (cell)
            QTRY_VERIFY(CellEditorOpen(grid));
        else
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
    }
};

QTEST_MAIN(TestLineGridKeys)
#include "tst_linegridkeys.moc"
