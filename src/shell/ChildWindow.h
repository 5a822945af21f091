// Child windows of the main window: the base class every list, report and order window
// derives from, the sub-window that hosts one, and the size rules children and the larger
// dialogs share.
#pragma once

#include "platform/FocusReturn.h"
#include "shared/UnsavedWork.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// The caption of the welcome page; the window menu and the tab strip never close or
// minimise it.
inline const QString WelcomeCaption = QStringLiteral("导航窗口");

inline constexpr int MinFormWidth = 835;
inline constexpr int MinFormHeight = 500;

// A width below 835 becomes 835, a height below 500 becomes 500, each on its own.
void EnforceMinFormSize(QWidget *form);
// Three quarters of the work area, each side divided by 4 first (1001 → 750).
void SizeFormToWorkArea(QWidget *form);
// Centres a window on the work area of its screen: after a size change made while it is being
// shown, where it was placed for its old size.
void CentreOnWorkArea(QWidget *form);

// Runs done on the window thread once no worker of the window runs any more (at once
// when none runs); never when the window is destroyed first.
void WhenWorkersDone(QObject *window, std::function<void()> done);
// Keeps the window thread's events running until no worker of the window runs any more: a
// modal window waits so before its opener frees it.
void WaitForWindowWorkers(QObject *window);

// Base of every child window: its caption is fixed once it is shown (the tab and the child
// are matched by caption), Esc closes it, it keeps the minimum size unless told otherwise,
// and it is freed after closing, never while one of its workers runs. A window holding work
// that is not saved asks before it closes, whatever closes it (MayClose).
class TChildForm : public QWidget, public UnsavedWorkHolder
{
    Q_OBJECT
public:
    // keepMinSize false: no minimum size (the system log).
    explicit TChildForm(const QString &caption, QWidget *parent = nullptr, bool keepMinSize = true);

    QString caption() const { return m_caption; }
    // Closes the window, through the sub-window hosting it when there is one; false when
    // the window refused.
    bool closeForm();
    // Work of the operator's that is not saved; none unless the window says so.
    bool HoldsUnsavedWork() const override { return false; }
    // Whether the window may go now: one holding unsaved work asks whether to drop it. Every
    // close of the window asks it, and so does the program's exit.
    bool MayClose() { return !HoldsUnsavedWork() || DropUnsavedWork(); }

protected:
    // The question before unsaved work goes; true to drop it.
    virtual bool DropUnsavedWork() { return true; }
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_caption;
    bool m_captionFixed = false;
};

// The sub-window that hosts one child in the main window. Closing it closes the child
// first; once both agreed, closed is emitted, and the sub-window (with the child) is
// freed when the child's workers are done. A closed sub-window stays hidden until then
// and no longer counts as an open child.
class TChildHost : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit TChildHost(QWidget *parent = nullptr);
    ~TChildHost() override;

    // The caption of the hosted child.
    QString caption() const;
    bool isClosing() const { return m_closing; }
    bool isClosed() const { return m_closed; }

    // The control that held the focus when the focus last left this window takes it again
    // (nothing when it is gone, hidden or disabled): a window brought forward goes on where
    // the operator left it.
    void restoreFocus();
    // Where the focus rests on the window itself or on none of its visible controls, the
    // first control of its Tab chain takes it.
    void settleFocus();

signals:
    void closed(TChildHost *host);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void keepPlace(QWidget *focus);

    bool m_closing = false;
    bool m_closed = false;
    QList<QPointer<QWidget>> m_lastFocus;   // the control, then its parents
    CaretPlace m_caret;                     // the control's caret and selection
    bool m_placeHeld = false;               // kept while the window was hidden, until it is back
    QMetaObject::Connection m_focusWatch;
};
