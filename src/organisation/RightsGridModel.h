// The rights of one staff member as a grid of modules by operations, with the member's rows
// of "xt_authoritydetail" and the line table that the staff editor's save request carries.
//
// Grid coordinates: row 0 holds the headings, rows 1-36 the modules; column 0 the row
// numbers, column 1 the module names, columns 2-11 the operations. A cell (column o, row m)
// is module m, operation o. The Qt model shows rows 1-36 as its rows 0-35 and row 0 as its
// horizontal header, so the headings stay in view while the rows scroll.
//
// Window thread, except LoadStaffRights (any thread, fills only what it is handed) and the
// save line (the save worker while the grid takes no input: it changes no text the grid
// shows).
#pragma once

#include "platform/grid/MemTable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPoint>
#include <array>

class SaveRequest;

inline const QString RightMark = QStringLiteral("√");
inline const QString RightsTable = QStringLiteral("xt_authoritydetail");
inline const QString RightsKeyColumn = QStringLiteral("authoritydetailid");
inline const QString RightsGridHint = QStringLiteral("单击右键批量处理");
inline constexpr int RightsGridRows = 37;
inline constexpr int RightsGridCols = 12;

// What the load read for one staff member.
struct StaffRightsRows
{
    MemTable rows;          // the member's rows, all columns, by "tablecode asc"
    QList<QPoint> granted;  // cells (operation, module) of the codes that name one
    int skipped = 0;        // rows whose code names no cell; they stay in the table
};

// The member's rows and the cells they grant. "staffid=0" finds no row but gives the table
// its columns. False when the select failed (logged by the paged select).
bool LoadStaffRights(int staffId, StaffRightsRows *into);

class TRightsGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using RightsCells = std::array<std::array<QString, RightsGridCols>, RightsGridRows>;
    using RightsFlags = std::array<std::array<bool, RightsGridCols>, RightsGridRows>;

    explicit TRightsGridModel(QObject *parent = nullptr);

    // Indexed [module][operation]; only modules 1-36 and operations 2-11 are used.
    RightsCells CellRights{};    // "√" or empty: what the cell shows
    RightsCells StoredRights{};  // as loaded or last applied to FDM_Right
    RightsFlags RightChanged{};  // CellRights differs from StoredRights
    int SelectedCol = 0;
    int SelectedRow = 0;
    // The member's rows; appends and deletes stay in its change log until a save is built.
    MemTable FDM_Right;

    // Two columns (numbers and module names), every operation cell empty and unmarked.
    void InitRightsGrid();
    // Takes over what LoadStaffRights read: twelve columns, the loaded cells ticked.
    void ShowStaffRights(StaffRightsRows &&loaded);
    // The operation columns are there (ShowStaffRights ran); before that, and after a failed
    // load, no cell can change.
    bool RightsShown() const { return m_shown; }

    int RowCount() const { return RightsGridRows; }
    int ColCount() const { return m_shown ? RightsGridCols : 2; }
    // Text of a grid cell ("序", "模块名称", operation names, numbers, module names, "√").
    QString Cells(int col, int row) const;
    static int ColWidth(int col);
    // Columns 0 and 1 are fixed once the operation columns are shown; column 0 always.
    bool IsFixedCol(int col) const { return col == 0 || (m_shown && col == 1); }

    void StringGrid1SelectCell(int col, int row);
    // Toggles the selected cell; false when nothing changed (a fixed or nameless cell).
    bool StringGrid1MouseDown();
    // "√" or empty into every operation cell / the selected row's / the selected column's.
    void SetAllRights(const QString &text);
    void SetRowRights(const QString &text);
    void SetColumnRights(const QString &text);

    // Whether any cell is marked changed; the counts of granted and revoked cells on request.
    bool CountRightsGridChanges(int *granted = nullptr, int *revoked = nullptr) const;
    // Appends a row for each newly ticked code that has none and deletes the rows of each
    // cleared code; the marks are cleared. False when the table refused a change (the walk
    // stops there).
    bool ApplyRightsGridChanges();
    // Line table 0 of the staff editor's save request. An update sends FDM_Right's change log
    // (after applying the marked cells); an insert sends one new row per ticked cell and no
    // delete, so a copy saved from another member's editor never takes that member's rows.
    // The change log is kept. False when the changes could not be applied.
    bool AddRightsToSaveRequest(SaveRequest &request, bool insert);

    // ---- QAbstractTableModel ----------------------------------------------------------------
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Grid coordinates of a model index and back.
    static int GridRow(const QModelIndex &index) { return index.row() + 1; }
    QModelIndex IndexOf(int col, int row) const { return index(row - 1, col); }

private:
    static bool IsOperationCell(int col, int row);
    // Step 3 of a press with the given text: the cell, its text and its mark.
    void SetCell(int col, int row, const QString &text);
    void CellsChanged(int col1, int row1, int col2, int row2);

    bool m_shown = false;
};
