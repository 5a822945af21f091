// Saving a dictionary entry or a department as the item editors do, without a window: the
// insert with its duplicate test per kind, the update of changed columns only, "no" when
// nothing changed, and the copy of the saved row into the opener's memory table.
#include "organisation/Departments.h"
#include "organisation/Dictionaries.h"
#include "organisation/Units.h"
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"

#include "TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Table, key and label are taken from the kind found by its caption, so a test names only the
// Chinese caption and the user's input. The pointer from FindDictionaryKind is used at once, so
// the caption has to be one the lookup knows; the short message kind gives null there and can't be
// built with this helper.
DictionaryEntry Entry(const QString &caption, const QString &name, const QString &code,
                      bool isDefault = false, bool stopped = false)
{
    const DictionaryKind *kind = FindDictionaryKind(caption);
    DictionaryEntry e;
    e.kindCaption = caption;
    e.table = kind->table;
    e.key = kind->key;
    e.label = kind->label;
    e.name = name;
    e.code = code;
    e.isDefault = isDefault;
    e.stopped = stopped;
    return e;
}

// The key field serves as sort order, as paging key and in the filter: for aa_texture, textureid
// and 1 the condition reads "textureid=1". An id that no row has, such as 0 for an insert or 99
// for a deleted record, simply matches nothing.
MemTable LoadRow(const QString &table, const QString &key, int id)
{
    MemTable t;
    LoadPagedData(&t, PagedMode::AllRowsCounted, table, u"*"_s, key + u" asc"_s, false, key, 1,
                  key + u"="_s + QString::number(id));
    return t;
}

// Rows: textures 1 纸, 2 布, 3 kt板; remarks 1 加急 (header), 2 样品 (line); income item 1 加工费.
// Every update of a texture is counted in "upd_log".
void SeedDictionaries()
{
    // The maxkey numbers repeat the highest id seeded in each table (3, 2 and 1), so the rows and
    // the counters belong together. The trigger is a row trigger: an insert does not fire it, and
    // an update statement that matches no row adds nothing to upd_log either.
    ExecData({
        u"insert into aa_texture (textureid,name,namecode,defaultflag,useflag) values"
        " (1,'纸','Z',0,0),(2,'布','B',1,0),(3,'kt板','KTB',0,0)"_s,
        u"insert into aa_remark (remarkid,name,namecode,typeflag) values (1,'加急','JJ',0),(2,'样品','YP',1)"_s,
        u"insert into aa_chargeitem (chargeitemid,name,namecode,typeflag) values (1,'加工费','JGF',0)"_s,
        u"insert into xt_tablekey (tablename,maxkey) values ('aa_texture',3),('aa_remark',2),('aa_chargeitem',1)"_s,
        u"create table upd_log (n integer)"_s,
        u"create trigger aa_texture_upd after update on aa_texture begin insert into upd_log values (1); end"_s,
    });
}

} // namespace

// Every slot that touches the database makes its own TestHome and seeds it before anything else.
// Qt Test calls a data-driven slot afresh for each row of its _data function, so the ids and
// counts a row expects can be worked out from the seed alone.
class TestMasterDataSave : public QObject
{
    Q_OBJECT

private slots:
    // Pins the size and both ends of the kind list, so adding, removing or moving a kind at either
    // end has to be followed here.
    void kindsAndLimits()
    {
        QCOMPARE(DictionaryKinds().size(), 15);
        QCOMPARE(DictionaryKinds().first().caption, u"材料类型"_s);
        QCOMPARE(DictionaryKinds().last().table, u"aa_invoice"_s);
        QCOMPARE(FindDictionaryKind(u"单据说明"_s)->condition, u"typeflag=1"_s);
        // QString compares a null and an empty string as equal, so this accepts either form of "no
        // condition".
        QCOMPARE(FindDictionaryKind(u"收支方式"_s)->condition, QString());
        QVERIFY(!FindDictionaryKind(ShortMessageKind));
        // The captions are plain char literals, hence fromUtf8 before the lookup. The remark kinds
        // and the short messages may hold 255 characters, the ordinary names below only 50.
        for (const char *caption : {"单据备注", "单据说明", "常用短信"})
            QCOMPARE(DictionaryTextLimit(QString::fromUtf8(caption)), 255);
        for (const char *caption : {"材料类型", "收款项目", "发票类别"})
            QCOMPARE(DictionaryTextLimit(QString::fromUtf8(caption)), 50);
        // A kind without a type flag answers -1 and not 0, because 0 is a flag in use: the seed
        // gives it to 加急 and 加工费.
        QCOMPARE(DictionaryTypeFlag(u"常用短信"_s), -1);
        QCOMPARE(DictionaryTypeFlag(u"付款项目"_s), 1);
    }

