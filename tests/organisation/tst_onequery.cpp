// The one-column picker on dictionary rows: what a search lists, box and cell picks driven by
// the keyboard, clearing, and adding an entry through the item editors.
#include "organisation/AA_BaseEdit1.h"
#include "organisation/AA_OneQuery.h"
#include "organisation/Clt_DepartmentEdit1.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridDelegates.h"
#include "platform/grid/GridView.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"

#include "KeyboardKit.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Materials 1-6 (3 stopped, 4 with a quote), receipt items 1 and 3, payment item 2.
void makeFixture()
{
    // Each maxkey equals the highest seeded id; aa_department has 0 because no department is
    // inserted here. The items share one table and are told apart by typeflag, which is why
    // receipt and payment ids interleave.
    ExecData({u"insert into aa_texture(textureid,name,namecode,useflag) values"
              " (1,'铜版纸','TBZ',0),(2,'哑粉纸','YFZ',0),(3,'停用纸','TYZ',1),"
              " (4,'O''Neil卡','ONK',0),(5,'PP背胶','PPBJ',0),(6,'灯片','DP',0)"_s,
              u"insert into aa_chargeitem(chargeitemid,name,namecode,typeflag,useflag) values"
              " (1,'货款','HK',0,0),(2,'运费','YF',1,0),(3,'定金','DJ',0,0)"_s,
              u"insert into xt_tablekey (tablename,maxkey) values ('aa_texture',6),('aa_chargeitem',3),"
              " ('aa_department',0)"_s});
}

// Collects the keys in row order, so a comparison with an expected list checks the order as well
// as the contents.
QList<int> keys(const MemTable &t, const QString &key)
{
    QList<int> out;
    for (int r = 0; r < t.recordCount(); ++r)
        out << t.valueAt(r, key).toInt();
    return out;
}

// A window with a material box whose drop-down is the picker.
struct BoxHost {
    // Held by value, with the widgets below as its children, so they all go when the BoxHost does.
    QWidget window;
    TDropDownBox *box;
    QLineEdit *after;
    QWidget *panel;
    TFrm_AA_OneQuery *frame;
    QString from, key, extra;
    bool active = false;

    // Builds the box, a second focusable field and the hidden panel that holds the picker, then
    // shows the window. The signal handler captures this, so a BoxHost has to stay where it was
    // created.
    BoxHost(const QString &fromText, const QString &keyField, const QString &extraWhere = {})
        : from(fromText), key(keyField), extra(extraWhere)
    {
        auto *layout = new QVBoxLayout(&window);
        box = new TDropDownBox(&window);
        box->setObjectName(u"cbbTexture"_s);
        after = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(after);
        panel = new QWidget(&window);
        panel->resize(300, 260);
        panel->hide();
        auto *inner = new QVBoxLayout(panel);
        inner->setContentsMargins(0, 0, 0, 0);
        frame = new TFrm_AA_OneQuery(panel);
        inner->addWidget(frame);
        box->setPopupControl(panel);
        // Runs at each opening, so the picker is set up anew from the current box. Mode 0 is the
        // box case: table, views and field stay empty and the box is passed instead.
        QObject::connect(box, &TDropDownBox::initPopup, box, [this] {
            PrepareOneQuery(frame, 0, nullptr, nullptr, nullptr, QString(), panel, box, from, key,
                            u"*"_s, QString(), extra);
        });
        window.show();
        window.activateWindow();
        // The result is kept and not checked here, because QVERIFY returns from the function it
        // stands in and would not stop the test from inside a constructor. open() turns a false
        // into a failure the test can see.
        active = QTest::qWaitForWindowActive(&window);
    }
    // Keys reach the box only in an active window.
    bool open()
    {
        if (!active)
            return false;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
        // The list loads in the background, so the box being down is not enough; the rows may be
        // read only once loading has ended.
        return QTest::qWaitFor([this] { return box->isDroppedDown() && !frame->isLoading(); }, TestWaitMs);
    }
    QList<int> shownKeys() const { return keys(frame->FDM_Pop, key); }
};

} // namespace

