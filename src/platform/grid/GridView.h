// The grid of the lists, editors, pickers and reports: columns built at run time from
// GridColumn descriptions over the rows of a memory table, with an indicator column headed
// "序号" (row positions and tick boxes that are the selected rows), a footer row of summaries,
// rows grouped by one or more columns with group summaries, sorting by a header click, the
// shared styles and a no-data text.
//
// Child objects keep names for findChild: the tree view "view", the indicator "indicator",
// the footer "footer".
//
// Window thread only. The grid shows a MemTable through a MemTableModel (its own one when given
// the table); its focused row follows the table's current row and moves it.
#pragma once

#include "platform/grid/GridColumn.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QItemSelection>
#include <QPointer>
#include <functional>

enum class MemFieldType;
class GridItemDelegate;
class GridModel;
class GridPopupEdit;
class MemTable;
class MemTableModel;
class QHeaderView;
class QTreeView;

// A cell of the indicator column handed to the indicator painter.
struct GridIndicatorCell
{
    enum Kind { Header, Row, Footer };
    Kind kind = Row;
    QRect rect;                 // the text area (right of the tick box when boxes are shown)
    int position = -1;          // rows: 0-based position among the data rows in view order
    bool selected = false;      // rows: the row is selected (ticked)
    bool viewHasRecords = false;
};
// Draws one indicator cell; true when it drew it, false to leave it to the grid.
using GridIndicatorPainter = std::function<bool(QPainter &, const GridIndicatorCell &)>;

// The indicator column's text, drawn centred in cell.rect: "序号" in the header, the row's
// position in the view plus one in a row cell (maroon and bold when the row is selected in a
// view with records), nothing in the footer. The grid draws it so unless a painter did.
void DrawGridIndicatorText(QPainter &painter, const GridIndicatorCell &cell, QFont font,
                           const QColor &plain);

// A line the table refused to store for a reason that is not the operator's (its own
// lastError() says it, for the log).
inline const QString GridLineRefusedText = QStringLiteral("当前行未能保存！");

// What the operator is told of a cell's value the table refused, naming the column by its
// caption: a value the field cannot hold (refusedValue valid) as "数量：“-”不是有效的数字";
// a line a check refused in the operator's words (refusal) as those words; any other refusal
// as the caption and GridLineRefusedText.
QString GridCellRefusalText(const QString &caption, MemFieldType type, const QVariant &refusedValue,
                            const QString &refusal);

