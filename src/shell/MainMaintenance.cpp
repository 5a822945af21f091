// The main window's maintenance tools: backup, restore, compaction, the refreshes and the
// update check. The data work runs on workers (shell/Maintenance.*); this side asks, waits
// and tells.
#include "shell/Main.h"

#include "platform/Prompts.h"
#include "shared/Clt_DM2.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"
#include "shell/Backup.h"
#include "shell/Maintenance.h"
#include "shell/WindowOpeners.h"

#include <QFileInfo>
#include <QTimer>

void TFrm_Main::installMaintenanceActions()
{
    SetCommandAction(QStringLiteral("B_T_BfsjClick"), [this] { ManualBackup(); });
    SetCommandAction(QStringLiteral("B_T_HfsjClick"), [this] { RestoreDataFile(); });
    SetCommandAction(QStringLiteral("B_T_YssjClick"), [this] { StartCompaction(); });
    // Both refresh commands share StartRefresh, which takes its mode from RefreshMode, so the
    // member is set before the call.
    SetCommandAction(QStringLiteral("B_T_SxzjzClick"), [this] {
        RefreshMode = RefreshKeys;
        StartRefresh();
    });
    SetCommandAction(QStringLiteral("B_T_SxspmClick"), [this] {
        RefreshMode = RefreshNameCodes;
        StartRefresh();
    });
    SetCommandAction(QStringLiteral("B_M_UpdateClick"), [this] { B_M_UpdateClick(); });
}

// Calls come in pairs on the window thread: false notes whether the idle lock was running and
// stops it, true starts it again if it was. Pairs must not nest: a second false would note the
// stopped timer, and the next true would then leave the lock off.
void TFrm_Main::SetMaintenanceTimers(bool enabled)
{
    if (!enabled) {
        m_lockBeforeMaintenance = LockTM->isActive();
        LockTM->stop();
    } else if (m_lockBeforeMaintenance) {
        LockTM->start();
    }
}

// ---- Backup -----------------------------------------------------------------------------------

void TFrm_Main::ManualBackup()
{
    // The name is a proposal for the dialog; an empty answer means the operator cancelled, and no
    // worker starts.
    const QString name = BackupFileName(ManualBackupWord, CurOperatorName, Prompts::today());
    const QString target = Prompts::saveFileName(this, QStringLiteral("备份数据"), name, BackupFileFilter);
    if (target.isEmpty())
        return;
    RunWorker(this, [this, target] {
        // An empty failure means success, so the text starts filled: work that ends before
        // assigning it is told as a failed backup.
        QString failure = QStringLiteral("unexpected error");
        WorkBehindWait([this](bool show, const QString &text) { ShowMainWait(show, text); },
                       WaitTextBackup, [&] { failure = BackupBusinessDatabase(target); });
        const QString answer = failure.isEmpty() ? BackupDoneText : BackupFailedText + "\n" + failure;
        SyncStep([this, answer] { ShowMainMessage(answer); });
    });
}

// ---- Restore ----------------------------------------------------------------------------------

void TFrm_Main::RestoreDataFile()
{
    if (!Prompts::confirm(this, RestoreQuestionText, Prompts::InfoCaption))
        return;
    const QString source = Prompts::openFileName(this, QStringLiteral("恢复数据"), QString(), BackupFileFilter);
    // A path that names no existing file, such as a folder, ends the command without a message.
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return;
    // The program ends after a restore: typed work not saved asks first, and one kept stops it.
    if (!ChildrenMayClose())
        return;
    // The lock dialog would reach for a connection the restore has closed.
    SetMaintenanceTimers(false);
    const int timeoutMs = ConnectionCloseTimeoutMs;
    // Each early return above comes before the idle lock is stopped. From here finishRestore takes
    // over: it ends the program or turns the lock back on.
    RunWorker(this, [this, source, timeoutMs] {
        // Starts as Failed, so work that ends without an answer reaches the branch that turns the
        // lock back on.
        RestoreResult result = RestoreResult::Failed;
        QString backupVersion;
        WorkBehindWait([this](bool show, const QString &text) { ShowMainWait(show, text); },
                       RestoreWaitText,
                       [&] { result = RestoreBusinessDatabase(source, timeoutMs, {}, &backupVersion); });
        SyncStep([this, result, backupVersion] { finishRestore(int(result), backupVersion); });
    });
}

