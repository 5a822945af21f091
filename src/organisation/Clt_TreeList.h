// The manager of one category tree (products, customers or suppliers). Opened by the main
// window it adds, edits and deletes categories (manage mode); opened by a list it offers the
// tree, with the root "全部", to pick the category a batch update writes (pick mode).
//
//   TFrm_Clt_TreeList picker(this);
//   picker.PickMode = 1;
//   picker.TableName = "aa_goodstype";
//   picker.KeyFieldName = "goodstypeid";
//   picker.setWindowTitle("产品分类");
//   picker.exec();
//   if (picker.Picked == 1) { const NODEDATA node = picker.SelectedNode(); ... }  // id -1: "全部"
#pragma once

#include "platform/grid/MemTable.h"
#include "shared/CategoryTree.h"

#include <QDialog>

class QAction;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

inline const QString CategoryTreeHintText = QStringLiteral("单击右键操作");
inline const QString PickCategoryFirstText = QStringLiteral("请先选择类别！");
inline const QString DeleteCategoryQuestionText = QStringLiteral("是否确定删除数据？");
inline const QString DeleteAllCategoriesQuestionText = QStringLiteral("是否确定删除所有数据？");

class TFrm_Clt_TreeList : public QDialog
{
    Q_OBJECT
    // The main window sets its command's members as properties; the lists set them directly.
    Q_PROPERTY(int PickMode MEMBER PickMode)
    Q_PROPERTY(QString TableName MEMBER TableName)
    Q_PROPERTY(QString KeyFieldName MEMBER KeyFieldName)
    Q_PROPERTY(int Picked MEMBER Picked)
public:
    explicit TFrm_Clt_TreeList(QWidget *owner = nullptr);
    ~TFrm_Clt_TreeList() override;

    int PickMode = 0;       // 0 manage, 1 pick; read when the window shows
    QString TableName;      // "aa_goodstype", "aa_customertype" or "aa_providertype"
    QString KeyFieldName;   // its key column
    int Picked = 0;         // 1 when a category was confirmed in pick mode

    MemTable FDM_Master1{QStringLiteral("FDM_Master1")};
    QTreeWidget *TreeView1;
    QToolButton *SpBtAddSame;    // "新增同级"
    QToolButton *SpBtAddChild;   // "新增下级"
    QToolButton *SpBtEdit;       // "修改"
    QToolButton *SpBtDelete;     // "删除"
    QToolButton *SpBtPick;       // "开始更新" (pick mode)
    QToolButton *SpBtClose;      // "退出"
    QMenu *PopupMenu1;
    QAction *N1;   // "刷新" (F5)
    QAction *N2;   // "全部删除"
    QAction *N3;   // "展开全部"
    QAction *N4;   // "只显示第一级"

    // The selected node (the current one when it is selected, else the first selected), null
    // for none; and its record (id -1 for "全部" and for none).
    QTreeWidgetItem *SelectedItem() const;
    NODEDATA SelectedNode() const;

    // Loads every category of TableName on a worker behind the wait window and refills the
    // tree. The node of the key nodeId is then current and selected, else the node that was
    // current before, else the first one.
    void ReloadCategoryTree(int nodeId = 0);
    // The window's wait step: the shared wait window and the window disabled, or the reverse
    // with the keyboard in the tree.
    void ShowWait(bool show, const QString &text);

    void SpBtAddSameClick();
    void SpBtAddChildClick();
    void SpBtEditClick();
    void SpBtDeleteClick();
    void SpBtPickClick();
    void TreeView1DblClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs the category editor; the tree is reloaded when it saved.
    void OpenEditor(int nodeMode, int parentId, const NODEDATA &node);
    bool CheckRight(const char *operation, const QString &word);
    bool m_shown = false;
};
