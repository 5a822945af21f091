/*
 * Shows one category table as a tree, either to manage it or, with PickMode 1, to choose a
 * category from it. The opener sets TableName, KeyFieldName and PickMode before the dialog is
 * shown, since the first showEvent arranges the buttons and starts the load. ReloadCategoryTree
 * selects the rows, fills the tree and restores a selection; commands for a single category act on
 * what SelectedItem returns. Changing commands ask CheckRight first; adding and editing reload the
 * tree after a save, while the deletes take the nodes out of the widget themselves.
 */
#include "organisation/Clt_TreeList.h"

#include "organisation/CategoryNodes.h"
#include "organisation/Clt_TreeEdit1.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/PickerKeys.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

TFrm_Clt_TreeList::TFrm_Clt_TreeList(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("Frm_Clt_TreeList"));
    setFont(MasterWindowFont());
    setMinimumSize(470, 500);
    resize(470, 500);

    SpBtAddSame = MakeToolButton(this, "SpBtAddSame", QStringLiteral("新增同级"), 64);
    SpBtAddChild = MakeToolButton(this, "SpBtAddChild", QStringLiteral("新增下级"), 64);
    SpBtEdit = MakeToolButton(this, "SpBtEdit", QStringLiteral("修改"), 64);
    SpBtDelete = MakeToolButton(this, "SpBtDelete", QStringLiteral("删除"), 64);
    SpBtPick = MakeToolButton(this, "SpBtPick", QStringLiteral("开始更新"), 64);
    // PickMode is not yet known here; showEvent decides whether this button or the four editing
    // ones are visible.
    SpBtPick->hide();
    SpBtClose = MakeToolButton(this, "SpBtClose", QStringLiteral("退出"), 64);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    for (QToolButton *b : {SpBtAddSame, SpBtAddChild, SpBtEdit, SpBtDelete})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(SpBtPick);
    bar->addWidget(SpBtClose);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // Several nodes can be marked, but add, edit and delete work on the single one SelectedItem
    // chooses.
    TreeView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setToolTip(CategoryTreeHintText);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("刷新"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(N1);   // F5 works while the menu is closed
    N2 = PopupMenu1->addAction(QStringLiteral("全部删除"));
    N2->setObjectName(QStringLiteral("N2"));
    PopupMenu1->addSeparator();
    N3 = PopupMenu1->addAction(QStringLiteral("展开全部"));
    N3->setObjectName(QStringLiteral("N3"));
    N4 = PopupMenu1->addAction(QStringLiteral("只显示第一级"));
    N4->setObjectName(QStringLiteral("N4"));
    // The position comes in viewport coordinates, as for other scroll areas, so the viewport maps
    // it to the screen.
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(at));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(TreeView1, 1);
    ChainAfterGrid(TreeView1, LayoutButtons(bar));

    connect(SpBtAddSame, &QToolButton::clicked, this, &TFrm_Clt_TreeList::SpBtAddSameClick);
    connect(SpBtAddChild, &QToolButton::clicked, this, &TFrm_Clt_TreeList::SpBtAddChildClick);
    connect(SpBtEdit, &QToolButton::clicked, this, &TFrm_Clt_TreeList::SpBtEditClick);
    connect(SpBtDelete, &QToolButton::clicked, this, &TFrm_Clt_TreeList::SpBtDeleteClick);
    connect(SpBtPick, &QToolButton::clicked, this, &TFrm_Clt_TreeList::SpBtPickClick);
    connect(SpBtClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TFrm_Clt_TreeList::TreeView1DblClick);
    connect(N1, &QAction::triggered, this, &TFrm_Clt_TreeList::N1Click);
    connect(N2, &QAction::triggered, this, &TFrm_Clt_TreeList::N2Click);
    connect(N3, &QAction::triggered, this, &TFrm_Clt_TreeList::N3Click);
    connect(N4, &QAction::triggered, this, &TFrm_Clt_TreeList::N4Click);
}

TFrm_Clt_TreeList::~TFrm_Clt_TreeList() = default;

