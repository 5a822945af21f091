// The system dictionary list and its item editor, driven by the keyboard as an operator does:
// the first kind shown in order with its first row focused, rights on the buttons, the Enter
// chain, the pinyin code, adding and editing through the editor into the list's grid, deleting
// ticked rows with a failure, F5 and Esc.
#include "organisation/AA_BaseEdit1.h"
#include "organisation/AA_BaseList.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/KVZ63Clt.h"
#include "shared/Pinyin.h"
#include "shared/Workers.h"

#include "KeyboardKit.h"
#include "TestSupport.h"

#include <QPointer>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Tests the dictionary list and its item editor on four seeded materials, two of them marked
// default and one stopped. Unlike the seeding in init(), opening the list is left to each test
// through openList(), so that a test can first change the database. chooseKind() switches the list
// to another table or condition, and openEditor() copies that choice into an editor shown without
// a modal loop. Loads and saves run on workers, so the tests wait for Idle() before they compare
// the grid's table, the database and the messages collected in home. The operator's role and
// rights are global and are set and reset around each test.
void SetOperator(bool admin, const QString &rights = QString())
{
    CurRole = admin ? AdminRoleText : OtherRoleText;
    CurRights = rights;
}

// Names come in the order of the table's rows, so a comparison checks the loaded order and also
// that saved rows were appended at the end.
QStringList Names(const MemTable &t)
{
    QStringList names;
    for (int r = 0; r < t.recordCount(); ++r)
        names << t.valueAt(r, u"name"_s).toString();
    return names;
}

} // namespace

class TestDictionaryWindows : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    // Null until a test calls openList(); chooseKind() and openEditor() both read it, so that call
    // has to come first.
    TFrm_AA_BaseList *list = nullptr;

    // Waits twice: for the window to be active, since key presses need the focus, and for the
    // worker that loads the first kind.
    void openList()
    {
        list = new TFrm_AA_BaseList;
        list->show();
        QVERIFY(QTest::qWaitForWindowActive(list));
        QTRY_VERIFY(Idle(list));
    }

    // An editor over the list's grid, shown without a modal loop so that the test drives it.
    // The editor deletes itself when it closes: tests hold it by QPointer.
    TFrm_AA_BaseEdit1 *openEditor(int openMode)
    {
        auto *editor = new TFrm_AA_BaseEdit1(list);
        // The editor works on whatever kind the list shows at this moment, so chooseKind() has to
        // run before openEditor(). For 材料类型 these four values lead it to the table aa_texture with
        // the key textureid.
        editor->KindCaption = list->KindCaption;
        editor->FieldLabel = list->FieldLabel;
        editor->TableName = list->TableName;
        editor->KeyFieldName = list->KeyFieldName;
        editor->OpenMode = openMode;
        editor->SetHost(list->cxGDBTV_M);
        return ShowAndSettle(editor);
    }

    // Selecting the item starts the load, and KindCaption shows that the list has followed.
    // Choosing the kind that is already current changes nothing and still passes, as with 材料类型
    // right after openList().
    void chooseKind(const QString &caption)
    {
        const auto items = list->TreeView1->findItems(caption, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        list->TreeView1->setCurrentItem(items.first());
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->KindCaption, caption);
    }

