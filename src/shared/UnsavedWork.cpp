/*
 * Asks the operator before unsaved typed work is dropped, and looks through the visible top-level
 * windows for such work, stopping at the first that reports some.
 */
#include "shared/UnsavedWork.h"

#include "platform/Prompts.h"

#include <QApplication>
#include <QWidget>

bool AskDiscardUnsaved(QWidget *parent)
{
    return Prompts::question(parent, DiscardUnsavedText, Prompts::QuestionCaption, Prompts::Answer::No);
}

bool ShownWindowHoldsUnsavedWork()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        // UnsavedWorkHolder is not a QObject, so qobject_cast could not find it.
        const auto *holder = dynamic_cast<const UnsavedWorkHolder *>(window);
        if (holder && holder->HoldsUnsavedWork())
            return true;
    }
    return false;
}
