// Saving print styles: numbering, the template copy and its clean-up, duplicate names within
// a kind, changed-column edits and foreign templates.
#include "PrintTemplates.h"
#include "TestSupport.h"

#include "documents/PrintKinds.h"
#include "documents/PrintStyles.h"
#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Path of a kind's sample in the source tree rather than in a test's own installation, so it does
// not depend on what the running test has set up or deleted.
QString Sample(int flag)
{
    return QDir(QStringLiteral(TERVOLA_SOURCE_DIR)).filePath("resources/Print_bak/" + PrintKindOf(flag).sample);
}

// Input for a style not yet stored, with the mode left at its default. The number is one above the
// largest stored at the moment of the call, so the input must be built after the previous save;
// two inputs built together for one kind would carry the same number.
PrintStyleInput NewStyle(int kind, const QString &name, const QString &source = QString())
{
    PrintStyleInput in;
    in.kind = kind;
    in.number = LargestPrintStyleNumber(kind) + 1;
    in.name = name;
    in.title = PrintKindOf(kind).caption;
    in.copySource = source.isEmpty() ? Sample(kind) : source;
    return in;
}

// Sorted by name, because the tests compare the result with literal lists and the file system
// promises no order.
QStringList PrintFiles()
{
    return QDir(PrintFolder()).entryList(QDir::Files, QDir::Name);
}

