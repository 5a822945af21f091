// Typing into the focused widget as an operator does, Chinese included, and waiting for a
// window's worker to end.
#pragma once

#include "TestSupport.h"
#include "shared/Workers.h"

#include <QApplication>
#include <QPointer>
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

inline QWidget *Focused()
{
    return QApplication::focusWidget();
}

// Each character as a key press on whatever has the focus at that moment.
inline void Type(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7f)
            QTest::keyClick(Focused(), ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, Focused(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(Focused(), key, modifiers);
}

// The Menu key as the desktop delivers it: a keyboard context-menu event to the focused widget
// at its cursor (a grid's current cell), then the key itself. (The test platform makes no
// such event of the key alone.)
inline void PressMenuKey()
{
    QWidget *w = Focused();
    const QPoint at = w->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &menu);
    if (QWidget *popup = QApplication::activePopupWidget())
        w = popup;
    QTest::keyClick(w, Qt::Key_Menu);
}

// No worker of the window runs and the window takes input again.
inline bool Idle(QWidget *w)
{
    return RunningWorkerCount(w) == 0 && w->isEnabled();
}

// Presses Alt and the key, and waits until the button it stands for has been clicked (a
// mnemonic clicks a moment later).
inline bool PressMnemonic(QAbstractButton *button, Qt::Key key)
{
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    Press(key, Qt::AltModifier);
    return !clicked.isEmpty() || clicked.wait(TestWaitMs);
}

// Runs act on the next modal window of type T once it is shown and idle (a modal window runs
// its own loop, so the test acts from a timer of that loop).
template <typename T>
void OnModal(QObject *context, std::function<void(T *)> act)
{
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, act] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        // Keys go to the focused widget: wait until the dialog holds the focus as well.
        if (!w || !w->isVisible() || !Idle(w) || QApplication::activeWindow() != w)
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start(10);
}

// The next message box shown for real (the test has put the info handler away): the key is
// pressed on its focused button once it holds the focus, and its text is kept.
inline void CloseNextBox(QObject *context, Qt::Key key, QString *text)
{
    OnModal<QMessageBox>(context, [key, text](QMessageBox *box) {
        *text = box->text();
        Press(key);
    });
}

// Presses the key on the focused widget of the next modal box once it holds the focus; for
// programs without workers (CloseNextBox waits for the box to be idle).
inline void PressInNextBox(QObject *context, Qt::Key key)
{
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, key] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || QApplication::activeWindow() != box || !QApplication::focusWidget())
            return;
        timer->deleteLater();
        timer->stop();
        QTest::keyClick(QApplication::focusWidget(), key);
    });
    timer->start(10);
}

// Runs act whenever the target gets an event of the type, until stopped: a step taken at a
// given moment of a window's work (say, whenever its wait disables it).
class EventHook : public QObject
{
public:
    EventHook(QObject *target, QEvent::Type type, std::function<void()> act)
        : m_type(type), m_act(std::move(act))
    {
        target->installEventFilter(this);
    }
    void stop() { m_act = nullptr; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type && m_act)
            m_act();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_act;
};

// Shows a window the test drives, freed when it closes, and waits until it is active and its
// load has ended; null when it never became active.
template <typename T>
T *ShowAndSettle(T *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    [&] { QTRY_VERIFY(Idle(window)); }();
    return window;
}

// Waits until a window is hidden or gone: one that deletes itself on closing may be freed
// while the wait runs, so it is only read through a guard.
#define QTRY_VERIFY_CLOSED(window)                                                               \
    do {                                                                                          \
        const QPointer<QWidget> closedGuard(window);                                              \
        QTRY_VERIFY(!closedGuard || !closedGuard->isVisible());                                   \
    } while (false)
