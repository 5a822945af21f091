// The data of the category trees: the level-code step, the insert under a parent with its
// refusals, the update's set list and the delete of a category with sub-categories, on the
// shipped tables.
#include "organisation/CategoryNodes.h"
#include "platform/Prompts.h"
#include "shared/ErrorLog.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/Pinyin.h"
#include "shared/TextHelpers.h"

#include "TestSupport.h"

#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Defaults for the helpers below. Level, and Key inside Update, are tied to the product table, so
// a test on another table must pass its own table and key field to Add and Rows.
const QString Table = u"aa_goodstype"_s;
const QString Key = u"goodstypeid"_s;

// Adds a category as the editor does; answers the insert's answer, the new key in *key.
QString Add(const QString &name, const QString &code = QString(), int parent = -1,
            int *key = nullptr, const QString &table = Table, const QString &keyField = Key)
{
    // The builder turns the typed values into the column values, the duplicate condition and the
    // code that the insert needs. An empty answer means stored; any other text is the refusal
    // shown to the operator, so the tests compare the answer with QString() for success.
    const CategoryInsert insert = BuildCategoryInsert(name, code, parent, keyField);
    return InsertCategoryNode(table, insert.values, insert.duplicateCondition, keyField, parent,
                              insert.code, key);
}

QString Level(int id)
{
    return DataScalar(u"select levelcode from aa_goodstype where goodstypeid=%1"_s.arg(id)).toString();
}

int Rows(const QString &table = Table)
{
    return DataScalar(u"select count(*) from "_s + table).toInt();
}

QString Update(int id, const QString &name, const QString &code, const QString &oldName,
               const QString &oldCode)
{
    // The old name and code decide what goes into the set list. The helper ignores u.changed and
    // sends the update even when nothing differs, so callers must pass as old values what the row
    // holds at that moment.
    const CategoryUpdate u = BuildCategoryUpdate(name, code, oldName, oldCode, Key, id);
    const QString row = Key + u"="_s + QString::number(id);
    return UpdateRecord(0, nullptr, Table, u.setList, row, u.duplicateCondition, row, QString(),
                        Key, QString());
}

} // namespace

