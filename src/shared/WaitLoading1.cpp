/*
 * Shows one shared wait window for however many waits are open, and locks the window each wait
 * belongs to. ShowWaitStep drives both halves: the wait window counts its showers to know when to
 * hide, while a WaitState child of the locked window counts that window's own waits and keeps its
 * focus. ShowListWaitStep adds the freezing of grids around it. Each show needs its matching hide,
 * or the window stays disabled.
 */
#include "shared/WaitLoading1.h"

#include "platform/ActivityIndicator.h"
#include "platform/FocusReturn.h"
#include "platform/grid/GridView.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {
const QColor BackColour(78, 124, 181);
const char WaitStateName[] = "_tervola_waitState";

// Falls back to null when the window is deleted, which closing it does, so SharedWaitWindow then
// makes a new one.
QPointer<TFrm_WaitLoading1> g_shared;

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setContentsMargins(3, 3, 3, 3);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(16);
    f.setBold(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}
} // namespace

TFrm_WaitLoading1::TFrm_WaitLoading1(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Frm_WaitLoading1"));
    // Showing the wait window must not take the activation from the window the operator works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(450, 180);
    setWindowOpacity(234.0 / 255.0);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, BackColour);
    setPalette(pal);

    GridPanel1 = new QWidget(this);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(GridPanel1, 0, 0);

    auto *grid = new QGridLayout(GridPanel1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Shares of the width in percent; the wait text spans the two middle columns, 56 together.
    const int widths[] = {25, 28, 28, 19};
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, widths[c]);

    ActivityIndicator1 = new TActivityIndicator(GridPanel1);
    ActivityIndicator1->setObjectName(QStringLiteral("ActivityIndicator1"));
    grid->addWidget(ActivityIndicator1, 0, 0, Qt::AlignCenter);

    LB_Content = MakeLabel(GridPanel1, "LB_Content", QStringLiteral("正在加载数据，请稍候......"), Qt::white);
    grid->addWidget(LB_Content, 0, 1, 1, 2);
    LB_Time = MakeLabel(GridPanel1, "LB_Time", QStringLiteral("用时0秒"), QColor(0, 255, 0));
    grid->addWidget(LB_Time, 0, 3);

    Timer_Run = new QTimer(this);
    Timer_Run->setObjectName(QStringLiteral("Timer_Run"));
    Timer_Run->setInterval(1000);
    connect(Timer_Run, &QTimer::timeout, this, &TFrm_WaitLoading1::Timer_RunTimer);

    StartTick = 0;
    LastTick = 0;
    StartWaitTimer();
}

quint64 TFrm_WaitLoading1::TickCount()
{
    QElapsedTimer t;
    t.start();
    // The reference point is arbitrary, so only differences between two readings mean anything.
    return quint64(t.msecsSinceReference());
}

void TFrm_WaitLoading1::StartWaitTimer()
{
    ActivityIndicator1->setAnimate(true);
    StartTick = TickCount();
    LastTick = StartTick;
    Timer_Run->start();
}

void TFrm_WaitLoading1::StopWaitTimer()
{
    Timer_Run->stop();
    LB_Time->setText(QStringLiteral("用时0秒"));
    ActivityIndicator1->setAnimate(false);
}

void TFrm_WaitLoading1::Timer_RunTimer()
{
    LastTick = TickCount();
    // The values are unsigned, so the comparison keeps a difference from wrapping round. Parts of
    // a second are dropped: 2500 ms shows 2.
    const quint64 seconds = LastTick > StartTick ? (LastTick - StartTick) / 1000 : 0;
    LB_Time->setText(QStringLiteral("用时%1秒").arg(seconds));
}

void TFrm_WaitLoading1::ShowFor(QObject *shower, const QString &text)
{
    // Makes an entry with count 0 for a shower not yet known. m_total stays the sum of all the
    // counts.
    Shower &s = m_showers[shower];
    if (s.count == 0 && shower)
        s.watch = connect(shower, &QObject::destroyed, this, [this, shower] { ForgetShower(shower); });
    ++s.count;
    // Only the first open wait starts the clock; one that joins later keeps the time already
    // running.
    if (++m_total == 1)
        StartWaitTimer();
    // The latest text wins, and an earlier one does not come back when its successor hides.
    LB_Content->setText(text);
    if (!isVisible()) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
    // Paints at once instead of through the event loop, so the new text is seen even if the caller
    // keeps the thread busy next.
    repaint();
}

