// The category tree manager and its editor, driven by the keyboard as an operator does: the
// rights refusals of each table, the main window's command, picking in pick mode, adding,
// editing and deleting in manage mode, the editor's Enter chain and its close question.
#include "organisation/Clt_TreeEdit1.h"
#include "organisation/Clt_TreeList.h"
#include "organisation/OrganisationOpeners.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include "KeyboardKit.h"
#include "TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

void SetOperator(bool admin, const QString &rights = QString())
{
    CurRole = admin ? AdminRoleText : OtherRoleText;
    CurRights = rights;
}

// The tree as text: "name[child,child]" in order, top-level nodes joined by "|".
QString Dump(const QTreeWidgetItem *item)
{
    QString s = item->text(0);
    if (item->childCount() > 0) {
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << Dump(item->child(i));
        s += u"["_s + children.join(u","_s) + u"]"_s;
    }
    return s;
}

QString Dump(const QTreeWidget *tree)
{
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << Dump(tree->topLevelItem(i));
    return top.join(u"|"_s);
}

QString Name(int id)
{
    return DataScalar(u"select name from aa_goodstype where goodstypeid=%1"_s.arg(id)).toString();
}

} // namespace

class TestCategoryWindows : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    TFrm_Clt_TreeList *list = nullptr;

    // The manager, shown without a modal loop so that the test drives it; freed by cleanup.
    void openList(int pickMode, const QString &table = u"aa_goodstype"_s,
                  const QString &key = u"goodstypeid"_s)
    {
        list = new TFrm_Clt_TreeList;
        list->PickMode = pickMode;
        list->TableName = table;
        list->KeyFieldName = key;
        list->setWindowTitle(u"产品分类"_s);
        list->show();
        QVERIFY(QTest::qWaitForWindowActive(list));
        QTRY_VERIFY(Idle(list));
    }

    // Selects the node reached by Home and `downs` presses of Down, as the operator does.
    void walk(int downs)
    {
        QVERIFY(QTest::qWaitForWindowActive(list));
        list->TreeView1->setFocus();
        // End first: Home alone selects nothing when the first node is current already.
        Press(Qt::Key_End);
        Press(Qt::Key_Home);
        for (int i = 0; i < downs; ++i)
            Press(Qt::Key_Down);
    }

    TFrm_Clt_TreeEdit1 *openEditor(int nodeMode, int parentId = -1)
    {
        auto *editor = new TFrm_Clt_TreeEdit1;
        editor->NodeMode = nodeMode;
        editor->ParentId = parentId;
        editor->TableName = u"aa_goodstype"_s;
        editor->KeyFieldName = u"goodstypeid"_s;
        return ShowAndSettle(editor);
    }

