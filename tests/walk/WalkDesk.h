// A desk of its own for a keyboard walk: an X server (Xvfb) on a free display with a window
// manager (openbox) that hands the focus out, the program on Qt's xcb platform, and keys typed
// through the X server's test extension, so that each key goes where the server sends it:
// to the window the window manager focused, or to a popup that grabbed the keyboard.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace WalkDesk {

// Starts Xvfb and openbox and points the program at them (DISPLAY, QT_QPA_PLATFORM=xcb).
// Call before the application object exists. False, with the reason, when either did not come
// up; both go again with the program, also when it ends abnormally.
bool Start(QString *error);
// Stops both; after the application object has gone.
void Stop();

// Key names as a walk writes them: a character ("a", "7", "-", "."), a named key ("Tab",
// "Enter", "Esc", "Up", "Down", "Left", "Right", "Home", "End", "BS", "Del", "Space", "F1" to
// "F12", "Menu"), "Alt" alone, each with any of the prefixes "S-", "C-", "A-" for Shift, Ctrl
// and Alt ("S-Tab", "C-Enter", "A-s", "S-F10").
bool IsKeyName(const QString &name);

// Types the key through the X server (press and release, the modifiers around it). Answers
// the X key code whose release marks the key's end, 0 when the name is unknown.
int TypeKey(const QString &name);
// Lets go of every modifier the last key may have left down (a walk that ended mid-key).
void ReleaseModifiers();

// Watches the keys on their way in; again after a filter of the application was installed
// (a new main window's ribbon), so that it sees them first.
void WatchKeys();
// True once the release of the key (TypeKey's code) has reached the program from the X server;
// and once the key is through: Qt handed the release to a widget, or (the key opened a box, and
// the window under it lost the release) had the key and the release reached the program.
bool KeyArrived(int keyCode);
bool KeyDelivered(int keyCode);
// The X server's idea of the focused window, and whether it is the top-level widget's own.
unsigned long InputFocusWindow();
// True once the X server sent the key, or its release, to the root window: no window of the
// program held the focus.
bool KeyLost(int keyCode);
// The focus changes and keys on the key's way, with the times they came in, for a message.
QStringList KeyWay();
bool HoldsInputFocus(const QWidget *topLevel);
// The X server's focus given to a window of another program, shown for it, and whether that
// window holds it.
void FocusAnotherProgram();
bool AnotherProgramHoldsFocus();
// Takes the window of another program off the desk again, once the program has the focus
// back: the window manager would otherwise hand it the focus when a window of the program
// closes.
void HideAnotherProgram();

// What the operator does by the title bar and the task bar: the focus goes to another program,
// `minimised` (the window itself, or the window that owns it) is minimised through the window
// manager and restored, and `window` is active again. The focus leaves first: a modal dialog
// minimised while it holds the focus comes straight back, as the window manager focuses its
// owner and the owner hands the activation on to the modal. The minimise counts once the window
// got its Hide and the window manager took it off the screen, however briefly (the owner, where
// the window manager does not take the window for one of the owner's: not transient for it
// through windows it manages). Restored once both are on the screen again. False, with the step
// that did not come about and where the focus stood, when a wait ran out.
bool MinimiseAndRestore(QWidget *window, QWidget *minimised, int timeoutMs, QString *why);

// The same in steps, for a caller that waits from its own timers: a box the program opens on the
// way runs a loop of its own, from which a wait of the caller's would not come back until the box
// is answered. Ends (the other program's window taken off the desk) when destroyed.
class MinimiseTrip
{
public:
    MinimiseTrip(QWidget *window, QWidget *minimised);
    ~MinimiseTrip();
    // Goes on as far as it can now; true once the window is active again.
    bool step();
    // Another window of the program came up on the way (a box): the minimised window is restored
    // and this one is to be active at the end.
    void retarget(QWidget *window);
    // Where it stands, for a message: the step not yet come about, the focus, the windows' states.
    QString state() const;

private:
    class Watch;
    enum class Stage { Away, Minimising, Restoring, Activating, Done, Gone };
    QPointer<QWidget> m_window, m_minimised, m_awaited;
    std::unique_ptr<Watch> m_watch;
    Stage m_stage = Stage::Away;
};

// The top-level window's name as the server knows it, for a message.
QString WindowName(unsigned long window);

} // namespace WalkDesk
