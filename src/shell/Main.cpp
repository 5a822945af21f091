#include "shell/Main.h"

#include "platform/Prompts.h"
#include "platform/Ribbon.h"
#include "shared/GridLayout.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shell/MainCommands.h"
#include "shell/MainCommandsRun.h"
#include "shell/WindowOpeners.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTimer>

#include <cmath>

namespace {

constexpr int TabStripHeight = 20;
constexpr int LockIntervalMs = 10000;
// Status panels share the width 10:20:30:20:20.
constexpr int PanelStretch[] = {1, 2, 3, 2, 2};

QString SubCaption(const QMdiSubWindow *sub)
{
    if (auto *host = qobject_cast<const TChildHost *>(sub))
        return host->caption();
    return sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
}

bool IsClosed(const QMdiSubWindow *sub)
{
    auto *host = qobject_cast<const TChildHost *>(sub);
    return host && host->isClosed();
}

// Paints nothing in the window area while children are brought forward, so the operator
// never sees the windows pass each other; drawing comes back also after an exception.
class DrawingLock
{
public:
    explicit DrawingLock(QWidget *widget)
        : m_widget(widget)
        , m_wasEnabled(widget->updatesEnabled())
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~DrawingLock() { m_widget->setUpdatesEnabled(m_wasEnabled); }
    DrawingLock(const DrawingLock &) = delete;
    DrawingLock &operator=(const DrawingLock &) = delete;

private:
    QWidget *m_widget;
    bool m_wasEnabled;
};

// The close cross of the active tab, drawn by the style like a tab strip's own.
class TabCloseButton : public QAbstractButton
{
public:
    explicit TabCloseButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("TabCloseButton"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setToolTip(QStringLiteral("关闭"));
        resize(sizeHint());
    }

    QSize sizeHint() const override
    {
        ensurePolished();
        const int w = style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this);
        const int h = style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this);
        return {w, h};
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QStyleOption opt;
        opt.initFrom(this);
        opt.state |= QStyle::State_AutoRaise | QStyle::State_Selected;
        if (isEnabled() && underMouse() && !isChecked() && !isDown())
            opt.state |= QStyle::State_Raised;
        if (isDown())
            opt.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_IndicatorTabClose, &opt, &p, this);
    }
};

// Ctrl+F4 in the main window: the active child closes (asking over typed work). Taken as a
// key press before any shortcut, so no shortcut of the window area handles it as well.
// Ctrl+Tab while a picker or menu is up stays with it: the window area would switch children
// under the popup, which keeps the keyboard.
class CloseChildKey : public QObject
{
public:
    explicit CloseChildKey(TFrm_Main *main) : QObject(main), m_main(main) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool switchKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (switchKey && (key->modifiers() & Qt::ControlModifier) && QApplication::activePopupWidget()) {
            event->accept();
            return true;
        }
        if (key->key() != Qt::Key_F4 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier
            || static_cast<QWidget *>(watched)->window() != m_main || !m_main->isEnabled())
            return false;
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            if (QMdiSubWindow *active = m_main->MdiArea->activeSubWindow(); active && !IsClosed(active))
                active->close();
        }
        return true;
    }

private:
    TFrm_Main *m_main;
};

} // namespace

