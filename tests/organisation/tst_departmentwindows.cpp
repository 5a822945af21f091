// The department list and editor by the keyboard: the list by name, the Enter chain through
// the five boxes, saves into the list's grid, a duplicate name, and the wiring of both lists
// into the main window's commands.
#include "organisation/Clt_DepartmentEdit1.h"
#include "organisation/Clt_DepartmentList.h"
#include "organisation/OrganisationOpeners.h"
#include "platform/grid/GridView.h"
#include "shared/EditorOpeners.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"
#include "shell/WindowOpeners.h"

#include "KeyboardKit.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

// Runs the department list and its editor through simulated keys and clicks, each test on its own
// TestHome and seeded tables. init() opens the list and waits until its worker is done;
// openEditor() then puts an editor over the list's grid without a modal loop, so the test body
// keeps control between key presses. Results are checked on the widgets, in the list's in-memory
// table FDM_Master1 and in the database through DataScalar(). The last two tests take other
// routes: one saves through a modal editor into a separate grid, the other looks the lists up by
// class name.
class TestDepartmentWindows : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    // Created in init() and deleted in cleanup(); openEditor() reads it, so it must exist before
    // an editor is made.
    TFrm_Clt_DepartmentList *list = nullptr;

    // Mode 0 starts an empty entry and mode 1 loads the row focused in the grid. Mode and host are
    // both set before the editor is shown, because the tests expect the boxes to be filled or
    // empty as soon as this returns.
    TFrm_Clt_DepartmentEdit1 *openEditor(int openMode)
    {
        auto *editor = new TFrm_Clt_DepartmentEdit1(list);
        editor->OpenMode = openMode;
        editor->SetHost(list->cxGDBTV_M);
        return ShowAndSettle(editor);
    }

