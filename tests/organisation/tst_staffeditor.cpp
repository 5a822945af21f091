// The staff editor by the keyboard: its state at showing for operators with and without the
// right to grant rights, the Enter chain across the tabs, the ID number and the date boxes,
// the department drop-down, saves into the host's grid with their rights, the rights grid by its
// keys, the labels from the operator's column set, and the two-column picker's add button.
#include "organisation/AA_OneQuery.h"
#include "organisation/AA_StaffEdit1.h"
#include "organisation/AA_StaffList.h"
#include "organisation/OrganisationOpeners.h"
#include "organisation/RightsGrid.h"
#include "organisation/RightsGridModel.h"
#include "platform/ActivityIndicator.h"
#include "platform/DateBox.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "shared/AA_TwoQuery.h"
#include "shared/DataAccess.h"
#include "shared/EditorOpeners.h"
#include "shared/KVZ63Clt.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Main.h"
#include "shell/ShellOpeners.h"
#include "shell/WindowOpeners.h"

#include "KeyboardKit.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Departments (one stopped); member 5 with a birth date and two rights.
void makeFixture()
{
    // The counters equal the highest keys used, so the next member is 6 and the next rights row
    // 13. Tests below name members 6, 7 and 8 by number.
    ExecData({u"insert into aa_department(departmentid,name,namecode,useflag) values"
              "(1,'销售部','XSB',0),(2,'财务部','CWB',0),(3,'停用部','TYB',1)"_s,
              u"insert into aa_staff(staffid,tablecode,name,namecode,phone,birthday,department_name,"
              "loginflag,sk_flag,ywy_flag,updatetime,updateop) values"
              "(5,'YG005','甲','J','139','1990-01-02','销售部',1,1,1,'2026-01-01 08:00:00','admin')"_s,
              u"insert into xt_authoritydetail(authoritydetailid,staffid,tablecode) values"
              "(11,5,'0100102'),(12,5,'0100403')"_s,
              u"insert into xt_tablekey(tablename,maxkey) values('xt_authoritydetail',12),"
              "('aa_department',3)"_s,
              u"update xt_tablekey set maxkey=5 where tablename='aa_staff'"_s});
}

// The opener's grid over every member, as a list shows them.
struct Host {
    // The view holds only a pointer to this table, and the editor reads its record from the
    // table's current row and writes saved members back into it.
    MemTable table;
    GridView view;
    Host()
    {
        LoadPagedData(&table, PagedMode::AllRowsCounted, u"aa_staff"_s, u"*"_s, u"staffid asc"_s,
                      false, QString(), 1, QString());
        view.setTable(&table);
    }
    // Unhooks the view before the two members are destroyed, so it holds no pointer to the table
    // while they go.
    ~Host() { view.setTable(nullptr); }
    // Looked up afresh each time because saves add rows; -1 means that the member is not in the
    // grid.
    int rowOf(int staffId) const { return table.findRow({u"staffid"_s}, {staffId}); }
};

// Finds the label through its buddy link among the box's siblings. The text "(none)" keeps a box
// without a label apart from one whose label is blank, which the column set test has to
// distinguish.
QString labelOf(QWidget *box)
{
    for (QLabel *l : box->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == box)
            return l->text();
    return u"(none)"_s;
}

// Skipping empty parts turns an empty rights text into an empty list; a plain split would give a
// list with one empty code.
QStringList codesOf(int staffId)
{
    return LoadOperatorRights(staffId).split(u'-', Qt::SkipEmptyParts);
}

// Reads a single number, whether a count or a key; a null result becomes 0.
int count(const QString &sql)
{
    return DataScalar(sql).toInt();
}

} // namespace

