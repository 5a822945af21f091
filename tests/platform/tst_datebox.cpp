// The date box that may be empty: what it reads a text as, and typing, leaving and the
// calendar by the keyboard.
#include "platform/DateBox.h"

#include "KeyboardKit.h"

#include <QCalendarWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TestDateBox : public QObject
{
    Q_OBJECT
private slots:
    void readsTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("standard") << "2024-01-05" << QDate(2024, 1, 5);
        QTest::newRow("eight digits") << "20240105" << QDate(2024, 1, 5);
        QTest::newRow("blanks around") << " 2024-02-29 " << QDate(2024, 2, 29);
        QTest::newRow("no such day") << "2023-02-29" << QDate();
        QTest::newRow("short") << "2024-1-5" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }

    void readsTexts()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(TDateBox::ParseDateText(text), date);
        QCOMPARE(TDateBox::DateText(date), date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : QString());
    }

    void typingLeavingAndTheCalendar()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new TDateBox(&window);
        auto *next = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(!box->date().isValid());

        box->setFocus();
        Type(u"2024x0105"_s);   // letters are not taken
        QCOMPARE(box->text(), u"20240105"_s);
        Press(Qt::Key_Tab);
        QCOMPARE(box->text(), u"2024-01-05"_s);

        // A text that is no date goes back to the last date on leaving; emptied, no date.
        box->setFocus();
        Press(Qt::Key_Backspace);
        QCOMPARE(box->date(), QDate(2024, 1, 5));
        Press(Qt::Key_Tab);
        QCOMPARE(box->text(), u"2024-01-05"_s);
        box->setFocus();
        box->selectAll();
        Press(Qt::Key_Delete);
        Press(Qt::Key_Tab);
        QVERIFY(!box->date().isValid());
        QCOMPARE(box->text(), QString());

        // F4 drops the calendar down on the shown date; Enter there picks.
        box->setDate(QDate(2024, 3, 10));
        box->setFocus();
        Press(Qt::Key_F4);
        QTRY_VERIFY(box->isCalendarShown());
        QCOMPARE(box->calendar()->selectedDate(), QDate(2024, 3, 10));
        QWidget *view = box->calendar()->focusWidget();
        QVERIFY(view);
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(!box->isCalendarShown());
        QCOMPARE(box->date(), QDate(2024, 3, 11));
        QCOMPARE(Focused(), box);
    }
};

QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