class GridView : public QFrame
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    // ---- data -------------------------------------------------------------------------------
    // Shows the table through a model of the grid's own (nullptr shows nothing).
    void setTable(MemTable *table);
    // Shows a model that someone else owns.
    void setSourceModel(MemTableModel *model);
    MemTable *table() const;
    MemTableModel *sourceModel() const;

    // ---- columns ----------------------------------------------------------------------------
    void setColumns(const QList<GridColumn> &columns);
    void clearColumns();
    const QList<GridColumn> &columns() const { return m_columns; }
    // The column of a field (letter case ignored), or nullptr.
    const GridColumn *column(const QString &field) const;
    // Replaces the column of the same field; false when there is none.
    bool updateColumn(const GridColumn &column);
    // Fields of the shown columns, in order.
    QStringList shownFields() const;
    int columnWidth(const QString &field) const;

    // ---- editing ----------------------------------------------------------------------------
    // A read-only grid refuses every edit (check boxes too).
    void setEditable(bool editable);
    bool isEditable() const;
    // Focuses the cell and opens its editor when it has one.
    bool editCell(int sourceRow, const QString &field);
    // Before a command: closes the open cell's drop-down, commits the open cell editor, if
    // any, and closes it, the focus it held going to the cell. False when the table refused the
    // value: nothing was written, the editor stays open with its text selected and focused,
    // and error gets the operator's message (GridCellRefusalText), which the caller tells.
    bool commitEdit(QString *error = nullptr);
    // commitEdit that tells a refusal itself, in a box after which the open editor has the
    // focus back with its text selected.
    bool commitEditTelling();
    // An open cell editor holds text typed since it opened, which the table has not taken yet.
    bool hasTypedOpenEditor() const;
    // After a pick in a cell: opens the editor of the next shown column of the focused row, or,
    // after the last column, focuses the next row. False when there was no next row.
    bool advanceFrom(const QString &field);
    // The cell keys of an editing grid (off by default), one rule for every editor kind:
    // - Tab and Enter, in a cell or in its editor, move to the next cell, from the last cell of
    //   a row to the first of the next, from the last row back to the first (or to a new row,
    //   see setAppendsRows); Shift+Tab moves to the previous cell, and from the grid's first
    //   cell leaves the grid for the control before it. Tab never leaves the grid.
    // - Left and Right with no editor open move to the cell beside, within the row.
    // Whatever the grid's keys: an open editor is left before the focus moves on by a key (Tab,
    // Enter, Up, Down, the page keys) or a click on another cell. A value the table refuses
    // then is told at once (GridCellRefusalText) and keeps its editor open, its text selected;
    // one refused on the way of anything else is told as soon as that is through. Nothing typed
    // is dropped without a word. An editor the focus leaves for something the operator comes
    // back from (the key tips, another child window, a question, the lock, another program, a
    // minimise) stays open and uncommitted, with its text and caret, and has the focus back.
    void setEnterMovesToNextCell(bool on) { m_enterMovesToNextCell = on; }
    bool enterMovesToNextCell() const { return m_enterMovesToNextCell; }
    void focusNextCell();
    void focusPreviousCell();

    // ---- appending rows ---------------------------------------------------------------------
    // On (off by default): Down on the last row, and moving on past the last cell of the last
    // row, append a row, post it (the grid shows posted rows only), focus it and open its first
    // cell. An appended row left before any of its values changed goes again.
    void setAppendsRows(bool on) { m_appendsRows = on; }
    bool appendsRows() const { return m_appendsRows; }
    // Appends and opens a row as above; false when the table refused it.
    bool appendRow();
    // Drops the last appended row when none of its values changed since; true when it went.
    bool dropUntouchedAppendedRow();

    // ---- popup cells ------------------------------------------------------------------------
    // Runs the column's hook and drops its panel down under the editor; the panel's search box
    // (its focus proxy), else its first control, takes the keys at once.
    void openPopup(GridPopupEdit *editor);
    // Closes the drop-down; the panel goes back to its window, hidden. However the drop-down
    // closes (Esc, a pick, a click elsewhere), the focus comes back to its cell unless it went
    // to another control that takes it.
    void closePopup();
    bool isPopupOpen() const;

    // ---- sorting and grouping ---------------------------------------------------------------
    // Header clicks sort (ascending, then descending) unless switched off.
    void setSortingEnabled(bool enabled);
    bool isSortingEnabled() const { return m_sortingEnabled; }
    void sortByField(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    // Back to the table's order.
    void clearSortOrder();
    QString sortField() const;
    Qt::SortOrder sortOrder() const;

    // Group level of a column (-1 ungroups it); fields not shown give no level.
    void setColumnGroupIndex(const QString &field, int groupIndex);
    void clearGrouping();
    bool isGrouped() const;
    QStringList groupFields() const;
    void expandAllGroups();
    void collapseAllGroups();
    // Whether groups open by themselves after the rows were loaded or regrouped (default yes).
    void setExpandGroupsOnLoad(bool expand) { m_expandOnLoad = expand; }

    // ---- footer and summaries ---------------------------------------------------------------
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    QString footerText(const QString &field) const;
    QVariant footerValue(const QString &field) const;
    // Rows left out of the footer and group summaries (GridModel::setSummaryRowFilter).
    void setSummaryRowFilter(GridSummaryRowFilter filter);

    // ---- indicator, ticks and selection -----------------------------------------------------
    void setIndicatorVisible(bool visible);
    bool isIndicatorVisible() const;
    // The width of the indicator's text; shown tick boxes widen the column by their own room.
    void setIndicatorWidth(int width);
    int indicatorWidth() const { return m_indicatorWidth; }
    // Tick boxes on the data rows and the tick-all box in the header.
    void setRowCheckBoxesVisible(bool visible);
    bool rowCheckBoxesVisible() const { return m_checkBoxes; }
    void setIndicatorPainter(GridIndicatorPainter painter);

    // Ticked rows are the selected rows: memory-table rows, in view order.
    QList<int> selectedSourceRows() const;
    int selectedRowCount() const;
    bool isSourceRowSelected(int sourceRow) const;
    void setSourceRowSelected(int sourceRow, bool selected);
    // Flips the tick of a row, as a click on its box does.
    void toggleSourceRow(int sourceRow);
    void selectAllRows();
    void clearRowSelection();
    // The header box: ticks every row, or clears them all when all were ticked.
    void toggleAllRows();
    Qt::CheckState headerCheckState() const;

    // ---- focus ------------------------------------------------------------------------------
    int dataRowCount() const;
    // Memory-table row at a view position (0-based, in view order), -1 when none.
    int sourceRowAt(int position) const;
    int focusedSourceRow() const;
    void setFocusedSourceRow(int sourceRow);
    // Focuses the grid, scrolls the first data row to the top and selects it alone.
    void focusFirstRow();
    // The row becomes the focused one, highlighted and ticked alone (a record just added):
    // what acts on the focused row and what acts on the ticked rows take the same one.
    void selectSourceRowAlone(int sourceRow);

    // ---- look -------------------------------------------------------------------------------
    void setStyles(const GridViewStyles &styles);
    const GridViewStyles &styles() const { return m_styles; }
    void setNoDataText(const QString &text);
    QString noDataText() const { return m_noDataText; }
    void setHeaderVisible(bool visible);
    // Columns share the visible width in the proportions of their widths (no side scrolling).
    void setColumnsFitToWidth(bool fit) { m_fitColumns = fit; applyWidths(); }
    // Paint only once at endUpdate (calls nest).
    void beginUpdate();
    void endUpdate();

    QTreeView *treeView() const;
    GridModel *gridModel() const { return m_model; }
    QHeaderView *header() const;

signals:
    // The focused data row moved (memory-table row, -1 when none).
    void focusedRowChanged(int sourceRow);
    void selectionChanged();
    void cellDoubleClicked(int sourceRow, const QString &field);
    void popupClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class GridItemDelegate;
    friend class GridIndicatorWidget;
    friend class GridFooterWidget;
    friend class GridTreeView;

    void pushColumns();
    void applyWidths();
    void afterReset();
    void syncTableCursor(const QModelIndex &current);
    void followTableCursor(int row);
    void updateChrome();
    void drawIndicatorCell(QPainter &painter, const QRect &cellRect, GridIndicatorCell cell,
                           Qt::CheckState check) const;
    void invalidateSelectionCount();
    int indicatorPixels() const;
    void applyIndicatorWidth();
    int rowHeight() const;
    bool isOnLastDataRow() const;
    bool appendedRowUntouched() const;

    QList<GridColumn> m_columns;
    GridModel *m_model = nullptr;
    MemTableModel *m_ownSource = nullptr;
    QPointer<MemTableModel> m_source;
    QTreeView *m_tree = nullptr;
    QWidget *m_indicator = nullptr;
    QWidget *m_footer = nullptr;
    GridItemDelegate *m_delegate = nullptr;
    GridViewStyles m_styles;
    QString m_noDataText;
    GridIndicatorPainter m_indicatorPainter;
    bool m_sortingEnabled = true;
    bool m_expandOnLoad = true;
    bool m_checkBoxes = true;
    bool m_editable = true;
    bool m_enterMovesToNextCell = false;
    bool m_appendsRows = false;
    int m_appendedRow = -1;              // memory-table row of the last appended row
    QList<QVariant> m_appendedValues;    // its values right after the append
    QString m_refusedEdit;               // why the last editor's value was refused, until told
    bool m_fitColumns = false;
    int m_indicatorWidth = 60;
    int m_updateLock = 0;
    bool m_syncing = false;
    bool m_applyingWidths = false;
    bool m_modelResetting = false;
    mutable int m_selectedCount = -1;   // cached count of ticked rows
    QPointer<QWidget> m_popup;
    QPointer<QWidget> m_popupEditor;     // the cell editor the drop-down belongs to
};
