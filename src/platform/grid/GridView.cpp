#include "platform/grid/GridView.h"

#include "platform/grid/GridDelegates.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/MemTable.h"
#include "platform/grid/MemTableModel.h"
#include "platform/DropDownBox.h"
#include "platform/NumberFormat.h"
#include "platform/FocusReturn.h"
#include "platform/Prompts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int GroupIndent = 18;
constexpr int BoxMargin = 4;

QFont StyledFont(const QFont &base, const GridCellStyle &style)
{
    QFont f = style.hasFont ? style.font : base;
    if (style.bold)
        f.setBold(true);
    return f;
}

} // namespace

// ---- the tree ---------------------------------------------------------------------------------

class GridTreeView : public QTreeView
{
public:
    explicit GridTreeView(GridView *grid);

    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    QWidget *openEditor() const { return isEditing() ? m_editor.data() : nullptr; }

    // The widget of the open editor that takes the keys (a popup cell's text box, say).
    QWidget *editorFocus() const
    {
        QWidget *w = openEditor();
        while (w && w->focusProxy())
            w = w->focusProxy();
        return w;
    }

    // The grid is being deleted: its open editor commits nothing more (its focus-out would reach
    // a grid that is no longer one, and the rows may be gone before it).
    void forgetEditor() { m_editor = nullptr; }

    // Commits and closes the open editor, moving nowhere. A refused value goes (the table keeps
    // what it had) and is told once the caller is through, unless the caller tells it first.
    void finishEditing()
    {
        QWidget *editor = m_editor;
        if (!editor || !isEditing())
            return;
        m_grid->closePopup();
        m_editor = nullptr;
        QTreeView::commitData(editor);
        QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        tellRefusalLater();
    }

    // Writes the open editor's value into the table, the editor staying open: false when the
    // table refused it (the grid's m_refusedEdit says why).
    bool commitOpenEditor()
    {
        QWidget *editor = openEditor();
        if (!editor)
            return true;
        m_grid->m_refusedEdit.clear();
        QTreeView::commitData(editor);
        return m_grid->m_refusedEdit.isEmpty();
    }

    // Leaving the open cell for another one, or for a command: its picker closes, its value
    // goes into the table and the editor closes, the focus it held staying on the cell. A value
    // the table refuses keeps the editor open, its text selected and focused: false then, and
    // the refusal is kept in the grid's m_refusedEdit for the caller to tell.
    bool leaveEditor()
    {
        QWidget *editor = openEditor();
        if (!editor)
            return true;
        m_grid->closePopup();
        if (!commitOpenEditor()) {
            focusRefusedText();
            return false;
        }
        QWidget *focus = QApplication::focusWidget();
        const bool held = !focus || focus == editor || editor->isAncestorOf(focus);
        m_editor = nullptr;
        QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (held && !hasFocus())
            setFocus(Qt::OtherFocusReason);
        return true;
    }

    // leaveEditor for a key or a click: a refusal is told now.
    bool leaveEditorTelling()
    {
        if (leaveEditor())
            return true;
        tellRefusal();
        return false;
    }

    // The open editor focused, its text selected, to be typed anew.
    void focusRefusedText()
    {
        QWidget *focus = editorFocus();
        if (!focus)
            return;
        focus->setFocus(Qt::OtherFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(focus))
            line->selectAll();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
            spin->selectAll();
        else if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
    }

    // Tells the operator why the table refused the last value, once; the open editor (else
    // the cell) takes the focus back afterwards with its text selected.
    void tellRefusal()
    {
        const QString text = std::exchange(m_grid->m_refusedEdit, QString());
        if (text.isEmpty())
            return;
        focusRefusedText();
        QPointer<GridTreeView> self(this);
        QWidget *after = editorFocus();
        m_telling = true;
        Prompts::info(m_grid, text, QString(), after ? after : this);
        if (self)
            self->m_telling = false;
    }

    // A refusal met on the way of another action (a click on a control, a row moved by the
    // program) is told once that action is through, unless it told the refusal itself.
    void tellRefusalLater()
    {
        if (m_grid->m_refusedEdit.isEmpty())
            return;
        QTimer::singleShot(0, this, [this] { tellRefusal(); });
    }

    // The keys of the open editor, heard before any of its inner widgets: Tab and Enter move to
    // the next cell, Shift+Tab to the previous one, each through leaveEditor.
    bool editorKey(const QKeyEvent &key)
    {
        if (!m_grid->m_enterMovesToNextCell)
            return false;
        const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
        if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const int k = key.key();
        const bool back = k == Qt::Key_Backtab || (k == Qt::Key_Tab && (mods & Qt::ShiftModifier));
        const bool next = (k == Qt::Key_Tab && !(mods & Qt::ShiftModifier))
                          || ((k == Qt::Key_Return || k == Qt::Key_Enter) && mods == Qt::NoModifier);
        if (!back && !next)
            return false;
        if (leaveEditorTelling()) {
            if (back)
                m_grid->focusPreviousCell();
            else
                m_grid->focusNextCell();
        }
        return true;
    }

    // Shift+Tab from the grid's first cell: the control before the grid.
    void leaveBackwards() { QWidget::focusNextPrevChild(false); }

