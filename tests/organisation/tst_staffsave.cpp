// What the staff editor sends and what its save writes: the request as a function of the
// loaded row and the boxes, then whole saves through the executor with their rights, the
// login of a member saved here, and an operator who may not grant rights.
#include "organisation/MasterDataSave.h"
#include "organisation/RightsGridModel.h"
#include "organisation/Staff.h"
#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/SaveExecutor.h"
#include "shared/SaveRequest.h"
#include "shell/Clt_LoginUser.h"

#include "TestSupport.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The operator's name carries an apostrophe on purpose, so each expected text built from this
// stamp also shows the doubling of quotes: 王'管 has to arrive as '王''管'.
const StaffSaveStamp Stamp{u"2026-12-12 10:00:00"_s, u"2026-12-12"_s, u"王'管"_s};
// The two columns that close an update's set list. When no box differs from the loaded row they
// are the whole of it.
const QString StampTail = u"updatetime='2026-12-12 10:00:00',updateop='王''管'"_s;

// Member 5 with a birth date, a department and two rights; member 6 an administrator.
void addStaff()
{
    // The aa_staff key counter is updated to 6, the highest id inserted here, so the next member
    // saved gets 7. The counter for rights is set to 13 for the same reason: a lower value would
    // hand out detail ids that are already taken.
    ExecData({u"insert into aa_staff(staffid,tablecode,name,namecode,phone,birthday,sex,department_name,"
              "loginflag,sk_flag,gly_flag,updatetime,updateop) values"
              "(5,'YG005','甲','J','139','1990-01-02','男','销售部',1,1,0,'2026-01-01 08:00:00','admin'),"
              "(6,'YG006','乙','Y','','','','',1,0,1,null,'')"_s,
              u"insert into xt_authoritydetail(authoritydetailid,staffid,tablecode) values"
              "(11,5,'0100102'),(12,5,'0100403'),(13,6,'0100902')"_s,
              u"insert into xt_tablekey(tablename,maxkey) values('xt_authoritydetail',13)"_s,
              u"update xt_tablekey set maxkey=6 where tablename='aa_staff'"_s});
}

// Id 0 gives the table for a new entry, and an id that is not stored, such as 99, must load
// without failing too. qFatal stands in for QVERIFY, which returns without a value and so does not
// compile in a function that returns a table.
MemTable loadedRow(int staffId)
{
    MemTable t;
    if (!LoadStaffRow(&t, staffId))
        qFatal("staff row not loaded");
    return t;
}

// The entry as the editor fills it from the loaded row.
StaffEntry entryOf(const MemTable &t)
{
    // Columns not copied here, such as sjy_flag, ywy_flag, leavedate and qq, keep the defaults of
    // StaffEntry. loginflag and sk_flag must be copied because a fresh entry has both on, while
    // member 6 is stored with sk_flag 0.
    StaffEntry e;
    e.name = t.asString(u"name"_s);
    e.namecode = t.asString(u"namecode"_s);
    e.tablecode = t.asString(u"tablecode"_s);
    e.phone = t.asString(u"phone"_s);
    e.birthday = t.asDate(u"birthday"_s);
    e.sex = t.asString(u"sex"_s);
    e.department = t.asString(u"department_name"_s);
    e.entrydate = t.asDate(u"entrydate"_s);
    e.remark = t.asString(u"remark"_s);
    e.useflag = t.asBool(u"useflag"_s);
    e.loginflag = t.asBool(u"loginflag"_s);
    e.sk_flag = t.asBool(u"sk_flag"_s);
    e.gly_flag = t.asBool(u"gly_flag"_s);
    return e;
}

// A rights grid loaded for the member with the given cells (module, operation) toggled.
void tick(TRightsGridModel &model, int staffId, const QList<QPoint> &cells)
{
    // A failing QVERIFY in this helper leaves only the helper. The test is marked as failed, but
    // the calling slot runs on.
    StaffRightsRows rows;
    QVERIFY(LoadStaffRights(staffId, &rows));
    model.ShowStaffRights(std::move(rows));
    for (const QPoint &c : cells) {
        // The grid takes the column first, so the point is passed reversed: {4, 3} selects column
        // 3 of row 4, which is the right 0100403. The mouse press then toggles the selected cell,
        // so a right already held is taken away.
        model.StringGrid1SelectCell(c.y(), c.x());
        QVERIFY(model.StringGrid1MouseDown());
    }
}

QStringList codesOf(int staffId)
{
    // The rights come as one text joined by hyphens. Skipping empty parts makes a member without
    // rights an empty list instead of a list with one empty code.
    return LoadOperatorRights(staffId).split(u'-', Qt::SkipEmptyParts);
}

