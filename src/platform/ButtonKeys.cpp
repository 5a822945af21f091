#include "platform/ButtonKeys.h"

#include "platform/AppFilter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

class ButtonEnterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        // Tick boxes and radio buttons keep their windows' own Enter handling.
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !(qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button)))
            return false;
        if (!button->hasFocus() || !button->isEnabled())
            return false;
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

class AltLetterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (mods != Qt::AltModifier || key->text().isEmpty() || !key->text().at(0).isPrint())
            return false;
        // The widgets that take typed text are those that take an input method's.
        return static_cast<QWidget *>(watched)->testAttribute(Qt::WA_InputMethodEnabled);
    }
};

// The buttons of the radio group a button belongs to; none when it is in no exclusive group.
QList<QAbstractButton *> RadioGroupOf(const QAbstractButton *button)
{
    if (const QButtonGroup *group = button->group())
        return group->exclusive() ? group->buttons() : QList<QAbstractButton *>();
    if (!button->autoExclusive() || !button->parentWidget())
        return {};
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *b : button->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (b->autoExclusive() && b->isCheckable())
            buttons << b;
    return buttons;
}

class RadioGroupFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_moving || (event->type() != QEvent::FocusIn && event->type() != QEvent::KeyPress))
            return false;
        auto *radio = qobject_cast<QRadioButton *>(watched);
        if (!radio)
            return false;
        const QList<QAbstractButton *> group = RadioGroupOf(radio);
        if (group.size() < 2)
            return false;
        if (event->type() == QEvent::FocusIn)
            return enterAtChecked(radio, group, static_cast<QFocusEvent *>(event)->reason());
        return chooseByArrow(radio, group, *static_cast<QKeyEvent *>(event));
    }

private:
    // Tab into the group lands on its checked button instead (the button it reached takes no
    // focus at all, so the group's own bookkeeping follows the checked one).
    static bool enterAtChecked(QRadioButton *radio, const QList<QAbstractButton *> &group, Qt::FocusReason reason)
    {
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        for (QAbstractButton *b : group) {
            if (b == radio || !b->isChecked())
                continue;
            if (!b->isVisible() || !b->isEnabled() || b->window() != radio->window())
                return false;
            b->setFocus(reason);
            return true;
        }
        return false;
    }

    // The button moves the focus its own way (by where the buttons stand); the button it
    // reached is then chosen, as the button itself only does from a checked one.
    bool chooseByArrow(QRadioButton *radio, const QList<QAbstractButton *> &group, const QKeyEvent &key)
    {
        const int k = key.key();
        if ((k != Qt::Key_Up && k != Qt::Key_Down && k != Qt::Key_Left && k != Qt::Key_Right)
            || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !radio->hasFocus())
            return false;
        QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), ushort(key.count()));
        m_moving = true;
        QApplication::sendEvent(radio, &copy);
        m_moving = false;
        auto *reached = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (reached && reached != radio && group.contains(reached) && reached->isEnabled() && !reached->isChecked())
            reached->click();
        return true;
    }

    bool m_moving = false;
};

}   // namespace

void InstallRadioGroupKeys()
{
    InstallApplicationFilterOnce<RadioGroupFilter>(QStringLiteral("RadioGroupFilter"));
}

void InstallButtonEnterKey()
{
    InstallApplicationFilterOnce<ButtonEnterFilter>(QStringLiteral("ButtonEnterFilter"));
}

void InstallAltLetterKey()
{
    InstallApplicationFilterOnce<AltLetterFilter>(QStringLiteral("AltLetterFilter"));
}
