// Enter on a focused button presses it, in a dialog (rather than the dialog's default button)
// and in a plain window; boxes and Enter with a modifier keep their own handling.
#include "platform/ButtonKeys.h"

#include "KeyboardKit.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

class TestButtonKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The application has children of its own before the rule comes.
        new QObject(qApp);
        InstallButtonEnterKey();
        InstallButtonEnterKey();
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("clicked");
        const int none = Qt::NoModifier;
        for (const bool dialog : {true, false}) {
            const QByteArray where = dialog ? "dialog, " : "window, ";
            QTest::newRow(where + "Enter on a plain button") << dialog << int(Qt::Key_Return) << none
                                                           << "plain" << QStringList{"plain"};
            QTest::newRow(where + "keypad Enter") << dialog << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                                  << "plain" << QStringList{"plain"};
            QTest::newRow(where + "Enter on a tool button") << dialog << int(Qt::Key_Return) << none
                                                            << "tool" << QStringList{"tool"};
            QTest::newRow(where + "Ctrl+Enter is not a press") << dialog << int(Qt::Key_Return)
                                                               << int(Qt::ControlModifier) << "plain"
                                                               << QStringList{};
            QTest::newRow(where + "tick box untouched") << dialog << int(Qt::Key_Return) << none << "tick"
                                                        << (dialog ? QStringList{"default"} : QStringList{});
            QTest::newRow(where + "line box untouched") << dialog << int(Qt::Key_Return) << none << "box"
                                                        << (dialog ? QStringList{"default"} : QStringList{});
        }
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(bool, dialog);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        QFETCH(QStringList, clicked);

        std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
        auto *layout = new QVBoxLayout(window.get());
        QStringList pressed;
        auto add = [&](QAbstractButton *b, const QString &name) {
            b->setObjectName(name);
            b->setText(name);
            layout->addWidget(b);
            connect(b, &QAbstractButton::clicked, window.get(), [&pressed, name] { pressed << name; });
            return b;
        };
        auto *def = static_cast<QPushButton *>(add(new QPushButton, QStringLiteral("default")));
        def->setDefault(dialog);
        auto *plain = static_cast<QPushButton *>(add(new QPushButton, QStringLiteral("plain")));
        plain->setAutoDefault(false);
        auto *tool = add(new QToolButton, QStringLiteral("tool"));
        tool->setFocusPolicy(Qt::StrongFocus);
        auto *tick = add(new QCheckBox, QStringLiteral("tick"));
        auto *box = new QLineEdit;
        box->setObjectName(QStringLiteral("box"));
        layout->addWidget(box);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *target = window->findChild<QWidget *>(focus);
        target->setFocus();
        QTRY_COMPARE(Focused(), target);

        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pressed, clicked);
        QCOMPARE(tick->isChecked(), false);
    }
};

QTEST_MAIN(TestButtonKeys)
#include "tst_buttonkeys.moc"
