// The data work of the post-login load: settings, company name, default values, and the
// texts of the caption and the status bar.
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shell/MainLoad.h"
#include "platform/Prompts.h"

#include "TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Only changes rows that exist, so a key that is not in the table stays missing. Both texts go
// into one arg() call, which keeps a percent sign in a value from being read as a placeholder for
// the other.
void SetSetting(const QString &key, const QString &value)
{
    ExecData({u"update xt_accountset set cfgvalues='%1' where cfgkey='%2'"_s.arg(value, key)});
}

// Lets one data table check fields of different types. A misspelt field name gives an invalid
// QVariant, which equals none of the expected values, so the row fails.
QVariant Field(const SystemSettings &s, const QString &name)
{
    if (name == u"pageSize") return s.pageSize;
    if (name == u"softName") return s.softName;
    if (name == u"allowNegativeAmount") return s.allowNegativeAmount;
    if (name == u"amountUnit") return s.amountUnit;
    if (name == u"amountDecimals") return s.amountDecimals;
    if (name == u"printSelectedTogether") return s.printSelectedTogether;
    if (name == u"upperCaseNames") return s.upperCaseNames;
    if (name == u"allowEditBillCode") return s.allowEditBillCode;
    if (name == u"allowEditBillDate") return s.allowEditBillDate;
    if (name == u"taxRate") return s.taxRate;
    if (name == u"areaDecimals") return s.areaDecimals;
    return {};
}

// Counts the records in the log of the day that Prompts reports. The tests compare absolute
// numbers, so each one that calls this makes its own TestHome first.
int LogRecords()
{
    return int(ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())).size());
}

// Start-up values before any load: what a key without a usable row keeps.
SystemSettings StartValues()
{
    // The decimals and the tax rate differ from the fallbacks 2 and 0 expected for bad values, so
    // a test can see whether a field was kept or replaced.
    SystemSettings s;
    s.pageSize = 30;
    s.amountDecimals = 4;
    s.areaDecimals = 5;
    s.taxRate = 0.5;
    s.allowNegativeAmount = true;
    return s;
}

} // namespace

class TestMainLoad : public QObject
{
    Q_OBJECT

private slots:
    // Bad values are treated in two ways: page size and negative amounts keep what they had, while
    // the decimals and the tax rate drop to a fixed number. Either way one log record is expected,
    // which the refused column states.
    void settingValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("refused");