void TFrm_WaitLoading1::HideFor(QObject *shower)
{
    auto it = m_showers.find(shower);
    // A hide without a show, or after the shower was forgotten, must not lower the total.
    if (it == m_showers.end())
        return;
    if (--it->count == 0) {
        // The next show of this shower connects anew, so the old connection may not remain.
        disconnect(it->watch);
        m_showers.erase(it);
    }
    if (--m_total == 0) {
        StopWaitTimer();
        hide();
    }
}

// Runs while the shower is being destroyed, so the pointer serves as a key only.
void TFrm_WaitLoading1::ForgetShower(QObject *shower)
{
    auto it = m_showers.find(shower);
    if (it == m_showers.end())
        return;
    // Releases all waits of the shower at once: with 2 of a total of 3 gone, 1 remains and the
    // window stays up.
    m_total -= it->count;
    m_showers.erase(it);
    if (m_total == 0 && isVisible()) {
        StopWaitTimer();
        hide();
    }
}

TFrm_WaitLoading1 *SharedWaitWindow()
{
    if (!g_shared) {
        g_shared = new TFrm_WaitLoading1;
        Frm_WaitLoading1 = g_shared;
        QObject::connect(g_shared, &QObject::destroyed, [] { Frm_WaitLoading1 = nullptr; });
    }
    return g_shared;
}

void DestroySharedWaitWindow()
{
    delete g_shared.data();
}

namespace {
// What a window's open waits keep: how many, and the widget that held the focus before the
// first one disabled the window. A child of the window, so it goes with it.
class WaitState : public QObject
{
public:
    using QObject::QObject;
    int count = 0;
    QPointer<QWidget> focus;
    CaretPlace caret;   // the box's caret and selection: typing goes on as it would have
};

WaitState *WaitStateOf(QWidget *window, bool make)
{
    // WaitState has no Q_OBJECT, so its type alone does not tell it from other children; the name
    // does. Only direct children count, which leaves out the state of a window nested inside this
    // one.
    auto *state = window->findChild<WaitState *>(QLatin1String(WaitStateName), Qt::FindDirectChildrenOnly);
    if (!state && make) {
        state = new WaitState(window);
        state->setObjectName(QLatin1String(WaitStateName));
    }
    return state;
}
} // namespace

void ShowWaitStep(QWidget *window, bool show, const QString &text)
{
    TFrm_WaitLoading1 *wait = SharedWaitWindow();
    if (show) {
        wait->ShowFor(window, text);
        if (window) {
            WaitState *state = WaitStateOf(window, true);
            // Disabling takes the focus away: remember where it was first.
            if (state->count++ == 0) {
                state->focus = window->focusWidget();
                state->caret = CaretPlace(state->focus);
            }
            window->setEnabled(false);
        }
        return;
    }
    wait->HideFor(window);
    if (!window)
        return;
    // Without a state, as after a hide with no show, the window is still enabled below.
    WaitState *state = WaitStateOf(window, false);
    if (state && --state->count > 0)
        return;
    // Copied out first, because the state holding them is deleted before the focus goes back.
    const QPointer<QWidget> focus = state ? state->focus : nullptr;
    const CaretPlace caret = state ? state->caret : CaretPlace();
    delete state;
    // Must come before the focus is set: a widget in a disabled window cannot take it.
    window->setEnabled(true);
    if (window->isWindow())
        window->activateWindow();
    else if (!QApplication::activeWindow())
        window->window()->activateWindow();   // a child: the wait window may have taken it
    // During the wait the widget may have been deleted, disabled, hidden or moved to another
    // window.
    if (focus && focus->isEnabled() && focus->isVisibleTo(window) && focus->window() == window->window()) {
        focus->setFocus();
        caret.restore(focus);
    } else
        window->setFocus();
}

void ShowListWaitStep(QWidget *window, GridView *grid, const QList<GridView *> &detailGrids,
                      bool show, const QString &text, int mode)
{
    // The hide call needs the same grids and mode as the show call, so that each beginUpdate meets
    // its endUpdate.
    QList<GridView *> locked{grid};
    if (mode == ListWaitMode::Rebuild)
        locked += detailGrids;
    if (show) {
        for (GridView *g : locked)
            if (g)
                g->beginUpdate();
        ShowWaitStep(window, true, text);
        return;
    }
    for (GridView *g : locked)
        if (g)
            g->endUpdate();
    ShowWaitStep(window, false, text);
    if (window && !window->isEnabled())
        return;   // another wait of the window is still up
    // Comes after ShowWaitStep has given the focus back, so that the first row has the last word.
    if (mode == ListWaitMode::Load)
        FocusFirstGridRow(grid);
}
