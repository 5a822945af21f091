/*
 * Lists the print styles of one kind and runs the actions on them: design, preview, add, import,
 * change, export, restore and delete. Choosing a node in the tree sets CurrentKind, and LoadStyles
 * fetches that kind's rows on a worker into FDM_Master1, which the grid shows. Most buttons first
 * ask m_rights, then act on the table's current row; deletion takes the ticked rows instead.
 * Adding, importing and changing open TFrm_PR_PrintCfgEdit1, which writes the saved row into the
 * grid's table itself, so no reload follows. A style is a database row plus a template file named
 * in its PrintFile column.
 */
#include "documents/PR_PrintCfgList.h"

#include "documents/PR_PrintCfgEdit1.h"
#include "documents/PrintKinds.h"
#include "documents/PrintStyles.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/CategoryTree.h"
#include "shared/DataAccess.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"
#include "shell/ChildWindow.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

namespace {

const QString RestoreQuestionText = QStringLiteral("是否确定恢复默认样式？");
// A condition no row meets: the template is shown without a document.
const QString NoDocumentCondition = QStringLiteral("1<0");

QPushButton *MakePanelButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(100, 30);
    return b;
}

} // namespace

// The constructor keeps one copy in m_rights. Preview and exit are the two buttons that do not ask
// it.
MasterRights PrintCfgRights()
{
    MasterRights r;
    r.module = QStringLiteral("031");
    r.windowName = QStringLiteral("打印配置");
    r.path = StaffRightsPath;
    return r;
}

TFrm_PR_PrintCfgList::TFrm_PR_PrintCfgList(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_rights(PrintCfgRights())
{
    setObjectName(QStringLiteral("Frm_PR_PrintCfgList"));
    setWindowTitle(QStringLiteral("打印配置"));
    setFont(MasterWindowFont());

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setAllColumnsShowFocus(true);
    // The chosen kind stays marked when the keyboard is elsewhere.
    QPalette p = TreeView1->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    TreeView1->setPalette(p);
    // The order matters: TreeView1Click takes a node's position as the kind, and LoadStyles
    // compares that number with the flag column. Sorting or regrouping the nodes would show the
    // wrong styles.
    for (const PrintKind &k : PrintKinds()) {
        auto *node = new QTreeWidgetItem(QStringList{k.caption});
        node->setIcon(0, CategoryNodeIcon());
        TreeView1->addTopLevelItem(node);
    }
    TreeView1->installEventFilter(this);

    // The grid holds a pointer to FDM_Master1, which is why the destructor has to detach it.
    cxGDBTV_M = MakeMasterListGrid(this, &FDM_Master1);
    cxGDBTV_M->setColumns({
        ListColumn("stylename", QStringLiteral("样式名称")),
        ListColumn("MydefineName", QStringLiteral("自定义抬头")),
        ListColumn("remark", QStringLiteral("说明")),
        ListColumn("defaultstyle", QStringLiteral("默认"), GridEditorKind::CheckBox, 50),
        ListColumn("PrintFile", QStringLiteral("打印文件名称")),
    });
    cxGDBTV_M->setColumnsFitToWidth(true);

    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(TreeView1);
    splitter->addWidget(cxGDBTV_M);
    // The grid, index 1, takes the extra width when the window grows; the tree keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({150, 600});

    auto *panel = new QVBoxLayout;
    panel->setContentsMargins(6, 6, 6, 6);
    panel->setSpacing(6);
    BitBtn1 = MakePanelButton(this, "BitBtn1", QStringLiteral("编辑样式"));
    BitBtn2 = MakePanelButton(this, "BitBtn2", QStringLiteral("新增样式"));
    BitBtn8 = MakePanelButton(this, "BitBtn8", QStringLiteral("修改抬头"));
    BitBtn10 = MakePanelButton(this, "BitBtn10", QStringLiteral("导入样式"));
    BitBtn4 = MakePanelButton(this, "BitBtn4", QStringLiteral("导出样式"));
    BitBtn9 = MakePanelButton(this, "BitBtn9", QStringLiteral("恢复默认样式"));
    BitBtn7 = MakePanelButton(this, "BitBtn7", QStringLiteral("删除样式"));
    BitBtn5 = MakePanelButton(this, "BitBtn5", QStringLiteral("预览样式"));
    BitBtn3 = MakePanelButton(this, "BitBtn3", QStringLiteral("退出(&C)"));
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn8, BitBtn10, BitBtn4, BitBtn9, BitBtn7, BitBtn5})
        panel->addWidget(b);
    // The stretch pushes the exit button to the bottom, away from the actions.
    panel->addStretch(1);
    panel->addWidget(BitBtn3);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addLayout(panel);
    // Comes after the panel is filled, because the chain is made from the buttons in that layout.
    ChainAfterGrid(cxGDBTV_M, LayoutButtons(panel));

    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn2Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn8Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn10Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn4Click);
    connect(BitBtn9, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn9Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn7Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn5Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn3Click);
    // The arrow keys choose a kind; a click loads it, also the kind already chosen.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] {
        // A mouse press changes the current item while the button is still down, and itemClicked
        // follows on release. Skipping the change here makes a click load once, not twice.
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            TreeView1Click();
    });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
}

