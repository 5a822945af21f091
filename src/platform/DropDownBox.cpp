#include "platform/DropDownBox.h"

#include "platform/MemTableModel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const char *const HostingBoxProperty = "tervolaDropDownBox";
}

TDropDownBox::TDropDownBox(QWidget *parent)
    : QLineEdit(parent)
{
    QAction *button = addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                QLineEdit::TrailingPosition);
    button->setObjectName(QStringLiteral("dropDownButton"));
    connect(button, &QAction::triggered, this, [this] {
        if (isDroppedDown())
            closePopup();
        else
            showPopup();
    });
}

TDropDownBox::~TDropDownBox()
{
    // The control belongs to the host, which may itself be going (the box may be one of its
    // children being deleted): take the control out of the frame now and give it back once
    // the host is settled, or free it when the host has gone meanwhile.
    if (!m_control || !m_popup || m_control->parentWidget() != m_popup)
        return;
    m_popup->removeEventFilter(this);
    m_popup->layout()->removeWidget(m_control);
    m_control->hide();
    m_control->setParent(nullptr);
    QMetaObject::invokeMethod(
        qApp, [control = m_control, parent = m_controlParent, hadParent = !m_controlParent.isNull()] {
            if (control && parent)
                control->setParent(parent);
            else if (hadParent)
                delete control.data();
        }, Qt::QueuedConnection);
}

void TDropDownBox::setPopupControl(QWidget *control)
{
    if (control == m_control)
        return;
    closePopup();
    m_control = control;
}

void TDropDownBox::setTextEditable(bool editable)
{
    m_editable = editable;
    setReadOnly(!editable);
}

bool TDropDownBox::isDroppedDown() const
{
    return m_popup && m_popup->isVisible();
}

TDropDownBox *TDropDownBox::hostingBox(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *box = qobject_cast<TDropDownBox *>(w->property(HostingBoxProperty).value<QObject *>()))
            return box;
    }
    return nullptr;
}

void TDropDownBox::showPopup()
{
    if (!m_control || isDroppedDown() || m_opening)
        return;
    m_opening = true;
    emit initPopup();   // the host may prepare (and resize) the control now
    m_opening = false;
    if (!m_control || isDroppedDown())
        return;
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("dropDownFrame"));
        m_popup->setFrameShape(QFrame::Box);
        m_popup->setProperty(HostingBoxProperty, QVariant::fromValue<QObject *>(this));
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_popup->installEventFilter(this);
    }
    if (m_control->parentWidget() != m_popup) {
        m_controlParent = m_control->parentWidget();
        m_popup->layout()->addWidget(m_control);
    }
    // The drop-down is as large as the host made the control.
    QSize size = m_control->size();
    if (size.width() < 50 || size.height() < 50)
        size = size.expandedTo(m_control->sizeHint());
    m_control->resize(size);
    const int edge = m_popup->frameWidth();
    m_popup->resize(size + QSize(2 * edge, 2 * edge));
    placePopup();
    m_control->show();
    m_popup->show();
    m_popup->raise();
    m_control->setFocus(Qt::PopupFocusReason);
}

void TDropDownBox::placePopup()
{
    QPoint at = mapToGlobal(QPoint(0, height()));
    const QScreen *screen = this->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (at.y() + m_popup->height() > area.bottom() && mapToGlobal(QPoint(0, 0)).y() - m_popup->height() >= area.top())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        if (at.x() + m_popup->width() > area.right())
            at.setX(qMax(area.left(), area.right() - m_popup->width()));
    }
    m_popup->move(at);
}

void TDropDownBox::closePopup()
{
    if (isDroppedDown())
        m_popup->hide();   // the hide event hands the control back
}

void TDropDownBox::closePopupAndFocus()
{
    closePopup();
    setFocus(Qt::PopupFocusReason);
    setCursorPosition(int(text().size()));
}

void TDropDownBox::release()
{
    if (!m_control || !m_popup || m_control->parentWidget() != m_popup)
        return;
    m_popup->layout()->removeWidget(m_control);
    m_control->hide();
    m_control->setParent(m_controlParent);
    m_controlParent = nullptr;
}

