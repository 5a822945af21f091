/*
 * Reads the system settings and the default values of new documents from the database, and builds
 * the texts of the caption and status bar. Both value sets travel the same way: Current() copies
 * program-wide values into a struct, a load function overwrites fields from the database, and
 * Apply() writes the struct back. The load functions change only the struct they are given, so the
 * program-wide values stay as they were until Apply(). Starting from Current() matters, because a
 * missing row or a failed select can leave a field untouched.
 */
#include "shell/MainLoad.h"

#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"
#include "shell/LunarCalendar.h"

#include <optional>

namespace {

// Goes through text, so a column delivered as a number or as a string is treated alike. " 15 "
// gives 15; an empty or null value, "2.5" and a number too large for int give no value.
std::optional<int> ToInteger(const QVariant &value)
{
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<double> ToNumber(const QVariant &value)
{
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

void LogRefusedSetting(const QString &key, const QVariant &value)
{
    WriteErrorLog(ErrorCode::Select, QStringLiteral("xt_accountset: %1='%2' is not a valid value")
                                         .arg(key, value.toString()));
}

// One setting: its key and how its text becomes the value.
struct SettingRule {
    // Compared exactly, including case, with the cfgkey column.
    const char16_t *key;
    // Stores the converted value; false when the text does not convert.
    bool (*store)(SystemSettings &s, const QVariant &value);
    // The value a text that does not convert gives; none keeps the value as it was.
    void (*fallback)(SystemSettings &s);
};

// The field is a template argument, so each flag gets its own plain function whose address fits
// SettingRule::store. "0" stores false and "2" stores true; text that is no integer leaves the
// field alone and returns false.
template <bool SystemSettings::*Member>
bool StoreFlag(SystemSettings &s, const QVariant &v)
{
    const auto n = ToInteger(v);
    if (n)
        s.*Member = *n != 0;
    return n.has_value();
}

template <int SystemSettings::*Member>
bool StoreInteger(SystemSettings &s, const QVariant &v)
{
    const auto n = ToInteger(v);
    if (n)
        s.*Member = *n;
    return n.has_value();
}

template <QString SystemSettings::*Member>
bool StoreText(SystemSettings &s, const QVariant &v)
{
    // Text cannot fail to convert, so an empty or null value also counts and replaces what an
    // earlier row stored.
    s.*Member = v.toString();
    return true;
}

bool StorePageSize(SystemSettings &s, const QVariant &v)
{
    // A page of no rows would page nothing.
    const auto n = ToInteger(v);
    // The test for a missing number has to come first, since *n on an empty optional is undefined.
    // "0" is refused like "abc": the page size stays as it was and the refusal is logged.
    if (!n || *n < 1)
        return false;
    s.pageSize = *n;
    return true;
}

bool StoreTaxRate(SystemSettings &s, const QVariant &v)
{
    const auto d = ToNumber(v);
    if (d)
        s.taxRate = *d;
    return d.has_value();
}

// A key not listed here is skipped without a log entry. The third column matters only for refused
// text: "abc" for amtpoint sets 2 decimals, while "abc" for amtminus keeps the flag. The lambdas
// must stay free of captures to convert to function pointers.
const SettingRule SettingRules[] = {
    {u"pagesize", StorePageSize, nullptr},
    {u"softname", StoreText<&SystemSettings::softName>, nullptr},
    {u"amtminus", StoreFlag<&SystemSettings::allowNegativeAmount>, nullptr},
    {u"amtunit", StoreText<&SystemSettings::amountUnit>, nullptr},
    {u"amtpoint", StoreInteger<&SystemSettings::amountDecimals>,
     [](SystemSettings &s) { s.amountDecimals = 2; }},
    {u"printfixed", StoreFlag<&SystemSettings::printSelectedTogether>, nullptr},
    {u"repeatprint", StoreFlag<&SystemSettings::repeatPrint>, nullptr},
    {u"lower2upper", StoreFlag<&SystemSettings::upperCaseNames>, nullptr},
    {u"editbillcode", StoreFlag<&SystemSettings::allowEditBillCode>, nullptr},
    {u"editbilldate", StoreFlag<&SystemSettings::allowEditBillDate>, nullptr},
    {u"taxrate", StoreTaxRate, [](SystemSettings &s) { s.taxRate = 0.0; }},
    {u"mareapoint", StoreInteger<&SystemSettings::areaDecimals>,
     [](SystemSettings &s) { s.areaDecimals = 2; }},
};

// The first entry in name order of a dictionary marked default and in use.
void LoadDictionaryDefault(QString &value, const QString &table, const QString &condition)
{
    MemTable rows;
    // The limit is appended to the sort text so that it follows the ORDER BY columns. The callers'
    // condition fixes defaultflag at 1, which leaves the name to decide the order.
    const PagedResult r = LoadPagedData(&rows, PagedMode::AllRows, table, QStringLiteral("name"),
                                        QStringLiteral("defaultflag asc,name asc") + SqlLimit(1),
                                        false, QString(), 1, condition);
    if (!r.ok)
        return;   // logged by the select; the value stays
    // A select that succeeds without rows clears the value, so a default removed from the
    // dictionary does not linger. Only a failed select keeps the old one.
    value = rows.isEmpty() ? QString() : rows.valueAt(0, QStringLiteral("name")).toString();
}

// The only staff member in use with a role flag, else the operator.
void LoadStaffDefault(QString &value, const QString &condition, const QString &operatorName)
{
    // Set before the select, so that a failure, no match and several matches all end with the
    // operator. Unlike the dictionary defaults, the previous value never survives.
    value = operatorName;
    MemTable rows;
    // Two rows are enough to tell "exactly one".
    const PagedResult r = LoadPagedData(&rows, PagedMode::AllRows, QStringLiteral("aa_staff a"),
                                        QStringLiteral("name"), QStringLiteral("name asc") + SqlLimit(2),
                                        false, QString(), 1, condition);
    // With three matching staff members the limit returns two rows, the count is not 1 and the
    // operator stays; with one match that person's name is taken.
    if (r.ok && rows.recordCount() == 1)
        value = rows.valueAt(0, QStringLiteral("name")).toString();
}

} // namespace

// ---- Settings ---------------------------------------------------------------------------

SystemSettings SystemSettings::Current()
{
    SystemSettings s;
    s.pageSize = PageSize.load();
    s.softName = SoftName;
    s.allowNegativeAmount = AllowNegativeAmount;
    s.amountUnit = AmountUnit;
    s.amountDecimals = AmountDecimals;
    s.printSelectedTogether = PrintSelectedTogether;
    s.upperCaseNames = UpperCaseNames;
    s.allowEditBillCode = AllowEditBillCode;
    s.allowEditBillDate = AllowEditBillDate;
    s.taxRate = TaxRate;
    s.areaDecimals = AreaDecimals;
    s.companyName = CompanyName;
    return s;
}

void SystemSettings::Apply() const
{
    // PageSize goes through store(), the others are plain assignments, so call this on the thread
    // that uses those values.
    PageSize.store(pageSize);
    SoftName = softName;
    AllowNegativeAmount = allowNegativeAmount;
    AmountUnit = amountUnit;
    AmountDecimals = amountDecimals;
    PrintSelectedTogether = printSelectedTogether;
    UpperCaseNames = upperCaseNames;
    AllowEditBillCode = allowEditBillCode;
    AllowEditBillDate = allowEditBillDate;
    TaxRate = taxRate;
    AreaDecimals = areaDecimals;
    CompanyName = companyName;
}

void LoadSystemSettings(SystemSettings &settings)
{
    MemTable rows;
    const PagedResult r = LoadPagedData(&rows, PagedMode::AllRows, QStringLiteral("xt_accountset a"),
                                        QStringLiteral("cfgkey,cfgvalues"),
                                        QStringLiteral("accountsetid desc"), false, QString(), 1,
                                        QStringLiteral("typeflag=0"));
    // A failed select leaves the settings as passed in, and the company name below is still
    // loaded, because the two reads do not depend on each other.
    if (r.ok) {
        // Newest first, each match overwriting: the oldest row of a key wins.
        for (int row = 0; row < rows.recordCount(); ++row) {
            const QString key = rows.valueAt(row, QStringLiteral("cfgkey")).toString();
            const QVariant value = rows.valueAt(row, QStringLiteral("cfgvalues"));
            for (const SettingRule &rule : SettingRules) {
                if (key != QStringView(rule.key))
                    continue;
                // A refused older row acts differently by rule. With "50" in the newer pagesize
                // row and "abc" in the older, 50 stays; with "3" and "abc" for amtpoint, the
                // fallback replaces the 3 with 2.
                if (!rule.store(settings, value)) {
                    if (rule.fallback)
                        rule.fallback(settings);
                    LogRefusedSetting(key, value);
                }
                break;
            }
        }
    }

    MemTable company;
    const PagedResult c = LoadPagedData(&company, PagedMode::AllRows, QStringLiteral("xt_userinfo a"),
                                        QStringLiteral("username"),
                                        QStringLiteral("userinfoid desc") + SqlLimit(1), false,
                                        QString(), 1, QString());
    // Here the row with the highest userinfoid wins, the reverse of the settings above. An empty
    // table clears the name, a failed select keeps it.
    if (c.ok)
        settings.companyName = company.isEmpty()
                                   ? QString()
                                   : company.valueAt(0, QStringLiteral("username")).toString();
}

// ---- Default values ---------------------------------------------------------------------

DefaultValues DefaultValues::Current()
{
    DefaultValues v;
    v.deliveryType = DefaultDeliveryType;
    v.chargeType = DefaultChargeType;
    v.invoiceType = DefaultInvoiceType;
    v.incomeItem = DefaultIncomeItem;
    v.expenseItem = DefaultExpenseItem;
    v.receiver = DefaultReceiver;
    v.payer = DefaultPayer;
    v.designer = DefaultDesigner;
    return v;
}

void DefaultValues::Apply() const
{
    DefaultDeliveryType = deliveryType;
    DefaultChargeType = chargeType;
    DefaultInvoiceType = invoiceType;
    DefaultIncomeItem = incomeItem;
    DefaultExpenseItem = expenseItem;
    DefaultReceiver = receiver;
    DefaultPayer = payer;
    DefaultDesigner = designer;
}

void LoadDefaultValues(DefaultValues &values, const QString &operatorName)
{
    // Note that useflag=0 is the state that counts as in use. The staff conditions below repeat
    // that test but replace defaultflag with a role flag.
    const QString inUse = QStringLiteral("defaultflag=1 and useflag=0");
    LoadDictionaryDefault(values.deliveryType, QStringLiteral("aa_deliverytype a"), inUse);
    LoadDictionaryDefault(values.chargeType, QStringLiteral("aa_chargetype a"), inUse);
    LoadDictionaryDefault(values.invoiceType, QStringLiteral("aa_invoice a"), inUse);
    // Income and expense items share one table, and only typeflag separates them: 0 for income, 1
    // for expense. Without it both defaults would be the same entry.
    LoadDictionaryDefault(values.incomeItem, QStringLiteral("aa_chargeitem a"),
                          inUse + QStringLiteral(" and typeflag=0"));
    LoadDictionaryDefault(values.expenseItem, QStringLiteral("aa_chargeitem a"),
                          inUse + QStringLiteral(" and typeflag=1"));
    LoadStaffDefault(values.receiver, QStringLiteral("sk_flag=1 and useflag=0"), operatorName);
    LoadStaffDefault(values.payer, QStringLiteral("fk_flag=1 and useflag=0"), operatorName);
    LoadStaffDefault(values.designer, QStringLiteral("sjy_flag=1 and useflag=0"), operatorName);
}

// ---- Caption and status bar -------------------------------------------------------------

QString SessionCaption(const QString &softName)
{
    // Trimming serves the test only: a name of nothing but spaces gives the application title,
    // while any other name is returned with its spaces intact.
    return softName.trimmed().isEmpty() ? ApplicationTitle() : softName;
}

QString InstallFolderStatusText()
{
    return QStringLiteral("安装目录：") + AppDir;
}

QString TodayStatusText(const QDate &day)
{
    // The numeric pattern pads month and day with zeros, so this part keeps its width from day to
    // day. An invalid date would give an empty date text here.
    return QStringLiteral("今天是：") + day.toString(QStringLiteral("yyyy-MM-dd")) + " "
           + WeekdayName(day) + " " + LunarDateText(day);
}

QString OperatorStatusText(const QString &operatorName, const QString &role)
{
    // Operator "op1" with role "R" gives "op1[R]"; an empty role still leaves the brackets,
    // "op1[]".
    return operatorName + "[" + role + "]";
}

QString WebSiteStatusText()
{
    return QStringLiteral("官方网站：") + WebSiteText;
}
