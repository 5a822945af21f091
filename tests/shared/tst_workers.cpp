/*
 * Starts background workers from the window thread and checks what they do to windows, the wait
 * window, focus, messages and the error log. A typical test passes RunWorker a body that captures
 * locals by reference, turns the event loop with QTRY macros until RunningWorkerCount drops to
 * zero, and only then reads those locals. The loop has to turn because the steps a worker sends
 * with SyncStep run on the window thread while the worker waits for them. Wait window tests use
 * either the program-wide window, whose shower count must be back at zero after each test, or a
 * private one.
 */
#include "TestSupport.h"

#include "platform/ActivityIndicator.h"
#include "platform/Prompts.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/UserAbort.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"

#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {
// A worker waits here until the test lets it go (never longer than ten seconds).
struct Gate
{
    // Starts at zero, so pass() blocks until open(). An open() that comes first is not lost,
    // because the semaphore keeps the count.
    QSemaphore sem;
    void pass() { sem.tryAcquire(1, 10000); }
    void open() { sem.release(); }
};

// Serves as both the owner window and the target object of a bound member function.
struct Probe : QWidget
{
    QStringList got;
    void two(const QString &text, int n) { got << QStringLiteral("%1/%2").arg(text).arg(n); }
};

QStringList WorkerLogRecords()
{
    return ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
}
} // namespace

