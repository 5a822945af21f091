// The standard boxes and dialogs in Chinese once Qt's own translations are loaded.
#include "platform/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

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
