#include "shared/Workers.h"

#include "platform/ActivityIndicator.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/TextHelpers.h"
#include "shared/UserAbort.h"
#include "shared/WaitLoading1.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <QWidget>

namespace {

// What a worker thread knows about itself.
struct WorkerContext
{
    QObject *owner = nullptr;          // compared only; may dangle once the window is gone
    QPointer<QObject> guard;           // made on the window thread
};

thread_local WorkerContext *t_worker = nullptr;

QMutex g_mutex;
QWaitCondition g_otherEnded;        // woken whenever a worker ends
int g_running = 0;
QHash<const QObject *, int> g_perOwner;
QSet<QThread *> g_threads;             // started and not yet deleted

QMutex g_monitorMutex;
QPointer<WorkerMonitor> g_monitor;

bool OnWindowThread()
{
    return !qApp || QThread::currentThread() == qApp->thread();
}

void WorkerEnded(QObject *owner)
{
    bool ownerIdle = false, allIdle = false;
    {
        QMutexLocker lock(&g_mutex);
        --g_running;
        if (owner) {
            auto it = g_perOwner.find(owner);
            if (it != g_perOwner.end() && --it.value() <= 0) {
                g_perOwner.erase(it);
                ownerIdle = true;
            }
        }
        allIdle = g_running == 0;
        g_otherEnded.wakeAll();
    }
    WorkerMonitor *monitor = Workers();
    if (ownerIdle)
        emit monitor->ownerIdle(owner);
    if (allIdle)
        emit monitor->allIdle();
}

} // namespace

// ---- Steps ------------------------------------------------------------------------------

QPointer<QObject> WindowGuardFor(QObject *window)
{
    if (t_worker && window && window == t_worker->owner)
        return t_worker->guard;
    return QPointer<QObject>(window);
}

