// The main window's commands: one row for every ribbon button and application-menu item,
// with where it sits, the right it needs and the window it opens. The ribbon, the rights
// check, the welcome page's links and the tests all read this one table.
#pragma once

#include "platform/Ribbon.h"

#include <QMap>
#include <QStringView>
#include <span>

enum class RightCheck {
    None,          // open to every operator
    Operation,     // HasRight(rightCode)
    Administrator, // CurRole must contain the administrator role text
};

enum class OpenAs {
    Child,  // child window of the main window, one per caption
    Modal,  // modal dialog, freed when it closes
    Action, // no window of its own: a tool, a window-menu step, the exit …
};

// The program-wide value a window reads while it is created to know which side it serves.
enum class WindowKind { None, NewBill, ChargeQuery, Statement, CompanyTotals, StaffStats };

// What the handler does once a modal window has closed.
enum class AfterClose {
    None,
    LoadDefaultValues, // reload the default values of new documents on the window thread
    ReloginWhenSaved,  // when the window's Saved is true: Relogin := 1 and a new post-login load
};

struct MainCommand {
    QStringView caption;
    QStringView handler;          // handler name, also the ribbon action's object name
    QStringView tab;              // ribbon tab; empty for an application-menu item
    int group = -1;               // group within the tab, numbered from 0; -1 in the menu
    RibbonItemKind kind = RibbonItemKind::Large;
    bool separatorBefore = false; // menu items: a separator line above
    QStringView shortcut;         // portable key text, e.g. "F12"
    RightCheck check = RightCheck::None;
    QStringView rightCode;        // seven-digit operation code when check is Operation
    QStringView refusalName;      // module named in the refusal text when check is Operation
    OpenAs openAs = OpenAs::Action;
    QStringView window;           // class of the window opened; the key its opener is found by
    QStringView windowCaption;    // caption of a child window (unique among children)
    WindowKind windowKind = WindowKind::None;
    int windowKindValue = 0;      // 0 sales side, 1 outsourcing side
    QStringView setup;            // members set on a new modal window first: "Name=value;…"
    AfterClose after = AfterClose::None;
    bool pausesIdleLock = false;  // idle-lock timer off while the window is open
    bool applicationOwned = false; // the modal window is owned by the application, not the main window
};

// Every command, application menu first, then the tabs left to right.
std::span<const MainCommand> MainCommands();

// nullptr when no command has that handler.
const MainCommand *FindMainCommand(QStringView handler);

// The members of MainCommand::setup, by name ("ImportKind" → "0").
QMap<QString, QString> SetupValues(const MainCommand &command);

// The program-wide window-kind value a command sets before it creates its window;
// nullptr when it sets none.
int *WindowKindTarget(WindowKind kind);
// Sets the command's window-kind value, if it has one. Call only when creating the window.
void ApplyWindowKind(const MainCommand &command);

inline const QString MainApplicationCaption = QStringLiteral("系统");
inline const QString MainStartTab = QStringLiteral("基础数据");

// The ribbon's commands, in table order.
QList<RibbonCommand> MainRibbonCommands();
// The whole ribbon: application button "系统", start tab "基础数据", every command, key
// tips from the captions' pinyin initials.
RibbonLayout MainRibbonLayout();
