/*
 * Shows a window with the dictionary kinds in a tree and the entries of the chosen kind in a grid.
 * Choosing a node runs TreeView1Click, which finds the kind by the node's text and copies its
 * table, key and condition into the members the inherited list loads from. MakeItemEditor later
 * hands the table, key and captions on to the editor, so an entry is added to the kind last
 * chosen.
 */
#include "organisation/AA_BaseList.h"

#include "organisation/AA_BaseEdit1.h"
#include "organisation/Dictionaries.h"
#include "platform/grid/GridView.h"
#include "shared/CategoryTree.h"

#include <QKeyEvent>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>

TFrm_AA_BaseList::TFrm_AA_BaseList(QWidget *owner)
    : TMasterDataList(DictionaryRights, owner)
{
    setObjectName(QStringLiteral("Frm_AA_BaseList"));
    setWindowTitle(QStringLiteral("系统字典"));
    resize(598, 544);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setFrameShape(QFrame::NoFrame);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each kind with the tree images: a closed folder, an open one when selected.
    const QIcon icon = CategoryNodeIcon();
    // The caption is also the lookup key: TreeView1Click finds the kind again by the node's text,
    // so that text must stay exactly the kind's caption.
    for (const DictionaryKind &k : DictionaryKinds()) {
        auto *item = new QTreeWidgetItem(QStringList{k.caption});
        item->setIcon(0, icon);
        TreeView1->addTopLevelItem(item);
    }
    TreeView1->installEventFilter(this);

    Splitter1 = new QSplitter(this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(cxGDBTV_M);
    // Only the grid takes up extra width; the tree starts at 145 of the 598 and the grid at 453.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({145, 598 - 145});
    SetBody(Splitter1);

    cxGDBTV_M->setColumns({
        ListColumn("name", QStringLiteral("名称")),
        ListColumn("namecode", QStringLiteral("助记码")),
        ListColumn("defaultflag", QStringLiteral("默认标志"), GridEditorKind::CheckBox),
        ListColumn("useflag", QStringLiteral("停用标志"), GridEditorKind::CheckBox),
    });

    // The mouse and the arrow keys both choose a kind.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Click(); });
}

void TFrm_AA_BaseList::showEvent(QShowEvent *event)
{
    if (!TreeView1->currentItem()) {
        // Choosing the first kind loads it; the base's first load then finds nothing new.
        const QSignalBlocker block(TreeView1);
        // With the tree's signals held back, currentItemChanged does not run TreeView1Click a
        // second time for the same choice.
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
        TreeView1Click();
    }
    TMasterDataList::showEvent(event);
}

void TFrm_AA_BaseList::TreeView1Click()
{
    const QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node)
        return;
    const DictionaryKind *kind = FindDictionaryKind(node->text(0));
    if (!kind)
        return;
    KindCondition.clear();
    KindCaption = kind->caption;
    TableName = kind->table;
    KeyFieldName = kind->key;
    FieldLabel = kind->label;
    KindCondition = kind->condition;
    NameFieldName = QStringLiteral("name");
    ListOrder = QStringLiteral("defaultflag asc,name asc");
    // A hidden window only notes the kind. Inside showEvent the window already counts as visible,
    // so the first kind does load.
    if (!isVisible())
        return;
    if (TreeView1->hasFocus())
        SetFocusAfterLoad(TreeView1);
    ReloadDictionaryList();
}

bool TFrm_AA_BaseList::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the kind list goes on to the entries.
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cxGDBTV_M->treeView()->setFocus();
            // Consumed here, so the tree does not act on the key as well.
            return true;
        }
    }
    return TMasterDataList::eventFilter(watched, event);
}

TMasterDataEdit *TFrm_AA_BaseList::MakeItemEditor()
{
    auto *editor = new TFrm_AA_BaseEdit1(this);
    // KindCondition is not handed over; the editor tells kinds that share a table apart by
    // KindCaption.
    editor->KindCaption = KindCaption;
    editor->FieldLabel = FieldLabel;
    editor->TableName = TableName;
    editor->NameFieldName = NameFieldName;
    editor->KeyFieldName = KeyFieldName;
    return editor;
}
