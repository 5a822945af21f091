// Database work runs on short-lived worker threads; everything that touches a widget runs
// back on the window thread as a synchronised step, while the worker waits for it.
//
// A worker belongs to a window (its owner). Steps made for that window are dropped once the
// window is destroyed, so a window may close while its worker still runs. The worker
// itself never touches a widget.
//
//   void TFrm_X::StartLoad()                       // window thread, returns at once
//   {
//       RunWorker(this, [this] {
//           QString msg;
//           WorkBehindWait(WaitTextSaving, [&] {   // show wait, protected work, hide
//               msg = SaveSomething();              // data routine, own connection
//               SyncStep([&] { FillControls(); });  // screen work
//           });
//           ShowResultText(msg);                    // after the window is usable again
//       });
//   }
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <tuple>

class QWidget;
class TActivityIndicator;

// ---- Steps on the window thread ---------------------------------------------------------

// Runs step on the window thread and waits for it; on the window thread it runs at once.
// window null: the step is tied to no window and always runs. Otherwise the step is
// dropped (false) when the window has been destroyed. An exception of the step is raised
// again in the caller. A worker may pass its own owner even after it was destroyed.
bool RunOnWindowThread(QObject *window, const std::function<void()> &step);

// As RunOnWindowThread for the current worker's owner (no window outside a worker).
bool SyncStep(const std::function<void()> &step);

// A tracking pointer for a window: the current worker's own (made on the window thread when
// the worker started) when window is its owner, else a new one.
QPointer<QObject> WindowGuardFor(QObject *window);

namespace WorkerDetail {
bool RunGuarded(const QPointer<QObject> &guard, bool guarded, const std::function<void()> &step);
}

// ---- Synchronised steps with bound arguments --------------------------------------------

// A closure with its arguments copied when the step is made (so the worker may change its
// variables at once), run on the window thread by Invoke. Reference-counted through
// std::shared_ptr; pointers among the arguments must stay valid until the step has run.
template <typename... Args>
class TMySyncProcedureN
{
public:
    using Closure = std::function<void(Args...)>;

    TMySyncProcedureN(QObject *window, Closure closure, Args... args)
        : m_args(std::move(args)...), m_closure(std::move(closure)),
          m_window(WindowGuardFor(window)), m_guarded(window != nullptr)
    {}

    // Runs the closure with the stored arguments, in declaration order, on the window
    // thread; false when dropped because the window is gone.
    bool Invoke() const
    {
        return WorkerDetail::RunGuarded(m_window, m_guarded,
                                        [this] { std::apply(m_closure, m_args); });
    }

private:
    std::tuple<Args...> m_args;
    Closure m_closure;
    QPointer<QObject> m_window;
    bool m_guarded;
};

using TMySyncProcedure = TMySyncProcedureN<>;
template <typename T1>
using TMySyncProcedure1 = TMySyncProcedureN<T1>;
template <typename T1, typename T2>
using TMySyncProcedure2 = TMySyncProcedureN<T1, T2>;
template <typename T1, typename T2, typename T3>
using TMySyncProcedure3 = TMySyncProcedureN<T1, T2, T3>;

// Factories: a closure (or a method of the window) and its arguments in declaration order.
template <typename T1>
std::shared_ptr<TMySyncProcedure1<T1>> MakeSyncProcedure1(QObject *window,
                                                          std::function<void(T1)> closure, T1 a1)
{
    return std::make_shared<TMySyncProcedure1<T1>>(window, std::move(closure), std::move(a1));
}
template <typename T1, typename W, typename C, typename P1>
std::shared_ptr<TMySyncProcedure1<T1>> MakeSyncProcedure1(W *window, void (C::*method)(P1), T1 a1)
{
    return MakeSyncProcedure1<T1>(window, std::function<void(T1)>([window, method](T1 v) {
                                      (window->*method)(v);
                                  }), std::move(a1));
}

template <typename T1, typename T2>
std::shared_ptr<TMySyncProcedure2<T1, T2>> MakeSyncProcedure2(QObject *window,
                                                              std::function<void(T1, T2)> closure,
                                                              T1 a1, T2 a2)
{
    return std::make_shared<TMySyncProcedure2<T1, T2>>(window, std::move(closure),
                                                       std::move(a1), std::move(a2));
}
template <typename T1, typename T2, typename W, typename C, typename P1, typename P2>
std::shared_ptr<TMySyncProcedure2<T1, T2>> MakeSyncProcedure2(W *window, void (C::*method)(P1, P2),
                                                              T1 a1, T2 a2)
{
    return MakeSyncProcedure2<T1, T2>(window, std::function<void(T1, T2)>([window, method](T1 v1, T2 v2) {
                                          (window->*method)(v1, v2);
                                      }), std::move(a1), std::move(a2));
}

