/*
 * Fills a tree widget with category nodes from the rows of a MemTable, then finds and selects
 * nodes in it. FillCategoryTree works in two passes: it makes a top-level node for each row and
 * indexes the nodes by key, then moves them under their parents, so a child's row may come before
 * its parent's. NewNode stores the record that NodeDataOf reads back, and both the second pass and
 * FindCategoryNode go by that record, not by the node's text.
 */
#include "shared/CategoryTree.h"

#include "platform/grid/MemTable.h"

#include <QHash>
#include <QPainter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

QPixmap FolderPixmap(bool open)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0xB0, 0x80, 0x20));
    p.setBrush(QColor(0xF0, 0xC0, 0x50));
    p.drawRect(QRectF(1.5, 3.5, 6, 3));          // tab
    p.drawRect(QRectF(1.5, 5.5, 13, 8));         // body
    if (open) {
        p.setBrush(QColor(0xFF, 0xE0, 0x90));
        QPolygonF lid;
        lid << QPointF(3.5, 8.5) << QPointF(15.5, 8.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
        p.drawPolygon(lid);
    }
    return pm;
}

QTreeWidgetItem *NewNode(const NODEDATA &data)
{
    auto *item = new QTreeWidgetItem(QStringList{data.name});
    item->setData(0, NodeDataRole, QVariant::fromValue(data));
    item->setIcon(0, CategoryNodeIcon());
    return item;
}

// The node counts as its own ancestor, so a row that names itself as parent is caught too.
bool IsSelfOrAncestor(const QTreeWidgetItem *node, const QTreeWidgetItem *of)
{
    for (const QTreeWidgetItem *p = of; p; p = p->parent())
        if (p == node)
            return true;
    return false;
}

} // namespace

QIcon CategoryNodeIcon()
{
    // Built on the first call, not at program start, because a QPixmap needs a running
    // QGuiApplication.
    static const QIcon icon = [] {
        QIcon i;
        i.addPixmap(FolderPixmap(false), QIcon::Normal);
        i.addPixmap(FolderPixmap(true), QIcon::Selected);
        return i;
    }();
    return icon;
}

NODEDATA NodeDataOf(const QTreeWidgetItem *item)
{
    if (!item)
        return {};
    const QVariant v = item->data(0, NodeDataRole);
    return v.canConvert<NODEDATA>() ? v.value<NODEDATA>() : NODEDATA{};
}

void FillCategoryTree(const MemTable &data, bool withRoot, QTreeWidget *tree, const QString &keyField)
{
    if (!tree)
        return;
    // Deletes the old items, so node pointers kept from before a refill become invalid.
    tree->clear();
    // With sorting on, the tree could reorder the nodes and shift the positions the second pass
    // counts on.
    tree->setSortingEnabled(false);
    tree->setUpdatesEnabled(false);
    // Turns updates back on however the function is left, by an exception too.
    struct Unlock
    {
        QTreeWidget *tree;
        ~Unlock() { tree->setUpdatesEnabled(true); }
    } unlock{tree};

    QHash<QString, QTreeWidgetItem *> index;   // key text -> first node of that key
    QList<QTreeWidgetItem *> top;
    if (withRoot) {
        QTreeWidgetItem *root = NewNode({-1, -1, QStringLiteral("全部"), QStringLiteral("-1"),
                                         QStringLiteral("-1")});
        top << root;
        index.insert(QStringLiteral("-1"), root);
    }
    const int key = data.fieldIndex(keyField);
    const int parent = data.fieldIndex(QStringLiteral("parentid"));
    const int name = data.fieldIndex(QStringLiteral("name"));
    const int level = data.fieldIndex(QStringLiteral("levelcode"));
    const int code = data.fieldIndex(QStringLiteral("tablecode"));
    auto text = [&](int row, int field) { return field < 0 ? QString() : data.valueAt(row, field).toString(); };
    for (int row = 0; row < data.recordCount(); ++row) {
        NODEDATA d;
        d.id = key < 0 ? 0 : data.valueAt(row, key).toInt();
        d.parentid = parent < 0 ? 0 : data.valueAt(row, parent).toInt();
        d.name = text(row, name);
        d.levelcode = text(row, level);
        d.tablecode = text(row, code);
        QTreeWidgetItem *node = NewNode(d);
        top << node;
        const QString k = QString::number(d.id);
        if (!index.contains(k))
            index.insert(k, node);
    }
    tree->addTopLevelItems(top);

    // Hang each top-level node under its parent's node, in order; a node whose parent is
    // itself or one of its own descendants (the root, a loop in the rows) stays where it is.
    for (int i = 0; i < tree->topLevelItemCount();) {
        // Taking out node i moves the next one into position i, so i advances only when a node
        // stays. For rows 5 (parent 6) and 6 (parent 5), node 5 goes under 6; then 6 finds 5,
        // whose ancestor is 6, and stays at the top.
        QTreeWidgetItem *node = tree->topLevelItem(i);
        QTreeWidgetItem *found = index.value(QString::number(NodeDataOf(node).parentid));
        if (!found || IsSelfOrAncestor(node, found)) {
            ++i;
            continue;
        }
        // Qt ignores addChild for an item that still belongs to a tree, so it is taken out first.
        tree->takeTopLevelItem(i);
        found->addChild(node);
    }
    tree->collapseAll();
    // The root is still at position 0: it was added first and, being its own parent by key, was
    // never moved.
    if (withRoot && tree->topLevelItemCount() > 0)
        tree->topLevelItem(0)->setExpanded(true);
}

QTreeWidgetItem *FindCategoryNode(const QTreeWidget *tree, int id)
{
    if (!tree)
        return nullptr;
    // The iterator takes only a non-const tree, hence the cast; the loop just reads.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        if (NodeDataOf(*it).id == id)
            return *it;
    return nullptr;
}

void SelectCategoryNode(QTreeWidget *tree, QTreeWidgetItem *item)
{
    if (!tree || !item)
        return;
    tree->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    tree->scrollToItem(item);
}
