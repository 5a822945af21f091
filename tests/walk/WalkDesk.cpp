#include "WalkDesk.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
// Xlib's names of the key and expose events hide Qt's.
#undef KeyPress
#undef KeyRelease
#undef Expose

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

pid_t g_server = 0;
pid_t g_manager = 0;
Display *g_display = nullptr;
Window g_otherProgram = None; // FocusAnotherProgram's window
QTemporaryDir *g_configDir = nullptr;

// The window manager's settings: new windows take the focus, the pointer never does, and no key
// is bound (every key is the program's).
const char *ManagerConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus>
    <focusNew>yes</focusNew>
    <followMouse>no</followMouse>
    <focusLast>yes</focusLast>
    <underMouse>no</underMouse>
  </focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
)";

// Starts a program that dies with this one; its output goes to the log file when one is
// named (TERVOLA_WALK_XLOG), otherwise nowhere.
pid_t Spawn(const QList<QByteArray> &args, const QByteArray &display, int keepFd = -1)
{
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    const QByteArray log = qgetenv("TERVOLA_WALK_XLOG");
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
    if (!display.isEmpty())
        setenv("DISPLAY", display.constData(), 1);
    const int out = open(log.isEmpty() ? "/dev/null" : log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd)
            close(fd);
    }
    execvp(argv[0], argv.data());
    _exit(127);
}

