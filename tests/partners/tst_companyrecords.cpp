// Customer and supplier records without a screen: the insert's columns, drawn codes and the
// duplicate rules, the update's changed columns, quotes, and the discount read as a number.
#include "partners/Companies.h"
#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"

#include "TestSupport.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Checks how a typed company form becomes SQL text, stored rows and refusal messages. A test fills
// a CompanyInput through named() or everyBox(), then either compares the text from
// BuildCompanyInsert and BuildCompanyUpdate, or saves it and reads the database back. A successful
// save also refills the MemTable passed to it, and that loaded row is what a later update is
// compared with, so an insert has to come before the update that uses its table. Each test body
// makes its own TestHome before it touches the database. The fixed Stamp makes the expected dates
// and times exact.
const SaveStamp Stamp{QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)), u"张三"_s};

// Sets the discount to "1" because a customer save refuses an empty one; the remaining fields keep
// the defaults of CompanyInput. Leaving out the code asks for a drawn one.
CompanyInput named(const QString &name, const QString &code = {})
{
    CompanyInput in;
    in.name = name;
    in.tablecode = code;
    in.disc = u"1"_s;
    return in;
}

// Fills the boxes with values that differ from the defaults, so a column missing from the SQL text
// shows up. The discount, area and price choice are filled for suppliers too, which lets the tests
// prove that they are ignored there.
CompanyInput everyBox()
{
    CompanyInput in = named(u"全称"_s, u"KH9"_s);
    in.namecode = u"QC"_s;
    in.phone = u"138"_s;
    in.linkman = u"李四"_s;
    in.typeId = 4;
    in.wxcode = u"wx"_s;
    in.zip = u"100000"_s;
    in.adr = u"北京"_s;
    in.url = u"a.cn"_s;
    in.email = u"a@a.cn"_s;
    in.qq = u"12345"_s;
    in.area = u"华北"_s;
    in.disc = u"0.9"_s;
    in.usePrice = 7;
    in.remark = u"备"_s;
    in.otherFlag = true;
    in.stopped = true;
    return in;
}

// Both arguments go into the SQL as they stand, so the caller must double the quotes in a code:
// K'1 is passed as K''1.
QVariant column(const QString &column, const QString &code)
{
    return DataScalar(u"select "_s + column + u" from aa_company where tablecode='"_s + code + u"'"_s);
}

// Counts customers and suppliers together, so a refused save of either role must leave the number
// as it was.
int companies()
{
    return DataScalar(u"select count(*) from aa_company"_s).toInt();
}

// A loaded row as the editor holds it.
MemTable loaded(CompanyRole role, int key)
{
    // Key 0 gives a table with its fields but no row.
    MemTable t;
    LoadCompanyRecord(role, &t, key);
    return t;
}

} // namespace

// Makes the type known to Qt for the "input" data column. The macro has to stand outside the
// anonymous namespace.
Q_DECLARE_METATYPE(CompanyInput)

class TestCompanyRecords : public QObject
{
    Q_OBJECT

private slots:
    // The role is stored as an int, 0 for customer and 1 for supplier, and cast back in the test.
    // The column strings also fix the order: filled boxes first, then the flags and stamps, with
    // the code last.
    void insertColumns_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<CompanyInput>("input");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("duplicate");
        QTest::addColumn<bool>("drawn");