    // Compares the SQL fragments as text before any save runs, so column order, commas and spacing
    // all count. The builders only return strings; the database is needed here just for the loaded
    // rows that an update is compared with.
    void statements()
    {
        // The insert of a typed kind, quotes escaped.
        const MasterInsert ins = BuildMasterInsert(DictionaryRecord(Entry(u"单据说明"_s, u"It's"_s, u"I'S"_s, true)));
        QCOMPARE(ins.columns, u"name,namecode,typeflag,defaultflag,useflag"_s);
        // Values pair with the columns by position: the first 1 is the type flag of 单据说明, the
        // second 1 is the default mark passed as true, and the 0 is the stopped mark left at
        // false.
        QCOMPARE(ins.values, u"'It''s','I''S',1,1,0"_s);
        // The type flag belongs to the duplicate test because two kinds share one table; without
        // it a name used by the other kind would be refused.
        QCOMPARE(ins.duplicateCondition, u"name='It''s' and typeflag=1"_s);

        // Against a loaded row: only what changed, in column order; the name test only when
        // the name changed.
        TestHome home;
        SeedDictionaries();
        const MemTable loaded = LoadRow(u"aa_texture"_s, u"textureid"_s, 1);
        // Row 1 is loaded as 纸, Z, 0, 0, and each case departs from it. "textureid<0" matches none
        // of the positive keys, so the duplicate query finds nothing when the name is unchanged.
        // Changing Z to z counts as a change. The last case alters name and default mark, and its
        // duplicate test leaves out record 1 itself.
        const struct {
            DictionaryEntry entry;
            bool changed;
            QString setList, duplicate;
        } cases[] = {
            {Entry(u"材料类型"_s, u"纸"_s, u"Z"_s), false, {}, u"textureid<0"_s},
            {Entry(u"材料类型"_s, u"纸"_s, u"Z"_s, false, true), true, u"useflag=1"_s, u"textureid<0"_s},
            {Entry(u"材料类型"_s, u"纸"_s, u"z"_s), true, u"namecode='z'"_s, u"textureid<0"_s},
            {Entry(u"材料类型"_s, u"纸张"_s, u"Z"_s, true), true, u"name='纸张',defaultflag=1"_s, u"name='纸张' and textureid<>1"_s},
        };
        for (const auto &c : cases) {
            const MasterUpdate u = BuildMasterUpdate(DictionaryRecord(c.entry), loaded, 1);
            QCOMPARE(u.changed, c.changed);
            QCOMPARE(u.setList, c.setList);
            QCOMPARE(u.duplicateCondition, c.duplicate);
        }
        // The type flag is never updated.
        const MemTable remark = LoadRow(u"aa_remark"_s, u"remarkid"_s, 1);
        // The code JJ equals the loaded one, so only the name is set. The type flag 0 of 单据备注
        // still goes into the duplicate condition, which is why the seeded 样品 with flag 1 is not a
        // hit.
        const MasterUpdate u = BuildMasterUpdate(DictionaryRecord(Entry(u"单据备注"_s, u"样品"_s, u"JJ"_s)), remark, 1);
        QCOMPARE(u.setList, u"name='样品'"_s);
        QCOMPARE(u.duplicateCondition, u"name='样品' and typeflag=0 and remarkid<>1"_s);
    }