private slots:
    void init()
    {
        home = new TestHome;
        SetOperator(true);
        // 纸品 (01) with 铜版纸 (0101) under it, and 布 (02).
        ExecData({u"insert into aa_goodstype (goodstypeid,name,namecode,parentid,levelcode,tablecode) values"
                  " (1,'纸品','ZP',-1,'01','01'),(2,'铜版纸','TBZ',1,'0101','0101'),(3,'布','B',-1,'02','02')"_s,
                  u"insert into xt_tablekey (tablename,maxkey) values ('aa_goodstype',3)"_s});
    }

    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(5000));
        delete list;
        list = nullptr;
        delete home;
        home = nullptr;
        SetOperator(false);
    }

    void refusalsNameTheTablesModule_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("module");
        QTest::newRow("products") << "aa_goodstype" << "goodstypeid" << "产品分类";
        QTest::newRow("customers") << "aa_customertype" << "customertypeid" << "客户分类";
        QTest::newRow("suppliers") << "aa_providertype" << "providertypeid" << "外协分类";
    }
    void refusalsNameTheTablesModule()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, module);
        SetOperator(false, u"0100502-0100802-0101102"_s);
        openList(0, table, key);
        walk(0);
        list->SpBtAddSame->click();
        list->SpBtAddChild->click();
        list->SpBtEdit->click();
        list->SpBtDelete->click();
        list->N2->trigger();
        const auto refusal = [&](const char *word) {
            return u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->"_s + module
                   + u"中添加【"_s + QString::fromUtf8(word) + u"】权限！"_s;
        };
        QCOMPARE(home->infos, QStringList({refusal("新增"), refusal("新增"), refusal("修改"),
                                           refusal("删除"), refusal("删除")}));
        QVERIFY(home->questions.isEmpty());
        QVERIFY(list->isVisible());
    }

    void theMainWindowOpensTheCustomerTreeToManage()
    {
        ClearWindowOpeners();
        RegisterOrganisationOpeners();
        ExecData({u"insert into aa_customertype (customertypeid,name,parentid,levelcode,tablecode) values (1,'VIP',-1,'01','01')"_s});
        auto *main = new TFrm_Main;
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QString table, key, title, tree;
        int pickMode = -1;
        bool editing = false, picking = true;
        OnModal<TFrm_Clt_TreeList>(this, [&](TFrm_Clt_TreeList *w) {
            table = w->TableName;
            key = w->KeyFieldName;
            title = w->windowTitle();
            pickMode = w->PickMode;
            tree = Dump(w->TreeView1);
            editing = w->SpBtAddSame->isVisible() && w->SpBtDelete->isVisible() && w->N2->isVisible();
            picking = w->SpBtPick->isVisible();
            QCOMPARE(Focused(), w->TreeView1);
            Press(Qt::Key_Escape);
        });
        main->RunCommand(u"B_B_CustomerTypeClick"_s);
        QCOMPARE(table, u"aa_customertype"_s);
        QCOMPARE(key, u"customertypeid"_s);
        QCOMPARE(title, u"客户分类"_s);
        QCOMPARE(pickMode, 0);
        QCOMPARE(tree, u"VIP"_s);
        QVERIFY(editing);
        QVERIFY(!picking);
        QVERIFY(WaitForAllWorkers(5000));
        delete main;
        ClearWindowOpeners();
    }

    void pickModeOffersTheRoot()
    {
        openList(1);
        QCOMPARE(Dump(list->TreeView1), u"全部[纸品[铜版纸],布]"_s);
        QVERIFY(list->TreeView1->topLevelItem(0)->isExpanded());
        QVERIFY(!list->TreeView1->topLevelItem(0)->child(0)->isExpanded());
        QVERIFY(list->SpBtPick->isVisible());
        for (QToolButton *b : {list->SpBtAddSame, list->SpBtAddChild, list->SpBtEdit, list->SpBtDelete})
            QVERIFY(b->isHidden());
        QVERIFY(!list->N2->isVisible());
        QCOMPARE(list->TreeView1->toolTip(), u"单击右键操作"_s);

        // The first node is current and selected; Ctrl+Space takes the selection away, and with
        // nothing selected Enter and the button ask for a category.
        QCOMPARE(Focused(), list->TreeView1);
        QCOMPARE(list->SelectedItem(), list->TreeView1->topLevelItem(0));
        Press(Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(!list->SelectedItem());
        Press(Qt::Key_Return);
        list->SpBtPick->click();
        QCOMPARE(home->infos, QStringList({u"请先选择类别！"_s, u"请先选择类别！"_s}));
        QVERIFY(list->isVisible());
        QCOMPARE(list->Picked, 0);

        // "全部" picked with Enter: id -1.
        walk(0);
        Press(Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QCOMPARE(list->result(), int(QDialog::Accepted));
        QCOMPARE(list->Picked, 1);
        const NODEDATA root = list->SelectedNode();
        QCOMPARE(root.id, -1);
        QCOMPARE(root.levelcode, u"-1"_s);
        QCOMPARE(root.name, u"全部"_s);
    }

    // A double click picks, and so does the pickers' Ctrl+Enter.
    void pickModePicksACategoryByDoubleClick_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("double click") << false;
        QTest::newRow("ctrl+enter") << true;
    }
    void pickModePicksACategoryByDoubleClick()
    {
        QFETCH(bool, byKey);
        openList(1);
        walk(1);   // 纸品
        QTreeWidgetItem *item = list->SelectedItem();
        QVERIFY(item);
        const QRect at = list->TreeView1->visualItemRect(item);
        if (byKey) {
            Press(Qt::Key_Return, Qt::ControlModifier);
        } else {
            QTest::mouseClick(list->TreeView1->viewport(), Qt::LeftButton, {}, at.center());
            QTest::mouseDClick(list->TreeView1->viewport(), Qt::LeftButton, {}, at.center());
        }
        QTRY_VERIFY_CLOSED(list);
        QCOMPARE(list->Picked, 1);
        const NODEDATA node = list->SelectedNode();
        QCOMPARE(node.id, 1);
        QCOMPARE(node.name, u"纸品"_s);
        QCOMPARE(node.levelcode, u"01"_s);
    }

    void manageModeIgnoresDoubleClicks()
    {
        openList(0);
        QCOMPARE(Dump(list->TreeView1), u"纸品[铜版纸]|布"_s);
        QVERIFY(list->SpBtPick->isHidden());
        walk(1);   // 布
        const QRect at = list->TreeView1->visualItemRect(list->SelectedItem());
        QSignalSpy doubleClicked(list->TreeView1, &QTreeWidget::itemDoubleClicked);
        QTest::mouseClick(list->TreeView1->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(list->TreeView1->viewport(), Qt::LeftButton, {}, at.center());
        QCOMPARE(doubleClicked.count(), 1);
        Press(Qt::Key_Return);
        QVERIFY(list->isVisible());
        QCOMPARE(list->Picked, 0);
        QVERIFY(home->infos.isEmpty());
        // Esc closes the manager.
        Press(Qt::Key_Escape);
        QVERIFY(!list->isVisible());
    }

    void addingWithNothingSelectedAddsAtTheTop()
    {
        openList(0);
        Press(Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(!list->SelectedItem());
        int nodeMode = -1, parentId = 0;
        OnModal<TFrm_Clt_TreeEdit1>(this, [&](TFrm_Clt_TreeEdit1 *editor) {
            nodeMode = editor->NodeMode;
            parentId = editor->ParentId;
            QCOMPARE(Focused(), editor->Edit1);
            Type(u"O'Neil"_s);
            Press(Qt::Key_Return);
            Press(Qt::Key_Return);
            QCOMPARE(Focused(), editor->BitBtn1);
            Press(Qt::Key_Return);   // 保存新增: stays open, ready for the next
            QCOMPARE(editor->Edit1->text(), QString());
            QCOMPARE(Focused(), editor->Edit1);
            Press(Qt::Key_Escape);   // nothing typed since: closes at once
        });
        list->SpBtAddChild->click();
        QCOMPARE(nodeMode, 1);
        QCOMPARE(parentId, -1);
        QVERIFY(home->questions.isEmpty());
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Dump(list->TreeView1), u"纸品[铜版纸]|布|O'Neil"_s);
        QCOMPARE(DataScalar(u"select levelcode||'/'||parentid from aa_goodstype where name='O''Neil'"_s).toString(),
                 u"03/-1"_s);
        QCOMPARE(Focused(), list->TreeView1);
    }

    void theEditorOpensOnTheSelectedNode()
    {
        openList(0);
        list->N3->trigger();   // 展开全部
        walk(1);               // 铜版纸
        struct Seen { int mode, parent, node; QString name, code; };
        QList<Seen> seen;
        const auto look = [&] {
            OnModal<TFrm_Clt_TreeEdit1>(this, [&](TFrm_Clt_TreeEdit1 *e) {
                seen << Seen{e->NodeMode, e->ParentId, e->NodeId, e->Edit1->text(), e->Edit2->text()};
                Press(Qt::Key_Escape);
            });
        };
        look();
        list->SpBtAddSame->click();
        look();
        list->SpBtAddChild->click();
        look();
        list->SpBtEdit->click();
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0].mode, 0);
        QCOMPARE(seen[0].parent, 1);   // beside 铜版纸: under 纸品
        QCOMPARE(seen[1].mode, 1);
        QCOMPARE(seen[1].parent, 2);   // under 铜版纸
        QCOMPARE(seen[2].mode, 2);
        QCOMPARE(seen[2].parent, 1);
        QCOMPARE(seen[2].node, 2);
        QCOMPARE(seen[2].name, u"铜版纸"_s);
        QCOMPARE(seen[2].code, u"0101"_s);

        // Beside a top-level category: at the top; edit with nothing selected: nothing opens.
        walk(0);
        look();
        list->SpBtAddSame->click();
        QCOMPARE(seen.last().parent, -1);
        list->TreeView1->clearSelection();
        list->SpBtEdit->click();
        QCOMPARE(seen.size(), 4);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // A rename left by Esc asks "当前数据已更改，是否保存？" (是/否/取消, caption 询问): 是 stores it
    // and closes, 否 closes with nothing stored, 取消 keeps the editor with the typed name; 取消退出
    // then closes without a question. 是 over a save the database refuses, left from the code
    // box, tells the refusal and keeps the editor with the typed name, the keys in the name box
    // and nothing stored. Either way the renamed node is the selected
    // one afterwards.
    void theCloseQuestionsThreeAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("refused");   // the database refuses the update
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("是 saves and closes") << int(Prompts::Answer::Yes) << false << true << "纸品X";
        QTest::newRow("是 refused stays") << int(Prompts::Answer::Yes) << true << false << "纸品";
        QTest::newRow("否 closes") << int(Prompts::Answer::No) << false << true << "纸品";
        QTest::newRow("取消 stays") << int(Prompts::Answer::Cancel) << false << false << "纸品";
    }
    void theCloseQuestionsThreeAnswers()
    {
        QFETCH(int, answer);
        QFETCH(bool, refused);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        openList(0);
        walk(0);   // 纸品
        if (refused)
            ExecData({u"create trigger refused before update on aa_goodstype"
                      " begin select raise(abort,'refused'); end"_s});
        QString caption;
        Prompts::QuestionButtons buttons = Prompts::QuestionButtons::YesNo;
        Prompts::Handlers &handlers = Prompts::handlers();
        const auto answerIt = handlers.question;
        handlers.question = [&](QWidget *parent, const QString &text, const QString &cap,
                                Prompts::QuestionButtons offered, Prompts::Answer byDefault) {
            caption = cap;
            buttons = offered;
            return answerIt(parent, text, cap, offered, byDefault);
        };
        bool open = false;
        QString kept;
        bool onTheName = false;
        QString storedWhileOpen;
        OnModal<TFrm_Clt_TreeEdit1>(this, [&](TFrm_Clt_TreeEdit1 *e) {
            Press(Qt::Key_End);
            Type(u"X"_s);
            // The refused save is left from the code box: the refusal brings the keys back.
            if (refused)
                Press(Qt::Key_Return);
            home->answers = {Prompts::Answer(answer)};
            Press(Qt::Key_Escape);
            open = e->isVisible();
            if (open) {
                kept = e->Edit1->text();
                onTheName = Focused() == e->Edit1;
                storedWhileOpen = Name(1);
                // Given up at last with 取消退出: no question, nothing stored.
                QVERIFY(PressMnemonic(e->BitBtn3, Qt::Key_C));
            }
        });
        list->SpBtEdit->click();
        handlers.question = answerIt;
        QCOMPARE(home->questions, QStringList{CategoryChangedQuestionText});
        // Enter saves.
        QCOMPARE(home->questionDefaults, QList<Prompts::Answer>{Prompts::Answer::Yes});
        QCOMPARE(caption, Prompts::QuestionCaption);
        QCOMPARE(int(buttons), int(Prompts::QuestionButtons::YesNoCancel));
        QCOMPARE(home->infos, refused ? QStringList{SaveFailedText} : QStringList());
        QCOMPARE(open, !closes);
        QCOMPARE(kept, closes ? QString() : u"纸品X"_s);
        if (!closes) {
            QVERIFY(onTheName);
            QCOMPARE(storedWhileOpen, u"纸品"_s);
        }
        QCOMPARE(Name(1), stored);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->TreeView1->topLevelItem(0)->text(0), stored);
        QCOMPARE(list->SelectedItem(), list->TreeView1->topLevelItem(0));
    }

    // The node the tree stands on is the selected one: a node just added, one kept by a
    // reload and the one the tree moves to after a delete take 修改 at once.
    void theCurrentNodeIsTheSelectedOne()
    {
        openList(0);
        walk(0);   // 纸品
        const auto command = [&](QToolButton *b) {
            // The tool bar follows the tree in the Tab chain; Enter presses the button.
            for (int i = 0; i < 12 && Focused() != b; ++i)
                Press(Qt::Key_Tab);
            QCOMPARE(Focused(), b);
            Press(Qt::Key_Return);
        };
        OnModal<TFrm_Clt_TreeEdit1>(this, [](TFrm_Clt_TreeEdit1 *) {
            Type(u"卡纸"_s);
            Press(Qt::Key_A, Qt::AltModifier);   // 保存退出
        });
        command(list->SpBtAddChild);
        QTRY_VERIFY(Idle(list));
        QTreeWidgetItem *added = list->TreeView1->currentItem();
        QVERIFY(added);
        QCOMPARE(added->text(0), u"卡纸"_s);
        QCOMPARE(list->SelectedItem(), added);
        QCOMPARE(list->TreeView1->selectedItems().size(), 1);

        // 修改 edits it at once; after the reload the renamed node is still the selected one.
        QString opened;
        OnModal<TFrm_Clt_TreeEdit1>(this, [&](TFrm_Clt_TreeEdit1 *e) {
            opened = e->Edit1->text();
            Press(Qt::Key_End);
            Type(u"板"_s);
            Press(Qt::Key_A, Qt::AltModifier);
        });
        command(list->SpBtEdit);
        QCOMPARE(opened, u"卡纸"_s);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(DataScalar(u"select count(*) from aa_goodstype where name='卡纸板' and parentid=1"_s).toInt(), 1);
        QCOMPARE(list->SelectedItem(), list->TreeView1->currentItem());
        QCOMPARE(list->SelectedItem()->text(0), u"卡纸板"_s);

        // Deleted: the node the tree moves to is selected, and 修改 edits it.
        home->answers = {true};
        command(list->SpBtDelete);
        QCOMPARE(DataScalar(u"select count(*) from aa_goodstype where name='卡纸板'"_s).toInt(), 0);
        QTreeWidgetItem *now = list->TreeView1->currentItem();
        QVERIFY(now);
        QCOMPARE(list->SelectedItem(), now);
        const QString nowName = now->text(0);
        opened.clear();
        OnModal<TFrm_Clt_TreeEdit1>(this, [&](TFrm_Clt_TreeEdit1 *e) {
            opened = e->Edit1->text();
            Press(Qt::Key_Escape);
        });
        command(list->SpBtEdit);
        QTRY_COMPARE(opened, nowName);
    }

    void theEditorsEnterChainFollowsTheRights_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("add and change") << "0100503-0100504" << "BitBtn1";
        QTest::newRow("change only") << "0100504" << "BitBtn2";
        QTest::newRow("neither") << "" << "BitBtn3";
    }
    void theEditorsEnterChainFollowsTheRights()
    {
        QFETCH(QString, rights);
        QFETCH(QString, landsOn);
        SetOperator(false, rights);
        QPointer<TFrm_Clt_TreeEdit1> editor = openEditor(0);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), u"分类资料"_s);
        QCOMPARE(Focused(), editor->Edit1);
        QCOMPARE(editor->Edit1->maxLength(), 50);
        QCOMPARE(editor->Edit2->maxLength(), 50);
        Type(u"新"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit2);
        Press(Qt::Key_Return);
        QCOMPARE(Focused()->objectName(), landsOn);
        // A new category beside the selected one is saved by 保存新增: without that right a
        // change closes unasked.
        const bool asks = editor->BitBtn1->isEnabled();
        home->answers = {false};
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!editor || !editor->isVisible());
        QCOMPARE(home->questions.size(), asks ? 1 : 0);
        QCOMPARE(DataScalar(u"select count(*) from aa_goodstype"_s).toInt(), 3);
    }

    void aKeptCodeIsTakenByTheNextName()
    {
        QPointer<TFrm_Clt_TreeEdit1> editor = openEditor(0);
        QVERIFY(editor);
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);   // an empty name
        QCOMPARE(home->infos, QStringList{u"名称不能为空！"_s});
        QCOMPARE(Focused(), editor->Edit1);
        Type(u"甲"_s);
        Press(Qt::Key_Return);
        Type(u"K'1"_s);
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);
        QCOMPARE(editor->Saved, 1);
        QCOMPARE(editor->Edit1->text(), QString());
        QCOMPARE(editor->Edit2->text(), u"K'1"_s);
        QCOMPARE(Focused(), editor->Edit1);
        Type(u"乙"_s);
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);
        QCOMPARE(home->infos.last(), u"编号重复，请重新输入！"_s);
        QCOMPARE(editor->Edit1->text(), u"乙"_s);
        QCOMPARE(DataScalar(u"select count(*) from aa_goodstype where tablecode='K''1'"_s).toInt(), 1);
        QCOMPARE(DataScalar(u"select count(*) from aa_goodstype"_s).toInt(), 4);
        home->answers = {false};
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!editor || !editor->isVisible());
    }

    void anEditWithoutChangeWritesNothing()
    {
        auto *editor = new TFrm_Clt_TreeEdit1;
        editor->NodeMode = 2;
        editor->NodeId = 3;
        editor->TableName = u"aa_goodstype"_s;
        editor->KeyFieldName = u"goodstypeid"_s;
        editor->Edit1->setText(u"布"_s);
        editor->Edit2->setText(u"02"_s);
        QPointer<TFrm_Clt_TreeEdit1> guard = ShowAndSettle(editor);
        QVERIFY(guard);
        // Gone behind the editor's back: an update would say so.
        ExecData({u"delete from aa_goodstype where goodstypeid=3"_s});
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY(!guard || !guard->isVisible());
        QVERIFY(home->infos.isEmpty());
    }

    void deletingRefusesCategoriesWithChildren()
    {
        openList(0);
        walk(0);   // 纸品, with 铜版纸 under it
        list->SpBtDelete->click();
        QCOMPARE(home->questions, QStringList{u"是否确定删除数据？"_s});
        QCOMPARE(home->infos, QStringList{u"该类别包含下级分类，请先删除下级分类！"_s});
        QCOMPARE(Name(1), u"纸品"_s);

        // 布 got a child since the tree was loaded.
        ExecData({u"insert into aa_goodstype (goodstypeid,name,parentid,levelcode,tablecode) values (9,'麻布',3,'0201','0201')"_s});
        walk(1);
        list->SpBtDelete->click();
        QCOMPARE(home->infos.size(), 2);
        QCOMPARE(home->infos.last(), u"该类别包含下级分类，请先删除下级分类！"_s);
        QCOMPARE(Name(3), u"布"_s);
        QCOMPARE(Dump(list->TreeView1), u"纸品[铜版纸]|布"_s);

        // Answering no keeps a leaf; yes deletes it from the table and the tree.
        list->N3->trigger();
        walk(1);   // 铜版纸
        home->answers = {false, true};
        list->SpBtDelete->click();
        QCOMPARE(Name(2), u"铜版纸"_s);
        list->SpBtDelete->click();
        QVERIFY(DataScalar(u"select count(*) from aa_goodstype where goodstypeid=2"_s).toInt() == 0);
        QCOMPARE(Dump(list->TreeView1), u"纸品|布"_s);
        QCOMPARE(home->infos.size(), 2);
    }

    void deletingAllEmptiesTheTable()
    {
        openList(0);
        home->answers = {false};
        list->N2->trigger();
        QCOMPARE(DataScalar(u"select count(*) from aa_goodstype"_s).toInt(), 3);
        list->N2->trigger();
        QCOMPARE(home->questions, QStringList({u"是否确定删除所有数据？"_s, u"是否确定删除所有数据？"_s}));
        QCOMPARE(DataScalar(u"select count(*) from aa_goodstype"_s).toInt(), 0);
        QCOMPARE(list->TreeView1->topLevelItemCount(), 0);
    }

    void refreshAndTheLevelCommands()
    {
        openList(0);
        ExecData({u"insert into aa_goodstype (goodstypeid,name,parentid,levelcode,tablecode) values (9,'麻布',3,'0201','0201')"_s});
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(Dump(list->TreeView1), u"纸品[铜版纸]|布[麻布]"_s);
        QCOMPARE(Focused(), list->TreeView1);
        list->N3->trigger();
        QVERIFY(list->TreeView1->topLevelItem(0)->isExpanded() && list->TreeView1->topLevelItem(1)->isExpanded());
        list->N4->trigger();
        QVERIFY(!list->TreeView1->topLevelItem(0)->isExpanded() && !list->TreeView1->topLevelItem(1)->isExpanded());
        // The manager keeps its least size.
        list->resize(200, 200);
        QVERIFY(list->width() >= 470 && list->height() >= 500);
    }
};

QTEST_MAIN(TestCategoryWindows)
#include "tst_categorywindows.moc"
