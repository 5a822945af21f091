// The print-style manager and the style editor driven by the keyboard: rights, the empty kind,
// new, imported and retitled styles, design and preview calls, export, restore from the sample
// and the delete of ticked styles with their files.
#include "KeyboardKit.h"
#include "PrintTemplates.h"
#include "TestSupport.h"

#include "documents/PR_PrintCfgEdit1.h"
#include "documents/PR_PrintCfgList.h"
#include "documents/PrintKinds.h"
#include "documents/PrintOpeners.h"
#include "documents/PrintStyles.h"
#include "platform/grid/GridView.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shell/WindowOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The role and the rights are globals, so a call takes effect for windows already open. With admin
// false and no second argument the operator holds no right at all, which is the state cleanup
// leaves behind.
void SetOperator(bool admin, const QString &rights = QString())
{
    CurRole = admin ? AdminRoleText : OtherRoleText;
    CurRights = rights;
}

// A file that cannot be opened reads as an empty array, so tests that care whether a file is there
// ask QFile::exists.
QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing alone truncates, so earlier content is gone. The file is closed when the
// function returns, and the window under test then reads the complete bytes.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Values come back as text in the table's record order, which lets one comparison check both the
// content and the sorting; numbers therefore appear as "3", not 3.
QStringList Column(const MemTable &t, const char *field)
{
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r)
        out << t.valueAt(r, QLatin1String(field)).toString();
    return out;
}

// Sales-order styles 2 to 5 besides the shipped one, each with its template.
void MoreSaleStyles()
{
    // Style n gets key 10+n and number n, clear of the eight shipped rows. The key counter is
    // raised to 15 along with them, since a style added later would otherwise be given a key
    // already in use.
    ExecData({u"insert into pr_printcfg(printcfgid,stylename,DefaultName,MydefineName,remark,PrintFile,curno,flag,defaultstyle)"
              " values (12,'二','业务单','二','','ss_sale2.fr3',2,0,0),(13,'三','业务单','三','','ss_sale3.fr3',3,0,0),"
              " (14,'四','业务单','四','','ss_sale4.fr3',4,0,0),(15,'五','业务单','五','','ss_sale5.fr3',5,0,0)"_s,
              u"update xt_tablekey set maxkey=15 where tablename='pr_printcfg'"_s});
    for (int n = 2; n <= 5; ++n)
        QFile::copy(SourceSample(0), PrintTemplatePath(PrintStyleFileName(0, n)));
}

// Presses the button as the operator does: tabbed to, then the space bar.
void PressButton(QPushButton *button)
{
    // After a modal editor the keyboard comes back once the window is active again.
    QVERIFY(QTest::qWaitForWindowActive(button->window()));
    // A disabled button does not take the focus, so the comparison below fails here instead of the
    // space bar landing on some other control.
    button->setFocus();
    QCOMPARE(Focused(), button);
    Press(Qt::Key_Space);
}

} // namespace

// Every test drives real windows over a fresh TestHome, which records the messages and questions
// shown and supplies the answers and file names an operator would give. What is to happen inside
// the style editor is handed to OnModal before the button that opens it is pressed, because the
// press returns only after the editor has closed. Results are then checked in three places: the
// list's table, the database and the template files.
class TestPrintCfgWindows : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    // The window deletes itself on closing, and the guarded pointer turns null then, so cleanup
    // can tell whether a test has already closed it.
    QPointer<TFrm_PR_PrintCfgList> list;

    // Returns only once the window is active and its first load has finished; keys sent or rows
    // read earlier would meet an empty list.
    void openList()
    {
        list = new TFrm_PR_PrintCfgList;
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->show();
        QVERIFY(QTest::qWaitForWindowActive(list));
        QTRY_VERIFY(Idle(list));
    }

    // Another kind by the keyboard; the kind already chosen by a click on its node.
    void chooseKind(int kind)
    {
        // Setting the current item to the one already current signals no change and would reload
        // nothing, hence the click in that case. Nodes stand in the order of the kind numbers, so
        // the kind doubles as the node's index.
        QTreeWidget *tree = list->TreeView1;
        QVERIFY(QTest::qWaitForWindowActive(list));
        tree->setFocus();
        QTreeWidgetItem *node = tree->topLevelItem(kind);
        if (tree->currentItem() == node)
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        else
            tree->setCurrentItem(node);
        QTRY_VERIFY(Idle(list));
        QCOMPARE(list->CurrentKind, kind);
    }

    // The position counts rows as the grid shows them; sourceRowAt turns it into the table's row,
    // which is what the grid's focus call expects.
    void focusRow(int position)
    {
        list->cxGDBTV_M->treeView()->setFocus();
        list->cxGDBTV_M->setFocusedSourceRow(list->cxGDBTV_M->sourceRowAt(position));
    }

