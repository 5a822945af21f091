#include "platform/MenuKey.h"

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
    // Found by name: the filter has no meta-object of its own.
    static const QString name = QStringLiteral("ShiftF10Filter");
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ShiftF10Filter(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}
