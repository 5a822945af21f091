/*
 * Keeps one member's rights in three parallel arrays (what the cells show, what was loaded or last
 * applied, and which cells differ) beside the member's table rows. A load first calls
 * InitRightsGrid to empty the arrays, then LoadStaffRights to read the rows without touching a
 * model, then ShowStaffRights to take them over. Edits go through SetCell, which keeps the change
 * marks right. At save time the marked cells become appended and deleted rows in the table before
 * the request gets its lines.
 */
#include "organisation/RightsGridModel.h"

#include "organisation/RightsCatalogue.h"
#include "shared/DataAccess.h"
#include "shared/SaveRequest.h"

namespace {

const QString CodeField = QStringLiteral("tablecode");

} // namespace

bool LoadStaffRights(int staffId, StaffRightsRows *into)
{
    into->granted.clear();
    into->skipped = 0;
    const PagedResult r = LoadPagedData(&into->rows, PagedMode::AllRows, RightsTable,
                                        QStringLiteral("*"), QStringLiteral("tablecode asc"), false,
                                        QString(), 1, QStringLiteral("staffid=") + QString::number(staffId));
    if (!r.ok)
        return false;
    const int code = into->rows.fieldIndex(CodeField);
    // Code "0100702" becomes the point (2, 7), operation as x and module as y, and ShowStaffRights
    // reads it back in that order. Two rows with the same code give the point twice, which merely
    // ticks the cell again. If the code column is absent, every row counts as skipped.
    for (int i = 0; i < into->rows.recordCount(); ++i) {
        int module = 0, operation = 0;
        // A code that names no cell is left to the table; the others still show.
        if (code >= 0 && ParseRightsCode(into->rows.textAt(i, code), &module, &operation))
            into->granted.append(QPoint(operation, module));
        else
            ++into->skipped;
    }
    return true;
}

TRightsGridModel::TRightsGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    FDM_Right.setName(QStringLiteral("FDM_Right"));
    for (auto &row : RightChanged)
        row.fill(false);
}

void TRightsGridModel::InitRightsGrid()
{
    beginResetModel();
    // Cleared inside the reset, so that the views ask for the column count again and get 2.
    m_shown = false;
    for (int m = 1; m < RightsGridRows; ++m)
        for (int o = FirstRightsOperation; o <= LastRightsOperation; ++o) {
            CellRights[m][o].clear();
            StoredRights[m][o].clear();
            RightChanged[m][o] = false;
        }
    endResetModel();
}

// This only adds ticks, so InitRightsGrid must have run before, or cells the new member lacks
// would keep their old marks. Writing both arrays alike leaves RightChanged false, so loaded
// rights do not count as edits.
void TRightsGridModel::ShowStaffRights(StaffRightsRows &&loaded)
{
    beginResetModel();
    FDM_Right.assign(std::move(loaded.rows));
    for (const QPoint &cell : loaded.granted) {
        CellRights[cell.y()][cell.x()] = RightMark;
        StoredRights[cell.y()][cell.x()] = RightMark;
    }
    m_shown = true;
    endResetModel();
}

// The column limit follows ColCount, so the operation cells and their headings read as empty until
// the rights are shown; StringGrid1MouseDown depends on that.
QString TRightsGridModel::Cells(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
        return {};
    if (row == 0) {
        if (col == 0)
            return QStringLiteral("序");
        if (col == 1)
            return QStringLiteral("模块名称");
        return RightsOperationNames().value(col - FirstRightsOperation);
    }
    if (col == 0)
        return QString::number(row);
    if (col == 1)
        return RightsModuleNames().value(row - 1);
    return CellRights[row][col];
}

int TRightsGridModel::ColWidth(int col)
{
    return col == 0 ? 25 : col == 1 ? 160 : 65;
}

// Tests the fixed limits of the arrays, not what is visible, so it also accepts cells of columns
// that are not shown yet. Callers need a further check for that.
bool TRightsGridModel::IsOperationCell(int col, int row)
{
    return row >= 1 && row < RightsGridRows && col >= FirstRightsOperation && col <= LastRightsOperation;
}

void TRightsGridModel::StringGrid1SelectCell(int col, int row)
{
    SelectedCol = col;
    SelectedRow = row;
}

bool TRightsGridModel::StringGrid1MouseDown()
{
    if (SelectedCol == 0 || SelectedCol == 1)
        return false;
    // The heading is empty while the rights are not shown, which blocks toggling during a load.
    // IsOperationCell then keeps the array indexes below within bounds.
    if (Cells(1, SelectedRow).isEmpty() || Cells(SelectedCol, 0).isEmpty()
        || !IsOperationCell(SelectedCol, SelectedRow))
        return false;
    SetCell(SelectedCol, SelectedRow,
            CellRights[SelectedRow][SelectedCol] == RightMark ? QString() : RightMark);
    CellsChanged(SelectedCol, SelectedRow, SelectedCol, SelectedRow);
    return true;
}

// The mark is worked out against the stored text, so ticking an empty cell and clearing it again
// ends unmarked and adds nothing to the save. The indexes must be valid already, and the caller
// reports the change to the views.
void TRightsGridModel::SetCell(int col, int row, const QString &text)
{
    CellRights[row][col] = text;
    RightChanged[row][col] = StoredRights[row][col] != text;
}

