#include "platform/FocusReturn.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

void GiveFocus(QWidget *target)
{
    if (!target || !target->isVisible() || !target->isEnabled())
        return;
    for (QWidget *w = target->parentWidget(); w; w = w->parentWidget()) {
        auto *sub = qobject_cast<QMdiSubWindow *>(w);
        if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
            sub->mdiArea()->setActiveSubWindow(sub);
    }
    target->setFocus(Qt::OtherFocusReason);
}

namespace {

// The window comes back in its own time (the window system activates it), and its activation
// focuses what the window area's sub-window remembered, or the first widget of the main window
// (the ribbon) when the sub-window had let its focus go meanwhile. So the focus the window
// holds at that moment (the one given before, or one the caller set later) is given again once
// the activation is through. Once, then it is gone.
class FocusOnActivation : public QObject
{
public:
    FocusOnActivation(QWidget *window, QWidget *target, const CaretPlace &caret)
        : QObject(target)
        , m_window(window)
        , m_caret(caret)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::WindowActivate || !m_window || !watched->isWidgetType()
            || static_cast<QWidget *>(watched)->window() != m_window)
            return false;
        // The first of the window's widgets to hear it: nothing has moved the focus yet.
        const QPointer<QWidget> wanted = m_window->focusWidget();
        QTimer::singleShot(0, qApp, [wanted, caret = m_caret] {
            GiveFocus(wanted);
            caret.restore(wanted);
        });
        qApp->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    CaretPlace m_caret;
};

} // namespace

QLineEdit *LineBoxOf(QWidget *control)
{
    while (control && control->focusProxy())
        control = control->focusProxy();
    if (auto *box = qobject_cast<QLineEdit *>(control))
        return box;
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->lineEdit();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        return spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

CaretPlace::CaretPlace(QWidget *control)
    : m_control(control)
    , m_box(LineBoxOf(control))
{
    if (!m_box)
        return;
    m_text = m_box->text();
    m_cursor = m_box->cursorPosition();
    if (m_box->hasSelectedText()) {
        m_selectionStart = m_box->selectionStart();
        m_selectionLength = int(m_box->selectedText().size());
    }
}

void CaretPlace::restore(QWidget *control) const
{
    if (!m_box || !control || control != m_control || m_box->text() != m_text)
        return;
    if (m_selectionStart < 0) {
        m_box->setCursorPosition(m_cursor);
        return;
    }
    // The caret stays at the end of the selection it stood at.
    if (m_cursor == m_selectionStart)
        m_box->setSelection(m_selectionStart + m_selectionLength, -m_selectionLength);
    else
        m_box->setSelection(m_selectionStart, m_selectionLength);
}

bool LeavesTheBox(const QEvent *event)
{
    if (!event || event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool CanTakeFocus(const QWidget *control)
{
    const QWidget *w = control;
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

FocusTrail::FocusTrail(QWidget *control)
    : m_caret(control)
{
    for (QWidget *w = control; w; w = w->parentWidget()) {
        m_trail << w;
        // A drop-down belongs to the control it hangs from; any other window ends the trail.
        if (w->isWindow() && w->windowType() != Qt::Popup)
            break;
    }
}

QWidget *FocusTrail::usable() const
{
    for (const QPointer<QWidget> &w : m_trail)
        if (w && CanTakeFocus(w))
            return w;
    return nullptr;
}

void ReturnFocusTo(QWidget *control, const CaretPlace &caret)
{
    if (!control)
        return;
    GiveFocus(control);
    caret.restore(control);
    QWidget *window = control->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        if (QApplication::activeWindow() != window)
            new FocusOnActivation(window, control, caret);
    }
}

void SettleFocusAfterPopup(QWidget *owner)
{
    QTimer::singleShot(0, qApp, [trail = FocusTrail(owner)] {
        QWidget *focus = QApplication::focusWidget();
        if (focus && CanTakeFocus(focus))
            return;
        // A window that another modal one blocks is not handed the focus.
        QWidget *target = trail.usable();
        QWidget *modal = QApplication::activeModalWidget();
        if (target && (!modal || modal == target->window() || modal->isAncestorOf(target)))
            ReturnFocusTo(target);
    });
}