// Runs on the window thread as the worker's last step. Restored returns inside the switch and
// leaves the lock off; the other results tell the operator and fall through to
// SetMaintenanceTimers(true), since RestoreBusinessDatabase allows connections again when it
// fails.
void TFrm_Main::finishRestore(int result, const QString &backupVersion)
{
    switch (RestoreResult(result)) {
    case RestoreResult::Restored:
        // Nothing may start any more, and the end skips the question and the exit backup.
        m_exiting = true;
        // With m_exiting already set, a close request during the message is ignored by closeEvent,
        // and StartExitThread returns at once.
        ShowMainMessage(RestoreDoneText);
        setEnabled(false);
        // Merely queues the end. This step still runs inside a worker's SyncStep, and waiting here
        // for all workers would wait for that same worker.
        TerminateProgram();
        return;
    case RestoreResult::NotABackup:
        ShowMainMessage(NotABackupText);
        break;
    case RestoreResult::NewerVersion:
        ShowMainMessage(NewerBackupText(backupVersion));
        break;
    case RestoreResult::Failed:
        ShowMainMessage(RestoreFailedText);
        break;
    }
    SetMaintenanceTimers(true);
}

// ---- Compaction -------------------------------------------------------------------------------

void TFrm_Main::StartCompaction()
{
    RunWorker(this, [this] { RunCompaction(); });
}

// Runs on the worker, so whatever touches the window or its timer goes through SyncStep.
void TFrm_Main::RunCompaction()
{
    const int timeoutMs = ConnectionCloseTimeoutMs;
    QString answer = CompactionFailedText;
    // Must come before the connections are closed: the idle lock opens a login dialog, which would
    // need one of them.
    SyncStep([this] { SetMaintenanceTimers(false); });
    WorkBehindWait([this](bool show, const QString &text) { ShowMainWait(show, text); },
                   CompactionWaitText, [&] { answer = CompactDataFile(timeoutMs); });
    // By now CompactDataFile has allowed connections again, whether VACUUM worked or not, so the
    // lock may run.
    SyncStep([this, answer] {
        ShowMainMessage(answer);
        SetMaintenanceTimers(true);
    });
}

// ---- Refresh ----------------------------------------------------------------------------------

void TFrm_Main::StartRefresh()
{
    // Copied on the window thread: a second refresh command that changes RefreshMode leaves a run
    // under way with its own mode.
    const int mode = RefreshMode;
    RunWorker(this, [this, mode] { RunRefresh(mode); });
}

void TFrm_Main::RunRefresh(int mode)
{
    QString answer = RefreshFailedText;
    WorkBehindWait([this](bool show, const QString &text) { ShowMainWait(show, text); },
                   RefreshWaitText, [&] {
                       // RefreshKeysOrCodes answers an empty text on success, which is replaced by
                       // the done text; otherwise its failure text is shown as it is.
                       answer = RefreshKeysOrCodes(mode);
                       if (answer.isEmpty())
                           answer = RefreshDoneText;
                   });
    SyncStep([this, answer] { ShowMainMessage(answer); });
}

// ---- Update check -----------------------------------------------------------------------------

void TFrm_Main::B_M_UpdateClick()
{
    if (!Clt_DM1) {
        ShowInfoBox(NotAvailableText, this);
        return;
    }
    // The worker checks with a copy: nothing it reads changes under it.
    TAutoUpgrader upgrader = Clt_DM1->AutoUpgrader1;
    // The texts are set on the copy, so the data module's own upgrader keeps its values.
    upgrader.AskUpgradeText = UpdateAskText;
    upgrader.NoInfoFileText = UpdateNoInfoText;
    upgrader.NoUpdateText = UpdateNoneText;
    RunWorker(this, [this, upgrader]() mutable {
        // CheckUpdate receives the wait window's callback and shows it itself, so no
        // WorkBehindWait surrounds it.
        const UpdateOutcome outcome = upgrader.CheckUpdate(
            this, [this](bool show, const QString &text) { ShowMainWait(show, text); });
        // Only a started setup ends the program; otherwise the exit question stays.
        if (outcome == UpdateOutcome::Started)
            SyncStep([this] { CloseForUpdate(); });
    });
}