    // F4 and Alt+Down on a cell without an open editor: opens its editor and lets the editor
    // take the key, so that it drops its picker (a drop-down list, calendar or panel) down.
    bool openCurrentPicker(const QKeyEvent &key)
    {
        const QModelIndex index = currentIndex();
        if (!index.isValid() || GridModel::KindOf(index) != GridModel::DataRow || isEditing()
            || !(model()->flags(index) & Qt::ItemIsEditable))
            return false;
        edit(index);
        QWidget *target = indexWidget(index);
        if (!target)
            return false;
        while (target->focusProxy())
            target = target->focusProxy();
        QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                       ushort(key.count()));
        QApplication::sendEvent(target, &copy);
        return true;
    }

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override
    {
        if (GridModel::KindOf(index) != GridModel::GroupRow) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        // A group row spans the visible width: arrow, caption, value and its summaries.
        const GridCellStyle &st = m_grid->m_styles.group;
        const QRect r(0, option.rect.y(), viewport()->width(), option.rect.height());
        painter->save();
        painter->fillRect(r, st.background.isValid() ? QBrush(st.background) : palette().base());
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        const int level = index.data(GridModel::GroupLevelRole).toInt();
        QStyleOption arrow;
        arrow.rect = QRect(level * GroupIndent + 4, r.y(), 12, r.height());
        arrow.palette = palette();
        arrow.state = QStyle::State_Children | QStyle::State_Item | QStyle::State_Enabled;
        if (isExpanded(index))
            arrow.state |= QStyle::State_Open;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, this);
        painter->setFont(StyledFont(font(), st));
        painter->setPen(st.textColor.isValid() ? st.textColor : palette().color(QPalette::Text));
        QRect text = r.adjusted(arrow.rect.right() + 6, 0, -4, 0);
        // The image of the group's value, for a group of an image column.
        const QImage image = index.sibling(index.row(), 0).data(Qt::DecorationRole).value<QImage>();
        if (!image.isNull()) {
            const QSize size = image.size().scaled(QSize(r.height() - 2, r.height() - 2), Qt::KeepAspectRatio)
                                   .boundedTo(image.size());
            painter->drawImage(QRect(QPoint(text.x(), r.y() + (r.height() - size.height()) / 2), size), image);
            text.setLeft(text.x() + size.width() + 4);
        }
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          index.sibling(index.row(), 0).data().toString());
        if (hasFocus() && currentIndex().isValid() && currentIndex().row() == index.row()
            && currentIndex().parent() == index.parent()) {
            QStyleOptionFocusRect focus;
            focus.rect = r.adjusted(1, 1, -1, -1);
            focus.palette = palette();
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
        }
        painter->restore();
    }

    void paintEvent(QPaintEvent *event) override
    {
        QTreeView::paintEvent(event);
        if (m_grid->m_model->rowCount() == 0 && !m_grid->m_noDataText.isEmpty()) {
            QPainter p(viewport());
            p.setPen(palette().color(QPalette::Text));
            const QRect r(0, 12, viewport()->width(), fontMetrics().height() * 2);
            p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, m_grid->m_noDataText);
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        const GridModel::RowKind kind = index.isValid() ? GridModel::KindOf(index) : GridModel::DataRow;
        if (index.isValid() && kind != GridModel::DataRow) {
            // Group and summary rows take the focus but leave the ticks alone.
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            if (kind == GridModel::GroupRow && event->button() == Qt::LeftButton) {
                const int level = index.data(GridModel::GroupLevelRole).toInt();
                if (event->position().x() < level * GroupIndent + 20)
                    setExpanded(index, !isExpanded(index));
            }
            return;
        }
        QTreeView::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && GridModel::KindOf(index) == GridModel::GroupRow) {
            setExpanded(index, !isExpanded(index));
            return;
        }
        if (index.isValid() && GridModel::KindOf(index) == GridModel::GroupFooterRow)
            return;
        QTreeView::mouseDoubleClickEvent(event);
        if (index.isValid() && GridModel::KindOf(index) == GridModel::DataRow)
            emit m_grid->cellDoubleClicked(index.data(GridModel::SourceRowRole).toInt(),
                                           m_grid->m_model->column(index.column()).field);
    }

    using QTreeView::edit;

    // The editor the view opened last, while it is open. An editor is closed once, but the
    // delegate still hands it in afterwards: Enter queues a commit and close that arrives after
    // the grid moved on (and closed it), and its focus-out commits again. Those come to nothing.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        const bool editing = QTreeView::edit(index, trigger, event);
        if (editing && isEditing() && m_editor != indexWidget(index)) {
            m_editor = indexWidget(index);
            m_grid->m_refusedEdit.clear();
            qApp->installEventFilter(m_keys);
        }
        return editing;
    }

    // The delegate commits as the focus leaves the editor; not while the operator is away.
    void commitData(QWidget *editor) override
    {
        if (editor && editor == m_editor && (m_movingCurrent || !focusWentAway()))
            QTreeView::commitData(editor);
    }

    // A move of the focused cell closes the open editor on the way (with a submit hint when
    // the row changes): that close is no Tab or Enter, and moves nothing further.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        const bool was = m_movingCurrent;
        m_movingCurrent = true;
        QTreeView::currentChanged(current, previous);
        m_movingCurrent = was;
        // The whole current row is shaded: both rows are drawn again.
        for (const QModelIndex &index : {previous, current}) {
            if (!index.isValid())
                continue;
            const QRect cell = visualRect(index);
            viewport()->update(QRect(0, cell.y(), viewport()->width(), cell.height()));
        }
    }

    // Qt closes an editor of its own accord: the focus left it (a click elsewhere), its Tab or
    // Enter reached the delegate (grids without the cell keys), or the focused cell moved.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (!editor || editor != m_editor)
            return;
        // The box telling a refusal took the focus: the editor stays as it is.
        if (m_telling)
            return;
        // The operator went away and comes back to the cell in edit, as he left it.
        if (hint == QAbstractItemDelegate::NoHint && !m_movingCurrent && focusWentAway()) {
            keepEditorFocused();
            return;
        }
        if (hint != QAbstractItemDelegate::RevertModelCache && !m_movingCurrent) {
            // Qt closes an editor left with a text its validator does not take (a lone "-")
            // without committing it: the table hears it anyway and refuses it.
            auto *line = qobject_cast<QLineEdit *>(editor);
            if (line && line->validator() && !line->hasAcceptableInput() && !line->text().trimmed().isEmpty())
                QTreeView::commitData(editor);
            if (!m_grid->m_refusedEdit.isEmpty()) {
                // Refused: the editor stays open with what was typed, and the operator, who
                // went to another control of the window, is told and brought back (a command
                // the click runs tells it itself, first).
                tellRefusalLater();
                return;
            }
        }
        m_editor = nullptr;
        const bool moveOn = m_grid->m_enterMovesToNextCell && !m_movingCurrent
                            && (hint == QAbstractItemDelegate::EditNextItem
                                || hint == QAbstractItemDelegate::SubmitModelCache);
        QTreeView::closeEditor(editor, moveOn ? QAbstractItemDelegate::NoHint : hint);
        // A value refused on the way to another cell went; the operator hears of it.
        tellRefusalLater();
        if (moveOn)
            m_grid->focusNextCell();
    }

private:
    // The child window the operator works in: the sub-window of a window area the widget lies
    // in, else its top-level window.
    static QWidget *WorkWindowOf(QWidget *w)
    {
        for (; w; w = w->parentWidget())
            if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w))
                return w;
        return nullptr;
    }

    // The focus left the open editor for something the operator comes back from: no window of
    // the program (another program, a minimise), another window (a question, the lock, a
    // drop-down), or another child window of the main window (the key tips, another list; a
    // window area hides the editor's window as a maximised one comes forward, and the focus
    // moves on inside it first). A control of the editor's own window, or a list the editor
    // dropped down, is no such thing.
    bool focusWentAway() const
    {
        QWidget *editor = m_editor;
        if (!editor)
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !WorkWindowOf(editor)->isVisible())
            return true;
        for (QWidget *w = focus; w; w = w->parentWidget())
            if (w == editor)
                return false;
        return WorkWindowOf(focus) != WorkWindowOf(editor);
    }

    // The delegate gives a window that lost the activation's focus to the editor's parent; the
    // window is to hand it back to the editor, which stays the focus its window remembers.
    void keepEditorFocused()
    {
        QTimer::singleShot(0, this, [this, editor = QPointer<QWidget>(m_editor)] {
            QWidget *focus = editorFocus();
            if (!editor || editor != m_editor || !focus)
                return;
            QWidget *remembered = focus->window()->focusWidget();
            if (remembered == this || remembered == viewport())
                focus->setFocus(Qt::OtherFocusReason);
        });
    }

    GridView *m_grid;
    QObject *m_keys = nullptr;
    QPointer<QWidget> m_editor;
    bool m_movingCurrent = false;
    bool m_telling = false;
};