// Tests that touch the database open their own TestHome first, because they count rows and expect
// keys from 1 upwards. The tests of pure functions do without one.
class TestCategoryNodes : public QObject
{
    Q_OBJECT
private slots:
    // Each level takes two characters that count 0-9 and then a-z. The greatest code among the
    // siblings is stepped by one behind the parent's code: 09 gives 0a, and 0z carries to 10. With
    // no sibling yet the level starts at 01. An empty answer means that no code can be given.
    void levelCodeSteps_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("greatest");
        QTest::addColumn<QString>("next");
        QTest::newRow("first top-level") << "" << "" << "01";
        QTest::newRow("first child of 01") << "01" << "" << "0101";
        QTest::newRow("after 01") << "" << "01" << "02";
        QTest::newRow("digit to letter") << "" << "09" << "0a";
        QTest::newRow("carry") << "" << "0z" << "10";
        QTest::newRow("last free") << "" << "zy" << "zz";
        QTest::newRow("overflow") << "" << "zz" << "";
        QTest::newRow("child after 0109") << "01" << "0109" << "010a";
        // The three-character parent shows that the carry stays within the last two characters: bz
        // becomes c0 and the prefix 0a3 is left alone.
        QTest::newRow("carry in a deeper level") << "0a3" << "0a3bz" << "0a3c0";
        QTest::newRow("overflow in a deeper level") << "0101" << "0101zz" << "";
        // A character outside 0-9 and a-z gives the same empty answer as an overflow, so a caller
        // can't tell the two apart by the result.
        QTest::newRow("not a level code") << "" << "0#" << "";
        QTest::newRow("too short") << "" << "z" << "";
    }
    void levelCodeSteps()
    {
        QFETCH(QString, parent);
        QFETCH(QString, greatest);
        QFETCH(QString, next);
        QCOMPARE(NextLevelCode(parent, greatest), next);
    }

    // One tree window serves three tables, so the right to add and the module name in a refusal
    // must be chosen by table name. The rights path is the same for all three.
    void rightsNameTheTablesModule_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("name");
        QTest::newRow("products") << "aa_goodstype" << "0100503" << "产品分类";
        QTest::newRow("customers") << "aa_customertype" << "0100803" << "客户分类";
        QTest::newRow("suppliers") << "aa_providertype" << "0101103" << "外协分类";
    }
    void rightsNameTheTablesModule()
    {
        QFETCH(QString, table);
        QFETCH(QString, add);
        QFETCH(QString, name);
        const MasterRights r = CategoryRights(table);
        QCOMPARE(r.add(), add);
        QCOMPARE(r.windowName, name);
        QCOMPARE(r.path, StaffRightsPath);
    }

    // Parents are added before their children because each new key is handed on as the next
    // parent. A2 finds 0101 as the greatest code under A and takes 0102; A11 is the first under
    // 0101 and takes 010101.
    void levelCodesFollowTheParents()
    {
        TestHome home;
        int a = 0, b = 0, a1 = 0, a2 = 0, a11 = 0;
        QCOMPARE(Add(u"A"_s, {}, -1, &a), QString());
        QCOMPARE(Add(u"B"_s, {}, -1, &b), QString());
        QCOMPARE(Add(u"A1"_s, {}, a, &a1), QString());
        QCOMPARE(Add(u"A2"_s, {}, a, &a2), QString());
        QCOMPARE(Add(u"A11"_s, {}, a1, &a11), QString());
        QCOMPARE(QStringList({Level(a), Level(b), Level(a1), Level(a2), Level(a11)}),
                 QStringList({u"01"_s, u"02"_s, u"0101"_s, u"0102"_s, u"010101"_s}));
        // An empty code stores the level code; the row carries its parent and initials.
        QCOMPARE(DataScalar(u"select tablecode from aa_goodstype where goodstypeid=%1"_s.arg(a11)).toString(),
                 u"010101"_s);
        QCOMPARE(DataScalar(u"select parentid from aa_goodstype where goodstypeid=%1"_s.arg(a11)).toInt(), a1);
        QCOMPARE(DataScalar(u"select parentid from aa_goodstype where goodstypeid=%1"_s.arg(a)).toInt(), -1);
        // Five inserts on an empty table take the keys 1 to 5. The key row holds the last key
        // given out, not the next free one.
        QCOMPARE(a11, 5);   // keys from the table's key row
        QCOMPARE(DataScalar(u"select maxkey from xt_tablekey where tablename='aa_goodstype'"_s).toInt(), 5);
    }

    // The next code comes from the greatest sibling present, not from a count or a remembered
    // number. With 01, 02 and 03 stored, deleting 02 still leads to 04; deleting 04 makes 03 the
    // greatest again, so 04 is given out a second time.
    void gapsStayAndTheGreatestIsFreedByItsDelete()
    {
        TestHome home;
        int k[3] = {};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Add(u"C%1"_s.arg(i), {}, -1, &k[i]), QString());
        QCOMPARE(DeleteCategoryNode(Table, Key, k[1]), QString());   // 02: a gap
        int next = 0;
        QCOMPARE(Add(u"D"_s, {}, -1, &next), QString());
        QCOMPARE(Level(next), u"04"_s);
        QCOMPARE(DeleteCategoryNode(Table, Key, next), QString());   // the greatest
        QCOMPARE(Add(u"E"_s, {}, -1, &next), QString());
        QCOMPARE(Level(next), u"04"_s);
    }

    void aFullParentOverflowsUntilItsGreatestGoes()
    {
        TestHome home;
        // The rows are written directly, since reaching zz by steps would take 1295 inserts on one
        // level. The key row must then be written too: with maxkey 4 the next Add takes key 5 and
        // doesn't collide with the rows 1 to 4.
        ExecData({u"insert into aa_goodstype (goodstypeid,name,parentid,levelcode,tablecode) values"
                  " (1,'P',-1,'01','01'),(2,'Y',1,'01zy','x1'),(3,'Z',1,'01zz','x2'),(4,'T',-1,'zz','t')"_s,
                  u"insert into xt_tablekey (tablename,maxkey) values ('aa_goodstype',4)"_s});
        QCOMPARE(Add(u"new"_s, {}, 1), NodeOverflowText);
        QCOMPARE(Add(u"top"_s), NodeOverflowText);
        QCOMPARE(Rows(), 4);
        // With 01zz gone the greatest code under P is 01zy, whose step is 01zz, so one place is
        // free again. The top level remains full because of T.
        QCOMPARE(DeleteCategoryNode(Table, Key, 3), QString());
        int key = 0;
        QCOMPARE(Add(u"new"_s, {}, 1, &key), QString());
        QCOMPARE(Level(key), u"01zz"_s);
    }

    void typedCodesAreUniqueAndQuotesStayText()
    {
        TestHome home;
        int key = 0;
        QCOMPARE(Add(u"O'Neil 广告"_s, u"K'1"_s, -1, &key), QString());
        QCOMPARE(DataScalar(u"select name from aa_goodstype where goodstypeid=%1"_s.arg(key)).toString(),
                 u"O'Neil 广告"_s);
        // The expected initials come from the same function the insert relies on, so this checks
        // that they are stored intact, not how they are formed.
        QCOMPARE(DataScalar(u"select namecode from aa_goodstype where goodstypeid=%1"_s.arg(key)).toString(),
                 PinyinInitials(u"O'Neil 广告"_s));
        QCOMPARE(DataScalar(u"select tablecode from aa_goodstype where goodstypeid=%1"_s.arg(key)).toString(),
                 u"K'1"_s);
        // The same code again, also with other letter case, whatever the parent.
        QCOMPARE(Add(u"second"_s, u"K'1"_s), CategoryCodeTakenText);
        // Here the new row would stand under the first category instead of at the top: the code
        // must be unique in the whole table, not just among siblings.
        QCOMPARE(Add(u"second"_s, u"k'1"_s, key), CategoryCodeTakenText);
        QCOMPARE(Rows(), 1);
        // An empty code is never a duplicate; it stores the level code, which a typed code
        // then meets.
        QCOMPARE(Add(u"fourth"_s), QString());
        // The first category holds level code 01 though its typed code is K'1. The fourth
        // therefore gets 02 and the fifth 03, both also as their codes, and the typed 02 below
        // meets the fourth.
        QCOMPARE(Add(u"fifth"_s), QString());
        QCOMPARE(Rows(), 3);
        QCOMPARE(Add(u"sixth"_s, u"02"_s), CategoryCodeTakenText);
        // The other tables are apart.
        QCOMPARE(Add(u"customers"_s, u"K'1"_s, -1, nullptr, u"aa_customertype"_s, u"customertypeid"_s),
                 QString());
        QCOMPARE(Rows(u"aa_customertype"_s), 1);
    }

    void aParentDeletedMeanwhileIsRefused()
    {
        TestHome home;
        int parent = 0;
        QCOMPARE(Add(u"P"_s, {}, -1, &parent), QString());
        // Plain SQL removes the parent while the test still holds its key, as if another operator
        // had deleted it. The insert has to look the parent up itself, or the child would be
        // stored under a key that no longer exists.
        ExecData({u"delete from aa_goodstype"_s});
        QCOMPARE(Add(u"child"_s, {}, parent), CategoryParentGoneText);
        QCOMPARE(Rows(), 0);
    }

    void aFailedInsertIsLoggedAndLeavesNothing()
    {
        TestHome home;
        // The trigger makes SQLite abort the insert itself, so the failure comes after the checks
        // for parent and duplicate have passed.
        ExecData({u"create trigger refuse before insert on aa_goodstype begin select raise(abort,'no'); end"_s});
        QCOMPARE(Add(u"A"_s), SaveFailedText);
        QCOMPARE(Rows(), 0);
        // A key row left behind would mean that a key was used up by a category that was not
        // stored. Both tables must be as they were before the attempt.
        QCOMPARE(DataScalar(u"select count(*) from xt_tablekey where tablename='aa_goodstype'"_s).toInt(), 0);
        const QStringList records = ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
        QCOMPARE(records.size(), 1);
        QVERIFY(records.first().contains(u"A_10001"_s));
    }

    // The row edited has key 1, name 纸 and code 01. The code is in the set list even when
    // unchanged; name and initials join it only when the name differs. The condition goodstypeid<0
    // matches no row, as keys start at 1, and so switches the duplicate check off for an unchanged
    // or cleared code.
    void updatesSendWhatChanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("setList");
        QTest::addColumn<QString>("duplicate");
        QTest::newRow("nothing") << "纸" << "01" << false << "tablecode='01'" << "goodstypeid<0";
        // The quote is doubled in both places, and goodstypeid<>1 leaves the row itself out of the
        // search for duplicates.
        QTest::newRow("code only") << "纸" << "Z'2" << true << "tablecode='Z''2'" << "tablecode='Z''2' and goodstypeid<>1";
        QTest::newRow("name only")
            << "O'Neil" << "01" << true
            << u"name='O''Neil',namecode='%1',tablecode='01'"_s.arg(EscapeSqlText(PinyinInitials(u"O'Neil"_s)))
            << "goodstypeid<0";
        QTest::newRow("code cleared") << "纸" << "" << true << "tablecode=null" << "goodstypeid<0";
    }
    void updatesSendWhatChanged()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(bool, changed);
        QFETCH(QString, setList);
        QFETCH(QString, duplicate);
        const CategoryUpdate u = BuildCategoryUpdate(name, code, u"纸"_s, u"01"_s, Key, 1);
        QCOMPARE(u.changed, changed);
        QCOMPARE(u.setList, setList);
        QCOMPARE(u.duplicateCondition, duplicate);
    }

    void updatesKeepTheLevelCode()
    {
        TestHome home;
        // The initials 'old' are deliberately not those of 纸: if an update of the code alone
        // rewrote them, the comparison below would show it.
        ExecData({u"insert into aa_goodstype (goodstypeid,name,namecode,parentid,levelcode,tablecode) values"
                  " (1,'纸','old',-1,'01','01'),(2,'布','B',-1,'02','B''2')"_s});
        // A code only: name, initials and level code stay.
        QCOMPARE(Update(1, u"纸"_s, u"Z'1"_s, u"纸"_s, u"01"_s), QString());
        QCOMPARE(DataScalar(u"select name||'|'||namecode||'|'||levelcode||'|'||tablecode from aa_goodstype where goodstypeid=1"_s)
                     .toString(),
                 u"纸|old|01|Z'1"_s);
        // Another's code, quotes and all, is taken, in any letter case.
        QCOMPARE(Update(1, u"纸"_s, u"B'2"_s, u"纸"_s, u"Z'1"_s), RecordExistsText);
        QCOMPARE(Update(1, u"纸"_s, u"b'2"_s, u"纸"_s, u"Z'1"_s), RecordExistsText);
        // Its own code in another letter case is no duplicate of itself.
        QCOMPARE(Update(1, u"纸"_s, u"z'1"_s, u"纸"_s, u"Z'1"_s), QString());
        QCOMPARE(DataScalar(u"select tablecode from aa_goodstype where goodstypeid=1"_s).toString(), u"z'1"_s);
        // Puts the code back to Z'1, which the next updates pass as the old code.
        QCOMPARE(Update(1, u"纸"_s, u"Z'1"_s, u"纸"_s, u"z'1"_s), QString());
        // A new name rewrites its initials.
        QCOMPARE(Update(1, u"O'Neil"_s, u"Z'1"_s, u"纸"_s, u"Z'1"_s), QString());
        QCOMPARE(DataScalar(u"select name||'|'||namecode||'|'||levelcode from aa_goodstype where goodstypeid=1"_s)
                     .toString(),
                 u"O'Neil|"_s + PinyinInitials(u"O'Neil"_s) + u"|01"_s);
        // A cleared code is stored as null.
        QCOMPARE(Update(1, u"O'Neil"_s, QString(), u"O'Neil"_s, u"Z'1"_s), QString());
        // isNull tells a null from an empty text, which toString would not. An insert with an
        // empty code differs: it stores the level code instead.
        QVERIFY(DataScalar(u"select tablecode from aa_goodstype where goodstypeid=1"_s).isNull());
    }

    // The refusal must leave both rows in place. Deleting works from the bottom up: once the child
    // is gone, the same call for the parent succeeds.
    void aCategoryWithChildrenStays()
    {
        TestHome home;
        int parent = 0, child = 0;
        QCOMPARE(Add(u"P"_s, {}, -1, &parent), QString());
        QCOMPARE(Add(u"C"_s, {}, parent, &child), QString());
        QCOMPARE(DeleteCategoryNode(Table, Key, parent), CategoryHasChildrenText);
        QCOMPARE(Rows(), 2);
        QCOMPARE(DeleteCategoryNode(Table, Key, child), QString());
        QCOMPARE(DeleteCategoryNode(Table, Key, parent), QString());
        QCOMPARE(Rows(), 0);
    }

    // Each writer has to read the greatest sibling and store the next code as one step. If two
    // could read the same greatest code, they would store the same level code or be refused.
    void simultaneousInsertsTakeDistinctCodes()
    {
        TestHome home;
        int parent = 0;
        QCOMPARE(Add(u"P"_s, {}, -1, &parent), QString());
        constexpr int Writers = 8;
        // The list gets its full size before the threads start, so that each writer only fills its
        // own slot and nothing is appended concurrently.
        QStringList answers(Writers);
        QList<QThread *> threads;
        for (int i = 0; i < Writers; ++i)
            threads << QThread::create([&answers, parent, i] { answers[i] = Add(u"W%1"_s.arg(i), {}, parent); });
        // Starting is kept apart from creating so that the writers begin close together and really
        // compete.
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            // The time limit turns writers that block each other into a failed test instead of one
            // that hangs.
            QVERIFY(t->wait(30000));
            delete t;
        }
        QCOMPARE(answers.count(QString()), Writers);
        QCOMPARE(DataScalar(u"select count(distinct levelcode) from aa_goodstype where parentid=%1"_s.arg(parent)).toInt(),
                 Writers);
        // Eight children under 01 take 0101 to 0108 without a gap. The parent's own 01 can't be
        // the maximum, since a text sorts before a longer one that begins with it.
        QCOMPARE(DataScalar(u"select max(levelcode) from aa_goodstype"_s).toString(), u"0108"_s);
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its generated moc code has to be included
// here, after the class definition.
QTEST_MAIN(TestCategoryNodes)
#include "tst_categorynodes.moc"
