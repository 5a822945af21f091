/*
 * Paints and edits the cells of a grid view according to the kind of their column. Painting lays
 * the grid's styles over the cell's option, shades the current row, draws the cell and frames the
 * current one. For editing, createEditor builds a widget, setEditorData fills it and setModelData
 * writes it back; date editors carry their state between these steps in dynamic properties. Check
 * boxes have no editor and toggle in editorEvent. Popup cells use GridPopupEdit, a line edit with
 * a button, which leaves opening the drop-down to the grid view.
 */
#include "platform/grid/GridDelegates.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/DropDownBox.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

// A number typed with "." and no digit grouping, whatever the locale.
QValidator *NumberValidator(QObject *parent, int decimals)
{
    auto *v = new QDoubleValidator(parent);
    v->setLocale(QLocale::c());
    // Standard notation keeps out exponents such as 1e5.
    v->setNotation(QDoubleValidator::StandardNotation);
    // A negative count means that no decimals are set and leaves the validator's own limit.
    if (decimals >= 0)
        v->setDecimals(decimals);
    return v;
}

// Date editors: whether the cell was empty when the editor was filled, and whether the
// operator changed the date since.
const char *const DateWasEmptyProperty = "_tervolaDateWasEmpty";
const char *const DateTouchedProperty = "_tervolaDateTouched";

QColor Pick(const QColor &first, const QColor &second)
{
    return first.isValid() ? first : second;
}

} // namespace

// ---- GridItemDelegate -------------------------------------------------------------------------

GridItemDelegate::GridItemDelegate(GridView *view) : QStyledItemDelegate(view), m_view(view) {}

// Null for an invalid index or a column beyond the model's list. Group footer rows get a column as
// well, so callers that want data cells also check the row kind.
const GridColumn *GridItemDelegate::columnOf(const QModelIndex &index) const
{
    const GridModel *m = m_view->gridModel();
    if (!index.isValid() || index.column() >= m->columns().size())
        return nullptr;
    return &m->column(index.column());
}

void GridItemDelegate::applyStyles(QStyleOptionViewItem *opt, const QModelIndex &index) const
{
    const GridViewStyles &st = m_view->styles();
    const GridModel::RowKind kind = GridModel::KindOf(index);
    QFont font = opt->font;
    // Group footer rows take the groupSummary style alone and leave here: no striping, no content
    // style, and no selection colours since the selected state is removed.
    if (kind == GridModel::GroupFooterRow) {
        const GridCellStyle &s = st.groupSummary;
        if (s.hasFont)
            font = s.font;
        // Set after the font is chosen, so the style's bold flag decides even when its font is
        // itself bold.
        font.setBold(s.bold);
        if (s.background.isValid())
            opt->backgroundBrush = s.background;
        if (s.textColor.isValid())
            opt->palette.setColor(QPalette::Text, s.textColor);
        opt->state &= ~QStyle::State_Selected;
        opt->font = font;
        return;
    }
    // Counted from 0, so the first data row takes contentEven. The striped style goes before the
    // content style for font and colours, one property at a time, while bold in either is enough.
    const int position = index.data(GridModel::DataPositionRole).toInt();
    const GridCellStyle &parity = position % 2 == 0 ? st.contentEven : st.contentOdd;
    const GridCellStyle &content = st.content;
    if (parity.hasFont)
        font = parity.font;
    else if (content.hasFont)
        font = content.font;
    bool bold = parity.bold || content.bold;
    const QColor background = Pick(parity.background, content.background);
    const QColor text = Pick(parity.textColor, content.textColor);
    if (background.isValid())
        opt->backgroundBrush = background;
    if (text.isValid())
        opt->palette.setColor(QPalette::Text, text);
    // Selection colours go into the palette's highlight roles, which the style paints selected
    // cells with; the row's own background and text colour stay as set above. A selection font
    // replaces the row's font, but bold from the row is kept.
    if (opt->state & QStyle::State_Selected) {
        const GridCellStyle &sel = st.selection;
        if (sel.background.isValid())
            opt->palette.setColor(QPalette::Highlight, sel.background);
        if (sel.textColor.isValid())
            opt->palette.setColor(QPalette::HighlightedText, sel.textColor);
        if (sel.hasFont)
            font = sel.font;
        bold = bold || sel.bold;
    }
    font.setBold(bold);
    opt->font = font;
}

