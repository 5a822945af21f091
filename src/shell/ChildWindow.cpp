#include "shell/ChildWindow.h"

#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <memory>

namespace {

// The caret and selection of the control the focus is about to leave, taken before a box drops
// its selection as it loses the focus: a child window left for another keeps them with its
// place. One for the program.
class LeavingCaret : public QObject
{
public:
    static const CaretPlace &last()
    {
        // Goes with the application object.
        static QPointer<LeavingCaret> filter;
        if (!filter) {
            filter = new LeavingCaret(qApp);
            qApp->installEventFilter(filter);
        }
        return filter->m_place;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusAboutToChange && watched->isWidgetType())
            m_place = CaretPlace(static_cast<QWidget *>(watched));
        return false;
    }

private:
    using QObject::QObject;
    CaretPlace m_place;
};

} // namespace

void EnforceMinFormSize(QWidget *form)
{
    if (!form)
        return;
    if (form->width() < MinFormWidth)
        form->resize(MinFormWidth, form->height());
    if (form->height() < MinFormHeight)
        form->resize(form->width(), MinFormHeight);
}

void SizeFormToWorkArea(QWidget *form)
{
    if (form)
        form->resize(WorkAreaWidth / 4 * 3, WorkAreaHeight / 4 * 3);
}

void CentreOnWorkArea(QWidget *form)
{
    if (!form || !form->screen())
        return;
    QRect frame = form->frameGeometry();
    frame.moveCenter(form->screen()->availableGeometry().center());
    form->move(frame.topLeft());
}

void WhenWorkersDone(QObject *window, std::function<void()> done)
{
    // Listen first, then look: a worker that ends in between is not missed.
    auto fired = std::make_shared<bool>(false);
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto finish = [fired, connection, done = std::move(done)] {
        if (*fired)
            return;
        *fired = true;
        QObject::disconnect(*connection);
        done();
    };
    *connection = QObject::connect(Workers(), &WorkerMonitor::ownerIdle, window,
                                   [window, finish](QObject *owner) {
                                       if (owner == window)
                                           finish();
                                   });
    if (RunningWorkerCount(window) == 0)
        finish();
}

void WaitForWindowWorkers(QObject *window)
{
    bool workersDone = false;
    QEventLoop wait;
    WhenWorkersDone(window, [&] {
        workersDone = true;
        wait.quit();
    });
    if (!workersDone)
        wait.exec();
}

// ---- TChildForm ------------------------------------------------------------------------

TChildForm::TChildForm(const QString &caption, QWidget *parent, bool keepMinSize)
    : QWidget(parent)
    , m_caption(caption)
{
    setWindowTitle(caption);
    if (keepMinSize)
        setMinimumSize(MinFormWidth, MinFormHeight);
}

bool TChildForm::closeForm()
{
    if (auto *host = qobject_cast<TChildHost *>(parentWidget()))
        return host->close();
    return close();
}

bool TChildForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowTitleChange) {
        // The opener may still name the window before it shows; after that the caption
        // stays, since the tab is found by it.
        if (m_captionFixed && windowTitle() != m_caption)
            setWindowTitle(m_caption);
        else
            m_caption = windowTitle();
    } else if (event->type() == QEvent::Show) {
        m_captionFixed = true;
    }
    return QWidget::event(event);
}

void TChildForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        closeForm();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TChildForm::closeEvent(QCloseEvent *event)
{
    // A plain close() of a hosted child goes through its host, so the tab follows.
    auto *host = qobject_cast<TChildHost *>(parentWidget());
    if (host && !host->isClosing() && !host->isClosed()) {
        event->ignore();
        host->close();
        return;
    }
    if (!MayClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// ---- TChildHost ------------------------------------------------------------------------

TChildHost::TChildHost(QWidget *parent)
    : QMdiSubWindow(parent)
{
    // Freed by us once the child's workers are done, not by the close itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    LeavingCaret::last();
    // Kept as the focus leaves: whatever the window area focuses while bringing the window
    // forward again is not the operator's place.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const bool fromHere = old && isAncestorOf(old);
        // The window area hides the window as another one comes forward, and the focus moves
        // on inside it as it goes: the operator's place is where it stood before.
        if (fromHere && isHidden()) {
            if (!m_placeHeld)
                keepPlace(old);
            m_placeHeld = true;
            return;
        }
        if (now && isAncestorOf(now)) {
            m_placeHeld = m_placeHeld && isHidden();
            return;
        }
        if (fromHere && !m_placeHeld)
            keepPlace(old);
    });
}

TChildHost::~TChildHost()
{
    // The focus leaves the window while the widget bases are destroyed, after the list is gone.
    disconnect(m_focusWatch);
}

void TChildHost::keepPlace(QWidget *focus)
{
    // With the controls around it: a cell's editor is gone once its cell is left, its grid
    // stays.
    m_lastFocus.clear();
    for (QWidget *w = focus; w && w != this; w = w->parentWidget())
        m_lastFocus.append(w);
    const CaretPlace &leaving = LeavingCaret::last();
    m_caret = leaving.control() == focus ? leaving : CaretPlace(focus);
}

void TChildHost::restoreFocus()
{
    for (const QPointer<QWidget> &w : std::as_const(m_lastFocus)) {
        // The window itself is no place to type: the window area puts the focus there.
        if (!w || w == widget() || !isAncestorOf(w) || !w->isVisible() || !w->isEnabled()
            || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (QApplication::focusWidget() != w)
            w->setFocus(Qt::OtherFocusReason);
        m_caret.restore(w);
        return;
    }
    settleFocus();
}

void TChildHost::settleFocus()
{
    QWidget *form = widget();
    QWidget *focus = QApplication::focusWidget();
    if (!form || (focus && focus != form && form->isAncestorOf(focus) && focus->isVisible()))
        return;
    // The window area may hand it to a hidden control (a picker's search box): the first
    // control the Tab chain reaches that the operator can see takes it.
    for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (form->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QString TChildHost::caption() const
{
    return widget() ? widget()->windowTitle() : windowTitle();
}

void TChildHost::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    m_closing = true;
    QMdiSubWindow::closeEvent(event);
    m_closing = false;
    if (!event->isAccepted())
        return;
    m_closed = true;
    emit closed(this);

    QPointer<TChildHost> self(this);
    QObject *window = widget() ? static_cast<QObject *>(widget()) : this;
    WhenWorkersDone(window, [self] {
        if (self)
            self->deleteLater();
    });
}