// The keys of an open cell editor, whatever its kind and its inner widgets: heard before they
// are (an application filter while an editor is open), since an inner box would take Tab for
// a move out of the grid.
class GridEditorKeys : public QObject
{
public:
    explicit GridEditorKeys(GridTreeView *tree) : QObject(tree), m_tree(tree) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        QWidget *editor = m_tree->openEditor();
        if (!editor) {
            qApp->removeEventFilter(this);
            return false;
        }
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !(w == editor || editor->isAncestorOf(w)))
            return false;
        return m_tree->editorKey(*static_cast<QKeyEvent *>(event));
    }

private:
    GridTreeView *m_tree;
};

GridTreeView::GridTreeView(GridView *grid) : QTreeView(grid), m_grid(grid), m_keys(new GridEditorKeys(this)) {}

// ---- the indicator column ---------------------------------------------------------------------

class GridIndicatorWidget : public QWidget
{
public:
    explicit GridIndicatorWidget(GridView *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("indicator"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    QSize sizeHint() const override { return QSize(m_grid->indicatorPixels(), 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }

    int headerHeight() const
    {
        QHeaderView *h = m_grid->m_tree->header();
        return h->isHidden() ? 0 : h->height();
    }

    // Visible rows of the tree: (index in column 0's row, rectangle in this widget).
    template <typename F> void forEachRow(F f) const
    {
        QTreeView *tree = m_grid->m_tree;
        const int top = headerHeight();
        const int bottom = tree->viewport()->height();
        QModelIndex index = tree->indexAt(QPoint(0, 0));
        while (index.isValid()) {
            const QRect vr = tree->visualRect(index);
            if (vr.top() >= bottom)
                break;
            f(index, QRect(0, top + vr.top(), width(), vr.height()));
            index = tree->indexBelow(index);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int headerH = headerHeight();
        const GridModel *model = m_grid->m_model;
        const bool hasRecords = model->dataRowCount() > 0;
        p.fillRect(rect(), palette().base());
        if (headerH > 0) {
            GridIndicatorCell cell;
            cell.kind = GridIndicatorCell::Header;
            cell.viewHasRecords = hasRecords;
            m_grid->drawIndicatorCell(p, QRect(0, 0, width(), headerH), cell,
                                      m_grid->headerCheckState());
        }
        p.setClipRect(QRect(0, headerH, width(), m_grid->m_tree->viewport()->height()));
        QItemSelectionModel *sel = m_grid->m_tree->selectionModel();
        forEachRow([&](const QModelIndex &index, const QRect &r) {
            const GridModel::RowKind kind = GridModel::KindOf(index);
            if (kind != GridModel::DataRow) {
                const GridCellStyle &st = kind == GridModel::GroupRow
                                              ? m_grid->m_styles.group
                                              : m_grid->m_styles.groupSummary;
                p.fillRect(r, st.background.isValid() ? QBrush(st.background) : palette().base());
                p.setPen(palette().color(QPalette::Mid));
                p.drawLine(r.topRight(), r.bottomRight());
                return;
            }
            GridIndicatorCell cell;
            cell.kind = GridIndicatorCell::Row;
            cell.position = index.data(GridModel::DataPositionRole).toInt();
            cell.selected = sel->isSelected(index.sibling(index.row(), 0));
            cell.viewHasRecords = hasRecords;
            m_grid->drawIndicatorCell(p, r, cell, cell.selected ? Qt::Checked : Qt::Unchecked);
        });
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint pos = event->position().toPoint();
        if (pos.y() < headerHeight()) {
            if (m_grid->m_checkBoxes)
                m_grid->toggleAllRows();
            return;
        }
        QModelIndex hit;
        forEachRow([&](const QModelIndex &index, const QRect &r) {
            if (r.contains(pos))
                hit = index;
        });
        if (!hit.isValid() || GridModel::KindOf(hit) != GridModel::DataRow)
            return;
        const int row = hit.data(GridModel::SourceRowRole).toInt();
        if (m_grid->m_checkBoxes) {
            m_grid->toggleSourceRow(row);
        } else {
            m_grid->m_tree->selectionModel()->setCurrentIndex(
                hit, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }

private:
    GridView *m_grid;
};

// ---- the footer -------------------------------------------------------------------------------

class GridFooterWidget : public QWidget
{
public:
    explicit GridFooterWidget(GridView *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("footer"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return QSize(0, m_grid->rowHeight() + 4); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const GridCellStyle &st = m_grid->m_styles.footer;
        p.fillRect(rect(), st.background.isValid() ? QBrush(st.background) : palette().window());
        const bool indicator = !m_grid->m_indicator->isHidden();
        const int x0 = indicator ? m_grid->indicatorPixels() : 0;
        if (indicator) {
            GridIndicatorCell cell;
            cell.kind = GridIndicatorCell::Footer;
            cell.viewHasRecords = m_grid->m_model->dataRowCount() > 0;
            m_grid->drawIndicatorCell(p, QRect(0, 0, x0, height()), cell, Qt::Unchecked);
        }
        const QHeaderView *header = m_grid->m_tree->header();
        const GridModel *model = m_grid->m_model;
        p.setClipRect(QRect(x0, 0, width() - x0, height()));
        p.setFont(StyledFont(font(), st));
        const QColor text = st.textColor.isValid() ? st.textColor : palette().color(QPalette::Text);
        for (int c = 0; c < model->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QRect cell(x0 + header->sectionViewportPosition(c), 0, header->sectionSize(c),
                             height());
            if (cell.right() < x0 || cell.left() > width())
                continue;
            const GridSummary &s = model->column(c).footerSummary;
            if (!s.enabled || s.kind == GridSummaryKind::None)
                continue;
            const QRect box = cell.adjusted(2, 2, -2, -2);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(text);
            const bool label = !s.format.isEmpty() && !FormatHasDigitPlaceholders(s.format);
            p.drawText(box.adjusted(4, 0, -4, 0),
                       Qt::AlignVCenter | (label ? Qt::AlignLeft : Qt::AlignRight),
                       model->footerText(c));
        }
    }

private:
    GridView *m_grid;
};

// ---- the drop-down of popup cells -------------------------------------------------------------

// Lends a column's panel to a drop-down under the cell editor. The panel stays its window's:
// it goes back there, hidden, when the drop-down closes, and is freed when that window has
// been deleted meanwhile.
class GridPopupWindow : public QFrame
{
public:
    GridPopupWindow(QWidget *editor, QWidget *panel)
        : QFrame(editor, Qt::Popup), m_panel(panel), m_home(panel->parentWidget()),
          m_hadHome(panel->parentWidget() != nullptr), m_hostWindow(editor->window()),
          m_homeGeometry(panel->geometry()), m_wasHidden(panel->isHidden())
    {
        setObjectName(QStringLiteral("popupWindow"));
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::Box);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        const QSize size = panel->size();
        panel->setParent(this);
        layout->addWidget(panel);
        panel->show();
        // The frame goes round the panel: the panel keeps the size its window gave it.
        const int edge = frameWidth();
        resize(size + QSize(2 * edge, 2 * edge));
        // Closing the grid's window closes the drop-down with it (a drop-down is a window of
        // its own and would otherwise stay up).
        m_hostWindow->installEventFilter(this);
    }
    ~GridPopupWindow() override { giveBack(); }

    // For a grid being deleted: its window, which usually owns the panel, may be being deleted
    // too and must not be handed anything now. Takes the panel out and gives it back once the
    // window is settled, or frees it when the window has gone by then.
    void giveBackLater()
    {
        if (!m_panel || m_panel->parentWidget() != this)
            return;
        layout()->removeWidget(m_panel);
        m_panel->hide();
        m_panel->setParent(nullptr);
        QMetaObject::invokeMethod(
            qApp, [panel = m_panel, home = m_home, hadHome = m_hadHome,
                   geometry = m_homeGeometry, wasHidden = m_wasHidden] {
                if (!panel || panel->parentWidget())
                    return;
                if (home)
                    PutBack(panel, home, geometry, wasHidden);
                else if (hadHome)
                    delete panel.data();
            }, Qt::QueuedConnection);
    }

protected:
    void hideEvent(QHideEvent *event) override
    {
        giveBack();
        QFrame::hideEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_hostWindow && event->type() == QEvent::Close && isVisible())
            close();
        return QFrame::eventFilter(watched, event);
    }

private:
    static void PutBack(QWidget *panel, QWidget *home, const QRect &geometry, bool wasHidden)
    {
        panel->setParent(home);
        panel->setGeometry(geometry);
        if (!wasHidden)
            panel->show();
    }

    void giveBack()
    {
        if (!m_panel || m_panel->parentWidget() != this)
            return;
        m_panel->hide();
        if (m_home)
            PutBack(m_panel, m_home, m_homeGeometry, m_wasHidden);
        else if (m_hadHome)
            delete m_panel.data();   // its window went while it was lent out
        else
            m_panel->setParent(nullptr);
    }

    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_home;
    bool m_hadHome;
    QPointer<QWidget> m_hostWindow;
    QRect m_homeGeometry;
    bool m_wasHidden;
};

// ---- GridView ---------------------------------------------------------------------------------

GridView::GridView(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_model = new GridModel(this);
    m_model->setObjectName(QStringLiteral("gridModel"));

    auto *tree = new GridTreeView(this);
    m_tree = tree;
    tree->setObjectName(QStringLiteral("view"));
    tree->setFrameShape(QFrame::NoFrame);
    tree->setModel(m_model);
    tree->setUniformRowHeights(true);
    tree->setRootIsDecorated(false);
    tree->setIndentation(0);
    tree->setExpandsOnDoubleClick(false);
    // The delegate frames the current cell itself (the style would frame the whole row).
    tree->setAllColumnsShowFocus(false);
    tree->setAnimated(false);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_delegate = new GridItemDelegate(this);
    tree->setItemDelegate(m_delegate);
    setEditable(true);

    QHeaderView *h = tree->header();
    h->setSectionsMovable(false);
    h->setStretchLastSection(false);
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setSortIndicatorShown(true);
    h->setSortIndicator(-1, Qt::AscendingOrder);
    h->setSectionsClickable(true);

    m_indicator = new GridIndicatorWidget(this);
    m_footer = new GridFooterWidget(this);
    m_footer->hide();

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_indicator, 0, 0);
    layout->addWidget(tree, 0, 1);
    layout->addWidget(m_footer, 1, 0, 1, 2);

    // The footer follows column widths and horizontal scrolling; the indicator follows rows.
    auto footerUpdate = [this] { m_footer->update(); };
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_applyingWidths && logical < m_model->columnCount()) {
            const QString field = m_model->column(logical).field;
            for (GridColumn &c : m_columns)
                if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                    c.width = size;
        }
        m_footer->update();
    });
    connect(h, &QHeaderView::sectionMoved, this, footerUpdate);
    connect(h, &QHeaderView::geometriesChanged, this, [this] {
        m_footer->update();
        m_indicator->update();
    });
    connect(tree->horizontalScrollBar(), &QScrollBar::valueChanged, this, footerUpdate);
    connect(m_model, &GridModel::summariesChanged, this, [this] {
        m_footer->update();
        m_tree->viewport()->update();
    });
    connect(h, &QHeaderView::sortIndicatorChanged, this, [this](int logical, Qt::SortOrder order) {
        if (m_syncing || !m_sortingEnabled)
            return;
        if (logical < 0 || logical >= m_model->columnCount())
            clearSortOrder();
        else
            sortByField(m_model->column(logical).field, order);
    });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_modelResetting = true;
        m_appendedRow = -1;
        invalidateSelectionCount();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { afterReset(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { invalidateSelectionCount(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { invalidateSelectionCount(); });
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        invalidateSelectionCount();
        emit selectionChanged();
    });
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { syncTableCursor(current); });
    // An appended row left untouched goes once the focus is on another row (not while the
    // selection is still changing).
    connect(this, &GridView::focusedRowChanged, this, [this](int row) {
        if (m_appendsRows && m_appendedRow >= 0 && row != m_appendedRow)
            QTimer::singleShot(0, this, [this] {
                if (focusedSourceRow() != m_appendedRow)
                    dropUntouchedAppendedRow();
            });
    });
    tree->viewport()->installEventFilter(this);
    tree->installEventFilter(this);
    setIndicatorWidth(m_indicatorWidth);
}

GridView::~GridView()
{
    static_cast<GridTreeView *>(m_tree)->forgetEditor();
    // The children outlive this body (QWidget deletes them later) and still signal while they
    // are hidden and deleted: nothing of theirs may reach this grid's slots any more.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // The drop-down goes without a word: no popupClosed from a grid being deleted.
    if (m_popup) {
        disconnect(m_popup, nullptr, this, nullptr);
        static_cast<GridPopupWindow *>(m_popup.data())->giveBackLater();
        delete m_popup.data();
    }
    // The parts still signal while the base class deletes them, when this grid is gone.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    for (QObject *part : findChildren<QObject *>())
        disconnect(part, nullptr, this, nullptr);
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    auto *tree = static_cast<GridTreeView *>(m_tree);
    // Whatever repaints the rows repaints the indicator beside them.
    if (watched == m_tree->viewport() && event->type() == QEvent::Paint)
        m_indicator->update();
    if (watched == m_tree->viewport() && event->type() == QEvent::Resize && m_fitColumns)
        applyWidths();
    // A click on another cell leaves the open one first; a refused value keeps it open.
    if (watched == m_tree->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && tree->isEditing()
        && m_tree->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()) != m_tree->currentIndex()
        && !tree->leaveEditorTelling())
        return true;
    if (watched != m_tree || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);

