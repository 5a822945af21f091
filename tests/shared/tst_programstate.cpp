/*
 * Checks what the program settles around its start: where the home folder is, whether the database
 * files are there, what the connections are called and how the Tmp folder is emptied. Most checks
 * call the helpers directly, while one starts the built program as a separate process and judges
 * it by exit code and error output. Small text helpers and the reading of birth dates from id
 * numbers are covered as well.
 */
#include "TestSupport.h"

#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestProgramState : public QObject
{
    Q_OBJECT
private slots:
    void shippedDatabasesAreInTheBuildHome()
    {
        const QDir home(QStringLiteral(TERVOLA_BUILD_HOME));  // the installation folder
        for (const QString &name : {DataDbFileName(), GridDbFileName(), UpdateDbFileName()})
            QVERIFY2(QFileInfo::exists(home.filePath(name)), qPrintable(name));
    }

    void programFindsItsDatabases_data()
    {
        QTest::addColumn<bool>("withDatabases");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("present") << true << 0;
        QTest::newRow("missing") << false << 1;
    }
    void programFindsItsDatabases()
    {
        QFETCH(bool, withDatabases);
        QFETCH(int, exitCode);
        TestHome home(withDatabases);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform plugin lets a GUI program start on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(QDir(TERVOLA_BUILD_HOME).filePath("tervola"), {"--home", home.path(), "--check"});
        // waitForFinished also returns false when the program could not be started, so a missing
        // binary fails here and not at the exit code.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), exitCode);
        if (!withDatabases)
            QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("数据文件丢失！")));
    }

    // The --home argument beats TERVOLA_HOME, which beats the folder of the executable. A trailing
    // slash is dropped: /tmp/from-arg/ becomes /tmp/from-arg.
    void appDirResolution()
    {
        qputenv("TERVOLA_HOME", "/tmp/from-env");
        QCOMPARE(ResolveAppDir({"prog", "--home", "/tmp/from-arg/"}), QStringLiteral("/tmp/from-arg"));
        QCOMPARE(ResolveAppDir({"prog"}), QStringLiteral("/tmp/from-env"));
        qunsetenv("TERVOLA_HOME");
        QCOMPARE(ResolveAppDir({"prog"}), QCoreApplication::applicationDirPath());
    }

    void connectionNamesShareOneGuidPerRun()
    {
        InitProgramTexts();
        const QString first = DataConnDefName;
        // A braced GUID has 38 characters: 32 hex digits, 4 hyphens and 2 braces.
        const QString guid = first.left(38);
        QVERIFY(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(guid).hasMatch());
        QCOMPARE(DataConnDefName, guid + "_Pool_Clt_DBName_6.3");
        QCOMPARE(GridConnDefName, guid + "_Pool_Clt_GridCfg_6.3");
        QCOMPARE(UpdateConnDefName, guid + "_Pool_Clt_UpdateCfg_6.3");
        // A second call draws a new GUID, so a name saved before it no longer matches.
        InitProgramTexts();
        QVERIFY(DataConnDefName != first);
        QCOMPARE(ApplicationTitle(), QStringLiteral("Tervola广告公司管理软件标准版6.3"));
    }

    void textHelpers()
    {
        QCOMPARE(EscapeSqlText("it's 'a'"), QStringLiteral("it''s ''a''"));
        QCOMPARE(EscapeSqlText("plain"), QStringLiteral("plain"));
        // The NULs are dropped and the quote is doubled. SqlQuoted then adds the outer quotes,
        // which is why its result ends in three.
        const QString pasted = QStringLiteral("王") + QChar(u'\0') + QStringLiteral("五'") + QChar(u'\0');
        QCOMPARE(EscapeSqlText(pasted), QStringLiteral("王五''"));
        QCOMPARE(SqlQuoted(pasted), QStringLiteral("'王五'''"));
        QCOMPARE(DropLastChar("a"), QString());
        QCOMPARE(DropLastChar(""), QString());
        QCOMPARE(DropLastChar("产品名称："), QStringLiteral("产品名称"));
        QCOMPARE(FormatVersionText(6.3), QStringLiteral("6.3"));
    }

    // A 15-character number holds yymmdd from its seventh character and gets the century 19:
    // 800101 gives 1980-01-01. An 18-character one holds yyyymmdd there. Impossible dates give an
    // empty text, and so does the 17-character number, although it contains the valid 19920315.
    void birthDates_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("date");
        QTest::newRow("15 chars") << "110101800101123" << "1980-01-01";
        QTest::newRow("18 chars") << "11010119900229123X" << "";   // 1990 is no leap year
        QTest::newRow("18 chars ok") << "110101199203151234" << "1992-03-15";
        QTest::newRow("month 13") << "110101801301123" << "";
        QTest::newRow("17 chars") << "11010119920315123" << "";
        QTest::newRow("empty") << "" << "";
    }
    void birthDates()
    {
        QFETCH(QString, id);
        QFETCH(QString, date);
        QCOMPARE(BirthDateFromIdNumber(id), date);
    }

    void tempFolderIsCleared()
    {
        TestHome home(false);
        QDir(home.path()).mkpath("Tmp/a/b");
        QFile f(home.file("Tmp/a/b/x.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        ClearTempFolder();
        QVERIFY(!QFileInfo::exists(home.file("Tmp")));
    }

    // Clearing has to remove a link itself and leave its target alone, or files outside the home
    // would be lost.
    void tempFolderLinksAreNotFollowed()
    {
        TestHome home(false);
        QTemporaryDir elsewhere;
        QDir(elsewhere.path()).mkpath("keep");
        QFile f(QDir(elsewhere.path()).filePath("keep/x.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString kept = QFileInfo(f).absoluteFilePath();

        // A link inside the folder, then the folder itself a link.
        QDir(home.path()).mkpath("Tmp");
        QVERIFY(QFile::link(QDir(elsewhere.path()).filePath("keep"), home.file("Tmp/link")));
        ClearTempFolder();
        QVERIFY(!QFileInfo::exists(home.file("Tmp")));
        QVERIFY(QFileInfo::exists(kept));

        // Needs the folder to be gone by now, as QFile::link fails when the name is taken.
        QVERIFY(QFile::link(QDir(elsewhere.path()).filePath("keep"), home.file("Tmp")));
        ClearTempFolder();
        // isSymLink looks at the link itself, while exists follows it and would miss a dangling
        // link.
        QVERIFY(!QFileInfo(home.file("Tmp")).isSymLink());
        QVERIFY(QFileInfo::exists(kept));
    }
};

QTEST_GUILESS_MAIN(TestProgramState)
#include "tst_programstate.moc"
