/*
 * Stands between the program and Qt's dialogs, the desktop's launcher and the system clock. A
 * dialog, launch or clock call first tries its own member of one shared Handlers object, run
 * directly on the caller's thread; where that member is unset it turns to the real service. Real
 * dialogs go through onWindowThreadWait, which passes a worker's call to the window thread and
 * blocks until it is answered. It also puts a FocusReturn around the dialog, so the focus is noted
 * before the box opens and given back after it closes.
 */
#include "platform/Prompts.h"

#include "platform/FocusReturn.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <ctime>
#endif

namespace Prompts {

namespace {
Handlers &store()
{
    // Built at the first call, so handlers can be set from another file's static initialisation,
    // whatever the order.
    static Handlers h;
    return h;
}

bool onWindowThread()
{
    // Without an application object there is no thread to pass the call to, so the caller counts
    // as the window thread and runs the dialog in place.
    return !qApp || QThread::currentThread() == qApp->thread();
}

// The control a refusal names: focused with its text selected, to be typed anew.
void FocusNamed(QWidget *control)
{
    GiveFocus(control);
    if (!control || !CanTakeFocus(control))
        return;
    // A read-only edit matches none of the branches: it keeps the focus without a selection, since
    // its text can't be typed anew.
    if (auto *edit = qobject_cast<QLineEdit *>(control); edit && !edit->isReadOnly())
        edit->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        spin->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

// Where the focus goes after a box: the control named, else the widget that held it before
// (or the first of its owners that can still take it: a picker that stood in a drop-down
// closed meanwhile hands the focus to its cell or box).
class FocusReturn
{
public:
    // Must be built before the dialog opens: afterwards Target would find a button of the box
    // instead of the control the operator left.
    FocusReturn(QWidget *parent, QWidget *named)
        : m_trail(Target(parent, named))
        , m_named(named)
    {
    }

    void restore() const
    {
        QWidget *target = m_trail.usable();
        if (!target)
            return;
        QWidget *window = target->window();
        // A window another modal one blocks stays where it is.
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != window && !modal->isAncestorOf(target))
            return;
        // The trail may answer an owner of the named control instead of the control itself. The
        // text is selected only for the control that was named.
        if (m_named && target == m_named) {
            FocusNamed(target);
            ReturnFocusTo(target);
            return;
        }
        // The box the operator left, with its caret and selection as they were.
        ReturnFocusTo(target, m_trail.caret());
    }

private:
    static QWidget *Target(QWidget *parent, QWidget *named)
    {
        if (named)
            return named;
        // The application has no focus widget while none of its windows is active; the parent's
        // window still remembers which of its children had the focus last.
        if (QWidget *focus = QApplication::focusWidget())
            return focus;
        return parent ? parent->window()->focusWidget() : nullptr;
    }

    FocusTrail m_trail;
    // Guarded, because the dialog runs an event loop in which the control may be deleted. The
    // pointer then reads null and restore() takes the ordinary path.
    QPointer<QWidget> m_named;
};

// What Enter answers: the default asked for, where the buttons offer it; otherwise yes.
Answer EnterAnswer(QuestionButtons buttons, Answer defaultAnswer)
{
    // A default of Cancel with YesNo buttons would name a button the box doesn't have, so it
    // becomes Yes; with YesNoCancel it stays Cancel. A default of No passes unchanged.
    if (defaultAnswer == Answer::Cancel && buttons != QuestionButtons::YesNoCancel)
        return Answer::Yes;
    return defaultAnswer;
}

// Runs a dialog on the window thread and waits for its answer; then the focus goes back.
template <typename F>
auto onWindowThreadWait(F f, QWidget *parent = nullptr, QWidget *focusAfter = nullptr) -> decltype(f())
{
    // Shared by both routes below, so the focus is noted and restored on the window thread even
    // when a worker asked.
    auto shown = [&] {
        const FocusReturn focus(parent, focusAfter);
        auto result = f();
        focus.restore();
        return result;
    };
    if (onWindowThread())
        return shown();
    // The answer is created before it is known, so f must return a default-constructible value,
    // not void; this is why info() returns a dummy 0.
    decltype(f()) result{};
    // Blocking keeps the captured references alive until the dialog has closed. From the window
    // thread itself this connection would deadlock, hence the test above.
    QMetaObject::invokeMethod(qApp, [&] { result = shown(); }, Qt::BlockingQueuedConnection);
    return result;
}
} // namespace

Handlers &handlers() { return store(); }

void resetHandlers() { store() = Handlers{}; }

void info(QWidget *parent, const QString &text, const QString &caption, QWidget *focusAfter)
{
    const QString cap = caption.isEmpty() ? InfoCaption : caption;
    if (store().info) {
        store().info(parent, text, cap);
        // A handler runs on the caller's thread, and widgets may be touched on the window thread
        // only, so a worker's call leaves the focus alone.
        if (focusAfter && onWindowThread())
            FocusNamed(focusAfter);
        return;
    }
    onWindowThreadWait(
        [&] {
            QMessageBox box(QMessageBox::Information, cap, text, QMessageBox::Ok, parent);
            box.exec();
            return 0;
        },
        parent, focusAfter);
}

bool question(QWidget *parent, const QString &text, const QString &caption, Answer defaultAnswer)
{
    return ask(parent, text, QuestionButtons::YesNo, caption, defaultAnswer) == Answer::Yes;
}

Answer ask(QWidget *parent, const QString &text, QuestionButtons buttons, const QString &caption,
           Answer defaultAnswer)
{
    const QString cap = caption.isEmpty() ? QuestionCaption : caption;
    // Settled before the handler is asked, so a test sees the same default that the real box would
    // give to Enter.
    const Answer byDefault = EnterAnswer(buttons, defaultAnswer);
    if (store().question)
        return store().question(parent, text, cap, buttons, byDefault);
    return onWindowThreadWait([&] {
        const bool withCancel = buttons == QuestionButtons::YesNoCancel;
        QMessageBox box(QMessageBox::Question, cap, text,
                        QMessageBox::Yes | QMessageBox::No
                            | (withCancel ? QMessageBox::Cancel : QMessageBox::NoButton),
                        parent);
        box.setDefaultButton(byDefault == Answer::No       ? QMessageBox::No
                             : byDefault == Answer::Cancel ? QMessageBox::Cancel
                                                           : QMessageBox::Yes);
        box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        // Everything but Yes and Cancel ends as No, so an unexpected result can't pass for
        // consent.
        default:
            return Answer::No;
        }
    }, parent);
}