    const auto *press = static_cast<QKeyEvent *>(event);
    const int key = press->key();
    const Qt::KeyboardModifiers mods = press->modifiers() & ~Qt::KeypadModifier;
    // A key the open editor left to the grid (Up, Down, the page keys) leaves the editor before
    // it moves anything; a refused value keeps the editor open.
    const bool moveKey = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp
                         || key == Qt::Key_PageDown || key == Qt::Key_Left || key == Qt::Key_Right
                         || key == Qt::Key_Home || key == Qt::Key_End;
    if (moveKey && !(mods & Qt::AltModifier) && tree->isEditing() && !tree->leaveEditorTelling())
        return true;

    if (IsDropDownKey(*press) && tree->openCurrentPicker(*press))
        return true;
    // An editor left open while a shortcut took the focus elsewhere: back on the cell, Tab,
    // Shift+Tab and Enter leave it as from inside it, and move on.
    if (tree->isEditing() && tree->editorKey(*press))
        return true;
    if (m_enterMovesToNextCell && !tree->isEditing()) {
        const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (mods & Qt::ShiftModifier)))) {
            focusPreviousCell();
            return true;
        }
        if (plain && !(mods & Qt::ShiftModifier)
            && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab)) {
            focusNextCell();
            return true;
        }
        // Left and Right step through the cells of the row, as in a sheet.
        if (mods == Qt::NoModifier && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            const QModelIndex current = m_tree->currentIndex();
            const int column = current.column() + (key == Qt::Key_Left ? -1 : 1);
            if (current.isValid() && column >= 0 && column < m_tree->model()->columnCount())
                m_tree->setCurrentIndex(current.sibling(current.row(), column));
            return true;
        }
        // Home and End go to the line's first and last cell, with Ctrl to the first cell of the
        // first line and the last cell of the last one, as in a sheet.
        if ((key == Qt::Key_Home || key == Qt::Key_End) && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
            const QAbstractItemModel *model = m_tree->model();
            const int rows = model->rowCount(), columns = model->columnCount();
            if (rows > 0 && columns > 0) {
                const int column = key == Qt::Key_End ? columns - 1 : 0;
                const QModelIndex current = m_tree->currentIndex();
                if (mods == Qt::ControlModifier || !current.isValid())
                    m_tree->setCurrentIndex(model->index(key == Qt::Key_End ? rows - 1 : 0, column));
                else
                    m_tree->setCurrentIndex(current.sibling(current.row(), column));
            }
            return true;
        }
    }
    if (m_appendsRows && key == Qt::Key_Down && mods == Qt::NoModifier
        && (m_model->dataRowCount() == 0 || isOnLastDataRow())) {
        // An untouched appended row stays the last one: no second empty row.
        if (!appendedRowUntouched() || focusedSourceRow() != m_appendedRow)
            appendRow();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// ---- data -------------------------------------------------------------------------------------

void GridView::setTable(MemTable *table)
{
    MemTableModel *old = m_ownSource;
    m_ownSource = table ? new MemTableModel(table, this) : nullptr;
    setSourceModel(m_ownSource);
    delete old;
}

void GridView::setSourceModel(MemTableModel *model)
{
    if (m_source) {
        disconnect(m_source, &MemTableModel::currentRowChanged, this, nullptr);
        disconnect(m_source, &MemTableModel::editRefused, this, nullptr);
    }
    m_source = model;
    m_refusedEdit.clear();
    if (model) {
        connect(model, &MemTableModel::currentRowChanged, this,
                [this](int row) { followTableCursor(row); });
        connect(model, &MemTableModel::editRefused, this,
                [this](int, int column, const QVariant &refusedValue, const QString &refusal) {
                    const MemTable *t = table();
                    if (!t || column < 0 || column >= t->fieldCount()) {
                        m_refusedEdit = GridLineRefusedText;
                        return;
                    }
                    const MemField &f = t->field(column);
                    const GridColumn *shown = this->column(f.name);
                    const QString caption = shown && !shown->caption.isEmpty() ? shown->caption : f.name;
                    m_refusedEdit = GridCellRefusalText(caption, f.type, refusedValue, refusal);
                });
    }
    m_model->setSourceModel(model);
}

MemTable *GridView::table() const
{
    return m_source ? m_source->table() : nullptr;
}

MemTableModel *GridView::sourceModel() const
{
    return m_source;
}

// ---- columns ----------------------------------------------------------------------------------

void GridView::setColumns(const QList<GridColumn> &columns)
{
    closePopup();
    m_columns = columns;
    std::stable_sort(m_columns.begin(), m_columns.end(),
                     [](const GridColumn &a, const GridColumn &b) { return a.order < b.order; });
    pushColumns();
}

void GridView::clearColumns()
{
    setColumns({});
}

void GridView::pushColumns()
{
    QList<GridColumn> shown;
    for (const GridColumn &c : m_columns)
        if (c.visible)
            shown << c;
    m_model->setColumns(shown);
}

const GridColumn *GridView::column(const QString &field) const
{
    for (const GridColumn &c : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool GridView::updateColumn(const GridColumn &column)
{
    for (GridColumn &c : m_columns) {
        if (c.field.compare(column.field, Qt::CaseInsensitive) == 0) {
            c = column;
            std::stable_sort(m_columns.begin(), m_columns.end(),
                             [](const GridColumn &a, const GridColumn &b) {
                                 return a.order < b.order;
                             });
            pushColumns();
            return true;
        }
    }
    return false;
}

QStringList GridView::shownFields() const
{
    QStringList out;
    for (const GridColumn &c : m_model->columns())
        out << c.field;
    return out;
}

int GridView::columnWidth(const QString &field) const
{
    const int c = m_model->columnOfField(field);
    if (c >= 0)
        return m_tree->header()->sectionSize(c);
    const GridColumn *col = column(field);
    return col ? col->width : 0;
}

void GridView::applyWidths()
{
    m_applyingWidths = true;
    QHeaderView *h = m_tree->header();
    const int columns = m_model->columnCount();
    int total = 0;
    for (int c = 0; c < columns; ++c)
        total += m_model->column(c).width;
    // Fitted: every column keeps its share of the visible width; the last takes the rest.
    const int room = m_tree->viewport()->width();
    const bool fit = m_fitColumns && total > 0 && room > 0;
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        int width = m_model->column(c).width;
        if (fit)
            width = c + 1 == columns ? qMax(room - used, 10) : width * room / total;
        used += width;
        h->resizeSection(c, width);
    }
    m_applyingWidths = false;
}

void GridView::afterReset()
{
    m_modelResetting = false;
    applyWidths();
    m_syncing = true;
    const int sortColumn = m_model->sortColumn();
    m_tree->header()->setSortIndicator(sortColumn, m_model->sortOrder());
    m_syncing = false;
    if (m_model->isGrouped() && m_expandOnLoad)
        m_tree->expandAll();
    if (MemTable *t = table(); t && t->currentRow() >= 0)
        followTableCursor(t->currentRow());
    updateChrome();
}

void GridView::updateChrome()
{
    m_indicator->update();
    m_footer->update();
    m_tree->viewport()->update();
}

// ---- editing ----------------------------------------------------------------------------------

void GridView::setEditable(bool editable)
{
    m_editable = editable;
    m_model->setEditable(editable);
    m_tree->setEditTriggers(editable ? QAbstractItemView::DoubleClicked
                                           | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::AnyKeyPressed
                                           | QAbstractItemView::SelectedClicked
                                     : QAbstractItemView::NoEditTriggers);
}

void GridView::focusNextCell()
{
    const QAbstractItemModel *model = m_tree->model();
    const int rows = model->rowCount(), columns = model->columnCount();
    if (rows == 0 || columns == 0)
        return;
    const QModelIndex current = m_tree->currentIndex();
    int row = current.isValid() ? current.row() : 0;
    int column = current.isValid() ? current.column() + 1 : 0;
    if (column >= columns) {
        if (m_appendsRows && isOnLastDataRow()) {
            if (!appendedRowUntouched() || focusedSourceRow() != m_appendedRow)
                appendRow();
            return;
        }
        column = 0;
        row = (row + 1) % rows;
    }
    m_tree->setCurrentIndex(model->index(row, column));
}

void GridView::focusPreviousCell()
{
    const QAbstractItemModel *model = m_tree->model();
    const int columns = model->columnCount();
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid() || columns == 0 || (current.row() == 0 && current.column() == 0)) {
        static_cast<GridTreeView *>(m_tree)->leaveBackwards();
        return;
    }
    int row = current.row(), column = current.column() - 1;
    if (column < 0) {
        column = columns - 1;
        --row;
    }
    m_tree->setCurrentIndex(model->index(row, column));
}

// ---- appending rows ---------------------------------------------------------------------------

namespace {
QList<QVariant> RowValues(const MemTable &table, int row)
{
    QList<QVariant> values;
    for (int f = 0; f < table.fieldCount(); ++f)
        values << table.valueAt(row, f);
    return values;
}
} // namespace

bool GridView::isOnLastDataRow() const
{
    const int row = focusedSourceRow();
    const int rows = m_model->dataRowCount();
    return row >= 0 && rows > 0 && m_model->positionOfSource(row) == rows - 1;
}

bool GridView::appendedRowUntouched() const
{
    const MemTable *t = table();
    if (!t || m_appendedRow < 0 || m_appendedRow >= t->recordCount())
        return false;
    // An editor that was opened and left empty may write an empty text for a null.
    auto blank = [](const QVariant &v) { return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()); };
    const QList<QVariant> now = RowValues(*t, m_appendedRow);
    for (int f = 0; f < now.size(); ++f) {
        const QVariant &a = now.at(f), &b = m_appendedValues.value(f);
        if (!(blank(a) && blank(b)) && a != b)
            return false;
    }
    return true;
}

