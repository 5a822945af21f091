// Where the focus goes when a box, a dialog, a drop-down or a picker closes: to a control of
// the window it came from that can take it, never to nothing. The control that held the focus
// is the first choice; when it has gone or is hidden (it stood in a drop-down that has closed
// meanwhile), the first of its owners that can: the cell or box the drop-down hung from, then
// the controls around them (a cell's grid).
//
// The window system hands a window back in its own time, and its activation focuses what the
// window remembered, or its first control (the ribbon) when that has gone: the focus is given
// again once the window is active.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Shown, enabled, and taking the focus itself or through its focus proxy.
bool CanTakeFocus(const QWidget *control);

// A control and its owners, kept from the moment it is made (a drop-down's panel goes back to
// its window when it closes, so its owners are taken while it is still down).
class FocusTrail
{
public:
    explicit FocusTrail(QWidget *control = nullptr);
    // The first of them that can take the focus now, or null.
    QWidget *usable() const;
    QWidget *first() const { return m_trail.isEmpty() ? nullptr : m_trail.first().data(); }

private:
    QList<QPointer<QWidget>> m_trail;
};

// Gives the control the focus, its sub-window in a window area made the active one first (a
// sub-window that is not active takes the focus away from its widgets again); nothing when it
// is hidden or disabled.
void GiveFocus(QWidget *control);
// GiveFocus, and again once the control's window is active when it is not yet.
void ReturnFocusTo(QWidget *control);

// After a drop-down of the owner has closed: unless the focus is on a control that can take it
// (one the operator clicked, a window opened meanwhile), it goes back to the owner, or to the
// first of the owner's owners that can take it. Checked once the closing is through.
void SettleFocusAfterPopup(QWidget *owner);
