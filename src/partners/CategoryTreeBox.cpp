/*
 * Joins a read-only box to a drop-down panel holding the category tree. A pick runs from the tree
 * to SetCategory, which stores the id as the box's tag and the name as its text, so the two change
 * together. Enter in the tree is routed to the same handler as a double click. Fill has to run
 * before there is anything to pick.
 */
#include "partners/CategoryTreeBox.h"

#include "platform/DropDownBox.h"
#include "platform/EnterChain.h"
#include "shared/CategoryTree.h"
#include "shared/PickerKeys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TCategoryTreeBox::TCategoryTreeBox(QWidget *editor, TDropDownBox *box, QWidget *next)
    : QObject(editor), m_box(box), m_next(next)
{
    box->setTextEditable(false);
    box->setPlaceholderText(CategoryBoxPlaceholder);

    PL_TreeView = new QWidget(editor);
    PL_TreeView->setObjectName(QStringLiteral("PL_TreeView"));
    // An explicit hide keeps this child from appearing with the editor when that is first shown.
    PL_TreeView->hide();
    // The width is read once, here: a box 180 wide gets a panel of 260, one 320 wide a panel of
    // 320.
    PL_TreeView->resize(qMax(box->width(), 260), 300);
    TreeView1 = new QTreeWidget(PL_TreeView);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setToolTip(QStringLiteral("双击或回车选择类别......"));
    TreeView1->installEventFilter(this);
    SpBtClear = MakePickerButton(PL_TreeView, "SpBtClear", QStringLiteral("清空数据"), QStringLiteral("清空已选数据"));
    SpBtClose = MakePickerButton(PL_TreeView, "SpBtClose", QStringLiteral("退出"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->addWidget(SpBtClear);
    bar->addStretch(1);
    bar->addWidget(SpBtClose);
    auto *layout = new QVBoxLayout(PL_TreeView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(bar);
    // The drop-down focuses the panel: the tree takes the keys.
    PL_TreeView->setFocusProxy(TreeView1);
    box->setPopupControl(PL_TreeView);

    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1DblClick(); });
    connect(SpBtClear, &QToolButton::clicked, this, &TCategoryTreeBox::SpBtClearClick);
    connect(SpBtClose, &QToolButton::clicked, this, &TCategoryTreeBox::SpBtCloseClick);
}

void TCategoryTreeBox::Fill(const MemTable &rows, const QString &keyField)
{
    FillCategoryTree(rows, true, TreeView1, keyField);
}

void TCategoryTreeBox::SetCategory(qint64 id, const QString &name)
{
    m_box->setTag(id);
    m_box->setText(name);
}

void TCategoryTreeBox::TreeView1DblClick()
{
    // A current item that is not selected does not count as a pick, so the box keeps its category.
    if (QTreeWidgetItem *item = TreeView1->currentItem(); item && item->isSelected()) {
        const NODEDATA node = NodeDataOf(item);
        // Ids above 0 are categories and -1 is the root. A node with another id leaves the box as
        // it was, yet the drop-down still closes and the keyboard moves on.
        if (node.id > 0)
            SetCategory(node.id, node.name);
        else if (node.id == -1)
            SetCategory(0, QString());
    }
    m_box->closePopup();
    // The pick moves on as Enter does in the editor's chain.
    EnterAsTab(m_next);
}

void TCategoryTreeBox::SpBtClearClick()
{
    // Clearing sends the focus back to the box through SpBtCloseClick, not on to the next control
    // as a pick does.
    SetCategory(0, QString());
    SpBtCloseClick();
}

void TCategoryTreeBox::SpBtCloseClick()
{
    m_box->closePopupAndFocus();
}

bool TCategoryTreeBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            TreeView1DblClick();
            // The key is consumed here, so the tree does not handle the same Enter again after the
            // pick has moved the focus.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
