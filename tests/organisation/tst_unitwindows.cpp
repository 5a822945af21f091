// Units of measure and the amount-formula editor: the formula check as a table, the unit's
// save (the default formula, names that may repeat, only changes sent), and the list and the
// editors driven by the keyboard, also from the two-column picker.
#include "organisation/AA_CalcformulaEdit1.h"
#include "organisation/AA_UnitEdit1.h"
#include "organisation/AA_UnitList.h"
#include "organisation/OrganisationOpeners.h"
#include "organisation/Units.h"
#include "platform/grid/GridView.h"
#include "shared/AA_TwoQuery.h"
#include "shared/EditorOpeners.h"
#include "shared/KVZ63Clt.h"
#include "shell/WindowOpeners.h"

#include "KeyboardKit.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QStyle>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Units 1-3 (3 a default unit, 2 with no formula stored); a product counted in unit 1.
void makeFixture()
{
    // The key counter is set to 3, the highest unit id, so the next unit saved gets 4. Unit 2 is
    // stored without a formula for the test that fills in the default.
    ExecData({u"insert into aa_unit(unitid,name,namecode,calcformula,remark,defaultflag,useflag) values"
              " (1,'平方米','PFM','宽*高*数量*单价','',0,0),(2,'张','Z','','',0,0),"
              " (3,'个','G','数量*单价','',1,0)"_s,
              u"insert into xt_tablekey (tablename,maxkey) values ('aa_unit',3)"_s,
              u"insert into aa_goods(goodsid,tablecode,name,unitid) values (1,'CP001','写真',1)"_s});
}

// Keeps the order of the table, so comparing two results also compares how the rows are sorted.
QStringList Names(const MemTable &t)
{
    QStringList names;
    for (int r = 0; r < t.recordCount(); ++r)
        names << t.valueAt(r, u"name"_s).toString();
    return names;
}

} // namespace

// The window tests share the home and the list that init() builds and cleanup() removes. The three
// tests that need no list window run with both pointers null.
class TestUnitWindows : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    TFrm_AA_UnitList *list = nullptr;

    // Mode 0 opens an empty entry, mode 1 the focused row of the list. Mode and host are set
    // before the editor is shown. Callers check the result for null before they use it.
    TFrm_AA_UnitEdit1 *openEditor(int openMode)
    {
        auto *editor = new TFrm_AA_UnitEdit1(list);
        editor->OpenMode = openMode;
        editor->SetHost(list->cxGDBTV_M);
        return ShowAndSettle(editor);
    }
    void focusUnit(int id)
    {
        // Grid and table each keep a current row, so both are moved to the unit. findRow answers
        // -1 for an id that is not in the list, so the id must be one that is loaded.
        const int row = list->FDM_Master1.findRow({u"unitid"_s}, {id});
        list->cxGDBTV_M->setFocusedSourceRow(row);
        list->FDM_Master1.moveTo(row);
    }

