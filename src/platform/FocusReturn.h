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
#include <QString>
#include <QWidget>

class QLineEdit;

// The line box the control types into: itself, an editable combo's or a spin box's (through
// its focus proxy too); null for other controls.
QLineEdit *LineBoxOf(QWidget *control);

// A focus-out that leaves the box for another control of its window: not a question, a window
// or a menu shown over it, after which the focus comes back to the box as it was. What a box
// does when the operator leaves it (an amount made a number, a code filled in) waits for this.
bool LeavesTheBox(const QEvent *event);

// Shown, enabled, and taking the focus itself or through its focus proxy.
bool CanTakeFocus(const QWidget *control);

// Where the caret and the selection of a line box stood (an editable combo's, a spin box's
// too): a box that loses the focus to another control of its window loses its selection, and
// one given the focus back by Tab or a shortcut selects its whole text. Put back, the focus
// returns to the box as the operator left it.
class CaretPlace
{
public:
    CaretPlace() = default;
    // The focused box's place; nothing for another widget.
    explicit CaretPlace(QWidget *control);
    // Back into the box, when control is that box and its text has not changed meanwhile.
    void restore(QWidget *control) const;
    // The control whose place it is.
    QWidget *control() const { return m_control; }

private:
    QPointer<QWidget> m_control;
    QPointer<QLineEdit> m_box;
    QString m_text;
    int m_cursor = 0;
    int m_selectionStart = -1;
    int m_selectionLength = 0;
};

// A control and its owners, kept from the moment it is made (a drop-down's panel goes back to
// its window when it closes, so its owners are taken while it is still down).
class FocusTrail
{
public:
    explicit FocusTrail(QWidget *control = nullptr);
    // The first of them that can take the focus now, or null.
    QWidget *usable() const;
    QWidget *first() const { return m_trail.isEmpty() ? nullptr : m_trail.first().data(); }
    // The caret and selection of the control as they were when the trail was taken.
    const CaretPlace &caret() const { return m_caret; }

private:
    QList<QPointer<QWidget>> m_trail;
    CaretPlace m_caret;
};

// Gives the control the focus, its sub-window in a window area made the active one first (a
// sub-window that is not active takes the focus away from its widgets again); nothing when it
// is hidden or disabled.
void GiveFocus(QWidget *control);
// GiveFocus, and again once the control's window is active when it is not yet; each time the
// caret and selection go back to where they stood (when caret holds the control's place).
void ReturnFocusTo(QWidget *control, const CaretPlace &caret = CaretPlace());

// After a drop-down of the owner has closed: unless the focus is on a control that can take it
// (one the operator clicked, a window opened meanwhile), it goes back to the owner, or to the
// first of the owner's owners that can take it. Checked once the closing is through.
void SettleFocusAfterPopup(QWidget *owner);
