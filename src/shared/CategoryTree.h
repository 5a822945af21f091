// The category trees (products, customers, suppliers): every node carries a NODEDATA record
// with the category's key, parent key, name, level code and code. In pick mode the tree has an
// extra root "全部" with key -1, which the lists treat as no category.
#pragma once

#include <QIcon>
#include <QMetaType>
#include <QString>

class MemTable;
class QTreeWidget;
class QTreeWidgetItem;

struct NODEDATA
{
    int id = -1;          // key of the category row; -1 for the root
    int parentid = -1;    // key of the parent; -1 at the top and for the root
    QString name;         // also the node's text
    QString levelcode;    // "-1" for the root
    QString tablecode;    // "-1" for the root

    bool operator==(const NODEDATA &) const = default;
};
Q_DECLARE_METATYPE(NODEDATA)

// The item role that holds a node's record (the item owns it; it goes with the item).
inline constexpr int NodeDataRole = Qt::UserRole + 1;

// The record of a node; a default record (id -1, empty name) for a null item or one without.
NODEDATA NodeDataOf(const QTreeWidgetItem *item);

// Refills the tree from the category rows: one node per row (key from keyField, "parentid",
// "name", "levelcode", "tablecode"), hung under the node of its parent key; siblings keep the
// rows' order. A row whose parent key is missing stays at the top. Duplicate keys: children
// go to the first node of that key. With root, "全部" heads the tree and takes every
// top-level category. The tree ends collapsed, the root expanded one level. The rows are only
// read.
void FillCategoryTree(const MemTable &data, bool withRoot, QTreeWidget *tree, const QString &keyField);

// The node of the category key, the first one in the tree's order; null when none.
QTreeWidgetItem *FindCategoryNode(const QTreeWidget *tree, int id);

// Makes the node the current one and the only one selected, its parents expanded and the node
// scrolled into view; null leaves the tree as it is. The commands act on the selected node, so
// a node the program puts the keyboard on is selected too.
void SelectCategoryNode(QTreeWidget *tree, QTreeWidgetItem *item);

// Node images: 0 a closed folder (normal), 1 an open one (selected), as one icon.
QIcon CategoryNodeIcon();