// Members are destroyed before QObject deletes the child widgets, so without this the grid would
// outlive the table it points to.
TFrm_PR_PrintCfgList::~TFrm_PR_PrintCfgList()
{
    // The grid lets go of the table before the table goes.
    cxGDBTV_M->setTable(nullptr);
}

// Sizing, choosing the first kind and the first load happen once; showing the window again keeps
// the kind and rows it had.
void TFrm_PR_PrintCfgList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    SizeFormToWorkArea(this);
    CurrentKind = 0;
    BaseCondition = QStringLiteral(" 1=1");
    {
        // Selecting the node would otherwise fire currentItemChanged and load the styles a second
        // time beside the call below.
        const QSignalBlocker block(TreeView1);
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    }
    LoadStyles();
}

void TFrm_PR_PrintCfgList::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    EnforceMinFormSize(this);
}

bool TFrm_PR_PrintCfgList::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the kind tree goes on to the styles.
    if (watched == TreeView1 && IsPlainEnterKey(event)) {
        cxGDBTV_M->treeView()->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Also runs for the kind already chosen, which makes a click on it a refresh. The tree's focus is
// noted before the load starts, and ShowWait gives it back at the end.
void TFrm_PR_PrintCfgList::TreeView1Click()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node)
        return;
    CurrentKind = TreeView1->indexOfTopLevelItem(node);
    BaseCondition = QStringLiteral(" 1=1");
    // Walking the kinds with the arrow keys keeps the keyboard in the tree.
    if (TreeView1->hasFocus())
        m_focusAfterLoad = TreeView1;
    LoadStyles();
}

// Mode 0 is a load, mode 1 a deletion; the step is passed on to ListShowWaitStep in both cases.
void TFrm_PR_PrintCfgList::ShowWait(bool show, const QString &text, int mode)
{
    ListShowWaitStep(this, cxGDBTV_M, show, text, mode);
    // Only the end of a load returns the focus, and only once, since the pointer is then cleared.
    // While the window is disabled it could not take the focus, so the wish is kept for a later
    // call.
    if (!show && mode == 0 && m_focusAfterLoad && isEnabled()) {
        m_focusAfterLoad->setFocus();
        m_focusAfterLoad = nullptr;
    }
}