private slots:
    // Each row gives a typed text, the formula stored before, and the message expected; an empty
    // message means accepted. The stored formula matters because a text equal to it passes even
    // with a sign that would be refused when newly typed.
    void formulaCheck_data()
    {
        QTest::addColumn<QString>("text");       // as typed
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("answer");
        // The message names the first offending character only: 长度*单价 is refused for 长, and 度 is
        // not mentioned.
        const QString op = u"您输入的计算公式含有非法运算符【%1】，请重新输入！"_s;
        QTest::newRow("unchanged illegal") << "数量×单价" << "数量×单价" << "";
        QTest::newRow("the default") << "数量*单价" << "" << "";
        QTest::newRow("all names, brackets") << "{[(宽+高)*2]-1.5}/数量*单价" << "" << "";
        QTest::newRow("times sign") << "数量×单价" << "" << op.arg(u"×"_s);
        QTest::newRow("another word") << "长度*单价" << "" << op.arg(u"长"_s);
        QTest::newRow("blanks only") << "   " << "" << "金额计算公式不能为空！";
        // The check looks at the characters used and not at whether brackets pair up, so this text
        // passes.
        QTest::newRow("open bracket") << "(宽+高" << "" << "";
        QTest::newRow("interior blank") << "数量 * 单价" << "" << op.arg(u" "_s);
        // This character takes two QChar units. The message must show it whole, not half of the
        // pair, and it uses a different wording from the one for operators.
        QTest::newRow("outside the plane") << u"数量*单价\U0001F600长"_s << "" << u"您输入的计算公式含有非法字符【\U0001F600】，请重新输入！"_s;
        QTest::newRow("blanks around") << "  宽*高  " << "" << "";
    }

    void formulaCheck()
    {
        QFETCH(QString, text);
        QFETCH(QString, original);
        QFETCH(QString, answer);
        // Trimming happens before the check. Blanks around a formula therefore vanish, a text of
        // blanks becomes the empty formula and is refused, and a blank between two names remains
        // and is refused as a character.
        QCOMPARE(CheckCalcFormula(text.trimmed(), original), answer);
    }

    void theUnitsSave()
    {
        TestHome h;
        makeFixture();
        MemTable edit;
        // An empty formula is stored as the default; a taken name is no hindrance to a new unit.
        QCOMPARE(SaveUnitRecord({u"平方米"_s, u"PFM"_s, QString(), u"备"_s, false, false}, 1, 0, &edit), QString());
        QCOMPARE(DataScalar(u"select count(*) from aa_unit where name='平方米'"_s).toInt(), 2);
        QCOMPARE(edit.asString(u"calcformula"_s), u"数量*单价"_s);

        // Only the formula changed: it alone, and no name test.
        MemTable loaded;
        // Loads the row of unit 1 alone, as the state that the next update is compared with.
        LoadPagedData(&loaded, PagedMode::AllRowsCounted, u"aa_unit"_s, u"*"_s, u"unitid asc"_s,
                      false, u"unitid"_s, 1, u"unitid=1"_s);
        // Name, code, remark and flags equal the loaded row, so they drop out of the set list. The
        // formula loses 数量* and is the one column sent.
        const MasterUpdate u = BuildMasterUpdate(
            UnitRecord({u"平方米"_s, u"PFM"_s, u"宽*高*单价"_s, QString(), false, false}), loaded, 1);
        QCOMPARE(u.setList, u"calcformula='宽*高*单价'"_s);
        // No stored id is below 0, so this condition finds no duplicate. An update that keeps the
        // name gets it, and so does each insert, which is why a new unit may repeat a name.
        QCOMPARE(u.duplicateCondition, u"unitid<0"_s);
        QCOMPARE(BuildMasterInsert(UnitRecord({u"X"_s, {}, {}, {}, true, false})).duplicateCondition, u"unitid<0"_s);

        // A rename to a taken name is refused.
        LoadPagedData(&edit, PagedMode::AllRowsCounted, u"aa_unit"_s, u"*"_s, u"unitid asc"_s,
                      false, u"unitid"_s, 1, u"unitid=3"_s);
        // Unit 3 is renamed to 张, the name of unit 2. Here the duplicate test does apply, and the
        // stored name must still be 个 afterwards.
        QCOMPARE(SaveUnitRecord({u"张"_s, u"G"_s, u"数量*单价"_s, QString(), true, false}, 2, 3, &edit),
                 u"保存失败！该资料已存在！"_s);
        QCOMPARE(DataScalar(u"select name from aa_unit where unitid=3"_s).toString(), u"个"_s);
    }

    void formulaEditorByTheKeyboard()
    {
        TestHome h;
        TFrm_AA_CalcformulaEdit1 dialog;
        QCOMPARE(dialog.windowTitle(), u"金额计算公式"_s);
        QCOMPARE(dialog.size(), QSize(412, 231));
        QVERIFY(!dialog.SpeedButton20->isVisibleTo(&dialog));
        dialog.setFormula(u"数量*单价"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(Focused(), dialog.RichEdit1);
        // The formula has five characters, so the cursor stands at its end. That is what lets
        // Shift+Home select all of it.
        QCOMPARE(dialog.RichEdit1->textCursor().position(), 5);
        QCOMPARE(dialog.OriginalFormula, u"数量*单价"_s);
        // Shift+Home selects the whole formula; an insert button replaces the selection.
        Press(Qt::Key_Home, Qt::ShiftModifier);
        dialog.SpeedButton19->click();
        Type(u"*"_s);
        // A real mouse click, because it could take the focus away from the text. The cursor must
        // be back in the formula afterwards, so that typing goes on behind what the button
        // inserted.
        QTest::mouseClick(dialog.SpeedButton35, Qt::LeftButton);
        QCOMPARE(dialog.formula(), u"宽*高"_s);
        QCOMPARE(Focused(), dialog.RichEdit1);
        // Together with the three characters already there this would make 603, so the text must
        // stop growing at the limit.
        Type(QString(600, u'1'));
        QCOMPARE(dialog.formula().size(), CalcFormulaMaxLength);
        Press(Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.Accepted);
        QCOMPARE(h.infos, QStringList{});
    }

    // Runs before each test function, and before each data row of formulaCheck as well. The three
    // functions named here use no list window, and those that need a database make their own
    // TestHome. QByteArray compares the text of the names; two plain char pointers would compare
    // addresses.
    void init()
    {
        if (QTest::currentTestFunction() == QByteArray("formulaCheck")
            || QTest::currentTestFunction() == QByteArray("theUnitsSave")
            || QTest::currentTestFunction() == QByteArray("formulaEditorByTheKeyboard"))
            return;
        home = new TestHome;
        CurRole = AdminRoleText;
        makeFixture();
        list = new TFrm_AA_UnitList;
        list->show();
        QVERIFY(QTest::qWaitForWindowActive(list));
        // The rows arrive from a worker, so the tests must not look at the list before it is idle.
        QTRY_VERIFY(Idle(list));
    }

    // The order matters: background work ends first, then the list goes, and the home that the
    // list worked with goes last. Deleting null pointers does nothing, so the same steps serve the
    // tests without a window.
    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(5000));
        delete list;
        list = nullptr;
        delete home;
        home = nullptr;
        CurRole.clear();
        CurRights.clear();
        // Some tests register the organisation openers. An empty function takes the one for units
        // out again, so the next test starts without it.
        RegisterEditorOpener(EditorKind::Unit, {});
    }

    void listByDefaultFlagThenName()
    {
        QCOMPARE(list->windowTitle(), u"计量单位"_s);
        // The expected order is read from the database with the same sort, so the test does not
        // fix how Chinese names compare. The lambda is called on the spot to hand over the filled
        // table.
        QCOMPARE(Names(list->FDM_Master1),
                 Names([] { MemTable t; LoadPagedData(&t, PagedMode::AllRowsCounted, u"aa_unit"_s, u"*"_s,
                                                      u"defaultflag asc,name asc"_s, false, QString(), 1, u"1=1"_s);
                            return t; }()));
        QCOMPARE(list->FDM_Master1.valueAt(2, u"name"_s).toString(), u"个"_s);   // the default last
        QCOMPARE(list->cxGDBTV_M->shownFields(),
                 (QStringList{u"name"_s, u"namecode"_s, u"calcformula"_s, u"remark"_s,
                              u"defaultflag"_s, u"useflag"_s}));
        QCOMPARE(list->cxGDBTV_M->toolTip(), u"单击右键更多操作......"_s);
        QCOMPARE(Focused(), list->cxGDBTV_M->treeView());
        // Asking for 400 by 300 must leave the window at its smallest size, 835 by 500.
        list->resize(400, 300);
        QCOMPARE(list->size(), QSize(835, 500));

        // 0100202 is a right on units but not the one for adding, so the button answers with a
        // message instead of opening the editor.
        CurRole = OtherRoleText;
        CurRights = u"0100202"_s;
        list->SpBtAdd->click();
        QCOMPARE(home->infos, QStringList{u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->计量单位中添加【新增】权限！"_s});
    }

    void deletingAUsedUnitIsNotRefused()
    {
        const int row = list->FDM_Master1.findRow({u"unitid"_s}, {1});
        // Deleting works on ticked rows, so ticking is enough and the focus need not move.
        list->cxGDBTV_M->setSourceRowSelected(row, true);
        list->SpBtDelete->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(home->questions, QStringList{u"是否确定删除？"_s});
        QCOMPARE(list->FDM_Master1.findRow({u"unitid"_s}, {1}), -1);
        QCOMPARE(DataScalar(u"select count(*) from aa_unit where unitid=1"_s).toInt(), 0);
        // The product still holds unit id 1 after the unit is gone: the delete neither looks at
        // nor changes the rows that use it.
        QCOMPARE(DataScalar(u"select unitid from aa_goods where goodsid=1"_s).toInt(), 1);
    }

    // A list of three rows, a unit added through the editor: the new row is current,
    // highlighted and ticked alone, so 修改 opens it and 删除 takes it. With nothing ticked,
    // 删除 asks nothing.
    void modifyAndDeleteActOnTheAddedRow()
    {
        RegisterOrganisationOpeners();
        GridView *grid = list->cxGDBTV_M;
        MemTable &t = list->FDM_Master1;
        QCOMPARE(t.recordCount(), 3);
        grid->treeView()->setFocus();
        Press(Qt::Key_Down);   // the second row focused and ticked
        // A tick on an older row is needed before the add. Without it the test could not tell
        // whether the add takes earlier ticks away.
        QCOMPARE(grid->selectedSourceRows(), QList<int>{grid->focusedSourceRow()});

        // The handler has to be set up before the click, because the click does not return until
        // the modal editor has closed.
        OnModal<TFrm_AA_UnitEdit1>(this, [](TFrm_AA_UnitEdit1 *) {
            Type(u"立方米"_s);
            Press(Qt::Key_A, Qt::AltModifier);   // 保存退出
        });
        list->SpBtAdd->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(t.recordCount(), 4);
        // The row is looked up by name, since its place among the others is not what this test is
        // about.
        const int added = t.findRow({u"name"_s}, {u"立方米"_s});
        QVERIFY(added >= 0);
        // The table's current row, the grid's focus and the ticks are three separate states, and
        // all of them must point at the new row. Otherwise editing and deleting could act on
        // different units.
        QCOMPARE(t.currentRow(), added);
        QCOMPARE(grid->focusedSourceRow(), added);
        QCOMPARE(grid->selectedSourceRows(), QList<int>{added});

        QString opened;
        OnModal<TFrm_AA_UnitEdit1>(this, [&opened](TFrm_AA_UnitEdit1 *editor) {
            opened = editor->Edit1->text();
            Press(Qt::Key_Escape);
        });
        list->SpBtEdit->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(opened, u"立方米"_s);

        home->answers = {true};
        list->SpBtDelete->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(home->questions, QStringList{u"是否确定删除？"_s});
        QCOMPARE(DataScalar(u"select count(*) from aa_unit where name='立方米'"_s).toInt(), 0);
        QCOMPARE(DataScalar(u"select count(*) from aa_unit"_s).toInt(), 3);
        QCOMPARE(t.recordCount(), 3);

        // The tick taken off by the keyboard: 删除 asks nothing and deletes nothing.
        grid->treeView()->setFocus();
        // Home focuses the first row and ticks it. Ctrl+Space then removes the tick while the
        // focus stays, which separates a focused row from a ticked one.
        Press(Qt::Key_Home);
        QCOMPARE(grid->selectedRowCount(), 1);
        Press(Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(grid->selectedRowCount(), 0);
        // The question asked by the first delete is still recorded. It must be cleared, or the
        // empty list expected below would prove nothing.
        home->clearQuestions();
        list->SpBtDelete->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(home->questions, QStringList{});
        QCOMPARE(DataScalar(u"select count(*) from aa_unit"_s).toInt(), 3);
    }

    // A ticked list of twelve rows: the indicator holds the tick boxes, "序号" whole and the
    // two-digit row numbers beside them (a picture when TERVOLA_SCREENSHOTS names a folder).
    void tickedListShowsItsIndicatorWhole()
    {
        // Nine rows with ids 4 to 12 join the three of the fixture. One arg() call replaces each
        // %1 in the text, so 4 gives id 4, 单位4 and DW4.
        QStringList rows;
        for (int i = 4; i <= 12; ++i)
            rows << u"(%1,'单位%1','DW%1','数量*单价','',0,0)"_s.arg(i);
        ExecData({u"insert into aa_unit(unitid,name,namecode,calcformula,remark,defaultflag,useflag) values "_s
                  + rows.join(u',')});
        // The rows were written past the window, so the list shows them only after a reload.
        list->N6Click();   // 刷新
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->FDM_Master1.recordCount(), 12);
        GridView *grid = list->cxGDBTV_M;
        grid->treeView()->setFocus();
        Press(Qt::Key_End);
        Press(Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(grid->selectedRowCount(), 2);
        QWidget *indicator = grid->findChild<QWidget *>(u"indicator"_s);
        const int box = grid->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, grid);
        const int header = QFontMetrics(grid->header()->font()).horizontalAdvance(u"序号"_s);
        // What is left beside the tick box and a gap of 6 must hold the header text plus 4. With a
        // box of 16 and a text of 24 the indicator needs at least 50. Both sizes come from the
        // running style and font, so the test holds for other ones.
        QVERIFY(indicator->width() - box - 6 >= header + 4);
        Screenshot(list, u"ticked-unit-list"_s);
    }

    // Name, code, formula (through its editor), remark, then the first enabled button.
    void enterChainAndTheFormulaEditor()
    {
        TFrm_AA_UnitEdit1 *editor = openEditor(0);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), u"计量单位资料"_s);
        QCOMPARE(editor->size(), QSize(347, 336));
        QCOMPARE(editor->Edit2->text(), u"数量*单价"_s);
        QVERIFY(editor->Edit2->isReadOnly());
        QCOMPARE(editor->Edit2->toolTip(), u"点击编辑计算公式"_s);
        QCOMPARE(Focused(), editor->Edit1);
        Type(u"平方米"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit5);
        // The code was not typed. It is filled in from the name when Enter leaves the name box.
        QCOMPARE(editor->Edit5->text(), u"PFM"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit2);
        Type(u"x"_s);                                   // cannot be typed in
        QCOMPARE(editor->Edit2->text(), u"数量*单价"_s);

        // Confirmed with blanks around: the box takes it trimmed.
        OnModal<TFrm_AA_CalcformulaEdit1>(this, [](TFrm_AA_CalcformulaEdit1 *f) {
            // Selecting all first makes the typed formula replace the one shown instead of being
            // added behind it.
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(u"  宽*高*数量*单价  "_s);
            Press(Qt::Key_Return);
        });
        Press(Qt::Key_F4);   // on the formula box
        QCOMPARE(editor->Edit2->text(), u"宽*高*数量*单价"_s);
        QTRY_COMPARE(Focused(), editor->Edit2);   // back from the formula editor
        // Cancelled: the box stays.
        OnModal<TFrm_AA_CalcformulaEdit1>(this, [](TFrm_AA_CalcformulaEdit1 *) {
            Type(u"+1"_s);
            Press(Qt::Key_Escape);
        });
        Press(Qt::Key_Space);
        QCOMPARE(editor->Edit2->text(), u"宽*高*数量*单价"_s);
        QCOMPARE(home->infos, QStringList{});

        // The focus comes back some time after the dialog closes. An Enter pressed too early would
        // not reach the formula box, and the chain would break.
        QTRY_COMPARE(Focused(), editor->Edit2);   // back from the formula editor
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit3);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->BitBtn1);
        // Ticked to show two things: the stored unit gets defaultflag 1, and the box is cleared
        // again for the next entry.
        editor->CheckBox2->setChecked(true);
        Press(Qt::Key_Return);                           // "保存新增(&S)"
        QTRY_VERIFY(Idle(editor));
        // This button saves and keeps the editor open for another unit, so the boxes return to
        // their starting values, with the default formula, and the focus goes back to the name.
        QCOMPARE(editor->Edit1->text(), QString());
        QCOMPARE(editor->Edit2->text(), u"数量*单价"_s);
        QVERIFY(!editor->CheckBox2->isChecked());
        QVERIFY(!editor->CheckBox1->isChecked());
        QCOMPARE(Focused(), editor->Edit1);
        const MemTable &t = list->FDM_Master1;
        QCOMPARE(t.recordCount(), 4);
        // The new unit stands at index 3, behind the three loaded ones, and not where the sort by
        // flag and name would place it.
        QCOMPARE(t.valueAt(3, u"name"_s).toString(), u"平方米"_s);
        QCOMPARE(t.valueAt(3, u"calcformula"_s).toString(), u"宽*高*数量*单价"_s);
        QCOMPARE(t.valueAt(3, u"defaultflag"_s).toInt(), 1);
        QCOMPARE(DataScalar(u"select count(*) from aa_unit where name='平方米'"_s).toInt(), 2);
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(editor);
    }

    // Tab goes from the formula box to 编辑计算公式 and on to the remark, Shift+Tab back;
    // Enter or Space there opens the formula editor.
    void formulaButtonInTheTabChain()
    {
        TFrm_AA_UnitEdit1 *editor = openEditor(0);
        QVERIFY(editor);
        QCOMPARE(Focused(), editor->Edit1);
        // The casts give the list one element type. Without them the line edits and the button
        // would be different pointer types, and the loop would not compile.
        for (QWidget *next : {static_cast<QWidget *>(editor->Edit5), static_cast<QWidget *>(editor->Edit2),
                              static_cast<QWidget *>(editor->SpeedButton3), static_cast<QWidget *>(editor->Edit3)}) {
            Press(Qt::Key_Tab);
            QCOMPARE(Focused(), next);
        }
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Focused(), editor->SpeedButton3);

        OnModal<TFrm_AA_CalcformulaEdit1>(this, [](TFrm_AA_CalcformulaEdit1 *) {
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(u"宽*高"_s);
            Press(Qt::Key_Return);
        });
        Press(Qt::Key_Return);
        QCOMPARE(editor->Edit2->text(), u"宽*高"_s);
        // The focus returns to the formula box even though the button opened the dialog, so a
        // further Tab is needed to reach the button again.
        QTRY_COMPARE(Focused(), editor->Edit2);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), editor->SpeedButton3);
        OnModal<TFrm_AA_CalcformulaEdit1>(this, [](TFrm_AA_CalcformulaEdit1 *) {
            Type(u"+1"_s);
            Press(Qt::Key_Escape);
        });
        Press(Qt::Key_Space);
        QCOMPARE(editor->Edit2->text(), u"宽*高"_s);
        QCOMPARE(home->infos, QStringList{});
        QTRY_COMPARE(Focused(), editor->Edit2);
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(editor);
        // Escape discards the changed formula, so only the three units of the fixture are stored.
        QCOMPARE(DataScalar(u"select count(*) from aa_unit"_s).toInt(), 3);
    }

    void withoutRightsOnlyCancel()
    {
        CurRole = OtherRoleText;
        CurRights = u"0100202"_s;
        TFrm_AA_UnitEdit1 *editor = openEditor(0);
        QVERIFY(editor);
        QVERIFY(!editor->BitBtn1->isEnabled());
        QVERIFY(!editor->BitBtn2->isEnabled());
        // Four presses lead from the name to the code, the formula, the remark and then the
        // buttons. The first two buttons are disabled, so the last press lands on the third.
        for (int i = 0; i < 4; ++i)
            Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->BitBtn3);
        Press(Qt::Key_Return);
        QTRY_VERIFY_CLOSED(editor);
    }

    // A unit stored without a formula gets the default written; a rename to a taken name is
    // refused with what was typed kept.
    void editedUnitGetsTheDefaultFormula()
    {
        focusUnit(2);
        TFrm_AA_UnitEdit1 *editor = openEditor(1);
        QVERIFY(editor);
        QCOMPARE(editor->Edit1->text(), u"张"_s);
        // The box shows the empty formula as it is stored. The default comes in with the save,
        // although nothing was typed.
        QCOMPARE(editor->Edit2->text(), QString());
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY_CLOSED(editor);
        QCOMPARE(DataScalar(u"select calcformula from aa_unit where unitid=2"_s).toString(), u"数量*单价"_s);
        QCOMPARE(list->FDM_Master1.valueAt(list->FDM_Master1.findRow({u"unitid"_s}, {2}), u"calcformula"_s).toString(),
                 u"数量*单价"_s);

        focusUnit(3);
        editor = openEditor(1);
        QVERIFY(editor);
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(u"张"_s);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        // The refused save leaves the editor open, so the test waits for it to be idle and not for
        // it to close.
        QTRY_VERIFY(Idle(editor));
        QCOMPARE(home->infos, QStringList{u"保存失败！该资料已存在！"_s});
        QCOMPARE(editor->Edit1->text(), u"张"_s);
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(editor);
    }

    // The two-column picker's add button on units: the editor over the picker's own list.
    void addedFromTheTwoColumnPicker()
    {
        // The picker reaches the unit editor through the registered openers, so they must be in
        // place before its add button is clicked.
        RegisterOrganisationOpeners();
        CurRole = OtherRoleText;
        CurRights = u"0100203-0100204"_s;
        TFrm_AA_TwoQuery frame;
        PrepareTwoQuery(&frame, 0, nullptr, nullptr, nullptr, QString(), nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, u"aa_unit"_s, u"unitid"_s, u"*"_s, QString(), QString());
        QTRY_VERIFY(!frame.isLoading());
        QCOMPARE(frame.FDM_Pop.recordCount(), 3);
        OnModal<TFrm_AA_UnitEdit1>(this, [](TFrm_AA_UnitEdit1 *editor) {
            QCOMPARE(editor->OpenMode, 0);
            Type(u"米"_s);
            Press(Qt::Key_A, Qt::AltModifier);
        });
        frame.SpBtAdd->click();
        // No waiting is needed here: the click returns after the editor has closed, and the new
        // unit must already be the fourth row.
        QCOMPARE(frame.FDM_Pop.recordCount(), 4);
        QCOMPARE(frame.FDM_Pop.valueAt(3, u"name"_s).toString(), u"米"_s);
        QCOMPARE(frame.FDM_Pop.valueAt(3, u"calcformula"_s).toString(), u"数量*单价"_s);

        // Clearing first makes sure that the opener found below comes from this registration and
        // not from an earlier one.
        ClearWindowOpeners();
        RegisterOrganisationOpeners();
        const ModalOpener opener = FindModalOpener(u"TFrm_AA_UnitList"_s);
        QVERIFY(opener);
        // Opened without a parent, so no other object owns the dialog and the test has to delete
        // it.
        QDialog *dialog = opener(nullptr);
        QVERIFY(qobject_cast<TFrm_AA_UnitList *>(dialog));
        delete dialog;
        // cleanup() resets the unit editor's opener but not the window openers, so they are
        // cleared here.
        ClearWindowOpeners();
    }
};

QTEST_MAIN(TestUnitWindows)
#include "tst_unitwindows.moc"