    // Actions 0 and 1 insert and carry record id 0; action 2 updates the given id. An empty answer
    // means saved, "no" means nothing differed, and other texts are refusals. The check query runs
    // in every case, so a refusal must also show that the table stayed as it was.
    void saveDictionaryEntry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("recordId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("check");      // a query on the database afterwards
        QTest::addColumn<QString>("expected");   // its answer as text
        QTest::addColumn<int>("updates");        // updates of textures written

        // The query joins name, code, default mark and stopped mark into one text: PVC, P, 0 and 0
        // give "PVCP00".
        QTest::newRow("insert") << "材料类型" << 1 << 0 << "PVC" << "P" << false << ""
            << "select name||namecode||defaultflag||useflag from aa_texture where name='PVC'" << "PVCP00" << 0;
        QTest::newRow("insert and stay") << "颜色列表" << 0 << 0 << "红" << "H" << true << ""
            << "select name||useflag from aa_color" << "红1" << 0;
        QTest::newRow("duplicate material") << "材料类型" << 1 << 0 << "纸" << "" << false << "材料重复！"
            << "select count(*) from aa_texture" << "3" << 0;
        // The seed holds "kt板". SQLite's = heeds letter case unless another collation is named, so
        // this match can't be taken for granted.
        QTest::newRow("duplicate without letter case") << "材料类型" << 0 << 0 << "KT板" << "" << false
            << "材料重复！" << "select count(*) from aa_texture" << "3" << 0;
        // The refusal wording depends on the kind: 项目 here, 材料 for the textures above.
        QTest::newRow("duplicate item") << "收款项目" << 1 << 0 << "加工费" << "" << false << "项目重复！"
            << "select count(*) from aa_chargeitem" << "1" << 0;
        // The inner select sorts first because group_concat joins the rows in the order it
        // receives them. The seeded receipt item has flag 0 and the saved one gets 1, hence "0,1".
        QTest::newRow("same name, other item kind") << "付款项目" << 1 << 0 << "加工费" << "JGF" << false << ""
            << "select group_concat(typeflag) from (select typeflag from aa_chargeitem where name='加工费' order by typeflag)" << "0,1" << 0;
        QTest::newRow("line remark name as header remark") << "单据备注" << 1 << 0 << "样品" << "YP" << false << ""
            << "select group_concat(typeflag) from (select typeflag from aa_remark where name='样品' order by typeflag)" << "0,1" << 0;
        // An update onto a taken name has its own message, unlike the insert's, and the update
        // count of 0 shows that nothing was written.
        QTest::newRow("rename to a taken name") << "材料类型" << 2 << 1 << "布" << "Z" << false
            << "保存失败！该资料已存在！" << "select name from aa_texture where textureid=1" << "纸" << 0;
        // Record 1 has type flag 0 while the seeded 样品 has 1, so the rename is allowed and both
        // rows then bear the name.
        QTest::newRow("rename to a name of the other type") << "单据备注" << 2 << 1 << "样品" << "JJ" << false << ""
            << "select count(*) from aa_remark where name='样品'" << "2" << 0;
        // The stored values would look the same after a needless update, so it is the count of 0
        // that proves none was sent.
        QTest::newRow("no change") << "材料类型" << 2 << 1 << "纸" << "Z" << false << "no"
            << "select name||namecode||useflag from aa_texture where textureid=1" << "纸Z0" << 0;
        QTest::newRow("only stopped") << "材料类型" << 2 << 1 << "纸" << "Z" << true << ""
            << "select name||namecode||useflag from aa_texture where textureid=1" << "纸Z1" << 1;
        // Id 99 was never seeded, which stands for a record removed while its editor was open. The
        // name 纸板 is free, so the answer can't come from the duplicate test, and the check shows
        // that the update does not turn into an insert.
        QTest::newRow("deleted meanwhile") << "材料类型" << 2 << 99 << "纸板" << "ZB" << false
            << "保存失败！该资料不存在！" << "select count(*) from aa_texture where name='纸板'" << "0" << 0;
        // The name holds three quotes. In the check query each one is doubled, so '' inside the
        // name becomes ''''; a name that escaped its literal would not be found again.
        QTest::newRow("quotes") << "材料类型" << 1 << 0 << "O'Neil'');--" << "O'N" << false << ""
            << "select namecode from aa_texture where name='O''Neil'''');--'" << "O'N" << 0;
        // A name of two blanks is neither refused nor trimmed: the check looks for exactly two.
        QTest::newRow("blanks are a name") << "材料类型" << 1 << 0 << "  " << "" << false << ""
            << "select count(*) from aa_texture where name='  '" << "1" << 0;
    }