class TestWorkers : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row. The test's locals are gone by
    // then, so a test whose worker captures them must itself wait for that worker before
    // returning.
    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(10000));
        // A show without its matching hide would leave the shared window up and upset the counts
        // in the next test.
        QCOMPARE(SharedWaitWindow()->ShowerCount(), 0);
    }

    void stepsRunOnWindowThreadInOrder()
    {
        TestHome home(false);
        QWidget window;
        QThread *const windowThread = QThread::currentThread();
        // Atomic because the worker thread writes it. The flag and list below are touched only
        // inside steps and by the test itself, all on the window thread.
        std::atomic<bool> bodyOffWindowThread{false};
        bool stepsOnWindowThread = true;
        QStringList order;

        RunWorker(&window, [&] {
            bodyOffWindowThread = QThread::currentThread() != windowThread;
            for (int i = 0; i < 3; ++i) {
                SyncStep([&, i] {
                    stepsOnWindowThread &= QThread::currentThread() == windowThread;
                    order << QString::number(i);
                });
            }
        });
        // Exact without any waiting: the body needs three steps on this thread, and none can run
        // until the event loop turns in the next line.
        QCOMPARE(RunningWorkerCount(&window), 1);
        QTRY_COMPARE(RunningWorkerCount(&window), 0);
        QVERIFY(bodyOffWindowThread);
        QVERIFY(stepsOnWindowThread);
        QCOMPARE(order, (QStringList{"0", "1", "2"}));

        // On the window thread a step runs at once.
        bool ran = false;
        // Called from the window thread itself, where queueing the step and then waiting for it
        // would block forever. The flag is therefore checked without turning the event loop.
        QVERIFY(RunOnWindowThread(&window, [&] { ran = true; }));
        QVERIFY(ran);
    }

    void boundArgumentsAreCopiedAndStepErrorsReachTheWorker()
    {
        TestHome home(false);
        Probe probe;
        QStringList seen;
        QString stepError;

        RunWorker(&probe, [&] {
            QString text = QStringLiteral("made");
            auto two = MakeSyncProcedure2<QString, int>(&probe, &Probe::two, text, 7);
            // The first step must still deliver "made/7", while the one built after this line gets
            // "changed" and yields "1 changed -1", the bool being formatted as 1.
            text = QStringLiteral("changed"); // the step keeps what it was made with
            two->Invoke();
            auto three = MakeSyncProcedure3<bool, QString, int>(
                &probe, std::function<void(bool, QString, int)>([&](bool show, QString t, int mode) {
                    seen << QStringLiteral("%1 %2 %3").arg(show).arg(t).arg(mode);
                }), true, text, -1);
            three->Invoke();
            TMySyncProcedure none(&probe, [&] { seen << QStringLiteral("none"); });
            none.Invoke();
            try {
                // The exception is thrown on the window thread but has to surface here, in the
                // worker, as if SyncStep had thrown it.
                SyncStep([] { throw std::runtime_error("step failed"); });
            } catch (const std::exception &e) {
                stepError = QString::fromUtf8(e.what());
            }
        });
        QTRY_COMPARE(RunningWorkerCount(), 0);
        QCOMPARE(probe.got, QStringList{"made/7"});
        QCOMPARE(seen, (QStringList{"1 changed -1", "none"}));
        QCOMPARE(stepError, QStringLiteral("step failed"));

        // A step made for a window that is gone by the time it is invoked is dropped.
        auto *window = new QWidget;
        bool ran = false;
        auto step = MakeSyncProcedure1<int>(window, std::function<void(int)>([&](int) { ran = true; }), 1);
        delete window;
        // Invoke() runs on the window thread, where a step would otherwise run at once, so the
        // false result comes from the deleted window and not from a missing event loop.
        QVERIFY(!step->Invoke());
        QVERIFY(!ran);
    }

    void failureStillHidesWaitAndEnablesWindow_data()
    {
        // "kind" picks the exception thrown in the switch of the test; "logged" is the text
        // expected after the "msg：" mark of the log record.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("runtime error") << 0 << "bad select";
        QTest::newRow("operator abort") << 1 << "";
        QTest::newRow("abort by text") << 2 << "";
        QTest::newRow("not a std exception") << 3 << "未知异常";
    }

    void failureStillHidesWaitAndEnablesWindow()
    {
        QFETCH(int, kind);
        QFETCH(QString, logged);
        TestHome home(false);
        QWidget window;
        window.show();
        bool disabledDuringWork = false, waitShownDuringWork = false;
        std::atomic<bool> ok{true};

        RunWorker(&window, [&] {
            // WorkBehindWait absorbs whatever the body throws and reports it as false. That is why
            // the ShowResultText call after it is still reached for each kind.
            ok = WorkBehindWait(WaitTextLoading, [&] {
                // Window state is read inside a step because widgets may only be touched on the
                // window thread.
                SyncStep([&] {
                    disabledDuringWork = !window.isEnabled();
                    waitShownDuringWork = SharedWaitWindow()->isVisible()
                                          && SharedWaitWindow()->LB_Content->text() == WaitTextLoading;
                });
                switch (kind) {
                case 0: throw std::runtime_error("bad select");
                case 1: throw UserAbort();
                // An ordinary runtime_error that carries the abort text counts as an operator
                // abort too, so the text alone is enough to keep it out of the log.
                case 2: throw std::runtime_error(UserAbortText.toStdString());
                // An int has no what(), so only a catch-all handler can stop it, and the log gets
                // a fixed text instead of a message.
                default: throw 42;
                }
            });
            ShowResultText(QStringLiteral("not reached as a message"));
        });
        QTRY_COMPARE(RunningWorkerCount(), 0);
        QVERIFY(!ok);
        QVERIFY(disabledDuringWork);
        QVERIFY(waitShownDuringWork);
        QVERIFY(window.isEnabled());
        QVERIFY(!SharedWaitWindow()->isVisible());
        QCOMPARE(home.infos, QStringList{"not reached as a message"}); // follow-ups still run

        const QStringList records = WorkerLogRecords();
        // Either the log holds no record at all, or exactly one with the worker error code and the
        // expected text; a second record for the same failure would fail the size check.
        if (logged.isEmpty()) {
            QVERIFY(records.isEmpty());
        } else {
            QCOMPARE(records.size(), 1);
            QVERIFY(records[0].contains(ErrorCode::Worker));
            QVERIFY(records[0].contains(QStringLiteral("msg：") + logged));
        }
    }

    void resultTextShownAfterWindowIsUsable_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("success") << "" << QStringList{};
        // "no" is a result in its own right that must not reach the operator as a message.
        QTest::newRow("nothing to save") << "no" << QStringList{};
        QTest::newRow("message") << "保存失败！" << QStringList{"保存失败！"};
    }

    void resultTextShownAfterWindowIsUsable()
    {
        QFETCH(QString, result);
        QFETCH(QStringList, shown);
        TestHome home(false);
        QWidget window;
        bool usableWhenShown = false;
        // Takes the place of the info handler to sample the window at the very moment the message
        // appears. It still adds to home.infos so that the texts can be compared afterwards.
        Prompts::handlers().info = [&](QWidget *parent, const QString &text, const QString &caption) {
            home.infos << text;
            usableWhenShown = parent == &window && caption == Prompts::InfoCaption && window.isEnabled()
                              && !SharedWaitWindow()->isVisible();
        };
        RunWorker(&window, [&] {
            QString answer;
            // The body only fills in the answer. Showing it after WorkBehindWait returns means the
            // wait window is down and the owner enabled again before the message opens.
            WorkBehindWait(WaitTextSaving, [&] { answer = result; });
            ShowResultText(answer);
        });
        QTRY_COMPARE(RunningWorkerCount(), 0);
        QCOMPARE(home.infos, shown);
        // When no message is due the handler does not run and the flag keeps its initial false, so
        // both sides are false.
        QCOMPARE(usableWhenShown, !shown.isEmpty());
    }

    void windowClosedWhileWorkerRuns()
    {
        TestHome home(false);
        auto *window = new QWidget;
        // Makes close() also destroy the window, which is the event this test is about; the
        // QPointer below turns null when that happens.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QPointer<QWidget> watch(window);
        QWidget other;
        other.show();
        Gate reachedWork, goOn;
        int stepsRun = 0;
        QList<bool> delivered;

        RunWorker(window, [&, window] {
            WorkBehindWait(WaitTextLoading, [&] {
                reachedWork.open();
                goOn.pass();
                // The window was destroyed before goOn opened, so each of the three ways to run a
                // step must return false and leave stepsRun at 0.
                delivered << SyncStep([&] { ++stepsRun; });
                delivered << RunOnWindowThread(window, [&] { ++stepsRun; });
                auto step = MakeSyncProcedure1<QString>(
                    window, std::function<void(QString)>([&](QString) { ++stepsRun; }), QStringLiteral("x"));
                delivered << step->Invoke();
            });
            ShowResultText(QStringLiteral("保存失败！"));
        });
        // Polls the count instead of acquiring it, since the wait window is put up on this thread
        // before the body starts. Blocking here would hold that up and the gate would not open in
        // time.
        QTRY_COMPARE(reachedWork.sem.available(), 1);
        QVERIFY(!window->isEnabled());
        QVERIFY(SharedWaitWindow()->isVisible());

        window->close();
        // Qt defers the deletion to the event loop, so the pointer clears only after events have
        // been processed.
        QTRY_VERIFY(watch.isNull());
        // The closed window's share of the wait window went with it.
        QVERIFY(!SharedWaitWindow()->isVisible());
        // Opened only after the wait window was seen hidden. The worker was still inside its work
        // at that point, so the hide came from the window's destruction and not from the worker
        // finishing.
        goOn.open();
        QTRY_COMPARE(RunningWorkerCount(), 0);
        QCOMPARE(stepsRun, 0);
        QCOMPARE(delivered, (QList<bool>{false, false, false}));
        QVERIFY(home.infos.isEmpty());
        // A bystander window must come through another window's wait and destruction still
        // enabled.
        QVERIFY(other.isEnabled());
    }

    void windowDeletedWhileStepWaits()
    {
        // The step may be queued before or after the delete: either way it is dropped and
        // the worker is not left waiting.
        TestHome home(false);
        auto *window = new QWidget;
        Gate aboutToStep;
        // -1 means SyncStep has not returned yet, which keeps that case apart from 0 for a dropped
        // step and 1 for one that ran.
        std::atomic<int> delivered{-1};
        bool ran = false;
        RunWorker(window, [&] {
            aboutToStep.open();
            delivered = SyncStep([&] { ran = true; }) ? 1 : 0;
        });
        // Blocking is fine here because the worker opens the gate before it needs this thread. It
        // also keeps the event loop from running the step before the delete.
        QVERIFY(aboutToStep.sem.tryAcquire(1, 10000));
        delete window;
        QTRY_COMPARE(RunningWorkerCount(), 0);
        QCOMPARE(delivered.load(), 0);
        QVERIFY(!ran);
    }

    void overlappingWorkersKeepWaitWindowUp_data()
    {
        QTest::addColumn<bool>("sameWindow");
        QTest::newRow("one window") << true;
        QTest::newRow("two windows") << false;
    }

    void overlappingWorkersKeepWaitWindowUp()
    {
        QFETCH(bool, sameWindow);
        TestHome home(false);
        QWidget first, otherWindow;
        QWidget *second = sameWindow ? &first : &otherWindow;
        // One gate per worker lets the test choose which of them ends first.
        Gate end1, end2;
        std::atomic<int> working{0};
        RunWorker(&first, [&] { WorkBehindWait(WaitTextLoading, [&] { ++working; end1.pass(); }); });
        RunWorker(second, [&] { WorkBehindWait(WaitTextSaving, [&] { ++working; end2.pass(); }); });
        QCOMPARE(RunningWorkerCount(&first), sameWindow ? 2 : 1);
        // Each body adds to the counter only once its wait is up, so at 2 both showers are
        // registered and the checks below cannot run too early.
        QTRY_COMPARE(working.load(), 2);
        // Showers are counted per piece of work, not per window: two workers of one window also
        // give 2.
        QCOMPARE(SharedWaitWindow()->ShowerCount(), 2);
        QVERIFY(!first.isEnabled());
        QVERIFY(!second->isEnabled());

        end1.open();
        QTRY_COMPARE(RunningWorkerCount(), 1);
        QVERIFY(SharedWaitWindow()->isVisible());
        QVERIFY(!second->isEnabled());
        // With two windows the first is free as soon as its own worker ends. With one shared
        // window it must stay disabled until the second worker ends too.
        QCOMPARE(first.isEnabled(), !sameWindow);

        end2.open();
        QTRY_COMPARE(RunningWorkerCount(), 0);
        QVERIFY(!SharedWaitWindow()->isVisible());
        QVERIFY(first.isEnabled());
        QVERIFY(second->isEnabled());
    }

    void indicatorWorkLeavesWindowUsable()
    {
        TestHome home(false);
        QWidget window;
        auto *grid = new QWidget(&window);
        auto *indicator = new TActivityIndicator(&window);
        // Begins inactive, so the visible and animated state seen during the work must come from
        // WorkBehindIndicator.
        indicator->setActive(false);
        window.show();
        bool duringOk = false;
        RunWorker(&window, [&] {
            WorkBehindIndicator(indicator, [&] {
                SyncStep([&] {
                    duringOk = indicator->isVisible() && indicator->animate() && !grid->updatesEnabled()
                               && window.isEnabled() && !SharedWaitWindow()->isVisible();
                });
                // Fails on purpose, so the checks below cover the clean-up after an error:
                // indicator hidden and stopped, grid updates back on.
                throw std::runtime_error("tree failed");
            }, grid);
        });
        QTRY_COMPARE(RunningWorkerCount(), 0);
        QVERIFY(duringOk);
        QVERIFY(!indicator->isVisible());
        QVERIFY(!indicator->animate());
        QVERIFY(grid->updatesEnabled());
    }

    void waitForAllWorkersKeepsStepsRunning()
    {
        TestHome home(false);
        QWidget window;
        QSignalSpy idle(Workers(), &WorkerMonitor::ownerIdle);
        // A plain int is enough although four or more workers add to it, because each increment
        // runs in a step on the window thread.
        int steps = 0;
        for (int w = 0; w < 3; ++w)
            RunWorker(&window, [&] {
                for (int i = 0; i < 5; ++i)
                    SyncStep([&] { ++steps; });
            });
        // A worker that starts the next one after its own work, as the lists do.
        RunWorker(&window, [&] {
            SyncStep([&] { ++steps; });
            RunWorker(&window, [&] { SyncStep([&] { ++steps; }); });
        });
        // This call blocks the very thread the steps need, so it has to keep running them while it
        // waits. The worker started from inside another worker must be covered as well.
        QVERIFY(WaitForAllWorkers(10000));
        // Three workers with five steps give 15, the chaining worker adds 1 and the worker it
        // starts adds 1, making 17.
        QCOMPARE(steps, 17);
        QCOMPARE(RunningWorkerCount(&window), 0);
        // The signal may arrive after the wait has returned, hence the retry. Its first argument
        // is the window that has no workers left.
        QTRY_VERIFY(!idle.isEmpty());
        QCOMPARE(idle.last().at(0).value<QObject *>(), &window);

        Gate gate;
        // A worker without an owner window counts in the overall wait too: with the gate shut, 50
        // ms run out and the result is false.
        RunWorker(nullptr, [&] { gate.pass(); });
        QVERIFY(!WaitForAllWorkers(50));
        gate.open();
        QVERIFY(WaitForAllWorkers(10000));
    }

    void waitWindowElapsedSeconds_data()
    {
        // Elapsed time is cut down to whole seconds, so 999 ms shows 0 and 2500 ms shows 2. It is
        // not split into minutes: 61000 ms shows 61.
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start") << 0 << "用时0秒";
        QTest::newRow("under a second") << 999 << "用时0秒";
        QTest::newRow("one second") << 1000 << "用时1秒";
        QTest::newRow("two and a half") << 2500 << "用时2秒";
        QTest::newRow("a minute") << 61000 << "用时61秒";
    }

    void waitWindowElapsedSeconds()
    {
        QFETCH(int, elapsedMs);
        QFETCH(QString, shown);
        TFrm_WaitLoading1 wait;
        QVERIFY(wait.Timer_Run->isActive()); // runs from creation
        QCOMPARE(wait.Timer_Run->interval(), 1000);
        wait.StartWaitTimer();
        QVERIFY(wait.ActivityIndicator1->animate());
        // Moving the start back imitates elapsed time without sleeping, and the direct call to the
        // timer handler below avoids waiting for the 1000 ms interval.
        wait.StartTick -= quint64(elapsedMs);
        wait.Timer_RunTimer();
        QCOMPARE(wait.LB_Time->text(), shown);

        wait.StopWaitTimer();
        QCOMPARE(wait.LB_Time->text(), QStringLiteral("用时0秒"));
        QVERIFY(!wait.Timer_Run->isActive());
        QVERIFY(!wait.ActivityIndicator1->animate());
        // A restart has to take a new start tick; otherwise the time moved back above, such as 61
        // seconds, would show up again.
        wait.StartWaitTimer();
        wait.Timer_RunTimer();
        QCOMPARE(wait.LB_Time->text(), QStringLiteral("用时0秒"));
    }

    void waitWindowCountsShowers()
    {
        TFrm_WaitLoading1 wait;
        QCOMPARE(wait.size(), QSize(450, 180));
        QVERIFY(wait.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(wait.LB_Content->text(), QStringLiteral("正在加载数据，请稍候......"));

        // Any QObject can stand for a shower; it serves as the key under which its share is
        // counted. A null owner has a share of its own.
        auto *goneWindow = new QObject;
        wait.ShowFor(goneWindow, QStringLiteral("a"));
        wait.ShowFor(nullptr, QStringLiteral("b"));
        QVERIFY(wait.isVisible());
        QCOMPARE(wait.LB_Content->text(), QStringLiteral("b"));
        QCOMPARE(wait.ShowerCount(), 2);
        // Destroying an owner gives up its share without a HideFor call: the count goes from 2 to
        // 1, and the window stays up for the null owner.
        delete goneWindow;
        QCOMPARE(wait.ShowerCount(), 1);
        QVERIFY(wait.isVisible());
        wait.HideFor(nullptr);
        QVERIFY(!wait.isVisible());
        QCOMPARE(wait.LB_Time->text(), QStringLiteral("用时0秒"));
        wait.HideFor(nullptr); // an extra hide changes nothing
        QCOMPARE(wait.ShowerCount(), 0);
        // Had the extra hide taken the count below zero, this show would only bring it back to
        // zero and the window would stay hidden.
        wait.ShowFor(nullptr, QStringLiteral("c"));
        QVERIFY(wait.isVisible());
        wait.HideFor(nullptr);
    }

    void focusComesBackAfterLoadAndSave()
    {
        TestHome home(false);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *first = new QLineEdit(&window);
        auto *second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        // Keyboard focus exists only in an active window; before that QApplication::focusWidget()
        // may be null.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        // Moves focus off the first field, so a return to the window's first widget cannot pass
        // for a return to where the operator was.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), second);

        for (const QString &text : {WaitTextLoading, WaitTextSaving}) {
            RunWorker(&window, [&] {
                // The step writes to the first field, leaving the second one empty for the typing
                // check at the end. Disabling the window during the wait is what takes the focus
                // away.
                WorkBehindWait(text, [&] { SyncStep([&] { first->setText(text); }); });
            });
            QTRY_VERIFY(RunningWorkerCount(&window) == 0 && window.isEnabled());
            QCOMPARE(QApplication::focusWidget(), second);
        }
        // The next keys land where the operator was typing.
        QTest::keyClicks(QApplication::focusWidget(), "12");
        QCOMPARE(second->text(), QStringLiteral("12"));
    }

    void listWaitLocksGridsAndFocusesTheFirstRow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("rows");
        // The main grid is locked in each mode, so only the detail grid needs a column; of the
        // modes tried here, just the rebuild locks it.
        QTest::addColumn<bool>("detailLocked");
        QTest::addColumn<bool>("gridFocused");
        QTest::newRow("page load") << int(ListWaitMode::Load) << 3 << false << true;
        QTest::newRow("page load, no rows") << int(ListWaitMode::Load) << 0 << false << false;
        QTest::newRow("action on rows") << int(ListWaitMode::Action) << 3 << false << false;
        QTest::newRow("grid building") << int(ListWaitMode::Rebuild) << 3 << true << false;
    }
    void listWaitLocksGridsAndFocusesTheFirstRow()
    {
        QFETCH(int, mode);
        QFETCH(int, rows);
        QFETCH(bool, detailLocked);
        QFETCH(bool, gridFocused);
        TestHome home(false);
        MemTable table;
        table.addField("name", MemFieldType::Text);
        table.open();
        for (int i = 0; i < rows; ++i) {
            table.append();
            table.setValue("name", QStringLiteral("行%1").arg(i));
            table.post();
        }
        GridColumn name;
        name.field = "name";
        name.caption = "名称";

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *search = new QLineEdit(&window);
        auto *grid = new GridView(&window);
        auto *detail = new GridView(&window);
        for (QWidget *w : {static_cast<QWidget *>(search), static_cast<QWidget *>(grid), static_cast<QWidget *>(detail)})
            layout->addWidget(w);
        grid->setColumns({name});
        grid->setTable(&table);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        search->setFocus();
        // With three rows this leaves the table on row 2, so a focused row of 0 after a page load
        // must have been set by the load itself.
        table.moveTo(rows - 1);

        bool gridLocked = false, detailWasLocked = false;
        // WorkBehindWait takes this callback in place of its default show and hide, which lets a
        // list lock its grids together with the wait window.
        const auto showWait = [&](bool show, const QString &text) {
            ShowListWaitStep(&window, grid, {detail}, show, text, mode);
        };
        RunWorker(&window, [&] {
            WorkBehindWait(showWait, WaitTextLoading, [&] {
                SyncStep([&] {
                    // A locked grid shows as one with its updates switched off.
                    gridLocked = !grid->updatesEnabled();
                    detailWasLocked = !detail->updatesEnabled();
                });
            });
        });
        QTRY_VERIFY(RunningWorkerCount(&window) == 0 && window.isEnabled());
        QVERIFY(gridLocked);
        QCOMPARE(detailWasLocked, detailLocked);
        QVERIFY(grid->updatesEnabled() && detail->updatesEnabled());
        if (gridFocused) {
            // The focus may sit on a child widget inside the grid, so ancestry is checked rather
            // than the grid itself.
            QVERIFY(grid->isAncestorOf(QApplication::focusWidget()));
            QCOMPARE(grid->focusedSourceRow(), 0);
        } else {
            // Without a load that brought rows, focus must return to the search field that had it
            // before the wait.
            QCOMPARE(QApplication::focusWidget(), search);
        }
    }

    void sharedWaitWindowIsTheProgramWideOne()
    {
        TFrm_WaitLoading1 *wait = SharedWaitWindow();
        QCOMPARE(Frm_WaitLoading1, static_cast<QWidget *>(wait));
        QCOMPARE(SharedWaitWindow(), wait);
        // The local pointer must not be used after this. The deletion completes in the event loop,
        // so the global pointer is polled until it is null.
        wait->close(); // freed when closed; made again on next use
        QTRY_VERIFY(Frm_WaitLoading1 == nullptr);
        QVERIFY(SharedWaitWindow() != nullptr);
        QCOMPARE(Frm_WaitLoading1, static_cast<QWidget *>(SharedWaitWindow()));
    }
};

// Supplies main() with an application object and runs the slots on its thread, which is the window
// thread for these tests. The moc include after it is needed because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_MAIN(TestWorkers)
#include "tst_workers.moc"