void TFrm_PR_PrintCfgList::LoadStyles()
{
    // The kind is fixed at the moment of the call; choosing another node while the worker runs
    // does not change this query.
    const int kind = CurrentKind;
    RunWorker(this, [this, kind] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text, 0); },
                       WaitTextLoading, [&] {
                           QString condition;
                           SyncStep([&] {
                               // Built in a SyncStep because BaseCondition and CurrentCondition
                               // are members shared with the window. The query gets its own copy:
                               // kind 2 gives " 1=1 and flag=2".
                               CurrentCondition = BaseCondition + QStringLiteral(" and flag=")
                                                  + QString::number(kind);
                               condition = CurrentCondition;
                           });
                           // A set default mark is 1: defaults first, then by number.
                           MemTable rows;
                           LoadPagedData(&rows, PagedMode::AllRows, QStringLiteral("pr_printcfg"),
                                         QStringLiteral("*"), QStringLiteral("defaultstyle desc,curno asc"),
                                         false, QString(), 1, condition);
                           SyncStep([&] {
                               // The rows are replaced in one step, so the grid never shows a
                               // half-filled table.
                               FDM_Master1.assign(std::move(rows));
                               // The new rows come in the query's order, which a sort mark left
                               // from the previous kind would contradict.
                               ClearGridSortOrder(cxGDBTV_M);
                           });
                       });
    });
}

// The actions read fields of the table's current row through asString and asInt, so they test this
// first.
bool TFrm_PR_PrintCfgList::HasCurrentStyle() const
{
    return FDM_Master1.isActive() && !FDM_Master1.isEmpty() && FDM_Master1.currentRow() >= 0;
}

// Design 1 opens the template for editing, 0 for preview. No current row ends silently; an empty
// file name shows the caller's text, and a name without a file on disk shows StyleFileMissingText.
void TFrm_PR_PrintCfgList::OpenTemplate(int design, const QString &noStyleText)
{
    if (!HasCurrentStyle())
        return;
    const QString file = FDM_Master1.asString(QStringLiteral("PrintFile"));
    if (file.isEmpty()) {
        ShowInfoBox(noStyleText, this);
        return;
    }
    // isFile() is also false for a folder of that name.
    if (!QFileInfo(PrintTemplatePath(file)).isFile()) {
        ShowInfoBox(StyleFileMissingText, this);
        return;
    }
    PrintStyle(design, 0, NoDocumentCondition, nullptr, 0,
               FDM_Master1.asInt(QStringLiteral("printcfgid")), this);
}

void TFrm_PR_PrintCfgList::OpenEditor(int openMode, const QString &source, const QString &presetName)
{
    // The fields must be set before exec(), because the editor reads them on its first show.
    auto editor = std::make_unique<TFrm_PR_PrintCfgEdit1>(this);
    editor->OpenMode = openMode;
    editor->StyleKind = CurrentKind;
    editor->TemplateSourcePath = source;
    editor->ListView = cxGDBTV_M;
    // Useful for a new style only: in change mode the load overwrites the name box.
    if (!presetName.isEmpty())
        editor->Edit1->setText(presetName);
    // The result is not needed, since a successful save has already put its row into the list.
    editor->exec();
    // The editor is destroyed before this window is activated, so it is no longer there to hold
    // the focus.
    editor.reset();
    // The keyboard comes back to the list, also where no window manager hands it back.
    activateWindow();
}

void TFrm_PR_PrintCfgList::BitBtn1Click()
{
    if (m_rights.check(m_rights.change(), QStringLiteral("修改"), this))
        OpenTemplate(1, QStringLiteral("请选择您要编辑的样式！"));
}

void TFrm_PR_PrintCfgList::BitBtn5Click()
{
    // Previewing changes nothing and asks no right.
    OpenTemplate(0, QStringLiteral("请选择您要预览的样式！"));
}

void TFrm_PR_PrintCfgList::BitBtn2Click()
{
    // An empty source makes the editor copy the kind's sample.
    if (m_rights.check(m_rights.add(), QStringLiteral("新增"), this))
        OpenEditor(0, QString(), QString());
}

void TFrm_PR_PrintCfgList::BitBtn10Click()
{
    // The right is asked before the file dialog, so nobody picks a file only to be refused.
    if (!m_rights.check(m_rights.add(), QStringLiteral("新增"), this))
        return;
    const QString path = Prompts::openFileName(this, QString(), QString(), TemplateFileFilter);
    if (path.isEmpty())
        return;
    // The file's name without its last suffix becomes the suggested style name: "A.b.fr3" gives
    // "A.b".
    OpenEditor(0, path, QFileInfo(path).completeBaseName());
}