// Waits for a condition, checking every 10 ms, at most timeoutMs.
template <typename F>
bool WaitFor(F condition, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (condition())
            return true;
        const timespec step{0, 10 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
    return condition();
}

void Reap(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // A server that does not end within five seconds is killed.
    if (!WaitFor([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 5000)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}

bool ProcessEnded(pid_t pid)
{
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

// The display number Xvfb writes once it listens, read within the time given.
int ReadDisplayNumber(int fd, int timeoutMs)
{
    QByteArray text;
    pollfd p{fd, POLLIN, 0};
    while (!text.contains('\n')) {
        if (poll(&p, 1, timeoutMs) <= 0)
            return -1;
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return -1;
        text.append(buffer, n);
    }
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : -1;
}

// The window manager has taken the screen once the root names its check window.
bool ManagerRunning(Display *display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    const bool running = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return running;
}

// A key on its way in: the release of its last key (the key itself, or the first modifier
// let go last) as it reaches the program from the X server, and as Qt hands it to a widget; and
// the key itself as Qt hands it to a widget or to a shortcut. A key is through once Qt handed
// on its release; or, when it opened a box of its own (the window under the box gets the
// release and Qt drops it there), once its release reached the program and Qt had the key.
class KeyWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    int awaitedLast = 0;
    int awaitedKey = 0;
    bool arrived = false;     // the X server delivered the last release to the program
    bool released = false;    // Qt handed the last release to a widget
    bool handled = false;     // Qt handed the key to a widget or a shortcut

    void await(int key, int last)
    {
        awaitedKey = key;
        awaitedLast = last;
        log.clear();
        since.start();
        arrived = released = handled = pressToRoot = releaseToRoot = false;
    }
    bool through() const { return released || (arrived && handled); }

    bool pressToRoot = false;     // the X server gave the key to no window of the program
    bool releaseToRoot = false;   // ... or its release
    QStringList log;              // the key's way, for the message of a key that got lost
    QElapsedTimer since;

    void note(const QString &what) { log << QStringLiteral("%1 ms: %2").arg(since.elapsed()).arg(what); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const int type = event->response_type & 0x7f;
        if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
            auto *f = reinterpret_cast<xcb_focus_in_event_t *>(event);
            note(QStringLiteral("%1 0x%2 (detail %3)").arg(type == XCB_FOCUS_IN ? "FocusIn" : "FocusOut")
                     .arg(f->event, 0, 16).arg(f->detail));
        } else if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            auto *k = reinterpret_cast<xcb_key_press_event_t *>(event);
            note(QStringLiteral("%1 %2 on 0x%3 at server time %4").arg(type == XCB_KEY_PRESS ? "KeyPress" : "KeyRelease")
                     .arg(k->detail).arg(k->event, 0, 16).arg(k->time));
        } else if (type == XCB_UNMAP_NOTIFY) {
            note(QStringLiteral("Unmap 0x%1").arg(reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window, 0, 16));
        }
        if ((event->response_type & 0x7f) == XCB_KEY_RELEASE) {
            auto *key = reinterpret_cast<xcb_key_release_event_t *>(event);
            if (key->detail == awaitedLast)
                arrived = true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        const int code = int(static_cast<QKeyEvent *>(event)->nativeScanCode());
        if (code == awaitedKey)
            handled = true;
        if (type == QEvent::KeyRelease && event->spontaneous() && code == awaitedLast)
            released = true;
        return false;
    }
};

KeyWatch *g_watch = nullptr;

// Takes in the keys the X server sent to the root, for want of a focused window of the program.
void ReadRoot()
{
    while (g_display && XPending(g_display)) {
        XEvent e;
        XNextEvent(g_display, &e);
        if (!g_watch || (e.type != 2 && e.type != 3))   // KeyPress, KeyRelease
            continue;
        const bool press = e.type == 2;
        g_watch->note(QStringLiteral("%1 %2 sent to the root (under 0x%3) at server time %4")
                          .arg(press ? "KeyPress" : "KeyRelease")
                          .arg(e.xkey.keycode)
                          .arg(e.xkey.subwindow, 0, 16)
                          .arg(e.xkey.time));
        if (press && int(e.xkey.keycode) == g_watch->awaitedKey)
            g_watch->pressToRoot = true;
        if (!press && int(e.xkey.keycode) == g_watch->awaitedLast)
            g_watch->releaseToRoot = true;
    }
}

KeySym NamedKeySym(const QString &name)
{
    static const QHash<QString, KeySym> named = {
        {QStringLiteral("Tab"), XK_Tab},       {QStringLiteral("Enter"), XK_Return},
        {QStringLiteral("Esc"), XK_Escape},    {QStringLiteral("Up"), XK_Up},
        {QStringLiteral("Down"), XK_Down},     {QStringLiteral("Left"), XK_Left},
        {QStringLiteral("Right"), XK_Right},   {QStringLiteral("Home"), XK_Home},
        {QStringLiteral("End"), XK_End},       {QStringLiteral("BS"), XK_BackSpace},
        {QStringLiteral("Del"), XK_Delete},    {QStringLiteral("Space"), XK_space},
        {QStringLiteral("Menu"), XK_Menu},     {QStringLiteral("Alt"), XK_Alt_L},
        {QStringLiteral("F1"), XK_F1},         {QStringLiteral("F2"), XK_F2},
        {QStringLiteral("F3"), XK_F3},         {QStringLiteral("F4"), XK_F4},
        {QStringLiteral("F5"), XK_F5},         {QStringLiteral("F6"), XK_F6},
        {QStringLiteral("F7"), XK_F7},         {QStringLiteral("F8"), XK_F8},
        {QStringLiteral("F9"), XK_F9},         {QStringLiteral("F10"), XK_F10},
        {QStringLiteral("F11"), XK_F11},       {QStringLiteral("F12"), XK_F12},
        {QStringLiteral("-"), XK_minus},       {QStringLiteral("."), XK_period},
    };
    if (const auto it = named.constFind(name); it != named.cend())
        return *it;
    if (name.size() == 1) {
        const QChar c = name.at(0);
        if (c >= u'a' && c <= u'z')
            return XK_a + (c.unicode() - u'a');
        if (c >= u'0' && c <= u'9')
            return XK_0 + (c.unicode() - u'0');
    }
    return NoSymbol;
}

struct ParsedKey
{
    QList<KeySym> modifiers;
    KeySym key = NoSymbol;
};

ParsedKey Parse(const QString &name)
{
    ParsedKey parsed;
    QString rest = name;
    while (rest.size() > 2 && rest.at(1) == u'-') {
        const QChar m = rest.at(0);
        if (m == u'S')
            parsed.modifiers << XK_Shift_L;
        else if (m == u'C')
            parsed.modifiers << XK_Control_L;
        else if (m == u'A')
            parsed.modifiers << XK_Alt_L;
        else
            return {};
        rest = rest.mid(2);
    }
    parsed.key = NamedKeySym(rest);
    return parsed;
}

void Fake(KeySym sym, bool press)
{
    const KeyCode code = XKeysymToKeycode(g_display, sym);
    XTestFakeKeyEvent(g_display, code, press ? True : False, CurrentTime);
}

} // namespace

namespace WalkDesk {

bool Start(QString *error)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        *error = QStringLiteral("no pipe: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    g_server = Spawn({"Xvfb", "-displayfd", QByteArray::number(pipeFds[1]), "-screen", "0", "1600x1000x24",
                      "-nolisten", "tcp", "-noreset"},
                     QByteArray(), pipeFds[1]);
    close(pipeFds[1]);
    const int number = ReadDisplayNumber(pipeFds[0], 30000);
    close(pipeFds[0]);
    if (number < 0) {
        *error = QStringLiteral("Xvfb did not start (is it installed? bash scripts/setup.sh)");
        Stop();
        return false;
    }
    const QByteArray display = ':' + QByteArray::number(number);
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Keys are typed by the test; no input method between them and the program.
    qunsetenv("QT_IM_MODULE");
    qunsetenv("XMODIFIERS");

    g_display = XOpenDisplay(display.constData());
    if (!g_display) {
        *error = QStringLiteral("cannot open display ") + QString::fromLatin1(display);
        Stop();
        return false;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(g_display, &eventBase, &errorBase, &major, &minor)) {
        *error = QStringLiteral("the X server has no XTEST extension");
        Stop();
        return false;
    }

    // A key the server gives to no window of the program reaches the root: the walk hears it.
    XSelectInput(g_display, DefaultRootWindow(g_display), KeyPressMask | KeyReleaseMask);
    g_configDir = new QTemporaryDir;
    const QString config = QDir(g_configDir->path()).filePath(QStringLiteral("rc.xml"));
    if (FILE *f = fopen(config.toLocal8Bit().constData(), "w")) {
        fputs(ManagerConfig, f);
        fclose(f);
    }
    g_manager = Spawn({"openbox", "--sm-disable", "--config-file", config.toLocal8Bit()}, display);
    if (!WaitFor([] { return ManagerRunning(g_display) || ProcessEnded(g_manager); }, 30000)
        || !ManagerRunning(g_display)) {
        *error = QStringLiteral("openbox did not start (is it installed? bash scripts/setup.sh)");
        Stop();
        return false;
    }
    return true;
}