void TFrm_Clt_TreeList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The opener's members are in place by now, also when set as properties.
    const bool pick = PickMode == 1;
    for (QToolButton *b : {SpBtAddSame, SpBtAddChild, SpBtEdit, SpBtDelete})
        b->setVisible(!pick);
    // With no shortcut of its own, 全部删除 cannot be reached in pick mode once hidden; refresh,
    // expand and collapse stay.
    N2->setVisible(!pick);
    SpBtPick->setVisible(pick);
    TreeView1->setFocus();
    ReloadCategoryTree();
}

bool TFrm_Clt_TreeList::eventFilter(QObject *watched, QEvent *event)
{
    // In pick mode Enter or the picker's Ctrl+Enter on a category picks it, as a double click
    // does.
    if (watched == TreeView1 && PickMode == 1 && (IsPlainEnterKey(event) || IsPickKey(event))) {
        SpBtPickClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QTreeWidgetItem *TFrm_Clt_TreeList::SelectedItem() const
{
    // In extended selection the current node need not be selected: after Ctrl+click takes A out of
    // the marked A and B, A is still current, and B is returned. Null means nothing is marked.
    QTreeWidgetItem *current = TreeView1->currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QTreeWidgetItem *> selected = TreeView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

NODEDATA TFrm_Clt_TreeList::SelectedNode() const
{
    return NodeDataOf(SelectedItem());
}

void TFrm_Clt_TreeList::ShowWait(bool show, const QString &text)
{
    ShowWaitStep(this, show, text);
    // A disabled window cannot take the focus, so the tree gets it back only when the window is
    // usable again.
    if (!show && isEnabled())
        TreeView1->setFocus();
}

void TFrm_Clt_TreeList::ReloadCategoryTree(int nodeId)
{
    const QString table = TableName;
    if (table.isEmpty())
        return;
    const QTreeWidgetItem *current = TreeView1->currentItem();
    const int keptId = current ? NodeDataOf(current).id : 0;
    RunWorker(this, [this, table, nodeId, keptId] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); },
                       WaitTextLoading, [&] {
                           MemTable rows;
                           // A failed select has been logged and leaves the tree empty.
                           LoadPagedData(&rows, PagedMode::AllRowsCounted, table,
                                         QStringLiteral("*"), QStringLiteral("tablecode asc"),
                                         false, QString(), 1, QString());
                           // rows is captured by reference, so this step must finish before the
                           // enclosing call returns. The widget and FDM_Master1 are changed only
                           // in here, after the select has ended.
                           SyncStep([&] {
                               FDM_Master1.assign(std::move(rows));
                               FillCategoryTree(FDM_Master1, PickMode == 1, TreeView1, KeyFieldName);
                               // The category asked for comes first, then the one that was
                               // current, then the first top-level node. After saving key 12 that
                               // is 12; if 12 is not found and 7 was current it is 7, unless 7 is
                               // gone too.
                               QTreeWidgetItem *shown = FindCategoryNode(TreeView1, nodeId);
                               if (!shown)
                                   shown = FindCategoryNode(TreeView1, keptId);
                               if (!shown)
                                   shown = TreeView1->topLevelItem(0);
                               SelectCategoryNode(TreeView1, shown);
                           });
                       });
    });
}

bool TFrm_Clt_TreeList::CheckRight(const char *operation, const QString &word)
{
    // The table decides the module, so one dialog serves all the category trees: "aa_goodstype" is
    // checked under 005, "aa_customertype" under 008.
    const MasterRights rights = CategoryRights(TableName);
    return rights.check(rights.code(operation), word, this);
}

