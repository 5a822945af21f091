/*
 * Puts four dialog factories into the modal opener table, so that a dialog can be made from its
 * class name by code that does not include its header.
 */
#include "shell/SettingsDialogs.h"

#include "shell/Clt_MyCfg.h"
#include "shell/Clt_SysCfg.h"
#include "shell/Clt_UserInfo.h"
#include "shell/WindowOpeners.h"

void RegisterSettingsDialogs()
{
    // The lambda captures nothing and builds a new dialog on each call.
    RegisterModalOpener(QStringLiteral("TFrm_Clt_SysCfg"),
                        [](QWidget *parent) { return new TFrm_Clt_SysCfg(parent); });
    RegisterModalOpener(QStringLiteral("TFrm_Clt_MyCfg"),
                        [](QWidget *parent) { return new TFrm_Clt_MyCfg(parent); });
    RegisterModalOpener(QStringLiteral("TFrm_Clt_UserChangePWD"),
                        [](QWidget *parent) { return new TFrm_Clt_UserChangePWD(parent); });
    RegisterModalOpener(QStringLiteral("TFrm_Clt_UserInfo"),
                        [](QWidget *parent) { return new TFrm_Clt_UserInfo(parent); });
}
