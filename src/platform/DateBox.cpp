/*
 * A line edit for one date, typed or picked from a drop-down calendar. Typed text stays raw until
 * editing finishes or the focus leaves; it is then parsed and written back in one format. The last
 * committed date is kept beside the text and replaces text that is no date. Calendar picks go
 * through the same setter as typed dates.
 */
#include "platform/DateBox.h"

#include "platform/DropDownBox.h"
#include "platform/Prompts.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScreen>

TDateBox::TDateBox(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(10);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), this));
    connect(this, &QLineEdit::editingFinished, this, &TDateBox::commitText);
}

QString TDateBox::DateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate TDateBox::ParseDateText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() == 10)
        return QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    // "2024-1-5" also has 8 characters, so the hyphen test keeps it from being read as plain
    // digits.
    if (t.size() == 8 && !t.contains(QLatin1Char('-')))
        return QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    return {};
}

QDate TDateBox::date() const
{
    if (text().trimmed().isEmpty())
        return {};
    // Emptied text means no date, but unreadable text falls back: with 2024-02-10 committed,
    // typing "2024-02-31" gives 2024-02-10 again.
    const QDate typed = ParseDateText(text());
    return typed.isValid() ? typed : m_date;
}

void TDateBox::setDate(const QDate &date)
{
    m_date = date.isValid() ? date : QDate();
    // setText() does not emit editingFinished, so committing from that signal does not call itself
    // again.
    setText(DateText(m_date));
}

void TDateBox::commitText()
{
    setDate(date());
}

void TDateBox::focusOutEvent(QFocusEvent *event)
{
    // Runs before the base class, which can emit editingFinished from here.
    commitText();
    QLineEdit::focusOutEvent(event);
}

bool TDateBox::isCalendarShown() const
{
    return m_calendar && m_calendar->isVisible();
}

void TDateBox::showCalendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("DateBoxCalendar"));
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &picked) {
            setDate(picked);
            m_calendar->hide();
            setFocus();
        });
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &picked) {
            setDate(picked);
            m_calendar->hide();
            setFocus();
        });
    }
    const QDate shown = date();
    m_calendar->setSelectedDate(shown.isValid() ? shown : Prompts::today());
    // The size must be settled first, since the placement below uses the calendar's height and
    // width.
    m_calendar->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        if (at.y() + m_calendar->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_calendar->height());
        // The inner qMax keeps the upper bound from falling below the left edge when the calendar
        // is wider than the screen area, as qBound needs min <= max.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - m_calendar->width())));
    }
    m_calendar->move(at);
    m_calendar->show();
    m_calendar->setFocus();
}

void TDateBox::keyPressEvent(QKeyEvent *event)
{
    if (IsDropDownKey(*event)) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
