/*
 * Gives the program's grids a common look and handling: styles, row indicator, Tab order, menu
 * position, column configuration and deletion of ticked rows. The styles come from the data module
 * Clt_DM1, so a grid styled before that exists keeps its own look until ApplyGridStyles runs
 * again. Deletion collects positions and keys first, deletes the records in a worker and goes
 * through SyncStep to change the grid and its table.
 */
#include "shared/GridKit.h"

#include "platform/ActivityIndicator.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "shared/Clt_DM2.h"
#include "shared/Clt_GridCfg.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"

#include <QAbstractButton>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTreeView>

namespace {

GridCellStyle CellStyle(const GridStyle &s)
{
    GridCellStyle c;
    c.background = s.background;
    c.textColor = s.textColor;
    c.bold = s.bold;
    c.font = s.font();
    c.hasFont = true;
    return c;
}

} // namespace

GridViewStyles ProgramGridStyles()
{
    GridViewStyles s;
    const TClt_DM1 *dm = Clt_DM1;
    if (!dm)
        return s;   // no data module yet: the grid keeps its own look
    s.content = CellStyle(dm->Style_Content);
    s.contentEven = CellStyle(dm->Style_ContentEven);
    s.contentOdd = CellStyle(dm->Style_ContentOdd);
    s.header = CellStyle(dm->Style_Header);
    s.selection = CellStyle(dm->Style_Selection);
    s.footer = CellStyle(dm->Style_Footer);
    s.group = CellStyle(dm->Style_Group);
    s.groupSummary = CellStyle(dm->Style_GroupSummary);
    return s;
}

void ApplyGridStyles(GridView *view)
{
    if (!view)
        return;
    view->setStyles(ProgramGridStyles());
    view->setNoDataText(NoDataText);
}

bool DrawGridIndicatorCell(GridView *view, QPainter &canvas, const GridIndicatorCell &cell)
{
    DrawGridIndicatorText(canvas, cell, canvas.font(),
                          view ? view->palette().color(QPalette::WindowText) : QColor(Qt::black));
    return true;
}

void UseGridIndicatorCells(GridView *view)
{
    if (!view)
        return;
    // The painter is stored in the view it refers to; the guarded pointer reads as null instead of
    // dangling once the view is gone.
    QPointer<GridView> guard(view);
    view->setIndicatorPainter([guard](QPainter &p, const GridIndicatorCell &cell) {
        return DrawGridIndicatorCell(guard.data(), p, cell);
    });
}

void ClearGridSortOrder(GridView *view)
{
    if (view)
        view->clearSortOrder();
}