private slots:
    // Runs before each test, and before each data row of a test, so no styles, files or recorded
    // messages carry over. Tests start as administrator and lower the rights themselves where that
    // matters.
    void init()
    {
        home = new TestHome;
        LayOutSamples();
        SetOperator(true);
    }

    // The order matters: the window goes first, then the background workers get up to five seconds
    // to end, and only then is the home they work in deleted.
    void cleanup()
    {
        if (list)
            list->close();
        QTRY_VERIFY_CLOSED(list);
        QVERIFY(WaitForAllWorkers(5000));
        delete home;
        home = nullptr;
        SetOperator(false);
    }

    // The table of openers is shared by the process. It is emptied first so that the opener found
    // can only come from RegisterPrintOpeners, and emptied again so that nothing stays registered
    // for later tests.
    void theCommandOpensTheManager()
    {
        ClearWindowOpeners();
        RegisterPrintOpeners();
        const ModalOpener open = FindModalOpener(u"TFrm_PR_PrintCfgList"_s);
        QVERIFY(open);
        // The opener is called without a parent, so the caller owns the dialog and has to delete
        // it.
        std::unique_ptr<QDialog> dialog(open(nullptr));
        QVERIFY(qobject_cast<TFrm_PR_PrintCfgList *>(dialog.get()));
        QCOMPARE(dialog->windowTitle(), u"打印配置"_s);
        ClearWindowOpeners();
    }

    // Each row names a button by its object name, the right it needs and the word its refusal must
    // contain. Seven commands share four rights: editing, retitling and restoring need the same
    // one, as do new and import.
    void rightsAndRefusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("operation");
        QTest::newRow("编辑样式") << "BitBtn1" << "0103104" << "修改";
        QTest::newRow("新增样式") << "BitBtn2" << "0103103" << "新增";
        QTest::newRow("修改抬头") << "BitBtn8" << "0103104" << "修改";
        QTest::newRow("导入样式") << "BitBtn10" << "0103103" << "新增";
        QTest::newRow("导出样式") << "BitBtn4" << "0103106" << "导出";
        QTest::newRow("恢复默认样式") << "BitBtn9" << "0103104" << "修改";
        QTest::newRow("删除样式") << "BitBtn7" << "0103105" << "删除";
    }

    // Runs in two halves over one open window: first with only the right to open the manager, then
    // with the command's own right added. The window is not reopened between them, so rights have
    // to be read when the button is pressed.
    void rightsAndRefusals()
    {
        QFETCH(QString, button);
        QFETCH(QString, right);
        QFETCH(QString, operation);
        SetOperator(false, u"0103102"_s);
        openList();
        auto *b = list->findChild<QPushButton *>(button);
        QVERIFY(b);
        PressButton(b);
        QCOMPARE(home->infos, QStringList{RightRefusedText(u"打印配置"_s, operation)});
        QVERIFY(home->infos.first().contains(u"员工目录->员工资料->打印配置中添加【"_s));
        QVERIFY(home->questions.isEmpty());
        QCOMPARE(DataScalar(u"select count(*) from pr_printcfg"_s).toInt(), 8);

        // With the right held, a kind without styles makes the command silent (new and import
        // need no current style: the import's dialog is cancelled here).
        home->infos.clear();
        // Rights are one string joined by hyphens, here for example 0103102-0103104.
        SetOperator(false, u"0103102-"_s + right);
        ExecData({u"delete from pr_printcfg where flag=3"_s});
        // The list still shows kind 0 at this point, so choosing kind 3 after its row was deleted
        // loads an empty table.
        chooseKind(3);
        QCOMPARE(list->FDM_Master1.recordCount(), 0);
        // The new-style button would open the modal editor, and nothing has been arranged here to
        // close it.
        if (button != u"BitBtn2"_s)
            PressButton(b);
        QVERIFY(home->infos.isEmpty());
        QVERIFY(home->questions.isEmpty());
    }

    void previewNeedsNoRightAndAnEmptyKindIsSilent()
    {
        SetOperator(false, u"0103102"_s);
        QList<std::tuple<int, int, QString, int>> calls;
        openList();
        list->PrintStyle = [&](int design, int key, const QString &condition, MemTable *, int bump,
                               int styleKey, QWidget *) {
            calls.append({design, key, condition + u"|"_s + QString::number(bump), styleKey});
            return PrintOutcome::Output;
        };
        PressButton(list->BitBtn5);
        QCOMPARE(calls.size(), 1);
        // Read as design 0, document key 0, condition 1<0 with bump 0, and style key 1. The
        // condition is true for no row, so a preview from the manager is tied to no document.
        QCOMPARE(calls.first(), std::make_tuple(0, 0, u"1<0|0"_s, 1));

        ExecData({u"delete from pr_printcfg where flag=6"_s});
        chooseKind(6);
        PressButton(list->BitBtn5);
        QCOMPARE(calls.size(), 1);
        QVERIFY(home->infos.isEmpty());
    }

    void designAndPreviewReachThePrintWithKeyZero()
    {
        QList<std::tuple<int, int, QString, int>> calls;
        openList();
        // The text "|data" would be added if a table were passed. Its absence from the expected
        // calls shows that both commands pass none.
        list->PrintStyle = [&](int design, int key, const QString &condition, MemTable *data, int,
                               int styleKey, QWidget *) {
            calls.append({design, key, condition + (data ? u"|data"_s : QString()), styleKey});
            return PrintOutcome::Designed;
        };
        chooseKind(2);
        PressButton(list->BitBtn1);
        PressButton(list->BitBtn5);
        // The two calls differ only in the first value, 1 for design and 0 for preview. Key 3 is
        // the style of kind 2, so the chosen style is the one handed on.
        QCOMPARE(calls, (QList<std::tuple<int, int, QString, int>>{{1, 0, u"1<0"_s, 3}, {0, 0, u"1<0"_s, 3}}));

        // A template gone, a style without a file name: a message, no print.
        QVERIFY(QFile::remove(PrintTemplatePath(u"ac_chargein1.fr3"_s)));
        PressButton(list->BitBtn1);
        PressButton(list->BitBtn5);
        ExecData({u"update pr_printcfg set PrintFile='' where printcfgid=3"_s});
        // Kind 2 is already chosen, so this goes by the click and fetches the row again, now
        // without a file name.
        chooseKind(2);
        PressButton(list->BitBtn1);
        PressButton(list->BitBtn5);
        // Still the two calls from before: none of the four later presses reached the print. A
        // missing file gives both commands the same message, while a missing file name gives each
        // its own.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(home->infos, (QStringList{u"样式文件不存在或丢失！"_s, u"样式文件不存在或丢失！"_s,
                                           u"请选择您要编辑的样式！"_s, u"请选择您要预览的样式！"_s}));
    }

    // Keys 13 and 15 carry the numbers 3 and 5 and are made defaults, while style 1 loses its
    // mark. Defaults sorted by number, followed by the rest by number, give 3, 5, 1, 2, 4.
    void severalDefaultsComeFirstByNumber()
    {
        MoreSaleStyles();
        ExecData({u"update pr_printcfg set defaultstyle=1 where printcfgid in (13,15)"_s,
                  u"update pr_printcfg set defaultstyle=0 where printcfgid=1"_s});
        openList();
        QCOMPARE(Column(list->FDM_Master1, "curno"), (QStringList{u"3"_s, u"5"_s, u"1"_s, u"2"_s, u"4"_s}));
        QCOMPARE(list->CurrentCondition, u" 1=1 and flag=0"_s);
        QCOMPARE(list->cxGDBTV_M->focusedSourceRow(), list->cxGDBTV_M->sourceRowAt(0));
        QCOMPARE(list->cxGDBTV_M->shownFields(),
                 (QStringList{u"stylename"_s, u"MydefineName"_s, u"remark"_s, u"defaultstyle"_s, u"PrintFile"_s}));
    }

    // Each arrow press must load the next kind and leave the focus in the tree, or the following
    // press would move in the grid instead. Each kind starts with a single style named by its
    // caption.
    void theTreeWalkedWithArrowsReloadsEscCloses()
    {
        openList();
        QCOMPARE(Column(list->FDM_Master1, "stylename"), QStringList{u"业务单"_s});
        list->TreeView1->setFocus();
        for (int kind = 1; kind < PrintKindCount; ++kind) {
            Press(Qt::Key_Down);
            QTRY_VERIFY(Idle(list));
            QCOMPARE(list->CurrentKind, kind);
            QCOMPARE(Column(list->FDM_Master1, "stylename"), QStringList{PrintKindOf(kind).caption});
            QCOMPARE(Focused(), list->TreeView1);
        }
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), list->cxGDBTV_M->treeView());
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(list);
    }

    void aNewStyleThroughTheEditor()
    {
        openList();
        chooseKind(1);
        Screenshot(list, u"printcfglist-one-style"_s);
        QString seen;
        // Return walks from the name through title, remark and file name to the save button, and a
        // last Return presses it. The checks between the presses pin down that order.
        OnModal<TFrm_PR_PrintCfgEdit1>(this, [&](TFrm_PR_PrintCfgEdit1 *editor) {
            seen = QStringList{editor->windowTitle(), editor->ComboBox1->currentText(),
                               editor->Edit2->text(), editor->Edit3->text(),
                               QString::number(editor->ComboBox1->isEnabled()),
                               QString::number(editor->ComboBox1->count())}.join(u'|');
            QCOMPARE(editor->size(), QSize(347, 396));
            QCOMPARE(Focused(), editor->Edit1);
            Type(u"O'Neil 样式"_s);
            Press(Qt::Key_Return);
            QCOMPARE(Focused(), editor->Edit2);
            Press(Qt::Key_Return);
            QCOMPARE(Focused(), editor->Edit4);
            Type(u"说明文字"_s);
            Press(Qt::Key_Return);
            QCOMPARE(Focused(), editor->Edit3);
            Press(Qt::Key_Return);
            QCOMPARE(Focused(), editor->BitBtn2);
            Screenshot(editor, u"printcfgedit-new"_s);
            Press(Qt::Key_Return);
        });
        PressButton(list->BitBtn2);
        // The 0 and the 8 say that the kind box is locked and lists eight kinds. The file name
        // ends in 2 because the kind already has its style number 1.
        QCOMPARE(seen, u"打印资料|外协单|外协单|ot_out2.fr3|0|8"_s);
        QVERIFY(home->infos.isEmpty());
        // The new style stands last, as stored.
        QCOMPARE(Column(list->FDM_Master1, "stylename"), (QStringList{u"外协单"_s, u"O'Neil 样式"_s}));
        QCOMPARE(Column(list->FDM_Master1, "PrintFile").last(), u"ot_out2.fr3"_s);
        QCOMPARE(Column(list->FDM_Master1, "remark").last(), u"说明文字"_s);
        QVERIFY(list->FDM_Master1.valueAt(1, u"printcfgid"_s).toInt() > 8);
        // The name contains a quote, doubled here for SQL; finding the row proves that the editor
        // stored the quote unharmed.
        QCOMPARE(DataScalar(u"select MydefineName||'|'||curno||'|'||defaultstyle from pr_printcfg where stylename='O''Neil 样式' and flag=1"_s).toString(),
                 u"外协单|2|0"_s);
        // A new style starts as an exact copy of the sample of its own kind.
        QCOMPARE(Bytes(PrintTemplatePath(u"ot_out2.fr3"_s)), Bytes(PrintSamplePath(1)));
        Screenshot(list, u"printcfglist-two-styles"_s);

        // A second default of the kind: both defaults come first once the kind is chosen again.
        focusRow(1);
        OnModal<TFrm_PR_PrintCfgEdit1>(this, [&](TFrm_PR_PrintCfgEdit1 *editor) {
            Screenshot(editor, u"printcfgedit-edit"_s);
            // Three presses lead from the name to the file name; from there Tab reaches the
            // default box, which Return alone passes by.
            for (int i = 0; i < 3; ++i)
                Press(Qt::Key_Return);
            Press(Qt::Key_Tab);
            QCOMPARE(Focused(), editor->CheckBox1);
            Press(Qt::Key_Space);
            Press(Qt::Key_Return);
            QCOMPARE(Focused(), editor->BitBtn2);
            Press(Qt::Key_Return);
        });
        PressButton(list->BitBtn8);
        // Saving updates the row where it stands. Only choosing the kind again sorts it, and as
        // both styles are now defaults the number decides.
        QCOMPARE(list->FDM_Master1.valueAt(1, u"defaultstyle"_s).toInt(), 1);
        chooseKind(1);
        QCOMPARE(Column(list->FDM_Master1, "curno"), (QStringList{u"1"_s, u"2"_s}));
    }

    // The refusal must leave the editor open with the typed name and the focus on it, so the
    // operator can correct it. Checking that ss_sale2.fr3 is absent matters as much as the row
    // count: a template without its row would be an orphan.
    void aDuplicateNameWithinTheKindLeavesNoFile()
    {
        openList();
        QPointer<TFrm_PR_PrintCfgEdit1> kept;
        OnModal<TFrm_PR_PrintCfgEdit1>(this, [&](TFrm_PR_PrintCfgEdit1 *editor) {
            // A guarded pointer, so that the check after the press can see whether Escape really
            // got rid of the editor.
            kept = editor;
            Type(u"业务单"_s);
            QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_S));
            QTRY_VERIFY(Idle(editor));
            QCOMPARE(home->infos, QStringList{u"样式名称重复！"_s});
            QCOMPARE(Focused(), editor->Edit1);
            QCOMPARE(editor->Edit1->text(), u"业务单"_s);
            QVERIFY(editor->isVisible());
            Press(Qt::Key_Escape);
        });
        PressButton(list->BitBtn2);
        QTRY_VERIFY_CLOSED(kept);
        QVERIFY(!QFile::exists(PrintTemplatePath(u"ss_sale2.fr3"_s)));
        QCOMPARE(list->FDM_Master1.recordCount(), 1);
        QCOMPARE(DataScalar(u"select count(*) from pr_printcfg"_s).toInt(), 8);

        // The same name in another kind is a style of its own.
        chooseKind(7);
        OnModal<TFrm_PR_PrintCfgEdit1>(this, [&](TFrm_PR_PrintCfgEdit1 *) {
            Type(u"业务单"_s);
            Press(Qt::Key_S, Qt::AltModifier);
        });
        PressButton(list->BitBtn2);
        QCOMPARE(Column(list->FDM_Master1, "PrintFile"), (QStringList{u"ot_account1.fr3"_s, u"ot_account2.fr3"_s}));
    }

    // Going straight to the save button leaves the name empty. The message must come with the
    // focus put back on the name field and no row written.
    void anEmptyNameIsRefused()
    {
        openList();
        OnModal<TFrm_PR_PrintCfgEdit1>(this, [&](TFrm_PR_PrintCfgEdit1 *editor) {
            editor->BitBtn2->setFocus();
            Press(Qt::Key_Return);
            QCOMPARE(home->infos, QStringList{u"样式名称不能为空，请重新输入！"_s});
            QCOMPARE(Focused(), editor->Edit1);
            Press(Qt::Key_Escape);
        });
        PressButton(list->BitBtn2);
        QCOMPARE(DataScalar(u"select count(*) from pr_printcfg"_s).toInt(), 8);
    }

    void importedTemplates()
    {
        QTemporaryDir dir;
        // The upper-case extension is deliberate input: it must be accepted, and left out of the
        // name the style is given.
        const QString mine = dir.filePath(u"我的模板.FR3"_s);
        QVERIFY(QFile::copy(SourceSample(6), mine));
        const QString foreign = dir.filePath(u"other.fr3"_s);
        WriteBytes(foreign, "<?xml version=\"1.0\"?><TfrxReport/>");
        openList();

        // A file of another report tool is refused like a missing one: nothing copied or written.
        home->fileAnswer = foreign;
        OnModal<TFrm_PR_PrintCfgEdit1>(this, [&](TFrm_PR_PrintCfgEdit1 *editor) {
            QCOMPARE(editor->Edit1->text(), u"other"_s);
            QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_S));
            QCOMPARE(home->infos, QStringList{TemplateMissingText});
            Press(Qt::Key_Escape);
        });
        PressButton(list->BitBtn10);
        QVERIFY(!QFile::exists(PrintTemplatePath(u"ss_sale2.fr3"_s)));

        // Our own template: copied under the kind's stem and number, named after the file.
        home->infos.clear();
        home->fileAnswer = mine;
        OnModal<TFrm_PR_PrintCfgEdit1>(this, [&](TFrm_PR_PrintCfgEdit1 *editor) {
            QCOMPARE(editor->Edit1->text(), u"我的模板"_s);
            // Number 2 is still free, because the refused import before it wrote neither a row nor
            // a file.
            QCOMPARE(editor->Edit3->text(), u"ss_sale2.fr3"_s);
            Press(Qt::Key_S, Qt::AltModifier);
        });
        PressButton(list->BitBtn10);
        QVERIFY(home->infos.isEmpty());
        QCOMPARE(Column(list->FDM_Master1, "stylename").last(), u"我的模板"_s);
        // The picked file is a copy of kind 6's sample imported into kind 0, and its bytes have to
        // arrive unchanged.
        QCOMPARE(Bytes(PrintTemplatePath(u"ss_sale2.fr3"_s)), Bytes(mine));

        // The kind's sample gone: a new style is refused.
        QVERIFY(QFile::remove(PrintSamplePath(0)));
        OnModal<TFrm_PR_PrintCfgEdit1>(this, [&](TFrm_PR_PrintCfgEdit1 *editor) {
            Type(u"无样本"_s);
            QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_S));
            Press(Qt::Key_Escape);
        });
        PressButton(list->BitBtn2);
        QCOMPARE(home->infos, QStringList{TemplateMissingText});
        QVERIFY(!QFile::exists(PrintTemplatePath(u"ss_sale3.fr3"_s)));

        // A cancelled dialog opens nothing.
        home->fileAnswer.clear();
        // An empty file name counts as a cancelled dialog, so the two rows already there remain
        // the only ones.
        PressButton(list->BitBtn10);
        QCOMPARE(list->FDM_Master1.recordCount(), 2);
    }

    void anUnchangedEditWritesNothingAndRewritesTheRow()
    {
        openList();
        // The trigger makes an update of the table fail, so an edit that saves without a message
        // has sent none.
        ExecData({u"create trigger no_write before update on pr_printcfg begin select raise(abort,'written'); end"_s});
        // The list's copy differs from the stored row: the stored one comes back.
        list->FDM_Master1.edit();
        list->FDM_Master1.setValue(u"MydefineName"_s, u"旧抬头"_s);
        list->FDM_Master1.post();
        QString seen;
        OnModal<TFrm_PR_PrintCfgEdit1>(this, [&](TFrm_PR_PrintCfgEdit1 *editor) {
            seen = QStringList{editor->Edit1->text(), editor->Edit2->text(), editor->Edit3->text(),
                               editor->ComboBox1->currentText(),
                               QString::number(editor->CheckBox1->isChecked())}.join(u'|');
            // Four presses walk to the save button and the fifth presses it, with no field touched
            // on the way.
            for (int i = 0; i < 5; ++i)
                Press(Qt::Key_Return);
        });
        PressButton(list->BitBtn8);
        QCOMPARE(seen, u"业务单|业务单|ss_sale1.fr3|业务单|1"_s);
        QVERIFY(home->infos.isEmpty());
        // The list held the old title until the save and now shows the stored one: the row is
        // refreshed from the database even when there was nothing to write.
        QCOMPARE(list->FDM_Master1.valueAt(0, u"MydefineName"_s).toString(), u"业务单"_s);
        // The trigger has to go before the next edit, which does write.
        ExecData({u"drop trigger no_write"_s});

        // A new title with a quote: only the title is written.
        OnModal<TFrm_PR_PrintCfgEdit1>(this, [&](TFrm_PR_PrintCfgEdit1 *) {
            Press(Qt::Key_Return);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(u"Joe's 单"_s);
            Press(Qt::Key_Return);
            Press(Qt::Key_Return);
            Press(Qt::Key_Return);
            Press(Qt::Key_Return);
        });
        PressButton(list->BitBtn8);
        QCOMPARE(list->FDM_Master1.valueAt(0, u"MydefineName"_s).toString(), u"Joe's 单"_s);
        QCOMPARE(DataScalar(u"select MydefineName from pr_printcfg where printcfgid=1"_s).toString(), u"Joe's 单"_s);
    }

    void exportReplacesTheTarget()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"业务单.fr3"_s);
        WriteBytes(target, "old");
        QString offered;
        // The handler is replaced to catch the suggested file name, which is the style's name with
        // the extension. It still answers from fileAnswer, so each press below can be steered.
        Prompts::handlers().saveFile = [&](QWidget *, const QString &, const QString &name, const QString &) {
            offered = name;
            return home->fileAnswer;
        };
        openList();
        home->fileAnswer = target;
        PressButton(list->BitBtn4);
        QCOMPARE(offered, u"业务单.fr3"_s);
        QCOMPARE(home->infos, QStringList{u"导出成功！"_s});
        QCOMPARE(Bytes(target), Bytes(PrintTemplatePath(u"ss_sale1.fr3"_s)));

        home->infos.clear();
        // The folder does not exist, so the file cannot be created there and the export has to
        // report failure.
        home->fileAnswer = dir.filePath(u"missing/业务单.fr3"_s);
        PressButton(list->BitBtn4);
        QCOMPARE(home->infos, QStringList{u"导出失败！"_s});
        home->infos.clear();
        home->fileAnswer.clear();
        PressButton(list->BitBtn4);
        QVERIFY(home->infos.isEmpty());
    }

    void restoreFromTheSample()
    {
        openList();
        const QString tpl = PrintTemplatePath(u"ss_sale1.fr3"_s);
        // "No" keeps everything.
        WriteBytes(tpl, "edited");
        // One answer serves one question. The next press sets none and still goes ahead, so an
        // unanswered question counts as yes.
        home->answers = {false};
        PressButton(list->BitBtn9);
        QCOMPARE(home->questions, QStringList{u"是否确定恢复默认样式？"_s});
        QCOMPARE(Bytes(tpl), QByteArray("edited"));

        // The template already gone: the sample takes its place.
        QVERIFY(QFile::remove(tpl));
        PressButton(list->BitBtn9);
        QCOMPARE(home->infos, QStringList{u"恢复成功！"_s});
        QCOMPARE(Bytes(tpl), Bytes(PrintSamplePath(0)));

        // A copy that fails half way keeps the old template.
        home->infos.clear();
        WriteBytes(tpl, "edited");
        QVERIFY(QFile::remove(PrintSamplePath(0)));
        // On Linux this file can be opened, but reading it from the start fails, which breaks the
        // copy after it has begun. The old template survives only if it is left alone until the
        // new content is complete.
        QVERIFY(QFile::link(u"/proc/self/mem"_s, PrintSamplePath(0)));
        PressButton(list->BitBtn9);
        QCOMPARE(home->infos, QStringList{u"恢复失败！"_s});
        QCOMPARE(Bytes(tpl), QByteArray("edited"));

        // No sample at all.
        home->infos.clear();
        // Removes the link itself, not what it points to. With no sample present the message
        // differs from that of a failed copy.
        QVERIFY(QFile::remove(PrintSamplePath(0)));
        PressButton(list->BitBtn9);
        QCOMPARE(home->infos, QStringList{u"样式文件不存在或丢失！"_s});
        QCOMPARE(Bytes(tpl), QByteArray("edited"));
        QCOMPARE(list->FDM_Master1.recordCount(), 1);
    }

    void deletingTickedStylesLastFirst()
    {
        // Ticked are position 1, key 12, and position 4, key 15. Working upwards, 15 is deleted
        // first and the trigger then blocks 12; working downwards both would have gone and no
        // failure would show.
        MoreSaleStyles();
        // Row 2 (key 12) fails only once row 5 (key 15) is gone: the failure shows the order.
        ExecData({u"create trigger keep_two before delete on pr_printcfg when old.printcfgid=12"
                  " and not exists(select 1 from pr_printcfg where printcfgid=15)"
                  " begin select raise(abort,'locked'); end"_s});
        openList();
        GridView *grid = list->cxGDBTV_M;
        // Drops whatever selection the window opened with, so exactly the two rows set below are
        // ticked.
        grid->clearRowSelection();
        grid->setSourceRowSelected(grid->sourceRowAt(1), true);
        grid->setSourceRowSelected(grid->sourceRowAt(4), true);
        QString shown;
        OnModal<TFrm_Clt_ShowBillInfo>(this, [&](TFrm_Clt_ShowBillInfo *dialog) {
            shown = dialog->Memo1->toPlainText();
            dialog->close();
        });
        PressButton(list->BitBtn7);
        QTRY_VERIFY(!shown.isEmpty());
        QTRY_VERIFY(Idle(list));
        QCOMPARE(home->questions, QStringList{u"是否确定删除【二】、【五】？"_s});
        // The number is the row's place in the grid counted from one: position 1 is reported as 2.
        // The failure of this row does not undo the deletion of the other.
        QCOMPARE(shown, u"序号2：删除失败！"_s);
        QCOMPARE(Column(list->FDM_Master1, "stylename"), (QStringList{u"业务单"_s, u"二"_s, u"三"_s, u"四"_s}));
        // A style that could not be deleted keeps its template as well as its tick, so the
        // operator can try again; the deleted one loses both row and file.
        QVERIFY(QFile::exists(PrintTemplatePath(u"ss_sale2.fr3"_s)));
        QVERIFY(!QFile::exists(PrintTemplatePath(u"ss_sale5.fr3"_s)));
        QVERIFY(grid->isSourceRowSelected(grid->sourceRowAt(1)));
        QCOMPARE(DataScalar(u"select count(*) from pr_printcfg where flag=0"_s).toInt(), 4);

        // "No" deletes nothing.
        home->answers = {false};
        PressButton(list->BitBtn7);
        QCOMPARE(list->FDM_Master1.recordCount(), 4);
    }

    // The question names the ticked styles, not the focused row: 业务单 ticked and the focus
    // moved on to 三, 否 deletes nothing; two ticked are named in the grid's order and go on
    // 是; none ticked asks nothing.
    void deleteQuestionNamesTheTickedStyles()
    {
        MoreSaleStyles();
        openList();
        GridView *grid = list->cxGDBTV_M;
        // Reaches the button by Tab as an operator would, giving up after ten presses so that a
        // broken tab order fails the comparison instead of looping.
        const auto pressDelete = [&] {
            for (int i = 0; i < 10 && Focused() != list->BitBtn7; ++i)
                Press(Qt::Key_Tab);
            QCOMPARE(Focused(), list->BitBtn7);
            Press(Qt::Key_Return);
            QTRY_VERIFY(Idle(list));
        };
        grid->treeView()->setFocus();
        Press(Qt::Key_Home);
        // Ctrl with an arrow moves the focus without changing the selection, so the first row
        // stays ticked while the focus ends on the third.
        Press(Qt::Key_Down, Qt::ControlModifier);
        Press(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(grid->focusedSourceRow(), grid->sourceRowAt(2));
        QCOMPARE(grid->selectedSourceRows(), QList<int>{grid->sourceRowAt(0)});
        home->answers = {false};
        pressDelete();
        QCOMPARE(home->questions, QStringList{u"是否确定删除【业务单】？"_s});
        QCOMPARE(DataScalar(u"select count(*) from pr_printcfg where flag=0"_s).toInt(), 5);
        QCOMPARE(list->FDM_Master1.recordCount(), 5);
        QVERIFY(QFile::exists(PrintTemplatePath(u"ss_sale1.fr3"_s)));

        home->clearQuestions();
        grid->treeView()->setFocus();
        QCOMPARE(grid->focusedSourceRow(), grid->sourceRowAt(2));
        // Ctrl with the space bar toggles only the focused row and adds the third style to the
        // first, which is still ticked because the refused delete left the selection alone.
        Press(Qt::Key_Space, Qt::ControlModifier);
        home->answers = {true};
        pressDelete();
        QCOMPARE(home->questions, QStringList{u"是否确定删除【业务单】、【三】？"_s});
        // Both named styles are gone though only one of them had the focus, and their template
        // files went with them.
        QCOMPARE(Column(list->FDM_Master1, "stylename"), (QStringList{u"二"_s, u"四"_s, u"五"_s}));
        QCOMPARE(DataScalar(u"select count(*) from pr_printcfg where flag=0"_s).toInt(), 3);
        QVERIFY(!QFile::exists(PrintTemplatePath(u"ss_sale1.fr3"_s)));
        QVERIFY(!QFile::exists(PrintTemplatePath(u"ss_sale3.fr3"_s)));
        QVERIFY(QFile::exists(PrintTemplatePath(u"ss_sale2.fr3"_s)));

        home->clearQuestions();
        grid->treeView()->setFocus();
        // End followed by Home leaves just the first row ticked wherever the focus was after the
        // delete; toggling it then gives a focused row with nothing ticked.
        Press(Qt::Key_End);
        Press(Qt::Key_Home);
        QCOMPARE(grid->selectedRowCount(), 1);
        Press(Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(grid->selectedRowCount(), 0);
        pressDelete();
        // A focused row alone is not enough to delete: without a tick no question is asked and the
        // three styles remain.
        QVERIFY(home->questions.isEmpty());
        QCOMPARE(DataScalar(u"select count(*) from pr_printcfg where flag=0"_s).toInt(), 3);
    }
};

QTEST_MAIN(TestPrintCfgWindows)
#include "tst_printcfgwindows.moc"
