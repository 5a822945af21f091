/*
 * Saves a staff record together with the member's rights and supplies the conditions and rows for
 * the staff list and the department choice. SaveStaffRecord leads the way: it builds the master
 * part from the entry and the loaded row, has the rights model add its lines, runs the request and
 * reads the row back. An update writes the columns that differ from the loaded row, an insert
 * those that are filled. Values become part of the statement text, so the entry's texts go through
 * quoted and its dates through dateLiteral.
 */
#include "organisation/Staff.h"

#include "organisation/MasterDataSave.h"
#include "organisation/RightsGridModel.h"
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/SaveExecutor.h"
#include "shared/SaveRequest.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"

#include <QStringList>

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + EscapeSqlText(text) + QLatin1Char('\'');
}

// An invalid date stands for an empty one and becomes a bare null, which lets an update clear the
// column; 5 March 2024 becomes '2024-03-05' with its quotes.
QString dateLiteral(const QDate &date)
{
    return date.isValid() ? QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'')
                          : QStringLiteral("null");
}

// The entry's values in the order both statements list them.
struct StaffValue {
    const char *column;
    // Tells which one of the three members below counts; the other two stay at their defaults.
    enum Kind { Text, Date, Flag } kind;
    QString text;
    QDate date;
    bool flag = false;
};

// Update and insert both walk this list, so a column added here takes part in both. The entries
// are filled by position: a date skips the text with {}, a flag skips text and date.
QList<StaffValue> staffValues(const StaffEntry &e)
{
    using V = StaffValue;
    return {
        {"name", V::Text, e.name},           {"namecode", V::Text, e.namecode},
        {"tablecode", V::Text, e.tablecode}, {"phone", V::Text, e.phone},
        {"birthday", V::Date, {}, e.birthday},
        {"sex", V::Text, e.sex},             {"place", V::Text, e.place},
        {"education", V::Text, e.education}, {"professional", V::Text, e.professional},
        {"school", V::Text, e.school},       {"job", V::Text, e.job},
        {"department_name", V::Text, e.department},
        {"entrydate", V::Date, {}, e.entrydate}, {"leavedate", V::Date, {}, e.leavedate},
        {"idcard", V::Text, e.idcard},       {"zip", V::Text, e.zip},
        {"adr", V::Text, e.adr},             {"wxcode", V::Text, e.wxcode},
        {"e_mail", V::Text, e.e_mail},       {"qq", V::Text, e.qq},
        {"remark", V::Text, e.remark},
        {"useflag", V::Flag, {}, {}, e.useflag},   {"loginflag", V::Flag, {}, {}, e.loginflag},
        {"sjy_flag", V::Flag, {}, {}, e.sjy_flag}, {"sk_flag", V::Flag, {}, {}, e.sk_flag},
        {"fk_flag", V::Flag, {}, {}, e.fk_flag},   {"ywy_flag", V::Flag, {}, {}, e.ywy_flag},
        {"gly_flag", V::Flag, {}, {}, e.gly_flag},
    };
}

QString literal(const StaffValue &v)
{
    switch (v.kind) {
    case StaffValue::Text:
        return quoted(v.text);
    case StaffValue::Date:
        return dateLiteral(v.date);
    case StaffValue::Flag:
        break;
    }
    return v.flag ? QStringLiteral("1") : QStringLiteral("0");
}

// Decides which columns an update can leave out. Texts are compared exactly, so a change of letter
// case alone is still written, and two empty dates count as equal.
bool sameAsLoaded(const MemTable &loaded, const StaffValue &v)
{
    const QString column = QLatin1String(v.column);
    switch (v.kind) {
    case StaffValue::Text:
        return loaded.asString(column) == v.text;
    case StaffValue::Date:
        return loaded.asDate(column) == v.date;
    case StaffValue::Flag:
        break;
    }
    return loaded.asBool(column) == v.flag;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

QString codeCondition(const QString &code)
{
    return QStringLiteral("tablecode=") + quoted(code);
}

} // namespace

StaffSaveStamp CurrentStaffSaveStamp()
{
    // One reading of the clock serves both strings, so the day and the time cannot disagree around
    // midnight.
    const QDateTime now = Prompts::now();
    return {now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
            now.date().toString(QStringLiteral("yyyy-MM-dd")), CurOperatorName};
}