TFrm_Main::TFrm_Main(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Frm_Main"));
    setWindowTitle(ApplicationTitle());
    setMinimumSize(MinFormWidth, MinFormHeight);
    Frm_Main = this;

    dxRibbon1 = new Ribbon(this);
    dxRibbon1->setObjectName(QStringLiteral("dxRibbon1"));
    dxRibbon1->setIconFolder(AppPath(QStringLiteral("Icons")));
    dxRibbon1->build(MainRibbonLayout());
    connect(dxRibbon1, &Ribbon::commandTriggered, this, &TFrm_Main::RunCommand);
    setMenuWidget(dxRibbon1);

    auto *centre = new QWidget(this);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    MdiArea = new QMdiArea(centre);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setViewMode(QMdiArea::SubWindowView);
    MdiArea->setBackground(QColor(0xab, 0xb9, 0xcc));
    // Tiled children must not widen the main window: they shrink to fit or overlap.
    MdiArea->setMinimumSize(1, 1);
    MdiArea->installEventFilter(this);
    // Ctrl+F4 closes the active child from any control of it (a box's F4 never takes it).
    qApp->installEventFilter(new CloseChildKey(this));
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TFrm_Main::onSubWindowActivated);
    column->addWidget(MdiArea, 1);

    cxPageControl1 = new QTabBar(centre);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->setShape(QTabBar::RoundedSouth);
    cxPageControl1->setDocumentMode(true);
    cxPageControl1->setDrawBase(false);
    cxPageControl1->setExpanding(false);
    cxPageControl1->setUsesScrollButtons(true);
    cxPageControl1->setElideMode(Qt::ElideNone);
    cxPageControl1->setFixedHeight(TabStripHeight);
    cxPageControl1->setStyleSheet(QStringLiteral(
        "QTabBar::tab { height: %1px; padding: 0px 10px; margin-right: 1px;"
        " border: 1px solid #a3afc0; border-top: none; background: #e3e8ef; color: #1e2a3a; }"
        "QTabBar::tab:selected { background: #ffffff; }"
        "QTabBar::tab:hover:!selected { background: #eef2f7; }")
                                      .arg(TabStripHeight - 2));
    connect(cxPageControl1, &QTabBar::currentChanged, this, &TFrm_Main::onTabChanged);
    column->addWidget(cxPageControl1);
    setCentralWidget(centre);

    buildStatusBar();

    LockTM = new QTimer(this);
    LockTM->setObjectName(QStringLiteral("LockTM"));
    LockTM->setInterval(LockIntervalMs);

    SetCommandAction(QStringLiteral("B_W_CascadeClick"), [this] { CascadeChildren(); });
    SetCommandAction(QStringLiteral("B_W_TileClick"), [this] { TileChildren(); });
    SetCommandAction(QStringLiteral("B_W_ArrangeIconsClick"), [this] { ArrangeChildIcons(); });
    SetCommandAction(QStringLiteral("B_W_CloseAllClick"), [this] { CloseAllChildren(); });
    SetCommandAction(QStringLiteral("B_W_MinimizeAllClick"), [this] { MinimizeAllChildren(); });
    installCommandActions();
    installMaintenanceActions();
    installSession();

    // Every start begins from the shipped column sets of the grid-defaults database.
    ResetDefaultGridColumns();
}

TFrm_Main::~TFrm_Main()
{
    if (Frm_Main == this)
        Frm_Main = nullptr;
    // The children still signal while the base class deletes them, when this window is gone.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

TFrm_Main *TFrm_Main::instance()
{
    return qobject_cast<TFrm_Main *>(Frm_Main);
}

void TFrm_Main::buildStatusBar()
{
    dxRibbonStatusBar1 = new QStatusBar(this);
    dxRibbonStatusBar1->setObjectName(QStringLiteral("dxRibbonStatusBar1"));
    dxRibbonStatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(dxRibbonStatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The stretch alone shares the width; long texts are cut, never widen a panel.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        panel->setMinimumWidth(0);
        panel->setContentsMargins(4, 0, 4, 0);
        panel->installEventFilter(this);
        dxRibbonStatusBar1->addWidget(panel, PanelStretch[i]);
        m_panels << panel;
    }
    m_panels[0]->setText(QStringLiteral("就绪"));
    QFont underlined = m_panels[4]->font();
    underlined.setUnderline(true);
    m_panels[4]->setFont(underlined);
    m_panels[1]->setCursor(Qt::PointingHandCursor);
    m_panels[4]->setCursor(Qt::PointingHandCursor);
    setStatusBar(dxRibbonStatusBar1);
}

QLabel *TFrm_Main::StatusPanel(int index) const
{
    return m_panels.value(index);
}

void TFrm_Main::SetStatusText(int index, const QString &text)
{
    if (QLabel *panel = StatusPanel(index))
        panel->setText(text);
}

void TFrm_Main::ShowMainMessage(const QString &text)
{
    ShowInfoBox(text, this);
}

void TFrm_Main::ShowMainWait(bool show, const QString &text)
{
    ShowWaitStep(this, show, text);
}

// ---- Size ---------------------------------------------------------------------------------

void TFrm_Main::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    EnforceMinFormSize(this);
    updateWorkArea();
}

void TFrm_Main::updateWorkArea()
{
    // Children are sized to the window area, so that is the work area they read.
    WorkAreaWidth = MdiArea->viewport()->width();
    WorkAreaHeight = MdiArea->viewport()->height();
}