QColor GridItemDelegate::currentRowShade(const QStyleOptionViewItem &option) const
{
    // A light tint of the selection colour over the row's own background: the current row
    // shows, yet an unticked current row never looks ticked.
    const QColor selection = Pick(m_view->styles().selection.background,
                                  option.palette.color(QPalette::Highlight));
    // Relies on applyStyles having put the row's background into the option; without a solid brush
    // the palette's base colour is tinted.
    const QColor base = option.backgroundBrush.style() == Qt::SolidPattern
                            ? option.backgroundBrush.color()
                            : option.palette.color(QPalette::Base);
    // Share of the way from the background to the selection colour, per channel: a background of
    // 1.0 and a selection of 0.2 give 1.0 - 0.8 * 0.35 = 0.72.
    constexpr double Share = 0.35;
    return QColor::fromRgbF(float(base.redF() + (selection.redF() - base.redF()) * Share),
                            float(base.greenF() + (selection.greenF() - base.greenF()) * Share),
                            float(base.blueF() + (selection.blueF() - base.blueF()) * Share));
}

QColor GridItemDelegate::currentCellFrame(const QStyleOptionViewItem &option) const
{
    // Without a selection text colour the frame is the highlight at a third of its brightness,
    // dark enough to stand out from the shaded row.
    return Pick(m_view->styles().selection.textColor,
                option.palette.color(QPalette::Highlight).darker(300));
}

void GridItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Has to run before applyStyles, since it fills the option from the model, background brush
    // included, and would overwrite the grid's styles.
    initStyleOption(&opt, index);
    applyStyles(&opt, index);
    // The current cell shows whether the grid has the focus or not: its row shaded, a frame
    // round the cell (in place of the style's focus mark, which shows only with the focus).
    opt.state &= ~QStyle::State_HasFocus;
    const auto *view = qobject_cast<const QAbstractItemView *>(opt.widget);
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    // Row numbers start again under each parent, so the parents are compared too; otherwise the
    // same row number in another group would be shaded as well.
    const bool currentRow = GridModel::KindOf(index) == GridModel::DataRow && current.isValid()
                            && current.row() == index.row() && current.parent() == index.parent();
    // A selected row keeps its full selection colour and is not tinted.
    if (currentRow && !(opt.state & QStyle::State_Selected))
        opt.backgroundBrush = currentRowShade(opt);
    drawCell(painter, opt, index);
    if (currentRow && current.column() == index.column()) {
        painter->save();
        painter->setPen(QPen(currentCellFrame(opt), 2));
        painter->setBrush(Qt::NoBrush);
        // The 2-pixel pen is centred on the line, so an inset of 1 keeps the frame within the
        // cell: for a width of 80 the left line lies at 1 and covers 0 to 2. It is drawn after the
        // cell so that the content does not cover it.
        painter->drawRect(QRectF(opt.rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

void GridItemDelegate::drawCell(QPainter *painter, const QStyleOptionViewItem &opt,
                                const QModelIndex &index) const
{
    const GridColumn *col = columnOf(index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const bool data = GridModel::KindOf(index) == GridModel::DataRow;
    if (data && col
        && (col->kind == GridEditorKind::CheckBox || col->kind == GridEditorKind::Image)) {
        // Background and selection first, then the box or picture centred in the cell.
        QStyleOptionViewItem bg = opt;
        bg.text.clear();
        bg.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        bg.icon = QIcon();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &bg, painter, widget);
        if (col->kind == GridEditorKind::CheckBox) {
            QStyleOptionViewItem box = opt;
            const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
                             style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget));
            box.rect = QRect(QPoint(0, 0), size);
            box.rect.moveCenter(opt.rect.center());
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            // Both flags are cleared first, so that exactly one of them is set whatever the option
            // came with.
            box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off))
                        | (on ? QStyle::State_On : QStyle::State_Off);
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
        } else {
            const QVariant v = index.data(GridModel::CellValueRole);
            QImage image;
            // A picture comes either as a QImage or as encoded bytes, which are decoded at each
            // paint. Other types and bytes that cannot be decoded leave the image null, and only
            // the background shows.
            if (v.typeId() == QMetaType::QImage)
                image = v.value<QImage>();
            else if (v.typeId() == QMetaType::QByteArray)
                image.loadFromData(v.toByteArray());
            if (!image.isNull()) {
                const QRect area = opt.rect.adjusted(2, 2, -2, -2);
                // Pictures are shrunk to fit but never enlarged: 100 x 50 in an area of 40 x 40
                // becomes 40 x 20, while 16 x 16 keeps its size.
                const QImage scaled = image.size().width() > area.width()
                                              || image.size().height() > area.height()
                                          ? image.scaled(area.size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation)
                                          : image;
                QRect target(QPoint(0, 0), scaled.size());
                target.moveCenter(area.center());
                painter->drawImage(target, scaled);
            }
        }
        return;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

QSize GridItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The grid's row height is a minimum; taller content still gets its room.
    s.setHeight(std::max(s.height(), m_view->rowHeight()));
    return s;
}

