// The main window's session: the load after every login, the idle lock, the change of
// operator and the exit with its backup.
#include "shell/Main.h"

#include "platform/IdleSource.h"
#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"
#include "shell/Backup.h"
#include "shell/ChildWindow.h"
#include "shell/Clt_LoginUser.h"
#include "shell/MainLoad.h"
#include "shell/WindowOpeners.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

TFrm_Main::LoginRunner &loginRunner()
{
    static TFrm_Main::LoginRunner runner;
    return runner;
}

std::function<void()> &programTerminator()
{
    static std::function<void()> terminator;
    return terminator;
}

// Typed work not saved in a child window or in a shown window of its own (a modal editor).
bool HoldsTypedWork(const TFrm_Main &main)
{
    const QList<QMdiSubWindow *> children = main.ChildWindows();
    for (const QMdiSubWindow *sub : children) {
        const auto *form = qobject_cast<const TChildForm *>(sub->widget());
        if (form && form->HoldsUnsavedWork())
            return true;
    }
    return ShownWindowHoldsUnsavedWork();
}

} // namespace

void TFrm_Main::SetLoginRunner(LoginRunner runner)
{
    loginRunner() = std::move(runner);
}

void TFrm_Main::SetProgramTerminator(std::function<void()> terminator)
{
    programTerminator() = std::move(terminator);
}

bool TFrm_Main::runLogin(int mode)
{
    if (const LoginRunner &runner = loginRunner())
        return runner(mode);
    return RunLoginDialog(mode);
}

void TFrm_Main::installSession()
{
    IdleSource::StartWatching();
    connect(LockTM, &QTimer::timeout, this, &TFrm_Main::LockTMTimer);
    connect(this, &TFrm_Main::sessionReloadRequested, this, &TFrm_Main::StartSessionThread);
    connect(this, &TFrm_Main::defaultValuesReloadRequested, this, &TFrm_Main::ReloadDefaultValues);
    // Leaving the lock dialog with yes ends the program.
    TFrm_Clt_LoginUser::SetLockExitAction([] {
        if (TFrm_Main *main = TFrm_Main::instance())
            main->StartExitThread();
    });
    TFrm_Clt_LoginUser::SetUnsavedWorkCheck([] {
        const TFrm_Main *main = TFrm_Main::instance();
        return main && HoldsTypedWork(*main);
    });
}

// ---- Post-login load ------------------------------------------------------------------------

void TFrm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first show after a login loads the session; without a login there is nothing to load.
    if (!m_sessionStarted && LoginSucceeded) {
        m_sessionStarted = true;
        StartSessionThread();
    }
}

void TFrm_Main::StartSessionThread()
{
    const bool first = Relogin == 0;
    const QString operatorName = CurOperatorName;
    // The worker converts over copies of the values in force and hands the results back in
    // steps, so nothing outside the window thread writes the program-wide values.
    RunWorker(this, [this, first, operatorName, settings = SystemSettings::Current(),
                     defaults = DefaultValues::Current()]() mutable {
        WorkBehindWait(WaitTextLoading, [&] {
            LoadSystemSettings(settings);
            SyncStep([&] { settings.Apply(); });
            if (first) {
                LoadDefaultValues(defaults, operatorName);
                SyncStep([&] {
                    defaults.Apply();
                    // A failing welcome page must not keep the caption and the lock away.
                    ProtectedWork([this] { ResetChildTabs(); });
                });
            }
            SyncStep([this] { ShowSessionInfo(); });
        });
    });
}

void TFrm_Main::ResetChildTabs()
{
    ClearChildTabs();
    if (ActivateChildByCaption(WelcomeCaption))
        return;
    const ChildOpener opener = FindChildOpener(QStringLiteral("TFrm_XT_Welcome"));
    if (!opener)
        return;
    if (QWidget *form = opener(this)) {
        if (QMdiSubWindow *sub = OpenChildWindow(form, WelcomeCaption))
            sub->showMaximized();
    }
}

void TFrm_Main::ShowSessionInfo()
{
    setWindowTitle(SessionCaption(SoftName));
    SetStatusText(1, InstallFolderStatusText());
    SetStatusText(2, TodayStatusText(Prompts::today()));
    SetStatusText(3, OperatorStatusText(CurOperatorName, CurRole));
    SetStatusText(4, WebSiteStatusText());
    LockTM->start();
}

void TFrm_Main::ReloadDefaultValues()
{
    DefaultValues values = DefaultValues::Current();
    LoadDefaultValues(values, CurOperatorName);
    values.Apply();
}

// ---- Idle lock and change of operator -------------------------------------------------------

void TFrm_Main::LockTMTimer()
{
    // Read once: a post-login load may rewrite it meanwhile.
    const int minutes = IdleLockMinutes;
    if (minutes <= 0)
        return;
    if (IdleSource::IdleMilliseconds() / 1000 >= qint64(minutes) * 60)
        B_S_LockClick();
}

void TFrm_Main::B_S_LockClick()
{
    LockTM->stop();
    if (runLogin(LoginMode::Lock)) {
        Relogin = 1;
        StartSessionThread();
    }
    // Otherwise the operator left the program from the lock dialog (the exit runs).
}

void TFrm_Main::B_S_ChangeOPClick()
{
    if (ChildWindows().size() >= 2) {
        ShowInfoBox(QStringLiteral("请先关闭除【导航窗口】外的所有子窗口！"), this);
        return;
    }
    LockTM->stop();
    if (runLogin(LoginMode::ChangeOperator)) {
        Relogin = 1;
        StartSessionThread();
    } else {
        // The previous operator stays, and so does the lock.
        LockTM->start();
    }
}

// ---- Exit -----------------------------------------------------------------------------------

void TFrm_Main::closeEvent(QCloseEvent *event)
{
    // The window stays until the exit sequence ends the program.
    event->ignore();
    if (m_exiting)
        return;
    LockTM->stop();
    // The updater's close skips the exit question, never the one of a window's unsaved work.
    if ((CloseWithoutAsking || Prompts::question(this, QStringLiteral("是否确定退出系统？")))
        && ChildrenMayClose())
        StartExitThread();
    else
        LockTM->start();
}

bool TFrm_Main::ChildrenMayClose()
{
    // The exit frees the children without closing them: each holding unsaved work asks here,
    // shown in front, and one kept stops the exit.
    for (QMdiSubWindow *sub : ChildWindows()) {
        auto *form = qobject_cast<TChildForm *>(sub->widget());
        if (!form || !form->HoldsUnsavedWork())
            continue;
        bringForward(sub);
        if (!form->MayClose())
            return false;
    }
    return true;
}

void TFrm_Main::StartExitThread()
{
    if (m_exiting)
        return;
    m_exiting = true;
    LockTM->stop();
    const QString operatorName = CurOperatorName;
    RunWorker(this, [this, operatorName] {
        WorkBehindWait(WaitTextBackup, [&] {
            // A save still running belongs in the day's copy.
            WaitForAllWorkers();
            ExitBackup(operatorName);
            ClearTempFolder();
        });
        SyncStep([this] {
            setEnabled(false);
            TerminateProgram();
        });
    });
}

void TFrm_Main::TerminateProgram()
{
    // Called as the exit worker's last step: the program ends once every worker has ended,
    // that one included.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        WaitForAllWorkers();
        if (const auto &terminator = programTerminator())
            terminator();
        else
            QCoreApplication::exit(0);
    });
}

bool TFrm_Main::ExitStarted() const
{
    return m_exiting;
}
