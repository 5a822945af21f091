/*
 * Checks the rights test, the refusal texts, password hashing and the change or reset of an
 * operator's password. The rights cases work on two globals, CurRole and CurRights, and need no
 * database. The password cases create a TestHome, write aa_staff rows by SQL, call
 * ChangeOperatorPassword and read the stored value back. That value is judged through
 * PasswordMatches, because a salted hash cannot be compared with an expected text.
 */
#include "TestSupport.h"

#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"

#include <QTest>

namespace {

// Returns the QVariant itself, so that a null, meaning no password was set, stays distinct from an
// empty text.
QVariant storedPassword(int staffId)
{
    DbConnection c(DataConnDefName);
    return c.scalar("select loginpwd from aa_staff where staffid=" + QString::number(staffId));
}

} // namespace

class TestRights : public QObject
{
    Q_OBJECT
private slots:
    void hasRight_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("held");
        QTest::newRow("administrator, catalogue code") << "管理员权限" << "" << "0101402" << true;
        // The administrator role is answered before any code is looked at, so even an unknown or
        // empty code is held.
        QTest::newRow("administrator, unknown code") << "管理员权限" << "" << "9999999" << true;
        QTest::newRow("administrator, empty code") << "管理员权限" << "" << "" << true;
        // The role is tested by containment, not by equality.
        QTest::newRow("role text containing the administrator's") << "超级管理员权限" << "" << "0100102" << true;
        QTest::newRow("code held, first") << "其他权限" << "0100102-0101402-0101403" << "0100102" << true;
        QTest::newRow("code held, last") << "其他权限" << "0100102-0101402-0101403" << "0101403" << true;
        QTest::newRow("code not held") << "其他权限" << "0100102-0101402-0101403" << "0101404" << false;
        QTest::newRow("no rights at all") << "其他权限" << "" << "0100102" << false;
        QTest::newRow("empty code") << "其他权限" << "0100102" << "" << false;
        // With the dashes taken out, the list would contain 01001020 across the two codes.
        QTest::newRow("eight digits never match") << "其他权限" << "0100102-0101402" << "01001020" << false;
        QTest::newRow("part of a code never matches") << "其他权限" << "0100102-0101402" << "01001" << false;
        // Seven characters long and literally present in the rights text, so neither a length
        // check nor a plain substring search is enough; the match has to start at a code boundary.
        QTest::newRow("across two codes never matches") << "其他权限" << "0100102-0101402" << "02-0101" << false;
    }

    void hasRight()
    {
        QFETCH(QString, role);
        QFETCH(QString, rights);
        QFETCH(QString, code);
        QFETCH(bool, held);
        // Both globals are set for each row, so nothing carries over from the row before.
        CurRole = role;
        CurRights = rights;
        QCOMPARE(HasRight(code), held);
    }

    void refusalTexts()
    {
        // Without a third argument the text names 员工目录 as the place to look; the second case
        // passes another path.
        QCOMPARE(RightRefusedText("业务开单", "新增"),
                 QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->业务开单中添加【新增】权限！"));
        QCOMPARE(RightRefusedText("产品目录", "修改", BaseDataRightsPath),
                 QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->产品目录中添加【修改】权限！"));
    }

    void passwordHashes()
    {
        const QString a = HashPassword("secret");
        const QString b = HashPassword("secret");
        QVERIFY(a != b);   // salted
        QVERIFY(!a.contains("secret"));
        QVERIFY(PasswordMatches(a, "secret"));
        QVERIFY(PasswordMatches(b, "secret"));
        QVERIFY(!PasswordMatches(a, "Secret"));
        QVERIFY(!PasswordMatches(a, ""));
        // An empty password still gets a hash. If it were stored as null, the row would accept any
        // password.
        const QString empty = HashPassword("");
        QVERIFY(!empty.isEmpty());
        QVERIFY(PasswordMatches(empty, ""));
        QVERIFY(!PasswordMatches(empty, " "));
        QVERIFY(PasswordMatches(QVariant(), "anything"));   // never set
        QVERIFY(PasswordMatches(QString("plain"), "plain")); // kept from before hashing
        QVERIFY(!PasswordMatches(QString("plain"), "plain2"));
        // A text with the hash prefix but unusable fields must not match, and must not fall back
        // to the comparison for plain texts.
        QVERIFY(!PasswordMatches(QString("pbkdf2-sha256$x$$"), ""));
    }

    // Change and reset from each starting point; the stored value is never the password.
    void changePassword_data()
    {
        QTest::addColumn<QString>("setup");     // loginpwd as an SQL value
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("works");     // a password the row accepts afterwards
        // Placed between quotes without doubling, so the hash text may not contain a quote.
        const QString set = "'" + HashPassword("abc") + "'";
        const QString empty = "'" + HashPassword("") + "'";
        // Mode 2 is the change that checks the old password; modes 0 and 1 reset to the empty
        // password without asking for it.
        QTest::newRow("never set, any old") << "null" << 2 << "O'Neil" << "whatever" << "" << "new'pw";
        QTest::newRow("empty, wrong old") << empty << 2 << "O'Neil" << "x" << "旧密码错误！" << "";
        QTest::newRow("empty, empty old") << empty << 2 << "O'Neil" << "" << "" << "new'pw";
        QTest::newRow("set, wrong old") << set << 2 << "O'Neil" << "abd" << "旧密码错误！" << "abc";
        QTest::newRow("set, right old") << set << 2 << "O'Neil" << "abc" << "" << "new'pw";
        QTest::newRow("name in other letter case") << set << 2 << "o'neil" << "abc" << "" << "new'pw";
        QTest::newRow("plain from before, right old") << "'abc'" << 2 << "O'Neil" << "abc" << "" << "new'pw";
        // An unknown name gets the same answer as a wrong password on a change, while a reset
        // names the missing operator.
        QTest::newRow("unknown name, change") << set << 2 << "nobody" << "abc" << "旧密码错误！" << "abc";
        QTest::newRow("reset from set") << set << 0 << "O'Neil" << "" << "" << "";
        QTest::newRow("reset from never set, mode 1") << "null" << 1 << "O'Neil" << "" << "" << "";
        // The whole name, quotes included, is looked up as one text. It matches nobody, so staff 1
        // keeps "abc".
        QTest::newRow("reset, unknown name") << set << 0 << "nobody' or '1'='1" << "" << "操作员不存在！" << "abc";
    }

    void changePassword()
    {
        QFETCH(QString, setup);
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(QString, oldPassword);
        QFETCH(QString, answer);
        QFETCH(QString, works);
        TestHome home;
        ExecData({"delete from aa_staff"});   // without the shipped operator
        // setup is already an SQL value, null or a quoted text, and goes in as it is. Staff 2 is
        // the control row that has to stay null.
        ExecData({"insert into aa_staff(staffid,name,loginpwd) values(1,'O''Neil'," + setup + "),(2,'other',null)"});
        QCOMPARE(ChangeOperatorPassword(mode, oldPassword, "new'pw", name), answer);

        const QVariant stored = storedPassword(1);
        QVERIFY(PasswordMatches(stored, works));
        // A null accepts any password, so the checks below say something only about a stored
        // value.
        if (!stored.isNull()) {
            QVERIFY(stored.toString() != works);
            if (answer.isEmpty())
                QVERIFY(!PasswordMatches(stored, works + "x"));   // no longer open to anything
        }
        QVERIFY(storedPassword(2).isNull());   // other rows untouched
        // A refusal such as a wrong old password is an ordinary answer and leaves the error log
        // empty.
        QVERIFY(ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())).isEmpty());
    }

    // Without the table the statement itself fails. The caller gets the general text, and the
    // cause goes to the error log under A_10002.
    void technicalFailureAnswersSaveFailed()
    {
        TestHome home;
        ExecData({"drop table aa_staff"});
        QCOMPARE(ChangeOperatorPassword(2, "a", "b", "x"), QStringLiteral("保存失败！"));
        const QStringList log = ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
        QCOMPARE(log.size(), 1);
        QVERIFY(log.at(0).contains("A_10002"));
    }
};

QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