QWidget *GridItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // Null means that the cell cannot be edited through a widget, as for group rows and for
    // indexes without a column. Editors are created as children of parent.
    const GridColumn *col = columnOf(index);
    if (!col || GridModel::KindOf(index) != GridModel::DataRow)
        return nullptr;
    switch (col->kind) {
    case GridEditorKind::Image:
    case GridEditorKind::CheckBox:
        return nullptr;   // the box toggles on a click
    case GridEditorKind::Text: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        return e;
    }
    case GridEditorKind::Currency:
    case GridEditorKind::Calc: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Only Currency columns limit the decimals. The validator also marks the line edit as a
        // number editor for setModelData.
        e->setValidator(NumberValidator(e, col->kind == GridEditorKind::Currency ? col->decimals : -1));
        return e;
    }
    case GridEditorKind::Date: {
        auto *e = new QDateEdit(parent);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setFrame(false);
        // Fires for setDate as well as for the operator, which is why setEditorData resets the
        // property after filling the editor.
        connect(e, &QDateEdit::dateChanged, e, [e] { e->setProperty(DateTouchedProperty, true); });
        return e;
    }
    case GridEditorKind::Combo: {
        auto *e = new QComboBox(parent);
        e->setEditable(true);
        e->addItems(col->comboItems);
        e->setFrame(false);
        return e;
    }
    case GridEditorKind::ImageCombo: {
        auto *e = new QComboBox(parent);
        for (const GridImageItem &item : col->imageItems) {
            QIcon icon;
            if (item.imageIndex >= 0 && item.imageIndex < col->images.size())
                icon = QIcon(QPixmap::fromImage(col->images.at(item.imageIndex)));
            // The stored value travels as item data: setEditorData finds the entry by it and
            // setModelData writes it back, so the text may be empty when descriptions are off.
            e->addItem(icon, col->showDescriptions ? item.description : QString(), item.value);
        }
        e->setFrame(false);
        return e;
    }
    case GridEditorKind::Popup: {
        // The source row is read once here and stays with the editor.
        const int row = index.data(GridModel::SourceRowRole).toInt();
        auto *e = new GridPopupEdit(m_view, col->field, row, parent);
        return e;
    }
    case GridEditorKind::None:
        break;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(GridModel::CellValueRole);
    if (auto *e = qobject_cast<GridPopupEdit *>(editor)) {
        e->setText(index.data(Qt::DisplayRole).toString());
    } else if (auto *e = qobject_cast<QDateEdit *>(editor)) {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date()
                                                                : value.toDate();
        // An empty cell offers today, but keeps empty unless the operator picks a date.
        e->setDate(d.isValid() ? d : Prompts::today());
        e->setProperty(DateWasEmptyProperty, !d.isValid());
        // Must follow setDate, whose change signal has just marked the editor as touched. Set
        // earlier, today's date would be written into an empty cell that was merely opened.
        e->setProperty(DateTouchedProperty, false);
    } else if (auto *e = qobject_cast<QComboBox *>(editor)) {
        if (e->isEditable()) {
            e->setCurrentText(value.toString());
        } else {
            int found = -1;
            for (int i = 0; i < e->count() && found < 0; ++i) {
                const QVariant item = e->itemData(i);
                // Texts are compared too, so a stored "1" finds an item whose value is the integer
                // 1. The first match wins, and a null value matches nothing.
                if (!value.isNull() && (item == value || item.toString() == value.toString()))
                    found = i;
            }
            // With no match the index is -1 and the box shows no choice. setModelData then writes
            // nothing, so a value unknown to the list survives the editing.
            e->setCurrentIndex(found);
        }
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        const GridColumn *col = columnOf(index);
        const bool number = col && (col->kind == GridEditorKind::Currency
                                    || col->kind == GridEditorKind::Calc);
        // Numbers are edited from their plain value instead of the display text, which may carry
        // the column's format.
        e->setText(number ? MemTable::valueText(value, MemFieldType::Double)
                          : index.data(Qt::DisplayRole).toString());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void GridItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    if (auto *e = qobject_cast<GridPopupEdit *>(editor)) {
        // Leaves the stored value alone unless the text was edited since setText, so opening and
        // closing the cell does not replace the value with its shown text.
        if (e->isModified())
            model->setData(index, e->text());
    } else if (auto *e = qobject_cast<QDateEdit *>(editor)) {
        if (e->property(DateWasEmptyProperty).toBool() && !e->property(DateTouchedProperty).toBool())
            return;
        model->setData(index, e->date());
    } else if (auto *e = qobject_cast<QComboBox *>(editor)) {
        if (e->isEditable())
            model->setData(index, e->currentText());
        else if (e->currentIndex() >= 0)
            model->setData(index, e->currentData());
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        // Blank input in a number editor is written as a null string; in a text editor spaces are
        // kept as typed.
        model->setData(index, e->text().trimmed().isEmpty() && e->validator() ? QString()
                                                                             : e->text());
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

void GridItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

bool GridItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const GridColumn *col = columnOf(index);
    // Other column kinds, group rows and cells that are not editable get the standard handling and
    // never toggle here.
    if (!col || col->kind != GridEditorKind::CheckBox || GridModel::KindOf(index) != GridModel::DataRow
        || !(model->flags(index) & Qt::ItemIsEditable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        // The release decides, and it must fall inside the cell: a press dragged off the cell
        // changes nothing.
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true;   // the press and release already toggled
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    }
    if (!toggle)
        return false;
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The new state is written as a bool under the edit role, though it was read as a check state.
    // The result tells the view whether the event was used.
    return model->setData(index, !on, Qt::EditRole);
}

// ---- GridPopupEdit ----------------------------------------------------------------------------

GridPopupEdit::GridPopupEdit(GridView *view, const QString &field, int sourceRow, QWidget *parent)
    : QWidget(parent), m_view(view), m_field(field), m_sourceRow(sourceRow)
{
    setObjectName(QStringLiteral("popupEdit"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("dropDown"));
    m_button->setArrowType(Qt::DownArrow);
    // A click on the button leaves the keyboard focus in the line edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    // With the focus proxy above, keys arrive at the line edit and not at this widget, so they are
    // caught there.
    m_edit->installEventFilter(this);
    // A cell over a picker shows the picked name only: the box takes no typing.
    const GridColumn *col = view->column(field);
    // Settled once for the life of the editor: a panel given to the column later does not change
    // it.
    m_pickOnly = col && col->popupPanel;
    m_edit->setReadOnly(m_pickOnly);
    connect(m_button, &QToolButton::clicked, this, &GridPopupEdit::openPopup);
}

QString GridPopupEdit::text() const
{
    return m_edit->text();
}

void GridPopupEdit::setText(const QString &text)
{
    m_edit->setText(text);
    // Filling the box does not count as an edit; setModelData goes by this flag.
    m_edit->setModified(false);
}

void GridPopupEdit::setReadOnly(bool readOnly)
{
    // Asking for a writable box cannot lift the pick-only rule.
    m_edit->setReadOnly(readOnly || m_pickOnly);
}

bool GridPopupEdit::isModified() const
{
    return m_edit->isModified();
}

void GridPopupEdit::openPopup()
{
    m_view->openPopup(this);
}

bool GridPopupEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (IsDropDownKey(*ke)) {
            openPopup();
            return true;
        }
        // Typing in a pick-only cell searches the picker: the text goes to the box that has
        // the focus in the drop-down, or nowhere.
        if (m_pickOnly && IsPickerCharacter(*ke)) {
            // The first character opens the drop-down and is then passed on, so it is not lost.
            // The second check is needed because openPopup may leave it closed, and then the key
            // is dropped.
            if (!m_view->isPopupOpen())
                openPopup();
            if (m_view->isPopupOpen())
                ForwardToDropDown(*ke, m_edit);
            return true;
        }
    }
    // Other keys, such as cursor keys in a pick-only cell, go their normal way.
    return QWidget::eventFilter(watched, event);
}
