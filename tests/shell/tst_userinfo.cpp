// The company information dialog: the name checks, insert then update, the Enter chain, and
// the start-up form before the main window.
#include "platform/DropDownBox.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Clt_UserInfo.h"
#include "shell/Main.h"
#include "shell/SettingsDialogs.h"
#include "shell/Startup.h"
#include "shell/WindowOpeners.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

// Typed key by key; characters beyond ASCII arrive as text, as an input method gives them.
void typeText(const QString &text)
{
    // The focus widget is looked up anew for each character, so the typing follows the focus as a
    // real keyboard would. Some widget must have the focus when this is called.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
}

// Keys go to whatever has the focus. Alt with a letter then reaches the dialog's button as a
// shortcut, so saving and declining can be tried from inside any box.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

void openLoaded(TFrm_Clt_UserInfo &d)
{
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // The dialog loads its row on a worker and may be used only when that has ended. Typing
    // earlier could be overwritten by the load, so the tests start from here with the name box
    // focused.
    QTRY_VERIFY(RunningWorkerCount(&d) == 0);
    QVERIFY(d.isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), d.Edit3);
    QTRY_VERIFY(d.isActiveWindow());
}

QString storedRows()
{
    // The whole table becomes one string, rows in order of their id. An empty column still leaves
    // its bar, so a row with only a name reads "1:name||||||". A null column would make the text
    // of its row null, and group_concat would leave that row out.
    return DataScalar("select group_concat(userinfoid||':'||username||'|'||linkman||'|'||phone||'|'||fax||'|'"
                      "||zip||'|'||adr||'|'||remark, ';') from (select * from xt_userinfo order by userinfoid)")
        .toString();
}

// Drives the start: logs "admin" in, answers the company dialog, closes the main window.
class Operator : public QObject
{
public:
    explicit Operator(bool save) : m_save(save)
    {
        // RunStartup blocks until the program ends, so the operator works from a timer, which also
        // fires inside the event loops of the dialogs.
        connect(&m_timer, &QTimer::timeout, this, &Operator::step);
        m_timer.start(20);
    }
    // The first two flags are guards as well as results: each dialog is answered once, however
    // often the timer fires.
    bool loggedIn = false;
    bool companyAnswered = false;
    bool mainWindowSeen = false;
    QString caption, button;
    // Each starts at the opposite of what the test expects, so a company dialog that never
    // appeared cannot pass.
    bool closeBox = true, owned = true, companyBeforeMain = false;

private:
    void step()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *login = qobject_cast<TFrm_Clt_LoginUser *>(w); login && login->isVisible()) {
                // The login is used only when it is enabled and its own workers have ended.
                if (!loggedIn && login->isEnabled() && RunningWorkerCount(login) == 0) {
                    // Set before the click, because the click may run an event loop in which the
                    // timer calls this method again.
                    loggedIn = true;
                    login->Box_LoginUser->setText(QStringLiteral("admin"));
                    login->BitBtn1->click();
                }
                // While the login is visible the step ends here, ready or not, and the main window
                // is not looked at.
                return;
            }
            auto *company = qobject_cast<TFrm_Clt_UserInfo *>(w);
            // The focus is part of the condition because typeText and press send their keys to the
            // focus widget, not to a named box.
            if (company && company->isVisible() && company->isEnabled() && !companyAnswered
                && RunningWorkerCount(company) == 0 && QApplication::focusWidget() == company->Edit3) {
                companyAnswered = true;
                // No main window exists yet if the company dialog really comes first.
                companyBeforeMain = !TFrm_Main::instance();
                caption = company->windowTitle();
                button = company->BitBtn1->text();
                closeBox = company->windowFlags().testFlag(Qt::WindowCloseButtonHint);
                owned = company->parentWidget() != nullptr;
                if (m_save) {
                    // The caret opens behind the stored name, so without selecting it the typing
                    // would be appended, and the brand word in the stored name would get the save
                    // refused.
                    company->Edit3->selectAll();
                    typeText(QStringLiteral("某某广告"));
                    press(Qt::Key_S, Qt::AltModifier);
                } else {
                    press(Qt::Key_C, Qt::AltModifier);
                }
                return;
            }
        }
        if (TFrm_Main *main = TFrm_Main::instance(); main && main->isVisible()) {
            mainWindowSeen = true;
            // Closing the main window is what lets RunStartup return. The call is repeated on
            // later ticks if the window is still visible.
            main->close();
        }
    }
    bool m_save;
    QTimer m_timer;
};

} // namespace

class TestUserInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // Must run before the first TestHome is made, so that temporary folders created later go
        // under this one. m_temp itself already exists by then and lies in the former place.
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
    }

    void nameRefusal_data()
    {
        // An empty refusal means that the name is accepted.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty") << "" << CompanyNameEmptyText;
        // Blanks are not trimmed before the check, so a name of three blanks counts as filled in.
        QTest::newRow("blanks") << "   " << "";
        QTest::newRow("brand word alone") << "Tervola" << CompanyNameFactoryText;
        QTest::newRow("brand word inside") << "我的Tervola店" << CompanyNameFactoryText;
        QTest::newRow("own name") << "某某广告" << "";
    }
    void nameRefusal()
    {
        QFETCH(QString, name);
        // QTEST takes the expected value from the row's "refusal" column.
        QTEST(CompanyNameRefusal(name), "refusal");
    }

    void refusedNamesSaveNothing()
    {
        TestHome home;
        TFrm_Clt_UserInfo d;
        openLoaded(d);
        QCOMPARE(d.Edit3->text(), QStringLiteral("Tervola广告公司管理软件"));
        QCOMPARE(d.Edit3->cursorPosition(), d.Edit3->text().size());
        // The name as delivered contains the brand word, so saving it unchanged is the first
        // refusal; the emptied box gives the second. The messages are compared in that order
        // below.
        QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
        // The click had moved the focus to the button; a refusal has to bring it back to the name.
        QCOMPARE(QApplication::focusWidget(), d.Edit3);
        d.Edit3->clear();
        QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
        QCOMPARE(home.infos, QStringList({CompanyNameFactoryText, CompanyNameEmptyText}));
        QCOMPARE(QApplication::focusWidget(), d.Edit3);
        QVERIFY(d.isVisible());
        QVERIFY(!d.Saved);
        QCOMPARE(storedRows(), QStringLiteral("1:Tervola广告公司管理软件||||||"));
    }

    // The Enter chain through the boxes; the first save into an empty table inserts, a later
    // one updates that row; quotes survive; "保存成功！" from the menu only.
    void insertThenUpdate()
    {
        TestHome home;
        // Emptied before the dialog opens, so the load finds no row and the save has to insert
        // one.
        ExecData({"delete from xt_userinfo"});
        {
            TFrm_Clt_UserInfo d;
            openLoaded(d);
            QCOMPARE(d.Edit3->text(), QString());
            // Three of the values hold an apostrophe, which would end an SQL string early if it
            // were put into the statement unescaped.
            const QStringList texts = {"O'Brien 广告", "张'三", "010-1", "010-2", "100000", "北京'路"};
            // The order of the boxes is not that of their numbers: the name in Edit3 comes first,
            // then contact, phone, fax, postcode and address.
            QList<QWidget *> chain = {d.Edit3, d.Edit1, d.Edit2, d.Edit4, d.Edit5, d.Edit6};
            for (int i = 0; i < texts.size(); ++i) {
                QCOMPARE(QApplication::focusWidget(), chain.at(i));
                typeText(texts.at(i));
                press(Qt::Key_Return);
            }
            QCOMPARE(QApplication::focusWidget(), d.Memo1);
            typeText("it's");
            // In the memo Enter no longer moves on but starts a new line, as the stored text
            // shows.
            press(Qt::Key_Return);
            typeText("www.example.com");
            press(Qt::Key_S, Qt::AltModifier);
            // The save runs in the background and the dialog closes only when it has succeeded.
            QTRY_VERIFY(!d.isVisible());
            QVERIFY(d.Saved);
            QCOMPARE(home.infos, QStringList{SavedOkText});
        }
        const QString first = storedRows();
        // The comparison starts at the colon because the id given to the new row is not fixed by
        // the test.
        QVERIFY(first.endsWith(QStringLiteral(":O'Brien 广告|张'三|010-1|010-2|100000|北京'路|it's\nwww.example.com")));
        home.infos.clear();
        {
            TFrm_Clt_UserInfo d;
            // Set before the dialog is shown. The first dialog had no such property and was
            // treated as opened from the menu.
            d.setProperty("FromMenu", QStringLiteral("false"));
            openLoaded(d);
            QCOMPARE(d.Edit1->text(), QStringLiteral("张'三"));
            QCOMPARE(d.Memo1->toPlainText(), QStringLiteral("it's\nwww.example.com"));
            typeText("2");
            press(Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(!d.isVisible());
            QVERIFY(d.Saved);
            QVERIFY(home.infos.isEmpty());   // not from the menu: no "保存成功！"
        }
        QCOMPARE(DataScalar("select count(*) from xt_userinfo").toInt(), 1);
        // The company name opens on the caret after it: the typing follows it.
        QCOMPARE(storedRows(), QString(first).replace("O'Brien 广告", "O'Brien 广告2"));
    }

    void failedSaveKeepsTheDialog()
    {
        TestHome home;
        TFrm_Clt_UserInfo d;
        openLoaded(d);
        // The dialog has already loaded the row and therefore updates it. The update then meets no
        // row and must be reported, not turned into an insert.
        ExecData({"delete from xt_userinfo"});   // deleted meanwhile
        d.Edit3->selectAll();
        typeText("某某广告");
        press(Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(home.infos, QStringList{RecordMissingText});
        // The dialog is disabled while the save runs; after a failure it has to be usable again
        // with the typed name still in it.
        QTRY_VERIFY(d.isEnabled());
        QVERIFY(d.isVisible());
        QVERIFY(!d.Saved);
        QCOMPARE(QApplication::focusWidget(), d.Edit3);
        QCOMPARE(d.Edit3->text(), QStringLiteral("某某广告"));
        press(Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(!d.Saved);
        QVERIFY(!CompanyDialogUnowned);
    }

    void startupForm_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("declined") << false;
        QTest::newRow("saved") << true;
    }
    void startupForm()
    {
        QFETCH(bool, save);
        TestHome home;
        // Set before the start, so that the dialog is made without a parent: at that point there
        // is no main window to own it.
        CompanyDialogUnowned = true;
        RegisterSettingsDialogs();
        // Must exist before RunStartup is called, since nothing after that line runs until the
        // program has ended.
        Operator op(save);
        const int code = RunStartup(*qApp, {"tervola", "--home", home.path()});
        // Cleared before the checks, because a failed one returns at once and would leave the
        // openers to later tests.
        ClearWindowOpeners();
        QCOMPARE(code, 0);
        QVERIFY(op.loggedIn);
        QVERIFY(op.companyAnswered);
        QVERIFY(op.companyBeforeMain);
        QVERIFY(op.mainWindowSeen);
        QCOMPARE(op.caption, CompanyQuestionCaption);
        QCOMPARE(op.button, QStringLiteral("下次再说(&C)"));
        QVERIFY(!op.closeBox);
        QVERIFY(!op.owned);
        QVERIFY(home.infos.isEmpty());   // no "保存成功！" at start-up
        // Declining goes on to the main window just as saving does, but leaves the stored name as
        // it was.
        QCOMPARE(DataScalar("select username from xt_userinfo").toString(),
                 save ? QStringLiteral("某某广告") : QStringLiteral("Tervola广告公司管理软件"));
    }

private:
    // Deletes its folder when the test object goes, after the last test.
    QTemporaryDir m_temp;
};

QTEST_MAIN(TestUserInfo)
#include "tst_userinfo.moc"
