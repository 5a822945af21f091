// What the document editors share of their boxes: text colours, the number and date boxes
// that follow the settings AllowEditBillCode and AllowEditBillDate, and the lock of the boxes
// typed into once the document can store nothing more.
#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QPointer>

class QDateEdit;
class QLabel;
class QLineEdit;
class QWidget;

// Captions and texts that cannot be changed.
inline const QColor GreyText(128, 128, 128);
QColor WindowTextColor();
void SetTextColor(QWidget *w, QPalette::ColorRole role, const QColor &color);

// The date box enabled by AllowEditBillDate, its caption in the window-text colour or grey;
// the number box editable by AllowEditBillCode, its text and caption in the window-text
// colour or grey.
void ApplyBillBoxSettings(QDateEdit *date, QLabel *dateLabel, QLineEdit *number, QLabel *numberLabel);

// Makes the boxes a document's operator types into read-only while nothing typed there could be
// stored, and gives them back after: still focusable and readable, a picker box locked
// (TDropDownBox::setLocked), any other box read-only. A box already read-only by its own setting
// stays so when the lock goes.
class TypedBoxesLock
{
public:
    void setLocked(bool locked, const QList<QWidget *> &boxes);
    bool isLocked() const { return m_locked; }

private:
    bool m_locked = false;
    QList<QPointer<QWidget>> m_boxes;   // the boxes the lock made read-only
};
