// The customer and supplier editors driven by the keyboard: add-mode defaults, saves into the
// opener's rows, refusals, rights, upper-casing and pinyin, the Enter chain, the category and
// area drop-downs, label captions from the column sets, the two-column picker's add button,
// and Esc over typed work.
#include "partners/AA_CustomerEdit1.h"
#include "partners/AA_ProviderEdit1.h"
#include "partners/CategoryTreeBox.h"
#include "organisation/AA_OneQuery.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "shared/AA_TwoQuery.h"
#include "shared/EditorOpeners.h"
#include "shared/KVZ63Clt.h"
#include "shared/Pinyin.h"
#include "shared/TextHelpers.h"
#include "shared/UnsavedWork.h"

#include "KeyboardKit.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Categories 3 "广告" (with 4 "喷绘" under it) and supplier category 1 "印刷"; customer 1
// and supplier 2; the areas "华北" and "华南".
void makeFixture()
{
    // maxkey is 2 because the highest companyid inserted above is 2. A company added to this
    // fixture needs maxkey raised with it, or the next insert could be given a key already in use.
    // Customer 1 carries useprice 2 and disc 0.9, values other than the add-mode defaults, so a
    // test that opens the record can tell stored values from defaults.
    ExecData({u"insert into aa_customertype(customertypeid,name,parentid,levelcode,tablecode) values"
              " (3,'广告',-1,'01','01'),(4,'喷绘',3,'0101','0101')"_s,
              u"insert into aa_providertype(providertypeid,name,parentid,levelcode,tablecode) values"
              " (1,'印刷',-1,'01','01')"_s,
              u"insert into aa_company(companyid,tablecode,name,namecode,phone,customertypeid,disc,useprice,"
              "customerflag,updateop,updatetime,startdate) values"
              " (1,'KH0001','甲','J','111',3,0.9,2,1,'张三','2024-03-05 10:00:00','2024-03-05')"_s,
              u"insert into aa_company(companyid,tablecode,name,providertypeid,providerflag) values"
              " (2,'WX0001','乙',1,1)"_s,
              u"insert into aa_carea(careaid,name,namecode,useflag) values (1,'华北','HB',0),(2,'华南','HN',0)"_s,
              u"insert into xt_tablekey(tablename,maxkey) values ('aa_company',2)"_s});
}

// Counts both roles together, so the fixture starts at 2. The opener's grid holds one role, and
// the two counts differ: after two added customers the table has 4 companies while the customer
// grid has 3 rows.
int companies()
{
    return DataScalar(u"select count(*) from aa_company"_s).toInt();
}

// The opener: a grid over the rows of one role, as the lists hold them.
struct Host {
    QWidget window;
    GridView *grid;
    MemTable rows;

    // Loads the rows before handing them to the grid. The condition is the role's own flag set to
    // 1, so with the fixture a customer host starts with 甲 alone and a supplier host with 乙 alone.
    // A company carrying both flags would appear in either.
    explicit Host(CompanyRole role)
    {
        auto *layout = new QVBoxLayout(&window);
        grid = new GridView(&window);
        layout->addWidget(grid);
        LoadPagedData(&rows, PagedMode::AllRowsCounted, CompanySelectFrom(role), CompanySelectFields(role),
                      u"companyid asc"_s, false, u"companyid"_s, 1,
                      QLatin1String(RoleInfo(role).ownFlag) + u"=1"_s);
        grid->setTable(&rows);
        window.show();
    }
    // Members are destroyed in reverse order of declaration, so rows goes before window, and the
    // grid, as a child of window, lives a little longer than its table. Detaching the table here
    // keeps the grid from holding a pointer to a destroyed one.
    ~Host() { grid->setTable(nullptr); }
};

// Builds an editor on the host's window and fills it from the request before it is shown. openMode
// 0 starts a new record; openMode 1 opens the record at the table's current row, which is why
// callers move to row 0 first. The result is that of ShowAndSettle, and callers check it for null
// before use.
template <typename Editor>
Editor *openEditor(Host &host, int openMode, int presetId = 0, const QString &presetName = {})
{
    auto *e = new Editor(&host.window);
    EditorRequest r;
    r.openMode = openMode;
    r.hostView = host.grid;
    r.hostTable = &host.rows;
    r.categoryId = presetId;
    r.categoryName = presetName;
    e->ApplyCompanyRequest(r);
    return ShowAndSettle(e);
}

// Finds the caption through the buddy link, among the labels that share the box's parent. "(none)"
// stands for a box without such a label and stays distinct from an empty string, which means the
// label exists but has no caption, as labelCaptions expects for the hidden phone column.
QString labelOf(QWidget *box)
{
    for (QLabel *l : box->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == box)
            return l->text();
    return u"(none)"_s;
}

// The boxes whose label has no caption.
QStringList blankLabels(QWidget *editor)
{
    // Labels without a buddy belong to no box and are passed over. The object names are returned
    // instead of a count, so a failed comparison with the empty list tells which box lost its
    // caption.
    QStringList boxes;
    for (QLabel *l : editor->findChildren<QLabel *>())
        if (l->buddy() && l->text().isEmpty())
            boxes << l->buddy()->objectName();
    return boxes;
}

