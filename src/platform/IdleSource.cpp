#include "platform/IdleSource.h"

#include <QCoreApplication>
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

} // namespace

namespace IdleSource {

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
