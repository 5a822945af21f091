// Small routines every list and report calls on the window thread so that all grids look and
// behave alike: the common styles and no-data text, the row-number indicator, clearing the
// sort order, focusing the first row, the activity-indicator switch, a menu popped up under a
// button, the keyboard chain from a grid to its window's commands and the guarded opening of
// the column dialog. The export of a grid is GridExport.h,
// the category tree CategoryTree.h, the period words DatePeriods.h.
#pragma once

#include "platform/grid/GridColumn.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class GridView;
class MemTable;
class QLayout;
class QMenu;
class QPainter;
class TActivityIndicator;
class QWidget;
struct GridIndicatorCell;

// The data module's grid styles (content, even and odd rows, header, selection, footer, group
// and group summary) as a grid takes them; the grid's own (empty styles) when there is no data
// module.
GridViewStyles ProgramGridStyles();

// The styles above and the no-data text NoDataText. Every window calls it for its main grid.
void ApplyGridStyles(GridView *view);

// Draws an indicator cell's text (DrawGridIndicatorText) in the canvas's font and the view's
// text colour. True: the cell is drawn (the grid adds nothing). Install it with
// view->setIndicatorPainter, or with UseGridIndicatorCells.
bool DrawGridIndicatorCell(GridView *view, QPainter &canvas, const GridIndicatorCell &cell);
void UseGridIndicatorCells(GridView *view);

// Every column back to no sort order: the rows show in the order they were loaded.
void ClearGridSortOrder(GridView *view);

// Focuses the grid, scrolls to the top and selects the first row; nothing when it has no rows.
void FocusFirstGridRow(GridView *view);

// Puts the controls into the window's Tab chain right after the grid (a GridView's rows, or
// any widget that takes the focus), in the order given; null ones are skipped and each takes
// the focus by Tab, so Enter or Space presses it. The window's other widgets keep their order;
// those that followed the grid follow the last control. Call it once every control stands.
void ChainAfterGrid(QWidget *grid, const QList<QWidget *> &controls);
// The buttons, tick boxes and radio buttons of a layout, its nested layouts included, in the
// layout's order.
QList<QWidget *> LayoutButtons(const QLayout *layout);

// The ticked rows of a grid, read on the window thread for a batch that runs on a worker:
// their positions in the view (first to last) and the key of each.
struct TickedRowKeys {
    QList<int> positions;
    QHash<int, qint64> keys;   // by position
};
TickedRowKeys CollectTickedRowKeys(const GridView *view, const MemTable &table, const QString &keyField);
// Step after a row went: the row with the key leaves the table, unticked first. Nothing when
// the table no longer has it.
void RemoveRowByKey(GridView *view, MemTable &table, const QString &keyField, qint64 key);

// Deletes the ticked rows of a list's grid on a worker of the window, last to first, each in a
// transaction of its own (DeleteRecord on `table` by `key`): a row that went leaves the grid
// in a window-thread step, the refused ones are listed in the failed-records dialog. showWait
// is the list's wait step (the grid keeps its row). rowDeleted (may be empty) hears on the
// worker the key of each row that went, before it leaves the grid. Window thread; the
// question is answered.
void DeleteTickedListRows(QWidget *window, GridView *grid, MemTable &rows, const QString &table,
                          const QString &key,
                          const std::function<void(bool show, const QString &text)> &showWait,
                          const std::function<void(qint64 key)> &rowDeleted = {});

// Visible and animating together, or neither.
void ShowActivityIndicator(TActivityIndicator *indicator, bool on);

// Pops the menu up with its top-left corner at the control's bottom-left corner.
void PopupMenuBelow(QWidget *control, QMenu *menu);
// That corner in screen coordinates.
QPoint PopupPointBelow(const QWidget *control);

// The right the column dialog needs.
inline const QString GridColumnConfigRight = QStringLiteral("0103503");

// Opens the column dialog for the set modally when the operator holds "0103503", otherwise
// shows the refusal. True when the operator saved or restored a layout (the caller then
// rebuilds its grid).
bool OpenGridColumnConfig(const QString &gridName);
