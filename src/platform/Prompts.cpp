#include "platform/Prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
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
    static Handlers h;
    return h;
}

bool onWindowThread()
{
    return !qApp || QThread::currentThread() == qApp->thread();
}

// Gives target the focus, its sub-window in a window area made the active one first: a
// sub-window that is not active takes the focus away from its widgets again.
void FocusControl(QWidget *target)
{
    if (!target || !target->isVisible() || !target->isEnabled())
        return;
    for (QWidget *w = target->parentWidget(); w; w = w->parentWidget()) {
        auto *sub = qobject_cast<QMdiSubWindow *>(w);
        if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
            sub->mdiArea()->setActiveSubWindow(sub);
    }
    target->setFocus(Qt::OtherFocusReason);
}

// The control a refusal names: focused with its text selected, to be typed anew.
void FocusNamed(QWidget *control)
{
    FocusControl(control);
    if (auto *edit = qobject_cast<QLineEdit *>(control); edit && !edit->isReadOnly())
        edit->selectAll();
}

// The window comes back after the box in its own time (the window system activates it), and
// its activation focuses what the window area's sub-window remembered, or the first widget of
// the main window (the ribbon) when the sub-window had let its focus go while the box stood.
// So the focus the window holds at that moment (the one set after the box, or one the caller
// set later) is given again once the activation is through. Once, then it is gone.
class FocusOnActivation : public QObject
{
public:
    FocusOnActivation(QWidget *window, QWidget *target)
        : QObject(target)
        , m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::WindowActivate || !m_window || !watched->isWidgetType()
            || static_cast<QWidget *>(watched)->window() != m_window)
            return false;
        // The first of the window's widgets to hear it: nothing has moved the focus yet.
        const QPointer<QWidget> wanted = m_window->focusWidget();
        QTimer::singleShot(0, qApp, [wanted] { FocusControl(wanted); });
        qApp->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

// Where the focus goes after a box: the control named, else the widget that held it before.
class FocusReturn
{
public:
    FocusReturn(QWidget *parent, QWidget *named)
        : m_target(named)
        , m_named(named != nullptr)
    {
        if (!m_target)
            m_target = QApplication::focusWidget();
        if (!m_target && parent)
            m_target = parent->window()->focusWidget();
    }

    void restore() const
    {
        QWidget *target = m_target;
        if (!target)
            return;
        QWidget *window = target->window();
        // A window another modal one blocks stays where it is.
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != window && !modal->isAncestorOf(target))
            return;
        if (m_named)
            FocusNamed(target);
        else
            FocusControl(target);
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            if (QApplication::activeWindow() != window)
                new FocusOnActivation(window, target);
        }
    }

private:
    QPointer<QWidget> m_target;
    bool m_named;
};

// Runs a dialog on the window thread and waits for its answer; then the focus goes back.
template <typename F>
auto onWindowThreadWait(F f, QWidget *parent = nullptr, QWidget *focusAfter = nullptr) -> decltype(f())
{
    auto shown = [&] {
        const FocusReturn focus(parent, focusAfter);
        auto result = f();
        focus.restore();
        return result;
    };
    if (onWindowThread())
        return shown();
    decltype(f()) result{};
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
    if (store().question)
        return store().question(parent, text, cap, buttons);
    return onWindowThreadWait([&] {
        const bool withCancel = buttons == QuestionButtons::YesNoCancel;
        QMessageBox box(QMessageBox::Question, cap, text,
                        QMessageBox::Yes | QMessageBox::No
                            | (withCancel ? QMessageBox::Cancel : QMessageBox::NoButton),
                        parent);
        QMessageBox::StandardButton byDefault = QMessageBox::Yes;
        if (defaultAnswer == Answer::No)
            byDefault = QMessageBox::No;
        else if (defaultAnswer == Answer::Cancel && withCancel)
            byDefault = QMessageBox::Cancel;
        box.setDefaultButton(byDefault);
        box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            return Answer::No;
        }
    }, parent);
}

bool confirm(QWidget *parent, const QString &text, const QString &caption)
{
    const QString cap = caption.isEmpty() ? InfoCaption : caption;
    if (store().question)
        return store().question(parent, text, cap, QuestionButtons::OkCancel) == Answer::Yes;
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
    const QUrl url = QFileInfo::exists(urlOrPath) ? QUrl::fromLocalFile(urlOrPath)
                                                  : QUrl::fromUserInput(urlOrPath);
    return QDesktopServices::openUrl(url);
}

QString launchAnswer(bool launched, const QString &what, const QString &target)
{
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
    if (m_since.isValid() && m_since.elapsed() < m_secondEnds)
        return false;
    m_time = now();
    m_since.start();
    m_secondEnds = 1000 - m_time.time().msec();
    return true;
}

bool installChineseTranslations()
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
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
    if (ts.tv_nsec < 0) {
        ts.tv_sec -= 1;
        ts.tv_nsec += 1000000000L;
    }
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
#endif
}

} // namespace Prompts
