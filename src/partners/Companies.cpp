/*
 * Builds and runs the SQL that loads and saves customers and suppliers, which share one table.
 * RoleInfo supplies the columns, texts and numbering rule that differ, so the rest of the code is
 * written once for both roles. SaveCompanyRecord turns the input into an insert or an update,
 * stops if the discount is invalid, and hands the finished pieces to the shared record functions.
 * The update builder compares the input with the loaded row, so that row must still hold the
 * values as they were read.
 */
#include "partners/Companies.h"

#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/AmountHelpers.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

const QString CompanyTable = QStringLiteral("aa_company");
const QString CompanyKey = QStringLiteral("companyid");

QString literal(const QString &text)
{
    return SqlQuoted(text);
}

// The text boxes between the category and the area, in column order.
struct TextBox {
    const char *column;
    QString CompanyInput::*member;
};
// Pairs each column with its input member. The insert and the update both walk this table, so a
// box added here is saved by both.
const TextBox ContactBoxes[] = {
    {"wxcode", &CompanyInput::wxcode}, {"zip", &CompanyInput::zip},
    {"adr", &CompanyInput::adr},       {"url", &CompanyInput::url},
    {"e_mail", &CompanyInput::email},  {"qq", &CompanyInput::qq},
};

QString keyCondition(qint64 key)
{
    return CompanyKey + QLatin1Char('=') + QString::number(key);
}

QString codeCondition(const QString &code)
{
    return QStringLiteral("tablecode=") + literal(code);
}

// No row meets it: no duplicate test.
QString noRowCondition()
{
    return CompanyKey + QStringLiteral("<0");
}

} // namespace

// The entries are filled by position, so their order must match the struct. The two roles swap the
// customer and provider flag columns. Both objects are static, so the returned reference stays
// valid after the call.
const CompanyRoleInfo &RoleInfo(CompanyRole role)
{
    static const CompanyRoleInfo customer{
        "aa_customertype", "customertypeid", "by_customertype", "customerflag", "providerflag", 2,
        QStringLiteral("客户编号"), QStringLiteral("客户名称不能为空！"),
        QStringLiteral("客户编号不能为空！"), QStringLiteral("客户目录主项"), true};
    static const CompanyRoleInfo supplier{
        "aa_providertype", "providertypeid", "by_providertype", "providerflag", "customerflag", 5,
        QStringLiteral("外协编号"), QStringLiteral("外协名称不能为空！"),
        QStringLiteral("外协编号不能为空！"), QStringLiteral("外协目录主项"), false};
    return role == CompanyRole::Customer ? customer : supplier;
}

QString CompanySelectFrom(CompanyRole role)
{
    return role == CompanyRole::Customer ? CustomerSelectFrom : ProviderSelectFrom;
}

QString CompanySelectFields(CompanyRole role)
{
    return role == CompanyRole::Customer ? CustomerSelectFields : ProviderSelectFields;
}