// Links the controls in list order: a grid followed by A and B gives grid to A, then A to B. Each
// link starts from the control before it, so the calls must run in this order.
void ChainAfterGrid(QWidget *grid, const QList<QWidget *> &controls)
{
    auto *view = qobject_cast<GridView *>(grid);
    // For a GridView the chain starts at its inner tree view instead of the outer widget.
    QWidget *previous = view ? view->treeView() : grid;
    for (QWidget *control : controls) {
        if (!control || control == previous)
            continue;
        // The Tab key passes over a control without Tab focus, which would leave a hole in the
        // chain.
        if (!(control->focusPolicy() & Qt::TabFocus))
            control->setFocusPolicy(Qt::StrongFocus);
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

// Collects buttons in layout order and descends into nested layouts. Buttons inside a container
// widget are not found, since only layout items are followed.
QList<QWidget *> LayoutButtons(const QLayout *layout)
{
    QList<QWidget *> buttons;
    if (!layout)
        return buttons;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (auto *button = qobject_cast<QAbstractButton *>(item->widget()))
            buttons << button;
        else if (item->layout())
            buttons += LayoutButtons(item->layout());
    }
    return buttons;
}

void FocusFirstGridRow(GridView *view)
{
    if (view && view->dataRowCount() > 0)
        view->focusFirstRow();
}

void ShowActivityIndicator(TActivityIndicator *indicator, bool on)
{
    if (indicator)
        indicator->setActive(on);
}

QPoint PopupPointBelow(const QWidget *control)
{
    return control ? control->mapToGlobal(QPoint(0, control->height())) : QPoint();
}

void PopupMenuBelow(QWidget *control, QMenu *menu)
{
    if (control && menu)
        menu->popup(PopupPointBelow(control));
}

bool OpenGridColumnConfig(const QString &gridName)
{
    if (!HasRight(GridColumnConfigRight)) {
        ShowInfoBox(RightRefusedText(QStringLiteral("表格列配置"), QStringLiteral("新增")));
        return false;
    }
    auto *dialog = new TFrm_Clt_GridCfg(nullptr);
    dialog->GridName = gridName;
    dialog->exec();
    // Read before the dialog is deleted, because the answer lives in the dialog.
    const bool changed = dialog->Changed;
    // Its workers hold no reference to it outside their guarded steps.
    delete dialog;
    return changed;
}

// Walks the view positions from top to bottom, so positions come out in displayed order, and files
// each key under its position. An unknown key field gives an empty result, which
// DeleteTickedListRows treats as nothing to do.
TickedRowKeys CollectTickedRowKeys(const GridView *view, const MemTable &table, const QString &keyField)
{
    TickedRowKeys ticked;
    const int key = table.fieldIndex(keyField);
    if (key < 0)
        return ticked;
    for (int position = 0, n = view->dataRowCount(); position < n; ++position) {
        const int row = view->sourceRowAt(position);
        if (row >= 0 && view->isSourceRowSelected(row)) {
            ticked.positions << position;
            ticked.keys.insert(position, table.valueAt(row, key).toLongLong());
        }
    }
    return ticked;
}

void RemoveRowByKey(GridView *view, MemTable &table, const QString &keyField, qint64 key)
{
    // The row is looked up by key each time because a deletion shifts the rows behind it: with
    // keys 5, 6, 7, removing 5 moves 7 from row 2 to row 1.
    const int row = table.findRow({keyField}, {key});
    if (row < 0)
        return;
    // The tick is cleared while the index still belongs to this record; after the deletion the
    // same index can mean the next one.
    view->setSourceRowSelected(row, false);
    if (table.moveTo(row))
        table.deleteRecord();
}

void DeleteTickedListRows(QWidget *window, GridView *grid, MemTable &rows, const QString &table,
                          const QString &key,
                          const std::function<void(bool show, const QString &text)> &showWait,
                          const std::function<void(qint64 key)> &rowDeleted)
{
    // Positions and keys are read here: a shown table is not read from a worker.
    const TickedRowKeys ticked = CollectTickedRowKeys(grid, rows, key);
    if (ticked.positions.isEmpty())
        return;
    QPointer<GridView> view(grid);
    RunWorker(window, [window, view, &rows, ticked, table, key, showWait, rowDeleted] {
        QString failures;
        WorkBehindWait(showWait, WaitTextDeleting, [&] {
            // Each position is handled on its own and answers with a text: empty means deleted,
            // anything else is the reason it failed. A failed record therefore keeps its row in
            // the grid.
            failures = RunBatchOnRows(ticked.positions, [&](int position) {
                const qint64 k = ticked.keys.value(position);
                // The condition is built from field name and number: key "id" with 42 gives
                // "id=42".
                const QString answer = DeleteRecord(table, key + QLatin1Char('=') + QString::number(k));
                // Steps are dropped once the window is gone, and with it the grid and rows.
                if (answer.isEmpty()) {
                    // The callback runs after the record is deleted but before its row leaves the
                    // table, and outside SyncStep, so it must not touch widgets directly.
                    if (rowDeleted)
                        rowDeleted(k);
                    SyncStep([&] { RemoveRowByKey(view, rows, key, k); });
                }
                return answer;
            });
        });
        // Failures are reported once, after the whole batch and after the wait display has ended.
        if (!failures.isEmpty())
            SyncStep([&] {
                ShowFailedRecords(window, failures);
                window->activateWindow();
            });
    });
}