bool WorkerDetail::RunGuarded(const QPointer<QObject> &guard, bool guarded,
                              const std::function<void()> &step)
{
    if (OnWindowThread()) {
        if (guarded && guard.isNull())
            return false;
        step();
        return true;
    }
    // Queued to the application object, not to the window: a window deleted while the
    // step waits would take the pending call with it and the worker would wait forever.
    bool ran = false;
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            if (guarded && guard.isNull())
                return;
            ran = true;
            try {
                step();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
    return ran;
}

bool RunOnWindowThread(QObject *window, const std::function<void()> &step)
{
    return WorkerDetail::RunGuarded(WindowGuardFor(window), window != nullptr, step);
}

bool SyncStep(const std::function<void()> &step)
{
    if (t_worker)
        return WorkerDetail::RunGuarded(t_worker->guard, t_worker->owner != nullptr, step);
    return WorkerDetail::RunGuarded({}, false, step);
}

// ---- Workers ----------------------------------------------------------------------------

std::shared_ptr<TMyAnonymousProcedure> NewAnonymousProcedure(std::function<void()> closure)
{
    return std::make_shared<TMyAnonymousProcedure>(std::move(closure));
}

void StartAnonymousThread(QObject *owner, std::shared_ptr<TMyAnonymousProcedure> procedure)
{
    auto context = std::make_shared<WorkerContext>();
    context->owner = owner;
    context->guard = WindowGuardFor(owner);
    Workers(); // made on this side, before any worker can signal

    QThread *thread = QThread::create([context, procedure] {
        t_worker = context.get();
        try {
            procedure->Invoke();
        } catch (...) {
            DropWorkerException(std::current_exception());
        }
        // Closed here, not at the thread's very end: a wait for the thread can return before
        // that, and the program may be ending.
        CloseKeptConnections();
        t_worker = nullptr;
        WorkerEnded(context->owner);
    });
    {
        QMutexLocker lock(&g_mutex);
        ++g_running;
        if (owner)
            ++g_perOwner[owner];
        g_threads.insert(thread);
    }
    QObject::connect(thread, &QObject::destroyed, [thread] {
        QMutexLocker lock(&g_mutex);
        g_threads.remove(thread);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // A worker starting the next worker: the thread object must live where events run.
    if (qApp && thread->thread() != qApp->thread())
        thread->moveToThread(qApp->thread());
    thread->start();
}

void RunWorker(QObject *owner, std::function<void()> body)
{
    StartAnonymousThread(owner, NewAnonymousProcedure(std::move(body)));
}

int RunningWorkerCount()
{
    QMutexLocker lock(&g_mutex);
    return g_running;
}

int RunningWorkerCount(const QObject *owner)
{
    QMutexLocker lock(&g_mutex);
    return g_perOwner.value(owner, 0);
}

WorkerMonitor *Workers()
{
    QMutexLocker lock(&g_monitorMutex);
    if (!g_monitor) {
        g_monitor = new WorkerMonitor;
        if (qApp) {
            if (OnWindowThread())
                g_monitor->setParent(qApp);
            else
                g_monitor->moveToThread(qApp->thread());
        }
    }
    return g_monitor;
}

bool WaitForAllWorkers(int timeoutMs)
{
    QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                            : QDeadlineTimer(timeoutMs);
    if (!OnWindowThread()) {
        // A worker waits for the others, never for itself.
        const int self = t_worker ? 1 : 0;
        QMutexLocker lock(&g_mutex);
        while (g_running > self)
            if (!g_otherEnded.wait(&g_mutex, deadline))
                return false;
        return true;
    }

    // The workers may be waiting for steps: keep the window thread's events flowing.
    QEventLoop loop;
    QObject::connect(Workers(), &WorkerMonitor::allIdle, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    while (RunningWorkerCount() > 0) {
        if (deadline.hasExpired())
            return false;
        if (!deadline.isForever())
            timer.start(int(qMin<qint64>(deadline.remainingTime() + 1, INT_MAX)));
        loop.exec();
    }

    // The bodies have returned; let their threads finish too.
    QList<QThread *> threads;
    {
        QMutexLocker lock(&g_mutex);
        threads = g_threads.values();
    }
    for (QThread *t : threads)
        t->wait();
    return true;
}

// ---- The worker pattern ---------------------------------------------------------------

void DropWorkerException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        if (!IsUserAbort(e))
            WriteErrorLog(ErrorCode::Worker, QString::fromUtf8(e.what()));
    } catch (...) {
        WriteErrorLog(ErrorCode::Worker, QStringLiteral("未知异常"));
    }
}

bool ProtectedWork(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (...) {
        DropWorkerException(std::current_exception());
        return false;
    }
}

bool WorkBehindWait(const std::function<void(bool, const QString &)> &showWait, const QString &text,
                    const std::function<void()> &work)
{
    // A failing show step skips the work but never the hide step: no window stays disabled.
    const bool shown = ProtectedWork([&] { SyncStep([&] { showWait(true, text); }); });
    const bool ok = shown && ProtectedWork(work);
    ProtectedWork([&] { SyncStep([&] { showWait(false, QString()); }); });
    return ok;
}

bool WorkBehindWait(const QString &text, const std::function<void()> &work)
{
    QObject *owner = t_worker ? t_worker->owner : nullptr;
    // The cast runs inside the step, where the owner is known to be alive.
    return WorkBehindWait([owner](bool show, const QString &t) {
        ShowWaitStep(qobject_cast<QWidget *>(owner), show, t);
    }, text, work);
}

void ShowGridIndicator(QWidget *grid, TActivityIndicator *indicator, bool on)
{
    if (grid)
        grid->setUpdatesEnabled(!on);
    if (indicator)
        indicator->setActive(on);
}

bool WorkBehindIndicator(TActivityIndicator *indicator, const std::function<void()> &work, QWidget *grid)
{
    return WorkBehindWait([indicator, grid](bool show, const QString &) {
        ShowGridIndicator(grid, indicator, show);
    }, QString(), work);
}

void ShowResultText(const QString &result)
{
    if (result.isEmpty() || result == QLatin1String("no"))
        return;
    QObject *owner = t_worker ? t_worker->owner : nullptr;
    SyncStep([&] { ShowInfoBox(result, qobject_cast<QWidget *>(owner)); });
}
