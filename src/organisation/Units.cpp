/*
 * Maps the unit editor's entry onto a master record and passes it to the shared master-data save
 * together with the action, key and loaded row.
 */
#include "organisation/Units.h"

#include "organisation/AA_CalcformulaEdit1.h"

MasterRecord UnitRecord(const UnitEntry &entry)
{
    MasterRecord r;
    r.table = UnitTable;
    r.key = UnitKey;
    r.duplicateLabel = QStringLiteral("名称");
    r.nameTestedAtInsert = false;
    // An empty formula becomes DefaultCalcFormula here; one made of blanks is not empty and goes
    // through as typed.
    r.values = {
        {QStringLiteral("name"), entry.name},
        {QStringLiteral("namecode"), entry.code},
        {QStringLiteral("calcformula"), entry.formula.isEmpty() ? DefaultCalcFormula : entry.formula},
        {QStringLiteral("remark"), entry.remark},
        {QStringLiteral("defaultflag"), entry.isDefault},
        {QStringLiteral("useflag"), entry.stopped},
    };
    return r;
}

QString SaveUnitRecord(const UnitEntry &entry, int saveAction, int recordId, MemTable *edit)
{
    return SaveMasterRecord(UnitRecord(entry), saveAction, recordId, edit);
}
