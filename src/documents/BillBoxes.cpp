/*
 * Colours bill boxes by whether they may be edited, and makes typed boxes read-only and editable
 * again. TypedBoxesLock remembers the boxes it locked itself, so unlocking restores only those.
 */
#include "documents/BillBoxes.h"

#include "platform/DropDownBox.h"
#include "shared/KVZ63Clt.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

QColor WindowTextColor()
{
    return QApplication::palette().color(QPalette::WindowText);
}

// Changes a copy of the widget's own palette, so its other colour roles stay as they were.
void SetTextColor(QWidget *w, QPalette::ColorRole role, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(role, color);
    w->setPalette(p);
}

void ApplyBillBoxSettings(QDateEdit *date, QLabel *dateLabel, QLineEdit *number, QLabel *numberLabel)
{
    date->setEnabled(AllowEditBillDate);
    SetTextColor(dateLabel, QPalette::WindowText, AllowEditBillDate ? WindowTextColor() : GreyText);
    number->setReadOnly(!AllowEditBillCode);
    const QColor numberColor = AllowEditBillCode ? WindowTextColor() : GreyText;
    SetTextColor(number, QPalette::Text, numberColor);
    SetTextColor(numberLabel, QPalette::WindowText, numberColor);
}

namespace {

// A kind of widget not listed here counts as taking typing, and SetBoxTakesNoTyping leaves it
// unchanged; support for a new kind must be added to both.
bool BoxTakesNoTyping(const QWidget *box)
{
    if (auto *pick = qobject_cast<const TDropDownBox *>(box))
        return pick->isLocked();
    if (auto *line = qobject_cast<const QLineEdit *>(box))
        return line->isReadOnly();
    // Covers QDateEdit too, which derives from QAbstractSpinBox.
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(box))
        return spin->isReadOnly();
    if (auto *text = qobject_cast<const QPlainTextEdit *>(box))
        return text->isReadOnly();
    return false;
}

void SetBoxTakesNoTyping(QWidget *box, bool readOnly)
{
    if (auto *pick = qobject_cast<TDropDownBox *>(box))
        pick->setLocked(readOnly);
    else if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setReadOnly(readOnly);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        spin->setReadOnly(readOnly);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(box))
        text->setReadOnly(readOnly);
}

} // namespace

void TypedBoxesLock::setLocked(bool locked, const QList<QWidget *> &boxes)
{
    // Repeating the current state does nothing, so a different box list passed while locked is
    // ignored until after an unlock.
    if (locked == m_locked)
        return;
    m_locked = locked;
    if (!locked) {
        for (const QPointer<QWidget> &box : std::as_const(m_boxes))
            if (box)
                SetBoxTakesNoTyping(box, false);
        m_boxes.clear();
        return;
    }
    for (QWidget *box : boxes) {
        // A box that was read-only beforehand, such as a number box set so by
        // ApplyBillBoxSettings, is not recorded and therefore stays read-only after unlocking.
        if (box && !BoxTakesNoTyping(box)) {
            SetBoxTakesNoTyping(box, true);
            m_boxes << box;
        }
    }
}
