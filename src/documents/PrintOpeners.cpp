/*
 * Registers with the shell a factory that makes a new print configuration window for the given
 * parent.
 */
#include "documents/PrintOpeners.h"

#include "documents/PR_PrintCfgList.h"
#include "shell/WindowOpeners.h"

void RegisterPrintOpeners()
{
    RegisterModalOpener(QStringLiteral("TFrm_PR_PrintCfgList"),
                        [](QWidget *parent) -> QDialog * { return new TFrm_PR_PrintCfgList(parent); });
}