bool TDropDownBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup) {
        if (event->type() == QEvent::Hide) {
            release();
            emit popupClosed();
        } else if (event->type() == QEvent::MouseButtonPress) {
            // A click on the box's own button closes the drop-down and must not reopen it.
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint global = me->globalPosition().toPoint();
            if (!m_popup->rect().contains(m_popup->mapFromGlobal(global))
                && rect().contains(mapFromGlobal(global)))
                m_popup->setAttribute(Qt::WA_NoMouseReplay);
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

void TDropDownBox::keyPressEvent(QKeyEvent *event)
{
    const bool toggle = event->key() == Qt::Key_F4
                        || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (toggle) {
        if (isDroppedDown())
            closePopup();
        else
            showPopup();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDropDownBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (!m_editable && event->button() == Qt::LeftButton && !isDroppedDown())
        showPopup();
}

// ---- The cell editor ----------------------------------------------------------------------

TDropDownCellDelegate::TDropDownCellDelegate(QWidget *popupControl, QObject *parent)
    : QStyledItemDelegate(parent), m_control(popupControl)
{
}

QWidget *TDropDownCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                             const QModelIndex &index) const
{
    auto *box = new TDropDownBox(parent);
    box->setFrame(false);
    box->setTextEditable(m_editable);
    box->setPopupControl(m_control);
    const QPersistentModelIndex cell(index);
    auto *self = const_cast<TDropDownCellDelegate *>(this);
    connect(box, &TDropDownBox::initPopup, self, [self, cell, box] {
        emit self->initPopup(QModelIndex(cell), box);
    });
    if (m_immediate)
        QTimer::singleShot(0, box, &TDropDownBox::showPopup);
    return box;
}

void TDropDownCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<TDropDownBox *>(editor);
    if (!box)
        return QStyledItemDelegate::setEditorData(editor, index);
    box->setText(index.data(Qt::EditRole).toString());   // clears the modified mark
}

void TDropDownCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                         const QModelIndex &index) const
{
    auto *box = qobject_cast<TDropDownBox *>(editor);
    if (!box)
        return QStyledItemDelegate::setModelData(editor, model, index);
    // A pick has written the line already; only typed text goes back.
    if (box->isModified())
        model->setData(index, box->text(), Qt::EditRole);
}

void TDropDownCellDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Hand the picker back to the host before the editor goes.
    if (auto *box = qobject_cast<TDropDownBox *>(editor))
        box->closePopup();
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool TDropDownCellDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *box = qobject_cast<TDropDownBox *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (box && !box->isDroppedDown() && !box->isModified()
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            box->showPopup();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// ---- Moving on ------------------------------------------------------------------------------

namespace {

// The column of sourceModel's column `column` in `model`, walking down the proxies.
int mapColumnUp(const QAbstractItemModel *model, const QString &fieldName)
{
    if (auto *mem = qobject_cast<const MemTableModel *>(model))
        return mem->fieldColumn(fieldName);
    auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
    if (!proxy || !proxy->sourceModel())
        return -1;
    const int source = mapColumnUp(proxy->sourceModel(), fieldName);
    if (source < 0)
        return -1;
    for (int c = 0; c < proxy->columnCount(); ++c) {
        const QModelIndex here = proxy->index(0, c);
        if (here.isValid() && proxy->mapToSource(here).column() == source)
            return c;
    }
    return -1;
}

QList<int> visibleColumns(const QAbstractItemView *view)
{
    QList<int> columns;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return columns;
    if (auto *table = qobject_cast<const QTableView *>(view)) {
        const QHeaderView *header = table->horizontalHeader();
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            if (!header->isSectionHidden(logical))
                columns.append(logical);
        }
    } else {
        for (int c = 0; c < model->columnCount(); ++c)
            columns.append(c);
    }
    return columns;
}

} // namespace

int ViewColumnOfField(const QAbstractItemView *view, const QString &fieldName)
{
    return view && view->model() ? mapColumnUp(view->model(), fieldName) : -1;
}

void MoveToNextCell(QAbstractItemView *view, int column)
{
    if (!view)
        return;
    view->setFocus(Qt::OtherFocusReason);
    QAbstractItemModel *model = view->model();
    if (!model || model->rowCount() == 0)
        return;
    const QList<int> columns = visibleColumns(view);
    if (columns.isEmpty())
        return;
    const int row = qMax(0, view->currentIndex().row());
    const int at = columns.indexOf(column);
    if (at >= 0 && at + 1 < columns.size()) {
        const QModelIndex next = model->index(row, columns.at(at + 1));
        view->setCurrentIndex(next);
        view->edit(next);
    } else if (row + 1 < model->rowCount()) {
        view->setCurrentIndex(model->index(row + 1, columns.first()));
    }
}