bool GridView::appendRow()
{
    MemTable *t = table();
    if (!t || !t->isActive() || !m_editable || m_model->columnCount() == 0)
        return false;
    static_cast<GridTreeView *>(m_tree)->finishEditing();
    if (t->isEditing() && !t->post())
        return false;
    m_appendedRow = -1;
    if (!t->append() || !t->post()) {
        if (t->isEditing())
            t->cancel();
        return false;
    }
    m_appendedRow = t->currentRow();
    m_appendedValues = RowValues(*t, m_appendedRow);
    editCell(m_appendedRow, m_model->column(0).field);
    return true;
}

bool GridView::dropUntouchedAppendedRow()
{
    // Once left, a row with a typed value is a row like any other.
    const bool untouched = appendedRowUntouched();
    const int row = m_appendedRow;
    m_appendedRow = -1;
    MemTable *t = table();
    if (!untouched || t->isEditing())
        return false;
    const int current = t->currentRow();
    if (!t->moveTo(row) || !t->deleteRecord())
        return false;
    if (current >= 0 && current != row)
        t->moveTo(current < row ? current : current - 1);
    return true;
}

bool GridView::isEditable() const
{
    return m_editable;
}

bool GridView::editCell(int sourceRow, const QString &field)
{
    const int c = m_model->columnOfField(field);
    const QModelIndex index = m_model->indexOfSourceRow(sourceRow, c);
    if (!index.isValid())
        return false;
    m_tree->setFocus();
    m_tree->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(index);
    if (!(m_model->flags(index) & Qt::ItemIsEditable))
        return false;
    m_tree->edit(index);
    return static_cast<GridTreeView *>(m_tree)->isEditing();
}