bool confirm(QWidget *parent, const QString &text, const QString &caption)
{
    const QString cap = caption.isEmpty() ? InfoCaption : caption;
    // OK travels as Answer::Yes; No and Cancel from the handler both count as not confirmed.
    if (store().question)
        return store().question(parent, text, cap, QuestionButtons::OkCancel, Answer::Yes) == Answer::Yes;
    return onWindowThreadWait([&] {
        QMessageBox box(QMessageBox::Question, cap, text, QMessageBox::Ok | QMessageBox::Cancel,
                        parent);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }, parent);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (store().openFile)
        return store().openFile(parent, caption, dir, filter);
    return onWindowThreadWait([&] { return QFileDialog::getOpenFileName(parent, caption, dir, filter); },
                              parent);
}

QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir)
{
    if (store().openFiles)
        return store().openFiles(parent, caption, dir);
    return onWindowThreadWait([&] { return QFileDialog::getOpenFileNames(parent, caption, dir); }, parent);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &defaultPath, const QString &filter)
{
    if (store().saveFile)
        return store().saveFile(parent, caption, defaultPath, filter);
    // The overwrite question is the caller's, through question().
    return onWindowThreadWait([&] {
        return QFileDialog::getSaveFileName(parent, caption, defaultPath, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }, parent);
}

QString folderName(QWidget *parent, const QString &caption, const QString &dir)
{
    if (store().folder)
        return store().folder(parent, caption, dir);
    return onWindowThreadWait([&] { return QFileDialog::getExistingDirectory(parent, caption, dir); },
                              parent);
}

bool openUrl(const QString &urlOrPath)
{
    if (store().openUrl)
        return store().openUrl(urlOrPath);
    // An existing path is tried first and taken literally, so a file name with "#" or "%" in it
    // isn't read as a fragment or an escape. Other text is completed by Qt, for example a host
    // name without its scheme.
    const QUrl url = QFileInfo::exists(urlOrPath) ? QUrl::fromLocalFile(urlOrPath)
                                                  : QUrl::fromUserInput(urlOrPath);
    return QDesktopServices::openUrl(url);
}

QString launchAnswer(bool launched, const QString &what, const QString &target)
{
    // Both texts go in with one arg call: a "%1" inside the first would otherwise be replaced by
    // the second.
    return launched ? QString() : QStringLiteral("无法打开%1：%2").arg(what, target);
}

bool startProgram(const QString &program, const QStringList &args)
{
    if (store().startProgram)
        return store().startProgram(program, args);
    return QProcess::startDetached(program, args);
}

QDateTime now()
{
    if (store().now)
        return store().now();
    return QDateTime::currentDateTime();
}

QDate today() { return now().date(); }

bool SecondClock::tick()
{
    // Elapsed time comes from QElapsedTimer, not from the wall clock. A reading at 12:00:00.300
    // leaves 1000 - 300 = 700 ms, so calls in the next 700 ms keep the stored time and answer
    // false.
    if (m_since.isValid() && m_since.elapsed() < m_secondEnds)
        return false;
    m_time = now();
    m_since.start();
    m_secondEnds = 1000 - m_time.time().msec();
    return true;
}

bool installChineseTranslations()
{
    // Set only after success, so a failed load is tried again at the next call and a second
    // success can't install the texts twice.
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Deleted only on failure. An installed translator has to stay alive while the application
        // uses it, and belongs to qApp.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

bool setClock(const QDateTime &time)
{
    if (store().setClock)
        return store().setClock(time);
    if (!time.isValid())
        return false;
#if defined(Q_OS_WIN)
    // SetSystemTime expects UTC, so the time is converted first, whatever its zone. The weekday
    // stays 0 because the call ignores it.
    const QDateTime utc = time.toUTC();
    SYSTEMTIME st{};
    st.wYear = WORD(utc.date().year());
    st.wMonth = WORD(utc.date().month());
    st.wDay = WORD(utc.date().day());
    st.wHour = WORD(utc.time().hour());
    st.wMinute = WORD(utc.time().minute());
    st.wSecond = WORD(utc.time().second());
    st.wMilliseconds = WORD(utc.time().msec());
    return SetSystemTime(&st) != 0;
#else
    const qint64 ms = time.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    // Division truncates toward zero, so times before 1970 leave a negative remainder, which
    // timespec doesn't allow. -1500 ms gives -1 s and -500000000 ns, corrected to -2 s and
    // 500000000 ns.
    if (ts.tv_nsec < 0) {
        ts.tv_sec -= 1;
        ts.tv_nsec += 1000000000L;
    }
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
#endif
}

} // namespace Prompts
