// Built into every test program (Qt only, so the bare grid programs take it too): a warning
// that an item view was handed an editor it does not own fails the running test. Such a
// warning means an edit was committed twice or to the wrong cell.
//
// Qt Test installs its own message handler when the run starts and no longer calls the one it
// replaced, so the guard puts itself back on top from an application event filter: the
// warnings come from event handling, after the filter has seen the event.
#include <QCoreApplication>
#include <QObject>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Workers log too: the handlers are read from any thread.
std::atomic<QtMessageHandler> g_base{nullptr};   // the handler before the guard first came
std::atomic<QtMessageHandler> g_next{nullptr};   // the handler the guard hands every message on to
thread_local bool g_inGuard = false;

bool IsForeignEditorWarning(const QString &message)
{
    static const QRegularExpression pattern(
        QStringLiteral("called with an editor that does not belong to this view"));
    return message.contains(pattern);
}

void GuardHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt Test's handler hands messages back to the one it replaced outside a test run.
    if (g_inGuard) {
        if (const QtMessageHandler base = g_base.load())
            base(type, context, message);
        return;
    }
    g_inGuard = true;
    if (const QtMessageHandler next = g_next.load())
        next(type, context, message);
    g_inGuard = false;
    if (type == QtWarningMsg && IsForeignEditorWarning(message) && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread()
        && QTest::currentTestFunction()) {
        const QByteArray text = "Qt warning: " + message.toUtf8();
        QTest::qFail(text.constData(), context.file ? context.file : __FILE__, context.line);
    }
}

void PutGuardOnTop()
{
    const QtMessageHandler previous = qInstallMessageHandler(GuardHandler);
    if (previous == GuardHandler)
        return;
    if (!g_base.load())
        g_base.store(previous);
    g_next.store(previous);
}

class GuardFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        PutGuardOnTop();
        return false;
    }
};

void InstallGuard()
{
    PutGuardOnTop();
    auto *app = QCoreApplication::instance();
    app->installEventFilter(new GuardFilter(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallGuard)
