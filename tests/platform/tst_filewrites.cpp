// Files written beside their target and renamed over it: links at either name are replaced,
// never followed; a failed write leaves the target as it was; stored names stay in their folder.
#include "platform/FileWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives back a marker instead of empty bytes when the file can't be opened, so a missing or
// unreadable file fails a comparison visibly and isn't mistaken for an empty one.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

} // namespace

// Each test makes its own temporary folders, removed when it returns, so the tests share no files
// and can run in any order.
class TestFileWrites : public QObject
{
    Q_OBJECT
private slots:
    void linksAreReplacedNotFollowed_data()
    {
        QTest::addColumn<QString>("at");       // "" the target, ".part" the temporary name
        QTest::addColumn<bool>("dangling");
        QTest::newRow("dangling link at the target") << "" << true;
        QTest::newRow("link to an outside file at the target") << "" << false;
        QTest::newRow("dangling link at the temporary name") << ".part" << true;
        QTest::newRow("link to an outside file at the temporary name") << ".part" << false;
    }
    void linksAreReplacedNotFollowed()
    {
        QFETCH(QString, at);
        QFETCH(bool, dangling);
        QTemporaryDir folder, outside;
        // Only "kept" is created below; "made" stays a bare path, so a link to it dangles.
        const QString kept = outside.filePath("kept"), made = outside.filePath("made");
        QFile k(kept);
        QVERIFY(k.open(QIODevice::WriteOnly));
        k.write("outside");
        k.close();
        const QString target = folder.filePath("file.txt");
        // The second argument is where the link is put: with ".part" it stands at file.txt.part,
        // with an empty "at" at file.txt itself.
        QVERIFY(QFile::link(dangling ? made : kept, target + at));
        // An empty string means success; a refusal comes back as a text that isn't empty.
        QCOMPARE(WriteFileReplacing(target, QByteArray("new content")), QString());
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(ReadAll(target), QByteArray("new content"));
        // Both checks are needed: exists() looks through a link, so a dangling one left behind
        // would count as absent.
        QVERIFY(!QFileInfo::exists(target + ".part") && !QFileInfo(target + ".part").isSymLink());
        // Writing through the dangling link would have created "made" here, and the listing would
        // show two names.
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::System), QStringList{"kept"});
        QCOMPARE(ReadAll(kept), QByteArray("outside"));
    }

    void aFailedWriteKeepsTheTarget()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath("file.txt");
        QCOMPARE(WriteFileReplacing(target, QByteArray("first")), QString());
        // The writer puts down part of the content and then returns false, so "half" must reach
        // neither the target nor a leftover ".part" file.
        const QString refused = WriteFileReplacing(target, std::function<bool(QIODevice &)>([](QIODevice &file) {
            file.write("half");
            return false;
        }));
        QVERIFY(!refused.isEmpty());
        QCOMPARE(ReadAll(target), QByteArray("first"));
        QVERIFY(!QFileInfo::exists(target + ".part"));
        // A folder at the temporary name is never removed or written into.
        QVERIFY(QDir().mkpath(target + ".part"));
        QVERIFY(!WriteFileReplacing(target, QByteArray("second")).isEmpty());
        QCOMPARE(ReadAll(target), QByteArray("first"));
        QVERIFY(QFileInfo(target + ".part").isDir());
        QVERIFY(!WriteFileReplacing(QString(), QByteArray("x")).isEmpty());
    }

    void appendsNeverFollowALink()
    {
        QTemporaryDir folder, outside;
        const QString log = folder.filePath("log.txt"), kept = outside.filePath("kept");
        QVERIFY(AppendToFile(log, "a"));
        QVERIFY(AppendToFile(log, "b"));
        QCOMPARE(ReadAll(log), QByteArray("ab"));
        // "kept" was never created in this test, so an append that followed the link would create
        // it.
        QVERIFY(QFile::link(kept, folder.filePath("linked.txt")));
        QVERIFY(!AppendToFile(folder.filePath("linked.txt"), "c"));
        QVERIFY(!QFileInfo::exists(kept));
    }

    void plainFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("a template") << "Sale1.fr3" << true;
        QTest::newRow("Chinese name") << "业务单样式.fr3" << true;
        QTest::newRow("dots inside a name") << "a.b.fr3" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("up and out") << "../x.fr3" << false;
        QTest::newRow("deep up") << "../../etc/x" << false;
        QTest::newRow("folder") << "sub/x.fr3" << false;
        // The literal holds one backslash, refused as a separator even where the file system
        // allows it in a name.
        QTest::newRow("backslash") << "sub\\x.fr3" << false;
        QTest::newRow("absolute") << "/tmp/x.fr3" << false;
        // Two dots in a row are refused even without a separator, while the single dots of
        // "a.b.fr3" pass.
        QTest::newRow("dot dot inside") << "x..fr3" << false;
    }
    void plainFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(IsPlainFileName(name), plain);
    }
};

// Runs on a core application without widgets, so no display is needed.
QTEST_GUILESS_MAIN(TestFileWrites)
#include "tst_filewrites.moc"