int count(const QString &sql)
{
    return DataScalar(sql).toInt();
}

} // namespace

// Qt Test runs the private slots one by one. Those that touch the database build their own
// TestHome and fixture, so no test relies on rows left by another.
class TestStaffSave : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test, failed ones included. Role, rights and operator name are
    // globals that outlive the TestHome, and an administrator role left behind would change what
    // the next test may do.
    void cleanup()
    {
        CurRole.clear();
        CurRights.clear();
        CurOperatorName.clear();
    }

    void theUpdateSendsChangedValuesOnly()
    {
        TestHome home;
        addStaff();
        const MemTable loaded = loadedRow(5);
        // One change to a freshly filled entry, with the set list and the duplicate condition it
        // must produce.
        struct Case {
            const char *name;
            std::function<void(StaffEntry &)> change;
            bool mayGrant;
            QString content;
            QString check;
        };
        // Stored ids are positive, so this condition matches no row. It takes the place of the
        // duplicate test whenever the code is left as it was.
        const QString noTest = u"staffid<0"_s;
        // The order of the result follows the columns, not the edits: ywy_flag is set before
        // loginflag, yet loginflag=0 comes first. A code counts as changed on letter case alone,
        // so YG005 to yg005 is sent and tested. The part staffid<>5 keeps the member from
        // colliding with its own row, since the test ignores case.
        const QList<Case> cases = {
            {"nothing changed", [](StaffEntry &) {}, true, StampTail, noTest},
            {"quote doubled", [](StaffEntry &e) { e.name = u"O'Neil"_s; }, true,
             u"name='O''Neil',"_s + StampTail, noTest},
            {"date cleared", [](StaffEntry &e) { e.birthday = {}; }, true,
             u"birthday=null,"_s + StampTail, noTest},
            {"date set", [](StaffEntry &e) { e.entrydate = QDate(2020, 3, 4); }, true,
             u"entrydate='2020-03-04',"_s + StampTail, noTest},
            {"flags in order", [](StaffEntry &e) { e.ywy_flag = true; e.loginflag = false; }, true,
             u"loginflag=0,ywy_flag=1,"_s + StampTail, noTest},
            {"in column order", [](StaffEntry &e) { e.remark = u"a'b"_s; e.department = u"财务部"_s; e.phone.clear(); },
             true, u"phone='',department_name='财务部',remark='a''b',"_s + StampTail, noTest},
            {"code changed", [](StaffEntry &e) { e.tablecode = u"Y'7"_s; }, true,
             u"tablecode='Y''7',"_s + StampTail, u"tablecode='Y''7' and staffid<>5"_s},
            {"code's letter case", [](StaffEntry &e) { e.tablecode = u"yg005"_s; }, true,
             u"tablecode='yg005',"_s + StampTail, u"tablecode='yg005' and staffid<>5"_s},
            {"administrator granted", [](StaffEntry &e) { e.gly_flag = true; }, true,
             u"gly_flag=1,"_s + StampTail, noTest},
            {"administrator not grantable", [](StaffEntry &e) { e.gly_flag = true; }, false,
             StampTail, noTest},
        };
        for (const Case &c : cases) {
            // Each case starts again from the loaded row, so one case's change does not leak into
            // the next.
            StaffEntry e = entryOf(loaded);
            c.change(e);
            const SaveMaster m = BuildStaffSaveMaster(e, loaded, SaveActionKind::UpdateAndClose, 5,
                                                      c.mayGrant, Stamp);
            QVERIFY2(m.content == c.content, qPrintable(QString::fromLatin1(c.name) + u": "_s + m.content));
            QVERIFY2(m.checkCondition == c.check, c.name);
            QCOMPARE(m.updateFlag, SaveUpdate::Update);
            // An update carries its columns inside the content as name=value pairs, which leaves
            // the separate column list empty.
            QCOMPARE(m.fields, QString());
            QCOMPARE(m.key, 5);
        }
    }

    void theInsertListsFilledBoxesWithoutTheCode()
    {
        // A new member has no loaded row to compare with, so an empty table is passed.
        const MemTable none;
        StaffEntry e;
        e.name = u"小'王"_s;
        SaveMaster m = BuildStaffSaveMaster(e, none, SaveActionKind::AddAndStay, 0, true, Stamp);
        QCOMPARE(m.modalFlag, SaveModal::Record);
        QCOMPARE(m.billFlag, SaveBillFlag::Staff);
        QCOMPARE(m.updateFlag, SaveUpdate::Insert);
        QCOMPARE(m.table, u"aa_staff"_s);
        QCOMPARE(m.keyColumn, u"staffid"_s);
        QCOMPARE(m.rule, 3);
        QCOMPARE(m.key, 0);
        // Columns and values must run in parallel: eleven names here, eleven values below. Empty
        // text boxes and dates are left out, but the seven flags are listed even when 0, and
        // startdate takes the day from the stamp.
        QCOMPARE(m.fields, u"name,useflag,loginflag,sjy_flag,sk_flag,fk_flag,ywy_flag,gly_flag,"
                           "startdate,updatetime,updateop"_s);
        QCOMPARE(m.content, u"'小''王',0,1,0,1,0,0,0,'2026-12-12','2026-12-12 10:00:00','王''管'"_s);
        QCOMPARE(m.billCode, QString());
        QCOMPARE(m.checkCondition, u"staffid<0"_s);

        // With more boxes filled the list grows to sixteen columns, still in column order. The
        // typed code is not among them; it travels in billCode.
        e.tablecode = u"A'1"_s;
        e.birthday = QDate(1991, 2, 3);
        e.department = u"设计部"_s;
        e.leavedate = QDate(2025, 12, 31);
        e.qq = u"123"_s;
        e.remark = u"备'注"_s;
        e.gly_flag = true;
        e.useflag = true;
        m = BuildStaffSaveMaster(e, none, SaveActionKind::AddAndClose, 0, true, Stamp);
        QCOMPARE(m.fields, u"name,birthday,department_name,leavedate,qq,remark,useflag,loginflag,"
                           "sjy_flag,sk_flag,fk_flag,ywy_flag,gly_flag,startdate,updatetime,updateop"_s);
        QCOMPARE(m.content, u"'小''王','1991-02-03','设计部','2025-12-31','123','备''注',1,1,0,1,0,0,1,"
                            "'2026-12-12','2026-12-12 10:00:00','王''管'"_s);
        // The number goes as typed (the executor quotes it); the test escapes it.
        QCOMPARE(m.billCode, u"A'1"_s);
        // Unlike the update's condition, this one excludes no id, because a new member has no row
        // of its own yet.
        QCOMPARE(m.checkCondition, u"tablecode='A''1'"_s);

        // Without the right to grant rights no administrator is made.
        m = BuildStaffSaveMaster(e, none, SaveActionKind::AddAndClose, 0, false, Stamp);
        // Of the seven flags only the last, gly_flag, falls from 1 to 0. The others go through as
        // ticked.
        QVERIFY(m.content.contains(u",1,1,0,1,0,0,0,'2026-12-12'"_s));
    }

    void aNewMemberGetsANumberAndItsRights()
    {
        TestHome home;
        addStaff();
        CurRole = AdminRoleText;
        CurOperatorName = u"admin"_s;
        // A stored member without a code does not stop a code-less insert.
        ExecData({u"update aa_staff set tablecode='' where staffid=6"_s});
        // Asked for before the save and compared with the stored code afterwards, so asking must
        // not use the number up.
        const QString number = NewBillCode(StaffCodeRule);
        QVERIFY(!number.isEmpty());

        TRightsGridModel rights;
        tick(rights, 0, {{4, 3}, {9, 2}});
        StaffEntry e;
        e.name = u"新人"_s;
        // A code of blanks counts as no code, and the save then assigns the next number.
        e.tablecode = u"  "_s;
        MemTable edit = loadedRow(0);
        int key = 0;
        QCOMPARE(SaveStaffRecord(e, SaveActionKind::AddAndClose, 0, &rights, true, &edit, &key), QString());
        // The counter stood at 6, so the new id is 7. The edit table must hold the row as stored,
        // including the number given during the save.
        QCOMPARE(key, 7);
        QCOMPARE(edit.asInt(u"staffid"_s), 7);
        QCOMPARE(edit.asString(u"tablecode"_s), number);
        QCOMPARE(edit.asString(u"updateop"_s), u"admin"_s);
        QVERIFY(edit.isNull(u"loginpwd"_s));
        QCOMPARE(codesOf(7), (QStringList{u"0100403"_s, u"0100902"_s}));

        // The member logs in and holds exactly those codes.
        LoginState state;
        QCOMPARE(PerformLogin(LoginMode::ChangeOperator, u"新人"_s, u"x"_s, false, &state), QString());
        QCOMPARE(state.staffId, 7);
        QCOMPARE(state.role, OtherRoleText);
        QCOMPARE(state.rights, u"0100403-0100902"_s);
    }

    void aTakenCodeWritesNothing()
    {
        TestHome home;
        addStaff();
        CurRole = AdminRoleText;
        // The ticked right is there so that a refused save which still wrote rights would show in
        // the second count.
        TRightsGridModel rights;
        tick(rights, 0, {{4, 3}});
        StaffEntry e;
        e.name = u"重号"_s;
        e.tablecode = u"yg005"_s;   // codes compare without letter case
        MemTable edit = loadedRow(0);
        QCOMPARE(SaveStaffRecord(e, SaveActionKind::AddAndStay, 0, &rights, true, &edit), StaffCodeTakenText);
        // Three is the two members of the fixture and the one that TestHome already holds.
        QCOMPARE(count(u"select count(*) from aa_staff"_s), 3);
        QCOMPARE(count(u"select count(*) from xt_authoritydetail"_s), 3);
    }

    void editsOfStoredMembers()
    {
        TestHome home;
        addStaff();
        CurRole = AdminRoleText;
        CurOperatorName = u"admin"_s;
        // Two members share a code from before: an edit that keeps it runs no duplicate test.
        ExecData({u"update aa_staff set tablecode='YG005' where staffid=6"_s});
        {
            MemTable edit = loadedRow(5);
            TRightsGridModel rights;
            tick(rights, 5, {{1, 2}, {4, 4}});   // clear 0100102, grant 0100404
            QCOMPARE(SaveStaffRecord(entryOf(edit), SaveActionKind::UpdateAndClose, 5, &rights, true, &edit),
                     QString());
            QCOMPARE(codesOf(5), (QStringList{u"0100403"_s, u"0100404"_s}));
            // Nothing changed in the boxes, yet the time and operator are written.
            QCOMPARE(edit.asString(u"updateop"_s), u"admin"_s);
            QVERIFY(edit.asString(u"updatetime"_s) != u"2026-01-01 08:00:00"_s);
            QCOMPARE(edit.asString(u"birthday"_s), u"1990-01-02"_s);
        }
        {
            // Deleted meanwhile: refused, and no right is written.
            MemTable edit = loadedRow(6);
            TRightsGridModel rights;
            tick(rights, 6, {{5, 2}});
            // Only the member's row goes; its right 0100902 stays behind. A save that wrote rights
            // despite the refusal would replace that list with one that also holds 0100502.
            ExecData({u"delete from aa_staff where staffid=6"_s});
            QCOMPARE(SaveStaffRecord(entryOf(edit), SaveActionKind::UpdateAndClose, 6, &rights, true, &edit),
                     RecordMissingText);
            QCOMPARE(codesOf(6), QStringList{u"0100902"_s});
        }
        {
            // The member never loaded: nothing is sent.
            MemTable edit = loadedRow(99);
            StaffEntry e;
            e.name = u"无"_s;
            e.tablecode = u"X"_s;
            QCOMPARE(SaveStaffRecord(e, SaveActionKind::UpdateAndClose, 99, nullptr, true, &edit),
                     RecordMissingText);
        }
    }

    void anOperatorWhoMayNotGrantRights()
    {
        TestHome home;
        addStaff();
        CurRole = OtherRoleText;
        CurRights = u"0100403-0100404"_s;
        // A copy of the administrator, saved as a new member with the grid as loaded.
        MemTable edit = loadedRow(6);
        TRightsGridModel rights;
        // The toggled cell differs from the stored rights, so a grid written without the right to
        // grant would show up in both saves below.
        tick(rights, 6, {{7, 7}});
        StaffEntry copy = entryOf(edit);
        copy.name = u"复制"_s;
        copy.tablecode.clear();
        QCOMPARE(SaveStaffRecord(copy, SaveActionKind::AddAndStay, 6, &rights, false, &edit), QString());
        QCOMPARE(DataScalar(u"select gly_flag from aa_staff where name='复制'"_s).toInt(), 0);
        QCOMPARE(count(u"select count(*) from xt_authoritydetail a join aa_staff s on s.staffid=a.staffid"
                       " where s.name='复制'"_s), 0);

        // An update of the administrator keeps the flag and the rights as stored.
        edit.assign(loadedRow(6));
        // The add before this left the new member in the edit table. It has to be loaded again
        // with member 6, because an update is worked out against the loaded row.
        StaffEntry admin = entryOf(edit);
        admin.gly_flag = false;
        admin.phone = u"188"_s;
        QCOMPARE(SaveStaffRecord(admin, SaveActionKind::UpdateAndClose, 6, &rights, false, &edit), QString());
        // The flag and the phone joined in one text: 1 followed by 188. It proves at once that
        // clearing gly_flag was ignored and that the phone was written.
        QCOMPARE(DataScalar(u"select gly_flag||phone from aa_staff where staffid=6"_s).toString(), u"1188"_s);
        QCOMPARE(codesOf(6), QStringList{u"0100902"_s});
    }
};

QTEST_MAIN(TestStaffSave)
#include "tst_staffsave.moc"