// Takes grid coordinates and sends one signal for the whole rectangle, so filling all 36 * 10 =
// 360 cells notifies the views once.
void TRightsGridModel::CellsChanged(int col1, int row1, int col2, int row2)
{
    emit dataChanged(IndexOf(col1, row1), IndexOf(col2, row2), {Qt::DisplayRole});
}

void TRightsGridModel::SetAllRights(const QString &text)
{
    if (!m_shown)
        return;
    for (int m = 1; m < RightsGridRows; ++m) {
        if (Cells(1, m).isEmpty())
            continue;
        for (int o = FirstRightsOperation; o <= LastRightsOperation; ++o)
            SetCell(o, m, text);
    }
    CellsChanged(FirstRightsOperation, 1, LastRightsOperation, RightsGridRows - 1);
}

void TRightsGridModel::SetRowRights(const QString &text)
{
    // A selection on a fixed cell names no row to work on.
    if (!m_shown || !IsOperationCell(SelectedCol, SelectedRow) || Cells(1, SelectedRow).isEmpty())
        return;
    for (int o = FirstRightsOperation; o <= LastRightsOperation; ++o)
        SetCell(o, SelectedRow, text);
    CellsChanged(FirstRightsOperation, SelectedRow, LastRightsOperation, SelectedRow);
}

void TRightsGridModel::SetColumnRights(const QString &text)
{
    // Only the column of the selection matters here; its row is not looked at.
    if (!m_shown || SelectedCol < FirstRightsOperation || SelectedCol > LastRightsOperation)
        return;
    for (int m = 1; m < RightsGridRows; ++m)
        if (!Cells(1, m).isEmpty())
            SetCell(SelectedCol, m, text);
    CellsChanged(SelectedCol, 1, SelectedCol, RightsGridRows - 1);
}

bool TRightsGridModel::CountRightsGridChanges(int *granted, int *revoked) const
{
    int on = 0, off = 0;
    for (int m = 1; m < RightsGridRows; ++m)
        for (int o = FirstRightsOperation; o <= LastRightsOperation; ++o)
            if (RightChanged[m][o])
                ++(CellRights[m][o] == RightMark ? on : off);
    if (granted)
        *granted = on;
    if (revoked)
        *revoked = off;
    return on + off > 0;
}

// Each cell is settled before the next one is tried. When the table refuses a change, the cells
// done so far stay applied and the rest keep their marks, so a later call goes on with those.
bool TRightsGridModel::ApplyRightsGridChanges()
{
    FDM_Right.disableControls();
    bool ok = true;
    for (int m = 1; m < RightsGridRows && ok; ++m) {
        for (int o = FirstRightsOperation; o <= LastRightsOperation && ok; ++o) {
            if (!RightChanged[m][o])
                continue;
            const QString code = RightsCode(m, o);
            const int row = FDM_Right.findRow({CodeField}, {code});
            const bool granted = CellRights[m][o] == RightMark;
            // A granted code that already has a row needs no second one and just loses its mark.
            // For a cleared code the search is repeated after each delete, because row numbers
            // found earlier may have shifted.
            if (granted && row < 0) {
                ok = FDM_Right.append() && FDM_Right.setValue(CodeField, code) && FDM_Right.post();
                if (!ok)
                    FDM_Right.cancel();
            } else if (!granted) {
                // Every row of the code goes: one left behind would keep the right.
                for (int r = row; r >= 0 && ok; r = FDM_Right.findRow({CodeField}, {code}))
                    ok = FDM_Right.moveTo(r) && FDM_Right.deleteRecord();
            }
            if (!ok)
                break;
            // CellRights already holds the text: only the stored side and the mark move.
            StoredRights[m][o] = CellRights[m][o];
            RightChanged[m][o] = false;
        }
    }
    FDM_Right.enableControls();
    return ok;
}

bool TRightsGridModel::AddRightsToSaveRequest(SaveRequest &request, bool insert)
{
    // Applying comes before both branches, so a refused change stops the save before the request
    // has received any rights lines.
    if (CountRightsGridChanges() && !ApplyRightsGridChanges())
        return false;
    if (!insert) {
        AddDetailTableToRequest(FDM_Right, request, 0, RightsTable, RightsKeyColumn);
        return true;
    }
    // This separate table holds nothing but appends: three ticked cells give three new rows,
    // whatever the change log of FDM_Right contains. The key column is declared but left unset.
    MemTable ticked;
    ticked.addField(RightsKeyColumn, MemFieldType::Integer);
    ticked.addField(CodeField, MemFieldType::Text);
    ticked.open();
    for (int m = 1; m < RightsGridRows; ++m)
        for (int o = FirstRightsOperation; o <= LastRightsOperation; ++o)
            if (CellRights[m][o] == RightMark) {
                ticked.append();
                ticked.setValue(CodeField, RightsCode(m, o));
                ticked.post();
            }
    AddDetailTableToRequest(ticked, request, 0, RightsTable, RightsKeyColumn);
    return true;
}

int TRightsGridModel::rowCount(const QModelIndex &parent) const
{
    // The heading row is not a model row, so 37 grid rows give 36. A table has no children, hence
    // 0 below a valid parent.
    return parent.isValid() ? 0 : RowCount() - 1;
}

int TRightsGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColCount();
}

QVariant TRightsGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return Cells(index.column(), GridRow(index));
    return {};
}

QVariant TRightsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Cells(section, 0);
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags TRightsGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Fixed cells take no selection, neither by the mouse nor by the arrow keys; nothing is
    // editable by typing.
    if (IsFixedCol(index.column()))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
