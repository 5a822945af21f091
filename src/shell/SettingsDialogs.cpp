#include "shell/SettingsDialogs.h"

#include "shell/Clt_MyCfg.h"
#include "shell/Clt_SysCfg.h"
#include "shell/Clt_UserInfo.h"
#include "shell/WindowOpeners.h"

#include <QKeyEvent>

bool FollowEnterChain(QObject *watched, QEvent *event, const QList<QWidget *> &chain)
{
    QList<EnterLink> links;
    for (int i = 0; i + 1 < chain.size(); ++i)
        links.append({chain.at(i), chain.at(i + 1), nullptr});
    return FollowEnterChain(watched, event, links);
}

bool FollowEnterChain(QObject *watched, QEvent *event, const QList<EnterLink> &links)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    for (const EnterLink &link : links) {
        if (link.control != watched || !link.next)
            continue;
        QWidget *target = link.next;
        if (!target->isEnabled() && link.nextWhenDisabled)
            target = link.nextWhenDisabled;
        // Enter moves on as Tab does: a box entered so has its text selected, and what is
        // typed next replaces it rather than being appended to it.
        target->setFocus(Qt::TabFocusReason);
        return true;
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