void Stop()
{
    if (g_display) {
        ReleaseModifiers();
        XCloseDisplay(g_display);
        g_display = nullptr;
        g_otherProgram = None;
    }
    Reap(g_manager);
    Reap(g_server);
    delete g_configDir;
    g_configDir = nullptr;
}

bool IsKeyName(const QString &name)
{
    return Parse(name).key != NoSymbol;
}

int TypeKey(const QString &name)
{
    const ParsedKey key = Parse(name);
    if (key.key == NoSymbol || !g_display)
        return 0;
    WatchKeys();
    ReadRoot();
    for (KeySym m : key.modifiers)
        Fake(m, true);
    Fake(key.key, true);
    Fake(key.key, false);
    for (auto it = key.modifiers.crbegin(); it != key.modifiers.crend(); ++it)
        Fake(*it, false);
    const KeySym last = key.modifiers.isEmpty() ? key.key : key.modifiers.first();
    const int code = XKeysymToKeycode(g_display, last);
    if (g_watch)
        g_watch->await(XKeysymToKeycode(g_display, key.key), code);
    XFlush(g_display);
    return code;
}

void ReleaseModifiers()
{
    if (!g_display)
        return;
    for (KeySym m : {XK_Shift_L, XK_Control_L, XK_Alt_L})
        Fake(m, false);
    XFlush(g_display);
}

