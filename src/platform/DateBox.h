// A date box that may hold no date: the date is shown and read as "yyyy-mm-dd", an empty box
// is no date. Typing takes digits and dashes; eight digits ("20240105") are read as a date
// too. Leaving the box puts the text into the standard form, or back to the last date when
// it is no date. F4 or Alt+Down drops a calendar down; a pick there sets the date.
#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

class TDateBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDateBox(QWidget *parent = nullptr);

    // The date the text reads as; null for an empty box. A text that is no date gives the
    // last date the box held.
    QDate date() const;
    // A null date empties the box.
    void setDate(const QDate &date);

    // "yyyy-mm-dd", or "" for a null date.
    static QString DateText(const QDate &date);
    // The date of "yyyy-mm-dd" or "yyyymmdd" (surrounding blanks ignored); null otherwise.
    static QDate ParseDateText(const QString &text);

    bool isCalendarShown() const;
    QCalendarWidget *calendar() const { return m_calendar; }

public slots:
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The text as the date it reads, in the standard form.
    void commitText();

    QDate m_date;
    QCalendarWidget *m_calendar = nullptr;
};
