// What the document editors share of their boxes: text colours, and the number and date
// boxes that follow the settings AllowEditBillCode and AllowEditBillDate.
#pragma once

#include <QColor>
#include <QPalette>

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
