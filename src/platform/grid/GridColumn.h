// What a grid column is: the description GridView builds its columns from, the summary items of
// the footer and the group rows, and the cell styles of a grid.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

class GridView;
class MemTable;

// Editor kinds, by their stored codes 0 to 8; None is a column without an editor of its own
// (plain text editing).
enum class GridEditorKind {
    None = -1,
    Text = 0,
    Image = 1,
    CheckBox = 2,
    ImageCombo = 3,   // icons with descriptions, for state columns
    Currency = 4,     // decimals and display format
    Popup = 5,        // the cell drops down a picker panel
    Date = 6,
    Calc = 7,         // numeric edit
    Combo = 8,
};

inline GridEditorKind GridEditorKindOf(int code)
{
    return code >= 0 && code <= 8 ? GridEditorKind(code) : GridEditorKind::None;
}

// Summary kinds, by their stored codes 0 to 5.
enum class GridSummaryKind { Average = 0, Count = 1, Maximum = 2, Minimum = 3, None = 4, Sum = 5 };
// Where a group summary shows: under the column in the group's footer row, or in the group row.
enum class GridSummaryPosition { Footer = 0, Group = 1 };

struct GridSummary
{
    bool enabled = false;
    GridSummaryKind kind = GridSummaryKind::None;
    GridSummaryPosition position = GridSummaryPosition::Footer;
    // A number format (see NumberFormat.h); a format without digit placeholders shows its text
    // alone, so a count formatted "合计" labels the footer row.
    QString format;

    static GridSummary of(GridSummaryKind kind, const QString &format = QString(),
                          GridSummaryPosition position = GridSummaryPosition::Footer)
    {
        GridSummary s;
        s.enabled = true;
        s.kind = kind;
        s.format = format;
        s.position = position;
        return s;
    }
};

// Whether a row of the table counts in the footer and group summaries.
using GridSummaryRowFilter = std::function<bool(const MemTable &table, int row)>;

// One state of an image-combo column: the cell whose value equals `value` shows the image and,
// when the column shows descriptions, the text.
struct GridImageItem
{
    QVariant value;
    QString description;
    int imageIndex = -1;   // into GridColumn::images
};

// Handed to a popup column's hook when its cell drops down.
struct GridPopupRequest
{
    GridView *view = nullptr;
    QString field;
    int sourceRow = -1;      // row of the memory table
    QWidget *editor = nullptr;
    QWidget *panel = nullptr;
};
using GridPopupHook = std::function<void(const GridPopupRequest &)>;

struct GridColumn
{
    QString field;            // memory-table field the column shows
    QString caption;
    int width = 80;
    int order = 0;            // columns show in ascending order (equal orders keep list order)
    bool visible = true;
    bool readOnly = false;
    GridEditorKind kind = GridEditorKind::Text;

    // Currency columns: decimals (-1: not set) and display format (empty: not set).
    int decimals = -1;
    QString displayFormat;

    // Group level of the column: -1 none, 0 outermost, 1 ...
    int groupIndex = -1;

    GridSummary footerSummary;
    GridSummary groupSummary;

    // Image combo.
    QList<GridImageItem> imageItems;
    QList<QImage> images;
    bool showDescriptions = true;

    // Combo box.
    QStringList comboItems;

    // Popup: the panel shown in the drop-down (stays owned by its window; it is lent to the
    // drop-down while open) and the hook run before it opens. Either may be empty. A cell with
    // a panel is pick-only: what is typed goes to the panel's focus proxy, when it has one.
    QPointer<QWidget> popupPanel;
    GridPopupHook onPopup;
};

// How one kind of cell is painted. An invalid colour, no bold and no font leave the grid's own.
struct GridCellStyle
{
    QColor background;
    QColor textColor;
    bool bold = false;
    QFont font;
    bool hasFont = false;
};

struct GridViewStyles
{
    GridCellStyle content;       // every data cell
    GridCellStyle contentEven;   // rows 1, 3, 5 ... of the view (0-based even positions)
    GridCellStyle contentOdd;
    GridCellStyle header;
    GridCellStyle selection;
    GridCellStyle footer;
    GridCellStyle group;
    GridCellStyle groupSummary;
};