// The clock and the operator are not read here but come in with the stamp. The duplicate check is
// handed over as a condition: any row that meets it is one holding the same code.
SaveMaster BuildStaffSaveMaster(const StaffEntry &entry, const MemTable &loaded, int saveAction,
                                int recordId, bool mayGrantRights, const StaffSaveStamp &stamp)
{
    SaveMaster m;
    m.modalFlag = SaveModal::Record;
    m.billFlag = SaveBillFlag::Staff;
    m.table = StaffTable;
    m.keyColumn = StaffKey;
    m.rule = StaffCodeRule;
    m.billCode = entry.tablecode;
    QStringList columns, values;
    if (saveAction == SaveActionKind::UpdateAndClose) {
        m.updateFlag = SaveUpdate::Update;
        m.key = recordId;
        for (const StaffValue &v : staffValues(entry)) {
            // Without the permission to grant rights, gly_flag is left out of the update, so the
            // stored value stays whatever the entry says.
            const bool adminFlag = qstrcmp(v.column, "gly_flag") == 0;
            if ((adminFlag && !mayGrantRights) || sameAsLoaded(loaded, v))
                continue;
            values << QLatin1String(v.column) + QLatin1Char('=') + literal(v);
        }
        // These two are added even when no column differs, so the content is never empty.
        values << QStringLiteral("updatetime=") + quoted(stamp.now)
               << QStringLiteral("updateop=") + quoted(stamp.operatorName);
        // With only the phone changed to 123, the content is phone='123' followed by updatetime
        // and updateop. The condition below excludes the member's own key when the code was
        // changed; for an unchanged code it asks for a negative key.
        m.content = values.join(QLatin1Char(','));
        // Codes compare without letter case: the member's own row is no duplicate of itself.
        m.checkCondition = entry.tablecode == loaded.asString(QStringLiteral("tablecode"))
                               ? StaffKey + QStringLiteral("<0")
                               : codeCondition(entry.tablecode) + QStringLiteral(" and ") + StaffKey
                                     + QStringLiteral("<>") + QString::number(recordId);
        return m;
    }
    m.updateFlag = SaveUpdate::Insert;
    m.key = 0;
    // A copy, not a reference, because the flag may be overwritten below. Flags are not skipped
    // when false: they are written as 0.
    for (StaffValue v : staffValues(entry)) {
        if (qstrcmp(v.column, "tablecode") == 0)
            continue;   // the executor writes the number
        if ((v.kind == StaffValue::Text && v.text.isEmpty())
            || (v.kind == StaffValue::Date && !v.date.isValid()))
            continue;   // the column keeps its default
        // Unlike in the update, the column is still written here, as 0, so the new row does not
        // depend on the column's default.
        if (qstrcmp(v.column, "gly_flag") == 0 && !mayGrantRights)
            v.flag = false;
        columns << QLatin1String(v.column);
        values << literal(v);
    }
    // Fields and content are paired by position, so both lists have to grow in the same order.
    columns << QStringLiteral("startdate") << QStringLiteral("updatetime") << QStringLiteral("updateop");
    values << quoted(stamp.today) << quoted(stamp.now) << quoted(stamp.operatorName);
    m.fields = columns.join(QLatin1Char(','));
    m.content = values.join(QLatin1Char(','));
    // A code of nothing but blanks counts as empty too. billCode was copied from the entry above
    // and still holds those blanks, hence the clearing.
    if (isBlank(entry.tablecode)) {
        // The executor draws the number; an empty code is no duplicate of another empty one.
        m.billCode.clear();
        m.checkCondition = StaffKey + QStringLiteral("<0");
    } else {
        m.checkCondition = codeCondition(entry.tablecode);
    }
    return m;
}

// The result tells whether the select succeeded, not whether the member exists; SaveStaffRecord
// looks at currentRow for that.
bool LoadStaffRow(MemTable *target, int staffId)
{
    return LoadPagedData(target, PagedMode::AllRowsCounted, StaffTable, QStringLiteral("*"),
                         StaffKey + QStringLiteral(" asc"), false, QString(), 1,
                         StaffKey + QLatin1Char('=') + QString::number(staffId))
        .ok;
}

// Returns an empty string on success and otherwise the message to show. savedKey stays 0 unless
// the save went through.
QString SaveStaffRecord(const StaffEntry &entry, int saveAction, int recordId,
                        TRightsGridModel *rights, bool mayGrantRights, MemTable *edit,
                        int *savedKey)
{
    if (savedKey)
        *savedKey = 0;
    // Gives the reference something to bind to when edit is null; an insert never reads from it.
    static const MemTable none;
    const MemTable &loaded = edit ? *edit : none;
    const bool update = saveAction == SaveActionKind::UpdateAndClose;
    // Nothing to compare with: the member was not there when the editor opened.
    if (update && loaded.currentRow() < 0)
        return RecordMissingText;

    SaveRequest request(BuildStaffSaveMaster(entry, loaded, saveAction, recordId, mayGrantRights,
                                             CurrentStaffSaveStamp()));
    // Without the permission no rights lines are added, so the save leaves the stored rights
    // alone.
    if (rights && mayGrantRights) {
        // The grid's model lives on the window thread, where its load also lands.
        bool added = false;
        SyncStep([&] { added = rights->AddRightsToSaveRequest(request, !update); });
        if (!added)
            return SaveFailedText;
    }
    const SaveReply reply = ExecuteSaveRequest(request);
    if (!reply.ok())
        return reply.msg;
    // A new member's key is known only from the reply, while an update keeps the key it was called
    // with.
    const int key = update ? recordId : reply.key;
    if (savedKey)
        *savedKey = key;
    // The row that later updates are compared with is renewed only after a successful save. If
    // reading it back fails, edit keeps the old row and the save still counts as done.
    if (edit) {
        MemTable saved;
        if (LoadStaffRow(&saved, key))
            edit->assign(std::move(saved));
    }
    return QString();
}

// Each piece starts with " and ", so it is meant to follow a condition already there, and the
// query must name the staff table a. Status Left with department Sales adds " and a.useflag=1 and
// a.department_name='Sales'"; a status other than the two tested adds nothing.
QString BuildStaffListCondition(const QString &keywordCondition, StaffStatus status,
                                const QString &department)
{
    QString condition = keywordCondition;
    if (status == StaffStatus::OnJob)
        condition += QStringLiteral(" and a.useflag=0");
    else if (status == StaffStatus::Left)
        condition += QStringLiteral(" and a.useflag=1");
    if (!department.isEmpty())
        condition += QStringLiteral(" and a.department_name=") + quoted(department);
    return condition;
}

// A staff row stores the department's name rather than its id, so name is the column a choice from
// these rows has to supply.
bool LoadStaffDepartments(MemTable *rows)
{
    return LoadPagedData(rows, PagedMode::AllRowsCounted, QStringLiteral("aa_department"),
                         QStringLiteral("departmentid,name"), QStringLiteral("name asc"), false,
                         QString(), 1, QStringLiteral("useflag=0"))
        .ok;
}
