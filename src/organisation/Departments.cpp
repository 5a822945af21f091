/*
 * Maps the department editor's input to columns of the department table and hands the record to
 * the shared master-data save.
 */
#include "organisation/Departments.h"

MasterRecord DepartmentRecord(const DepartmentEntry &entry)
{
    MasterRecord r;
    // nameColumn and duplicateScope are not set here, so they keep the defaults of MasterRecord,
    // unlike in DictionaryRecord.
    r.table = DepartmentTable;
    r.key = DepartmentKey;
    r.duplicateLabel = DepartmentNameLabel;
    r.values = {
        {QStringLiteral("name"), entry.name},
        {QStringLiteral("namecode"), entry.code},
        {QStringLiteral("controller"), entry.controller},
        {QStringLiteral("billmark"), entry.billmark},
        {QStringLiteral("remark"), entry.remark},
        {QStringLiteral("useflag"), entry.stopped},
    };
    return r;
}

QString SaveDepartmentRecord(const DepartmentEntry &entry, int saveAction, int recordId, MemTable *edit)
{
    return SaveMasterRecord(DepartmentRecord(entry), saveAction, recordId, edit);
}
