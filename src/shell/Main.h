// The main window: the ribbon on top, the window area with the child windows, a strip of
// tabs at the bottom with one tab per child (kept in step by caption), and the status bar.
#pragma once

#include "shell/ChildWindow.h"
#include "shell/Maintenance.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QStatusBar;
class QTabBar;
class QTimer;
class Ribbon;
struct MainCommand;

class TFrm_Main : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrm_Main(QWidget *parent = nullptr);
    ~TFrm_Main() override;

    // The program's main window (Frm_Main), nullptr before it exists.
    static TFrm_Main *instance();

    int Relogin = 0;                // 1 once a later post-login load was asked for
    bool CloseWithoutAsking = false; // closing skips the exit question
    bool SaleWindowExisted = false;  // the "业务开单" command found its child open

    Ribbon *dxRibbon1 = nullptr;
    QMdiArea *MdiArea = nullptr;
    QTabBar *cxPageControl1 = nullptr;   // the tab strip, one tab per child
    QStatusBar *dxRibbonStatusBar1 = nullptr;
    QTimer *LockTM = nullptr;            // idle check, off until the post-login load

    // ---- Child windows ------------------------------------------------------------------
    // Brings forward the child with that caption (maximised when it was minimised) and
    // selects its tab; true when a tab or a child with that caption exists.
    bool ActivateChildByCaption(const QString &caption);
    // Adds a tab for the child just shown (the current child unless a caption is given)
    // and selects it.
    void AddChildTab(const QString &caption = QString());
    // activate true selects the first tab with that caption, false removes it.
    void SyncChildTab(bool activate, const QString &caption);
    // Hosts a new child (caption given: it is named so first), sizes it to the work area,
    // shows it and adds its tab.
    QMdiSubWindow *OpenChildWindow(QWidget *form, const QString &caption = QString());
    // The open children in opening order, and one by caption (nullptr: none).
    QList<QMdiSubWindow *> ChildWindows() const;
    QMdiSubWindow *FindChildWindow(const QString &caption) const;
    // Removes every tab (the post-login load rebuilds them).
    void ClearChildTabs();

    // ---- Window menu ----------------------------------------------------------------------
    void CascadeChildren();
    void TileChildren();
    void ArrangeChildIcons();
    // Asks first; on yes closes every child but the welcome page, last first.
    void CloseAllChildren();
    // Minimises every child but the welcome page, last first, then selects its tab.
    void MinimizeAllChildren();

    // ---- Commands --------------------------------------------------------------------------
    // Runs the command of a ribbon button or menu item (also the welcome page's links).
    void RunCommand(const QString &handler);
    // Gives a command without a window of its own its action; an empty one removes it.
    void SetCommandAction(const QString &handler, std::function<void()> action);

    // The operation-log dialog of a document (0 sales, 1 outsourcing, 2 receipt or payment).
    void ShowOperationLog(int billId, int logFlag);

    // The sales-order list's "复制单据": opens "业务开单" (which copies the order whose keys are
    // in CopySourceHeaderId and CopySourceLinesId as it starts), or, when it is open already,
    // brings it forward and triggers the item "复制单据" of its popup menu "Pop_CopyData".
    // flag true does nothing.
    void OpenSaleBillForCopy(bool flag);
    // For the updater, when it ends the program to install an update: the close skips the
    // exit question.
    void CloseForUpdate();
    // "在线升级": the data module's update check with the command's three messages; once the
    // setup program has started, the program closes through CloseForUpdate.
    void B_M_UpdateClick();

    // ---- Post-login load --------------------------------------------------------------------
    // On a worker behind the wait window: the settings and the company name; while Relogin is
    // 0 also the default values and the tab reset; then ShowSessionInfo. Returns at once.
    // The first show after a login starts it; set Relogin := 1 before any later run.
    void StartSessionThread();
    // Window steps: every tab removed and the welcome page made when it is not open; the
    // caption, status panels 1 to 4 and the idle-lock timer.
    void ResetChildTabs();
    void ShowSessionInfo();
    // The default values of new documents read again, on the window thread.
    void ReloadDefaultValues();

    // ---- Idle lock, change of operator, exit ------------------------------------------------
    // The timer's check: locks once the operator's idle minutes (IdleLockMinutes > 0) have
    // passed without input to this program (IdleSource).
    void LockTMTimer();
    // "离开锁定": the login dialog in lock mode; after a login the session loads again.
    void B_S_LockClick();
    // "更换操作员": refused while two or more children are open; after a login the session
    // loads again, after a cancel the idle lock goes back on.
    void B_S_ChangeOPClick();
    // The exit on a worker: the exit backup, the temporary folder removed, then the program
    // ends once every worker has ended. Later calls do nothing.
    void StartExitThread();
    bool ExitStarted() const;

    // Shows the login dialog in a mode (LoginMode) and answers whether an operator logged in.
    // Tests put their own in place; an empty one restores the real dialog.
    using LoginRunner = std::function<bool(int mode)>;
    static void SetLoginRunner(LoginRunner runner);
    // What ends the program after the exit (the application's exit by default); for tests.
    static void SetProgramTerminator(std::function<void()> terminator);

    // ---- Maintenance tools ------------------------------------------------------------------
    int RefreshMode = 0;  // what StartRefresh runs: 0 the key counters, 1 the pinyin codes
    // How long a restore or a compaction waits for the open connections to be closed.
    int ConnectionCloseTimeoutMs = MaintenanceCloseTimeoutMs;

    // "备份数据": the save dialog with the default name; the copy on a worker behind the
    // wait window, then "备份成功！" or "备份失败！" with the reason.
    void ManualBackup();
    // "恢复数据": the OK/Cancel question, the open dialog, then on a worker the check, the
    // closing of every connection and the copy; after a restore the program ends at once
    // (no exit question, no exit backup), otherwise it goes on.
    void RestoreDataFile();
    // "压缩数据": the compaction on a worker behind the wait window, the idle lock paused.
    void StartCompaction();
    // "刷新主键值" / "刷新首拼码": RefreshKeysOrCodes(RefreshMode) on a worker behind the wait
    // window, then "刷新成功！" or "刷新失败！".
    void StartRefresh();
    // Window step: false pauses the idle-lock timer, true puts it back as it was before.
    void SetMaintenanceTimers(bool enabled);

    // ---- Status bar and messages -------------------------------------------------------------
    // Panels 0 to 4: state, installation folder, today, operator, web site.
    QLabel *StatusPanel(int index) const;
    void SetStatusText(int index, const QString &text);
    void ShowMainMessage(const QString &text);
    // The main window's own wait step: show puts up the shared wait window with the text
    // and disables the main window; hide takes it down and enables the window again.
    void ShowMainWait(bool show, const QString &text);

