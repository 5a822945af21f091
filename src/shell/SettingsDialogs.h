// The settings dialogs of the shell: system settings, my settings, the password change and
// the company information.
#pragma once

#include <QList>

class QEvent;
class QObject;
class QWidget;

// Enter in one widget of the chain focuses the next one as Tab would (a line box entered so
// has its text selected); true when the key was taken (the last widget of the chain takes no
// Enter).
bool FollowEnterChain(QObject *watched, QEvent *event, const QList<QWidget *> &chain);

// One link of a chain given as a table: Enter in control focuses next, or the second target
// while next is disabled (a save button during a save, say).
struct EnterLink
{
    QWidget *control = nullptr;
    QWidget *next = nullptr;
    QWidget *nextWhenDisabled = nullptr;
};
bool FollowEnterChain(QObject *watched, QEvent *event, const QList<EnterLink> &links);

// Registers their modal openers (RegisterModalOpener) under their class names.
void RegisterSettingsDialogs();
