/*
 * Gives a window shown as modal its own tab-switching shortcuts. The application filter catches
 * the Show event and hands the window to GiveTabKeys, which makes one shortcut per direction the
 * first time and afterwards just enables or disables them. When a shortcut fires, StepTabs asks
 * TabsOfWindow for the tab widget at that moment, so tabs added or focus moved since the showing
 * are taken into account.
 */
#include "platform/ModalTabKeys.h"

#include "platform/AppFilter.h"

#include <QApplication>
#include <QShortcut>
#include <QTabWidget>
#include <QWidget>

namespace {

// Marks the shortcuts so that a later Show finds them again; a second pair on the same keys would
// be ambiguous to Qt, and neither would fire activated.
const QString ModalTabShortcutName = QStringLiteral("ModalTabKeys");

QTabWidget *TabsOfWindow(QWidget *window)
{
    // Climbing from the focus meets the innermost tab widget first, so with nested tabs the inner
    // ones switch.
    for (QWidget *w = QApplication::focusWidget(); w && w != window; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w); tabs && tabs->window() == window)
            return tabs;
    }
    const QList<QTabWidget *> all = window->findChildren<QTabWidget *>();
    for (QTabWidget *tabs : all) {
        if (tabs->isVisible() && tabs->window() == window)
            return tabs;
    }
    return nullptr;
}

void StepTabs(QWidget *window, int step)
{
    QTabWidget *tabs = TabsOfWindow(window);
    if (!tabs || tabs->count() < 2)
        return;
    const int count = tabs->count();
    for (int i = 1; i < count; ++i) {
        // Adding count before the second remainder keeps the index from going negative: back from
        // tab 0 of 3, -1 % 3 is -1, and (-1 + 3) % 3 gives 2.
        const int at = ((tabs->currentIndex() + step * i) % count + count) % count;
        if (tabs->isTabEnabled(at) && tabs->isTabVisible(at)) {
            tabs->setCurrentIndex(at);
            return;
        }
    }
}

// Shortcuts of the window itself: they are matched before any key press is delivered, so the
// window area's filter of the whole application never sees the keys.
void GiveTabKeys(QWidget *window)
{
    // A window shown modal once and later without modality keeps them, idle.
    const QList<QShortcut *> given = window->findChildren<QShortcut *>(ModalTabShortcutName, Qt::FindDirectChildrenOnly);
    for (QShortcut *shortcut : given)
        shortcut->setEnabled(window->isModal());
    if (!given.isEmpty() || !window->isModal())
        return;
    const QList<QList<QKeySequence>> keys = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)}};
    for (int i = 0; i < keys.size(); ++i) {
        auto *shortcut = new QShortcut(window);
        shortcut->setObjectName(ModalTabShortcutName);
        shortcut->setKeys(keys.at(i));
        shortcut->setContext(Qt::WindowShortcut);
        const int step = i == 0 ? 1 : -1;
        QObject::connect(shortcut, &QShortcut::activated, window, [window, step] { StepTabs(window, step); });
    }
}

class ModalTabFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && (window->windowFlags() & Qt::WindowType_Mask) != Qt::Popup)
            GiveTabKeys(window);
        return false;
    }
};

} // namespace

void InstallModalTabKeys()
{
    InstallApplicationFilterOnce<ModalTabFilter>(QStringLiteral("ModalTabFilter"));
}
