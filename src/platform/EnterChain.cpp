#include "platform/EnterChain.h"

#include "platform/AppFilter.h"
#include "platform/FocusReturn.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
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

// Set on a dialog that opens on the caret; the first-box rule leaves it alone.
constexpr const char *OpensOnCaretProperty = "opensOnCaret";

bool IsEnterKey(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Remembers the dialogs shown for the first time and not yet focused; the first focus in one
// selects its box, or, in a dialog that opens on the caret, comes without the selection Tab
// would make (QDialog hands its first box the focus with the Tab reason). A dialog shown again
// (restored after it or its owner was minimised, or opened once more) is not armed again: the
// focus comes back to the box as the operator left it.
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
                && (widget->windowFlags() & Qt::WindowType_Mask) != Qt::Popup
                && !widget->property(ShownOnce).toBool()) {
                widget->setProperty(ShownOnce, true);
                m_fresh.append(widget);
            }
            break;
        case QEvent::Hide:
            // Closed before its first focus; a minimised dialog (a spontaneous hide) stays armed.
            if (widget->isWindow() && !event->spontaneous())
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
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A click puts the caret where it points.
            if (reason == Qt::MouseFocusReason)
                break;
            if (!OpensOnCaret(widget->window())) {
                SelectBoxText(widget);
                break;
            }
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                || reason == Qt::ShortcutFocusReason) {
                QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
                QCoreApplication::sendEvent(widget, &plain);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    static constexpr const char *ShownOnce = "firstBoxShownOnce";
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

void OpenOnCaret(QWidget *dialog)
{
    if (dialog)
        dialog->setProperty(OpensOnCaretProperty, true);
}

bool OpensOnCaret(const QWidget *dialog)
{
    return dialog && dialog->property(OpensOnCaretProperty).toBool();
}

void FocusOpeningBox(QWidget *box)
{
    if (!box)
        return;
    if (!OpensOnCaret(box->window())) {
        EnterAsTab(box);
        return;
    }
    RevealPages(box);
    box->setFocus(Qt::OtherFocusReason);
    if (QLineEdit *line = LineBoxOf(box))
        line->end(false);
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