// Collects where the focus lands after each Enter. The box that had the focus at the start is not
// in the list, so a walk of n names needs n presses.
QStringList focusWalk(int presses)
{
    QStringList names;
    for (int i = 0; i < presses; ++i) {
        Press(Qt::Key_Return);
        names << Focused()->objectName();
    }
    return names;
}

// Presses a save button by its mnemonic and waits until the save is over. True means that the
// editor is idle again or gone, not that something was stored: a refused save returns true as
// well, so callers check messages and rows themselves. False means the key could not be pressed or
// the wait ran out.
bool saveBy(TCompanyEdit *e, QPushButton *button, Qt::Key key)
{
    // 保存退出 deletes the editor while the wait below still looks at it. The guarded pointer turns
    // null then, and the test for null comes before Idle so that a deleted editor is not touched.
    QPointer<TCompanyEdit> alive(e);
    if (!PressMnemonic(button, key))
        return false;
    return QTest::qWaitFor([&] { return !alive || Idle(alive); }, TestWaitMs);
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each data row. A
// test may therefore change the current role, rights, staff id or upper-casing switch without
// putting them back itself.
class TestCompanyEditors : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;

private slots:
    // The administrator role leaves both save buttons enabled for the tests that do not deal with
    // rights. The operator 王五 differs from the 张三 stored with customer 1, so a rewritten updateop
    // can be told from the old one.
    void init()
    {
        home = new TestHome;
        CurRole = AdminRoleText;
        CurOperatorName = u"王五"_s;
        makeFixture();
    }

    // Workers have to end before the home they run against is deleted, hence the wait of up to
    // five seconds comes first. The role, rights, staff id, upper-casing switch and the registered
    // opener are globals that outlive a test; left set, they would change the outcome of the next
    // one.
    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(5000));
        delete home;
        home = nullptr;
        CurRole.clear();
        CurRights.clear();
        CurStaffId = 0;
        UpperCaseNames = false;
        RegisterEditorOpener(EditorKind::Customer, {});
    }

    // Add mode with a preset category; 保存新增 appends and starts the next record; 保存退出
    // inserts again and closes.
    void addingCustomers()
    {
        // The supplier from the fixture is not in this grid, so it starts with one row. The counts
        // further down follow from that: 2 rows after the first save and 3 after the second,
        // against 4 companies in the table.
        Host host(CompanyRole::Customer);
        auto *e = openEditor<TFrm_AA_CustomerEdit1>(host, 0, 3, u"广告"_s);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), u"客户资料"_s);
        QCOMPARE(e->size(), QSize(844, 521));
        QCOMPARE(e->PageControl1->tabText(0), u"基本信息"_s);
        // A new customer starts with discount 1 and price rule index 0. The rules fill indexes 0
        // to 8 of the combo box, and the captions at both ends are checked to pin their order,
        // since the index is what gets stored.
        QCOMPARE(e->Edit12->text(), u"1"_s);
        QCOMPARE(e->Box_Useprice->count(), 9);
        QCOMPARE(e->Box_Useprice->currentText(), u"单价1"_s);
        QCOMPARE(e->Box_Useprice->itemText(8), u"客户最新历史价"_s);
        QCOMPARE(e->Box_Goodstype->text(), u"广告"_s);
        QCOMPARE(e->Box_Goodstype->tag(), qint64(3));
        QCOMPARE(e->Box_Goodstype->placeholderText(), u"下拉选择或双击删除"_s);
        QVERIFY(e->Box_Goodstype->isReadOnly());
        QCOMPARE(e->Edit3->placeholderText(), u"客户编号为空，保存新增时系统自动编号"_s);
        QVERIFY(!e->LB_UpdateLog->isVisible());
        QCOMPARE(Focused(), e->Edit1);

        Type(u"甲公司"_s);
        QVERIFY(saveBy(e, e->BitBtn1, Qt::Key_S));
        QCOMPARE(host.rows.recordCount(), 2);
        const int row = host.rows.findRow({u"name"_s}, {u"甲公司"_s});
        QVERIFY(row >= 0);
        // The next number continues the customers' own series: KH0001 exists, so this one is
        // KH0002, and the supplier's WX0001 plays no part. The row in the opener's table also has
        // to carry the category name, which comes from another table than aa_company.
        QCOMPARE(host.rows.valueAt(row, u"tablecode"_s).toString(), u"KH0002"_s);
        QCOMPARE(host.rows.valueAt(row, u"by_customertype"_s).toString(), u"广告"_s);
        QCOMPARE(host.rows.valueAt(row, u"updateop"_s).toString(), u"王五"_s);
        // After 保存新增 the editor must have let go of the stored record. With CompanyId still set,
        // the next save could rewrite 甲公司 instead of inserting 乙公司. The name and pinyin are
        // emptied, while the category is kept and the discount stands at its default.
        QCOMPARE(e->OpenMode, 0);
        QCOMPARE(e->CompanyId, 0);
        QCOMPARE(e->Edit1->text(), QString());
        QCOMPARE(e->Edit2->text(), QString());
        QCOMPARE(e->Box_Goodstype->text(), u"广告"_s);
        QCOMPARE(e->Edit12->text(), u"1"_s);
        QCOMPARE(e->FDM_Edit1.recordCount(), 0);
        QCOMPARE(Focused(), e->Edit1);
        QCOMPARE(home->infos, QStringList{});

        // The guard is taken before the save because 保存退出 destroys the editor, and e may not be
        // used after that.
        QPointer<TFrm_AA_CustomerEdit1> alive(e);
        Type(u"乙公司"_s);
        QVERIFY(saveBy(e, e->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!alive);
        QCOMPARE(host.rows.recordCount(), 3);
        QCOMPARE(companies(), 4);
        QCOMPARE(DataScalar(u"select tablecode from aa_company where name='乙公司'"_s).toString(), u"KH0003"_s);
    }

    void editingACustomer()
    {
        Host host(CompanyRole::Customer);
        // openMode 1 edits the current row of the opener's table, so the row is chosen before the
        // editor is built.
        host.rows.moveTo(0);
        auto *e = openEditor<TFrm_AA_CustomerEdit1>(host, 1);
        QVERIFY(e);
        QCOMPARE(e->CompanyId, 1);
        QCOMPARE(e->Edit1->text(), u"甲"_s);
        QCOMPARE(e->Edit4->text(), u"111"_s);
        QCOMPARE(e->Edit12->text(), u"0.9"_s);
        // useprice counts from zero: the stored 2 is the third entry, 单价3.
        QCOMPARE(e->Box_Useprice->currentText(), u"单价3"_s);
        QCOMPARE(e->Box_Goodstype->text(), u"广告"_s);
        QVERIFY(e->LB_UpdateLog->isVisible());
        QCOMPARE(e->LB_UpdateLog->text(), u"张三最后更新于2024-03-05 10:00:00"_s);
        QCOMPARE(Focused(), e->Edit1);
        // The name has one character, so position 1 is the caret after its end. Typing then
        // extends the name instead of going in front of it.
        QCOMPARE(e->Edit1->cursorPosition(), 1);
        Screenshot(e, u"customer-editor"_s);

        // Tab to the phone box, type over it, save and close.
        for (int i = 0; i < 3; ++i)
            Press(Qt::Key_Tab);
        QCOMPARE(Focused(), e->Edit4);
        // Selecting the old number first makes the typed digits replace it. Otherwise the result
        // could be 111222 instead of 222.
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(u"222"_s);
        QPointer<TFrm_AA_CustomerEdit1> alive(e);
        QVERIFY(saveBy(e, e->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!alive);
        // An update rewrites the row in place: the grid stays at one row and the table at two
        // companies. A count of 2 or 3 here would mean that the save had inserted a copy.
        QCOMPARE(host.rows.recordCount(), 1);
        QCOMPARE(host.rows.valueAt(0, u"phone"_s).toString(), u"222"_s);
        QCOMPARE(host.rows.valueAt(0, u"updateop"_s).toString(), u"王五"_s);
        QCOMPARE(DataScalar(u"select phone from aa_company where companyid=1"_s).toString(), u"222"_s);
        QCOMPARE(companies(), 2);
    }

    // An opened record: 保存新增 with its code is a duplicate; an emptied code cannot update,
    // but inserts a copy under a new number, and the editor then stays in add mode.
    void refusalsOnAnOpenedRecord()
    {
        Host host(CompanyRole::Customer);
        host.rows.moveTo(0);
        auto *e = openEditor<TFrm_AA_CustomerEdit1>(host, 1);
        QVERIFY(e);
        // The editor still holds KH0001, the code of the opened record itself. 保存新增 would insert a
        // second record with it, so even the record's own code counts as taken.
        QVERIFY(saveBy(e, e->BitBtn1, Qt::Key_S));
        QCOMPARE(home->infos, QStringList{u"客户编号重复！"_s});
        QVERIFY(e->isVisible());
        QCOMPARE(Focused(), e->Edit1);
        QCOMPARE(e->Edit1->text(), u"甲"_s);

        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), e->Edit3);
        Press(Qt::Key_A, Qt::ControlModifier);
        // Typed over the selection, the space leaves a code of a single blank. It is refused just
        // as an empty code would be, and the second message is the proof.
        Press(Qt::Key_Space);   // blanks only
        QVERIFY(saveBy(e, e->BitBtn2, Qt::Key_A));
        QCOMPARE(home->infos.last(), u"客户编号不能为空！"_s);
        QCOMPARE(Focused(), e->Edit3);
        // Removes the blank so that the code box is truly empty. The next 保存新增 then numbers the
        // copy itself, and the message count stays at 2 because nothing was refused.
        Press(Qt::Key_Backspace);

        QVERIFY(saveBy(e, e->BitBtn1, Qt::Key_S));
        QCOMPARE(home->infos.size(), 2);
        QCOMPARE(companies(), 3);
        QCOMPARE(DataScalar(u"select name from aa_company where tablecode='KH0002'"_s).toString(), u"甲"_s);
        // The copy has turned the session from editing into adding. The saves below must not reach
        // customer 1 any more, which the name 甲 read back at the end confirms.
        QCOMPARE(e->OpenMode, 0);
        QCOMPARE(e->CompanyId, 0);

        // Blanks are no name.
        Type(u"  "_s);
        QVERIFY(saveBy(e, e->BitBtn2, Qt::Key_A));
        QCOMPARE(home->infos.last(), u"客户名称不能为空！"_s);
        Type(u"丙"_s);
        QPointer<TFrm_AA_CustomerEdit1> alive(e);
        QVERIFY(saveBy(e, e->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!alive);
        QCOMPARE(companies(), 4);
        QCOMPARE(DataScalar(u"select name from aa_company where companyid=1"_s).toString(), u"甲"_s);
        // Three customers: the opened one, its copy KH0002 and 丙. The table holds one more, the
        // supplier.
        QCOMPARE(host.rows.recordCount(), 3);
    }

    // The refusals told in the real box, closed by Enter or Esc while the operator stands in
    // another box: the box the text names takes the keys.
    void refusalsInTheRealBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void refusalsInTheRealBox()
    {
        QFETCH(int, key);
        // TestHome answers messages through a handler that records them in home->infos. Without
        // the handler the real message box opens, and how the focus returns after that box closes
        // is what is tested here.
        Prompts::handlers().info = nullptr;
        Host host(CompanyRole::Customer);
        host.rows.moveTo(0);
        auto *e = openEditor<TFrm_AA_CustomerEdit1>(host, 1);
        QVERIFY(e);
        QString shown;

        // An emptied name, saved from the code box.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit1));
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Delete);
        // The save starts from the code box, so finding the focus in the name box afterwards shows
        // that the refusal moved it there and not that it had merely stayed.
        e->Edit3->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit3));
        // Must be set up before the save: the message box is modal, and the key press does not
        // come back until something closes it.
        CloseNextBox(this, Qt::Key(key), &shown);
        QVERIFY(saveBy(e, e->BitBtn2, Qt::Key_A));
        QCOMPARE(shown, u"客户名称不能为空！"_s);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit1));
        QCOMPARE(QApplication::activeWindow(), e);
        Type(u"丁"_s);
        QCOMPARE(e->Edit1->text(), u"丁"_s);

        // An emptied code: the code box, its text selected, takes the typing.
        e->Edit3->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit3));
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Space);
        // The same check the other way round: the blank code is saved from the name box, and the
        // focus has to go to the code box.
        e->Edit1->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit1));
        CloseNextBox(this, Qt::Key(key), &shown);
        QVERIFY(saveBy(e, e->BitBtn2, Qt::Key_A));
        QCOMPARE(shown, u"客户编号不能为空！"_s);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit3));
        // Because the blank is selected, the typing replaces it. Were the caret just placed in the
        // box, the text would keep the blank beside KH0009 and the comparison would fail.
        Type(u"KH0009"_s);
        QCOMPARE(e->Edit3->text(), u"KH0009"_s);
        QCOMPARE(companies(), 2);
        e->close();
    }

    // An opened customer saved with the code of another record, from the code box: the save is
    // refused and the name box takes the keys, the real box closed by Enter or Esc, or the
    // message answered by the test.
    void aTakenCodeLeavesTheNameBox_data()
    {
        QTest::addColumn<int>("key");   // 0: the test's handler
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("handler") << 0;
    }
    void aTakenCodeLeavesTheNameBox()
    {
        QFETCH(int, key);
        // A key of 0 leaves the recording handler in place; the two other rows remove it and get
        // the real box. The outcome for the focus has to be the same in the three cases.
        if (key != 0)
            Prompts::handlers().info = nullptr;
        Host host(CompanyRole::Customer);
        host.rows.moveTo(0);
        auto *e = openEditor<TFrm_AA_CustomerEdit1>(host, 1);
        QVERIFY(e);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit1));
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), e->Edit3);
        // Reaching a line edit by Tab selects its text, so this replaces KH0001 without Ctrl+A.
        // WX0001 belongs to the supplier, which shows that a code has to be unique across both
        // roles and not just among customers.
        Type(u"WX0001"_s);
        QString shown;
        if (key != 0)
            CloseNextBox(this, Qt::Key(key), &shown);
        QVERIFY(saveBy(e, e->BitBtn2, Qt::Key_A));
        if (key != 0)
            QTRY_COMPARE(shown, RecordExistsText);
        else
            QCOMPARE(home->infos, QStringList{RecordExistsText});
        // Waits for the message box to go. The editor may itself be the active modal window, so
        // that case counts as done too.
        QTRY_VERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == e);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit1));
        QCOMPARE(QApplication::activeWindow(), e);
        // The caret after the name.
        QCOMPARE(e->Edit1->selectedText(), QString());
        QCOMPARE(e->Edit1->cursorPosition(), int(e->Edit1->text().size()));
        // The refused code stays in its box for correction, while the database keeps KH0001.
        QCOMPARE(e->Edit3->text(), u"WX0001"_s);
        QCOMPARE(DataScalar(u"select tablecode from aa_company where companyid=1"_s).toString(), u"KH0001"_s);
        e->close();
    }

    void rightsOfTheSaveButtons()
    {
        CurRole = OtherRoleText;
        // Both codes stand in one string, joined by a dash. With them the customer editor enables
        // BitBtn1 but not BitBtn2, and the supplier editor the reverse. The crossed result shows
        // that neither editor takes over the other's rights.
        CurRights = u"0100903-0101204"_s;
        Host customers(CompanyRole::Customer);
        auto *c = openEditor<TFrm_AA_CustomerEdit1>(customers, 0);
        QVERIFY(c);
        QVERIFY(c->BitBtn1->isEnabled());
        QVERIFY(!c->BitBtn2->isEnabled());
        c->close();
        Host suppliers(CompanyRole::Supplier);
        auto *s = openEditor<TFrm_AA_ProviderEdit1>(suppliers, 0);
        QVERIFY(s);
        QVERIFY(!s->BitBtn1->isEnabled());
        QVERIFY(s->BitBtn2->isEnabled());
        s->close();
    }

    void upperCaseAndPinyin()
    {
        // Just the letters a to z are raised. The ä stays as it is, where QString::toUpper would
        // have made it Ä.
        QCOMPARE(UpperCaseLatinLetters(u"abc公司xyz-ä"_s), u"ABC公司XYZ-ä"_s);
        Host host(CompanyRole::Customer);
        auto *e = openEditor<TFrm_AA_CustomerEdit1>(host, 0);
        QVERIFY(e);
        // Switched on after the editor was opened, so the setting has to be read while the
        // operator works and not once at construction.
        UpperCaseNames = true;
        Type(u"abc公司"_s);
        Press(Qt::Key_Return);
        QCOMPARE(e->Edit1->text(), u"ABC公司"_s);
        QCOMPARE(e->Edit2->text(), PinyinInitials(u"ABC公司"_s));
        // Without this the comparison before it would also pass if both sides were empty.
        QVERIFY(!e->Edit2->text().isEmpty());
        // Leaving the pinyin box empty fills it again; a typed code stays.
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Backspace);
        Press(Qt::Key_Return);
        QCOMPARE(e->Edit2->text(), PinyinInitials(u"ABC公司"_s));
        UpperCaseNames = false;
        // Enter from the pinyin box has led to Edit3, so two steps back reach the name, crossing
        // the pinyin box without emptying it.
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Focused(), e->Edit1);
        // Tabbing into the box selects the name; End drops the selection so that the typing is
        // added to it.
        Press(Qt::Key_End);
        Type(u"de"_s);
        Press(Qt::Key_Return);
        QCOMPARE(e->Edit1->text(), u"ABC公司de"_s);
        // The name has changed, but the pinyin was not empty, so it keeps the initials of the
        // former name. The lower-case de also shows that the switch is off again.
        QCOMPARE(e->Edit2->text(), PinyinInitials(u"ABC公司"_s));
        e->close();
    }

    void enterChain_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::addColumn<QStringList>("walk");
        // The eleven boxes both editors share. A customer adds the area, discount and price rule
        // before the remark, which makes 15 presses; a supplier goes straight to the remark, 12
        // presses.
        const QStringList top{u"Edit2"_s, u"Edit3"_s, u"Edit4"_s, u"Box_Goodstype"_s, u"Edit5"_s,
                              u"Edit6"_s, u"Edit7"_s, u"Edit8"_s, u"Edit9"_s, u"Edit10"_s, u"Edit11"_s};
        QTest::newRow("customer") << true << top + QStringList{u"Box_Carea"_s, u"Edit12"_s, u"Box_Useprice"_s, u"Memo1"_s};
        QTest::newRow("supplier") << false << top + QStringList{u"Memo1"_s};
    }

    void enterChain()
    {
        QFETCH(bool, customer);
        QFETCH(QStringList, walk);
        Host host(customer ? CompanyRole::Customer : CompanyRole::Supplier);
        // The two branches yield pointers to different classes, which a conditional expression
        // cannot unite by itself. Casting one to the base class lets the other convert.
        TCompanyEdit *e = customer ? static_cast<TCompanyEdit *>(openEditor<TFrm_AA_CustomerEdit1>(host, 0))
                                   : openEditor<TFrm_AA_ProviderEdit1>(host, 0);
        QVERIFY(e);
        QCOMPARE(Focused(), e->Edit1);
        QCOMPARE(focusWalk(int(walk.size())), walk);
        QCOMPARE(e->PageControl1->currentWidget(), e->TabSheet1);
        // The remark takes Enter as a line break.
        Type(u"a"_s);
        Press(Qt::Key_Return);
        Type(u"b"_s);
        QCOMPARE(Focused(), e->Memo1);
        QCOMPARE(e->Memo1->toPlainText(), u"a\nb"_s);
        e->close();
    }

    void categoryDropDown()
    {
        Host host(CompanyRole::Customer);
        auto *e = openEditor<TFrm_AA_CustomerEdit1>(host, 0);
        QVERIFY(e);
        QTreeWidget *tree = e->CategoryBox->TreeView1;
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), u"全部"_s);
        QCOMPARE(e->FDM_Treeview.recordCount(), 2);
        // Four presses lead from the name over Edit2, Edit3 and Edit4 to the category box, as in
        // the walk of enterChain.
        for (int i = 0; i < 4; ++i)
            Press(Qt::Key_Return);
        QCOMPARE(Focused(), e->Box_Goodstype);

        // Down drops the tree; the second row is "广告"; Enter picks it and moves on.
        Press(Qt::Key_Down);
        QVERIFY(e->Box_Goodstype->isDroppedDown());
        QCOMPARE(Focused(), tree);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        QCOMPARE(tree->currentItem()->text(0), u"广告"_s);
        Press(Qt::Key_Return);
        QVERIFY(!e->Box_Goodstype->isDroppedDown());
        QCOMPARE(e->Box_Goodstype->text(), u"广告"_s);
        QCOMPARE(e->Box_Goodstype->tag(), qint64(3));
        QCOMPARE(Focused(), e->Edit5);

        // The root clears the box.
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Focused(), e->Box_Goodstype);
        Press(Qt::Key_Down);
        QVERIFY(e->Box_Goodstype->isDroppedDown());
        // Home goes to the root wherever the selection stood when the tree dropped down. Picking
        // the root stores id 0 and an empty text, the state of a company without a category.
        Press(Qt::Key_Home);
        QCOMPARE(tree->currentItem()->text(0), u"全部"_s);
        Press(Qt::Key_Return);
        QCOMPARE(e->Box_Goodstype->text(), QString());
        QCOMPARE(e->Box_Goodstype->tag(), qint64(0));
        QCOMPARE(Focused(), e->Edit5);

        // 清空数据 clears and closes; 退出 only closes, the box focused.
        e->CategoryBox->SetCategory(4, u"喷绘"_s);
        e->Box_Goodstype->showPopup();
        e->CategoryBox->SpBtClose->click();
        QVERIFY(!e->Box_Goodstype->isDroppedDown());
        QCOMPARE(e->Box_Goodstype->text(), u"喷绘"_s);
        QCOMPARE(Focused(), e->Box_Goodstype);
        e->Box_Goodstype->showPopup();
        e->CategoryBox->SpBtClear->click();
        QVERIFY(!e->Box_Goodstype->isDroppedDown());
        QCOMPARE(e->Box_Goodstype->tag(), qint64(0));
        QCOMPARE(Focused(), e->Box_Goodstype);

        // Saved with the category picked.
        Press(Qt::Key_Down);
        Press(Qt::Key_End);
        Press(Qt::Key_Right);   // opens "广告"
        Press(Qt::Key_Down);
        QCOMPARE(tree->currentItem()->text(0), u"喷绘"_s);
        Press(Qt::Key_Return);
        e->Edit1->setFocus();
        Type(u"丁"_s);
        QVERIFY(saveBy(e, e->BitBtn1, Qt::Key_S));
        QCOMPARE(DataScalar(u"select customertypeid from aa_company where name='丁'"_s).toInt(), 4);
        e->close();
    }

    void areaDropDown()
    {
        Host host(CompanyRole::Customer);
        auto *e = openEditor<TFrm_AA_CustomerEdit1>(host, 0);
        QVERIFY(e);
        // Twelve presses: the eleven shared boxes after the name, then the area box.
        for (int i = 0; i < 12; ++i)
            Press(Qt::Key_Return);
        QCOMPARE(Focused(), e->Box_Carea);
        Press(Qt::Key_Down);
        QVERIFY(e->Box_Carea->isDroppedDown());
        // The areas load in the background after the drop-down opens, so the row count is read
        // once loading has ended.
        QTRY_VERIFY(!e->Frm_OneQuery->isLoading());
        QCOMPARE(e->Frm_OneQuery->FDM_Pop.recordCount(), 2);
        QTRY_COMPARE(Focused(), e->Frm_OneQuery->Edit1);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!e->Box_Carea->isDroppedDown());
        QCOMPARE(e->Box_Carea->text(), u"华南"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), e->Edit12);
        e->Edit1->setFocus();
        Type(u"戊"_s);
        QVERIFY(saveBy(e, e->BitBtn1, Qt::Key_S));
        // The area is stored by its name in carea_name. A category, by contrast, is stored by its
        // id.
        QCOMPARE(DataScalar(u"select carea_name from aa_company where name='戊'"_s).toString(), u"华南"_s);
        e->close();
    }

    // The shipped column sets caption every label; an operator's own set renames and hides.
    void labelCaptions()
    {
        Host customers(CompanyRole::Customer);
        auto *c = openEditor<TFrm_AA_CustomerEdit1>(customers, 0);
        QVERIFY(c);
        QCOMPARE(blankLabels(c), QStringList{});
        QCOMPARE(labelOf(c->Edit12), u"折扣："_s);
        c->close();
        Host suppliers(CompanyRole::Supplier);
        auto *s = openEditor<TFrm_AA_ProviderEdit1>(suppliers, 0);
        QVERIFY(s);
        QCOMPARE(blankLabels(s), QStringList{});
        QCOMPARE(labelOf(s->Edit1), u"外协名称："_s);
        QCOMPARE(labelOf(s->CheckBox2), u"客户标志："_s);
        s->close();

        // A set of the staff member's own takes the place of the shipped one. For the name column
        // the m_colcaption value 客户全称 wins over d_colcaption 客户名称, and the editor adds the colon.
        // The phone column has m_showflag 0, so its label loses the caption.
        CurStaffId = 7;
        ExecData({u"insert into aa_stafflvcfg(staffid,gridname,s_truecolname,d_colcaption,m_colcaption,"
                "m_colno,m_showflag) values (7,'客户目录主项','name','客户名称','客户全称',0,1),"
                "(7,'客户目录主项','phone','联系电话','联系电话',1,0),"
                "(7,'客户目录主项','tablecode','客户编号','客户编号',2,1)"_s});
        auto *own = openEditor<TFrm_AA_CustomerEdit1>(customers, 0);
        QVERIFY(own);
        QCOMPARE(labelOf(own->Edit1), u"客户全称："_s);
        QCOMPARE(labelOf(own->Edit3), u"客户编号："_s);
        QCOMPARE(labelOf(own->Edit4), QString());
        own->close();
    }

    void theSupplierEditor()
    {
        Host host(CompanyRole::Supplier);
        auto *e = openEditor<TFrm_AA_ProviderEdit1>(host, 0, 1, u"印刷"_s);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), u"外协资料"_s);
        QVERIFY(!e->Box_Carea && !e->Edit12 && !e->Box_Useprice);
        // The null members alone would not rule out a box that was built and left in the window,
        // so the widget tree is searched by name as well.
        QVERIFY(!e->findChild<QWidget *>(u"Box_Carea"_s));
        QVERIFY(!e->findChild<QWidget *>(u"Edit12"_s));
        QCOMPARE(e->Edit3->placeholderText(), u"外协编号为空，保存新增时系统自动编号"_s);
        QCOMPARE(e->CategoryBox->TreeView1->topLevelItem(0)->child(0)->text(0), u"印刷"_s);
        Type(u"丙"_s);
        Screenshot(e, u"supplier-editor"_s);
        // Walk to the second check box ("客户标志") and tick it.
        while (Focused() != e->CheckBox2)
            Press(Qt::Key_Tab);
        Press(Qt::Key_Space);
        QVERIFY(saveBy(e, e->BitBtn1, Qt::Key_S));
        QCOMPARE(home->infos, QStringList{});
        // One query text for several columns; the column name goes in for %1.
        const QString sql = u"select %1 from aa_company where name='丙'"_s;
        QCOMPARE(DataScalar(sql.arg(u"tablecode"_s)).toString(), u"WX0002"_s);
        QCOMPARE(DataScalar(sql.arg(u"providerflag"_s)).toInt(), 1);
        // Ticking the second box makes the new supplier a customer too, so both flags are 1. The
        // code still comes from the supplier series, WX0002, and disc is stored as 1 although this
        // editor has no box for it.
        QCOMPARE(DataScalar(sql.arg(u"customerflag"_s)).toInt(), 1);
        QCOMPARE(DataScalar(sql.arg(u"providertypeid"_s)).toInt(), 1);
        QCOMPARE(DataScalar(sql.arg(u"disc"_s)).toDouble(), 1.0);
        QCOMPARE(host.rows.recordCount(), 2);
        QCOMPARE(Focused(), e->Edit1);
        // The tick must not carry over to the next record. Esc then closes the editor without a
        // question, since nothing has been typed since the save.
        QVERIFY(!e->CheckBox2->isChecked());
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(e);
    }

    // Esc over typed work asks first: the default answer (否) keeps the editor, what was typed
    // and the focus; 是 closes it with nothing stored. An editor as it was filled (opened,
    // new, or ready for the next record after 保存新增) closes at once.
    void escAsksForTypedWork_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("openMode");
        QTest::addColumn<QString>("work");   // "": none, "name": a name typed, "saved": typed and 保存新增
        QTest::addColumn<bool>("answer");
        // Seven rows for each role, 14 in total: three in which Esc closes at once, and a typed
        // name in a new and in an opened record, each with both answers.
        for (int role : {int(CompanyRole::Customer), int(CompanyRole::Supplier)}) {
            const char *r = role == int(CompanyRole::Customer) ? "customer" : "supplier";
            QTest::addRow("%s, new, untouched", r) << role << 0 << QString() << true;
            QTest::addRow("%s, opened, untouched", r) << role << 1 << QString() << true;
            QTest::addRow("%s, saved and stayed", r) << role << 0 << u"saved"_s << true;
            for (bool answer : {false, true}) {
                const char *a = answer ? "是" : "否";
                QTest::addRow("%s, new, name typed, %s", r, a) << role << 0 << u"name"_s << answer;
                QTest::addRow("%s, opened, name typed, %s", r, a) << role << 1 << u"name"_s << answer;
            }
        }
    }
    void escAsksForTypedWork()
    {
        QFETCH(int, role);
        QFETCH(int, openMode);
        QFETCH(QString, work);
        QFETCH(bool, answer);
        const auto companyRole = CompanyRole(role);
        Host host(companyRole);
        host.rows.moveTo(0);
        TCompanyEdit *e = nullptr;
        if (companyRole == CompanyRole::Customer)
            e = openEditor<TFrm_AA_CustomerEdit1>(host, openMode);
        else
            e = openEditor<TFrm_AA_ProviderEdit1>(host, openMode);
        QVERIFY(e);
        QPointer<TCompanyEdit> alive(e);
        QCOMPARE(Focused(), e->Edit1);
        // Empty for a new record and 甲 for the opened customer. It is kept so that the check after
        // a refused discard can expect the old name followed by 丁.
        const QString name = e->Edit1->text();
        if (!work.isEmpty())
            Type(u"丁"_s);
        if (work == u"saved"_s) {
            QVERIFY(saveBy(e, e->BitBtn1, Qt::Key_S));
            QCOMPARE(e->Edit1->text(), QString());
        }
        // Counted after the optional save, so the comparison at the end covers just what Esc may
        // have stored.
        const int stored = companies();
        const bool typed = work == u"name"_s;
        QCOMPARE(e->HoldsUnsavedWork(), typed);

        // The answer is set for the untouched rows as well, but there the list of questions has to
        // stay empty.
        home->answers = {answer};
        Press(Qt::Key_Escape);
        QCOMPARE(home->questions, typed ? QStringList{DiscardUnsavedText} : QStringList());
        QCOMPARE(home->questionDefaults, NoByDefault(home->questions.size()));
        if (typed && !answer) {
            QVERIFY(e->isVisible());
            QCOMPARE(Focused(), e->Edit1);
            QCOMPARE(e->Edit1->text(), name + u"丁"_s);
            // 取消退出 asks the same; 是 lets it go.
            home->answers = {true};
            QVERIFY(PressMnemonic(e->BitBtn3, Qt::Key_C));
            QCOMPARE(home->questions.size(), 2);
        }
        QTRY_VERIFY(!alive);
        QCOMPARE(companies(), stored);
        QCOMPARE(DataScalar(u"select count(*) from aa_company where name like '%丁'"_s).toInt(),
                 work == u"saved"_s ? 1 : 0);
    }

    // The picker's add button opens the editor on the picker's own list; the new customer
    // shows in it.
    void addedFromTheTwoColumnPicker()
    {
        // The picker opens the customer editor through this registration. Cleanup takes it back by
        // registering an empty opener.
        RegisterEditorOpener(EditorKind::Customer, OpenCustomerEditor);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *frame = new TFrm_AA_TwoQuery(&window);
        layout->addWidget(frame);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        PrepareTwoQuery(frame, 0, nullptr, nullptr, nullptr, QString(), nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, u"aa_company"_s, u"companyid"_s, u"*"_s, QString(),
                        u"customerflag=1"_s);
        QTRY_VERIFY(!frame->isLoading());
        QCOMPARE(frame->FDM_Pop.recordCount(), 1);
        bool seen = false;
        // Set up before the click, because the click does not return while the modal editor is
        // open. For the same reason the lambda may write to the local variable seen.
        OnModal<TFrm_AA_CustomerEdit1>(this, [&seen](TFrm_AA_CustomerEdit1 *e) {
            seen = e->OpenMode == 0 && e->Box_Goodstype->text().isEmpty();
            Type(u"新客户"_s);
            PressMnemonic(e->BitBtn2, Qt::Key_A);
        });
        frame->SpBtAdd->click();
        QVERIFY(seen);
        // One customer was listed before; the supplier is kept out by the customerflag condition.
        // The second row is the new one, already carrying the number KH0002 it was given while
        // saving.
        QCOMPARE(frame->FDM_Pop.recordCount(), 2);
        const int row = frame->FDM_Pop.findRow({u"name"_s}, {u"新客户"_s});
        QVERIFY(row >= 0);
        QCOMPARE(frame->FDM_Pop.valueAt(row, u"tablecode"_s).toString(), u"KH0002"_s);
        QCOMPARE(home->infos, QStringList{});
    }
};

QTEST_MAIN(TestCompanyEditors)
#include "tst_companyeditors.moc"