    // Loads the record as an editor would, saves through SaveDictionaryRecord, then looks at four
    // things: the answer, the database, the number of texture updates and the in-memory row.
    void saveDictionaryEntry()
    {
        QFETCH(QString, kind);
        QFETCH(int, action);
        QFETCH(int, recordId);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(bool, stopped);
        QFETCH(QString, answer);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QFETCH(int, updates);
        TestHome home;
        SeedDictionaries();

        DictionaryEntry entry = Entry(kind, name, code, false, stopped);
        // An update compares with the row the editor loaded.
        MemTable edit = LoadRow(entry.table, entry.key, recordId);
        QCOMPARE(SaveDictionaryRecord(entry, action, recordId, &edit), answer);
        QCOMPARE(DataScalar(check).toString(), expected);
        // Inserts don't fire the update trigger, so only a row that really updates a texture
        // expects more than 0.
        QCOMPARE(DataScalar(u"select count(*) from upd_log"_s).toInt(), updates);
        // Only a real save has a saved row to inspect; "no" and the refusals are left out here.
        if (answer.isEmpty()) {
            // The saved row is what the editor hands to its host.
            QCOMPARE(edit.recordCount(), 1);
            QCOMPARE(edit.asString(u"name"_s), name);
            // The record id passed for an insert is 0, so a positive key shows that the saved row
            // brought back the one it was given.
            QVERIFY(edit.asInt(entry.key) > 0);
        }
        // Read for every row, refusals included, so an error logged on the way can't hide behind
        // an answer that happens to match.
        QVERIFY(ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())).isEmpty());
    }

    // The steps build on one another: the first insert brings the host to four rows, the later
    // steps must keep that number, and the row saved first is used again at the end for the closed
    // host.
    void copyIntoTheHostByName()
    {
        TestHome home;
        SeedDictionaries();
        MemTable host;
        // The host differs from the table on purpose: "extra" and "label" are computed and absent
        // from a saved row, while namecode is missing from the host. The copy therefore has to
        // match fields by name and skip those without a partner.
        LoadPagedData(&host, PagedMode::AllRowsCounted, u"aa_texture"_s,
                      u"textureid,name,defaultflag,useflag,1 as extra,'x' as label"_s, u"name asc"_s,
                      false, QString(), 1, QString());
        // Puts the cursor on row 0, so that finding it on row 3 later proves the append moved it.
        host.first();

        // An insert is appended; a host column the saved row lacks keeps its own value, and
        // every other field is still copied.
        MemTable edit = LoadRow(u"aa_texture"_s, u"textureid"_s, 0);
        QCOMPARE(SaveDictionaryRecord(Entry(u"材料类型"_s, u"PVC"_s, u"P"_s, true), 1, 0, &edit), QString());
        // The id argument is 0 for an insert; the host gets its key from the saved row, as the
        // comparison with edit's textureid shows.
        QVERIFY(CopySavedRowToHost(edit, host, 1, u"textureid"_s, 0));
        QCOMPARE(host.recordCount(), 4);
        // Rows count from 0, so 3 is the fourth and last row: the new one goes to the end although
        // the host was loaded in name order.
        QCOMPARE(host.currentRow(), 3);
        QCOMPARE(host.asString(u"name"_s), u"PVC"_s);
        QCOMPARE(host.asInt(u"defaultflag"_s), 1);
        QCOMPARE(host.asInt(u"textureid"_s), edit.asInt(u"textureid"_s));
        // The loaded rows have 1 here, but the appended row got no value for it and stays null.
        QVERIFY(host.isNull(u"extra"_s));

        // An update rewrites the row with the saved key wherever the host's cursor is.
        MemTable loaded = LoadRow(u"aa_texture"_s, u"textureid"_s, 2);
        QCOMPARE(SaveDictionaryRecord(Entry(u"材料类型"_s, u"棉布"_s, u"B"_s, true), 2, 2, &loaded), QString());
        // Moves the cursor off the row appended before, so the update has to find its target by
        // key 2.
        host.first();
        QVERIFY(CopySavedRowToHost(loaded, host, 2, u"textureid"_s, 2));
        QCOMPARE(host.recordCount(), 4);
        QCOMPARE(host.valueAt(host.findRow({u"textureid"_s}, {2}), u"name"_s).toString(), u"棉布"_s);
        // The computed label survives the rewrite, because the saved row has no such field.
        QCOMPARE(host.valueAt(host.findRow({u"textureid"_s}, {2}), u"label"_s).toString(), u"x"_s);

        // "no": the loaded row goes back as it was.
        MemTable same = LoadRow(u"aa_texture"_s, u"textureid"_s, 1);
        QCOMPARE(SaveDictionaryRecord(Entry(u"材料类型"_s, u"纸"_s, u"Z"_s), 2, 1, &same), u"no"_s);
        QVERIFY(CopySavedRowToHost(same, host, 2, u"textureid"_s, 1));
        const int row = host.findRow({u"textureid"_s}, {1});
        QCOMPARE(host.valueAt(row, u"name"_s).toString(), u"纸"_s);
        QCOMPARE(host.valueAt(row, u"label"_s).toString(), u"x"_s);

        // A row gone from the host, or nothing saved: nothing copied.
        QVERIFY(!CopySavedRowToHost(same, host, 2, u"textureid"_s, 77));
        // A table that was never opened stands for an editor closed without saving.
        QVERIFY(!CopySavedRowToHost(MemTable(), host, 1, u"textureid"_s, 0));
        QCOMPARE(host.recordCount(), 4);

        // A closed host (its load failed) takes the saved row's fields.
        MemTable closed;
        // With no fields of its own the host takes over the saved row's, including namecode, which
        // the open host above never had.
        QVERIFY(CopySavedRowToHost(edit, closed, 0, u"textureid"_s, 0));
        QCOMPARE(closed.recordCount(), 1);
        QCOMPARE(closed.asString(u"namecode"_s), u"P"_s);
    }

    void saveDepartment_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("recordId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");

        // The text joins name, code, controller, mark, remark and stopped mark: 设计部, SJB, 张三, SJ,
        // 备注 and 0. Code, controller and remark are the fixed values from the test body.
        QTest::newRow("insert") << 1 << 0 << "设计部" << "SJ" << ""
            << "select name||namecode||controller||billmark||remark||useflag from aa_department where name='设计部'"
            << "设计部SJB张三SJ备注0";
        QTest::newRow("duplicate name") << 0 << 0 << "销售部" << "X" << "名称重复！"
            << "select count(*) from aa_department" << "2";
        QTest::newRow("rename to a taken name") << 2 << 1 << "生产部" << "A" << "保存失败！该资料已存在！"
            << "select name from aa_department where departmentid=1" << "销售部";
        // quote() prints '' for empty text and NULL for a missing value, so this row shows that a
        // cleared mark is stored as empty text.
        QTest::newRow("empty mark") << 2 << 1 << "销售部" << "" << ""
            << "select quote(billmark) from aa_department where departmentid=1" << "''";
    }

    void saveDepartment()
    {
        QFETCH(int, action);
        QFETCH(int, recordId);
        QFETCH(QString, name);
        QFETCH(QString, mark);
        QFETCH(QString, answer);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        TestHome home;
        ExecData({u"insert into aa_department (departmentid,name,namecode,controller,billmark,remark,useflag)"
                   " values (1,'销售部','XSB','李四','A','',0),(2,'生产部','SCB','','B','',0)"_s,
                  u"insert into xt_tablekey (tablename,maxkey) values ('aa_department',2)"_s});
        DepartmentEntry e{name, u"SJB"_s, u"张三"_s, mark, u"备注"_s, false};
        // For an update the remaining fields are taken from the stored row; otherwise the fixed
        // test values would count as changes too, and a row would no longer test just its name or
        // mark.
        if (action == 2) {
            // The other boxes as loaded.
            const MemTable row = LoadRow(DepartmentTable, DepartmentKey, recordId);
            e.code = row.asString(u"namecode"_s);
            e.controller = row.asString(u"controller"_s);
            e.remark = row.asString(u"remark"_s);
        }
        MemTable edit = LoadRow(DepartmentTable, DepartmentKey, recordId);
        QCOMPARE(SaveDepartmentRecord(e, action, recordId, &edit), answer);
        QCOMPARE(DataScalar(check).toString(), expected);
    }

    // A rename that changes only the letter case is no duplicate of the row itself; a rename
    // onto another row's name, in another case, still is.
    void caseOnlyRenames_data()
    {
        // "stored" is the name read back from the record: the new spelling after a save, the
        // seeded one after a refusal. Record 3 is kt板 itself, so KT板 is allowed there, while
        // record 4 is pvc and collides with it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("recordId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("dictionary") << "材料类型" << 3 << "KT板" << "" << "KT板";
        QTest::newRow("dictionary onto another") << "材料类型" << 4 << "KT板" << "保存失败！该资料已存在！" << "pvc";
        QTest::newRow("department") << "部门" << 1 << "o'neil部" << "" << "o'neil部";
        QTest::newRow("department onto another") << "部门" << 2 << "o'neil部" << "保存失败！该资料已存在！" << "生产部";
        QTest::newRow("unit") << "单位" << 1 << "M2" << "" << "M2";
        QTest::newRow("unit onto another") << "单位" << 2 << "M2" << "保存失败！该资料已存在！" << "kg";
    }

    void caseOnlyRenames()
    {
        QFETCH(QString, kind);
        QFETCH(int, recordId);
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        TestHome home;
        SeedDictionaries();
        // All three tables are filled for every row, whichever kind it tests. The units are
        // emptied first so that ids 1 and 2 are free and no other unit name can interfere.
        ExecData({u"insert into aa_texture (textureid,name,namecode,defaultflag,useflag) values (4,'pvc','P',0,0)"_s,
                  u"insert into aa_department (departmentid,name,namecode,controller,billmark,remark,useflag)"
                  " values (1,'O''Neil部','ONB','','A','',0),(2,'生产部','SCB','','B','',0)"_s,
                  u"delete from aa_unit"_s,
                  u"insert into aa_unit (unitid,name,namecode,calcformula,remark,defaultflag,useflag)"
                  " values (1,'m2','M','数量*单价','',0,0),(2,'kg','KG','数量*单价','',0,0)"_s});
        QString table, key;
        QString got;
        if (kind == u"部门"_s) {
            table = DepartmentTable;
            key = DepartmentKey;
            MemTable edit = LoadRow(table, key, recordId);
            // Everything but the name comes from the loaded row, which leaves the letter case of
            // the name as the only difference.
            const DepartmentEntry e{name, edit.asString(u"namecode"_s), edit.asString(u"controller"_s),
                                    edit.asString(u"billmark"_s), edit.asString(u"remark"_s), false};
            got = SaveDepartmentRecord(e, 2, recordId, &edit);
        } else if (kind == u"单位"_s) {
            table = UnitTable;
            key = UnitKey;
            MemTable edit = LoadRow(table, key, recordId);
            const UnitEntry e{name, edit.asString(u"namecode"_s), edit.asString(u"calcformula"_s),
                              edit.asString(u"remark"_s), false, false};
            got = SaveUnitRecord(e, 2, recordId, &edit);
        } else {
            const DictionaryEntry e = Entry(kind, name, u"KTB"_s);
            table = e.table;
            key = e.key;
            MemTable edit = LoadRow(table, key, recordId);
            got = SaveDictionaryRecord(e, 2, recordId, &edit);
        }
        QCOMPARE(got, answer);
        // The first arg call fills %1 and %2 with table and key together, the second puts the
        // record id into %3.
        QCOMPARE(DataScalar(u"select name from %1 where %2=%3"_s.arg(table, key).arg(recordId)).toString(), stored);
    }

    // Ties a department's stopped mark to bill numbering: the same call for a number is made
    // before and after the department is stopped.
    void departmentNoChangeAndStoppedMark()
    {
        TestHome home;
        // Fixes the clock in 2024, since the configured code type puts the year into the number.
        Prompts::handlers().now = [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0)); };
        ExecData({u"insert into aa_department (departmentid,name,namecode,controller,billmark,remark,useflag)"
                  " values (1,'销售部','XSB','李四','A','',0)"_s,
                  u"update xt_billconfig set billmark='XS',codetype='年',separator='-',startno='0001',"
                  "dateseparator=0,notype=1,departmentlimit=1 where billconfigid=4"_s});
        CurDepartment = u"销售部"_s;
        // Reads as department mark A, bill mark XS, then the year and the start number, joined by
        // the separator "-".
        QCOMPARE(NewBillCode(4), u"AXS-2024-0001"_s);

        DepartmentEntry e{u"销售部"_s, u"XSB"_s, u"李四"_s, u"A"_s, QString(), false};
        MemTable edit = LoadRow(DepartmentTable, DepartmentKey, 1);
        // The remark is a null string here and empty text in the table; the two count as equal,
        // otherwise the answer would not be "no".
        QCOMPARE(SaveDepartmentRecord(e, 2, 1, &edit), u"no"_s);

        // Stopped: its mark no longer prefixes new numbers.
        e.stopped = true;
        // Uses the same loaded row again, so it also shows that a "no" leaves that row fit for a
        // further save.
        QCOMPARE(SaveDepartmentRecord(e, 2, 1, &edit), QString());
        QCOMPARE(edit.asInt(u"useflag"_s), 1);
        QCOMPARE(NewBillCode(4), u"XS-2024-0001"_s);
        // CurDepartment is a global that this test set, so it is cleared for whatever runs later.
        CurDepartment.clear();
    }
};

// The guiless main starts a QCoreApplication only, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TestMasterDataSave)
#include "tst_masterdatasave.moc"
