#include "documents/BillBoxes.h"

#include "shared/KVZ63Clt.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

QColor WindowTextColor()
{
    return QApplication::palette().color(QPalette::WindowText);
}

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