template <typename T1, typename T2, typename T3>
std::shared_ptr<TMySyncProcedure3<T1, T2, T3>> MakeSyncProcedure3(QObject *window,
                                                                  std::function<void(T1, T2, T3)> closure,
                                                                  T1 a1, T2 a2, T3 a3)
{
    return std::make_shared<TMySyncProcedure3<T1, T2, T3>>(window, std::move(closure), std::move(a1),
                                                           std::move(a2), std::move(a3));
}
template <typename T1, typename T2, typename T3, typename W, typename C, typename P1, typename P2,
          typename P3>
std::shared_ptr<TMySyncProcedure3<T1, T2, T3>> MakeSyncProcedure3(W *window,
                                                                  void (C::*method)(P1, P2, P3),
                                                                  T1 a1, T2 a2, T3 a3)
{
    return MakeSyncProcedure3<T1, T2, T3>(
        window, std::function<void(T1, T2, T3)>([window, method](T1 v1, T2 v2, T3 v3) {
            (window->*method)(v1, v2, v3);
        }), std::move(a1), std::move(a2), std::move(a3));
}

// ---- Workers ------------------------------------------------------------------------------

// The body of a worker thread.
class TMyAnonymousProcedure
{
public:
    explicit TMyAnonymousProcedure(std::function<void()> closure) : m_closure(std::move(closure)) {}
    void Invoke() const { m_closure(); }

private:
    std::function<void()> m_closure;
};

std::shared_ptr<TMyAnonymousProcedure> NewAnonymousProcedure(std::function<void()> closure);

// Starts a thread that runs the procedure and ends by itself; nobody waits for it. Any
// exception that leaves the body is dropped and logged (except the operator-message abort).
// owner (may be null) is the window the worker works for. Call on the window thread, or from
// a worker for its own owner.
void StartAnonymousThread(QObject *owner, std::shared_ptr<TMyAnonymousProcedure> procedure);

// NewAnonymousProcedure + StartAnonymousThread.
void RunWorker(QObject *owner, std::function<void()> body);

// Running workers: all, or those of one window (a window must not be freed under one).
int RunningWorkerCount();
int RunningWorkerCount(const QObject *owner);

// Waits until every worker has ended, keeping the window thread's steps running meanwhile;
// called by a worker, until every other worker has ended. timeoutMs < 0 waits as long as it
// takes; false when the time ran out. Never call it from a step (the waiting worker could
// never end).
bool WaitForAllWorkers(int timeoutMs = -1);

// Signals of the worker registry, delivered on the window thread.
class WorkerMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    // The last worker of owner ended (owner may already be destroyed: compare only).
    void ownerIdle(QObject *owner);
    void allIdle();
};
WorkerMonitor *Workers();

// ---- The worker pattern ---------------------------------------------------------------

// Logs a dropped exception under ErrorCode::Worker, unless it is the operator-message abort.
void DropWorkerException(std::exception_ptr error);

// Runs work, dropping (and logging) any exception; false when it raised.
bool ProtectedWork(const std::function<void()> &work);

// The pattern of every worker: step showWait(true, text); work, protected; step
// showWait(false, "") whether or not work raised. The show and hide steps are dropped when
// the worker's window is gone. True when work ended normally.
bool WorkBehindWait(const std::function<void(bool show, const QString &text)> &showWait,
                    const QString &text, const std::function<void()> &work);
// The same with the plain two-argument ShowWait of the worker's owner (ShowWaitStep).
bool WorkBehindWait(const QString &text, const std::function<void()> &work);
// The same with an activity indicator (and the grid under it locked) instead of the wait
// window; the window stays usable.
bool WorkBehindIndicator(TActivityIndicator *indicator, const std::function<void()> &work,
                         QWidget *grid = nullptr);

// Step body: shows or hides the indicator and locks or unlocks the grid's painting. The
// indicator should sit over the grid, not inside it.
void ShowGridIndicator(QWidget *grid, TActivityIndicator *indicator, bool on);

// Follow-up of a data routine's answer, as a step of the current worker's owner: an empty
// text or "no" shows nothing, any other text the information box "提示".
void ShowResultText(const QString &result);