private slots:
    void init()
    {
        home = new TestHome;
        CurRole = AdminRoleText;
        // The second department has useflag 1, so the list is tested with one stopped row. The key
        // counter stands at the highest id, 2, which makes 3 the id of the next saved department;
        // aPickerOpensTheEditorOverItsOwnGrid() relies on that.
        ExecData({u"insert into aa_department (departmentid,name,namecode,controller,billmark,remark,useflag)"
                   " values (1,'销售部','XSB','李四','A','',0),(2,'财务部','CWB','','','',1)"_s,
                  u"insert into xt_tablekey (tablename,maxkey) values ('aa_department',2)"_s});
        list = new TFrm_Clt_DepartmentList;
        list->show();
        QVERIFY(QTest::qWaitForWindowActive(list));
        QTRY_VERIFY(Idle(list));
    }

    void cleanup()
    {
        // A worker may still be using the list or the database, so both are deleted only after the
        // workers have ended, the list before its home.
        QVERIFY(WaitForAllWorkers(5000));
        delete list;
        list = nullptr;
        delete home;
        home = nullptr;
        CurRole.clear();
    }

    void listByNameWithStoppedOnes()
    {
        QCOMPARE(list->windowTitle(), u"部门目录"_s);
        QCOMPARE(list->FDM_Master1.recordCount(), 2);
        // "name asc" in the database's order of names.
        QCOMPARE(list->FDM_Master1.valueAt(0, u"name"_s).toString(),
                 DataScalar(u"select name from aa_department order by name asc limit 1"_s).toString());
        GridView *grid = list->cxGDBTV_M;
        // The first view position is translated to a table row before comparing, because the focus
        // is reported as a row of the table and not as a position on the screen.
        QCOMPARE(grid->focusedSourceRow(), grid->sourceRowAt(0));
        QCOMPARE(Focused(), grid->treeView());

        // The role is changed after the list was opened, so the refusal shows that the right is
        // looked up at the click.
        CurRole = OtherRoleText;
        CurRights = u"0100302"_s;
        list->SpBtAdd->click();
        QCOMPARE(home->infos, QStringList{u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->部门目录中添加【新增】权限！"_s});
        // cleanup() resets only CurRole, so the rights set here have to be cleared by the test
        // itself.
        CurRights.clear();
    }

    // Enter follows the order Edit1, Edit5, Edit2, Edit4, Edit3, BitBtn1, which is not the order
    // of the names. The same editor is then reused for the duplicate and the empty name, so the
    // later checks depend on the first save having cleared the boxes.
    void enterWalksTheBoxesAndSaves()
    {
        TFrm_Clt_DepartmentEdit1 *editor = openEditor(0);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), u"部门资料"_s);
        QCOMPARE(editor->size(), QSize(347, 336));
        QCOMPARE(Focused(), editor->Edit1);
        Type(u"设计部"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit5);
        // Leaving the name box filled the code with the pinyin initials: 设计部 gives SJB.
        QCOMPARE(editor->Edit5->text(), u"SJB"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit2);
        Type(u"王五"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit4);
        Type(u"SJ-DESIGN-X"_s);   // ten characters at most
        QCOMPARE(editor->Edit4->text(), u"SJ-DESIGN-"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit3);
        Type(u"二楼"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->BitBtn1);
        Press(Qt::Key_Return);
        // The save runs on a worker; the boxes are cleared only once it has succeeded, so they are
        // read after the wait.
        QTRY_VERIFY(Idle(editor));
        QCOMPARE(editor->Edit1->text(), QString());
        QCOMPARE(editor->Edit4->text(), QString());
        QCOMPARE(Focused(), editor->Edit1);

        // A taken name: the message, and the editor keeps what was typed.
        Type(u"销售部"_s);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(Idle(editor));
        QCOMPARE(home->infos, QStringList{u"名称重复！"_s});
        QCOMPARE(editor->Edit1->text(), u"销售部"_s);
        QVERIFY(editor->isVisible());

        // An empty name.
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Backspace);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        // No wait is needed, as the empty name is refused at once. last() is used because infos
        // still holds the duplicate message from before.
        QCOMPARE(home->infos.last(), u"名称不能为空，请重新输入！"_s);
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(editor);

        const MemTable &t = list->FDM_Master1;
        // Two seeded rows and one saved row: neither refused attempt added anything, and the new
        // department sits at the end, at index 2.
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.valueAt(2, u"name"_s).toString(), u"设计部"_s);
        QCOMPARE(t.valueAt(2, u"billmark"_s).toString(), u"SJ-DESIGN-"_s);
        // Joining the two columns checks in one query that Edit2 reached controller and Edit3
        // reached remark.
        QCOMPARE(DataScalar(u"select controller||remark from aa_department where name='设计部'"_s).toString(),
                 u"王五二楼"_s);
    }

    void editAndStopADepartment()
    {
        GridView *grid = list->cxGDBTV_M;
        const int row = list->FDM_Master1.findRow({u"departmentid"_s}, {1});
        // The focused row decides which record mode 1 loads, so it is set before the editor is
        // opened.
        grid->setFocusedSourceRow(row);
        // The editor deletes itself when it closes.
        QPointer<TFrm_Clt_DepartmentEdit1> editor = openEditor(1);
        QVERIFY(editor);
        QCOMPARE(editor->Edit2->text(), u"李四"_s);
        QCOMPARE(editor->Edit4->text(), u"A"_s);
        // Space ticks the focused box, turning useflag from 0 to 1, and Enter moves on to the
        // first button.
        editor->CheckBox1->setFocus();
        Press(Qt::Key_Space);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->BitBtn1);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!editor || !editor->isVisible());
        QCOMPARE(list->FDM_Master1.valueAt(row, u"useflag"_s).toInt(), 1);
        QCOMPARE(DataScalar(u"select useflag from aa_department where departmentid=1"_s).toInt(), 1);
    }

    void aPickerOpensTheEditorOverItsOwnGrid()
    {
        // The picker's grid shows names only; the saved department joins it.
        MemTable picked;
        picked.addField(u"departmentid"_s, MemFieldType::Integer);
        picked.addField(u"name"_s, MemFieldType::Text);
        picked.open();
        GridView view;
        view.setTable(&picked);
        EditorRequest request;
        request.parent = list;
        request.hostView = &view;
        // The handler is armed first because OpenDepartmentEditor() returns only when the modal
        // editor has closed; the typing happens inside that call.
        OnModal<TFrm_Clt_DepartmentEdit1>(this, [](TFrm_Clt_DepartmentEdit1 *editor) {
            QCOMPARE(editor->OpenMode, 0);
            Type(u"Print"_s);
            Press(Qt::Key_A, Qt::AltModifier);
        });
        OpenDepartmentEditor(request);
        QCOMPARE(picked.recordCount(), 1);
        QCOMPARE(picked.valueAt(0, u"name"_s).toString(), u"Print"_s);
        QCOMPARE(picked.valueAt(0, u"departmentid"_s).toInt(), 3);
        // Detaches the view from the local table before both go out of scope.
        view.setTable(nullptr);
    }

    void theListsAreTheCommandsWindows()
    {
        // The registry is shared, so it is emptied first; whatever is found below was then put
        // there by RegisterOrganisationOpeners().
        ClearWindowOpeners();
        RegisterOrganisationOpeners();
        for (const char *cls : {"TFrm_AA_BaseList", "TFrm_Clt_DepartmentList"}) {
            const ModalOpener opener = FindModalOpener(QString::fromLatin1(cls));
            QVERIFY(opener);
            QDialog *dialog = opener(nullptr);
            // The class name is the lookup key, so an opener registered under the wrong name would
            // build a dialog whose own class name differs.
            QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), QString::fromLatin1(cls));
            delete dialog;
        }
        ClearWindowOpeners();
    }
};

// Qt Test calls init() and cleanup() around every test slot. The moc include that follows is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDepartmentWindows)
#include "tst_departmentwindows.moc"