        CompanyInput example = named(u"新客户"_s, u"KH9"_s);
        example.namecode = u"XKH"_s;
        QTest::newRow("customer, the example")
            << 0 << example
            << "name,namecode,disc,useprice,providerflag,useflag,customerflag,startdate,updatetime,updateop,tablecode"
            << "tablecode='KH9'" << false;
        QTest::newRow("customer, every box")
            << 0 << everyBox()
            << "name,namecode,phone,linkman,customertypeid,wxcode,zip,adr,url,e_mail,qq,carea_name,disc,"
               "useprice,remark,providerflag,useflag,customerflag,startdate,updatetime,updateop,tablecode"
            << "tablecode='KH9'" << false;
        // With no code typed, the duplicate condition is one that a row with a positive key cannot
        // meet, so the check lets the insert through. Empty boxes drop out of the list, but disc
        // and useprice are still written for a customer.
        QTest::newRow("customer, boxes empty")
            << 0 << named(u"空"_s)
            << "name,disc,useprice,providerflag,useflag,customerflag,startdate,updatetime,updateop,tablecode"
            << "companyid<0" << true;
        // The same input as the customer row above: the type now goes to providertypeid, and disc,
        // useprice and carea_name are left out.
        QTest::newRow("supplier, every box")
            << 1 << everyBox()
            << "name,namecode,phone,linkman,providertypeid,wxcode,zip,adr,url,e_mail,qq,remark,"
               "customerflag,useflag,providerflag,startdate,updatetime,updateop,tablecode"
            << "tablecode='KH9'" << false;
        QTest::newRow("supplier, boxes empty")
            << 1 << named(u"空"_s)
            << "name,customerflag,useflag,providerflag,startdate,updatetime,updateop,tablecode"
            << "companyid<0" << true;
    }

    void insertColumns()
    {
        TestHome home;
        QFETCH(int, role);
        QFETCH(CompanyInput, input);
        QFETCH(QString, columns);
        QFETCH(QString, duplicate);
        QFETCH(bool, drawn);
        const CompanyInsert ins = BuildCompanyInsert(CompanyRole(role), input, Stamp);
        QCOMPARE(ins.columns, columns);
        QCOMPARE(ins.duplicateCondition, duplicate);
        QCOMPARE(ins.drawCode, drawn);
        QVERIFY(ins.valid);
        // One value per column; a drawn code is appended by the insert itself.
        QCOMPARE(ins.values.count(u","_s) + 1 + (drawn ? 1 : 0), columns.count(u","_s) + 1);
    }

    void insertValuesOfTheExample()
    {
        TestHome home;
        CompanyInput in = named(u"O'Neil"_s, u"K'1"_s);
        in.namecode = u"ON"_s;
        // Typed with a trailing zero to show that the number is written, not the text: 0.850
        // becomes 0.85.
        in.disc = u"0.850"_s;
        in.usePrice = 2;
        const SaveStamp quoted{Stamp.now, u"O'Brien"_s};
        QCOMPARE(BuildCompanyInsert(CompanyRole::Customer, in, quoted).values,
                 u"'O''Neil','ON',0.85,2,0,0,1,'2024-03-05','2024-03-05 10:00:00','O''Brien','K''1'"_s);
        QCOMPARE(BuildCompanyInsert(CompanyRole::Customer, in, quoted).duplicateCondition, u"tablecode='K''1'"_s);

        // Both round-trip, and the reload shows the saved row.
        MemTable edit;
        // An empty answer means saved; otherwise the answer is the message for the operator. The
        // second argument is the mode: 0 and 1 insert, 2 updates the row whose key follows.
        QCOMPARE(SaveCustomerRecord(in, 0, 0, &edit, quoted), QString());
        QCOMPARE(edit.recordCount(), 1);
        QCOMPARE(edit.asString(u"name"_s), u"O'Neil"_s);
        QCOMPARE(edit.asString(u"updateop"_s), u"O'Brien"_s);
        QCOMPARE(edit.asString(u"tablecode"_s), u"K'1"_s);
        QVERIFY(edit.hasField(u"by_customertype"_s));
        in.adr = u"It's here"_s;
        QCOMPARE(SaveCustomerRecord(in, 2, edit.asInt(u"companyid"_s), &edit, quoted), QString());
        QCOMPARE(column(u"adr"_s, u"K''1"_s).toString(), u"It's here"_s);
        QCOMPARE(edit.asString(u"adr"_s), u"It's here"_s);
    }

    // Customers and suppliers are numbered apart: after KH0001 and KH0002 the first supplier still
    // gets WX0001.
    void drawnCodes()
    {
        TestHome home;
        MemTable edit;
        QCOMPARE(SaveCustomerRecord(named(u"甲"_s), 0, 0, &edit, Stamp), QString());
        QCOMPARE(edit.asString(u"tablecode"_s), u"KH0001"_s);
        QCOMPARE(SaveCustomerRecord(named(u"乙"_s), 1, 0, &edit, Stamp), QString());
        QCOMPARE(edit.asString(u"tablecode"_s), u"KH0002"_s);
        QCOMPARE(SaveProviderRecord(named(u"丙"_s), 0, 0, &edit, Stamp), QString());
        QCOMPARE(edit.asString(u"tablecode"_s), u"WX0001"_s);
        QVERIFY(edit.hasField(u"by_providertype"_s));

        // A stored row with an empty code blocks nothing.
        ExecData({u"insert into aa_company(companyid,tablecode,name,customerflag) values(50,'','旧',1)"_s});
        // The row with key 50 and no code neither counts as a duplicate nor moves the numbering,
        // so the next customer code is KH0003.
        QCOMPARE(SaveCustomerRecord(named(u"丁"_s), 0, 0, &edit, Stamp), QString());
        QCOMPARE(edit.asString(u"tablecode"_s), u"KH0003"_s);
        QCOMPARE(edit.asString(u"startdate"_s), u"2024-03-05"_s);
        QCOMPARE(edit.asString(u"updatetime"_s), u"2024-03-05 10:00:00"_s);
    }

    void drawnCodeAlreadyHeld()
    {
        TestHome home;
        // Rule 2 numbers over the customers only: a supplier holding KH0001 is not counted,
        // so the drawn number is taken.
        ExecData({u"insert into aa_company(companyid,tablecode,name,providerflag) values(1,'KH0001','外',1)"_s,
                  u"insert into xt_tablekey(tablename,maxkey) values('aa_company',1)"_s});
        MemTable edit;
        QCOMPARE(SaveCustomerRecord(named(u"甲"_s), 0, 0, &edit, Stamp), u"客户编号重复！"_s);
        QCOMPARE(companies(), 1);
        // The refused insert must not use up a key, so the counter is still 1.
        QCOMPARE(DataScalar(u"select maxkey from xt_tablekey where tablename='aa_company'"_s).toInt(), 1);
        // A customer code held by a supplier is refused as typed, too.
        QCOMPARE(SaveCustomerRecord(named(u"乙"_s, u"kh0001"_s), 0, 0, &edit, Stamp), u"客户编号重复！"_s);
        // The duplicate check covers both roles and ignores case, as kh0001 against KH0001 shows;
        // only the message depends on the role.
        QCOMPARE(SaveProviderRecord(named(u"丙"_s, u"KH0001"_s), 0, 0, &edit, Stamp), u"外协编号重复！"_s);
        QCOMPARE(companies(), 1);
    }

    void supplierRowsKeepTheCustomerDefaults()
    {
        TestHome home;
        CompanyInput in = everyBox();
        // otherFlag stands for the opposite role. Cleared here, it lets customerflag be expected
        // as 0.
        in.otherFlag = false;
        MemTable edit;
        QCOMPARE(SaveProviderRecord(in, 0, 0, &edit, Stamp), QString());
        QCOMPARE(column(u"disc"_s, u"KH9"_s).toDouble(), 1.0);
        QCOMPARE(column(u"useprice"_s, u"KH9"_s).toInt(), 0);
        QCOMPARE(column(u"carea_name"_s, u"KH9"_s).toString(), QString());
        QCOMPARE(column(u"providerflag"_s, u"KH9"_s).toInt(), 1);
        QCOMPARE(column(u"customerflag"_s, u"KH9"_s).toInt(), 0);
        QCOMPARE(column(u"providertypeid"_s, u"KH9"_s).toInt(), 4);
        QCOMPARE(column(u"customertypeid"_s, u"KH9"_s).toInt(), 0);
        // Nor does an update of the supplier touch them.
        in.disc = u"abc"_s;
        in.area = u"别处"_s;
        in.usePrice = 3;
        // "abc" would refuse a customer, but a supplier's discount is not read, so the update
        // stays valid and sets only the stamps.
        const CompanyUpdate u = BuildCompanyUpdate(CompanyRole::Supplier, in, edit, Stamp);
        QCOMPARE(u.setList, u"updatetime='2024-03-05 10:00:00',updateop='张三'"_s);
        QVERIFY(u.valid);
    }

    void updateSetLists()
    {
        TestHome home;
        MemTable edit;
        QCOMPARE(SaveCustomerRecord(everyBox(), 0, 0, &edit, Stamp), QString());
        const int key = edit.asInt(u"companyid"_s);
        const SaveStamp later{QDateTime(QDate(2024, 4, 1), QTime(9, 30, 15)), u"王五"_s};
        const QString stamps = u"updatetime='2024-04-01 09:30:15',updateop='王五'"_s;

        // Unchanged: the time and the operator only, and no code test.
        CompanyUpdate u = BuildCompanyUpdate(CompanyRole::Customer, everyBox(), edit, later);
        QCOMPARE(u.setList, stamps);
        // The code is unchanged, and testing it would find the row itself and refuse the save.
        QCOMPARE(u.duplicateCondition, u"companyid<0"_s);
        QCOMPARE(SaveCustomerRecord(everyBox(), 2, key, &edit, later), QString());
        QCOMPARE(column(u"updateop"_s, u"KH9"_s).toString(), u"王五"_s);
        QCOMPARE(column(u"startdate"_s, u"KH9"_s).toString(), u"2024-03-05"_s);

        // Every box changed, in column order; emptied boxes are written as ''.
        CompanyInput in;
        in.name = u"新"_s;
        in.tablecode = u"KH8"_s;
        in.disc = u"0.90"_s;   // the same number
        in.usePrice = 7;
        in.otherFlag = false;
        u = BuildCompanyUpdate(CompanyRole::Customer, in, edit, later);
        // disc and useprice are absent because 0.90 equals the stored 0.9 and the price choice is
        // still 7. useflag=0 appears because everyBox() had stored the company as stopped.
        QCOMPARE(u.setList,
                 u"name='新',namecode='',tablecode='KH8',phone='',linkman='',customertypeid=0,wxcode='',"
                 "zip='',adr='',url='',e_mail='',qq='',carea_name='',remark='',providerflag=0,useflag=0,"_s
                     + stamps);
        QCOMPARE(u.duplicateCondition, u"tablecode='KH8'"_s);
        QCOMPARE(SaveCustomerRecord(in, 2, key, &edit, later), QString());
        QCOMPARE(column(u"phone"_s, u"KH8"_s), QVariant(QString()));
        QCOMPARE(column(u"customertypeid"_s, u"KH8"_s).toInt(), 0);
        QCOMPARE(edit.asString(u"tablecode"_s), u"KH8"_s);

        // A code another row holds; a row gone meanwhile.
        ExecData({u"insert into aa_company(companyid,tablecode,name,providerflag) values(90,'WX7','外',1)"_s});
        in.tablecode = u"wx7"_s;
        QCOMPARE(SaveCustomerRecord(in, 2, key, &edit, later), u"保存失败！该资料已存在！"_s);
        // Finding the row under KH8 proves that the refused code wx7 was not written.
        QCOMPARE(column(u"name"_s, u"KH8"_s).toString(), u"新"_s);
        in.tablecode = u"KH8"_s;
        // The code is back to KH8 first, so the duplicate refusal cannot hide the one for a key
        // that no row has.
        QCOMPARE(SaveCustomerRecord(in, 2, 777, &edit, later), u"保存失败！该资料不存在！"_s);
    }

    // An empty answer means the save passes; the stored number is compared only then.
    void discountIsANumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("stored");
        QTest::newRow("0.85") << "0.85" << "" << 0.85;
        QTest::newRow("blanks around") << " 0.5 " << "" << 0.5;
        QTest::newRow("letters") << "abc" << "保存失败！" << 0.0;
        QTest::newRow("empty") << "" << "保存失败！" << 0.0;
        QTest::newRow("decimal comma") << "0,85" << "保存失败！" << 0.0;
        // Pasted into an update unread, this text would set a second column.
        QTest::newRow("an SQL tail") << "1,name='x'" << "保存失败！" << 0.0;
        // Qt's number parser accepts "inf", so reading the text as a number is not enough to
        // refuse it.
        QTest::newRow("infinite") << "inf" << "保存失败！" << 0.0;
    }

    void discountIsANumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(double, stored);
        TestHome home;
        // The operator's locale writes a decimal comma; the box is read with ".".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        CompanyInput in = named(u"甲"_s, u"KH1"_s);
        in.disc = typed;
        MemTable edit;
        QCOMPARE(SaveCustomerRecord(in, 0, 0, &edit, Stamp), answer);
        // A refused discount must leave no row behind.
        QCOMPARE(companies(), answer.isEmpty() ? 1 : 0);
        if (answer.isEmpty()) {
            QCOMPARE(column(u"disc"_s, u"KH1"_s).toDouble(), stored);
        } else {
            // An update with the same discount changes nothing.
            in.disc = u"1"_s;
            QCOMPARE(SaveCustomerRecord(in, 0, 0, &edit, Stamp), QString());
            in.disc = typed;
            // The name changes along with the bad discount, so a partly written update would show
            // in the name.
            in.name = u"改"_s;
            QCOMPARE(SaveCustomerRecord(in, 2, edit.asInt(u"companyid"_s), &edit, Stamp), answer);
            QCOMPARE(column(u"name"_s, u"KH1"_s).toString(), u"甲"_s);
            QCOMPARE(column(u"disc"_s, u"KH1"_s).toDouble(), 1.0);
        }
        // The default locale holds for the whole process, so it is set to C for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    // Customer type 2 and supplier type 1 belong to the same company, and key 1 exists in both
    // type tables under different names, so a join to the wrong table gives a wrong name.
    void loadsOfTheRole()
    {
        TestHome home;
        ExecData({u"insert into aa_customertype(customertypeid,name,parentid,levelcode,tablecode) values"
                  " (1,'乙类',-1,'02','02'),(2,'甲类',-1,'01','01')"_s,
                  u"insert into aa_providertype(providertypeid,name,parentid,levelcode,tablecode) values"
                  " (1,'印刷',-1,'01','01')"_s,
                  u"insert into aa_company(companyid,tablecode,name,customertypeid,providertypeid,customerflag)"
                  " values(3,'KH3','甲',2,1,1)"_s});
        MemTable types;
        LoadCustomerTypes(&types);
        QCOMPARE(types.recordCount(), 2);
        QCOMPARE(types.valueAt(0, u"name"_s).toString(), u"甲类"_s);   // by code
        LoadProviderTypes(&types);
        QCOMPARE(types.recordCount(), 1);
        QCOMPARE(loaded(CompanyRole::Customer, 3).asString(u"by_customertype"_s), u"甲类"_s);
        // The row is flagged as a customer only, yet it loads as a supplier: the load goes by key,
        // not by role flag.
        QCOMPARE(loaded(CompanyRole::Supplier, 3).asString(u"by_providertype"_s), u"印刷"_s);
        const MemTable none = loaded(CompanyRole::Customer, 0);
        QCOMPARE(none.recordCount(), 0);
        // The fields must exist even without a row, joined type name included.
        QVERIFY(none.hasField(u"t_balance"_s) && none.hasField(u"by_customertype"_s));
    }
};

QTEST_MAIN(TestCompanyRecords)
#include "tst_companyrecords.moc"
