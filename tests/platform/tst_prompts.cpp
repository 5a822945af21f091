// The standard boxes and dialogs in Chinese once Qt's own translations are loaded.
#include "platform/Prompts.h"

#include "KeyboardKit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TestPrompts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(Prompts::installChineseTranslations(), "qtbase_zh_CN.qm is not installed");
        QVERIFY(Prompts::installChineseTranslations());   // a second call changes nothing
    }

    void boxesSpeakChinese()
    {
        QStringList seen;
        const auto watch = [&seen](int press) {
            QTimer::singleShot(0, [&seen, press] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(box);
                static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&"));
                QList<QAbstractButton *> buttons = box->buttons();
                // Yes before No, by their standard-button values.
                std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton *a, QAbstractButton *b) {
                    return box->standardButton(a) < box->standardButton(b);
                });
                for (QAbstractButton *b : buttons)
                    seen << b->text().remove(mnemonic);
                buttons.at(press)->click();
            });
        };
        watch(0);
        Prompts::info(nullptr, QStringLiteral("已保存"));
        QCOMPARE(seen, QStringList{QStringLiteral("确定")});

        seen.clear();
        watch(1);
        QVERIFY(!Prompts::question(nullptr, QStringLiteral("是否确定退出系统？")));   // 否 pressed
        QCOMPARE(seen, QStringList({QStringLiteral("是"), QStringLiteral("否")}));

        seen.clear();
        watch(2);
        QCOMPARE(Prompts::ask(nullptr, QStringLiteral("当前数据已更改，是否保存？"),
                              Prompts::QuestionButtons::YesNoCancel),
                 Prompts::Answer::Cancel);
        QCOMPARE(seen, QStringList({QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")}));

        // The OK/Cancel form: captioned "提示", Enter confirms, Esc cancels.
        seen.clear();
        watch(1);
        QVERIFY(!Prompts::confirm(nullptr, QStringLiteral("确定继续吗？")));
        QCOMPARE(seen, QStringList({QStringLiteral("确定"), QStringLiteral("取消")}));
        for (const auto &[key, answer] : {std::pair{Qt::Key_Return, true}, {Qt::Key_Escape, false}}) {
            QString caption;
            QTimer::singleShot(0, [&caption, key] {
                QWidget *box = QApplication::activeModalWidget();
                QVERIFY(box);
                caption = box->windowTitle();
                QTest::keyClick(box, key);
            });
            QCOMPARE(Prompts::confirm(nullptr, QStringLiteral("确定继续吗？")), answer);
            QCOMPARE(caption, QStringLiteral("提示"));
        }
    }

    // A question whose yes would drop the operator's work: 否 is its default, so Enter and Esc
    // both keep the work; the plain question's Enter answers yes.
    void defaultAnswerOfAQuestion_data()
    {
        QTest::addColumn<bool>("defaultNo");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("yes");
        QTest::newRow("default 否, Enter") << true << int(Qt::Key_Return) << false;
        QTest::newRow("default 否, Esc") << true << int(Qt::Key_Escape) << false;
        QTest::newRow("default 是, Enter") << false << int(Qt::Key_Return) << true;
        QTest::newRow("default 是, Esc") << false << int(Qt::Key_Escape) << false;
    }
    void defaultAnswerOfAQuestion()
    {
        QFETCH(bool, defaultNo);
        QFETCH(int, key);
        QFETCH(bool, yes);
        QString caption;
        QTimer::singleShot(0, [&caption, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            QTest::keyClick(box, Qt::Key(key));
        });
        const auto answer = defaultNo ? Prompts::Answer::No : Prompts::Answer::Yes;
        QCOMPARE(Prompts::question(nullptr, QStringLiteral("单据尚未保存，是否放弃？"), QString(), answer), yes);
        QCOMPARE(caption, QStringLiteral("询问"));
    }

    // A test's handler is told the default answer, the one Enter gives in the real box: a
    // default the buttons do not offer falls back to 是, and the OK/Cancel form's is OK.
    void handlerIsToldWhatEnterAnswers_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<Prompts::Answer>("asked");   // the default the caller asks for
        QTest::addColumn<Prompts::Answer>("enter");   // what Enter answers
        using A = Prompts::Answer;
        QTest::newRow("yes/no, default 是") << u"yes/no"_s << A::Yes << A::Yes;
        QTest::newRow("yes/no, default 否") << u"yes/no"_s << A::No << A::No;
        QTest::newRow("yes/no, 取消 not offered") << u"yes/no"_s << A::Cancel << A::Yes;
        QTest::newRow("yes/no/cancel, default 否") << u"yes/no/cancel"_s << A::No << A::No;
        QTest::newRow("yes/no/cancel, default 取消") << u"yes/no/cancel"_s << A::Cancel << A::Cancel;
        QTest::newRow("OK/cancel") << u"OK/cancel"_s << A::Yes << A::Yes;
    }
    void handlerIsToldWhatEnterAnswers()
    {
        QFETCH(QString, form);
        QFETCH(Prompts::Answer, asked);
        QFETCH(Prompts::Answer, enter);
        const QString text = QStringLiteral("单据尚未保存，是否放弃？");
        const auto put = [&] {
            if (form == u"OK/cancel"_s)
                return Prompts::confirm(nullptr, text) ? Prompts::Answer::Yes : Prompts::Answer::No;
            return Prompts::ask(nullptr, text,
                                form == u"yes/no"_s ? Prompts::QuestionButtons::YesNo
                                                    : Prompts::QuestionButtons::YesNoCancel,
                                QString(), asked);
        };
        QList<Prompts::Answer> told;
        Prompts::handlers().question = [&told](QWidget *, const QString &, const QString &,
                                               Prompts::QuestionButtons, Prompts::Answer byDefault) {
            told << byDefault;
            return Prompts::Answer::No;
        };
        QCOMPARE(put(), Prompts::Answer::No);
        QCOMPARE(told, QList<Prompts::Answer>{enter});

        // The real box, answered by Enter.
        Prompts::handlers().question = nullptr;
        PressInNextBox(this, Qt::Key_Return);
        QCOMPARE(put(), enter);
    }

    // A box over a child of a window area, closed by Enter or Esc: the keys go back to the box
    // the operator left (or to the one the text names), not to the first widget of the main
    // window, and the child stays the active one.
    void focusReturnsAfterTheBox_data()
    {
        QTest::addColumn<int>("prompt");   // 0 info, 1 question, 2 info naming a box
        QTest::addColumn<int>("key");
        for (const auto &[prompt, name] : {std::pair{0, "info"}, {1, "question"}, {2, "info naming a box"}}) {
            QTest::addRow("%s, Enter", name) << prompt << int(Qt::Key_Return);
            QTest::addRow("%s, Esc", name) << prompt << int(Qt::Key_Escape);
        }
    }
    void focusReturnsAfterTheBox()
    {
        QFETCH(int, prompt);
        QFETCH(int, key);
        QMainWindow main;
        // The first widget of the window's chain, as the ribbon's tabs are.
        auto *tabs = new QTabBar;
        tabs->addTab(QStringLiteral("开始"));
        tabs->setFocusPolicy(Qt::StrongFocus);
        main.setMenuWidget(tabs);
        auto *area = new QMdiArea;
        main.setCentralWidget(area);
        auto *form = new QWidget;
        auto *first = new QLineEdit(form);
        auto *second = new QLineEdit(form);
        auto *column = new QVBoxLayout(form);
        column->addWidget(first);
        column->addWidget(second);
        area->addSubWindow(new QLineEdit)->show();
        QMdiSubWindow *sub = area->addSubWindow(form);
        sub->show();
        main.resize(800, 600);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        area->setActiveSubWindow(sub);
        second->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), second);

        for (int round = 0; round < 2; ++round) {
            PressInNextBox(this, Qt::Key(key));
            if (prompt == 1)
                QCOMPARE(Prompts::question(form, QStringLiteral("是否确定删除数据？")), key == Qt::Key_Return);
            else
                Prompts::info(form, QStringLiteral("名称不能为空！"), QString(), prompt == 2 ? first : nullptr);
            QLineEdit *expected = prompt == 2 ? first : second;
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(expected));
            QCOMPARE(QApplication::activeWindow(), &main);
            QCOMPARE(area->activeSubWindow(), sub);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
            // A named box's text is selected, to be typed anew; elsewhere the typing goes on.
            QCOMPARE(expected->text(), round == 0 || prompt == 2 ? QStringLiteral("ab") : QStringLiteral("abab"));
        }
        QCOMPARE(prompt == 2 ? second->text() : first->text(), QString());
    }

    // The second clock asks the clock once per second it answered: a reading in the same
    // second gives the same time; once that second has passed, the clock is read again.
    void secondClockReadsOncePerSecond()
    {
        int readings = 0;
        QTime at(10, 0, 0);
        Prompts::handlers().now = [&] {
            ++readings;
            return QDateTime(QDate(2024, 3, 5), at);
        };
        Prompts::SecondClock clock;
        // QTRY asks its condition once more after it held: a tick once seen stays seen.
        bool ticked = false;
        const auto tickSeen = [&] { return ticked = ticked || clock.tick(); };
        QElapsedTimer spent;
        spent.start();
        QVERIFY(clock.tick());
        QCOMPARE(clock.time(), QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
        int ticks = 0;
        for (int i = 0; i < 1000; ++i)
            ticks += clock.tick() ? 1 : 0;
        // However long the loop took, the clock was read again only for each second that passed.
        QVERIFY2(ticks <= spent.elapsed() / 1000, qPrintable(QString::number(ticks)));
        QCOMPARE(readings, 1 + ticks);
        // Read a millisecond before the next second: the next second comes a millisecond on.
        at = QTime(10, 0, 1, 999);
        QTRY_VERIFY_WITH_TIMEOUT(tickSeen(), 1500);
        const int second = readings;
        at = QTime(10, 0, 2);
        ticked = false;
        QTRY_VERIFY_WITH_TIMEOUT(tickSeen(), 100);
        QCOMPARE(clock.time(), QDateTime(QDate(2024, 3, 5), QTime(10, 0, 2)));
        QCOMPARE(readings, second + 1);
        Prompts::handlers().now = nullptr;
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
