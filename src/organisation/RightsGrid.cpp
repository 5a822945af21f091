/*
 * Shows the rights model as a table view, paints the cells itself and turns mouse, keyboard and
 * menu input into calls on the model. The view's current cell is passed on to the model's own
 * selection, and toggling and the row and column commands work on that selection, so a cell must
 * become current before it is acted on. A load runs on a worker and hands its results to the model
 * in separate steps. The model resets at the start of a load and again when the rights arrive, and
 * the column widths are set anew after each reset.
 */
#include "organisation/RightsGrid.h"

#include "organisation/RightsCatalogue.h"
#include "organisation/RightsGridModel.h"
#include "platform/ActivityIndicator.h"
#include "shared/Workers.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const QColor NameColumnLoadingColor(238, 248, 248);
constexpr int RowHeight = 24;
constexpr int TextMargin = 2;

// Passes the painting back to the grid, which knows the current cell, the focus and whether the
// rights are shown. The grid is also the parent, so the plain pointer stays valid as long as the
// delegate exists.
class RightsCellDelegate : public QStyledItemDelegate
{
public:
    explicit RightsCellDelegate(TRightsGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        m_grid->DrawRightsCell(painter, option, index);
    }

private:
    TRightsGrid *m_grid;
};

} // namespace

TRightsGrid::TRightsGrid(QWidget *parent)
    : QTableView(parent), Rights(new TRightsGridModel(this))
{
    setObjectName(QStringLiteral("StringGrid1"));
    setToolTip(RightsGridHint);
    setModel(Rights);
    setItemDelegate(new RightsCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the grid for the next widget instead of walking through the cells.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // Right presses come to mousePressEvent, which opens the menu after toggling.
    setContextMenuPolicy(Qt::PreventContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The style's own minimum may be wider than the 25 pixels of the number column and would keep
    // it from getting that narrow.
    horizontalHeader()->setMinimumSectionSize(TRightsGridModel::ColWidth(0));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char *name, const QString &caption, void (TRightsGrid::*handler)()) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    N4 = item("N4", QStringLiteral("添加所有权限"), &TRightsGrid::N4Click);
    N5 = item("N5", QStringLiteral("清除所有权限"), &TRightsGrid::N5Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N6"));
    N7 = item("N7", QStringLiteral("添加本行所有权限"), &TRightsGrid::N7Click);
    N8 = item("N8", QStringLiteral("清除本行所有权限"), &TRightsGrid::N8Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N9"));
    N10 = item("N10", QStringLiteral("添加本列所有权限"), &TRightsGrid::N10Click);
    N11 = item("N11", QStringLiteral("清除本列所有权限"), &TRightsGrid::N11Click);

    // Every reset changes the number of columns; the widths follow.
    connect(Rights, &QAbstractItemModel::modelReset, this, &TRightsGrid::LayoutColumns);
    // Called last, so that this first reset already sets the widths. The view was connected to the
    // model earlier, by setModel, so its headers know the new columns by the time LayoutColumns
    // runs.
    Rights->InitRightsGrid();
}

// Covers 2 columns before the rights are shown and 12 after; the full grid is 25 + 160 + 10 * 65 =
// 835 pixels wide.
void TRightsGrid::LayoutColumns()
{
    for (int c = 0; c < Rights->ColCount(); ++c)
        setColumnWidth(c, TRightsGridModel::ColWidth(c));
}

// Both widgets travel as guarded pointers, because either may be destroyed while the worker is
// still reading.
void TRightsGrid::StartStaffRightsLoad(int staffId, TActivityIndicator *AID_Right)
{
    QPointer<TRightsGrid> grid(this);
    QPointer<TActivityIndicator> indicator(AID_Right);
    RunWorker(this, [grid, staffId, indicator] { RunStaffRightsLoad(grid, staffId, indicator); });
}

void TRightsGrid::RunStaffRightsLoad(QPointer<TRightsGrid> grid, int staffId,
                                     QPointer<TActivityIndicator> indicator)
{
    // The grid is touched only inside steps, which are dropped once it is gone.
    WorkBehindWait([indicator](bool show, const QString &) {
        ShowGridIndicator(nullptr, indicator.data(), show);
    }, QString(), [&] {
        // The grid is emptied before the read, so the ticks of the member shown before do not stay
        // on screen under the new one. The read itself fills a local value outside any step and
        // leaves the window free meanwhile.
        SyncStep([&] { grid->Rights->InitRightsGrid(); });
        StaffRightsRows loaded;
        if (!LoadStaffRights(staffId, &loaded))
            return;
        SyncStep([&] { grid->Rights->ShowStaffRights(std::move(loaded)); });
    });
}

// The column picks one of three looks; column 1 counts as fixed only once the rights are shown.
// The painter is shared with the cells drawn next, so save and restore enclose the changes of pen
// and font.
void TRightsGrid::DrawRightsCell(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const int col = index.column();
    const QRect r = option.rect;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QPalette &pal = palette();
    painter->save();
    if (col == 0 || (col == 1 && Rights->IsFixedCol(1))) {
        // Fixed cells in the grid's fixed colour: numbers centred, names as the grid puts them.
        painter->fillRect(r, pal.color(QPalette::Button));
        painter->setPen(pal.color(QPalette::ButtonText));
        const QRect textRect = col == 0 ? r : r.adjusted(TextMargin, 0, -TextMargin, 0);
        painter->drawText(textRect, (col == 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter
                                        | Qt::TextSingleLine, text);
    } else if (col == 1) {
        // Module names while the rights load.
        painter->fillRect(r, NameColumnLoadingColor);
        painter->setPen(Qt::black);
        painter->drawText(r.adjusted(TextMargin, 0, -TextMargin, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    } else {
        // A tick in the current cell loses its bold weight, which tells it from the others even
        // without the focus; the focus frame comes on top only while the grid has it.
        const bool selected = index == currentIndex();
        painter->fillRect(r, pal.color(QPalette::Base));
        QFont font = option.font;
        font.setBold(!selected);
        painter->setFont(font);
        painter->setPen(Qt::red);
        painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
        if (selected && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = r.adjusted(1, 1, -1, -1);
            focus.backgroundColor = pal.color(QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
        }
    }
    painter->restore();
}

// The offered cell is column 2 of grid row 1, which is row 0 of the Qt model. Before the rights
// are shown that column does not exist, so the invalid index sends the callers down their usual
// path.
QModelIndex TRightsGrid::FirstCellIfNone() const
{
    if (currentIndex().isValid() || !Rights->RightsShown())
        return {};
    return Rights->IndexOf(FirstRightsOperation, 1);
}

QModelIndex TRightsGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Without a current cell the view's own move lands on the number column, which takes no
    // selection, so no key would ever make one.
    const QModelIndex first = FirstCellIfNone();
    // When the first cell is offered, the key itself does not count: End lands there just as Down
    // does.
    return first.isValid() ? first : QTableView::moveCursor(action, modifiers);
}

void TRightsGrid::EnsureCurrentCell()
{
    if (const QModelIndex first = FirstCellIfNone(); first.isValid())
        setCurrentIndex(first);
}

// Every change of the current cell reaches the model here, whether it came from a press, a key or
// EnsureCurrentCell. An invalid or fixed index is not passed on, so the model keeps the selection
// it had.
void TRightsGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid() && !Rights->IsFixedCol(current.column()))
        Rights->StringGrid1SelectCell(current.column(), TRightsGridModel::GridRow(current));
}

// The order matters, because the model toggles whatever selection it holds. With column 3 of row 5
// selected, a left press on column 4 of that row first moves the selection and toggles column 4,
// while a right press there toggles column 3.
void TRightsGrid::StringGrid1MouseDown(QMouseEvent *event)
{
    const QModelIndex pressed = indexAt(event->position().toPoint());
    const bool onOperationCell = pressed.isValid() && !Rights->IsFixedCol(pressed.column());
    if (event->button() == Qt::LeftButton && onOperationCell)
        setCurrentIndex(pressed);
    if (onOperationCell)
        Rights->StringGrid1MouseDown();
    if (event->button() == Qt::RightButton)
        OpenPopupMenu(event->position().toPoint());
}

// The base handler is not called: it would make the cell under the pointer current on a right
// press too, and the right press has to keep the selection.
void TRightsGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        setFocus(Qt::MouseFocusReason);
    StringGrid1MouseDown(event);
    event->accept();
}

// Two quick left clicks on an operation cell therefore toggle it twice and leave it as it was.
void TRightsGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like the first.
    StringGrid1MouseDown(event);
    event->accept();
}

void TRightsGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Setting the current cell runs currentChanged at once, so the model already has its
        // selection when the toggle reads it. The first Space on a freshly shown grid can thus act
        // on module 1, operation 2.
        EnsureCurrentCell();
        Rights->StringGrid1MouseDown();
        return;
    }
    if (event->key() == Qt::Key_Menu
        || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        EnsureCurrentCell();
        const QRect cell = visualRect(currentIndex());
        // Without a current cell, as while the rights are still loading, the rectangle is invalid
        // and the menu opens at the viewport's corner.
        OpenPopupMenu(cell.isValid() ? cell.center() : QPoint(0, 0));
        return;
    }
    QTableView::keyPressEvent(event);
}

// popup returns at once; the chosen command runs later through its action and uses the selection
// the model holds then.
void TRightsGrid::OpenPopupMenu(const QPoint &viewportPos)
{
    PopupMenu1->popup(viewport()->mapToGlobal(viewportPos));
}

// The commands differ only in scope and text: the mark ticks, an empty string clears. They need no
// checks of their own, since the model ignores them while the rights are not shown, and the row
// and column ones also without a selected operation cell.
void TRightsGrid::N4Click() { Rights->SetAllRights(RightMark); }
void TRightsGrid::N5Click() { Rights->SetAllRights(QString()); }
void TRightsGrid::N7Click() { Rights->SetRowRights(RightMark); }
void TRightsGrid::N8Click() { Rights->SetRowRights(QString()); }
void TRightsGrid::N10Click() { Rights->SetColumnRights(RightMark); }
void TRightsGrid::N11Click() { Rights->SetColumnRights(QString()); }