bool TFrm_Main::focusNextPrevChild(bool next)
{
    QWidget *from = QApplication::focusWidget();
    if (!from || !isAncestorOf(from))
        return QMainWindow::focusNextPrevChild(next);
    const auto takesTab = [this](const QWidget *w) {
        return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(this) && w->isEnabled()
               && isAncestorOf(w);
    };
    const auto childOf = [this](QWidget *w) -> QMdiSubWindow * {
        for (; w && w != MdiArea; w = w->parentWidget()) {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(w); sub && sub->mdiArea() == MdiArea)
                return sub;
        }
        return nullptr;
    };
    QMdiSubWindow *front = MdiArea->activeSubWindow() ? MdiArea->activeSubWindow() : MdiArea->currentSubWindow();
    for (QWidget *w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (!takesTab(w))
            continue;
        if (QMdiSubWindow *sub = childOf(w)) {
            if (sub != front)
                continue;
            if (QWidget *last = sub->focusWidget(); last && last != sub && takesTab(last))
                w = last;
        }
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool TFrm_Main::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MdiArea && event->type() == QEvent::Resize) {
        updateWorkArea();
    } else if (event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == StatusPanel(1))
            TellLaunchFailure(OpenInstallFolder(), this);
        else if (watched == StatusPanel(4))
            TellLaunchFailure(OpenWebSite(), this);
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Children and their tabs ----------------------------------------------------------------

QList<QMdiSubWindow *> TFrm_Main::ChildWindows() const
{
    QList<QMdiSubWindow *> open;
    for (QMdiSubWindow *sub : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!IsClosed(sub))
            open << sub;
    }
    return open;
}

QMdiSubWindow *TFrm_Main::FindChildWindow(const QString &caption) const
{
    for (QMdiSubWindow *sub : ChildWindows()) {
        if (SubCaption(sub) == caption)
            return sub;
    }
    return nullptr;
}

int TFrm_Main::tabIndex(const QString &caption) const
{
    for (int i = 0; i < cxPageControl1->count(); ++i) {
        if (cxPageControl1->tabText(i) == caption)
            return i;
    }
    return -1;
}

void TFrm_Main::selectTab(int index)
{
    const QScopedValueRollback guard(m_syncingTabs, true);
    cxPageControl1->setCurrentIndex(index);
    updateTabCloseButtons();
}

void TFrm_Main::bringForward(QMdiSubWindow *sub)
{
    if (sub->isMinimized()) {
        sub->showMaximized();
    } else {
        DrawingLock lock(MdiArea);
        sub->show();
        sub->raise();
    }
    // A window already in front with the focus in it stays at the control it holds: what it
    // remembers is where the focus last left it, older than that.
    QWidget *focus = QApplication::focusWidget();
    const bool inFront = MdiArea->activeSubWindow() == sub && focus && sub->isAncestorOf(focus);
    {
        const QScopedValueRollback guard(m_bringingForward, true);
        MdiArea->setActiveSubWindow(sub);
    }
    if (auto *host = qobject_cast<TChildHost *>(sub); host && !inFront)
        host->restoreFocus();
}

void TFrm_Main::updateTabCloseButtons()
{
    // Only the active tab carries a close button, and the welcome page's never does.
    const auto side = QTabBar::ButtonPosition(
        cxPageControl1->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr,
                                           cxPageControl1));
    const int current = cxPageControl1->currentIndex();
    for (int i = 0; i < cxPageControl1->count(); ++i) {
        QWidget *button = cxPageControl1->tabButton(i, side);
        const bool wanted = i == current && cxPageControl1->tabText(i) != WelcomeCaption;
        if (button && !wanted) {
            cxPageControl1->setTabButton(i, side, nullptr);
            button->deleteLater();
        } else if (!button && wanted) {
            auto *close = new TabCloseButton(cxPageControl1);
            connect(close, &QAbstractButton::clicked, this, [this, close, side] {
                for (int t = 0; t < cxPageControl1->count(); ++t) {
                    if (cxPageControl1->tabButton(t, side) == close) {
                        onTabCloseRequested(t);
                        return;
                    }
                }
            });
            cxPageControl1->setTabButton(i, side, close);
        }
    }
}

bool TFrm_Main::ActivateChildByCaption(const QString &caption)
{
    bool found = false;
    if (caption != WelcomeCaption) {
        const int index = tabIndex(caption);
        if (index >= 0) {
            selectTab(index);
            found = true;
        }
    }
    if (QMdiSubWindow *sub = FindChildWindow(caption)) {
        bringForward(sub);
        found = true;
    }
    return found;
}

void TFrm_Main::AddChildTab(const QString &caption)
{
    QString text = caption;
    if (text.isEmpty()) {
        if (QMdiSubWindow *current = MdiArea->currentSubWindow())
            text = SubCaption(current);
    }
    if (text.isEmpty())
        return;
    const QScopedValueRollback guard(m_syncingTabs, true);
    const int index = cxPageControl1->addTab(text);
    cxPageControl1->setCurrentIndex(index);
    updateTabCloseButtons();
}

