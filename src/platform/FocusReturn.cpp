#include "platform/FocusReturn.h"

#include <QApplication>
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
    FocusOnActivation(QWidget *window, QWidget *target)
        : QObject(target)
        , m_window(window)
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
        QTimer::singleShot(0, qApp, [wanted] { GiveFocus(wanted); });
        qApp->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

bool CanTakeFocus(const QWidget *control)
{
    const QWidget *w = control;
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

FocusTrail::FocusTrail(QWidget *control)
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

void ReturnFocusTo(QWidget *control)
{
    if (!control)
        return;
    GiveFocus(control);
    QWidget *window = control->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        if (QApplication::activeWindow() != window)
            new FocusOnActivation(window, control);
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
