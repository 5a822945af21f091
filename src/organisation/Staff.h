// Staff members: what the staff editor saves. A member is saved with the changes of its rights
// in one save request; the staff code is the only unique value (drawn from numbering rule 3
// when a new member has none). Only an operator who may grant rights ("0103603") writes the
// administrator flag and the rights rows. No widget is touched here.
#pragma once

#include <QDate>
#include <QString>

class MemTable;
class TRightsGridModel;
struct SaveMaster;

inline const QString StaffTable = QStringLiteral("aa_staff");
inline const QString StaffKey = QStringLiteral("staffid");
// The staff list's column set, which also relabels the editor.
inline const QString StaffGridName = QStringLiteral("员工目录主项");
inline const QString GrantRightsRight = QStringLiteral("0103603");
inline constexpr int StaffCodeRule = 3;
inline const QString StaffNameEmptyText = QStringLiteral("员工姓名不能为空！");
inline const QString StaffCodeEmptyText = QStringLiteral("员工编号不能为空！");
inline const QString UpdateLogJoinText = QStringLiteral("最后更新于");

// What the editor shows, as typed.
struct StaffEntry {
    QString name, namecode, tablecode, phone;
    QDate birthday;
    QString sex, place, education, professional, school, job, department;
    QDate entrydate, leavedate;
    QString idcard, zip, adr, wxcode, e_mail, qq, remark;
    bool useflag = false;     // has left
    bool loginflag = true;
    bool sjy_flag = false;    // designer
    bool sk_flag = true;      // receiver
    bool fk_flag = false;     // payer
    bool ywy_flag = false;    // salesman
    bool gly_flag = false;    // administrator
};

// The time stamps and operator a save writes.
struct StaffSaveStamp {
    QString now;        // "yyyy-mm-dd hh:mm:ss"
    QString today;      // "yyyy-mm-dd"
    QString operatorName;
};
// Now, by the program's clock, and CurOperatorName.
StaffSaveStamp CurrentStaffSaveStamp();

// The master part of the save request. saveAction 0 or 1 inserts (the code as the number,
// drawn when empty), 2 updates the member recordId with the values that differ from the
// current row of `loaded`. Without mayGrantRights an insert writes no administrator and an
// update leaves the flag as stored.
SaveMaster BuildStaffSaveMaster(const StaffEntry &entry, const MemTable &loaded, int saveAction,
                                int recordId, bool mayGrantRights, const StaffSaveStamp &stamp);

// Saves the member and, when rights is given, the rights ticked in it (every ticked code for
// an insert, the changes for an update), in one transaction; the saved row is reloaded into
// `edit`, which holds the loaded row before (an update without one is refused as a member
// that no longer exists). Answers "" or the message to show; *savedKey gets the member's key.
// Any thread; rights must take no input meanwhile.
QString SaveStaffRecord(const StaffEntry &entry, int saveAction, int recordId,
                        TRightsGridModel *rights, bool mayGrantRights, MemTable *edit,
                        int *savedKey = nullptr);

// ---- the staff list ---------------------------------------------------------------------------

inline const QString StaffListCaption = QStringLiteral("员工目录");
// Which members the list shows by their left flag.
enum class StaffStatus { All, OnJob, Left };

// The full condition of a load: the keyword condition, the status and, when a department
// node is chosen (not empty), the members recorded under that name (quotes doubled).
QString BuildStaffListCondition(const QString &keywordCondition, StaffStatus status,
                                const QString &department);
// The departments the tree offers: the ones not stopped, "departmentid,name" by name.
bool LoadStaffDepartments(MemTable *rows);

// One member's row, all columns, into target ("staffid=0": no row, the columns only).
bool LoadStaffRow(MemTable *target, int staffId);
