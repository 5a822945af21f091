#include "platform/WindowReturn.h"

#include "platform/AppFilter.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>

namespace {

// Gives the X input focus to the window itself, at once (nothing on another platform).
void FocusXWindow(QWidget *window)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display() || !window || !window->isVisible() || !window->windowHandle()
        || !window->windowHandle()->isExposed())
        return;
    XSetInputFocus(x11->display(), window->winId(), RevertToParent, CurrentTime);
    XFlush(x11->display());
}

bool IsModalBox(const QWidget *w)
{
    return w->isWindow() && w->windowModality() != Qt::NonModal && w->parentWidget()
           && (w->windowFlags() & Qt::WindowType_Mask) != Qt::Popup;
}

class WindowReturnFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *closed = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Close && IsModalBox(closed) && QApplication::activeWindow() == closed
            && !QApplication::activePopupWidget())
            handFocusOnBeforeClosing(closed);
        if (event->type() != QEvent::Hide || !IsModalBox(closed))
            return false;
        const QPointer<QWidget> opener(closed->parentWidget()->window());
        // Once whatever the closing started has run (a dialog closing behind its box): the
        // window under it, if nothing else is active by then.
        QTimer::singleShot(0, qApp, [opener] {
            if (!opener || !opener->isVisible() || QApplication::activeWindow()
                || QApplication::activePopupWidget())
                return;
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != opener)
                return;
            opener->activateWindow();
        });
        return false;
    }

private:
    // A focused box that goes from the screen leaves the X server with no window focused until
    // the window manager has heard of it and focuses another: the keys typed meanwhile go to
    // the desktop. So the window under the box takes the X focus before the box goes; a box
    // that stays after all (its close refused) takes it back.
    static void handFocusOnBeforeClosing(QWidget *box)
    {
        FocusXWindow(box->parentWidget()->window());
        QTimer::singleShot(0, box, [box] {
            if (box->isVisible() && (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == box))
                FocusXWindow(box);
        });
    }
};

}   // namespace

void InstallWindowReturn()
{
    InstallApplicationFilterOnce<WindowReturnFilter>(QStringLiteral("WindowReturnFilter"));
}
