// The operator's own settings and the password change, driven by the keyboard.
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Clt_MyCfg.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Operator "clerk" (key 2) with a namesake (key 3) of the same name.
void addOperators(const QVariant &password = QVariant())
{
    // Fills %1 with the key and %2 with either SQL null or the quoted hash. Apart from the key
    // both rows come out identical, so only staffid tells them apart, and a write that reaches the
    // wrong row shows up.
    const auto row = [&](int id) {
        return QStringLiteral("insert into aa_staff(staffid,name,loginpwd,loginflag,useflag,idlemin,"
                              "printpreview,defaultprint) values(%1,'clerk',%2,1,0,5,1,1)")
            .arg(id)
            .arg(password.isNull() ? QStringLiteral("null") : SqlQuoted(HashPassword(password.toString())));
    };
    ExecData({row(2), row(3)});
    CurOperatorName = QStringLiteral("clerk");
    CurStaffId = 2;
    // These three start out equal to the rows just inserted, 5/1/1, so a test can tell whether a
    // save changed the row, the program values or both.
    IdleLockMinutes = 5;
    PreviewBeforePrint = true;
    PreviewAfterSave = true;
}

// Joins the three columns into one text in the order idlemin, printpreview, defaultprint, so one
// comparison covers the whole row: as inserted it reads "5/1/1".
QString settingsOf(int id)
{
    return DataScalar(QStringLiteral("select idlemin||'/'||printpreview||'/'||defaultprint from aa_staff "
                                     "where staffid=%1").arg(id)).toString();
}

// Hands on the raw QVariant, the form PasswordMatches takes, rather than turning it into text
// first.
QVariant passwordOf(int id)
{
    return DataScalar(QStringLiteral("select loginpwd from aa_staff where staffid=%1").arg(id));
}

// A template so that both dialog classes can use it. The window must be active before any key is
// sent, because typeText and press go to the application's focus widget. A failing QVERIFY here
// leaves only this helper; the test function itself runs on.
template <typename Dialog>
void showActive(Dialog &d)
{
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
}

// Waits in two steps, each running the event loop: first until no worker belongs to the window,
// then until the window is enabled and takes input again.
void waitIdle(QWidget *w)
{
    QTRY_VERIFY(RunningWorkerCount(w) == 0);
    QTRY_VERIFY(w->isEnabled());
}