// Changes a to z only and keeps the length: "kh01é" becomes "KH01é". A general upper-casing would
// also alter the é.
QString UpperCaseLatinLetters(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

bool ParseDiscountText(const QString &text, double *value)
{
    bool ok = false;
    // The C locale makes the result independent of the system's regional settings: " 0.95 " gives
    // 0.95 everywhere.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    // Empty text fails the parse, while "inf" and "nan" can pass it and are stopped by the finite
    // test. On failure the target is left untouched.
    if (!ok || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

SaveStamp CurrentSaveStamp()
{
    return {Prompts::now(), CurOperatorName};
}

CompanyInsert BuildCompanyInsert(CompanyRole role, const CompanyInput &in, const SaveStamp &stamp)
{
    const CompanyRoleInfo &info = RoleInfo(role);
    CompanyInsert ins;
    QStringList columns, values;
    // Columns and values grow together, since the two joined lists are matched by position.
    auto add = [&](const QString &column, const QString &value) {
        columns << column;
        values << value;
    };
    // An empty box leaves its column out of the statement, so the table's default applies. The
    // name is added directly and is written even when empty.
    auto addText = [&](const char *column, const QString &text) {
        if (!text.isEmpty())
            add(QLatin1String(column), literal(text));
    };
    add(QStringLiteral("name"), literal(in.name));
    addText("namecode", in.namecode);
    addText("phone", in.phone);
    addText("linkman", in.linkman);
    if (in.typeId != 0)
        add(QLatin1String(info.typeKey), QString::number(in.typeId));
    for (const TextBox &b : ContactBoxes)
        addText(b.column, in.*b.member);
    if (info.pricing) {
        addText("carea_name", in.area);
        double disc = 0;
        // A bad discount leaves disc at 0 in the statement and clears valid, so the caller must
        // check valid before using the text.
        ins.valid = ParseDiscountText(in.disc, &disc);
        add(QStringLiteral("disc"), GeneralNumberText(disc));
        add(QStringLiteral("useprice"), QString::number(in.usePrice));
    }
    addText("remark", in.remark);
    add(QLatin1String(info.otherFlag), SqlFlag(in.otherFlag));
    add(QStringLiteral("useflag"), SqlFlag(in.stopped));
    // An insert marks the record with its own role; the update leaves this flag alone.
    add(QLatin1String(info.ownFlag), SqlFlag(true));
    // Start date and update time come from one stamp, so they cannot fall on different days around
    // midnight.
    add(QStringLiteral("startdate"), SqlDate(stamp.now.date()));
    add(QStringLiteral("updatetime"), SqlDateTime(stamp.now));
    add(QStringLiteral("updateop"), literal(stamp.operatorName));
    // The code column has to be last. For a drawn code the values are one short at this point, and
    // the number appended later then lands under tablecode.
    columns << QStringLiteral("tablecode");
    if (in.tablecode.isEmpty()) {
        // InsertRecord appends the drawn number and tests it against the stored codes.
        ins.drawCode = true;
        ins.duplicateCondition = noRowCondition();
    } else {
        values << literal(in.tablecode);
        ins.duplicateCondition = codeCondition(in.tablecode);
    }
    ins.columns = columns.join(QLatin1Char(','));
    ins.values = values.join(QLatin1Char(','));
    return ins;
}

// Lists only the columns whose input differs from the loaded row. If just the phone changed to
// 123, the set list is phone='123' followed by updatetime and updateop. Without a current row, or
// where a field is absent from it, the column is written regardless.
CompanyUpdate BuildCompanyUpdate(CompanyRole role, const CompanyInput &in, const MemTable &loaded,
                                 const SaveStamp &stamp)
{
    const CompanyRoleInfo &info = RoleInfo(role);
    const bool hasRow = loaded.currentRow() >= 0;
    CompanyUpdate u;
    QStringList set;
    // Returns whether the column was added, which the code's duplicate test below depends on.
    auto text = [&](const char *column, const QString &typed) {
        const QString c = QLatin1String(column);
        if (!hasRow || !loaded.hasField(c) || loaded.asString(c) != typed) {
            set << c + QLatin1Char('=') + literal(typed);
            return true;
        }
        return false;
    };
    auto number = [&](const char *column, qint64 typed) {
        const QString c = QLatin1String(column);
        if (!hasRow || !loaded.hasField(c) || loaded.asLongLong(c) != typed)
            set << c + QLatin1Char('=') + QString::number(typed);
    };
    text("name", in.name);
    text("namecode", in.namecode);
    // An unchanged code is not tested, because the record's own row would match it and count as a
    // duplicate.
    u.duplicateCondition = text("tablecode", in.tablecode) ? codeCondition(in.tablecode)
                                                           : noRowCondition();
    text("phone", in.phone);
    text("linkman", in.linkman);
    number(info.typeKey, in.typeId);
    for (const TextBox &b : ContactBoxes)
        text(b.column, in.*b.member);
    if (info.pricing) {
        text("carea_name", in.area);
        double disc = 0;
        u.valid = ParseDiscountText(in.disc, &disc);
        // Null is tested separately, so a record without a discount gets one written even when the
        // operator typed 0.
        if (!hasRow || !loaded.hasField(QStringLiteral("disc")) || loaded.isNull(QStringLiteral("disc"))
            || loaded.asDouble(QStringLiteral("disc")) != disc)
            set << QStringLiteral("disc=") + GeneralNumberText(disc);
        number("useprice", in.usePrice);
    }
    text("remark", in.remark);
    number(info.otherFlag, in.otherFlag ? 1 : 0);
    number("useflag", in.stopped ? 1 : 0);
    // These two are added unconditionally, so the set list is never empty even if nothing else
    // changed.
    set << QStringLiteral("updatetime=") + SqlDateTime(stamp.now);
    set << QStringLiteral("updateop=") + literal(stamp.operatorName);
    u.setList = set.join(QLatin1Char(','));
    return u;
}

void LoadCompanyRecord(CompanyRole role, MemTable *target, qint64 key)
{
    // The key condition narrows the paged load to one record, so page 1 is enough. A key that does
    // not exist matches no row.
    LoadPagedData(target, PagedMode::AllRowsCounted, CompanySelectFrom(role), CompanySelectFields(role),
                  CompanyKey + QStringLiteral(" asc"), false, CompanyKey, 1, keyCondition(key));
}

void LoadCompanyTypes(CompanyRole role, MemTable *target)
{
    const CompanyRoleInfo &info = RoleInfo(role);
    // The empty condition brings in the whole type table, ordered by code.
    LoadPagedData(target, PagedMode::AllRowsCounted, QLatin1String(info.typeTable), QStringLiteral("*"),
                  QStringLiteral("tablecode asc"), false, QLatin1String(info.typeKey), 1, QString());
}

// Mode 2 updates the record companyId; other modes insert and ignore that key. An invalid discount
// returns the failure text before anything is sent to the database.
QString SaveCompanyRecord(CompanyRole role, const CompanyInput &input, int saveMode, qint64 companyId,
                          MemTable *edit, const SaveStamp &stamp)
{
    const CompanyRoleInfo &info = RoleInfo(role);
    if (saveMode != 2) {
        const CompanyInsert ins = BuildCompanyInsert(role, input, stamp);
        if (!ins.valid)
            return SaveFailedText;
        // The code label and numbering rule come from the role, so customers and suppliers are
        // numbered by different rules. The draw argument is 1 only when the code was left empty.
        return InsertRecord(1, edit, CompanyTable, ins.columns, ins.values, ins.duplicateCondition,
                            info.codeLabel, CompanyKey, ins.drawCode ? 1 : 0, info.numberingRule,
                            CompanySelectFrom(role), CompanySelectFields(role));
    }
    // Gives the comparison a table to read when edit is null.
    static const MemTable none;
    // The set list is complete before edit is passed on to UpdateRecord, so the comparison sees
    // the row as it was loaded.
    const CompanyUpdate upd = BuildCompanyUpdate(role, input, edit ? *edit : none, stamp);
    if (!upd.valid)
        return SaveFailedText;
    const QString where = keyCondition(companyId);
    return UpdateRecord(1, edit, CompanyTable, upd.setList, where, upd.duplicateCondition, where,
                        CompanySelectFrom(role), CompanyKey, CompanySelectFields(role));
}
