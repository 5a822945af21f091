// A ribbon: an application button with its menu, then tabs of captioned groups of large and
// small buttons. It is built from a flat list of commands; every command becomes one QAction
// owned by the ribbon, named after its handler, and triggering it emits commandTriggered.
//
// Keyboard: Alt pressed and released alone, or F10, shows a key tip on the application button
// and on each tab; Alt held for another key (a window's Alt+letter included) shows none. A tab's tip selects it and shows tips on its buttons, the application
// button's tip opens its menu with tips on the items, and an item's tip runs it as a click
// would. Esc steps back one level and then leaves, giving the focus back where it was; while
// tips show, Left and Right move between tabs, Tab between a tab's buttons, and Enter or Space
// run the focused button.
#pragma once

#include "platform/FocusReturn.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QTabBar;
class QTabWidget;
class QToolButton;

enum class RibbonItemKind {
    Large,    // icon above the caption, one column of its own
    Small,    // icon beside the caption, up to three stacked in a column
    MenuItem, // an item of the application menu
};

struct RibbonCommand {
    QString tab;          // tab caption; ignored for menu items
    int group = 0;        // group within the tab, left to right by number
    QString groupCaption; // may be blank
    QString caption;
    QString handler;      // the action's object name, e.g. "B_B_CustomerListClick"
    RibbonItemKind kind = RibbonItemKind::Large;
    QKeySequence shortcut;
    QString icon;         // file name without extension, looked up in the icon folder
    bool separatorBefore = false; // menu items: a separator line above this item
};

struct RibbonLayout {
    QString applicationCaption; // caption of the application button
    QString startTab;           // tab shown at start; empty: the first
    QList<RibbonCommand> commands;
    // The letters an item's key tip is made from, given its caption (say, the initials of
    // its reading); empty: the caption's own letters and digits.
    std::function<QString(const QString &caption)> keyTipLetters;
};

// Key tips for the items of one level, in their order, from each item's letters: an item
// whose first letter no other item starts with gets that letter alone; items sharing a first
// letter get two letters, the first one and then the next of their own letters still free
// (else any free letter or digit). No tip is the start of another, so each is complete as soon
// as it is typed. Only A-Z and 0-9 count; an item without any gets a letter no other item
// starts with. Upper case.
QStringList AssignKeyTips(const QStringList &letters);

enum class KeyTipLevel {
    None,    // no tips show
    Tabs,    // tips on the application button and the tabs
    Buttons, // tips on the current tab's buttons
    Menu,    // the application menu is open with tips on its items
};

class Ribbon : public QWidget
{
    Q_OBJECT
public:
    explicit Ribbon(QWidget *parent = nullptr);

    // Folder of button pictures (<icon>.png, .svg or .ico); a missing picture is drawn
    // from the caption. Takes effect at the next build.
    void setIconFolder(const QString &folder) { m_iconFolder = folder; }

    // Replaces everything with the given layout. Tabs appear in the order of their first
    // command, groups by number; a handler named twice keeps its first command only.
    void build(const RibbonLayout &layout);

    QAction *action(const QString &handler) const { return m_actions.value(handler); }
    // The button showing a command on a tab; nullptr for menu items.
    QToolButton *button(const QString &handler) const { return m_buttons.value(handler); }
    QToolButton *applicationButton() const { return m_appButton; }
    QMenu *applicationMenu() const { return m_appMenu; }

    QStringList tabCaptions() const;
    QString currentTab() const;
    bool setCurrentTab(const QString &caption);
    // The group frames of a tab, left to right; each holds its buttons in order.
    QList<QWidget *> groups(const QString &tab) const;

    // Key tips, fixed at build: of a command (button or menu item), of a tab, of the
    // application button.
    QString keyTip(const QString &handler) const { return m_tips.value(handler); }
    QString tabKeyTip(const QString &tab) const;
    QString applicationKeyTip() const { return m_appTip; }
    KeyTipLevel keyTipLevel() const { return m_level; }
    // Shows the first level of tips, as Alt or F10 does.
    void showKeyTips();
    // Hides every tip and gives the focus back to where it was before the tips showed.
    void leaveKeyTips();

signals:
    void commandTriggered(const QString &handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *makeAction(const RibbonCommand &command);
    QIcon iconFor(const RibbonCommand &command, int size) const;
    void assignKeyTips(const RibbonLayout &layout);

    QTabBar *tabBar() const;
    QList<QToolButton *> currentButtons() const;
    bool keyTipKey(QKeyEvent *event);
    bool menuKey(QKeyEvent *event);
    void showLevel(KeyTipLevel level);
    void showTabButtons(int tabIndex, bool focusLast = false);
    void focusButton(QToolButton *button);
    void openApplicationMenu();
    void typeTipCharacter(QChar c);
    void runCommand(QAction *action);
    void placeTips();
    void clearTipLabels();
    QLabel *tipLabel(QWidget *over, const QString &tip, const QPoint &anchor);

    QTabWidget *m_tabs = nullptr;
    QToolButton *m_appButton = nullptr;
    QMenu *m_appMenu = nullptr;
    QString m_iconFolder;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QList<QWidget *>> m_groups;

    QString m_appTip;
    QStringList m_tabTips;                    // by tab index
    QHash<QString, QString> m_tips;           // handler → tip
    QList<QList<QToolButton *>> m_tabButtons; // by tab index, in the order they show
    KeyTipLevel m_level = KeyTipLevel::None;
    QString m_typed;                          // first letter of a two-letter tip, once typed
    bool m_altAlone = false;                  // Alt is down and no other key came since
    FocusTrail m_focusBefore;                 // the focus before the tips, and its owners
    QPointer<QToolButton> m_focusedButton;    // drawn raised while it has the focus
    QList<QPointer<QLabel>> m_tipLabels;
};
