/*
 * Tests logging in on two levels: the functions that check, carry out, apply and remember a login,
 * and the dialog that drives them by keyboard and mouse. Where staff are needed, addStaff() fills
 * the tables after a TestHome has been made. PerformLogin fills a LoginState and ApplyLoginState
 * copies it into the operator globals; these outlive a test, so setPreviousOperator() plants known
 * values wherever a stale one could hide a failure. The dialog works through background workers,
 * so its tests wait until it is enabled and has no running worker before they look at focus, text
 * or stored rows.
 */
#include "TestSupport.h"

#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"
#include "shell/Clt_LoginUser.h"
#include "shell/SchemaUpgrade.h"
#include "platform/DropDownBox.h"
#include "shared/AA_TwoQuery.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Hashing is slow on purpose: each password is hashed once per run.
QString hashed(const QString &password)
{
    // The cache lives as long as the process, so addStaff() can run in every test without paying
    // for the hashing again. Within a run the same password also gives the same stored text, as
    // for "gone" and "nologin".
    static QHash<QString, QString> done;
    auto it = done.find(password);
    if (it == done.end())
        it = done.insert(password, HashPassword(password));
    return *it;
}

// Staff of every kind next to the shipped administrator "admin" (no password).
void addStaff()
{
    // The password has three forms: QVariant() is stored as SQL null, QString("") as an empty
    // string, and anything else as the quoted text. The difference between null and empty decides
    // which typed passwords are accepted. The argument left goes into useflag, where 1 marks
    // someone who has left.
    const auto staff = [](int id, const QString &name, const QVariant &password, int admin,
                          int login, int left) {
        const QString pwd = password.isNull() ? QStringLiteral("null") : SqlQuoted(password.toString());
        return QStringLiteral("insert into aa_staff(staffid,name,loginpwd,gly_flag,loginflag,useflag,"
                              "department_name,idlemin,printpreview,defaultprint) values(%1,%2,%3,%4,%5,%6,"
                              "'门市部',5,1,0)")
            .arg(id).arg(SqlQuoted(name), pwd).arg(admin).arg(login).arg(left);
    };
    // The order matters: twin 11 is inserted before twin 10, so taking the first row by insertion
    // and taking it by key give different answers.
    ExecData({staff(2, "clerk", hashed("right'pw"), 0, 1, 0),
              staff(3, "gone", hashed("pw"), 0, 1, 1),
              staff(4, "nologin", hashed("pw"), 0, 0, 0),
              staff(5, "blank", QString(""), 0, 1, 0),
              staff(6, "boss", hashed("boss"), 1, 1, 0),
              staff(11, "twin", QVariant(), 0, 1, 0),
              staff(10, "twin", QVariant(), 0, 1, 0),
              // Rights rows stored out of code order; one of another member, one of an administrator.
              "insert into xt_authoritydetail(staffid,tablecode) values(2,'0101402'),(2,'0100402'),"
              "(3,'0100102'),(6,'0100102'),(2,'0100403')"});
}

// The token is computed from the hash stored at the moment of the call. After a change of loginpwd
// the same call gives another token, so call it after the change the test is about.
QString clerkToken()
{
    return RememberToken(DataScalar("select loginpwd from aa_staff where staffid=2"), "clerk");
}

// Joins both columns into one comparable text: "old/pw" for a kept plain password, "/" when both
// are empty.
QString rememberedRow()
{
    return DataScalar("select name||'/'||pwd from xt_userloginpwd").toString();
}

QStringList logRecords()
{
    // The log file is chosen by Prompts::today(), so the records read are those of the day the
    // program itself sees.
    return ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
}

// The state of an operator logged in before, which a failed login must leave alone.
void setPreviousOperator()
{
    LoginState previous;
    previous.operatorName = "previous";
    previous.role = OtherRoleText;
    previous.staffId = 99;
    previous.rights = "0100102";
    ApplyLoginState(previous);
    // Must come after ApplyLoginState, which raises the flag itself. Cleared here, a later true
    // can only come from a new login.
    LoginSucceeded = false;
}