class TestOneQuery : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row. The workers are waited for
    // first, so that no load still running meets the globals while they change or reaches into the
    // next test.
    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(10000));
        CurRole.clear();
        CurRights.clear();
        PageSize = 30;
    }

    void whatASearchLists_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<int>>("shown");
        // Material 3 is missing because its useflag is 1.
        QTest::newRow("all in use") << "aa_texture" << "" << "" << QList<int>{1, 2, 4, 5, 6};
        // Three names contain 纸, but 停用纸 is stopped, which leaves 1 and 2.
        QTest::newRow("name anywhere") << "aa_texture" << "" << "纸" << QList<int>{1, 2};
        // "bj" is found inside PPBJ, so the code is searched at any position and without regard to
        // letter case.
        QTest::newRow("initials anywhere") << "aa_texture" << "" << "bj" << QList<int>{5};
        QTest::newRow("stopped never") << "aa_texture" << "" << "停用" << QList<int>{};
        QTest::newRow("a quote") << "aa_texture" << "" << "o'n" << QList<int>{4};
        // The extra condition begins with a blank, as do the others of its kind here, and narrows
        // the shared item table to one type.
        QTest::newRow("receipt items") << "aa_chargeitem" << " typeflag=0" << "" << QList<int>{1, 3};
        QTest::newRow("payment items") << "aa_chargeitem" << " typeflag=1" << "" << QList<int>{2};
    }

    void whatASearchLists()
    {
        QFETCH(QString, from);
        QFETCH(QString, extra);
        QFETCH(QString, word);
        QFETCH(QList<int>, shown);
        TestHome home;
        makeFixture();
        // Drops the "aa_" prefix and adds "id": aa_texture becomes textureid.
        const QString key = from.mid(3) + u"id"_s;
        MemTable rows;
        // Calls the page loader directly, without a frame, so the rows are there when it returns
        // and no waiting is needed.
        QVERIFY(LoadOneQueryPage(&rows, {from, key, u"*"_s, extra},
                                 TwoQuerySearchWhere(TwoQueryKind::Other, word)).ok);
        QCOMPARE(keys(rows, key), shown);
    }

    void onlyTheFirstPageByKey()
    {
        TestHome home;
        makeFixture();
        // Five materials are in use, and a page size of 2 must cut them to the two lowest keys.
        // cleanup() sets the size back to 30.
        PageSize = 2;
        MemTable rows;
        QVERIFY(LoadOneQueryPage(&rows, {u"aa_texture"_s, u"textureid"_s, u"*"_s, QString()}, u" 1=1"_s).ok);
        QCOMPARE(keys(rows, u"textureid"_s), (QList<int>{1, 2}));
    }

    void frameAsBuilt()
    {
        TestHome home;
        TFrm_AA_OneQuery frame;
        QCOMPARE(frame.PickedKey, qint64(0));
        QCOMPARE(frame.cxGDBTV_Q->shownFields(), (QStringList{u"name"_s, u"namecode"_s}));
        QCOMPARE(frame.cxGDBTV_Q->columnWidth(u"name"_s), 165);
        QCOMPARE(frame.cxGDBTV_Q->columnWidth(u"namecode"_s), 90);
        QCOMPARE(frame.cxGDBTV_Q->toolTip(), u"双击选择数据......"_s);
        QCOMPARE(frame.Edit1->placeholderText(), u"请输入查询内容"_s);
        // Finds the widgets by object name, so renaming one of them breaks this check even if the
        // frame still works.
        for (const char *name : {"SpBtSearch", "SpBtClear", "SpBtAdd", "SpBtClose", "AID_PopData"})
            QVERIFY(frame.findChild<QWidget *>(QLatin1String(name)));
    }

    // F4, a typed word, Enter, Down and Ctrl+Enter: the name in the box, the key in its tag.
    void boxPickByTheKeyboard()
    {
        TestHome home;
        makeFixture();
        BoxHost h(u"aa_texture"_s, u"textureid"_s);
        QVERIFY(h.open());
        QCOMPARE(h.shownKeys(), (QList<int>{1, 2, 4, 5, 6}));
        // Focus reaches the search field only after the drop-down has opened, so this waits; keys
        // typed earlier would go elsewhere.
        QTRY_COMPARE(Focused(), h.frame->Edit1);
        // The letter is in none of the names but in the codes TBZ and YFZ. TYZ has it too, but
        // belongs to the stopped material.
        Type(u"z"_s);
        Press(Qt::Key_Return);
        QTRY_VERIFY(!h.frame->isLoading());
        QCOMPARE(h.shownKeys(), (QList<int>{1, 2}));
        QCOMPARE(h.frame->FDM_Pop.currentRow(), 0);
        // Down moves the cursor of the list while the focus stays in the search field, so typing
        // can go on afterwards.
        Press(Qt::Key_Down);
        QCOMPARE(h.frame->FDM_Pop.currentRow(), 1);
        QCOMPARE(Focused(), h.frame->Edit1);   // the key was swallowed
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(h.box->text(), u"哑粉纸"_s);
        // Row 1 of the filtered list is material 2; the box shows its name and keeps its key in
        // the tag.
        QCOMPARE(h.box->tag(), qint64(2));
        QVERIFY(!h.box->isDroppedDown());
        QCOMPARE(Focused(), static_cast<QWidget *>(h.box));
        QCOMPARE(h.box->cursorPosition(), int(h.box->text().size()));

        // The next opening reads the key back from the box; Enter in the grid picks too.
        h.box->setTag(5);
        // The tag was changed to 5 after material 2 had been picked, so a PickedKey of 5 can only
        // come from the box and not from the last pick.
        QVERIFY(h.open());
        QCOMPARE(h.frame->PickedKey, qint64(5));
        QCOMPARE(h.frame->Edit1->text(), QString());
        h.frame->cxGDBTV_Q->treeView()->setFocus();
        // Grid focus and table cursor are both put on row 2. The list is complete again, 1, 2, 4,
        // 5, 6, so that row is material 4.
        h.frame->cxGDBTV_Q->setFocusedSourceRow(2);
        h.frame->FDM_Pop.moveTo(2);
        Press(Qt::Key_Return);
        QCOMPARE(h.box->text(), u"O'Neil卡"_s);
        QCOMPARE(h.box->tag(), qint64(4));
    }

    // First a pick from an empty list, which must change nothing, then the two ways of clearing: a
    // double click empties the search field, the clear button empties the box.
    void emptyListPickAndClear()
    {
        TestHome home;
        makeFixture();
        BoxHost h(u"aa_texture"_s, u"textureid"_s);
        h.box->setText(u"铜版纸"_s);
        h.box->setTag(1);
        QVERIFY(h.open());
        QTRY_COMPARE(Focused(), h.frame->Edit1);
        Type(u"没有"_s);
        Press(Qt::Key_Return);
        QTRY_VERIFY(!h.frame->isLoading());
        QCOMPARE(h.frame->FDM_Pop.recordCount(), 0);
        // With no row to pick, text and tag stay as they were and the drop-down stays open for
        // another search.
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(h.box->text(), u"铜版纸"_s);
        QCOMPARE(h.box->tag(), qint64(1));
        QVERIFY(h.box->isDroppedDown());

        QTest::mouseDClick(h.frame->Edit1, Qt::LeftButton);
        QCOMPARE(h.frame->Edit1->text(), QString());
        // Clearing also closes the drop-down and sets the tag to 0, which the next opening reads
        // back as "nothing picked".
        h.frame->SpBtClear->click();
        QCOMPARE(h.box->text(), QString());
        QCOMPARE(h.box->tag(), qint64(0));
        QVERIFY(!h.box->isDroppedDown());
        QVERIFY(h.open());
        QCOMPARE(h.frame->PickedKey, qint64(0));
    }

    // The material and craft cells of a line: the name only, the row left unposted, then the
    // next column's editor or, after the last column, the next row.
    void cellPickWritesTheNameOnly()
    {
        TestHome home;
        makeFixture();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *grid = new GridView(&window);
        layout->addWidget(grid);
        auto *panel = new QWidget(&window);
        panel->resize(300, 260);
        panel->hide();
        auto *inner = new QVBoxLayout(panel);
        inner->setContentsMargins(0, 0, 0, 0);
        auto *frame = new TFrm_AA_OneQuery(panel);
        inner->addWidget(frame);

        MemTable line;
        // The two key fields are there to prove that the pick leaves them alone; they are not
        // shown in the grid.
        line.addField(u"saledetailid"_s, MemFieldType::Integer);
        line.addField(u"goodsid"_s, MemFieldType::Integer);
        line.addField(u"texture_name"_s, MemFieldType::Text);
        line.addField(u"craftwork_name"_s, MemFieldType::Text);
        line.open();
        grid->setTable(&line);
        QList<GridColumn> columns;
        for (const char *f : {"texture_name", "craftwork_name"}) {
            GridColumn c;
            c.field = QLatin1String(f);
            c.caption = c.field;
            c.kind = GridEditorKind::Popup;
            // Both columns share one panel and one picker, so the field to write is handed over at
            // each opening through r.field.
            c.popupPanel = panel;
            c.onPopup = [&](const GridPopupRequest &r) {
                // Mode 1 is the cell case: the line table, the grid and the field are given, and
                // the box is null.
                PrepareOneQuery(frame, 1, &line, r.view, r.view, r.field, panel, nullptr,
                                u"aa_texture"_s, u"textureid"_s, u"*"_s, QString(), QString());
            };
            columns << c;
        }
        grid->setColumns(columns);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // An empty line table: the pick appends the line.
        PrepareOneQuery(frame, 1, &line, grid, grid, u"texture_name"_s, panel, nullptr,
                        u"aa_texture"_s, u"textureid"_s, u"*"_s, QString(), QString());
        QTRY_VERIFY(!frame->isLoading());
        // Called directly after loading, so the cursor is on the first row and 铜版纸 is picked.
        frame->PickOneQueryRow();
        QCOMPARE(line.state(), MemTable::State::Insert);   // not posted by the pick
        QCOMPARE(line.asString(u"texture_name"_s), u"铜版纸"_s);
        QVERIFY(line.post());
        QCOMPARE(line.recordCount(), 1);

        // An existing line: from the cell by F4, the word and Enter, then Ctrl+Enter.
        line.append();
        line.setValue(u"saledetailid"_s, 7);
        line.setValue(u"goodsid"_s, 70);
        line.setValue(u"texture_name"_s, u"旧"_s);
        QVERIFY(line.post());
        QVERIFY(grid->editCell(1, u"texture_name"_s));
        // The cell editor exists only while the cell is being edited, so it can be looked up only
        // after editCell().
        auto *cell = window.findChild<GridPopupEdit *>();
        QVERIFY(cell);
        QTest::keyClick(cell->lineEdit(), Qt::Key_F4);
        QVERIFY(grid->isPopupOpen());
        QTRY_VERIFY(!frame->isLoading());
        QTRY_COMPARE(Focused(), frame->Edit1);
        // Matches PP背胶 alone, so Ctrl+Enter picks it without moving the cursor.
        Type(u"PP"_s);
        Press(Qt::Key_Return);
        QTRY_VERIFY(!frame->isLoading());
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(line.currentRow(), 1);
        QVERIFY(line.isEditing());                        // not posted here
        QCOMPARE(line.asString(u"texture_name"_s), u"PP背胶"_s);
        QCOMPARE(line.asInt(u"saledetailid"_s), 7);       // the keys as they were
        QCOMPARE(line.asInt(u"goodsid"_s), 70);
        QVERIFY(!grid->isPopupOpen());
        // The next cell's editor appears with a delay; indexWidget() gives null until then.
        QTRY_VERIFY(grid->treeView()->indexWidget(grid->treeView()->currentIndex()));
        QCOMPARE(grid->treeView()->currentIndex().column(), grid->treeView()->model()->index(0, 0).column() + 1);
        QVERIFY(line.post());

        // After the last column the grid goes to the next row.
        grid->setFocusedSourceRow(0);
        line.moveTo(0);
        PrepareOneQuery(frame, 1, &line, grid, grid, u"craftwork_name"_s, panel, nullptr,
                        u"aa_texture"_s, u"textureid"_s, u"*"_s, QString(), QString());
        QTRY_VERIFY(!frame->isLoading());
        frame->PickOneQueryRow();
        // The picker is loaded with materials here as well, so a material name lands in the craft
        // column: the field decides where the name goes, not the source table.
        QCOMPARE(line.valueAt(0, u"craftwork_name"_s).toString(), u"铜版纸"_s);
        QCOMPARE(grid->focusedSourceRow(), 1);
        // Ends any edit the pick left open, before the table is taken from the grid.
        line.cancel();
        // line was declared after window and is destroyed before it, so the grid must let go of
        // the table while it still exists.
        grid->setTable(nullptr);
    }

    void addWithoutTheRightIsRefused_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("shown");
        QTest::newRow("dictionary") << "aa_texture"
            << u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->系统字典中添加【新增】权限！"_s;
        QTest::newRow("department") << "aa_department"
            << u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->部门目录中添加【新增】权限！"_s;
    }

    void addWithoutTheRightIsRefused()
    {
        QFETCH(QString, from);
        QFETCH(QString, shown);
        TestHome home;
        CurRole = OtherRoleText;
        // Neither 0100103 nor 0100303 is in this list, the rights under which the next test is
        // allowed to add an item or a department.
        CurRights = u"0100102-0100302"_s;
        TFrm_AA_OneQuery frame;
        // Set by hand because the frame is never prepared; the source table alone decides which
        // right is asked for and which directory the message names.
        frame.FromText = from;
        frame.SpBtAdd->click();
        // The whole message is compared, line breaks included, and as a list of one, so a second
        // message would fail too.
        QCOMPARE(home.infos, QStringList{shown});
    }

    // The item editor over the picker's own list: the saved entry shows at once, a payment
    // item with type flag 1.
    void addedEntryShowsInTheList_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("title");
        QTest::newRow("payment item") << "aa_chargeitem" << " typeflag=1" << "0100103" << "项目";
        QTest::newRow("department") << "aa_department" << "" << "0100303" << "部门资料";
    }

    void addedEntryShowsInTheList()
    {
        QFETCH(QString, from);
        QFETCH(QString, extra);
        QFETCH(QString, right);
        QFETCH(QString, title);
        TestHome home;
        makeFixture();
        CurRole = OtherRoleText;
        CurRights = right + u"-0100104-0100304"_s;
        const QString key = from.mid(3) + u"id"_s;
        BoxHost h(from, key, extra);
        QVERIFY(h.open());
        const int before = h.frame->FDM_Pop.recordCount();
        QString seenTitle;
        // Has to be set up before the click, which returns only when the editor is closed. The
        // handler then types into whatever has the focus, so the editor must open on its name
        // field, and Alt+A saves.
        OnModal<QDialog>(this, [&seenTitle](QDialog *editor) {
            seenTitle = editor->windowTitle();
            Type(u"邮费"_s);
            Press(Qt::Key_A, Qt::AltModifier);
        });
        h.frame->SpBtAdd->click();
        QCOMPARE(seenTitle, title);
        QCOMPARE(home.infos, QStringList{});
        QCOMPARE(h.frame->FDM_Pop.recordCount(), before + 1);
        // Rows count from 0, so the former row count is the index of the added row: it stands at
        // the end of the list.
        QCOMPARE(h.frame->FDM_Pop.valueAt(before, u"name"_s).toString(), u"邮费"_s);
        // The list alone could show an entry that was never stored, so the database is asked too.
        // For the payment item the type flag must be 1, as in the picker's extra condition.
        if (from == u"aa_chargeitem")
            QCOMPARE(DataScalar(u"select typeflag from aa_chargeitem where name='邮费'"_s).toInt(), 1);
        else
            QCOMPARE(DataScalar(u"select count(*) from aa_department where name='邮费'"_s).toInt(), 1);
    }
};

// The frames and dialogs are widgets and need the full application object, unlike the tests that
// run without a window.
QTEST_MAIN(TestOneQuery)
#include "tst_onequery.moc"