// Qt Test calls init and cleanup around each test and each data row, so every run starts with a
// new database, a new host grid and the admin role.
class TestStaffEditor : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    Host *host = nullptr;

    // Shown over the host, its loads ended (the rights grid's too).
    TFrm_AA_StaffEdit1 *open(int openMode, int staffId = 0, const QString &department = {})
    {
        // An edit takes its member from the host's current row, so that row has to be set before
        // the editor is shown. For a new record the position does not matter.
        if (openMode == 1)
            host->table.moveTo(host->rowOf(staffId));
        // Nobody deletes the editor here, because closing it does. Tests that hold it in a
        // QPointer see that pointer turn null after Esc or a closing save.
        auto *editor = new TFrm_AA_StaffEdit1;
        editor->OpenMode = openMode;
        editor->PresetDepartment = department;
        editor->SetHost(&host->view);
        if (!ShowAndSettle(editor))
            return nullptr;
        // The rights come from a background load, and the grid ignores ticks until they are shown.
        // Without this wait a test's Space could fall into the gap and be lost.
        if (!QTest::qWaitFor([editor] { return editor->StringGrid1->Rights->RightsShown(); }, TestWaitMs)
            || !WaitForAllWorkers(5000))
            return nullptr;
        return editor;
    }

    // Ticks a cell of the rights grid from the keyboard.
    static void tick(TFrm_AA_StaffEdit1 *editor, int module, int operation)
    {
        // The page has to be in front first, since a widget on a hidden page cannot take the
        // keyboard focus that Space is sent to.
        editor->PageControl1->setCurrentWidget(editor->TabSheet2);
        TRightsGrid *grid = editor->StringGrid1;
        grid->setFocus();
        // IndexOf takes the column first, so operation comes before module, the reverse of this
        // function's own parameters.
        grid->setCurrentIndex(grid->Rights->IndexOf(operation, module));
        Press(Qt::Key_Space);
    }