bool GridView::commitEdit(QString *error)
{
    auto *tree = static_cast<GridTreeView *>(m_tree);
    closePopup();
    // A refused value keeps its editor open, focused with the text selected.
    tree->leaveEditor();
    if (m_refusedEdit.isEmpty())
        return true;
    if (error)
        *error = m_refusedEdit;
    m_refusedEdit.clear();
    return false;
}

bool GridView::commitEditTelling()
{
    closePopup();
    return static_cast<GridTreeView *>(m_tree)->leaveEditorTelling();
}

bool GridView::hasTypedOpenEditor() const
{
    const QList<QLineEdit *> editors = m_tree->findChildren<QLineEdit *>();
    return std::any_of(editors.cbegin(), editors.cend(),
                       [](const QLineEdit *edit) { return edit->isVisible() && edit->isModified(); });
}

bool GridView::advanceFrom(const QString &field)
{
    const int row = focusedSourceRow();
    const int c = m_model->columnOfField(field);
    m_tree->setFocus();
    if (row < 0)
        return false;
    if (c >= 0 && c + 1 < m_model->columnCount()) {
        editCell(row, m_model->column(c + 1).field);
        return true;
    }
    const int next = m_model->positionOfSource(row) + 1;
    if (next >= m_model->dataRowCount())
        return false;
    const QModelIndex index = m_model->indexOfPosition(next, 0);
    m_tree->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(index);
    return true;
}

// ---- popup cells ------------------------------------------------------------------------------

void GridView::openPopup(GridPopupEdit *editor)
{
    closePopup();
    if (!editor)
        return;
    const GridColumn *col = column(editor->field());
    if (!col)
        return;
    GridPopupRequest request;
    request.view = this;
    request.field = col->field;
    request.sourceRow = editor->sourceRow();
    request.editor = editor;
    request.panel = col->popupPanel;
    if (col->onPopup)
        col->onPopup(request);
    QWidget *panel = col->popupPanel;
    if (!panel || !editor)
        return;
    auto *popup = new GridPopupWindow(editor, panel);
    m_popup = popup;
    m_popupEditor = editor;
    // Closed by whatever (Esc, a pick, a click elsewhere): the focus comes back to the cell
    // unless it went to a control that takes it.
    connect(popup, &QObject::destroyed, this, [this] {
        // The drop-down is the editor's child: an editor being deleted is a QWidget by now
        // and takes no focus.
        QWidget *editor = m_popupEditor.data();
        SettleFocusAfterPopup(qobject_cast<GridPopupEdit *>(editor) ? editor : m_tree);
        emit popupClosed();
    });
    QPoint at = editor->mapToGlobal(QPoint(0, editor->height()));
    if (const QScreen *screen = editor->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - popup->width())));
        if (at.y() + popup->height() > area.bottom())
            at.setY(editor->mapToGlobal(QPoint(0, 0)).y() - popup->height());
    }
    popup->move(at);
    popup->show();
    // The drop-down takes the keys at once: what is typed next goes into it.
    FocusDropDownControl(panel);
}

