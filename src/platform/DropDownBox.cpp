/*
 * Drops a popup frame down under a line edit and lends it a widget that the host owns. The button,
 * the keys and a click all lead to showPopup, which lets the host prepare the control, moves it
 * into the frame, then sizes, places and focuses it. Closing is handled in one place, the frame's
 * Hide event, where eventFilter gives the control back. The control's parent records the state:
 * while it is the frame, the control is on loan and must be returned before the frame or the box
 * goes.
 */
#include "platform/DropDownBox.h"

#include "platform/FocusReturn.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const char *const HostingBoxProperty = "tervolaDropDownBox";
}

TDropDownBox::TDropDownBox(QWidget *parent)
    : QLineEdit(parent)
{
    m_button = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_button->setObjectName(QStringLiteral("dropDownButton"));
    connect(m_button, &QAction::triggered, this, [this] {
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
    // The filter goes first, so that a Hide event of the frame can no longer run release() or emit
    // popupClosed from a half-destroyed box.
    m_popup->removeEventFilter(this);
    m_popup->layout()->removeWidget(m_control);
    m_control->hide();
    m_control->setParent(nullptr);
    // Both pointers are guarded and looked at only when the event loop runs again. hadParent is
    // taken now, because later a null parent could not tell a host that was destroyed (the control
    // is deleted) from a control that never had a parent (it is left alone).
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
    // Must come before the assignment: hiding the frame runs release() at once, and that hands
    // back whatever m_control points to.
    closePopup();
    m_control = control;
}

void TDropDownBox::setTextEditable(bool editable)
{
    m_editable = editable;
    setReadOnly(!editable || m_locked);
}

void TDropDownBox::setLocked(bool locked)
{
    m_locked = locked;
    if (locked)
        closePopup();
    // Both flags are kept apart, so unlocking a box set to pick-only leaves it read-only.
    setReadOnly(!m_editable || locked);
    m_button->setVisible(!locked);
}

bool TDropDownBox::isDroppedDown() const
{
    return m_popup && m_popup->isVisible();
}

TDropDownBox *TDropDownBox::hostingBox(const QWidget *widget)
{
    // The walk goes on past window borders, so with one drop-down inside another the nearest box
    // is found.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *box = qobject_cast<TDropDownBox *>(w->property(HostingBoxProperty).value<QObject *>()))
            return box;
    }
    return nullptr;
}

void TDropDownBox::showPopup()
{
    if (!m_control || isDroppedDown() || m_opening || m_locked)
        return;
    // Keeps an initPopup handler that calls showPopup() from emitting the signal again without
    // end.
    m_opening = true;
    emit initPopup();   // the host may prepare (and resize) the control now
    m_opening = false;
    // The handler may have removed or deleted the control.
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
    // Each side grows on its own: a control of 30x200 with a hint of 180x150 opens at 180x200.
    if (size.width() < 50 || size.height() < 50)
        size = size.expandedTo(m_control->sizeHint());
    m_control->resize(size);
    const int edge = m_popup->frameWidth();
    m_popup->resize(size + QSize(2 * edge, 2 * edge));
    // Needs the frame's final size, so it follows the resize.
    placePopup();
    // release() hid the control explicitly, so showing the frame alone would not bring it back.
    m_control->show();
    m_popup->show();
    m_popup->raise();
    FocusDropDownControl(m_control);
}

void TDropDownBox::placePopup()
{
    QPoint at = mapToGlobal(QPoint(0, height()));
    const QScreen *screen = this->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Flips above the box only when there is room: with the screen area from 0 to 1039, a box
        // at 900 of height 24 and a frame of 300, 924 + 300 passes the bottom, so the frame goes
        // to 600. Without room above it stays below.
        if (at.y() + m_popup->height() > area.bottom() && mapToGlobal(QPoint(0, 0)).y() - m_popup->height() >= area.top())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // A frame wider than the screen area keeps its left edge in view.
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
    // Runs before the focus check that the Hide event queued, which then finds a usable focus and
    // leaves it alone.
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
            // However it closed, the focus is not left on the hidden picker or on nothing.
            SettleFocusAfterPopup(this);
            emit popupClosed();
        } else if (event->type() == QEvent::MouseButtonPress) {
            // A click on the box's own button closes the drop-down and must not reopen it.
            auto *me = static_cast<QMouseEvent *>(event);
            // Compared in global coordinates, since frame and box are different windows. The whole
            // box counts, its text included: Qt would otherwise replay the closing press to the
            // box, which would open again.
            const QPoint global = me->globalPosition().toPoint();
            if (!m_popup->rect().contains(m_popup->mapFromGlobal(global))
                && rect().contains(mapFromGlobal(global)))
                m_popup->setAttribute(Qt::WA_NoMouseReplay);
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

bool IsDropDownKey(const QKeyEvent &event)
{
    // Arrow keys may carry the keypad flag, which must not spoil the exact comparison; Shift+F4
    // still fails it.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_F4 && mods == Qt::NoModifier)
           || (event.key() == Qt::Key_Down && mods == Qt::AltModifier);
}

bool IsPickerCharacter(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Backspace, Escape and Enter carry control characters or no text, so they are not taken for a
    // search word.
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

void ForwardToDropDown(const QKeyEvent &event, const QWidget *from)
{
    QWidget *target = QApplication::focusWidget();
    // If the drop-down did not take the focus, sending the key on could bring it straight back to
    // the box that forwards it.
    if (!target || target == from || target->window() == from->window())
        return;
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.text(), event.isAutoRepeat(),
                   ushort(event.count()));
    QApplication::sendEvent(target, &copy);
}

void FocusDropDownControl(QWidget *control)
{
    if (!control)
        return;
    QWidget *keys = control->focusProxy() ? control : nullptr;
    for (QWidget *w : control->findChildren<QWidget *>()) {
        if (keys)
            break;
        // Visibility is judged relative to the control, so the choice does not depend on the frame
        // being on screen yet.
        if (w->isVisibleTo(control) && w->isEnabled() && (w->focusProxy() || (w->focusPolicy() & Qt::TabFocus)))
            keys = w;
    }
    (keys ? keys : control)->setFocus(Qt::PopupFocusReason);
}

void TDropDownBox::keyPressEvent(QKeyEvent *event)
{
    // A box only picked from takes a typed character as the picker's search word.
    if (!m_editable && IsPickerCharacter(*event)) {
        if (!isDroppedDown())
            showPopup();
        // showPopup() may refuse, as in a locked box; the key is then swallowed.
        if (isDroppedDown())
            ForwardToDropDown(*event, this);
        event->accept();
        return;
    }
    const bool toggle = IsDropDownKey(*event);
    if (m_opensOnDown && event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
        if (!isDroppedDown())
            showPopup();
        event->accept();
        return;
    }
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
    // A locked box needs no test here, because showPopup() turns it away.
    if (!m_editable && event->button() == Qt::LeftButton && !isDroppedDown())
        showPopup();
}
