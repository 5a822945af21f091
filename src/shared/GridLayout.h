// Grid and label layouts: the column sets of the configurable grids, their loaders with the
// fall-back from an operator's own set to the shipped default, the reset of the defaults, the
// rule by which every window builds its grid from a set, and the relabelling of editor labels.
//
// The loaders open their own connections and return the set by value, so they run on any
// worker; the window thread then builds its grid (or relabels its editor) from the value.
#pragma once

#include "platform/grid/GridColumn.h"

#include <QList>
#include <QString>
#include <functional>

class GridView;
class MemTable;
class QWidget;

// One row of a column set ("xt_gridcfg" in the grid-defaults database, "aa_stafflvcfg" in the
// business database): one grid column or one editor label. Members are named as the columns.
struct GridCfgRow
{
    int key = 0;                  // gridcfgid, or stafflvcfgid of an operator's row
    int staffid = 0;              // operators' rows only
    QString gridname;
    QString s_truecolname;        // field of the column
    QString s_bycolname;          // a second field the column needs ("" when none)
    QString d_colcaption, m_colcaption;
    int d_colwidth = 80, m_colwidth = 80;
    int d_colno = 0, m_colno = 0;
    bool d_showflag = true, m_showflag = true;
    int d_colproperties = 0;      // editor kind 0 to 8
    bool d_readonly = false;
    int d_decimalplaces = 0;
    QString d_coldisplayformat;
    int d_popupcontrolflag = 0;   // popup columns: 0 one-column picker, 1 two-column picker
    bool d_footer = false;
    int d_totalfooterkind = 4, d_totalfooterposition = 0;
    bool d_groupfooter = false;
    int d_groupfooterkind = 4, d_groupfooterposition = 0;
};

struct GridColumnSet
{
    // False when no set could be read at all: the grid then gets no columns and labels keep
    // their captions.
    bool loaded = false;
    // The operator's own rows rather than the shipped default.
    bool own = false;
    QString gridName;
    QList<GridCfgRow> rows;

    bool isEmpty() const { return rows.isEmpty(); }
};

// ---- loaders ----------------------------------------------------------------------------------
// The condition of the logged-in operator's (CurStaffId) own rows of a set in "aa_stafflvcfg".
QString OwnGridSetCondition(const QString &gridName);
// The operator's (CurStaffId) set of that name, or the default set when the operator has none
// (or none shown, with visibleOnly, or its select failed, which the error log records).
// visibleOnly: shown columns in ascending m_colno; otherwise hidden columns first.
GridColumnSet LoadGridColumns(const QString &gridName, bool visibleOnly);
// The default set from the grid-defaults database; any failure leaves it not loaded.
GridColumnSet LoadDefaultGridColumns(const QString &gridName, bool visibleOnly);
// The label set of an editor: the operator's shown rows, or every default row.
GridColumnSet LoadLabelConfig(const QString &gridName);
GridColumnSet LoadDefaultLabelConfig(const QString &gridName);

// Puts the default caption, width, position and visibility of every default row back as the
// current ones. Failures are ignored.
void ResetDefaultGridColumns();

// ---- code tables ------------------------------------------------------------------------------
// Name of the editor-properties class of a kind code; "" outside 0 to 8.
QString GridPropertiesClassName(int kind);
// Summary kind and position codes; codes outside 0 to 5 and 0 to 1 give no summary at all.
GridSummaryKind GridSummaryKindOf(int code);
GridSummaryPosition GridSummaryPositionOf(int code);
bool IsGridSummaryCode(int kindCode, int positionCode);

// ---- the grid-building rule -------------------------------------------------------------------
struct GridBuildOptions
{
    // The window's key columns, first in the select list ("staffid", "saleid,billtype").
    QString keyFields;
    // Read-only lists show combo columns (kind 8) as plain text (kind 0).
    bool readOnlyList = false;
    // Footer summaries and the "合计" count of the first column.
    bool footers = true;
    // Grids with grouped rows: group summaries and the "小计" count of the first column.
    bool groupSummaries = false;
    // The window's own additions for particular fields or kinds (image items, popup panels,
    // combo items, group levels), run for every column after the rule filled it.
    std::function<void(GridColumn &, const GridCfgRow &)> customize;
};

// The columns of the set, in its order.
QList<GridColumn> GridColumnsFromSet(const GridColumnSet &set, const GridBuildOptions &options);
// The key columns followed by every column's field and second field.
QString GridSelectList(const GridColumnSet &set, const QString &keyFields);
// The grid-building step, on the window thread: closes the grid's memory table (when given),
// replaces the grid's columns by those of the set, shows the footer row when the options have
// footers, and answers the select list.
QString BuildGridColumns(GridView *view, MemTable *table, const GridColumnSet &set,
                         const GridBuildOptions &options);

// ---- labels -----------------------------------------------------------------------------------
// The operator's caption for an editor label whose text is a column's default caption followed
// by "：", or "" when no row of the set matches. A key the label shows before its colon, as in
// "优惠金额(&Y)：", is kept.
QString CustomLabelCaption(const GridColumnSet &labels, const QString &caption);
// Relabels the shown labels (plain QLabel) directly inside the container, except those named
// LB_UpdateLog, LB_GoodsItem, LB_BillTitle, LB_RightMsg or containing "LB_Fixed". A label that
// matches no row becomes empty. A set that could not be loaded or holds no rows changes nothing.
void ApplyLabelCaptions(QWidget *container, const GridColumnSet &labels);