void GridView::closePopup()
{
    if (m_popup)
        m_popup->close();
    m_popup = nullptr;
}

bool GridView::isPopupOpen() const
{
    return m_popup && m_popup->isVisible();
}

// ---- sorting and grouping ---------------------------------------------------------------------

void GridView::setSortingEnabled(bool enabled)
{
    m_sortingEnabled = enabled;
    m_tree->header()->setSectionsClickable(enabled);
}

void GridView::sortByField(const QString &field, Qt::SortOrder order)
{
    const int c = m_model->columnOfField(field);
    if (c < 0) {
        clearSortOrder();
        return;
    }
    m_model->sortByColumn(c, order);
    m_syncing = true;
    m_tree->header()->setSortIndicator(c, order);
    m_syncing = false;
    updateChrome();
}

void GridView::clearSortOrder()
{
    m_model->sortByColumn(-1, Qt::AscendingOrder);
    m_syncing = true;
    m_tree->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_syncing = false;
    updateChrome();
}

QString GridView::sortField() const
{
    const int c = m_model->sortColumn();
    return c >= 0 ? m_model->column(c).field : QString();
}

Qt::SortOrder GridView::sortOrder() const
{
    return m_model->sortOrder();
}

void GridView::setColumnGroupIndex(const QString &field, int groupIndex)
{
    for (GridColumn &c : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            c.groupIndex = groupIndex;
    pushColumns();
}

void GridView::clearGrouping()
{
    for (GridColumn &c : m_columns)
        c.groupIndex = -1;
    pushColumns();
}

bool GridView::isGrouped() const
{
    return m_model->isGrouped();
}

QStringList GridView::groupFields() const
{
    QStringList out;
    for (int c : m_model->groupColumns())
        out << m_model->column(c).field;
    return out;
}

void GridView::expandAllGroups()
{
    m_tree->expandAll();
}

void GridView::collapseAllGroups()
{
    m_tree->collapseAll();
}

// ---- footer -----------------------------------------------------------------------------------

void GridView::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool GridView::isFooterVisible() const
{
    return !m_footer->isHidden();
}

QString GridView::footerText(const QString &field) const
{
    return m_model->footerText(m_model->columnOfField(field));
}

QVariant GridView::footerValue(const QString &field) const
{
    return m_model->footerValue(m_model->columnOfField(field));
}

void GridView::setSummaryRowFilter(GridSummaryRowFilter filter)
{
    m_model->setSummaryRowFilter(std::move(filter));
}

// ---- indicator and ticks ----------------------------------------------------------------------

void GridView::setIndicatorVisible(bool visible)
{
    m_indicator->setVisible(visible);
    m_footer->update();
}

bool GridView::isIndicatorVisible() const
{
    return !m_indicator->isHidden();
}

void GridView::setIndicatorWidth(int width)
{
    m_indicatorWidth = std::max(0, width);
    applyIndicatorWidth();
}

int GridView::indicatorPixels() const
{
    // The width asked for is the text's; tick boxes get room of their own beside it, and the
    // header's "序号" is never cut.
    const int text = QFontMetrics(m_tree->header()->font()).horizontalAdvance(QStringLiteral("序号")) + 8;
    int width = std::max(m_indicatorWidth, text);
    if (m_checkBoxes)
        width += style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + BoxMargin + 2;
    return width;
}

void GridView::applyIndicatorWidth()
{
    m_indicator->setFixedWidth(indicatorPixels());
    m_indicator->updateGeometry();
    m_indicator->update();
    m_footer->update();
}

void GridView::setRowCheckBoxesVisible(bool visible)
{
    m_checkBoxes = visible;
    applyIndicatorWidth();
}

void GridView::setIndicatorPainter(GridIndicatorPainter painter)
{
    m_indicatorPainter = std::move(painter);
    m_indicator->update();
    m_footer->update();
}

void GridView::drawIndicatorCell(QPainter &p, const QRect &cellRect, GridIndicatorCell cell,
                                 Qt::CheckState check) const
{
    p.save();
    const bool header = cell.kind == GridIndicatorCell::Header;
    const GridCellStyle &hs = m_styles.header;
    if (header) {
        QStyleOptionHeader opt;
        opt.initFrom(m_tree->header());
        opt.rect = cellRect;
        opt.section = 0;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        if (hs.background.isValid())
            opt.palette.setColor(QPalette::Button, hs.background);
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, m_tree->header());
    } else {
        p.fillRect(cellRect, palette().button());
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(cellRect.topRight(), cellRect.bottomRight());
        p.drawLine(cellRect.bottomLeft(), cellRect.bottomRight());
    }
    QRect text = cellRect.adjusted(1, 1, -1, -1);
    const bool box = m_checkBoxes && cell.kind != GridIndicatorCell::Footer;
    if (box) {
        QStyleOptionButton opt;
        opt.initFrom(this);
        const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
        opt.rect = QRect(cellRect.left() + BoxMargin, cellRect.center().y() - h / 2, w, h);
        opt.state = QStyle::State_Enabled
                    | (check == Qt::Checked ? QStyle::State_On
                       : check == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                       : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
        text.setLeft(opt.rect.right() + 2);
    }
    cell.rect = text;
    if (!m_indicatorPainter || !m_indicatorPainter(p, cell))
        DrawGridIndicatorText(p, cell, header ? StyledFont(m_tree->header()->font(), hs) : m_tree->font(),
                              palette().color(QPalette::WindowText));
    p.restore();
}

QString GridCellRefusalText(const QString &caption, MemFieldType type, const QVariant &refusedValue,
                            const QString &refusal)
{
    if (!refusedValue.isValid())
        return refusal.isEmpty() ? caption + QStringLiteral("：") + GridLineRefusedText : refusal;
    QString kind;
    switch (type) {
    case MemFieldType::Integer:
    case MemFieldType::Double:
    case MemFieldType::Currency:
        kind = QStringLiteral("数字");
        break;
    case MemFieldType::Date:
        kind = QStringLiteral("日期");
        break;
    case MemFieldType::DateTime:
    case MemFieldType::Timestamp:
        kind = QStringLiteral("日期时间");
        break;
    case MemFieldType::Boolean:
        kind = QStringLiteral("逻辑值");
        break;
    default:
        kind = QStringLiteral("值");
        break;
    }
    return caption + QStringLiteral("：“") + refusedValue.toString() + QStringLiteral("”不是有效的") + kind;
}

void DrawGridIndicatorText(QPainter &p, const GridIndicatorCell &cell, QFont font, const QColor &plain)
{
    QString text;
    QColor colour = plain;
    bool bold = false;
    switch (cell.kind) {
    case GridIndicatorCell::Header:
        text = QStringLiteral("序号");
        break;
    case GridIndicatorCell::Row:
        text = QString::number(cell.position + 1);
        if (cell.viewHasRecords && cell.selected) {
            colour = QColor(128, 0, 0);
            bold = true;
        }
        break;
    case GridIndicatorCell::Footer:
        return;
    }
    p.save();
    font.setBold(bold);
    p.setFont(font);
    p.setPen(colour);
    p.setBrush(Qt::NoBrush);
    p.drawText(cell.rect, Qt::AlignCenter, text);
    p.restore();
}

QList<int> GridView::selectedSourceRows() const
{
    return m_model->sourceRowsOf(m_tree->selectionModel()->selection());
}

void GridView::invalidateSelectionCount()
{
    m_selectedCount = -1;
    m_indicator->update();
}

int GridView::selectedRowCount() const
{
    if (m_selectedCount < 0)
        m_selectedCount = m_model->dataRowCountOf(m_tree->selectionModel()->selection());
    return m_selectedCount;
}

bool GridView::isSourceRowSelected(int sourceRow) const
{
    const QModelIndex index = m_model->indexOfSourceRow(sourceRow, 0);
    return index.isValid() && m_tree->selectionModel()->isSelected(index);
}

void GridView::setSourceRowSelected(int sourceRow, bool selected)
{
    const QModelIndex index = m_model->indexOfSourceRow(sourceRow, 0);
    if (!index.isValid())
        return;
    m_tree->selectionModel()->select(index, (selected ? QItemSelectionModel::Select
                                                      : QItemSelectionModel::Deselect)
                                                | QItemSelectionModel::Rows);
}

void GridView::toggleSourceRow(int sourceRow)
{
    const QModelIndex index = m_model->indexOfSourceRow(sourceRow, 0);
    if (!index.isValid())
        return;
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_tree->selectionModel()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void GridView::selectAllRows()
{
    m_tree->selectionModel()->select(m_model->allDataRows(),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GridView::clearRowSelection()
{
    m_tree->selectionModel()->clearSelection();
}

void GridView::toggleAllRows()
{
    if (headerCheckState() == Qt::Checked)
        clearRowSelection();
    else
        selectAllRows();
}

Qt::CheckState GridView::headerCheckState() const
{
    const int all = m_model->dataRowCount();
    const int ticked = selectedRowCount();
    if (ticked == 0 || all == 0)
        return Qt::Unchecked;
    return ticked >= all ? Qt::Checked : Qt::PartiallyChecked;
}

// ---- focus ------------------------------------------------------------------------------------

int GridView::dataRowCount() const
{
    return m_model->dataRowCount();
}

int GridView::sourceRowAt(int position) const
{
    return m_model->sourceRowAt(position);
}

int GridView::focusedSourceRow() const
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid() || GridModel::KindOf(current) != GridModel::DataRow)
        return -1;
    return current.data(GridModel::SourceRowRole).toInt();
}

void GridView::setFocusedSourceRow(int sourceRow)
{
    const int column = std::max(0, m_tree->currentIndex().column());
    const QModelIndex index = m_model->indexOfSourceRow(sourceRow, column);
    if (!index.isValid())
        return;
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_tree->scrollTo(index);
}

void GridView::focusFirstRow()
{
    const QModelIndex index = m_model->indexOfPosition(0, 0);
    if (!index.isValid())
        return;
    m_tree->setFocus();
    m_tree->scrollToTop();
    m_tree->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GridView::selectSourceRowAlone(int sourceRow)
{
    const int column = std::max(0, m_tree->currentIndex().column());
    const QModelIndex index = m_model->indexOfSourceRow(sourceRow, column);
    if (!index.isValid())
        return;
    m_tree->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(index);
}

void GridView::syncTableCursor(const QModelIndex &current)
{
    if (m_syncing || m_modelResetting)
        return;
    if (!current.isValid() || GridModel::KindOf(current) != GridModel::DataRow) {
        emit focusedRowChanged(-1);
        return;
    }
    const int row = current.data(GridModel::SourceRowRole).toInt();
    MemTable *t = table();
    if (t && t->currentRow() != row) {
        m_syncing = true;
        const bool moved = t->moveTo(row);
        m_syncing = false;
        if (!moved) {
            // A pending record that would not post keeps the table where it was.
            QTimer::singleShot(0, this, [this] {
                if (MemTable *tt = table())
                    followTableCursor(tt->currentRow());
            });
            return;
        }
    }
    emit focusedRowChanged(row);
}

void GridView::followTableCursor(int row)
{
    if (m_syncing || m_modelResetting || row < 0)
        return;
    const int column = std::max(0, m_tree->currentIndex().column());
    const QModelIndex index = m_model->indexOfSourceRow(row, column);
    if (!index.isValid() || index == m_tree->currentIndex())
        return;
    m_syncing = true;
    // Without tick boxes the highlight is the current row's alone (one current row); ticks are
    // the operator's choice and stay.
    m_tree->selectionModel()->setCurrentIndex(
        index, m_checkBoxes ? QItemSelectionModel::NoUpdate
                            : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
    emit focusedRowChanged(row);
}

// ---- look -------------------------------------------------------------------------------------

void GridView::setStyles(const GridViewStyles &styles)
{
    m_styles = styles;
    if (styles.content.hasFont) {
        m_tree->setFont(styles.content.font);
        m_footer->setFont(styles.content.font);
    }
    QHeaderView *h = m_tree->header();
    QFont hf = StyledFont(m_tree->font(), styles.header);
    h->setFont(hf);
    QPalette hp = h->palette();
    if (styles.header.background.isValid())
        hp.setColor(QPalette::Button, styles.header.background);
    if (styles.header.textColor.isValid())
        hp.setColor(QPalette::ButtonText, styles.header.textColor);
    h->setPalette(hp);
    m_footer->updateGeometry();
    applyIndicatorWidth();
    updateChrome();
}

void GridView::setNoDataText(const QString &text)
{
    m_noDataText = text;
    m_tree->viewport()->update();
}

void GridView::setHeaderVisible(bool visible)
{
    m_tree->setHeaderHidden(!visible);
    m_indicator->update();
}

void GridView::beginUpdate()
{
    if (m_updateLock++ == 0)
        setUpdatesEnabled(false);
}

void GridView::endUpdate()
{
    if (m_updateLock > 0 && --m_updateLock == 0) {
        setUpdatesEnabled(true);
        updateChrome();
    }
}

QTreeView *GridView::treeView() const
{
    return m_tree;
}

QHeaderView *GridView::header() const
{
    return m_tree->header();
}

int GridView::rowHeight() const
{
    return QFontMetrics(m_tree->font()).height() + 8;
}
