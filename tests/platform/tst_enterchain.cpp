// Entering a box as Tab enters it: Enter in a chain brings the next box's page forward and
// selects its text, so the typing replaces it, whatever kind of box it is; a dialog opens on its
// first box the same way, but a drop-down's search box and a box the focus comes back to after a
// question keep the caret where it was.
#include "platform/EnterChain.h"
#include "platform/Prompts.h"

#include "KeyboardKit.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Enter walks the chain of the widgets it watches.
class ChainKeys : public QObject
{
public:
    explicit ChainKeys(QList<QWidget *> chain)
        : m_chain(std::move(chain))
    {
        for (QWidget *w : m_chain)
            w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return FollowEnterChain(watched, event, m_chain);
    }

private:
    QList<QWidget *> m_chain;
};

QString TextOf(QWidget *w)
{
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        return spin->text();
    return qobject_cast<QLineEdit *>(w)->text();
}

} // namespace

class TestEnterChain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        InstallFirstBoxSelection();
        InstallFirstBoxSelection();
    }

    // A window whose second box, of each kind, stands on the second page of its tabs: Enter in
    // the first box brings the page forward and the digits typed replace the box's text.
    void enterReplacesTheNextBoxsText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("line box") << u"line"_s << u"25"_s << u"25"_s;
        QTest::newRow("editable combo") << u"combo"_s << u"25"_s << u"25"_s;
        QTest::newRow("spin box") << u"spin"_s << u"25"_s << u"25"_s;
        // The mask places the digits itself: nothing is selected, they overwrite from the start.
        QTest::newRow("masked box") << u"masked"_s << u"25"_s << u"25-0"_s;
        QTest::newRow("box focused already") << u"focused"_s << u"25"_s << u"25"_s;
    }
    void enterReplacesTheNextBoxsText()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QWidget window;
        auto *first = new QLineEdit(u"甲"_s);
        auto *tabs = new QTabWidget;
        auto *page1 = new QWidget;
        auto *page2 = new QWidget;
        tabs->addTab(page1, u"基本信息"_s);
        tabs->addTab(page2, u"价格"_s);
        (new QVBoxLayout(page1))->addWidget(new QLineEdit);
        QWidget *next = nullptr;
        if (kind == u"combo"_s) {
            auto *combo = new QComboBox;
            combo->setEditable(true);
            combo->setEditText(u"单价1"_s);
            next = combo;
        } else if (kind == u"spin"_s) {
            auto *spin = new QSpinBox;
            spin->setValue(1);
            next = spin;
        } else if (kind == u"masked"_s) {
            auto *masked = new QLineEdit;
            masked->setInputMask(u"99-9"_s);
            masked->setText(u"10-0"_s);
            next = masked;
        } else {
            next = new QLineEdit(u"1"_s);
        }
        (new QVBoxLayout(page2))->addWidget(next);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(first);
        column->addWidget(tabs);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ChainKeys keys({first, next});

        if (kind == u"focused"_s) {
            // Already in the box, the caret after its text: entered again, it is selected.
            tabs->setCurrentWidget(page2);
            next->setFocus();
            QTRY_COMPARE(Focused(), next);
            EnterAsTab(next);
        } else {
            first->setFocus();
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(first));
            Press(Qt::Key_Return);
        }
        QCOMPARE(tabs->currentWidget(), page2);
        QCOMPARE(Focused(), next);
        Type(typed);
        QCOMPARE(TextOf(next), expected);
        QCOMPARE(first->text(), u"甲"_s);
    }

    // A table of links: Enter goes to the second target while the first is disabled.
    void aDisabledTargetPassesOnToTheSecond()
    {
        QWidget window;
        auto *box = new QLineEdit(u"甲"_s);
        auto *save = new QLineEdit(u"1"_s);
        auto *exit = new QLineEdit(u"2"_s);
        auto *column = new QVBoxLayout(&window);
        for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(save), static_cast<QWidget *>(exit)})
            column->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        struct Links : QObject {
            QList<EnterLink> links;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                return FollowEnterChain(watched, event, links);
            }
        } keys;
        keys.links = {{box, save, exit}};
        box->installEventFilter(&keys);
        save->setEnabled(false);
        box->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(box));
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), static_cast<QWidget *>(exit));
        QCOMPARE(exit->selectedText(), u"2"_s);
    }

    // A dialog opens on its first box with the text selected, whatever kind of box and
    // whichever box the dialog focuses; a masked box and a drop-down's search box keep the
    // caret where it stands, so the typing goes on after the text.
    void aDialogOpensOnItsBoxSelected_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("line box") << u"line"_s << u"LB"_s;
        QTest::newRow("editable combo") << u"combo"_s << u"LB"_s;
        QTest::newRow("the box the dialog focuses") << u"second"_s << u"LB"_s;
        QTest::newRow("masked box") << u"masked"_s << u"LightboxLB"_s;
        QTest::newRow("drop-down") << u"popup"_s << u"LightboxLB"_s;
        QTest::newRow("a dialog that opens on the caret") << u"caret"_s << u"LightboxLB"_s;
    }
    void aDialogOpensOnItsBoxSelected()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QWidget opener;
        opener.show();
        QVERIFY(QTest::qWaitForWindowActive(&opener));
        QWidget *window = nullptr;
        if (kind == u"popup"_s)
            window = new QFrame(&opener, Qt::Popup);
        else
            window = new QDialog(&opener);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (kind == u"caret"_s)
            OpenOnCaret(window);
        auto *column = new QVBoxLayout(window);
        QWidget *box = nullptr;
        if (kind == u"combo"_s) {
            auto *combo = new QComboBox;
            combo->setEditable(true);
            combo->setEditText(u"Lightbox"_s);
            box = combo;
        } else {
            auto *line = new QLineEdit(u"Lightbox"_s);
            // A mask of any letters, as long as the text.
            if (kind == u"masked"_s)
                line->setInputMask(u"xxxxxxxxxx"_s);
            line->setText(u"Lightbox"_s);
            line->setCursorPosition(8);
            box = line;
        }
        auto *other = new QLineEdit(u"其它"_s);
        if (kind == u"second"_s) {
            column->addWidget(other);
            column->addWidget(box);
            box->setFocus();
        } else {
            column->addWidget(box);
            column->addWidget(other);
        }
        window->show();
        if (kind == u"popup"_s) {
            QTRY_VERIFY(window->isVisible());
            box->setFocus(Qt::PopupFocusReason);
        } else {
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        QTRY_COMPARE(Focused(), box);
        Type(u"LB"_s);
        QCOMPARE(TextOf(box).trimmed(), expected);
        QCOMPARE(other->text(), u"其它"_s);
        window->close();
    }

    // Only the first focus selects: the box the focus comes back to after a question, in the
    // same dialog, keeps the caret where the operator left it.
    void theFocusBackAfterAQuestionKeepsTheCaret()
    {
        QWidget opener;
        opener.show();
        QVERIFY(QTest::qWaitForWindowActive(&opener));
        auto *dialog = new QDialog(&opener);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto *box = new QLineEdit(u"Lightbox"_s);
        (new QVBoxLayout(dialog))->addWidget(box);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(box));
        QCOMPARE(box->selectedText(), u"Lightbox"_s);
        Press(Qt::Key_End);
        PressInNextBox(this, Qt::Key_Return);
        QVERIFY(Prompts::question(dialog, u"是否确定？"_s));
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(box));
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        Type(u"LB"_s);
        QCOMPARE(box->text(), u"LightboxLB"_s);
        dialog->close();
    }
};

QTEST_MAIN(TestEnterChain)
#include "tst_enterchain.moc"
