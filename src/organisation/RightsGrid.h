// The rights grid of the staff editor: modules by operations over a TRightsGridModel, ticked
// and cleared by mouse presses and by the batch commands of its context menu.
//
// A press acts on the cell that is selected when it is handled: a left press selects the cell
// under the pointer first, a right press keeps the selection (so it toggles the cell selected
// before) and opens the menu. Presses that land on the fixed columns, the headings or beside
// the cells change nothing. By the keyboard the arrows, Home, End and the page keys move the
// current cell over the operation cells (the first key, or the focus taken by Tab, puts it on
// the first one), Space toggles it, and the menu key or Shift+F10 opens the menu over it, whose
// row and column commands act on its row and column.
//
// Window thread only; the load runs on a worker of the grid's own.
#pragma once

#include <QPointer>
#include <QTableView>

class QAction;
class QMenu;
class QPainter;
class QStyleOptionViewItem;
class TActivityIndicator;
class TRightsGridModel;

class TRightsGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TRightsGrid(QWidget *parent = nullptr);

    TRightsGridModel *Rights = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N4 = nullptr;   // "添加所有权限"
    QAction *N5 = nullptr;   // "清除所有权限"
    QAction *N7 = nullptr;   // "添加本行所有权限"
    QAction *N8 = nullptr;   // "清除本行所有权限"
    QAction *N10 = nullptr;  // "添加本列所有权限"
    QAction *N11 = nullptr;  // "清除本列所有权限"

    // Loads the member's rights on a worker: the indicator shows meanwhile and is hidden
    // whether or not the load failed; a failed load leaves the numbers and module names only.
    void StartStaffRightsLoad(int staffId, TActivityIndicator *AID_Right);

    // Owner draw of one cell, after the grid's own background.
    void DrawRightsCell(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const;

    void N4Click();
    void N5Click();
    void N7Click();
    void N8Click();
    void N10Click();
    void N11Click();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static void RunStaffRightsLoad(QPointer<TRightsGrid> grid, int staffId,
                                   QPointer<TActivityIndicator> indicator);
    // Column widths and header of the columns the model has now.
    void LayoutColumns();
    void StringGrid1MouseDown(QMouseEvent *event);
    void OpenPopupMenu(const QPoint &viewportPos);
    // The first operation cell while there is no current cell and the rights are shown;
    // otherwise none.
    QModelIndex FirstCellIfNone() const;
    // A key that acts on the current cell finds one: that first cell when there is none yet.
    void EnsureCurrentCell();
};
