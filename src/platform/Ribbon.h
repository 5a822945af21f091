// A ribbon: an application button with its menu, then tabs of captioned groups of large and
// small buttons. It is built from a flat list of commands; every command becomes one QAction
// owned by the ribbon, named after its handler, and triggering it emits commandTriggered.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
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

signals:
    void commandTriggered(const QString &handler);

private:
    QAction *makeAction(const RibbonCommand &command);
    QIcon iconFor(const RibbonCommand &command, int size) const;

    QTabWidget *m_tabs = nullptr;
    QToolButton *m_appButton = nullptr;
    QMenu *m_appMenu = nullptr;
    QString m_iconFolder;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QList<QWidget *>> m_groups;
};
