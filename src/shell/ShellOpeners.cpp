/*
 * Fills the opener tables with one modal dialog and two child windows, each under its class name.
 */
#include "shell/ShellOpeners.h"

#include "shell/Clt_OpLog.h"
#include "shell/Clt_SysLog.h"
#include "shell/WindowOpeners.h"
#include "shell/XT_Welcome.h"

void RegisterShellOpeners()
{
    RegisterModalOpener(QStringLiteral("TFrm_Clt_OpLog"),
                        [](QWidget *parent) { return new TFrm_Clt_OpLog(parent); });
    // Child openers have a table apart from the modal ones, so FindModalOpener does not find these
    // two.
    RegisterChildOpener(QStringLiteral("TFrm_Clt_SysLog"),
                        [](QWidget *parent) { return new TFrm_Clt_SysLog(parent); });
    RegisterChildOpener(QStringLiteral("TFrm_XT_Welcome"),
                        [](QWidget *parent) { return new TFrm_XT_Welcome(parent); });
}