        QTest::newRow("page size") << "pagesize" << "50" << "pageSize" << QVariant(50) << false;
        // Blanks around a number are ignored, whereas the softname row below keeps them as part of
        // the text.
        QTest::newRow("page size with blanks") << "pagesize" << " 40 " << "pageSize" << QVariant(40) << false;
        QTest::newRow("page size not a number") << "pagesize" << "abc" << "pageSize" << QVariant(30) << true;
        QTest::newRow("page size 0") << "pagesize" << "0" << "pageSize" << QVariant(30) << true;
        QTest::newRow("page size negative") << "pagesize" << "-5" << "pageSize" << QVariant(30) << true;
        QTest::newRow("soft name keeps blanks") << "softname" << " 我的店 " << "softName" << QVariant(u" 我的店 "_s) << false;
        QTest::newRow("negative amounts on") << "amtminus" << "1" << "allowNegativeAmount" << QVariant(true) << false;
        QTest::newRow("negative amounts off") << "amtminus" << "0" << "allowNegativeAmount" << QVariant(false) << false;
        QTest::newRow("negative amounts bad keeps") << "amtminus" << "yes" << "allowNegativeAmount" << QVariant(true) << true;
        QTest::newRow("amount unit") << "amtunit" << "$" << "amountUnit" << QVariant(u"$"_s) << false;
        QTest::newRow("amount decimals") << "amtpoint" << "3" << "amountDecimals" << QVariant(3) << false;
        QTest::newRow("amount decimals bad gives 2") << "amtpoint" << "x" << "amountDecimals" << QVariant(2) << true;
        QTest::newRow("print together") << "printfixed" << "2" << "printSelectedTogether" << QVariant(true) << false;
        QTest::newRow("upper-case names") << "lower2upper" << "1" << "upperCaseNames" << QVariant(true) << false;
        QTest::newRow("edit bill code") << "editbillcode" << "1" << "allowEditBillCode" << QVariant(true) << false;
        QTest::newRow("edit bill date") << "editbilldate" << "1" << "allowEditBillDate" << QVariant(true) << false;
        QTest::newRow("tax rate") << "taxrate" << "0.13" << "taxRate" << QVariant(0.13) << false;
        // The percent sign makes the whole text invalid: the result is 0 with a log record,
        // neither 13 nor 0.13.
        QTest::newRow("tax rate bad gives 0") << "taxrate" << "13%" << "taxRate" << QVariant(0.0) << true;
        QTest::newRow("area decimals") << "mareapoint" << "1" << "areaDecimals" << QVariant(1) << false;
        QTest::newRow("area decimals empty gives 2") << "mareapoint" << "" << "areaDecimals" << QVariant(2) << true;
    }

    void settingValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        QFETCH(bool, refused);

        TestHome home;
        SetSetting(key, value);
        SystemSettings s = StartValues();
        LoadSystemSettings(s);
        QCOMPARE(Field(s, field), expected);
        // The count covers the whole load, so the settings that this row leaves alone must load
        // without a record too.
        QCOMPARE(LogRecords(), refused ? 1 : 0);
        if (refused)
            QVERIFY(ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())).first().contains(key));
    }

    void badValuesDoNotStopTheRest()
    {
        TestHome home;
        SetSetting("pagesize", "abc");
        SetSetting("amtminus", "??");
        SetSetting("softname", "店");
        SetSetting("mareapoint", "3");
        ExecData({u"update xt_userinfo set username='甲公司'"_s});
        SystemSettings s = StartValues();
        LoadSystemSettings(s);
        // Two of the four changed settings are refused, which accounts for the two records at the
        // end. The good ones and the company name still arrive.
        QCOMPARE(s.pageSize, 30);
        QCOMPARE(s.allowNegativeAmount, true);
        QCOMPARE(s.softName, u"店"_s);
        QCOMPARE(s.areaDecimals, 3);
        QCOMPARE(s.amountUnit, u"￥"_s);
        QCOMPARE(s.companyName, u"甲公司"_s);
        QCOMPARE(LogRecords(), 2);
    }

    void keysMatchExactlyAndTheOldestRowWins()
    {
        TestHome home;
        ExecData({u"insert into xt_accountset (accountsetid,typeflag,cfgkey,cfgvalues) values "
             "(20,0,'pagesize','60'),(21,0,'PageSize','70'),(22,1,'softname','内部')"_s});
        SetSetting("softname", "");
        SystemSettings s = StartValues();
        LoadSystemSettings(s);
        QCOMPARE(s.pageSize, 30);         // row 1 ("30") outranks row 20
        QCOMPARE(s.softName, QString());  // the internal row (typeflag 1) is not a setting

        // The lowest accountsetid wins: 30 from row 1 at first, then 60 from row 20 once row 1 is
        // gone. The second load goes into the same object, so it also shows an earlier value being
        // overwritten.
        ExecData({u"delete from xt_accountset where accountsetid=1"_s});
        LoadSystemSettings(s);
        QCOMPARE(s.pageSize, 60);         // "PageSize" is another key
    }

    void missingRowsKeepTheirValues()
    {
        TestHome home;
        // A missing row is not a bad value: the start values 0.5 and 4 stay instead of the
        // fallbacks 0 and 2, and nothing is logged.
        ExecData({u"delete from xt_accountset where cfgkey in ('taxrate','amtpoint')"_s});
        ExecData({u"delete from xt_userinfo"_s});
        SystemSettings s = StartValues();
        s.companyName = "旧名";
        LoadSystemSettings(s);
        QCOMPARE(s.taxRate, 0.5);
        QCOMPARE(s.amountDecimals, 4);
        QCOMPARE(s.companyName, QString());   // an empty company table empties the name
        QCOMPARE(LogRecords(), 0);
    }

    void companyNameIsTheNewestRow()
    {
        TestHome home;
        // The highest userinfoid decides. Row 5 is inserted before row 3, so going by the order of
        // insertion would give 中间.
        ExecData({u"insert into xt_userinfo (userinfoid,username) values (5,'新公司'),(3,'中间')"_s});
        SystemSettings s;
        LoadSystemSettings(s);
        QCOMPARE(s.companyName, u"新公司"_s);
    }

    void applyPutsTheProgramWideValues()
    {
        TestHome home;
        SetSetting("pagesize", "45");
        SetSetting("softname", "标题");
        // The values travel from the database into s, and Apply() puts them into PageSize and
        // SoftName. Current() then has to give them back.
        SystemSettings s = SystemSettings::Current();
        LoadSystemSettings(s);
        s.Apply();
        QCOMPARE(PageSize.load(), 45);
        QCOMPARE(SoftName, u"标题"_s);
        QCOMPARE(SystemSettings::Current().pageSize, 45);
        // PageSize is program-wide and outlives this test, so it is set back to the usual 30.
        PageSize = 30;
    }

    void defaultValues()
    {
        // A useflag of 0 means in use. The names 0C and 0D sort before A, so either would win if
        // the condition that excludes it were lost.
        TestHome home;
        // B is stored first, A is the default in name order; C is default but not in use.
        ExecData({u"insert into aa_deliverytype (deliverytypeid,name,defaultflag,useflag) values"
             " (1,'B',1,0),(2,'A',1,0),(3,'0C',1,1),(4,'0D',0,0)"_s});
        // The typeflag separates the two defaults: 0 gives the income item, 1 the expense item.
        ExecData({u"insert into aa_chargeitem (chargeitemid,name,defaultflag,useflag,typeflag) values"
             " (1,'房租',1,0,1),(2,'加工费',1,0,0)"_s});
        // Without aa_chargetype and aa_invoice those look-ups fail and keep their values.
        ExecData({u"drop table aa_chargetype"_s, u"drop table aa_invoice"_s});
        // Each person flag feeds one value: sk_flag the receiver, fk_flag the payer, sjy_flag the
        // designer. A name is taken when exactly one person in use has the flag; with two or none,
        // the operator name passed to the load is used.
        ExecData({u"insert into aa_staff (staffid,name,sk_flag,fk_flag,sjy_flag,useflag) values"
             " (11,'收款员',1,0,0,0),(12,'付一',0,1,0,0),(13,'付二',0,1,0,0),(14,'离职设计',0,0,1,1)"_s});

        DefaultValues v;
        v.chargeType = "旧";
        v.invoiceType = "旧票";
        LoadDefaultValues(v, "操作员");
        QCOMPARE(v.deliveryType, u"A"_s);
        QCOMPARE(v.chargeType, u"旧"_s);
        QCOMPARE(v.invoiceType, u"旧票"_s);
        QCOMPARE(v.incomeItem, u"加工费"_s);
        QCOMPARE(v.expenseItem, u"房租"_s);
        QCOMPARE(v.receiver, u"收款员"_s);   // the only one
        QCOMPARE(v.payer, u"操作员"_s);      // two of them
        QCOMPARE(v.designer, u"操作员"_s);   // none in use
        // One record for each dropped table. Falling back to the operator is a normal result and
        // leaves no record.
        QCOMPARE(LogRecords(), 2);

        // No default in use any more: the value is emptied.
        ExecData({u"update aa_deliverytype set defaultflag=0"_s});
        // A look-up that works but finds nothing empties the value, unlike a failed one, which
        // keeps it.
        LoadDefaultValues(v, "操作员");
        QCOMPARE(v.deliveryType, QString());
    }

    void captionAndStatusTexts()
    {
        TestHome home(false);
        // A name made of blanks alone counts as no name and gives the standard caption, but a real
        // name is shown with its blanks untouched.
        QCOMPARE(SessionCaption(QString()), u"Tervola广告公司管理软件标准版6.3"_s);
        QCOMPARE(SessionCaption(u"   "_s), u"Tervola广告公司管理软件标准版6.3"_s);
        QCOMPARE(SessionCaption(u" 我的店 "_s), u" 我的店 "_s);
        QCOMPARE(InstallFolderStatusText(), u"安装目录："_s + home.path());
        QCOMPARE(TodayStatusText(QDate(2024, 3, 5)), u"今天是：2024-03-05 星期二 甲辰年(龙) 正月廿五"_s);
        QCOMPARE(OperatorStatusText(u"张三"_s, u"其他权限"_s), u"张三[其他权限]"_s);
        QCOMPARE(WebSiteStatusText(), u"官方网站："_s + WebSiteText);
    }
};

QTEST_GUILESS_MAIN(TestMainLoad)
#include "tst_mainload.moc"