private slots:
    void init()
    {
        // The order counts: the database first, then the operator, then the fixture, and the host
        // last because its constructor already reads aa_staff.
        home = new TestHome;
        CurRole = AdminRoleText;
        CurOperatorName = u"admin"_s;
        makeFixture();
        host = new Host;
    }

    void cleanup()
    {
        // A worker may still be reading the test database, so all of them have to end before the
        // host and the home are deleted.
        QVERIFY(WaitForAllWorkers(5000));
        delete host;
        host = nullptr;
        delete home;
        home = nullptr;
        // These are globals of the whole process; left as they are, a restricted operator from one
        // test would carry over to the next.
        CurRole.clear();
        CurRights.clear();
        CurOperatorName.clear();
        CurStaffId = 0;
        // Some tests register openers, and an empty one here takes the staff editor's back out.
        RegisterEditorOpener(EditorKind::Staff, {});
    }

    void aNewMemberAsShownToAnOperatorWhoMayNotGrant()
    {
        CurRole = OtherRoleText;
        // Code 0100403 is the operator's only right. It leaves the S button usable, while the A
        // button, the rights tab and the CB_GLY box are closed to this operator.
        CurRights = u"0100403"_s;
        QPointer<TFrm_AA_StaffEdit1> editor = open(0, 0, u"销售部"_s);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), u"员工资料"_s);
        QCOMPARE(editor->size(), QSize(844, 521));
        QVERIFY(editor->BitBtn1->isEnabled());
        QVERIFY(!editor->BitBtn2->isEnabled());
        QVERIFY(!editor->PageControl1->isTabVisible(1));
        QVERIFY(!editor->CB_GLY->isEnabled());
        QCOMPARE(editor->Box_Department->text(), u"销售部"_s);
        QVERIFY(!editor->Box_Department->textEditable());
        QCOMPARE(editor->Box_Department->placeholderText(), u"下拉选择"_s);
        QCOMPARE(editor->Box_EDU->count(), 10);
        QCOMPARE(editor->Box_EDU->itemText(9), u"其它"_s);
        QCOMPARE(editor->Box_EDU->currentText(), QString());
        QCOMPARE(editor->Box_Sex->count(), 3);
        QVERIFY(editor->CB_DL->isChecked());
        QVERIFY(editor->CB_SKR->isChecked());
        for (QCheckBox *b : {editor->CB_LZ, editor->CB_SJY, editor->CB_FKR, editor->CB_YWY, editor->CB_GLY})
            QVERIFY(!b->isChecked());
        QVERIFY(editor->LB_UpdateLog->isHidden());
        QVERIFY(editor->CB_DL->font().bold());
        QCOMPARE(Focused(), editor->Edit1);
        // Labels of the shipped set keep their texts.
        QCOMPARE(labelOf(editor->Edit1), u"员工姓名："_s);
        QCOMPARE(labelOf(editor->Edit14), u"QQ："_s);

        // A blank name, then Esc closes without saving.
        Type(u"  "_s);
        // Two spaces count as no name. The refusal shows one message and puts the focus back into
        // the name box, where the next typing goes.
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QCOMPARE(home->infos, QStringList{u"员工姓名不能为空！"_s});
        QCOMPARE(Focused(), editor->Edit1);
        Type(u"李"_s);
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!editor);
        // The two are the member that TestHome brings along and the fixture's member 5.
        QCOMPARE(count(u"select count(*) from aa_staff"_s), 2);
    }

    void theEnterChainCrossesToTheFirstTab()
    {
        TFrm_AA_StaffEdit1 *editor = open(0);
        QVERIFY(editor);
        // Starts on the rights tab on purpose: the chain has to bring the first tab forward when
        // it reaches Edit_D1, or the focus would go to a box that is not visible.
        editor->PageControl1->setCurrentWidget(editor->TabSheet2);
        editor->Edit1->setFocus();
        Type(u"张三"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit2);
        // Leaving the name box fills in the initials of its pinyin, so 张三 becomes ZS.
        QCOMPARE(editor->Edit2->text(), u"ZS"_s);
        const QList<QWidget *> chain = {editor->Edit3, editor->Edit4, editor->Edit_D1, editor->Box_Sex,
                                        editor->Edit5, editor->Box_EDU, editor->Edit6, editor->Edit7,
                                        editor->Edit8, editor->Box_Department, editor->Edit_D2,
                                        editor->Edit_D3, editor->Edit9, editor->Edit10, editor->Edit11,
                                        editor->Edit12, editor->Edit13, editor->Edit14, editor->Memo1};
        // Return is pressed before each comparison, so the list begins with the box after Edit2.
        // On a mismatch the message names the box that should have had the focus.
        for (QWidget *next : chain) {
            Press(Qt::Key_Return);
            QVERIFY2(Focused() == next, qPrintable(next->objectName()));
            if (next == editor->Edit_D1)
                QCOMPARE(editor->PageControl1->currentWidget(), editor->TabSheet1);
            if (next == editor->Box_Sex)
                Type(u"女"_s);
        }
        QCOMPARE(editor->Box_Sex->currentText(), u"女"_s);
        // In the memo Return belongs to the text: it breaks the line and the chain ends there.
        Type(u"a"_s);
        Press(Qt::Key_Return);
        Type(u"b"_s);
        QCOMPARE(Focused(), editor->Memo1);
        QCOMPARE(editor->Memo1->toPlainText(), u"a\nb"_s);
        Press(Qt::Key_Escape);
    }

    // Tab from the "权限设置" tab goes into the rights grid, not back to the name box (whose
    // text the next key would overwrite); Shift+Tab comes back to the tab.
    void tabReachesTheRightsGrid()
    {
        TFrm_AA_StaffEdit1 *editor = open(0);
        QVERIFY(editor);
        Type(u"张三"_s);
        editor->PageControl1->tabBar()->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Right);   // the rights tab, from the keyboard
        QCOMPARE(editor->PageControl1->currentWidget(), editor->TabSheet2);
        // Switching pages with the arrow leaves the focus on the tab bar; only the following Tab
        // enters the page.
        QCOMPARE(Focused(), editor->PageControl1->tabBar());
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), editor->StringGrid1);
        Type(u"x"_s);
        // The letter was typed with the grid focused. Had the focus slipped back to the name box,
        // its text would have changed.
        QCOMPARE(editor->Edit1->text(), u"张三"_s);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), editor->CB_DL);   // beside the pages, then the buttons
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), editor->BitBtn1);
        // Qt reports Shift+Tab as Key_Backtab. The first press goes from the S button to CB_DL,
        // the second into the grid.
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Focused(), editor->StringGrid1);
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Focused(), editor->PageControl1->tabBar());
        Press(Qt::Key_Escape);
    }

    // The rights by the keyboard alone: Tab into the grid puts the current cell on the first
    // operation cell, the arrows, Home and Ctrl+End move it, Space toggles it, Shift+F10 opens
    // the menu whose row command takes the current row; the save stores exactly those cells.
    void theRightsByTheKeyboard()
    {
        QPointer<TFrm_AA_StaffEdit1> editor = open(1, 5);   // 0100102 and 0100403 stored
        QVERIFY(editor);
        TRightsGrid *grid = editor->StringGrid1;
        TRightsGridModel *rights = grid->Rights;
        editor->Edit1->setFocus();
        for (int i = 0; i < 4; ++i)
            Press(Qt::Key_Tab);
        QCOMPARE(Focused(), editor->PageControl1->tabBar());
        Press(Qt::Key_Right);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), grid);
        // Compares two positions that must move together: the view's current index, which the keys
        // change, and the model's selected cell, which the row and column commands work on.
        const auto at = [&](int col, int row) {
            return grid->currentIndex() == rights->IndexOf(col, row) && rights->SelectedCol == col
                   && rights->SelectedRow == row;
        };
        QVERIFY(at(2, 1));
        Press(Qt::Key_Space);   // 0100102 cleared
        // From column 2, row 1, three times down and once right lead to column 3, row 4, which is
        // code 0100403.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right})
            Press(key);
        QVERIFY(at(3, 4));      // 0100403, kept
        Press(Qt::Key_Right);
        Press(Qt::Key_Space);   // 0100404
        Press(Qt::Key_Down);
        Press(Qt::Key_Home);
        // Home stops at column 2, the first operation, not at the number and name columns in front
        // of it.
        QVERIFY(at(2, 5));
        Press(Qt::Key_Space);   // 0100502
        Press(Qt::Key_Down);
        Press(Qt::Key_Space);   // 0100602 twice: nothing
        Press(Qt::Key_Space);
        Press(Qt::Key_End, Qt::ControlModifier);
        QVERIFY(at(11, 36));
        Press(Qt::Key_Space);   // 0103611
        Press(Qt::Key_Up);
        Press(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(grid->PopupMenu1->isVisible());
        // 添加本行所有权限: module 35 whole.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
            QTest::keyClick(QApplication::activePopupWidget(), key);
        QTRY_VERIFY(!grid->PopupMenu1->isVisible());
        QCOMPARE(Focused(), grid);
        // The menu command fills row 35 without moving the current cell, so the keyboard can go on
        // from the same place.
        QVERIFY(at(11, 35));
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!editor);
        QCOMPARE(home->infos, QStringList());
        QStringList expected = {u"0100403"_s, u"0100404"_s, u"0100502"_s};
        // All ten operations of module 35, padded to two digits: 0103502 to 0103511. 0100102 is
        // missing from the list because the first Space cleared it, and 0100602 because it was
        // pressed twice.
        for (int o = 2; o <= 11; ++o)
            expected << u"01035%1"_s.arg(o, 2, 10, QLatin1Char('0'));
        expected << u"0103611"_s;
        QCOMPARE(codesOf(5), expected);
        // The kept right keeps its row.
        QCOMPARE(count(u"select authoritydetailid from xt_authoritydetail where tablecode='0100403'"_s), 12);
        QCOMPARE(count(u"select count(*) from xt_authoritydetail where staffid<>5"_s), 0);
    }

    void theIdNumberFillsTheBirthDate_data()
    {
        QTest::addColumn<QString>("idNumber");
        QTest::addColumn<QString>("birthday");
        // Characters 7 to 14 hold the date, here 19491231.
        QTest::newRow("18 characters") << "11010519491231002X" << "1949-12-31";
        // The short form has a two-digit year in characters 7 to 12: 491231 is read as 1949-12-31.
        QTest::newRow("15 characters") << "110105491231002" << "1949-12-31";
        // This row and the next leave member 5's own date standing: one number is too short, the
        // other names 30 February.
        QTest::newRow("not a number") << "1101051949" << "1990-01-02";
        QTest::newRow("no such day") << "110105194902300021" << "1990-01-02";
    }

    void theIdNumberFillsTheBirthDate()
    {
        QFETCH(QString, idNumber);
        QFETCH(QString, birthday);
        TFrm_AA_StaffEdit1 *editor = open(1, 5);
        QVERIFY(editor);
        QCOMPARE(editor->Edit_D1->text(), u"1990-01-02"_s);
        editor->Edit9->setFocus();
        Type(idNumber);
        // The date is filled in when the box is left, so the comparison has to come after Return
        // has moved the focus to Edit10.
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit10);
        QCOMPARE(editor->Edit_D1->text(), birthday);
        Press(Qt::Key_Escape);
    }

    void aClearedBirthDateIsStoredAsNull()
    {
        QPointer<TFrm_AA_StaffEdit1> editor = open(1, 5);
        QVERIFY(editor);
        // The line is put together from updateop and updatetime of the record; a new record has
        // neither and keeps it hidden.
        QCOMPARE(editor->LB_UpdateLog->text(), u"admin最后更新于2026-01-01 08:00:00"_s);
        QVERIFY(editor->LB_UpdateLog->isVisible());
        editor->Edit_D1->setFocus();
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Backspace);
        // The entry date typed as eight digits.
        editor->Edit_D2->setFocus();
        Type(u"20240105"_s);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!editor);
        // Null, not an empty text: a cleared date box has to store no value at all.
        QVERIFY(DataScalar(u"select birthday from aa_staff where staffid=5"_s).isNull());
        QCOMPARE(DataScalar(u"select entrydate from aa_staff where staffid=5"_s).toString(), u"2024-01-05"_s);
        // The host's table is checked as well as the database, because the save also brings the
        // opener's row up to date.
        const int row = host->rowOf(5);
        QVERIFY(host->table.valueAt(row, u"birthday"_s).isNull());
        QCOMPARE(host->table.valueAt(row, u"updateop"_s).toString(), u"admin"_s);
        // Still two rows: the edited member is updated in place, not appended a second time.
        QCOMPARE(host->table.recordCount(), 2);
    }

    void threeNewMembersWithTheirRights()
    {
        TFrm_AA_StaffEdit1 *editor = open(0);
        QVERIFY(editor);
        // Ticked once, before the first save. The loop then relies on the ticks surviving each
        // save while the name box is emptied.
        tick(editor, 4, 3);
        for (const QString &name : {u"一号"_s, u"二号"_s, u"三号"_s}) {
            editor->Edit1->setFocus();
            Type(name);
            QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
            QTRY_VERIFY(Idle(editor));
            QCOMPARE(Focused(), editor->Edit1);
            QCOMPARE(editor->Edit1->text(), QString());
            // A RecordId of 0 keeps the next save an insert; a leftover key would tie the second
            // member to the first.
            QCOMPARE(editor->RecordId, 0);
        }
        QCOMPARE(home->infos, QStringList());
        QCOMPARE(host->table.recordCount(), 5);
        // The counter stood at 5, so the three saves draw 6, 7 and 8, and each member has both its
        // right and a row in the host.
        for (int key : {6, 7, 8}) {
            QCOMPARE(codesOf(key), QStringList{u"0100403"_s});
            QVERIFY(host->rowOf(key) >= 0);
        }
        // Numbered by rule 3 one after the other.
        QCOMPARE(count(u"select count(distinct tablecode) from aa_staff where staffid>5 and tablecode<>''"_s), 3);
        Press(Qt::Key_Escape);
    }

    void aCopyThenANewOneLeaveTheOpenedMember()
    {
        QPointer<TFrm_AA_StaffEdit1> editor = open(1, 5);
        QVERIFY(editor);
        QCOMPARE(editor->Edit1->text(), u"甲"_s);
        QVERIFY(editor->CB_YWY->isChecked());
        Screenshot(editor, u"staffedit-basic"_s);
        editor->PageControl1->setCurrentWidget(editor->TabSheet2);
        Screenshot(editor, u"staffedit-rights"_s);
        editor->PageControl1->setCurrentWidget(editor->TabSheet1);
        // Clearing the code lets the copy draw a number of its own; YG005 is already taken by the
        // member it is copied from.
        editor->Edit3->setFocus();
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Backspace);
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(editor));
        // The editor was opened to edit and has now turned to a new record. This switch is what
        // keeps the next save from writing to member 5.
        QCOMPARE(editor->OpenMode, 0);
        QCOMPARE(editor->Box_Department->text(), QString());
        // Typed without setting the focus, as the save has put it back into the name box.
        Type(u"丙"_s);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!editor);
        QCOMPARE(home->infos, QStringList());
        // Three columns in one value: name 甲, code YG005 and flag 1, all as the fixture wrote
        // them.
        QCOMPARE(DataScalar(u"select name||tablecode||ywy_flag from aa_staff where staffid=5"_s).toString(),
                 u"甲YG0051"_s);
        QCOMPARE(codesOf(5), (QStringList{u"0100102"_s, u"0100403"_s}));
        QCOMPARE(DataScalar(u"select group_concat(name,',') from aa_staff where staffid>5"_s).toString(),
                 u"甲,丙"_s);
        // Two rows at the start, plus the copy and the new member.
        QCOMPARE(host->table.recordCount(), 4);
        QCOMPARE(host->table.valueAt(host->rowOf(5), u"name"_s).toString(), u"甲"_s);
        // The copies take the rights shown.
        QCOMPARE(codesOf(6), (QStringList{u"0100102"_s, u"0100403"_s}));
    }

    void anEditWithoutACodeIsRefused()
    {
        TFrm_AA_StaffEdit1 *editor = open(1, 5);
        QVERIFY(editor);
        editor->Edit3->setFocus();
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Backspace);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        // An empty code is filled in for a new member, as the copy test shows, but an existing one
        // has to keep a code, so the edit is refused and the focus goes to Edit3.
        QCOMPARE(home->infos, QStringList{u"员工编号不能为空！"_s});
        QCOMPARE(Focused(), editor->Edit3);
        Press(Qt::Key_Escape);
    }

    void theDepartmentIsPickedFromItsDropDown()
    {
        TFrm_AA_StaffEdit1 *editor = open(0);
        QVERIFY(editor);
        editor->Box_Department->setFocus();
        // A letter typed is the picker's word, never the box's text.
        Type(u"x"_s);
        // The box takes no typed text of its own. The letter opens the picker and lands in its
        // search box instead.
        QCOMPARE(editor->Box_Department->text(), QString());
        QVERIFY(editor->Box_Department->isDroppedDown());
        QCOMPARE(editor->Frm_AA_OneQuery1->Edit1->text(), u"x"_s);
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!editor->Box_Department->isDroppedDown());
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(editor->Box_Department));
        Press(Qt::Key_Down);
        QTRY_VERIFY(editor->Box_Department->isDroppedDown());
        TFrm_AA_OneQuery *picker = editor->Frm_AA_OneQuery1;
        // The picker fills from a background load, so its rows may be counted only once that has
        // ended.
        QTRY_VERIFY(!picker->isLoading());
        QCOMPARE(picker->FDM_Pop.recordCount(), 2);   // the stopped one is not offered
        // Searched by key, so the test does not depend on the order in which the picker lists its
        // departments.
        const int row = picker->FDM_Pop.findRow({u"departmentid"_s}, {2});
        picker->FDM_Pop.moveTo(row);
        QTest::keyClick(picker->Edit1, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!editor->Box_Department->isDroppedDown());
        QCOMPARE(editor->Box_Department->text(), u"财务部"_s);
        Press(Qt::Key_Escape);
    }

    void aLabelHiddenInTheOperatorsSetIsBlank()
    {
        // Set before the editor opens, since the labels are taken from the column set of the staff
        // number held here.
        CurStaffId = 5;
        // The set names three columns only: name with a shorter caption, phone switched off, and
        // qq with another caption.
        ExecData({u"insert into aa_stafflvcfg(staffid,gridname,s_truecolname,d_colcaption,m_colcaption,"
                  "m_colno,m_showflag) values"
                  "(5,'员工目录主项','name','员工姓名','姓名',0,1),"
                  "(5,'员工目录主项','phone','联系电话','联系电话',1,0),"
                  "(5,'员工目录主项','qq','QQ','QQ号',2,1)"_s});
        TFrm_AA_StaffEdit1 *editor = open(0);
        QVERIFY(editor);
        QTRY_VERIFY(!editor->AID_Label->isVisible());
        QCOMPARE(labelOf(editor->Edit1), u"姓名："_s);
        QCOMPARE(labelOf(editor->Edit4), QString());
        QCOMPARE(labelOf(editor->Edit14), u"QQ号："_s);
        // A column that has no row in the operator's set is blanked like the phone, which has a
        // row but is switched off.
        QCOMPARE(labelOf(editor->Edit5), QString());
        Press(Qt::Key_Escape);
    }

    // Opened from the staff list of the main window, in front of the system log: Ctrl+Tab and
    // Ctrl+PageDown, Ctrl+Shift+Tab and Ctrl+PageUp switch the editor's own tabs; the main
    // window's children behind it stay as they were, and Esc goes back to the list.
    void ctrlTabSwitchesTheEditorsTabs()
    {
        // The registry is global, so this test starts from an empty one and empties it again at
        // the end.
        ClearWindowOpeners();
        RegisterShellOpeners();
        RegisterOrganisationOpeners();
        auto main = std::make_unique<TFrm_Main>();
        main->resize(1200, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        // The log is opened before the list, so that the main window has a second child. Without
        // it, a Ctrl+Tab that reached the main window would have nowhere to switch to and would go
        // unnoticed.
        main->RunCommand(u"B_S_SysLogClick"_s);
        main->RunCommand(u"B_B_StaffListClick"_s);
        QMdiSubWindow *list = main->FindChildWindow(u"员工目录"_s);
        QVERIFY(list && main->FindChildWindow(u"系统日志"_s));
        QTRY_COMPARE(main->MdiArea->activeSubWindow(), list);
        QTRY_VERIFY(Idle(list->widget()));
        QVERIFY(WaitForAllWorkers(5000));

        QStringList shown;   // the page in front after each key
        bool seen = false;
        // Has to be set up before the click further down: the editor is modal, so the click
        // returns only after the editor has closed.
        OnModal<TFrm_AA_StaffEdit1>(this, [&](TFrm_AA_StaffEdit1 *editor) {
            seen = true;
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(editor->Edit1));
            const QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys = {
                {Qt::Key_Tab, Qt::ControlModifier}, {Qt::Key_PageDown, Qt::ControlModifier},
                {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_PageUp, Qt::ControlModifier}};
            for (const auto &[key, modifiers] : keys) {
                Press(key, modifiers);
                shown << editor->PageControl1->currentWidget()->objectName();
                // Checked after each key, so a switch that a later key happens to undo is still
                // caught.
                QCOMPARE(main->MdiArea->activeSubWindow(), list);
                QCOMPARE(QApplication::activeModalWidget(), editor);
            }
            Press(Qt::Key_Escape);
        });
        auto *staff = qobject_cast<TFrm_AA_StaffList *>(list->widget());
        QVERIFY(staff && staff->SpBtAdd);
        staff->SpBtAdd->click();
        // Proves that the callback ran at all; without the editor its comparisons would be skipped
        // in silence.
        QVERIFY(seen);
        // With two pages each key flips to the other one, forwards or backwards, starting from
        // TabSheet1.
        QCOMPARE(shown, (QStringList{u"TabSheet2"_s, u"TabSheet1"_s, u"TabSheet2"_s, u"TabSheet1"_s}));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(main->MdiArea->activeSubWindow(), list);
        QTRY_VERIFY(Focused() && list->isAncestorOf(Focused()));
        ClearWindowOpeners();
    }

    void aMemberAddedFromThePickerIsPickedAtOnce()
    {
        // The picker's add button reaches the staff editor through these openers; cleanup takes
        // the staff one out again.
        RegisterOrganisationOpeners();
        CurRole = OtherRoleText;
        CurRights = u"0100403"_s;
        TDropDownBox box;
        TFrm_AA_TwoQuery frame;
        // The last argument limits the picker to members with ywy_flag=1, which at first leaves
        // only member 5.
        PrepareTwoQuery(&frame, 0, nullptr, nullptr, nullptr, QString(), nullptr, &box, nullptr,
                        nullptr, nullptr, nullptr, u"aa_staff"_s, u"staffid"_s,
                        u"staffid,tablecode,name,namecode,department_name"_s, QString(), u"ywy_flag=1"_s);
        QTRY_VERIFY(!frame.isLoading());
        QCOMPARE(frame.FDM_Pop.recordCount(), 1);
        OnModal<TFrm_AA_StaffEdit1>(this, [](TFrm_AA_StaffEdit1 *editor) {
            QCOMPARE(editor->OpenMode, 0);
            QVERIFY(!editor->BitBtn2->isEnabled());
            Type(u"新业务"_s);
            // The box has to be ticked, or the new member would fall outside the picker's
            // ywy_flag=1 condition and not be listed.
            editor->CB_YWY->setFocus();
            Press(Qt::Key_Space);
            QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
            QTRY_VERIFY(Idle(editor));
            Press(Qt::Key_Escape);
        });
        frame.SpBtAdd->click();
        // The count can be read right after the click, since the editor has closed and the picker
        // has loaded its list again by the time click returns.
        QCOMPARE(frame.FDM_Pop.recordCount(), 2);
        // The current row is the new member's, so the pick that follows takes it without any
        // search.
        QCOMPARE(frame.FDM_Pop.currentRow(), 1);
        frame.PickTwoQueryRow();
        QCOMPARE(box.text(), u"新业务"_s);
        QVERIFY(!frame.FDM_Pop.valueAt(1, u"tablecode"_s).toString().isEmpty());
        // Key 6 is the next after the fixture's counter of 5, which shows that the row is the
        // record just saved.
        QCOMPARE(frame.FDM_Pop.valueAt(1, u"staffid"_s).toInt(), 6);
    }
};

QTEST_MAIN(TestStaffEditor)
#include "tst_staffeditor.moc"
