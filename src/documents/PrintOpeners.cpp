#include "documents/PrintOpeners.h"

#include "documents/BillPrint.h"
#include "documents/PR_PrintCfgList.h"
#include "platform/MemTable.h"
#include "platform/ReportDesigner.h"
#include "platform/ReportEngine.h"
#include "shell/WindowOpeners.h"

void RegisterPrintOpeners()
{
    RegisterModalOpener(QStringLiteral("TFrm_PR_PrintCfgList"),
                        [](QWidget *parent) -> QDialog * { return new TFrm_PR_PrintCfgList(parent); });
    // Design mode of a print: the designer offers the print's data sets and functions.
    PrintDesigner() = [](QWidget *parent, const QString &path, ReportEngine &report) {
        ReportDesignSources sources;
        for (const QString &name : {QStringLiteral("frxDBDataset1"), QStringLiteral("frxDBDataset2")})
            if (const MemTable *t = report.dataSet(name))
                sources.dataSets.append({name, t->fieldNames()});
        for (const ReportFunction &f : report.functions())
            sources.functions.append(f.name);
        DesignReportTemplate(parent, path, sources);
    };
}