void WatchKeys()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (!g_watch) {
        g_watch = new KeyWatch;
        g_watch->setParent(app);
        app->installNativeEventFilter(g_watch);
    }
    // Put back first in line: the filters installed later would see the key before it, and
    // one may take it (the ribbon takes Alt).
    app->removeEventFilter(g_watch);
    app->installEventFilter(g_watch);
}

bool KeyArrived(int keyCode)
{
    return g_watch && g_watch->awaitedLast == keyCode && g_watch->arrived;
}

bool KeyDelivered(int keyCode)
{
    ReadRoot();
    return g_watch && g_watch->awaitedLast == keyCode && g_watch->through();
}

QStringList KeyWay()
{
    return g_watch ? g_watch->log : QStringList();
}

bool KeyLost(int keyCode)
{
    ReadRoot();
    return g_watch && g_watch->awaitedLast == keyCode
           && ((g_watch->pressToRoot && !g_watch->handled) || (g_watch->releaseToRoot && !g_watch->arrived));
}

unsigned long InputFocusWindow()
{
    if (!g_display)
        return 0;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(g_display, &focus, &revert);
    return focus;
}

void FocusAnotherProgram()
{
    if (!g_display)
        return;
    // A window of its own on the desk's connection: the focus lands on a real window, wherever
    // the pointer stands, so the program only ever hears it leave.
    if (g_otherProgram == None) {
        const int screen = DefaultScreen(g_display);
        g_otherProgram = XCreateSimpleWindow(g_display, RootWindow(g_display, screen), 0, 0, 200, 100, 0,
                                             BlackPixel(g_display, screen), WhitePixel(g_display, screen));
        XStoreName(g_display, g_otherProgram, "another program");
    }
    XMapRaised(g_display, g_otherProgram);
    XFlush(g_display);
    // Viewable once the window manager has managed it; focusing it before would be an error.
    const bool viewable = WaitFor(
        [] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(g_display, g_otherProgram, &attributes)
                   && attributes.map_state == IsViewable;
        },
        10000);
    if (!viewable)
        return;
    XSetInputFocus(g_display, g_otherProgram, RevertToPointerRoot, CurrentTime);
    XFlush(g_display);
}

bool AnotherProgramHoldsFocus()
{
    return g_otherProgram != None && InputFocusWindow() == g_otherProgram;
}

void HideAnotherProgram()
{
    if (!g_display || g_otherProgram == None)
        return;
    XUnmapWindow(g_display, g_otherProgram);
    XFlush(g_display);
}

// Minimised once the window got its Hide and the window manager took it off the screen (Qt
// sends the Hide of a window minimised by itself at once, before the window manager has done
// anything: a restore then would come before the minimise).
class MinimiseTrip::Watch : public QObject
{
public:
    explicit Watch(QWidget *w) : widget(w), handle(w->windowHandle())
    {
        w->installEventFilter(this);
        if (handle)
            handle->installEventFilter(this);
    }
    ~Watch() override
    {
        if (widget)
            widget->removeEventFilter(this);
        if (handle)
            handle->removeEventFilter(this);
    }
    bool gone() const { return hidden && (unmapped || !handle); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched == widget)
            hidden = true;
        if (event->type() == QEvent::Expose && handle && watched == handle && !handle->isExposed())
            unmapped = true;
        return false;
    }

private:
    QPointer<QWidget> widget;
    QPointer<QWindow> handle;
    bool hidden = false, unmapped = false;
};

MinimiseTrip::MinimiseTrip(QWidget *window, QWidget *minimised) : m_window(window), m_minimised(minimised)
{
    // The window goes with its owner where the window manager knows it for the owner's: its
    // transient parent, or that one's, through windows it manages (shown, no popup). Else (a
    // dialog opened from a drop-down) the owner's own minimise is awaited.
    m_awaited = window;
    if (minimised != window) {
        QWindow *owner = window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
        while (owner && owner != minimised->windowHandle() && owner->isVisible() && owner->type() != Qt::Popup)
            owner = owner->transientParent();
        if (owner != minimised->windowHandle())
            m_awaited = minimised;
    }
}