void TFrm_Clt_TreeList::OpenEditor(int nodeMode, int parentId, const NODEDATA &node)
{
    TFrm_Clt_TreeEdit1 editor(this);
    // Everything has to be set before exec(), because the editor's showEvent reads the table for
    // the rights and the boxes for the original texts.
    editor.NodeMode = nodeMode;
    editor.ParentId = parentId;
    editor.TableName = TableName;
    editor.KeyFieldName = KeyFieldName;
    if (nodeMode == 2) {
        editor.NodeId = node.id;
        editor.Edit1->setText(node.name);
        editor.Edit2->setText(node.tablecode);
    }
    editor.exec();
    // Saved is asked, not the result of exec(): 保存新增 stores and leaves the editor open, so a
    // dialog cancelled afterwards may still have added categories. SavedId, the last of them, is
    // the node the reload looks for.
    const bool saved = editor.Saved == 1;
    // The keyboard comes back to the tree, also where no window manager hands it back.
    activateWindow();
    TreeView1->setFocus();
    if (saved)
        ReloadCategoryTree(editor.SavedId);
}

namespace {
// The key of the node's parent in the tree; -1 for none or a top-level node.
int TreeParentId(const QTreeWidgetItem *item)
{
    return item && item->parent() ? NodeDataOf(item->parent()).id : -1;
}
} // namespace

// With node 12 under node 5 selected, the new category gets parent 5 here and 12 in
// SpBtAddChildClick; with nothing selected both give -1, the top.
void TFrm_Clt_TreeList::SpBtAddSameClick()
{
    if (CheckRight("03", QStringLiteral("新增")))
        OpenEditor(0, TreeParentId(SelectedItem()), {});
}

void TFrm_Clt_TreeList::SpBtAddChildClick()
{
    if (!CheckRight("03", QStringLiteral("新增")))
        return;
    const QTreeWidgetItem *item = SelectedItem();
    OpenEditor(1, item ? NodeDataOf(item).id : -1, {});
}

void TFrm_Clt_TreeList::SpBtEditClick()
{
    if (!CheckRight("04", QStringLiteral("修改")))
        return;
    const QTreeWidgetItem *item = SelectedItem();
    if (item)
        OpenEditor(2, TreeParentId(item), NodeDataOf(item));
}

void TFrm_Clt_TreeList::SpBtDeleteClick()
{
    if (!CheckRight("05", QStringLiteral("删除")))
        return;
    QTreeWidgetItem *item = SelectedItem();
    if (!item || !Prompts::question(this, DeleteCategoryQuestionText))
        return;
    QString answer;
    // Sub-categories seen in the tree refuse without a query; DeleteCategoryNode tests the table
    // again, since another user may have added one after the last load.
    if (item->childCount() > 0)
        answer = CategoryHasChildrenText;
    else
        answer = DeleteCategoryNode(TableName, KeyFieldName, NodeDataOf(item).id);
    if (!answer.isEmpty()) {
        ShowInfoBox(answer, this);
        return;
    }
    // Deleting the item takes it out of the tree widget, which spares a reload. It must wait for
    // the empty answer, or a category still stored would vanish from view.
    delete item;
    // The node the tree moved to is the one the next command acts on.
    SelectCategoryNode(TreeView1, TreeView1->currentItem());
}

void TFrm_Clt_TreeList::SpBtPickClick()
{
    if (!SelectedItem()) {
        ShowInfoBox(PickCategoryFirstText, this);
        return;
    }
    // 退出 rejects without setting this, which tells a choice from a plain close; the selection
    // stays in the tree for SelectedNode.
    Picked = 1;
    accept();
}

void TFrm_Clt_TreeList::TreeView1DblClick()
{
    if (PickMode == 1)
        SpBtPickClick();
}

void TFrm_Clt_TreeList::N1Click()
{
    ReloadCategoryTree();
}

void TFrm_Clt_TreeList::N2Click()
{
    if (!CheckRight("05", QStringLiteral("删除"))
        || !Prompts::question(this, DeleteAllCategoriesQuestionText))
        return;
    const QString answer = DeleteRecord(TableName, QString());
    if (!answer.isEmpty()) {
        ShowInfoBox(answer, this);
        return;
    }
    // Only the widget is emptied; FDM_Master1 keeps the rows of the last load until the next one.
    TreeView1->clear();
}

void TFrm_Clt_TreeList::N3Click()
{
    TreeView1->expandAll();
}

void TFrm_Clt_TreeList::N4Click()
{
    // Top-level nodes stay visible and nothing is removed, so 展开全部 brings the rest back.
    TreeView1->collapseAll();
}
