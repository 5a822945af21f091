#include "platform/IdleSource.h"

#include "platform/X11Idle.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <atomic>

namespace {

// A monotonic clock, so a change of the wall clock never locks or unlocks anything.
qint64 MonotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

std::atomic<qint64> &LastInputMs()
{
    static std::atomic<qint64> last{MonotonicMs()};
    return last;
}

IdleSource::Source &CustomSource()
{
    static IdleSource::Source source;
    return source;
}

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

// Sees every event the application delivers; records the time of input events only.
class InputWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (IsInput(event->type()))
            IdleSource::NoteInput();
        return QObject::eventFilter(watched, event);
    }
};

// The desktop's idle time on X11 through the program's own connection; -1 on other
// platforms or without the extension.
qint64 DesktopIdleMs()
{
    static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    return x11 ? X11Idle::DefaultDisplayIdleMs() : -1;
}

} // namespace

namespace IdleSource {

qint64 X11IdleMilliseconds(const QByteArray &displayName, QString *why)
{
    bool noDisplay = false;
    const qint64 idle = X11Idle::DisplayIdleMs(displayName.isEmpty() ? nullptr : displayName.constData(),
                                               &noDisplay);
    if (idle < 0 && why)
        *why = noDisplay ? QStringLiteral("no X display ") + QString::fromLocal8Bit(displayName)
                         : QStringLiteral("the X server has no MIT-SCREEN-SAVER extension");
    return idle;
}

void StartWatching()
{
    static InputWatcher *watcher = nullptr;
    if (watcher || !QCoreApplication::instance())
        return;
    watcher = new InputWatcher(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
    NoteInput();
}

qint64 IdleMilliseconds()
{
    if (const Source &source = CustomSource())
        return source();
    // Input anywhere on the desktop counts where the platform tells it; else input here.
    const qint64 desktop = DesktopIdleMs();
    if (desktop >= 0)
        return desktop;
    return qMax<qint64>(0, MonotonicMs() - LastInputMs().load());
}

void SetSource(Source source)
{
    CustomSource() = std::move(source);
}

void NoteInput()
{
    LastInputMs().store(MonotonicMs());
}

} // namespace IdleSource
