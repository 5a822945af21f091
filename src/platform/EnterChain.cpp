#include "platform/EnterChain.h"

#include "platform/AppFilter.h"
#include "platform/FocusReturn.h"

#include <QAbstractSpinBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

namespace {

// The widget that takes the focus for it (a picker's frame hands it to its search box).
QWidget *FocusTaker(QWidget *widget)
{
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

void RevealPages(QWidget *widget)
{
    for (QWidget *page = widget; page && !page->isWindow(); page = page->parentWidget()) {
        QWidget *stack = page->parentWidget();
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    }
}

bool IsEnterKey(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Remembers the dialogs shown and not yet focused; the first focus in one selects its box.
class FirstBoxFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Show:
            if (widget->isWindow() && qobject_cast<QDialog *>(widget)
                && (widget->windowFlags() & Qt::WindowType_Mask) != Qt::Popup && !m_fresh.contains(widget))
                m_fresh.append(widget);
            break;
        case QEvent::Hide:
            if (widget->isWindow())
                m_fresh.removeAll(widget);
            break;
        case QEvent::FocusIn: {
            // The dialog itself may hear of the focus before its first control does.
            if (widget->isWindow())
                break;
            m_fresh.removeAll(nullptr);
            const qsizetype at = m_fresh.indexOf(widget->window());
            if (at < 0)
                break;
            m_fresh.removeAt(at);
            // A click puts the caret where it points.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
                SelectBoxText(widget);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> m_fresh;
};

} // namespace

void SelectBoxText(QWidget *widget)
{
    // A date box selects its first section, as Tab does: a year typed replaces the year.
    if (auto *date = qobject_cast<QDateTimeEdit *>(FocusTaker(widget))) {
        if (!date->isReadOnly() && date->sectionCount() > 0) {
            date->setCurrentSectionIndex(0);
            date->setSelectedSection(date->sectionAt(0));
        }
        return;
    }
    // A spin box selects its value without prefix and suffix.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(FocusTaker(widget))) {
        if (!spin->isReadOnly())
            spin->selectAll();
        return;
    }
    QLineEdit *box = LineBoxOf(widget);
    if (box && !box->isReadOnly() && box->inputMask().isEmpty())
        box->selectAll();
}

void EnterAsTab(QWidget *widget)
{
    if (!widget)
        return;
    RevealPages(widget);
    widget->setFocus(Qt::TabFocusReason);
    SelectBoxText(widget);
}

bool FollowEnterChain(QObject *watched, QEvent *event, const QList<QWidget *> &chain)
{
    QList<EnterLink> links;
    for (int i = 0; i + 1 < chain.size(); ++i)
        links.append({chain.at(i), chain.at(i + 1), nullptr});
    return FollowEnterChain(watched, event, links);
}

bool FollowEnterChain(QObject *watched, QEvent *event, const QList<EnterLink> &links)
{
    if (!IsEnterKey(event))
        return false;
    for (const EnterLink &link : links) {
        if (link.control != watched || !link.next)
            continue;
        QWidget *target = link.next;
        if (!target->isEnabled() && link.nextWhenDisabled)
            target = link.nextWhenDisabled;
        EnterAsTab(target);
        return true;
    }
    return false;
}

void InstallFirstBoxSelection()
{
    InstallApplicationFilterOnce<FirstBoxFilter>(QStringLiteral("FirstBoxFilter"));
}
