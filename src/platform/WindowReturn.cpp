#include "platform/WindowReturn.h"

#include "platform/AppFilter.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class WindowReturnFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Hide || !watched->isWidgetType())
            return false;
        auto *closed = static_cast<QWidget *>(watched);
        if (!closed->isWindow() || closed->windowModality() == Qt::NonModal || !closed->parentWidget()
            || (closed->windowFlags() & Qt::WindowType_Mask) == Qt::Popup)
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
};

}   // namespace

void InstallWindowReturn()
{
    InstallApplicationFilterOnce<WindowReturnFilter>(QStringLiteral("WindowReturnFilter"));
}
