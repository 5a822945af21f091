// The small modeless wait window shown while a worker loads or saves: an activity
// indicator, the wait text and the seconds elapsed.
#pragma once

#include <QHash>
#include <QWidget>

class QLabel;
class QTimer;
class TActivityIndicator;

class TFrm_WaitLoading1 : public QWidget
{
    Q_OBJECT
public:
    // owner: the dialog of a private instance, or none for the shared one.
    explicit TFrm_WaitLoading1(QWidget *owner = nullptr);

    QWidget *GridPanel1;
    TActivityIndicator *ActivityIndicator1;
    QLabel *LB_Content;
    QLabel *LB_Time;
    QTimer *Timer_Run;

    quint64 StartTick = 0;   // tick when the timer was last started
    quint64 LastTick = 0;    // tick read by the last timer event

    void StartWaitTimer();
    void StopWaitTimer();
    void Timer_RunTimer();

    // Milliseconds of a monotonic clock.
    static quint64 TickCount();

    // Counted use: every shower (a window, or null for none) shows it once per worker; it
    // hides when the last shower has hidden it or has been destroyed.
    void ShowFor(QObject *shower, const QString &text);
    void HideFor(QObject *shower);
    int ShowerCount() const { return m_total; }

protected:
    // Clicks on the window do nothing.
    void mousePressEvent(QMouseEvent *) override {}

private:
    void ForgetShower(QObject *shower);

    struct Shower
    {
        int count = 0;
        QMetaObject::Connection watch;
    };
    QHash<QObject *, Shower> m_showers;
    int m_total = 0;
};

// The program-wide instance Frm_WaitLoading1, made on first use (window thread only).
TFrm_WaitLoading1 *SharedWaitWindow();
// Frees it at the end of the program.
void DestroySharedWaitWindow();

// The two-argument ShowWait step of a window (run on the window thread). show: the shared
// wait window shows text (counted for this window) and the window is disabled. hide: the
// count is released, and when the window has no other wait up it is enabled and focused.
// window may be null (the wait window alone).
void ShowWaitStep(QWidget *window, bool show, const QString &text);
