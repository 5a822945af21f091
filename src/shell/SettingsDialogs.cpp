#include "shell/SettingsDialogs.h"

#include "shell/Clt_MyCfg.h"
#include "shell/Clt_SysCfg.h"
#include "shell/Clt_UserInfo.h"
#include "shell/WindowOpeners.h"

#include <QKeyEvent>

bool FollowEnterChain(QObject *watched, QEvent *event, const QList<QWidget *> &chain)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    for (int i = 0; i + 1 < chain.size(); ++i) {
        if (chain.at(i) == watched) {
            chain.at(i + 1)->setFocus();
            return true;
        }
    }
    return false;
}

void RegisterSettingsDialogs()
{
    RegisterModalOpener(QStringLiteral("TFrm_Clt_SysCfg"),
                        [](QWidget *parent) { return new TFrm_Clt_SysCfg(parent); });
    RegisterModalOpener(QStringLiteral("TFrm_Clt_MyCfg"),
                        [](QWidget *parent) { return new TFrm_Clt_MyCfg(parent); });
    RegisterModalOpener(QStringLiteral("TFrm_Clt_UserChangePWD"),
                        [](QWidget *parent) { return new TFrm_Clt_UserChangePWD(parent); });
    RegisterModalOpener(QStringLiteral("TFrm_Clt_UserInfo"),
                        [](QWidget *parent) { return new TFrm_Clt_UserInfo(parent); });
}