signals:
    // After the dictionaries window closed: the default values of new documents are read again.
    void defaultValuesReloadRequested();
    // After the company information or the settings were saved (Relogin is 1 by then):
    // the post-login load runs again.
    void sessionReloadRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab and Shift+Tab from the window's own controls (the ribbon, the tab strip): into the
    // child window in front, where its focus was, and never into a child behind it (which
    // would come forward and keep the keys). Within a child the keys go round that child.
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    // Asks "是否确定退出系统？" (unless CloseWithoutAsking), then each child holding unsaved work
    // whether to drop it, and starts the exit; the window itself never closes here.
    void closeEvent(QCloseEvent *event) override;

private:
    // Each child holding unsaved work, brought forward, asks whether to drop it; false when
    // one was kept.
    bool ChildrenMayClose();
    void buildStatusBar();
    int tabIndex(const QString &caption) const;
    void selectTab(int index);
    void bringForward(QMdiSubWindow *sub);
    void updateTabCloseButtons();
    void onTabChanged(int index);
    void onTabCloseRequested(int index);
    void onSubWindowActivated(QMdiSubWindow *sub);
    void onChildClosed(TChildHost *host);
    void updateWorkArea();

    bool commandAllowed(const MainCommand &command);
    void installCommandActions();
    void installSession();
    bool runLogin(int mode);
    void TerminateProgram();
    void installMaintenanceActions();
    void RunCompaction();
    void RunRefresh(int mode);
    void finishRestore(int result, const QString &backupVersion);
    void openChildCommand(const MainCommand &command);
    void runModalCommand(const MainCommand &command);
    void afterModalCommand(const MainCommand &command, bool saved);

    QList<QLabel *> m_panels;
    QHash<QString, std::function<void()>> m_actions;
    bool m_syncingTabs = false;
    bool m_bringingForward = false;
    bool m_sessionStarted = false;
    bool m_exiting = false;
    bool m_lockBeforeMaintenance = false;
};
