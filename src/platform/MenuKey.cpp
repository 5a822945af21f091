#include "platform/MenuKey.h"

#include "platform/AppFilter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool IsShiftF10(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier
           && !key->isAutoRepeat();
}

class ShiftF10Filter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key press no widget took climbs to its window: only there is it known to be unused.
        if (!IsShiftF10(event) || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow())
            return false;
        QWidget *target = QApplication::activePopupWidget();
        target = target ? (target->focusWidget() ? target->focusWidget() : target)
                        : QApplication::focusWidget();
        if (!target || target->window() != window || !target->isEnabled())
            return false;
        // Where the desktop puts the Menu key's menu: the middle of the widget's cursor.
        const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                               static_cast<QKeyEvent *>(event)->modifiers());
        QApplication::sendEvent(target, &menu);
        return true;
    }
};

} // namespace

void InstallShiftF10MenuKey()
{
    InstallApplicationFilterOnce<ShiftF10Filter>(QStringLiteral("ShiftF10Filter"));
}