// Opens the operator box's list with the Down key and answers the names it shows.
QStringList offeredOperators(TFrm_Clt_LoginUser &dialog)
{
    QTest::keyClick(dialog.Box_LoginUser, Qt::Key_Down);
    // The popup can be open before its rows have arrived, so both conditions are awaited. After 5
    // seconds the answer is the single entry "(no list)", which fails the caller's comparison
    // instead of leaving it with a half-loaded list.
    if (!QTest::qWaitFor([&] {
            return dialog.Box_LoginUser->isDroppedDown() && !dialog.Frm_AA_TwoQuery1->isLoading();
        }, 5000))
        return {"(no list)"};
    QStringList names;
    const MemTable &rows = dialog.Frm_AA_TwoQuery1->FDM_Pop;
    for (int i = 0; i < rows.recordCount(); ++i)
        names << rows.valueAt(i, "name").toString();
    return names;
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // cancelAsksByMode installs an action that captures a local counter by reference; it has
        // to go before another test could call it.
        TFrm_Clt_LoginUser::SetLockExitAction({});
        // A worker still running would carry on into the next test, so one that does not end
        // within 10 seconds fails this one.
        QVERIFY(WaitForAllWorkers(10000));
    }

    void credentials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("staffId");   // 0: refused

        QTest::newRow("shipped admin, any password") << "admin" << "whatever" << 1;
        // The shipped administrator has no stored password. This row and the one before show that
        // a typed text and an empty one are then both accepted.
        QTest::newRow("shipped admin, empty password") << "admin" << "" << 1;
        QTest::newRow("right password with a quote") << "clerk" << "right'pw" << 2;
        QTest::newRow("name in other letter case") << "CLERK" << "right'pw" << 2;
        QTest::newRow("wrong password") << "clerk" << "wrong" << 0;
        QTest::newRow("password prefix") << "clerk" << "right" << 0;
        QTest::newRow("quote trick in password") << "clerk" << "x' or '1'='1" << 0;
        QTest::newRow("quote trick in name") << "x' or '1'='1" << "" << 0;
        QTest::newRow("left the company") << "gone" << "pw" << 0;
        QTest::newRow("no login flag") << "nologin" << "pw" << 0;
        // An empty stored password is not the same as none: it accepts the empty input, and the
        // next row shows that "x" is refused.
        QTest::newRow("empty stored password, empty typed") << "blank" << "" << 5;
        QTest::newRow("empty stored password, text typed") << "blank" << "x" << 0;
        QTest::newRow("unknown operator") << "nobody" << "" << 0;
        // Both twins have null passwords, so "x" fits either row, and the lower staffid wins: 10,
        // although 11 was inserted first.
        QTest::newRow("two rows, first by key") << "twin" << "x" << 10;
    }
    void credentials()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, staffId);
        TestHome home;
        addStaff();
        LoginState state;
        // -7 is neither a staffid in the table nor the 0 that marks a refusal here, so it reveals
        // whether a refused check wrote to the state.
        state.staffId = -7;
        const QString answer = CheckLoginCredentials(name, password, &state);
        // An empty answer means success. Every refusal gives the same text, whether the name, the
        // password or a flag was the cause.
        QCOMPARE(answer, staffId ? QString() : QStringLiteral("操作员或密码有误，请重新输入！"));
        QCOMPARE(state.staffId, staffId ? staffId : -7);   // a refusal fills nothing
        // A refused login is an ordinary result and leaves no record in the error log; one would
        // point to a failed query.
        QVERIFY(logRecords().isEmpty());
    }

    void loginStateOfEachKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("rights");
        // "boss" has a rights row for 0100102, yet the expected list is empty: an administrator's
        // rights come from the role, not from the table.
        QTest::newRow("administrator") << "boss" << "boss" << "管理员权限" << "";
        // The rows are stored as 0101402, 0100402, 0100403; the expected text has them in code
        // order, joined by '-'.
        QTest::newRow("operator") << "clerk" << "right'pw" << "其他权限" << "0100402-0100403-0101402";
        QTest::newRow("operator without rights") << "blank" << "" << "其他权限" << "";
    }
    void loginStateOfEachKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, role);
        QFETCH(QString, rights);
        TestHome home;
        addStaff();
        LoginState state;
        QCOMPARE(PerformLogin(LoginMode::ChangeOperator, name, password, false, &state), QString());
        // Planted between the two calls, so the globals compared below must have been written by
        // ApplyLoginState. An empty rights list has to replace the earlier "0100102" too, not
        // leave it in place.
        setPreviousOperator();
        ApplyLoginState(state);
        QVERIFY(LoginSucceeded);
        QCOMPARE(CurOperatorName, name);
        QCOMPARE(CurRole, role);
        QCOMPARE(CurRights, rights);
        QCOMPARE(CurDepartment, QStringLiteral("门市部"));
        QCOMPARE(IdleLockMinutes, 5);
        QVERIFY(PreviewBeforePrint);
        QVERIFY(!PreviewAfterSave);
        // Compared in both directions: "boss" has the right through the role, "clerk" through the
        // list, and "blank" must not have it.
        QCOMPARE(HasRight("0101402"), role == AdminRoleText || rights.contains("0101402"));
        // 0100102 belonged to the previous operator; nobody but an administrator may still hold it
        // after the change.
        QVERIFY(role == AdminRoleText || !HasRight("0100102"));
    }

    void failedReads()
    {
        TestHome home;
        addStaff();
        // Rights that cannot be read give no rights; the login itself stands.
        ExecData({"alter table xt_authoritydetail rename to xt_authoritydetail_away"});
        LoginState state;
        QCOMPARE(PerformLogin(LoginMode::Startup, "clerk", "right'pw", true, &state), QString());
        QCOMPARE(state.staffId, 2);
        QCOMPARE(state.rights, QString());
        // One record and no more: the unreadable rights are logged once, although the login
        // answers with success.
        QCOMPARE(logRecords().size(), 1);
        QVERIFY(logRecords().at(0).contains("code：A_10000"));

        // An operator row that cannot be read fails the login, and nothing is written.
        ExecData({"alter table aa_staff rename to aa_staff_away", "update xt_userloginpwd set name='x',pwd='y'"});
        LoginState untouched;
        untouched.operatorName = "kept";
        // The row was set to x/y just before because both ways of writing would show: a remembered
        // login would store a name and token, one not remembered would leave "/".
        QCOMPARE(PerformLogin(LoginMode::Startup, "clerk", "right'pw", false, &untouched),
                 QStringLiteral("操作员或密码有误，请重新输入！"));
        QCOMPARE(untouched.operatorName, QStringLiteral("kept"));
        QCOMPARE(rememberedRow(), QStringLiteral("x/y"));
    }

    void rememberedLogin_data()
    {
        // The numbers are the login modes: 1 start-up, 2 change of operator, 3 lock.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("stored");
        // "token": the operator's remembered token, never the password.
        QTest::newRow("start-up, remembered") << 1 << true << "right'pw" << "clerk/token";
        QTest::newRow("start-up, not remembered") << 1 << false << "right'pw" << "/";
        QTest::newRow("change of operator, remembered") << 2 << true << "right'pw" << "clerk/token";
        QTest::newRow("change of operator, not remembered") << 2 << false << "right'pw" << "/";
        QTest::newRow("lock never writes") << 3 << true << "right'pw" << "old/pw";
        // A refused login leaves the row alone even with remember set, so a typing mistake does
        // not wipe what was remembered.
        QTest::newRow("wrong password writes nothing") << 1 << true << "wrong" << "old/pw";
    }
    void rememberedLogin()
    {
        QFETCH(int, mode);
        QFETCH(bool, remember);
        QFETCH(QString, password);
        QFETCH(QString, stored);
        TestHome home;
        addStaff();
        ExecData({"update xt_userloginpwd set name='old',pwd='pw'"});
        LoginState state;
        // The answer is not checked because one row is meant to be refused; what counts is the
        // stored row afterwards.
        PerformLogin(mode, "clerk", password, remember, &state);
        // The token depends on the hash addStaff() stored, so it cannot be written into the data
        // rows. The placeholder is replaced here: "clerk/token" becomes "clerk/" plus the real
        // token, while texts without the word stay as they are.
        stored.replace("token", clerkToken());
        QCOMPARE(rememberedRow(), stored);
        // Reads the row back as the dialog does at its start; name and password must come out
        // exactly as stored, including both empty.
        const RememberedLogin loaded = LoadRememberedLogin();
        QCOMPARE(loaded.name + "/" + loaded.password, stored);
    }

    void versionText()
    {
        // The same literal is compared with the label in startupLoginWithRememberedOperator, so a
        // new version text has to be entered in both places.
        QCOMPARE(LoginVersionText(), QStringLiteral("V6.3(Build2022021001)[A2-S1]"));
    }

    // ---- The dialog -------------------------------------------------------------------

    void startupLoginWithRememberedOperator()
    {
        TestHome home;
        addStaff();
        // Sets the stored version back to 0, below the versionno 1 of the script inserted next, so
        // that the start-up has an upgrade to carry out. The password is doubled in its quote for
        // SQL and reads right'pw once stored.
        ExecData({"update xt_userloginpwd set name='clerk',pwd='right''pw'",
                  "update xt_accountset set cfgvalues='0' where cfgkey='dbver'"});
        {
            // The connection to the update database lives in its own block, so it is gone before
            // the dialog starts its upgrade on the same database.
            DbConnection u(UpdateConnDefName);
            u.exec("insert into detaildb(recid,content,flag,versionno) values(1,'create table upg_login(x)',1,1)");
        }
        setPreviousOperator();
        TFrm_Clt_LoginUser dialog;
        dialog.LoginMode = LoginMode::Startup;
        dialog.show();
        // The name arrives from a worker after show(), hence the retrying comparison. The next
        // line waits until all loading is over, and from then on plain comparisons are enough.
        QTRY_COMPARE(dialog.OperatorText(), QStringLiteral("clerk"));
        QTRY_VERIFY(dialog.isEnabled() && RunningWorkerCount(&dialog) == 0);
        QCOMPARE(dialog.MaskEdit1->text(), RememberedMask);   // never the password itself
        QVERIFY(dialog.CheckBox1->isChecked());
        QCOMPARE(dialog.focusWidget(), dialog.BitBtn1);
        QCOMPARE(dialog.LB_Ver->text(), QStringLiteral("V6.3(Build2022021001)[A2-S1]"));
        // The upgrade ran before the remembered login was read.
        QCOMPARE(DataScalar("select cfgvalues from xt_accountset where cfgkey='dbver'").toString(),
                 QString::number(DbSchemaVersion));
        // The version number alone could have been written without running the script; the new
        // table proves that its statement was executed.
        QCOMPARE(DataScalar("select count(*) from sqlite_master where name='upg_login'").toInt(), 1);
        // The operator box offers who may log in.
        QCOMPARE(offeredOperators(dialog), QStringList({"admin", "clerk", "blank", "boss", "twin", "twin"}));
        // With the list still open, the Return sent below could go to the list instead of the
        // login button.
        dialog.Box_LoginUser->closePopup();

        // The plain password kept from before tokens logs in once, with Return alone.
        dialog.BitBtn1->setFocus();
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(LoginSucceeded);
        QCOMPARE(CurOperatorName, QStringLiteral("clerk"));
        QCOMPARE(CurStaffId, 2);
        QCOMPARE(CurRights, QStringLiteral("0100402-0100403-0101402"));
        QVERIFY(home.infos.isEmpty());
        QCOMPARE(rememberedRow(), "clerk/" + clerkToken());   // rewritten as a token
    }

    // The login goes on after a failed upgrade, but says so, and only at the start.
    void failedUpgradeIsTold_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("told");
        QTest::newRow("start, failing statement") << int(LoginMode::Startup) << "insert into no_such_table values(1)" << true;
        QTest::newRow("start, upgraded") << int(LoginMode::Startup) << "create table upg_told(x)" << false;
        // The script would fail here as well, but neither a message nor a log record is expected:
        // changing the operator does not run the upgrade at all.
        QTest::newRow("change of operator") << int(LoginMode::ChangeOperator) << "insert into no_such_table values(1)" << false;
    }
    void failedUpgradeIsTold()
    {
        QFETCH(int, mode);
        QFETCH(QString, script);
        QFETCH(bool, told);
        TestHome home;
        addStaff();
        // Without this the stored version could already cover version 1, and the failing script
        // would be passed over.
        ExecData({"update xt_accountset set cfgvalues='0' where cfgkey='dbver'"});
        {
            DbConnection u(UpdateConnDefName);
            u.exec("insert into detaildb(recid,content,flag,versionno) values(1,?,1,1)", {script});
        }
        TFrm_Clt_LoginUser dialog;
        dialog.LoginMode = mode;
        dialog.show();
        QTRY_VERIFY(dialog.isEnabled() && RunningWorkerCount(&dialog) == 0);
        // Compares the whole list, so a failure must be told exactly once and a successful or
        // omitted upgrade not at all.
        QCOMPARE(home.infos, told ? QStringList{UpgradeFailedText} : QStringList());
        QCOMPARE(ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())).size(), told ? 1 : 0);
        QVERIFY(dialog.isVisible());   // the login goes on
    }

    void rememberedTokenLogsInUntilThePasswordChanges()
    {
        TestHome home;
        addStaff();
        ExecData({"update xt_userloginpwd set name='clerk',pwd=" + SqlQuoted(clerkToken())});
        // The order of the passes matters. The first logs in with the token; the second then
        // changes the stored hash, so the token kept in the row no longer fits it.
        for (bool changed : {false, true}) {
            if (changed)
                ExecData({"update aa_staff set loginpwd=" + SqlQuoted(hashed("new")) + " where staffid=2"});
            setPreviousOperator();
            TFrm_Clt_LoginUser dialog;
            dialog.LoginMode = LoginMode::ChangeOperator;
            dialog.show();
            QTRY_VERIFY(dialog.isEnabled() && RunningWorkerCount(&dialog) == 0);
            // Holds in both passes: the dialog cannot see that a token is outdated, so it offers
            // the login button as usual, and the refusal comes only after Return.
            QCOMPARE(dialog.focusWidget(), dialog.BitBtn1);
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            if (!changed) {
                QTRY_VERIFY(!dialog.isVisible());
                QCOMPARE(CurOperatorName, QStringLiteral("clerk"));
                continue;
            }
            // A changed password voids the token: the operator types the new one over the mask.
            QTRY_COMPARE(home.infos, QStringList{LoginFailedText});
            QTRY_VERIFY(dialog.isEnabled() && RunningWorkerCount(&dialog) == 0);
            QCOMPARE(dialog.focusWidget(), dialog.MaskEdit1);
            // The whole mask is selected, so the first typed character replaces it. If it were
            // not, "new" would be added to the mask and the login would fail again.
            QCOMPARE(dialog.MaskEdit1->selectedText(), RememberedMask);
            QTest::keyClicks(dialog.focusWidget(), "new");
            QCOMPARE(dialog.MaskEdit1->text(), QStringLiteral("new"));
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!dialog.isVisible());
            QVERIFY(LoginSucceeded);
            QCOMPARE(rememberedRow(), "clerk/" + clerkToken());   // the new password's token
        }
    }

    void wrongPasswordKeepsTheDialogAndTheState()
    {
        TestHome home;
        addStaff();
        setPreviousOperator();
        TFrm_Clt_LoginUser dialog;
        dialog.LoginMode = LoginMode::ChangeOperator;
        dialog.show();
        QTRY_VERIFY(dialog.isEnabled() && RunningWorkerCount(&dialog) == 0);
        QCOMPARE(dialog.OperatorText(), QString());             // nothing remembered
        QCOMPARE(dialog.focusWidget(), dialog.Box_LoginUser);
        QVERIFY(!dialog.CheckBox1->isChecked());

        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);      // no operator yet
        // Compared without waiting: an empty operator is turned away at once, before any worker is
        // started.
        QCOMPARE(home.infos, QStringList{"操作员不能为空，请重新选择！"});

        // The operator is picked from the list; Enter then moves on to the password.
        QCOMPARE(offeredOperators(dialog).size(), 6);
        // locate() moves the list to the row of "clerk", and PickTwoQueryRow() then takes the
        // current row; without the first call another operator could be picked.
        QVERIFY(dialog.Frm_AA_TwoQuery1->FDM_Pop.locate("name", "clerk"));
        dialog.Frm_AA_TwoQuery1->PickTwoQueryRow();
        QVERIFY(!dialog.Box_LoginUser->isDroppedDown());
        QCOMPARE(dialog.OperatorText(), QStringLiteral("clerk"));
        QTest::keyClick(dialog.Box_LoginUser, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), dialog.MaskEdit1);
        QTest::keyClicks(dialog.focusWidget(), "wrong");
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);     // Enter logs in
        // The check runs in a worker, so the second message appears some time after the key press.
        // The first was the one about the empty operator.
        QTRY_COMPARE(home.infos.size(), 2);
        QCOMPARE(home.infos.last(), QStringLiteral("操作员或密码有误，请重新输入！"));
        QTRY_VERIFY(dialog.isEnabled() && RunningWorkerCount(&dialog) == 0);
        QVERIFY(dialog.isVisible());
        // The next characters replace the wrong password.
        QCOMPARE(dialog.focusWidget(), dialog.MaskEdit1);
        QVERIFY(!LoginSucceeded);
        // The refused login must not have reached ApplyLoginState: name and rights are still those
        // planted at the beginning.
        QCOMPARE(CurOperatorName, QStringLiteral("previous"));
        QCOMPARE(CurRights, QStringLiteral("0100102"));

        // Then the right one, not to be remembered.
        QTest::keyClicks(dialog.focusWidget(), "right'pw");
        // Nothing was cleared in between, so this text shows that the typed characters replaced
        // "wrong" and were not added to it.
        QCOMPARE(dialog.MaskEdit1->text(), QStringLiteral("right'pw"));
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(LoginSucceeded);
        QCOMPARE(CurOperatorName, QStringLiteral("clerk"));
        // The box was not checked, so the successful login empties both columns.
        QCOMPARE(rememberedRow(), QStringLiteral("/"));
    }

    void lockModeOnlyLetsTheOperatorBack()
    {
        TestHome home;
        addStaff();
        ExecData({"update xt_userloginpwd set name='old',pwd='pw'"});
        LoginState state;
        QCOMPARE(PerformLogin(LoginMode::Lock, "clerk", "right'pw", false, &state), QString());
        // The locked dialog takes its name from the current operator, so "clerk" has to be logged
        // in before it is shown.
        ApplyLoginState(state);

        TFrm_Clt_LoginUser dialog;
        dialog.LoginMode = LoginMode::Lock;
        dialog.show();
        // No waiting here, unlike in the other modes: the lock loads nothing, and its title, name
        // and focus are ready as soon as show() returns.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("离开锁定"));
        QCOMPARE(dialog.LB_Title->text(), QStringLiteral("离开锁定"));
        QCOMPARE(dialog.OperatorText(), QStringLiteral("clerk"));
        QVERIFY(!dialog.Box_LoginUser->isEnabled());
        QVERIFY(!dialog.CheckBox1->isEnabled());
        QCOMPARE(dialog.focusWidget(), dialog.MaskEdit1);
        QCOMPARE(RunningWorkerCount(&dialog), 0);               // nothing loads
        // ApplyLoginState above set this flag. It is cleared so that the checks below speak of the
        // dialog's own logins.
        LoginSucceeded = false;

        QTest::keyClicks(dialog.focusWidget(), "wrong");
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(home.infos, QStringList{"操作员或密码有误，请重新输入！"});
        QTRY_VERIFY(dialog.isEnabled() && RunningWorkerCount(&dialog) == 0);
        QVERIFY(dialog.isVisible());
        QVERIFY(!LoginSucceeded);

        QCOMPARE(dialog.focusWidget(), dialog.MaskEdit1);
        QTest::keyClicks(dialog.focusWidget(), "right'pw");
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(LoginSucceeded);
        // Neither the preparing login nor the two tries in the dialog touched the remembered row,
        // although remember was off and a start-up login would have emptied it.
        QCOMPARE(rememberedRow(), QStringLiteral("old/pw"));
    }

    void cancelAsksByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("question");
        QTest::newRow("start-up") << 1 << "是否确定退出系统？";
        QTest::newRow("change of operator") << 2 << "是否确定取消更换操作员？";
        QTest::newRow("lock") << 3 << "是否确定退出系统？";
    }
    void cancelAsksByMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, question);
        TestHome home;
        CurOperatorName = "admin";
        int exits = 0;
        // Replaces what leaving a locked program does by a counter, so the test can go on after
        // the question is answered with yes.
        TFrm_Clt_LoginUser::SetLockExitAction([&exits] { ++exits; });
        TFrm_Clt_LoginUser dialog;
        dialog.LoginMode = mode;
        dialog.show();
        QTRY_VERIFY(dialog.isEnabled());

        // Two prepared answers for two questions, the button's and the Esc key's. The third
        // question finds the list used up and is answered with yes.
        home.answers = {false, false};
        QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);                 // Esc asks the same
        QVERIFY(dialog.isVisible());
        QCOMPARE(home.questions, QStringList({question, question}));

        QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);        // yes
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!LoginSucceeded);
        // Only the lock runs the exit action. In the other two modes the dialog just ends as
        // rejected, and what follows is left to its caller.
        QCOMPARE(exits, mode == LoginMode::Lock ? 1 : 0);
    }

    void labelClicks()
    {
        TestHome home;
        TFrm_Clt_LoginUser dialog;
        // The lock mode starts no workers, so the labels can be clicked right after show() without
        // a wait.
        dialog.LoginMode = LoginMode::Lock;
        dialog.show();
        QString opened;
        Prompts::handlers().openUrl = [&opened](const QString &url) { opened = url; return true; };
        QTest::mouseClick(dialog.LB_Ver, Qt::LeftButton);
        QTest::mouseClick(dialog.LB_Notice, Qt::LeftButton);
        QTest::mouseClick(dialog.LB_OfficialURL, Qt::LeftButton);
        // The messages come in the order of the clicks. The notice label shows the short text, as
        // the last check confirms, and a click gives the long one.
        QCOMPARE(home.infos, QStringList({LoginVersionText(), NoticeLongText}));
        QCOMPARE(opened, WebSiteText);
        QCOMPARE(dialog.LB_Notice->text(), NoticeShortText);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