void TFrm_Main::SyncChildTab(bool activate, const QString &caption)
{
    const int index = tabIndex(caption);
    if (index < 0)
        return;
    if (activate) {
        selectTab(index);
        return;
    }
    const QScopedValueRollback guard(m_syncingTabs, true);
    cxPageControl1->removeTab(index);
    updateTabCloseButtons();
}

void TFrm_Main::ClearChildTabs()
{
    const QScopedValueRollback guard(m_syncingTabs, true);
    while (cxPageControl1->count() > 0)
        cxPageControl1->removeTab(0);
}

QMdiSubWindow *TFrm_Main::OpenChildWindow(QWidget *form, const QString &caption)
{
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    auto *host = new TChildHost;
    host->setWidget(form);
    if (form->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey())
        host->setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(host, &TChildHost::closed, this, &TFrm_Main::onChildClosed);
    MdiArea->addSubWindow(host);
    if (WorkAreaWidth > 0 && WorkAreaHeight > 0)
        host->setGeometry(0, 0, WorkAreaWidth, WorkAreaHeight);
    host->show();
    AddChildTab(host->caption());
    MdiArea->setActiveSubWindow(host);
    host->settleFocus();
    return host;
}

void TFrm_Main::onTabChanged(int index)
{
    updateTabCloseButtons();
    if (m_syncingTabs || index < 0)
        return;
    if (QMdiSubWindow *sub = FindChildWindow(cxPageControl1->tabText(index)))
        bringForward(sub);
}

void TFrm_Main::onTabCloseRequested(int index)
{
    // The strip never drops a tab itself: the child's close removes it.
    const QString caption = cxPageControl1->tabText(index);
    if (caption == WelcomeCaption)
        return;
    if (QMdiSubWindow *sub = FindChildWindow(caption))
        sub->close();
}

void TFrm_Main::onSubWindowActivated(QMdiSubWindow *sub)
{
    if (sub && !IsClosed(sub))
        SyncChildTab(true, SubCaption(sub));
    // Activated by the window area itself (Ctrl+Tab, the close of another child), not by a
    // click into it: once the area has put the focus somewhere, it goes back where it was.
    auto *host = qobject_cast<TChildHost *>(sub);
    if (!host || IsClosed(host) || m_bringingForward || QApplication::mouseButtons() != Qt::NoButton)
        return;
    host->restoreFocus();
}

void TFrm_Main::onChildClosed(TChildHost *host)
{
    SyncChildTab(false, host->caption());
    // The window area picks the next child once the closed one is hidden; its tab follows.
    QPointer<TFrm_Main> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (QMdiSubWindow *current = self->MdiArea->currentSubWindow(); current && !IsClosed(current))
            self->SyncChildTab(true, SubCaption(current));
    });
}

// ---- Window menu ----------------------------------------------------------------------------

void TFrm_Main::CascadeChildren()
{
    MdiArea->cascadeSubWindows();
}

void TFrm_Main::TileChildren()
{
    // Our own grid: the window area's tiler would grow the whole main window until every
    // child fits at its minimum size. Here a child larger than its cell overlaps the next.
    QList<QMdiSubWindow *> tiles;
    for (QMdiSubWindow *sub : ChildWindows()) {
        if (!sub->isMinimized())
            tiles << sub;
    }
    if (tiles.isEmpty())
        return;
    const int count = int(tiles.size());
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    const QSize area = MdiArea->viewport()->size();
    DrawingLock lock(MdiArea);
    for (int row = 0, index = 0; row < rows; ++row) {
        // The last row may hold fewer children; they share its width.
        const int inRow = qMin(columns, count - index);
        const int top = area.height() * row / rows;
        const int bottom = area.height() * (row + 1) / rows;
        for (int column = 0; column < inRow; ++column, ++index) {
            QMdiSubWindow *sub = tiles[index];
            if (sub->isMaximized())
                sub->showNormal();
            const int left = area.width() * column / inRow;
            const int right = area.width() * (column + 1) / inRow;
            sub->setGeometry(left, top, right - left, bottom - top);
        }
    }
}

void TFrm_Main::ArrangeChildIcons()
{
    // Minimised children in rows along the bottom of the window area, left to right.
    const QSize area = MdiArea->viewport()->size();
    int x = 0;
    int rowBottom = area.height();
    for (QMdiSubWindow *sub : ChildWindows()) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            rowBottom -= size.height();
        }
        sub->move(x, rowBottom - size.height());
        x += size.width();
    }
}

