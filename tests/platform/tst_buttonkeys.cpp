// Enter on a focused button presses it, in a dialog (rather than the dialog's default button)
// and in a plain window; boxes and Enter with a modifier keep their own handling. Alt with a
// letter is a command key and never types into a box. A radio group is entered at its choice
// and its arrows choose.
#include "platform/ButtonKeys.h"

#include "KeyboardKit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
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
        InstallAltLetterKey();
        InstallAltLetterKey();
        InstallRadioGroupKeys();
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

    // In every kind of box: Alt and a letter runs the button it names and types nothing, nor
    // does one that names nothing; the letter alone and Shift with it type as ever.
    void altLetterTypesNothing_data()
    {
        QTest::addColumn<QString>("box");
        for (const char *box : {"line", "combo", "text", "spin"})
            QTest::newRow(box) << QString::fromLatin1(box);
    }
    void altLetterTypesNothing()
    {
        QFETCH(QString, box);
        QDialog window;
        auto *layout = new QVBoxLayout(&window);
        auto *save = new QPushButton(QStringLiteral("保存(&S)"));
        save->setAutoDefault(false);
        layout->addWidget(save);
        QWidget *target = nullptr;
        std::function<QString()> text;
        if (box == u"line") {
            auto *e = new QLineEdit;
            text = [e] { return e->text(); };
            target = e;
        } else if (box == u"combo") {
            auto *c = new QComboBox;
            c->setEditable(true);
            text = [c] { return c->currentText(); };
            target = c;
        } else if (box == u"text") {
            auto *t = new QPlainTextEdit;
            text = [t] { return t->toPlainText(); };
            target = t;
        } else {
            auto *n = new QSpinBox;
            n->setRange(0, 999);
            n->setValue(0);
            text = [n] { return n->text(); };
            target = n;
        }
        layout->addWidget(target);
        int saves = 0;
        connect(save, &QPushButton::clicked, &window, [&saves] { ++saves; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        target->setFocus();
        QTRY_COMPARE(Focused(), target);
        const QString before = text();

        QVERIFY(PressMnemonic(save, Qt::Key_S));
        QCOMPARE(saves, 1);
        Press(Qt::Key_X, Qt::AltModifier);
        Press(Qt::Key_7, Qt::AltModifier);
        Press(Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(text(), before);
        QCOMPARE(saves, 1);

        Type(box == u"spin" ? QStringLiteral("7") : QStringLiteral("x"));
        QVERIFY(text().contains(box == u"spin" ? u'7' : u'x'));
    }

    // A radio group of two columns between two boxes, its buttons in a button group or
    // exclusive by their parent, one of them chosen or none: Tab enters it at the chosen item
    // (the first when none is), each arrow chooses the item it reaches (a click the window
    // hears), and Shift+Tab back into it lands on the item chosen last.
    void radioGroupIsEnteredAtItsChoiceAndTheArrowsChoose_data()
    {
        QTest::addColumn<bool>("buttonGroup");
        QTest::addColumn<int>("chosen");
        for (const bool buttonGroup : {true, false}) {
            const QByteArray kind = buttonGroup ? "button group, " : "exclusive by parent, ";
            QTest::newRow(kind + "last item chosen") << buttonGroup << 3;
            QTest::newRow(kind + "none chosen") << buttonGroup << -1;
        }
    }
    void radioGroupIsEnteredAtItsChoiceAndTheArrowsChoose()
    {
        QFETCH(bool, buttonGroup);
        QFETCH(int, chosen);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit;
        auto *groupBox = new QGroupBox(QStringLiteral("分组类型"));
        auto *grid = new QGridLayout(groupBox);
        layout->addWidget(before);
        layout->addWidget(groupBox);
        auto *group = buttonGroup ? new QButtonGroup(&window) : nullptr;
        QList<QRadioButton *> items;
        QStringList clicked;
        for (int i = 0; i < 4; ++i) {
            auto *b = new QRadioButton(QStringLiteral("item%1").arg(i), groupBox);
            grid->addWidget(b, i / 2, i % 2);
            if (group)
                group->addButton(b, i);
            connect(b, &QRadioButton::clicked, &window, [&clicked, b] { clicked << b->text(); });
            items << b;
        }
        auto *after = new QLineEdit;
        layout->addWidget(after);
        if (chosen >= 0)
            items.at(chosen)->setChecked(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto checkedItem = [&] {
            for (int i = 0; i < items.size(); ++i)
                if (items.at(i)->isChecked())
                    return i;
            return -1;
        };

        before->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(before));
        Press(Qt::Key_Tab);
        const int entered = chosen >= 0 ? chosen : 0;
        QCOMPARE(Focused(), static_cast<QWidget *>(items.at(entered)));
        QCOMPARE(checkedItem(), chosen);
        // From the last item up and left, from the first down and right.
        const QList<QPair<Qt::Key, int>> moves = entered == 3
            ? QList<QPair<Qt::Key, int>>{{Qt::Key_Up, 1}, {Qt::Key_Left, 0}}
            : QList<QPair<Qt::Key, int>>{{Qt::Key_Down, 2}, {Qt::Key_Right, 3}};
        QStringList expected;
        for (const auto &[key, reached] : moves) {
            Press(key);
            QCOMPARE(Focused(), static_cast<QWidget *>(items.at(reached)));
            QCOMPARE(checkedItem(), reached);
            expected << items.at(reached)->text();
        }
        QCOMPARE(clicked, expected);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), static_cast<QWidget *>(after));
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Focused(), static_cast<QWidget *>(items.at(moves.last().second)));
        QCOMPARE(clicked, expected);
    }
};

QTEST_MAIN(TestButtonKeys)
#include "tst_buttonkeys.moc"