MinimiseTrip::~MinimiseTrip()
{
    m_watch.reset();
    HideAnotherProgram();
}

static bool Restored(const QWidget *w)
{
    return w->windowHandle() && w->windowHandle()->isExposed() && w->isVisible() && !w->isMinimized();
}

bool MinimiseTrip::step()
{
    if (!m_window || !m_minimised || !m_awaited) {
        m_stage = Stage::Gone;
        return false;
    }
    switch (m_stage) {
    case Stage::Away:
        // Just after a window opened, the X focus may come back to it once (an activation of its
        // opening still on its way): the other program takes it again until the two agree.
        if (!AnotherProgramHoldsFocus()) {
            FocusAnotherProgram();
            return false;
        }
        if (QApplication::activeWindow())
            return false;
        m_watch = std::make_unique<Watch>(m_awaited);
        m_minimised->showMinimized();
        m_stage = Stage::Minimising;
        return false;
    case Stage::Minimising:
        if (!m_watch->gone())
            return false;
        m_watch.reset();
        m_minimised->showNormal();
        m_stage = Stage::Restoring;
        return false;
    case Stage::Restoring:
        if (!Restored(m_window) || !Restored(m_minimised))
            return false;
        m_window->activateWindow();
        m_stage = Stage::Activating;
        return false;
    case Stage::Activating:
        if (QApplication::activeWindow() != m_window || !m_window->windowHandle()->isExposed())
            return false;
        HideAnotherProgram();
        m_stage = Stage::Done;
        return true;
    case Stage::Done:
        return true;
    case Stage::Gone:
        return false;
    }
    return false;
}

void MinimiseTrip::retarget(QWidget *window)
{
    m_window = window;
    if (m_stage == Stage::Done || m_stage == Stage::Gone)
        return;
    m_watch.reset();
    if (m_stage != Stage::Away)
        m_minimised->showNormal();
    m_stage = Stage::Restoring;
}

QString MinimiseTrip::state() const
{
    static const char *stages[] = {"the focus not given away", "not minimised", "not restored", "not active again",
                                   "done", "a window gone"};
    QWidget *active = QApplication::activeWindow();
    const auto title = [](const QWidget *w) { return w ? w->windowTitle() : QStringLiteral("(gone)"); };
    const auto minimised = [](const QWidget *w) { return w ? int(w->isMinimized()) : -1; };
    const auto exposed = [](const QWidget *w) { return w && w->windowHandle() ? int(w->windowHandle()->isExposed()) : -1; };
    return QStringLiteral("%1: the X server focuses %2, the active window is %3; %4 minimised %5 exposed %6, "
                          "%7 minimised %8 exposed %9")
        .arg(QString::fromLatin1(stages[int(m_stage)]), WindowName(InputFocusWindow()),
             active ? active->windowTitle() : QStringLiteral("none"), title(m_minimised))
        .arg(minimised(m_minimised))
        .arg(exposed(m_minimised))
        .arg(title(m_window))
        .arg(minimised(m_window))
        .arg(exposed(m_window));
}

bool MinimiseAndRestore(QWidget *window, QWidget *minimised, int timeoutMs, QString *why)
{
    MinimiseTrip trip(window, minimised);
    if (QTest::qWaitFor([&trip] { return trip.step(); }, timeoutMs))
        return true;
    if (why)
        *why = trip.state();
    return false;
}

bool HoldsInputFocus(const QWidget *topLevel)
{
    if (!topLevel || !topLevel->testAttribute(Qt::WA_WState_Created))
        return false;
    return InputFocusWindow() == topLevel->winId();
}

QString WindowName(unsigned long window)
{
    if (!g_display || window == None || window == PointerRoot)
        return QStringLiteral("none");
    char *name = nullptr;
    QString text = QStringLiteral("0x") + QString::number(window, 16);
    if (XFetchName(g_display, window, &name) && name) {
        text += QStringLiteral(" \"") + QString::fromUtf8(name) + u'"';
        XFree(name);
    }
    return text;
}

} // namespace WalkDesk