// The condition goes into the SQL as it stands, so pass literals only; "1=1" counts the whole
// table.
int Count(const QString &condition)
{
    return DataScalar("select count(*) from pr_printcfg where " + condition).toInt();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Each test makes its own TestHome first, so styles deleted or files written in one
// are not relied on by the next.
class TestPrintStyles : public QObject
{
    Q_OBJECT
private slots:
    void numbering()
    {
        TestHome home;
        QCOMPARE(LargestPrintStyleNumber(0), 1); // the shipped default style
        ExecData({"delete from pr_printcfg"});
        // With no rows the answer is 0, not an error, which makes 1 the first number of a kind.
        QCOMPARE(LargestPrintStyleNumber(0), 0);
        ExecData({"insert into pr_printcfg(printcfgid,DefaultName,curno,flag) values"
                  "(1,'业务单',1,0),(2,'业务单',2,0),(3,'业务单',5,0),(4,'外协单',9,1),(5,'其他',7,0)"});
        // Both the 9 and the 7 are left out: 9 belongs to flag 1, and 7 has flag 0 but another
        // DefaultName. Of the remaining 1, 2 and 5 the largest is 5.
        QCOMPARE(LargestPrintStyleNumber(0), 5);
        // The gap at 3 and 4 is not filled; the next number follows the largest.
        QCOMPARE(NextPrintStyleNumber(LargestPrintStyleNumber(0)), 6);
        QCOMPARE(LargestPrintStyleNumber(2), 0);
    }

    void newStylesCopyTheTemplateAndRefuseDuplicates()
    {
        TestHome home;
        ExecData({"delete from pr_printcfg"});
        MemTable stored;
        // The apostrophe would end an SQL string early if it were not escaped, so this name tries
        // the insert here and the duplicate check further down.
        PrintStyleInput in = NewStyle(0, "O'Neil 样式");
        QCOMPARE(in.number, 1);
        // An empty answer means saved, and the table passed in then holds the stored row.
        QCOMPARE(SavePrintStyle(in, &stored), QString());
        QCOMPARE(stored.recordCount(), 1);
        QCOMPARE(stored.valueAt(0, "stylename").toString(), QStringLiteral("O'Neil 样式"));
        QCOMPARE(stored.valueAt(0, "PrintFile").toString(), QStringLiteral("ss_sale1.fr3"));
        QCOMPARE(stored.valueAt(0, "DefaultName").toString(), QStringLiteral("业务单"));
        QCOMPARE(stored.valueAt(0, "defaultstyle").toInt(), 0);
        QVERIFY(IsUsableTemplate(PrintTemplatePath("ss_sale1.fr3")));

        // The same name in the kind: refused, no new file; in another kind: accepted.
        PrintStyleInput again = NewStyle(0, "O'Neil 样式");
        // The first style is stored by now, so this one has a free number and only its name can be
        // the reason for the refusal.
        QCOMPARE(again.number, 2);
        QCOMPARE(SavePrintStyle(again, &stored), QStringLiteral("样式名称重复！"));
        QCOMPARE(PrintFiles(), QStringList{"ss_sale1.fr3"});
        // Kind 2 has no rows after the delete above, so its numbering starts at 1 and the file
        // becomes ac_chargein1.fr3.
        QCOMPARE(SavePrintStyle(NewStyle(2, "O'Neil 样式"), &stored), QString());
        QCOMPARE(stored.valueAt(0, "PrintFile").toString(), QStringLiteral("ac_chargein1.fr3"));

        // An imported template keeps its content under the kind's stem and number.
        QTemporaryDir dir;
        const QString imported = dir.filePath("我的模板.fr3");
        QVERIFY(QFile::copy(Sample(6), imported));
        // The refused save used up no number: the largest of kind 0 is still 1, so this style gets
        // 2. The imported file's own name plays no part in the stored one.
        QCOMPARE(SavePrintStyle(NewStyle(0, "我的模板", imported), &stored), QString());
        QCOMPARE(stored.valueAt(0, "PrintFile").toString(), QStringLiteral("ss_sale2.fr3"));
        QFile a(imported), b(PrintTemplatePath("ss_sale2.fr3"));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
        QCOMPARE(PrintFiles(), (QStringList{"ac_chargein1.fr3", "ss_sale1.fr3", "ss_sale2.fr3"}));
    }

    void foreignAndMissingTemplatesAreNotUsable()
    {
        TestHome home;
        QTemporaryDir dir;
        QFile foreign(dir.filePath("other.fr3"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("<?xml version=\"1.0\"?><TfrxReport/>");
        // Closing writes out the buffer; before that the check could meet an empty file and refuse
        // it for the wrong reason.
        foreign.close();
        QVERIFY(!IsUsableTemplate(foreign.fileName()));
        QVERIFY(!IsUsableTemplate(dir.filePath("missing.fr3")));
        // A folder exists under its path too, so existence alone must not be enough.
        QVERIFY(!IsUsableTemplate(dir.path()));
        QVERIFY(IsUsableTemplate(Sample(3)));
    }

    void aFailedCopyInsertsNothing()
    {
        TestHome home;
        const int before = Count("1=1");
        // The source path names no file, so the copy fails. The row count and the target name
        // ot_out2.fr3 then show that neither half of the save was left behind.
        PrintStyleInput in = NewStyle(1, "新样式", QDir(AppDir).filePath("nowhere.fr3"));
        MemTable stored;
        QCOMPARE(SavePrintStyle(in, &stored), SaveFailedText);
        QCOMPARE(Count("1=1"), before);
        QVERIFY(!QFile::exists(PrintTemplatePath("ot_out2.fr3")));
    }

    // A style's template restored from its sample with links planted in the Print folder, or
    // with a stored name reaching out of it: nothing outside the installation changes.
    void restoreNeverWritesOutsideThePrintFolder_data()
    {
        QTest::addColumn<QString>("link");     // where a link is planted: "" none, else the name in Print
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<QString>("name");     // the stored template name; "@" the outside file's path
        QTest::addColumn<QString>("answer");
        QTest::newRow("dangling link at the template") << "style.fr3" << true << "style.fr3" << StyleRestoredText;
        QTest::newRow("template linked to an outside file") << "style.fr3" << false << "style.fr3" << StyleRestoredText;
        QTest::newRow("dangling link at the temporary name") << "style.fr3.part" << true << "style.fr3" << StyleRestoredText;
        QTest::newRow("outside file linked at the temporary name") << "style.fr3.part" << false << "style.fr3" << StyleRestoredText;
        // The real path is known only once the test has made its outside folder, so "@" is
        // replaced there.
        QTest::newRow("name with ../ out of the folder") << "" << false << "@" << StyleRestoreFailedText;
        QTest::newRow("name one folder up") << "" << false << "../style.fr3" << StyleRestoreFailedText;
        QTest::newRow("name with a folder") << "" << false << "sub/style.fr3" << StyleRestoreFailedText;
        QTest::newRow("name is ..") << "" << false << ".." << StyleRestoreFailedText;
    }

    void restoreNeverWritesOutsideThePrintFolder()
    {
        QFETCH(QString, link);
        QFETCH(bool, dangling);
        QFETCH(QString, name);
        QFETCH(QString, answer);
        TestHome home;
        LayOutSamples();
        QTemporaryDir outside;
        // kept exists and made never does. A write through a link to kept would change its text,
        // and one through a dangling link would create made.fr3; the checks at the end look for
        // both.
        const QString kept = outside.filePath("kept.fr3"), made = outside.filePath("made.fr3");
        {
            QFile f(kept);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("outside, untouched");
        }
        if (!link.isEmpty())
            QVERIFY(QFile::link(dangling ? made : kept, QDir(PrintFolder()).filePath(link)));
        const QString stored = name == "@" ? QDir(PrintFolder()).relativeFilePath(made) : name;
        // Makes sure the case really leads out of the folder; between two Windows drives
        // relativeFilePath returns an absolute path instead.
        if (name == "@")
            QVERIFY(stored.startsWith("../"));
        const QStringList appBefore = QDir(AppDir).entryList(QDir::Files);

        QCOMPARE(RestoreStyleTemplate(0, stored), answer);
        if (answer == StyleRestoredText) {
            const QString target = PrintTemplatePath(stored);
            // IsUsableTemplate could be satisfied through a link, so the target must also be a
            // file of its own: the planted link has to be replaced, not followed.
            QVERIFY(!QFileInfo(target).isSymLink());
            QVERIFY(IsUsableTemplate(target));
            QVERIFY(!QFileInfo(target + ".part").isSymLink());
        }
        // QDir::System makes the listing include broken links as well, so nothing new outside goes
        // unnoticed.
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"kept.fr3"});
        QFile f(kept);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("outside, untouched"));
        QCOMPARE(QDir(AppDir).entryList(QDir::Files), appBefore);
        // A refused name such as sub/style.fr3 must not leave its folder behind either.
        QVERIFY(!QFileInfo::exists(QDir(PrintFolder()).filePath("sub")));
    }

    void editsWriteOnlyWhatChanged()
    {
        TestHome home;
        MemTable stored;
        // Loads the row as it was before the edit; the input below repeats its values, so each
        // later change is the only difference.
        LoadPagedData(&stored, PagedMode::AllRowsCounted, "pr_printcfg", "*", "printcfgid asc", false, "printcfgid", 1,
                      "printcfgid=1");
        PrintStyleInput in;
        in.mode = 1;
        in.kind = 0;
        in.styleKey = 1;
        in.name = "业务单";
        in.title = "业务单";
        in.remark = "";
        in.isDefault = true;
        // Nothing changed: no write at all.
        ExecData({"create trigger no_write before update on pr_printcfg begin select raise(abort,'written'); end"});
        // Even an update that writes the same values back would hit the trigger and abort, so this
        // answer proves that no update reached the table.
        QCOMPARE(SavePrintStyle(in, &stored), NothingChangedAnswer);
        ExecData({"drop trigger no_write"});

        // Only the default mark: only defaultstyle is written.
        ExecData({"create table seen(cols text)",
                  "create trigger t1 after update of stylename,MydefineName,remark on pr_printcfg "
                  "begin insert into seen values('other'); end"});
        in.isDefault = false;
        QCOMPARE(SavePrintStyle(in, &stored), QString());
        QCOMPARE(stored.valueAt(0, "defaultstyle").toInt(), 0);
        // SQLite fires an "update of" trigger when a listed column appears in the SET clause, even
        // with its old value. An empty table therefore means those columns were not named at all.
        QCOMPARE(DataScalar("select count(*) from seen").toInt(), 0);

        // A name another style of the kind has; then a deleted style.
        ExecData({"insert into pr_printcfg(printcfgid,stylename,flag) values(20,'别的',0),(21,'x',1)"});
        in.name = "别的";
        QCOMPARE(SavePrintStyle(in, &stored), StyleNameTakenText);
        // Row 21 has this name too, but under flag 1, so it is free for a style of kind 0.
        in.name = "x";
        QCOMPARE(SavePrintStyle(in, &stored), QString());
        QCOMPARE(DataScalar("select stylename from pr_printcfg where printcfgid=1").toString(), QStringLiteral("x"));
        ExecData({"delete from pr_printcfg where printcfgid=1"});
        // Without a changed value the save could answer that nothing changed and never find out
        // that the row is gone.
        in.title = "新抬头";
        QCOMPARE(SavePrintStyle(in, &stored), StyleMissingText);
    }
};

QTEST_MAIN(TestPrintStyles)
#include "tst_printstyles.moc"