private slots:
    void init()
    {
        home = new TestHome;
        SetOperator(true);
        // Each default group holds two materials, so both sort levels can be seen. The two remarks
        // differ in typeflag, which lets a kind with a condition show just one of them. The key
        // counters equal the highest ids, 4 and 2, so new rows get unused keys.
        ExecData({u"insert into aa_texture (textureid,name,namecode,defaultflag,useflag) values"
                  " (1,'纸','Z',0,0),(2,'布','B',1,0),(3,'KT板','KTB',0,1),(4,'PVC','P',1,0)"_s,
                  u"insert into aa_remark (remarkid,name,namecode,typeflag) values (1,'加急','JJ',0),(2,'样品','YP',1)"_s,
                  u"insert into xt_tablekey (tablename,maxkey) values ('aa_texture',4),('aa_remark',2)"_s});
    }

    void cleanup()
    {
        // Workers may still be using the list or the database, so they must end before either is
        // deleted.
        QVERIFY(WaitForAllWorkers(5000));
        delete list;
        list = nullptr;
        delete home;
        home = nullptr;
        // Called without rights, this also empties CurRights, so nothing a test granted reaches
        // the next one.
        SetOperator(false);
    }

    void openingShowsTheFirstKindInOrder()
    {
        openList();
        QCOMPARE(list->windowTitle(), u"系统字典"_s);
        QCOMPARE(list->TreeView1->topLevelItemCount(), 15);
        // Every kind shows the tree images: a closed folder, an open one when selected.
        for (int i = 0; i < 15; ++i) {
            const QIcon icon = list->TreeView1->topLevelItem(i)->icon(0);
            QVERIFY(!icon.isNull());
            // The two states are compared as rendered images, because one QIcon holds both
            // pictures and only the pixels tell them apart.
            QVERIFY(icon.pixmap(16, QIcon::Normal).toImage() != icon.pixmap(16, QIcon::Selected).toImage());
        }
        QCOMPARE(list->KindCaption, u"材料类型"_s);
        QCOMPARE(list->TableName, u"aa_texture"_s);
        // Not marked default first, each group by name.
        QCOMPARE(Names(list->FDM_Master1), QStringList({u"KT板"_s, u"纸"_s, u"PVC"_s, u"布"_s}));
        GridView *grid = list->cxGDBTV_M;
        QCOMPARE(grid->focusedSourceRow(), grid->sourceRowAt(0));
        QCOMPARE(Focused(), grid->treeView());
        // The first row is selected as well as focused, and that is why a delete right after a
        // load has a row to work on.
        QCOMPARE(grid->selectedSourceRows(), QList<int>{grid->sourceRowAt(0)});
        QCOMPARE(grid->toolTip(), u"单击右键更多操作......"_s);

        // Another kind with its condition; the arrow keys keep the keyboard in the kind list.
        chooseKind(u"单据说明"_s);
        // Of the two seeded remarks only the one with typeflag 1 belongs to this kind; 加急 has 0
        // and stays out.
        QCOMPARE(Names(list->FDM_Master1), QStringList{u"样品"_s});
        list->TreeView1->setFocus();
        // Down selects the next kind and loads it. Unlike the first load, this one must not move
        // the focus into the grid, or the operator could not go on with the arrow keys.
        Press(Qt::Key_Down);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->KindCaption, u"收支方式"_s);
        QCOMPARE(Focused(), list->TreeView1);
        // Nothing is seeded for this kind, so the empty list is covered too.
        QCOMPARE(list->FDM_Master1.recordCount(), 0);
        // Enter goes on to the grid.
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), list->cxGDBTV_M->treeView());
    }

    void listCommandsCheckTheirRights()
    {
        openList();
        // The list was opened as administrator and loses the rights only now, so the refusals
        // below show that each command checks at the moment it is used.
        SetOperator(false, u"0100102"_s);
        list->SpBtAdd->click();
        list->SpBtEdit->click();
        list->SpBtDelete->click();
        list->N8->trigger();
        const QString refusal = u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->系统字典中添加【%1】权限！"_s;
        QCOMPARE(home->infos, QStringList({refusal.arg(u"新增"_s), refusal.arg(u"修改"_s),
                                           refusal.arg(u"删除"_s), refusal.arg(u"导出"_s)}));
        // The delete command checks the right before it asks for confirmation, so no question was
        // recorded.
        QVERIFY(home->questions.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void popupMenuRefreshesAndExports()
    {
        openList();
        const QList<QAction *> items = list->PopupMenu1->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0)->text(), u"刷新"_s);
        QCOMPARE(items.at(0)->shortcut(), QKeySequence(Qt::Key_F5));
        QVERIFY(items.at(1)->isSeparator());
        QCOMPARE(items.at(2)->text(), u"导出数据"_s);

        // The menu checks above still run under a sanitizer; only the export below is skipped.
        SKIP_UNDER_SANITIZER(XLSX_WRITER_UNDER_SANITIZER);
        QString offered;
        // Stands in for the file dialog: it keeps the suggested name for the check below and
        // answers with a path inside the test's home.
        Prompts::handlers().saveFile = [&](QWidget *, const QString &, const QString &name, const QString &) {
            offered = name;
            return home->file(u"材料.xlsx"_s);
        };
        list->N8->trigger();
        QVERIFY(offered.startsWith(u"系统字典"_s));
        // The file is looked for without waiting, so the export has to be complete when trigger()
        // returns.
        QVERIFY(QFileInfo::exists(home->file(u"材料.xlsx"_s)));
    }

    void withoutRightsOnlyCancelWorks()
    {
        openList();
        // The rights change before the editor is opened, since the editor decides on opening which
        // of its buttons are enabled.
        SetOperator(false, u"0100102"_s);
        QPointer<TFrm_AA_BaseEdit1> editor = openEditor(0);
        QVERIFY(editor);
        QVERIFY(!editor->BitBtn1->isEnabled());
        QVERIFY(!editor->BitBtn2->isEnabled());
        QCOMPARE(Focused(), editor->Edit1);
        Type(u"纸箱"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit2);
        Press(Qt::Key_Return);
        // With both save buttons disabled, Enter passes over them and lands on the cancel button.
        QCOMPARE(Focused(), editor->BitBtn3);
        Press(Qt::Key_Return);
        QTRY_VERIFY(!editor || !editor->isVisible());
        // Still the four seeded rows: the typed 纸箱 was dropped.
        QCOMPARE(DataScalar(u"select count(*) from aa_texture"_s).toInt(), 4);

        // Adding without the right to save and close: only "保存新增(&S)" works.
        SetOperator(false, u"0100103"_s);
        editor = openEditor(0);
        QVERIFY(editor->BitBtn1->isEnabled());
        QVERIFY(!editor->BitBtn2->isEnabled());
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!editor || !editor->isVisible());
    }

    // Each row runs the test once, with its own init() and cleanup(). The labels end in a
    // full-width colon, which the window title leaves out.
    void editorCaptionAndLimits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("limit");
        QTest::newRow("材料类型") << "材料类型" << "材料：" << 50;
        QTest::newRow("单据备注") << "单据备注" << "备注：" << 255;
        QTest::newRow("单据说明") << "单据说明" << "说明：" << 255;
        QTest::newRow("收款项目") << "收款项目" << "项目：" << 50;
    }

    void editorCaptionAndLimits()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(int, limit);
        openList();
        chooseKind(kind);
        QPointer<TFrm_AA_BaseEdit1> editor = openEditor(0);
        QVERIFY(editor);
        QCOMPARE(editor->size(), QSize(347, 163));
        // Chopping the colon turns the label 材料： into the title 材料.
        QCOMPARE(editor->windowTitle(), label.chopped(1));
        QCOMPARE(editor->Label4->text(), label);
        // Types five characters too many: for a limit of 50, 55 are typed and 50 are kept.
        Type(QString(limit + 5, u'甲'));
        QCOMPARE(editor->Edit1->text().size(), limit);
        // Leaving the name box is what fills the code, so Enter has to come before the comparison
        // of Edit2.
        Press(Qt::Key_Return);
        // The code is filled from the name and takes as many characters.
        QCOMPARE(editor->Edit2->text(), PinyinInitials(editor->Edit1->text()));
        QCOMPARE(editor->Edit2->maxLength(), limit);
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!editor || !editor->isVisible());
    }

    void emptyNameIsRefusedBlanksAreNot_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("材料类型") << "材料类型" << "材料不能为空，请重新输入！";
        QTest::newRow("单据备注") << "单据备注" << "备注不能为空，请重新输入！";
    }

    void emptyNameIsRefusedBlanksAreNot()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        openList();
        chooseKind(kind);
        // Counted before the save because the test runs over two kinds; the saved row is then
        // expected at index rows.
        const int rows = list->FDM_Master1.recordCount();
        QPointer<TFrm_AA_BaseEdit1> editor = openEditor(0);
        QVERIFY(editor);
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QCOMPARE(home->infos, QStringList{message});
        QCOMPARE(Focused(), editor->Edit1);
        // The empty name is refused before any worker is started, so the message can be checked
        // without waiting.
        QCOMPARE(RunningWorkerCount(editor), 0);

        // Two blanks are a name like any other: they are not trimmed, no second message appears,
        // and they are stored as typed.
        Type(u"  "_s);
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(editor));
        QCOMPARE(home->infos.size(), 1);
        QCOMPARE(list->FDM_Master1.recordCount(), rows + 1);
        QCOMPARE(list->FDM_Master1.valueAt(rows, u"name"_s).toString(), u"  "_s);
        Press(Qt::Key_Escape);
    }

    void saveNewTwiceAppendsTwoRows()
    {
        openList();
        QPointer<TFrm_AA_BaseEdit1> editor = openEditor(0);
        QVERIFY(editor);
        Type(u"铜版纸"_s);
        Press(Qt::Key_Return);
        QCOMPARE(editor->Edit2->text(), u"TBZ"_s);
        // Tab is used to reach the check box; Enter in the code box goes on to the buttons, as
        // withoutRightsOnlyCancelWorks() shows.
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), editor->CheckBox2);
        Press(Qt::Key_Space);
        QVERIFY(editor->CheckBox2->isChecked());
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->BitBtn1);
        Press(Qt::Key_Return);
        QTRY_VERIFY(Idle(editor));
        // Cleared, still open, the name box ready for the next entry.
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->Edit1->text(), QString());
        QCOMPARE(editor->Edit2->text(), QString());
        QVERIFY(!editor->CheckBox2->isChecked());
        QCOMPARE(Focused(), editor->Edit1);
        Type(u"相纸"_s);
        // The shortcut is pressed straight from the name box, without Enter first; the code XZ is
        // still expected in the saved row below.
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(editor));
        QCOMPARE(editor->Edit1->text(), QString());

        // Appended at the end of the grid, outside the order, as saved.
        const MemTable &t = list->FDM_Master1;
        // mid(4) skips the four loaded rows and leaves the two that were saved here, in the order
        // of saving.
        QCOMPARE(Names(t).mid(4), QStringList({u"铜版纸"_s, u"相纸"_s}));
        QCOMPARE(t.valueAt(4, u"defaultflag"_s).toInt(), 1);
        QCOMPARE(t.valueAt(5, u"namecode"_s).toString(), u"XZ"_s);
        // The row in the grid must carry the key the database gave it, because later edits and
        // deletes find the record by that key.
        QCOMPARE(t.valueAt(4, u"textureid"_s).toInt(),
                 DataScalar(u"select textureid from aa_texture where name='铜版纸'"_s).toInt());
        QCOMPARE(DataScalar(u"select count(*) from aa_texture"_s).toInt(), 6);

        // A duplicate keeps the editor open with what was typed.
        Type(u"相纸"_s);
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(editor));
        QCOMPARE(home->infos, QStringList{u"材料重复！"_s});
        QCOMPARE(editor->Edit1->text(), u"相纸"_s);
        QCOMPARE(Focused(), editor->Edit1);
        // t refers to the list's live table, so this reads the count after the refused duplicate:
        // four seeded and two saved.
        QCOMPARE(t.recordCount(), 6);
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!editor || !editor->isVisible());
    }

    // Saving with BitBtn1 from an editor opened on an entry adds a new record and leaves the
    // opened one alone. The editor then stays open in adding mode, so the closing save with
    // BitBtn2 adds another.
    void editorOpenedForAnEntryAddsAfterSaveNew()
    {
        openList();
        GridView *grid = list->cxGDBTV_M;
        // "纸" is the second row of the view.
        grid->setFocusedSourceRow(grid->sourceRowAt(1));
        QCOMPARE(list->FDM_Master1.asString(u"name"_s), u"纸"_s);
        QPointer<TFrm_AA_BaseEdit1> editor = openEditor(1);
        QVERIFY(editor);
        // The key of 纸, the focused row, not its position in the view.
        QCOMPARE(editor->RecordId, 1);
        QCOMPARE(editor->Edit1->text(), u"纸"_s);
        QCOMPARE(editor->Edit2->text(), u"Z"_s);
        // The cursor stands behind the single character with nothing selected, so the 板 typed next
        // gives 纸板 instead of replacing the name.
        QCOMPARE(editor->Edit1->cursorPosition(), 1);
        QCOMPARE(editor->Edit1->selectedText(), QString());

        Type(u"板"_s);
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(editor));
        // Mode and key are both reset; with the old key left in place, the next save could still
        // point at record 1.
        QCOMPARE(editor->OpenMode, 0);
        QCOMPARE(editor->RecordId, 0);
        Type(u"卡纸"_s);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!editor || !editor->isVisible());

        QVERIFY(home->infos.isEmpty());
        // Name and code are joined so that one comparison shows record 1 unchanged: 纸 and Z.
        QCOMPARE(DataScalar(u"select name||namecode from aa_texture where textureid=1"_s).toString(), u"纸Z"_s);
        QCOMPARE(DataScalar(u"select count(*) from aa_texture where name in ('纸板','卡纸')"_s).toInt(), 2);
        QCOMPARE(Names(list->FDM_Master1),
                 QStringList({u"KT板"_s, u"纸"_s, u"PVC"_s, u"布"_s, u"纸板"_s, u"卡纸"_s}));
    }

    void editingRewritesTheRowByItsKey()
    {
        openList();
        GridView *grid = list->cxGDBTV_M;
        // View position 3 is 布, the material with key 2.
        grid->setFocusedSourceRow(grid->sourceRowAt(3));
        QPointer<TFrm_AA_BaseEdit1> editor = openEditor(1);
        QVERIFY(editor);
        QCOMPARE(editor->Edit1->text(), u"布"_s);
        QVERIFY(editor->CheckBox2->isChecked());
        // The host's cursor moves while the editor is open; the edited row is found by key.
        list->FDM_Master1.first();
        editor->CheckBox1->setFocus();
        Press(Qt::Key_Space);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!editor || !editor->isVisible());
        const int row = list->FDM_Master1.findRow({u"textureid"_s}, {2});
        QCOMPARE(list->FDM_Master1.valueAt(row, u"useflag"_s).toInt(), 1);
        QCOMPARE(list->FDM_Master1.valueAt(0, u"useflag"_s).toInt(), 1);   // KT板, as it was
        QCOMPARE(list->FDM_Master1.valueAt(0, u"name"_s).toString(), u"KT板"_s);
        QCOMPARE(DataScalar(u"select useflag from aa_texture where textureid=2"_s).toInt(), 1);

        // Nothing changed: closes without a message, writes nothing.
        ExecData({u"create table upd_log (n integer)"_s,
                  u"create trigger t after update on aa_texture begin insert into upd_log values (1); end"_s});
        grid->setFocusedSourceRow(grid->sourceRowAt(1));
        editor = openEditor(1);
        QVERIFY(editor);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!editor || !editor->isVisible());
        QVERIFY(home->infos.isEmpty());
        QCOMPARE(DataScalar(u"select count(*) from upd_log"_s).toInt(), 0);
        QCOMPARE(Names(list->FDM_Master1), QStringList({u"KT板"_s, u"纸"_s, u"PVC"_s, u"布"_s}));
    }

    // The code is derived only while its box is empty. Once it holds something, changing the name
    // leaves it as it is, so a code entered by hand is not overwritten.
    void theCodeIsFilledOnce()
    {
        openList();
        QPointer<TFrm_AA_BaseEdit1> editor = openEditor(0);
        QVERIFY(editor);
        Type(u"白纸"_s);
        Press(Qt::Key_Tab);
        QCOMPARE(editor->Edit2->text(), u"BZ"_s);
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Focused(), editor->Edit1);
        // Coming back by Shift+Tab selects the whole text, so End is pressed first; otherwise the
        // 板 would replace 白纸.
        Press(Qt::Key_End);
        Type(u"板"_s);
        QCOMPARE(editor->Edit1->text(), u"白纸板"_s);
        Press(Qt::Key_Return);
        // The name is now 白纸板, but the code was already filled and stays BZ.
        QCOMPARE(editor->Edit2->text(), u"BZ"_s);
        // An emptied code is filled again when its box is left.
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Backspace);
        QCOMPARE(editor->Edit2->text(), QString());
        Press(Qt::Key_Return);
        // Built anew from the present name: 白纸板 gives BZB.
        QCOMPARE(editor->Edit2->text(), u"BZB"_s);
        Press(Qt::Key_Escape);
    }

    void aHostWithOtherColumnsGetsTheRest()
    {
        openList();
        // A picker's grid: its own columns, one the saved row lacks.
        MemTable host;
        host.addField(u"textureid"_s, MemFieldType::Integer);
        host.addField(u"picked"_s, MemFieldType::Boolean);
        host.addField(u"name"_s, MemFieldType::Text);
        host.addField(u"namecode"_s, MemFieldType::Text);
        host.open();
        GridView view;
        view.setTable(&host);
        // Set up by hand because openEditor() would attach the list's grid. OpenMode is left at
        // its default, which adds a record.
        QPointer<TFrm_AA_BaseEdit1> editor = new TFrm_AA_BaseEdit1(list);
        editor->KindCaption = u"材料类型"_s;
        editor->FieldLabel = u"材料"_s;
        editor->TableName = u"aa_texture"_s;
        editor->KeyFieldName = u"textureid"_s;
        editor->SetHost(&view);
        QVERIFY(ShowAndSettle(editor.data()));
        Type(u"绒布"_s);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!editor || !editor->isVisible());
        QCOMPARE(host.recordCount(), 1);
        QCOMPARE(host.valueAt(0, u"name"_s).toString(), u"绒布"_s);
        QCOMPARE(host.valueAt(0, u"namecode"_s).toString(), u"RB"_s);
        // Keys 1 to 4 are seeded, so a larger one shows that the host received the key of the
        // newly saved row.
        QVERIFY(host.valueAt(0, u"textureid"_s).toInt() > 4);
        // The saved row has no such column, so the host's own column stays null while the others
        // are filled by name.
        QVERIFY(host.valueAt(0, u"picked"_s).isNull());
        view.setTable(nullptr);
    }

    void deletingTickedRowsWithAFailure()
    {
        // Makes the database refuse the deletion of 纸 and no other row. It is in place before the
        // list opens, so the failure hits the middle one of the three ticked rows.
        ExecData({u"create trigger keep_paper before delete on aa_texture when old.name='纸'"
                  " begin select raise(abort,'locked'); end"_s});
        openList();
        GridView *grid = list->cxGDBTV_M;
        // The first three rows of the view: KT板, 纸, PVC.
        for (int pos = 0; pos < 3; ++pos)
            grid->setSourceRowSelected(grid->sourceRowAt(pos), true);
        // Also serves as the sign that the report has appeared, since it stays empty until the
        // handler has run.
        QString shown;
        // Armed before the click, because the report is modal and has to be closed from inside its
        // own loop.
        OnModal<TFrm_Clt_ShowBillInfo>(this, [&](TFrm_Clt_ShowBillInfo *dialog) {
            shown = dialog->Memo1->toPlainText();
            dialog->close();
        });
        list->SpBtDelete->click();
        QTRY_VERIFY(!shown.isEmpty());
        QTRY_VERIFY(Idle(list));
        QCOMPARE(home->questions, QStringList{u"是否确定删除？"_s});
        // The report names the row by its position in the view: 纸 is the second.
        QCOMPARE(shown, u"序号2：删除失败！"_s);
        // PVC comes after the failing row and is gone as well, so one failure does not stop the
        // remaining deletions.
        QCOMPARE(Names(list->FDM_Master1), QStringList({u"纸"_s, u"布"_s}));
        // The inner query fixes the order before the names are joined: 纸 has key 1 and 布 has key
        // 2.
        QCOMPARE(DataScalar(u"select group_concat(name) from (select name from aa_texture order by textureid)"_s).toString(),
                 u"纸,布"_s);
        QTRY_COMPARE(Focused(), grid->treeView());

        // Right after a load the first row is ticked: "删除" alone removes it; "no" keeps it.
        ExecData({u"drop trigger keep_paper"_s});
        list->N6->trigger();
        QTRY_VERIFY(Idle(list));
        // One prepared answer, used up by the first click; the second click is then confirmed and
        // deletes 纸.
        home->answers = {false};
        list->SpBtDelete->click();
        // Refusing the question starts no deletion, so the count is compared without a wait.
        QCOMPARE(list->FDM_Master1.recordCount(), 2);
        list->SpBtDelete->click();
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Names(list->FDM_Master1), QStringList{u"布"_s});
    }

    void f5ReloadsEscCloses()
    {
        openList();
        ExecData({u"insert into aa_texture (textureid,name) values (9,'新到')"_s});
        // The row was written behind the list's back, so the grid still holds four until F5 reads
        // the table again.
        QCOMPARE(list->FDM_Master1.recordCount(), 4);
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->FDM_Master1.recordCount(), 5);
        QCOMPARE(Focused(), list->cxGDBTV_M->treeView());

        QPointer<TFrm_AA_BaseEdit1> editor = openEditor(1);
        QVERIFY(editor);
        // Esc in the editor must close the editor alone; the list is still needed for the steps
        // below.
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!editor || !editor->isVisible());
        QCOMPARE(DataScalar(u"select count(*) from aa_texture"_s).toInt(), 5);
        // The editor was a window of its own, so the list is made active again before the focus is
        // compared and Esc is sent to it.
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list));
        QCOMPARE(Focused(), list->cxGDBTV_M->treeView());
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(list);
    }

    void addThroughTheListsModalEditor()
    {
        openList();
        // Enter on a row opens the editor of that row; the editor is modal.
        QString title;
        // Armed before the key press, because Enter opens a modal editor and Press() comes back
        // only after it has closed.
        OnModal<TFrm_AA_BaseEdit1>(this, [&](TFrm_AA_BaseEdit1 *editor) {
            title = editor->windowTitle() + editor->Edit1->text();
            // The cursor stands at the end of the loaded name, so KT板 becomes KT板2.
            Type(u"2"_s);
            Press(Qt::Key_A, Qt::AltModifier);
        });
        Press(Qt::Key_Return);
        QCOMPARE(title, u"材料KT板"_s);
        // The edited row keeps its place at index 0; it is rewritten where it stands and the list
        // is not sorted again.
        QCOMPARE(list->FDM_Master1.valueAt(0, u"name"_s).toString(), u"KT板2"_s);
        QTRY_COMPARE(Focused(), list->cxGDBTV_M->treeView());

        // The first handler served the editing run, so another is set for the editor that the add
        // button opens.
        OnModal<TFrm_AA_BaseEdit1>(this, [&](TFrm_AA_BaseEdit1 *) {
            Type(u"新材料"_s);
            Press(Qt::Key_A, Qt::AltModifier);
        });
        list->SpBtAdd->click();
        // An added material goes to the end of the table, whatever its name.
        QCOMPARE(Names(list->FDM_Master1).last(), u"新材料"_s);
    }
};

QTEST_MAIN(TestDictionaryWindows)
#include "tst_dictionarywindows.moc"
