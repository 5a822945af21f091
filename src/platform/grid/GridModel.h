// The item model a GridView shows: its columns over the rows of a MemTableModel, sorted by one
// column and grouped by up to any number of group columns, with footer and group summaries.
//
// Rows are kept as a permutation of the memory table's rows ("positions"); a grouped grid shows
// a tree: group rows, under the innermost groups the data rows, and after the children of each
// group one group-footer row when some column has a group summary shown in the footer. Sorting
// and grouping compare typed values (texts by the Chinese collation, letter case ignored) and
// keep the table's order among equal keys. Summaries are computed in one pass over the rows
// when first asked for after a change. An edited row keeps its place (and its group) until the
// rows are reloaded, sorted or regrouped; rows appended to an unsorted, ungrouped grid take
// their table place, to a sorted one the end, without resetting the view.
#pragma once

#include "platform/grid/GridColumn.h"

#include <QAbstractItemModel>
#include <QItemSelection>
#include <vector>

class MemTable;
class MemTableModel;

class GridModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum RowKind { DataRow = 0, GroupRow = 1, GroupFooterRow = 2 };
    enum Role {
        RowKindRole = Qt::UserRole + 200,
        SourceRowRole,      // data rows: row of the memory table
        DataPositionRole,   // data rows: 0-based position among the data rows in view order
        GroupLevelRole,     // group and group-footer rows
        GroupValueRole,     // group rows: the grouped value
        SummaryValueRole,   // group-footer cells: the summary's value; group rows: see below
        CellValueRole,      // data cells: the typed value
    };

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    // The kind of the row an index of this model (or of a proxy over it) stands in.
    static RowKind KindOf(const QModelIndex &index)
    {
        return RowKind(index.data(RowKindRole).toInt());
    }

    void setSourceModel(MemTableModel *source);
    MemTableModel *sourceModel() const { return m_source; }
    MemTable *table() const;

    // The shown columns, in order. Resets the model.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int column) const { return m_columns.at(column); }
    int columnOfField(const QString &field) const;   // -1 when not shown

    // Read-only grids refuse every edit.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    // -1 for the table's order. Keeps groups; rows move inside their groups.
    void sortByColumn(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Columns by group level (from the columns' groupIndex, fields the table lacks left out).
    QList<int> groupColumns() const { return m_groupCols; }
    bool isGrouped() const { return !m_groupCols.isEmpty(); }
    // Re-reads the columns' group indexes and rebuilds the rows (a reset).
    void regroup();

    // ---- rows -------------------------------------------------------------------------------
    int dataRowCount() const { return int(m_perm.size()); }
    int sourceRowAt(int position) const;
    int positionOfSource(int sourceRow) const;
    QModelIndex indexOfPosition(int position, int column = 0) const;
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    RowKind rowKind(const QModelIndex &index) const;
    // The whole data rows, as ranges by parent (for selecting all).
    QItemSelection allDataRows() const;
    // Data rows of a selection's ranges, in view order, as memory-table rows.
    QList<int> sourceRowsOf(const QItemSelection &selection) const;
    int dataRowCountOf(const QItemSelection &selection) const;
    // Group rows, outermost first, in view order.
    QModelIndexList groupIndexes() const;

    // ---- texts and summaries ----------------------------------------------------------------
    QVariant cellValue(int column, int sourceRow) const;
    QString displayText(int column, int sourceRow) const;
    // Group rows: "caption : value" and the group summaries shown in the group row.
    QString groupText(const QModelIndex &groupIndex) const;
    QVariant footerValue(int column) const;
    QString footerText(int column) const;
    QVariant groupSummaryValue(const QModelIndex &groupIndex, int column) const;
    QString groupSummaryText(const QModelIndex &groupIndex, int column) const;
    QString summaryText(int column, const GridSummary &summary, const QVariant &value) const;
    bool hasGroupFooter() const { return m_hasGroupFooter; }
    bool isNumericColumn(int column) const;
    // Rows the filter answers false for are left out of the footer and group summaries (every
    // row counts without one). Summaries follow the rows' values, so the filter reads those.
    void setSummaryRowFilter(GridSummaryRowFilter filter);

    // ---- QAbstractItemModel -----------------------------------------------------------------
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // Footer or group summaries need repainting.
    void summariesChanged();

private:
    struct Group
    {
        int level = 0;
        int parent = -1;        // group id, -1 at the top
        int rowInParent = 0;
        int begin = 0, end = 0; // positions
        int firstSource = -1;
        std::vector<int> children;   // child groups (all but the innermost level)
    };
    struct Node
    {
        RowKind kind = DataRow;
        int group = -1;      // group rows: the group; footers: the group; data: the leaf group
        int position = -1;   // data rows
    };

    Node nodeOf(const QModelIndex &index) const;
    int leafOfPosition(int position) const;
    QModelIndex groupIndex(int group, int column = 0) const;
    int childRows(int group) const;

    void rebuild();   // between begin/endResetModel
    void resolveFields();
    void computeOrder();
    void buildGroups();
    void invalidateSummaries();
    void ensureSummaries() const;
    int fieldOf(int column) const;

    void sourceAboutToReset();
    void sourceReset();
    void sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &parent, int first, int last);
    // m_posOf from m_perm.
    void rebuildPositions();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    MemTableModel *m_source = nullptr;
    QList<GridColumn> m_columns;
    std::vector<int> m_fieldOf;
    QList<int> m_groupCols;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_editable = true;
    bool m_hasGroupFooter = false;
    bool m_identity = true;     // positions are the table's rows

    std::vector<int> m_perm;    // position -> table row
    std::vector<int> m_posOf;   // table row -> position
    std::vector<Group> m_groups;
    std::vector<int> m_top;     // groups at the top level
    std::vector<int> m_leafOf;  // position -> innermost group

    int m_insertAt = -1;        // where rows being inserted go
    bool m_resetting = false;

    GridSummaryRowFilter m_summaryRowFilter;
    mutable bool m_summariesValid = false;
    mutable std::vector<QVariant> m_footer;                    // per column
    mutable std::vector<std::vector<QVariant>> m_groupValues;  // per group, per column
};