void TFrm_Main::CloseAllChildren()
{
    if (!Prompts::question(this, QStringLiteral("是否确定全部关闭当前子窗口？")))
        return;
    QPointer<QMdiSubWindow> front = MdiArea->activeSubWindow();
    const QList<QMdiSubWindow *> children = ChildWindows();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (SubCaption(*it) == WelcomeCaption)
            continue;
        // Forward first, at the control it left: a question over its typed work is asked
        // there, and its answer 否 hands the focus back to that control.
        if (!(*it)->isMinimized())
            bringForward(*it);
        (*it)->close();
    }
    // The window that stays goes on where the operator left it.
    if (front && !IsClosed(front))
        bringForward(front);
    else if (QMdiSubWindow *kept = MdiArea->activeSubWindow(); kept && !IsClosed(kept))
        bringForward(kept);
}

void TFrm_Main::MinimizeAllChildren()
{
    const QList<QMdiSubWindow *> children = ChildWindows();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (!(*it)->isMinimized() && SubCaption(*it) != WelcomeCaption)
            (*it)->showMinimized();
    }
    if (QMdiSubWindow *welcome = FindChildWindow(WelcomeCaption))
        bringForward(welcome);
    SyncChildTab(true, WelcomeCaption);
}

// ---- Commands -----------------------------------------------------------------------------

void TFrm_Main::SetCommandAction(const QString &handler, std::function<void()> action)
{
    if (action)
        m_actions.insert(handler, std::move(action));
    else
        m_actions.remove(handler);
}

void TFrm_Main::RunCommand(const QString &handler)
{
    const MainCommand *command = FindMainCommand(handler);
    if (!command || !commandAllowed(*command))
        return;
    if (const auto action = m_actions.value(handler)) {
        action();
        return;
    }
    switch (command->openAs) {
    case OpenAs::Child:
        openChildCommand(*command);
        break;
    case OpenAs::Modal:
        runModalCommand(*command);
        break;
    case OpenAs::Action:
        ShowInfoBox(NotAvailableText, this);
        break;
    }
}

void TFrm_Main::openChildCommand(const MainCommand &command)
{
    const QString caption = command.windowCaption.toString();
    if (ActivateChildByCaption(caption)) {
        if (command.handler == u"B_Y_NewShdClick")
            SaleWindowExisted = true;
        return;
    }
    const ChildOpener opener = FindChildOpener(command.window.toString());
    if (!opener) {
        ShowInfoBox(NotAvailableText, this);
        return;
    }
    // The kind is read while the window is made; an open window keeps its own, which it
    // also finds in its property of that name.
    ApplyWindowKind(command);
    if (QWidget *form = opener(this)) {
        if (const char *kind = WindowKindPropertyName(command.windowKind))
            form->setProperty(kind, command.windowKindValue);
        OpenChildWindow(form, caption);
    }
}

void TFrm_Main::runModalCommand(const MainCommand &command)
{
    const ModalOpener opener = FindModalOpener(command.window.toString());
    if (!opener) {
        ShowInfoBox(NotAvailableText, this);
        return;
    }
    QPointer<QDialog> dialog = opener(command.applicationOwned ? nullptr : this);
    if (!dialog)
        return;
    // The command's members reach the dialog as properties; "Caption" is its title.
    const QMap<QString, QString> values = SetupValues(command);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() == u"Caption")
            dialog->setWindowTitle(it.value());
        else
            dialog->setProperty(it.key().toUtf8().constData(), it.value());
    }

    // The idle lock waits while a wizard is open and resumes as it was.
    const bool pauseLock = command.pausesIdleLock && LockTM->isActive();
    if (pauseLock)
        LockTM->stop();
    const auto resume = qScopeGuard([this, pauseLock] {
        if (pauseLock)
            LockTM->start();
    });

    dialog->exec();
    const bool saved = dialog && dialog->property("Saved").toBool();
    delete dialog.data();
    afterModalCommand(command, saved);
}

void TFrm_Main::afterModalCommand(const MainCommand &command, bool saved)
{
    switch (command.after) {
    case AfterClose::None:
        break;
    case AfterClose::LoadDefaultValues:
        emit defaultValuesReloadRequested();
        break;
    case AfterClose::ReloginWhenSaved:
        if (saved) {
            Relogin = 1;
            emit sessionReloadRequested();
        }
        break;
    }
}

void TFrm_Main::ShowOperationLog(int billId, int logFlag)
{
    const ModalOpener opener = FindModalOpener(QStringLiteral("TFrm_Clt_OpLog"));
    if (!opener) {
        ShowInfoBox(NotAvailableText, this);
        return;
    }
    QPointer<QDialog> dialog = opener(nullptr);
    if (!dialog)
        return;
    dialog->setProperty("BillId", billId);
    dialog->setProperty("LogFlag", logFlag);
    dialog->exec();
    delete dialog.data();
}
