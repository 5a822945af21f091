#include "platform/ButtonKeys.h"

#include "platform/AppFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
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

}   // namespace

void InstallButtonEnterKey()
{
    InstallApplicationFilterOnce<ButtonEnterFilter>(QStringLiteral("ButtonEnterFilter"));
}

void InstallAltLetterKey()
{
    InstallApplicationFilterOnce<AltLetterFilter>(QStringLiteral("AltLetterFilter"));
}