void TFrm_PR_PrintCfgList::BitBtn8Click()
{
    // Opens the same editor in change mode, where the name, remark and default mark can be changed
    // along with the title.
    if (m_rights.check(m_rights.change(), QStringLiteral("修改"), this) && HasCurrentStyle())
        OpenEditor(1, QString(), QString());
}

void TFrm_PR_PrintCfgList::BitBtn4Click()
{
    if (!m_rights.check(m_rights.exportRows(), QStringLiteral("导出"), this) || !HasCurrentStyle())
        return;
    // Suggests the style's name with the template suffix, such as "X.fr3" for a style named X; a
    // cancelled dialog gives an empty path and ends the export.
    const QString target = Prompts::saveFileName(
        this, QString(), FDM_Master1.asString(QStringLiteral("stylename")) + QStringLiteral(".fr3"),
        TemplateFileFilter);
    if (target.isEmpty())
        return;
    // The returned text is shown whatever the outcome, so success and failure take the same way.
    ShowInfoBox(ExportStyleTemplate(FDM_Master1.asString(QStringLiteral("PrintFile")), target), this);
}

void TFrm_PR_PrintCfgList::BitBtn9Click()
{
    if (!m_rights.check(m_rights.change(), QStringLiteral("修改"), this) || !HasCurrentStyle())
        return;
    if (!Prompts::question(this, RestoreQuestionText))
        return;
    const QString file = FDM_Master1.asString(QStringLiteral("PrintFile"));
    if (file.isEmpty()) {
        ShowInfoBox(QStringLiteral("请选择您要恢复的样式！"), this);
        return;
    }
    // Works on the template file by kind and name; the row in the list is neither changed nor
    // reloaded here.
    ShowInfoBox(RestoreStyleTemplate(CurrentKind, file), this);
}

void TFrm_PR_PrintCfgList::BitBtn7Click()
{
    if (!m_rights.check(m_rights.remove(), QStringLiteral("删除"), this) || !HasCurrentStyle())
        return;
    // The ticked styles go, not the focused one: the question names them. Nothing ticked,
    // nothing to delete: no question.
    QStringList names;
    // The positions are those of the grid, which may be sorted differently from the table, so
    // sourceRowAt turns each into a table row before the name is read.
    for (int position : CollectTickedRowKeys(cxGDBTV_M, FDM_Master1, QStringLiteral("printcfgid")).positions)
        names << FDM_Master1.valueAt(cxGDBTV_M->sourceRowAt(position), QStringLiteral("stylename")).toString();
    // The order of the two tests keeps the question from appearing with no names in it.
    if (names.isEmpty()
        || !Prompts::question(this, QStringLiteral("是否确定删除") + BracketedNames(names) + QStringLiteral("？")))
        return;
    // The files are named here: the worker does not read the shown table.
    auto files = std::make_shared<QHash<qint64, QString>>();
    // All rows are entered, ticked or not; the deletion then looks up just the keys it is given.
    // The shared pointer lets the hash live as long as the callback needs it, even after this
    // method has returned.
    for (int r = 0; r < FDM_Master1.recordCount(); ++r)
        files->insert(FDM_Master1.valueAt(r, QStringLiteral("printcfgid")).toLongLong(),
                      FDM_Master1.valueAt(r, QStringLiteral("PrintFile")).toString());
    // Passes mode 1 to ShowWait, so the end of a deletion does not use up a focus wish meant for a
    // load.
    DeleteTickedListRows(
        this, cxGDBTV_M, FDM_Master1, QStringLiteral("pr_printcfg"), QStringLiteral("printcfgid"),
        [this](bool show, const QString &text) { ShowWait(show, text, 1); },
        [files](qint64 key) {
            // A key missing from the hash gives an empty text, just like a style without a file,
            // and then no file is removed.
            const QString file = files->value(key);
            if (!file.isEmpty())
                QFile::remove(PrintTemplatePath(file));
        });
}

void TFrm_PR_PrintCfgList::BitBtn3Click()
{
    close();
}
