// The small modeless wait window shown while a worker loads or saves: an activity
// indicator, the wait text and the seconds elapsed.
#pragma once

#include <QHash>
#include <QWidget>

class GridView;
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
// count is released, and when the window has no other wait up it is enabled and the focus
// goes back to the widget that held it before the first show (the window itself when that
// one is gone or disabled). window may be null (the wait window alone).
void ShowWaitStep(QWidget *window, bool show, const QString &text);

// The modes of the lists' three-argument ShowWait.
namespace ListWaitMode {
inline constexpr int Load = 0;      // page loads and searches: the first row takes the focus
inline constexpr int Action = 1;    // actions on selected rows: nothing more
inline constexpr int Rebuild = -1;  // grid building: the detail grids are locked as well
} // namespace ListWaitMode

// The three-argument ShowWait step of a list, report or order editor. show: the main grid
// (with Rebuild the detail grids too) stops painting, then ShowWaitStep. hide: the grids
// paint again, then ShowWaitStep; with Load the first row of the main grid then takes the
// focus when the grid has rows. grid and the detail grids may be null.
void ShowListWaitStep(QWidget *window, GridView *grid, const QList<GridView *> &detailGrids,
                      bool show, const QString &text, int mode);