// Types into whatever has the focus instead of a named box, so a wrong focus order makes the tests
// fail. Some widget must have the focus already.
void typeText(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

class TestMyCfg : public QObject
{
    Q_OBJECT
private slots:
    // "typed" goes into the emptied box, "kept" is what the box shows after Tab: "-3" turns into
    // "0", while "15" stays.
    void idleMinutesWhenLeft_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters") << "ab" << "0";
        QTest::newRow("negative") << "-3" << "0";
        QTest::newRow("number") << "15" << "15";
        QTest::newRow("empty") << "" << "0";
    }
    void idleMinutesWhenLeft()
    {
        QFETCH(QString, typed);
        TestHome home;
        addOperators();
        TFrm_Clt_MyCfg d;
        showActive(d);
        QCOMPARE(QApplication::focusWidget(), d.Edit1);
        QCOMPARE(d.Edit1->text(), QStringLiteral("5"));
        // The cursor stands behind the single digit with nothing selected. The Backspace below
        // relies on this: it removes the "5" and leaves the box empty for the typed text.
        QCOMPARE(d.Edit1->cursorPosition(), 1);
        QCOMPARE(d.Edit1->selectedText(), QString());
        QVERIFY(d.CheckBox1->isChecked() && d.CheckBox2->isChecked());
        press(Qt::Key_Backspace);
        typeText(typed);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.CheckBox1);
        // QTEST reads the "kept" column of the current row itself, which is why that column is not
        // fetched above.
        QTEST(d.Edit1->text(), "kept");
    }

    // Space unticks both boxes; Enter in the minutes box saves and closes.
    void bothUntickedSavedWithEnter()
    {
        TestHome home;
        addOperators();
        TFrm_Clt_MyCfg d;
        showActive(d);
        press(Qt::Key_Backspace);
        typeText("-2");
        press(Qt::Key_Tab);
        // Space acts on the box that has the focus, so each one needs its own Tab before it.
        press(Qt::Key_Space);
        press(Qt::Key_Tab);
        press(Qt::Key_Space);
        QVERIFY(!d.CheckBox1->isChecked() && !d.CheckBox2->isChecked());
        QCOMPARE(d.Edit1->text(), QStringLiteral("0"));   // corrected when left
        d.Edit1->setFocus();
        // End puts the cursor behind the corrected "0", so typing 7 makes "07", which is saved as
        // the number 7.
        press(Qt::Key_End);
        typeText("7");
        press(Qt::Key_Return);
        // The save finishes later than the key press, so the closing is polled. The row and the
        // program values are read only after it.
        QTRY_VERIFY(!d.isVisible());
        QCOMPARE(settingsOf(2), QStringLiteral("7/0/0"));
        QCOMPARE(settingsOf(3), QStringLiteral("5/1/1"));   // the namesake is left alone
        QCOMPARE(IdleLockMinutes, 7);
        QVERIFY(!PreviewBeforePrint && !PreviewAfterSave);
        QVERIFY(home.infos.isEmpty());
    }

    // Enter in the minutes box saves them as leaving the box makes them: a negative, or a text
    // that is no integer, is stored as 0, the box showing it; -5 then Enter stores what -5 then
    // Tab does.
    void enterSavesTheMinutesAsLeavingMakesThem_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("negative") << "-5" << "0/1/1";
        QTest::newRow("letters") << "x" << "0/1/1";
        QTest::newRow("number") << "12" << "12/1/1";
    }
    void enterSavesTheMinutesAsLeavingMakesThem()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestHome home;
        addOperators();
        TFrm_Clt_MyCfg d;
        showActive(d);
        press(Qt::Key_Backspace);
        typeText(typed);
        // The focus is still in the minutes box here, so no Tab has corrected the text before the
        // save starts.
        press(Qt::Key_Return);
        QTRY_VERIFY(!d.isVisible());
        QCOMPARE(settingsOf(2), stored);
        // The first field of the expected row also gives the expected program value: "12/1/1"
        // yields 12, so row and program value are checked against one column.
        QCOMPARE(IdleLockMinutes, stored.section(QLatin1Char('/'), 0, 0).toInt());
        QVERIFY(home.infos.isEmpty());
    }

    // After the rename, key 2 no longer has the name "clerk", and the row still called "clerk" has
    // key 3. The save must find neither, so matching by name alone or by key alone would fail this
    // test.
    void renamedRowIsMissing()
    {
        TestHome home;
        addOperators();
        ExecData({"update aa_staff set name='clerk2' where staffid=2"});
        TFrm_Clt_MyCfg d;
        showActive(d);
        press(Qt::Key_Backspace);
        typeText("9");
        press(Qt::Key_Tab);
        // Unticks the first box, so that a changed tick as well as the 9 minutes is waiting to be
        // saved when the failure comes.
        press(Qt::Key_Space);
        QTest::keyClick(&d, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(home.infos, QStringList{RecordMissingText});
        // The message can be recorded while the dialog is still disabled, so the focus is checked
        // only after the window is usable again.
        waitIdle(&d);
        QVERIFY(d.isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), d.Edit1);
        QCOMPARE(settingsOf(2), QStringLiteral("5/1/1"));
        QCOMPARE(settingsOf(3), QStringLiteral("5/1/1"));
        // The program values stay as they were after a failure.
        QCOMPARE(IdleLockMinutes, 5);
        QVERIFY(PreviewBeforePrint && PreviewAfterSave);
        press(Qt::Key_Escape);
        QVERIFY(!d.isVisible());
    }

    // ---- the password ----------------------------------------------------------------------

    void enterChainAndChecks()
    {
        TestHome home;
        addOperators(QStringLiteral("old"));
        TFrm_Clt_UserChangePWD d;
        showActive(d);
        QCOMPARE(d.ComboBox1->text(), QStringLiteral("clerk"));
        QVERIFY(d.ComboBox1->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), d.MaskEdit1);
        QCOMPARE(d.MaskEdit1->echoMode(), QLineEdit::Password);
        // Each Enter only moves on to the next box. The focus is compared after every step,
        // because the next typeText would otherwise land in the wrong box.
        typeText("old");
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.MaskEdit2);
        typeText("new1");
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.MaskEdit3);
        typeText("new2");
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.BitBtn1);   // not pressed
        QVERIFY(home.infos.isEmpty());
        press(Qt::Key_Return);                              // now it is
        // Compared without waiting: differing new passwords are reported within the key press
        // itself, before anything is stored. The focus returns to the first new box, and the old
        // password stays entered for the second attempt below.
        QCOMPARE(home.infos, QStringList{NewPasswordsDifferText});
        QCOMPARE(QApplication::focusWidget(), d.MaskEdit2);
        QVERIFY(PasswordMatches(passwordOf(2), "old"));

        // The boxes take 50 characters: a 51st is refused, 50 are accepted.
        const QString fifty(50, QLatin1Char('p'));
        d.MaskEdit2->clear();
        typeText(fifty + "q");
        QCOMPARE(d.MaskEdit2->text(), fifty);
        d.MaskEdit3->setFocus();
        d.MaskEdit3->clear();
        typeText(fifty);
        // The first Enter moves from the last box to the button, the second one presses it.
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QTRY_VERIFY(!d.isVisible());
        QVERIFY(PasswordMatches(passwordOf(2), fifty));
        QVERIFY(PasswordMatches(passwordOf(3), "old"));   // the namesake keeps his
        // The one message is the earlier complaint about differing passwords; the successful
        // change adds none.
        QVERIFY(home.infos.size() == 1);
    }

    // Both new passwords are the same "n", so the old password is the only possible reason for the
    // refusal. Three Enters walk through the boxes and the fourth presses the button.
    void wrongOldPasswordKeepsTheDialog()
    {
        TestHome home;
        addOperators(QStringLiteral("old"));
        TFrm_Clt_UserChangePWD d;
        showActive(d);
        typeText("bad");
        press(Qt::Key_Return);
        typeText("n");
        press(Qt::Key_Return);
        typeText("n");
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QTRY_COMPARE(home.infos, QStringList{OldPasswordWrongText});
        waitIdle(&d);
        QVERIFY(d.isVisible());
        QCOMPARE(QApplication::focusWidget(), d.MaskEdit1);
        QVERIFY(PasswordMatches(passwordOf(2), "old"));
        press(Qt::Key_Escape);
        QVERIFY(!d.isVisible());
    }

    void resetAskedAndDone()
    {
        TestHome home;
        addOperators(QStringLiteral("old"));
        {
            TFrm_Clt_UserChangePWD d;
            showActive(d);
            // Only the first click gets a no. The second click has no answer prepared and goes
            // through as a yes.
            home.answers = {false};
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
            QCOMPARE(home.questions, QStringList{ResetPasswordQuestion});
            QVERIFY(d.isVisible());
            QVERIFY(PasswordMatches(passwordOf(2), "old"));
            // Yes: no old password needed, the new-password boxes are ignored.
            d.MaskEdit2->setFocus();
            typeText("ignored");
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
            QTRY_VERIFY(!d.isVisible());
            QCOMPARE(d.PasswordMode, 0);
        }
        QVERIFY(PasswordMatches(passwordOf(2), ""));
        // Shows that the text typed into the new-password box did not become the password.
        QVERIFY(!PasswordMatches(passwordOf(2), "ignored"));
        QVERIFY(PasswordMatches(passwordOf(3), "old"));
        QVERIFY(home.infos.isEmpty());
    }

    // The reset looks for key and name together too: the renamed row 2 does not fit, and the
    // namesake in row 3 must keep his password.
    void resetOfRenamedRow()
    {
        TestHome home;
        addOperators(QStringLiteral("old"));
        ExecData({"update aa_staff set name='other' where staffid=2"});
        TFrm_Clt_UserChangePWD d;
        showActive(d);
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        QTRY_COMPARE(home.infos, QStringList{OperatorMissingText});
        QVERIFY(d.isVisible());
        QVERIFY(PasswordMatches(passwordOf(3), "old"));
    }

    // The changed password is the one the login accepts next.
    void changedPasswordIsTheNextLogin()
    {
        TestHome home;
        addOperators();   // never set: any old password
        // The login check below is given a name and no key, so the namesake has to go for "clerk"
        // to mean one row.
        ExecData({"delete from aa_staff where staffid=3"});
        TFrm_Clt_UserChangePWD d;
        showActive(d);
        typeText("whatever");
        press(Qt::Key_Return);
        // The trailing quote would end an SQL text literal early if it were pasted in unescaped,
        // so the change and the login must both cope with it.
        typeText("s3cret'");
        press(Qt::Key_Return);
        typeText("s3cret'");
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QTRY_VERIFY(!d.isVisible());
        const QVariant stored = passwordOf(2);
        QVERIFY(stored.toString() != QStringLiteral("s3cret'"));
        QVERIFY(PasswordMatches(stored, "s3cret'"));
        QVERIFY(!PasswordMatches(stored, "whatever"));
        LoginState state;
        // An empty result means the login is accepted, and the state then carries the key of the
        // row found. The old text must be refused with LoginFailedText.
        QCOMPARE(CheckLoginCredentials("clerk", "s3cret'", &state), QString());
        QCOMPARE(state.staffId, 2);
        QCOMPARE(CheckLoginCredentials("clerk", "whatever"), LoginFailedText);
    }
};

QTEST_MAIN(TestMyCfg)
#include "tst_mycfg.moc"
