// A category box whose drop-down is the category tree, as the master-data editors of this
// folder (customers, suppliers, products) choose a record's category: a box that cannot be
// typed in, the tree with the root "全部", and a bottom bar "清空数据" / "退出". The controls
// are children of the editor, named as the editors name them.
#pragma once

#include <QObject>

class MemTable;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDropDownBox;

inline const QString CategoryBoxPlaceholder = QStringLiteral("下拉选择或双击删除");

class TCategoryTreeBox : public QObject
{
    Q_OBJECT
public:
    // box: the editor's category box; next: where the keyboard goes after a pick.
    TCategoryTreeBox(QWidget *editor, TDropDownBox *box, QWidget *next);

    QWidget *PL_TreeView;
    QTreeWidget *TreeView1;
    QToolButton *SpBtClear;   // "清空数据"
    QToolButton *SpBtClose;   // "退出"

    // Refills the tree from the category rows (window thread).
    void Fill(const MemTable &rows, const QString &keyField);
    // The box takes the category (id 0 and "" clear it).
    void SetCategory(qint64 id, const QString &name);

    // Double click or Enter on a node: a category is taken, the root "全部" clears the box,
    // no node changes nothing; the drop-down closes and the keyboard goes on.
    void TreeView1DblClick();
    void SpBtClearClick();
    void SpBtCloseClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDropDownBox *m_box;
    QWidget *m_next;
};
