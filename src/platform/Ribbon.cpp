/*
 * Builds a tabbed command bar with an application menu from a RibbonLayout and runs it by mouse,
 * shortcut or key tips. build() makes one action per command, keyed by its handler name, places
 * the actions in the menu or on tab pages and then assigns the tips. Each action reports through
 * commandTriggered. For the keyboard, an event filter on the whole application follows Alt, F10
 * and the tip keys and moves m_level between None, Tabs, Buttons and Menu; m_typed holds the first
 * letter of an unfinished tip, and placeTips() redraws the labels from these two.
 */
#include "platform/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int LargeIconSize = 32;
constexpr int SmallIconSize = 16;
constexpr int SmallPerColumn = 3;

// A picture for a command that ships none: a tinted tile with the caption's first character.
QIcon BadgeIcon(const QString &caption, const QString &key, int size)
{
    // The tint follows from the hash of the key, so a command keeps its colour when its caption
    // changes; two commands may share one.
    static const QColor tints[] = {
        QColor(0x2b, 0x57, 0x9a), QColor(0x21, 0x73, 0x46), QColor(0xb7, 0x47, 0x2a),
        QColor(0x6b, 0x4c, 0x9a), QColor(0x00, 0x78, 0x8a), QColor(0xa0, 0x6a, 0x00),
        QColor(0x8a, 0x2b, 0x5c), QColor(0x44, 0x5a, 0x6e),
    };
    const QColor tint = tints[qHash(key) % (sizeof tints / sizeof tints[0])];
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, tint.lighter(135));
    fill.setColorAt(1, tint);
    QPainterPath tile;
    // Inset by half a pixel so that the one-pixel outline falls on whole pixels and isn't cut at
    // the pixmap's edge.
    tile.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    p.fillPath(tile, fill);
    p.setPen(tint.darker(130));
    p.drawPath(tile);
    if (!caption.isEmpty()) {
        QFont font = p.font();
        // Five eighths of the tile: 20 pixels for a size of 32, 10 for 16. Below a size of 13 the
        // minimum of 8 takes over.
        font.setPixelSize(qMax(8, size * 5 / 8));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, caption.left(1));
    }
    // The painter has to let go of the pixmap before the icon takes its copy.
    p.end();
    return QIcon(pixmap);
}

QFrame *GroupSeparator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The characters a tip can be made of.
const QString TipCharacters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789");

QString TipLetters(const QString &text)
{
    // Keeps the characters a tip can use, in upper case and in order: "Save as 0" gives "SAVEAS".
    // A caption in Chinese characters gives an empty text.
    QString letters;
    for (const QChar c : text) {
        const QChar u = c.toUpper();
        if (TipCharacters.contains(u))
            letters += u;
    }
    return letters;
}

bool IsTipKey(int key)
{
    // Matches TipCharacters, so "0" is left out here too. Qt's codes for these keys equal their
    // upper-case characters, which lets callers write QChar(key).
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_1 && key <= Qt::Key_9);
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
           || key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// F10 shows the tips and hides them again, as Alt alone does.
bool IsToggleKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier;
}

// The keys the tips answer to while they show.
bool IsTipModeKey(const QKeyEvent *event)
{
    // Shift is left alone, so Shift+Tab and shifted letters still count, and the keypad flag is
    // dropped so that the digits of the number pad work.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Escape: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Tab:
    case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Space:
        return true;
    default:
        return IsTipKey(event->key());
    }
}

} // namespace

// Gives each text a tip at the same index, so that no tip is the beginning of another: a typed
// text either is a tip or may still become one. FILE, FORMAT and EDIT get "FI", "FO" and "E". An
// item gets an empty tip when the characters run out.
QStringList AssignKeyTips(const QStringList &letters)
{
    QStringList own;
    QList<QChar> firsts; // in the order items use them
    QHash<QChar, QList<int>> byFirst;
    for (int i = 0; i < letters.size(); ++i) {
        own << TipLetters(letters[i]);
        if (own[i].isEmpty())
            continue;
        if (!byFirst.contains(own[i][0]))
            firsts << own[i][0];
        byFirst[own[i][0]] << i;
    }

    QStringList tips(letters.size());
    for (const QChar first : std::as_const(firsts)) {
        const QList<int> &items = byFirst[first];
        // The sole item with this first letter needs no second one, and no two-letter tip starts
        // with it.
        if (items.size() == 1) {
            tips[items[0]] = first;
            continue;
        }
        QStringList taken;
        for (int i : items) {
            // Tries the item's further letters first, then the whole alphabet. Two items "COPY"
            // get "CO" and "CP". There are 35 possible second characters; items beyond that stay
            // without a tip.
            for (const QChar second : own[i].mid(1) + TipCharacters) {
                const QString tip = QString(first) + second;
                if (!taken.contains(tip)) {
                    tips[i] = tip;
                    taken << tip;
                    break;
                }
            }
        }
    }

    // Items without letters of their own take a character no other item starts with.
    QString spare;
    for (const QChar c : TipCharacters) {
        if (!byFirst.contains(c))
            spare += c;
    }
    for (int i = 0; i < letters.size(); ++i) {
        // Each spare character is used once. Beside FILE alone, the first item without letters
        // gets "A".
        if (own[i].isEmpty() && !spare.isEmpty()) {
            tips[i] = spare.left(1);
            spare.remove(0, 1);
        }
    }
    return tips;
}

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("RibbonTabs"));
    m_tabs->setDocumentMode(true);
    // The height stays at the size hint, so the window's spare height goes to its other content.
    m_tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_tabs);

    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("RibbonApplicationButton"));
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_appButton->setStyleSheet(QStringLiteral(
        "QToolButton { background: #2b579a; color: white; font-weight: bold;"
        " border: none; padding: 3px 14px; }"
        "QToolButton:hover, QToolButton:pressed { background: #3c6cb4; }"
        "QToolButton::menu-indicator { image: none; width: 0px; }"));
    // The corner puts the button in line with the tabs. It stays inside the ribbon, so mapTo(this)
    // in placeTips still works.
    m_tabs->setCornerWidget(m_appButton, Qt::TopLeftCorner);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Alt and F10 are watched wherever the focus is in this ribbon's window.
    qApp->installEventFilter(this);
}

QIcon Ribbon::iconFor(const RibbonCommand &command, int size) const
{
    if (!m_iconFolder.isEmpty() && !command.icon.isEmpty()) {
        const QDir dir(m_iconFolder);
        // The first extension found wins, so a .png goes before an .svg of the same name. With no
        // folder, no icon name or no file, the badge is drawn.
        for (const char *ext : {".png", ".svg", ".ico"}) {
            const QString path = dir.filePath(command.icon + QLatin1String(ext));
            if (QFileInfo::exists(path))
                return QIcon(path);
        }
    }
    return BadgeIcon(command.caption, command.handler, size);
}

QAction *Ribbon::makeAction(const RibbonCommand &command)
{
    auto *action = new QAction(command.caption, this);
    // The object name is more than a label: m_tips is keyed by it, and the buttons find their tips
    // through their action's name.
    action->setObjectName(command.handler);
    if (!command.shortcut.isEmpty()) {
        action->setShortcut(command.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // Held by the ribbon itself so the key works while the menu is closed.
        addAction(action);
    }
    // Copied, because the lambda outlives the layout that the command comes from.
    const QString handler = command.handler;
    connect(action, &QAction::triggered, this, [this, handler] {
        // However it was run (a tip, a click, a key another filter turned into a click), the
        // tips end and the focus is back first.
        if (m_level != KeyTipLevel::None)
            leaveKeyTips();
        emit commandTriggered(handler);
    });
    // build() looks in this map to refuse a second command with the same handler.
    m_actions.insert(handler, action);
    return action;
}

void Ribbon::build(const RibbonLayout &layout)
{
    // Start from nothing: pages, menu and actions of an earlier build go.
    if (m_level != KeyTipLevel::None)
        leaveKeyTips();
    // removeTab only takes the page out, it doesn't delete it. Deleting the page takes its groups
    // and buttons along.
    while (m_tabs->count() > 0) {
        QWidget *page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete page;
    }
    delete m_appMenu;
    // The actions belong to the ribbon, not to the pages or the menu, so they survive those and
    // are deleted here.
    qDeleteAll(m_actions);
    m_actions.clear();
    m_buttons.clear();
    m_groups.clear();

    m_appMenu = new QMenu(this);
    m_appMenu->setObjectName(QStringLiteral("RibbonApplicationMenu"));
    // Runs at each closing of the menu. Whoever closes it without meaning to end the tips must
    // change m_level before, as menuKey does; leaveKeyTips does so too, and is thus not entered
    // twice.
    connect(m_appMenu, &QMenu::aboutToHide, this, [this] {
        clearTipLabels();
        // Closed by a pick, a click elsewhere or Esc handled by the menu: the tips end.
        if (m_level == KeyTipLevel::Menu)
            leaveKeyTips();
    });
    m_appButton->setText(layout.applicationCaption);
    m_appButton->setMenu(m_appMenu);
    m_appButton->setVisible(!layout.applicationCaption.isEmpty());

    // Tabs in the order of their first command, groups left to right by number.
    QStringList tabOrder;
    QHash<QString, QList<int>> groupOrder;
    // The pointers lead into layout.commands, which isn't changed while build() runs. The line
    // break keeps tab "A1" with group 1 apart from tab "A" with group 11.
    QHash<QString, QList<const RibbonCommand *>> byGroup; // key: tab + '\n' + group
    for (const RibbonCommand &c : layout.commands) {
        // The handler keys actions, buttons and tips, so it must be present and unique; the first
        // command with a name keeps it.
        if (c.handler.isEmpty() || m_actions.contains(c.handler)) {
            qWarning("Ribbon: command \"%s\" skipped (no handler or handler named twice)",
                     qUtf8Printable(c.caption));
            continue;
        }
        QAction *action = makeAction(c);
        // Menu items go straight into the menu in layout order and create no tab or group.
        if (c.kind == RibbonItemKind::MenuItem) {
            // A separator before the first item would have nothing to divide.
            if (c.separatorBefore && !m_appMenu->isEmpty())
                m_appMenu->addSeparator();
            m_appMenu->addAction(action);
            continue;
        }
        if (!tabOrder.contains(c.tab))
            tabOrder << c.tab;
        if (!groupOrder[c.tab].contains(c.group))
            groupOrder[c.tab] << c.group;
        byGroup[c.tab + QLatin1Char('\n') + QString::number(c.group)] << &c;
    }

    m_tabButtons.clear();
    for (const QString &tab : std::as_const(tabOrder)) {
        m_tabButtons.append(QList<QToolButton *>());
        // Only the groups are sorted: numbers met as 20, 5 are shown as 5, 20, while the commands
        // inside a group keep the layout's order.
        std::sort(groupOrder[tab].begin(), groupOrder[tab].end());
        auto *page = new QWidget;
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(4, 3, 4, 3);
        row->setSpacing(4);
        bool first = true;
        for (int number : std::as_const(groupOrder[tab])) {
            const auto &commands = byGroup[tab + QLatin1Char('\n') + QString::number(number)];
            if (!first)
                row->addWidget(GroupSeparator(page));
            first = false;

            auto *group = new QFrame(page);
            group->setObjectName(QStringLiteral("RibbonGroup"));
            // The group's caption comes from its first command; those of later commands aren't
            // looked at.
            group->setProperty("groupCaption", commands.first()->groupCaption);
            auto *groupLayout = new QVBoxLayout(group);
            groupLayout->setContentsMargins(0, 0, 0, 0);
            groupLayout->setSpacing(1);
            auto *buttons = new QHBoxLayout;
            buttons->setSpacing(2);
            groupLayout->addLayout(buttons, 1);

            QWidget *column = nullptr; // the column small buttons are stacked into
            for (const RibbonCommand *c : commands) {
                QToolButton *button = nullptr;
                if (c->kind == RibbonItemKind::Large) {
                    // A large button ends the current column, so a small one after it starts a new
                    // column to its right and the layout's order stays visible.
                    column = nullptr;
                    button = new QToolButton(group);
                    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                    button->setIconSize(QSize(LargeIconSize, LargeIconSize));
                    button->setMinimumWidth(LargeIconSize + 24);
                    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
                    buttons->addWidget(button);
                } else {
                    // Seven small buttons in a row fill columns of 3, 3 and 1.
                    if (!column || column->layout()->count() >= SmallPerColumn) {
                        column = new QWidget(group);
                        auto *stack = new QVBoxLayout(column);
                        stack->setContentsMargins(0, 0, 0, 0);
                        stack->setSpacing(0);
                        stack->setAlignment(Qt::AlignTop);
                        buttons->addWidget(column);
                    }
                    button = new QToolButton(column);
                    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                    button->setIconSize(QSize(SmallIconSize, SmallIconSize));
                    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                    column->layout()->addWidget(button);
                }
                QAction *action = m_actions.value(c->handler);
                action->setIcon(iconFor(*c, c->kind == RibbonItemKind::Large ? LargeIconSize
                                                                             : SmallIconSize));
                // From here on the button takes text, icon and enabled state from the action, and
                // a click triggers it.
                button->setDefaultAction(action);
                button->setAutoRaise(true);
                // A click on the ribbon thus leaves the focus in the control the operator works
                // in. focusButton still can set it from code.
                button->setFocusPolicy(Qt::NoFocus);
                // The button keeps the control's name: the handler without its "Click".
                QString name = c->handler;
                // A handler "SaveClick" gives a button named "Save"; m_buttons and the tips keep
                // the full handler name.
                if (name.endsWith(QLatin1String("Click")))
                    name.chop(5);
                button->setObjectName(name);
                m_buttons.insert(c->handler, button);
                // Same order as the tabs, so m_tabButtons can be read with a tab index.
                m_tabButtons.last() << button;
            }

            auto *caption = new QLabel(commands.first()->groupCaption, group);
            caption->setAlignment(Qt::AlignCenter);
            caption->setEnabled(false);
            caption->setVisible(!commands.first()->groupCaption.trimmed().isEmpty());
            groupLayout->addWidget(caption);
            row->addWidget(group);
            m_groups[tab] << group;
        }
        // Takes up the spare width, so that the groups keep to the left.
        row->addStretch(1);
        m_tabs->addTab(page, tab);
    }

    // Large buttons set the height of every page, so switching tabs does not jump.
    int height = 0;
    // Two passes, since the greatest height is known only after all pages have been asked.
    for (int i = 0; i < m_tabs->count(); ++i)
        height = qMax(height, m_tabs->widget(i)->sizeHint().height());
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->widget(i)->setFixedHeight(height);

    if (!setCurrentTab(layout.startTab) && m_tabs->count() > 0)
        m_tabs->setCurrentIndex(0);
    // Has to come last: it reads the tabs, buttons and menu items made above.
    assignKeyTips(layout);
}

void Ribbon::assignKeyTips(const RibbonLayout &layout)
{
    const auto letters = [&](const QString &caption) {
        // Without a keyTipLetters function the caption itself supplies the letters.
        return layout.keyTipLetters ? layout.keyTipLetters(caption) : caption;
    };

    // First level: the application button, then the tabs.
    const bool app = !layout.applicationCaption.isEmpty();
    QStringList top;
    if (app)
        top << letters(layout.applicationCaption);
    for (const QString &tab : tabCaptions())
        top << letters(tab);
    // The application button and the tabs show their tips together, so they are assigned in one
    // call. Its tip is then taken off the front, after which m_tabTips has the same indexes as the
    // tabs.
    m_tabTips = AssignKeyTips(top);
    m_appTip = app ? m_tabTips.takeFirst() : QString();

    m_tips.clear();
    // Each tab is assigned by itself: only one tab's buttons show at a time, so two tabs may use
    // the same letter. One map still holds them all, since handler names are unique across tabs
    // and menu.
    for (const QList<QToolButton *> &buttons : std::as_const(m_tabButtons)) {
        QStringList captions;
        for (QToolButton *b : buttons)
            captions << letters(b->text());
        const QStringList own = AssignKeyTips(captions);
        for (int i = 0; i < buttons.size(); ++i)
            m_tips.insert(buttons[i]->defaultAction()->objectName(), own[i]);
    }
    QList<QAction *> items;
    QStringList captions;
    for (QAction *a : m_appMenu->actions()) {
        if (a->isSeparator())
            continue;
        items << a;
        captions << letters(a->text());
    }
    const QStringList own = AssignKeyTips(captions);
    for (int i = 0; i < items.size(); ++i)
        m_tips.insert(items[i]->objectName(), own[i]);
}

QStringList Ribbon::tabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < m_tabs->count(); ++i)
        captions << m_tabs->tabText(i);
    return captions;
}

QString Ribbon::currentTab() const
{
    return m_tabs->currentIndex() < 0 ? QString() : m_tabs->tabText(m_tabs->currentIndex());
}

bool Ribbon::setCurrentTab(const QString &caption)
{
    const int index = tabCaptions().indexOf(caption);
    if (index < 0)
        return false;
    m_tabs->setCurrentIndex(index);
    return true;
}

QList<QWidget *> Ribbon::groups(const QString &tab) const
{
    return m_groups.value(tab);
}

QString Ribbon::tabKeyTip(const QString &tab) const
{
    // An unknown tab gives index -1, for which value() returns an empty text.
    return m_tabTips.value(tabCaptions().indexOf(tab));
}

QTabBar *Ribbon::tabBar() const
{
    return m_tabs->tabBar();
}

QList<QToolButton *> Ribbon::currentButtons() const
{
    return m_tabButtons.value(m_tabs->currentIndex());
}

void Ribbon::showKeyTips()
{
    // Before the first build(), or with neither tabs nor menu items, there is nothing to show a
    // tip on.
    if (!m_appMenu || (m_tabs->count() == 0 && m_appMenu->isEmpty()))
        return;
    // Noted only on entering. When the tips already show, the focus may be on the ribbon itself,
    // and noting it again would lose the operator's control. A focus in another window isn't
    // noted.
    if (m_level == KeyTipLevel::None) {
        QWidget *focus = QApplication::focusWidget();
        m_focusBefore = FocusTrail(focus && focus->window() == window() ? focus : nullptr);
    }
    showLevel(KeyTipLevel::Tabs);
}

void Ribbon::leaveKeyTips()
{
    // Set before anything else. Hiding the menu and moving the focus below both come back through
    // this class's own handlers, which must find the tips ended; clearTipLabels also lowers the
    // raised button only at this level.
    m_level = KeyTipLevel::None;
    m_typed.clear();
    clearTipLabels();
    if (m_appMenu && m_appMenu->isVisible())
        m_appMenu->hide();
    QWidget *focus = QApplication::focusWidget();
    // A box, or a cell still in edit, has its caret and selection back as the operator left
    // them; a control that has gone meanwhile hands the focus to the first of its owners.
    if (QWidget *back = m_focusBefore.usable()) {
        // The focus goes first, because taking it may change a box's selection; the caret and
        // selection are put back after it.
        back->setFocus(Qt::OtherFocusReason);
        m_focusBefore.caret().restore(back);
    } else if (focus && isAncestorOf(focus))
        focus->clearFocus();
    m_focusBefore = FocusTrail();
}

void Ribbon::showLevel(KeyTipLevel level)
{
    m_level = level;
    m_typed.clear();
    // Away from the buttons none may stay drawn raised.
    if (level != KeyTipLevel::Buttons)
        focusButton(nullptr);
    // The tab bar holds the focus at this level, so a box in the window doesn't show a caret while
    // letters are meant for the tips.
    if (level == KeyTipLevel::Tabs)
        tabBar()->setFocus(Qt::ShortcutFocusReason);
    placeTips();
}

void Ribbon::showTabButtons(int tabIndex, bool focusLast)
{
    m_tabs->setCurrentIndex(tabIndex);
    const QList<QToolButton *> buttons = currentButtons();
    // Also covers a ribbon without tabs, where the index is -1.
    if (buttons.isEmpty()) {
        showLevel(KeyTipLevel::Tabs);
        return;
    }
    // The buttons take no focus by Tab or click, so the window's own Tab chain stays as it
    // is; here the focus is put on them by hand.
    focusButton(focusLast ? buttons.last() : buttons.first());
    // The focus has been set before, and showLevel leaves it alone at this level.
    showLevel(KeyTipLevel::Buttons);
}

void Ribbon::focusButton(QToolButton *button)
{
    // Flat buttons show no focus; the focused one is drawn raised instead.
    if (m_focusedButton)
        m_focusedButton->setAutoRaise(true);
    // A null button only flattens the old one; the focus itself isn't moved.
    m_focusedButton = button;
    if (button) {
        button->setAutoRaise(false);
        button->setFocus(Qt::TabFocusReason);
    }
}

void Ribbon::openApplicationMenu()
{
    if (!m_appButton->isVisible() || m_appMenu->isEmpty())
        return;
    clearTipLabels();
    // Set before the popup: the menu is a window of its own, and a focus change into it at level
    // Tabs would be taken for leaving the ribbon.
    m_level = KeyTipLevel::Menu;
    m_typed.clear();
    // popup() returns at once, unlike exec(), and has laid out the items by then, so placeTips can
    // ask for their positions.
    m_appMenu->popup(m_appButton->mapToGlobal(QPoint(0, m_appButton->height())));
    placeTips();
}

void Ribbon::runCommand(QAction *action)
{
    // The tips go first, so that the window the command opens keeps the focus it takes.
    leaveKeyTips();
    // For a disabled command the tips end and nothing runs.
    if (action && action->isEnabled())
        action->trigger();
}

void Ribbon::typeTipCharacter(QChar c)
{
    const QString typed = m_typed + c;
    QStringList tips;
    if (m_level == KeyTipLevel::Tabs) {
        tips = m_tabTips;
        // Puts the application button at index 0, so tab i stands at i + 1; its tip is empty when
        // there is no such button, and typed text is never empty, so that can't match.
        tips.prepend(m_appTip);
    } else if (m_level == KeyTipLevel::Buttons) {
        for (QToolButton *b : currentButtons())
            tips << m_tips.value(b->defaultAction()->objectName());
    } else {
        for (QAction *a : m_appMenu->actions())
            tips << (a->isSeparator() ? QString() : m_tips.value(a->objectName()));
    }

    // With tips "FI" and "FO", "F" matches none but begins both, so it is kept and the labels are
    // narrowed; "O" then completes "FO". After "F" an "X" fits nothing: the typed text is dropped
    // and all tips of the level return.
    const int index = tips.indexOf(typed);
    if (index < 0) {
        // A first letter of two-letter tips waits for the second; anything else starts over.
        const bool prefix = std::any_of(tips.cbegin(), tips.cend(), [&](const QString &t) {
            return t.size() > typed.size() && t.startsWith(typed);
        });
        m_typed = prefix ? typed : QString();
        placeTips();
        return;
    }
    m_typed.clear();
    if (m_level == KeyTipLevel::Tabs) {
        if (index == 0)
            openApplicationMenu();
        else
            showTabButtons(index - 1);
    } else if (m_level == KeyTipLevel::Buttons) {
        runCommand(currentButtons().at(index)->defaultAction());
    } else {
        // Looked up before runCommand closes the menu.
        runCommand(m_appMenu->actions().at(index));
    }
}

bool Ribbon::keyTipKey(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Whatever the key, this method answers true, so while tips show no key press reaches the
    // control that has the focus. A modifier pressed by itself changes nothing, as it may belong
    // to the next key.
    if (!IsTipModeKey(event)) {
        // Any other key (a shortcut has been let through already) just ends the tips.
        if (!IsModifierKey(key))
            leaveKeyTips();
        return true;
    }
    if (IsTipKey(key)) {
        typeTipCharacter(QChar(key));
        return true;
    }

    const int count = m_tabs->count();
    switch (key) {
    case Qt::Key_Escape:
        // Esc goes back one step at a time: first the typed letter, then from the buttons to the
        // tabs, then out.
        if (!m_typed.isEmpty()) {
            m_typed.clear();
            placeTips();
        } else if (m_level == KeyTipLevel::Buttons) {
            showLevel(KeyTipLevel::Tabs);
        } else {
            leaveKeyTips();
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (count > 0) {
            // Left is a step of count - 1, which avoids a negative remainder: with 4 tabs, from
            // tab 0 it gives (0 + 3) % 4 = 3, the last one.
            const int step = key == Qt::Key_Left ? count - 1 : 1;
            const int next = (m_tabs->currentIndex() + step) % count;
            if (m_level == KeyTipLevel::Buttons) {
                showTabButtons(next);
            } else {
                m_tabs->setCurrentIndex(next);
                showLevel(KeyTipLevel::Tabs);
            }
        }
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool back = key == Qt::Key_Backtab || mods == Qt::ShiftModifier;
        const QList<QToolButton *> buttons = currentButtons();
        const int at = buttons.indexOf(qobject_cast<QToolButton *>(QApplication::focusWidget()));
        // From the tabs, Tab enters at the first button and Shift+Tab at the last. The same
        // happens when the focus isn't on a button of this tab.
        if (m_level != KeyTipLevel::Buttons || at < 0 || buttons.isEmpty()) {
            showTabButtons(m_tabs->currentIndex(), back);
        } else {
            // Wraps at both ends: with 5 buttons, back from 0 gives (0 + 4) % 5 = 4.
            const int next = (at + (back ? buttons.size() - 1 : 1)) % buttons.size();
            focusButton(buttons[next]);
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // On the tabs these keys go down to the buttons; on a button they run its command.
        if (m_level == KeyTipLevel::Buttons) {
            if (auto *b = qobject_cast<QToolButton *>(QApplication::focusWidget());
                b && currentButtons().contains(b))
                runCommand(b->defaultAction());
        } else {
            showTabButtons(m_tabs->currentIndex());
        }
        return true;
    default:
        return true;
    }
}

bool Ribbon::menuKey(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // A letter with Ctrl or Alt isn't a tip and goes on to the menu.
    if (IsTipKey(key) && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        typeTipCharacter(QChar(key));
        return true;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Back to the tabs: the menu closes without ending the tips.
        m_level = KeyTipLevel::Tabs;
        // The level is Tabs already, so the menu's aboutToHide removes the labels but doesn't end
        // the tips.
        m_appMenu->hide();
        showLevel(KeyTipLevel::Tabs);
        return true;
    }
    return false; // arrows and Enter are the menu's own
}

// Sees the events of the whole application before their receivers do; true keeps an event from its
// receiver. The order of the tests matters: mouse and focus first, then Alt's bookkeeping for any
// window, then the open menu, and only after that the keys of this ribbon's window.
bool Ribbon::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        m_altAlone = false;
        // A click ends the tips; the focus goes back first, then where the click puts it.
        if (m_level == KeyTipLevel::Tabs || m_level == KeyTipLevel::Buttons)
            leaveKeyTips();
        return false;
    }
    if (type == QEvent::FocusIn && (m_level == KeyTipLevel::Tabs || m_level == KeyTipLevel::Buttons)
        && watched->isWidgetType()) {
        // The focus went elsewhere (a window of its own, a click): the tips end there.
        auto *w = static_cast<QWidget *>(watched);
        // Unlike leaveKeyTips this doesn't give the focus back, since that would take it from the
        // widget that has just received it.
        if (w != this && !isAncestorOf(w)) {
            m_level = KeyTipLevel::None;
            m_typed.clear();
            clearTipLabels();
        }
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Any other key between Alt's press and release makes Alt a modifier, in whatever window.
    // A key that a shortcut takes (a label's or a button's Alt+letter) shows up here only as
    // its ShortcutOverride, never as a press: it counts all the same.
    if (key->key() != Qt::Key_Alt)
        m_altAlone = false;
    // Qt delivers a key to the native window object as well as to a widget; acting on widgets only
    // keeps it from counting twice.
    if (!watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);

    // Comes before the window test below, which the menu, being a window of its own, would fail.
    if (m_level == KeyTipLevel::Menu) {
        if (type == QEvent::KeyPress && m_appMenu && (w == m_appMenu || m_appMenu->isAncestorOf(w)))
            return menuKey(key);
        return false;
    }
    if (w->window() != window() || !isVisible() || !isEnabled())
        return false;

    const bool tipsShow = m_level != KeyTipLevel::None;
    if (type == QEvent::ShortcutOverride) {
        // Modifiers and F10 are let through; their own handling is further down, at the press or
        // release.
        if (!tipsShow || IsModifierKey(key->key()) || IsToggleKey(key))
            return false;
        // While the tips show, their keys are not shortcuts of anything else; any other key
        // ends the tips and does what it does anyway (F12 locks).
        if (IsTipModeKey(key)) {
            // Accepting the override makes Qt send the key as an ordinary press instead of running
            // a shortcut. That press then comes back here and reaches keyTipKey.
            event->accept();
            return true;
        }
        leaveKeyTips();
        return false;
    }

    if (key->key() == Qt::Key_Alt) {
        if (type == QEvent::KeyPress) {
            // Repeats are ignored, because a held Alt would otherwise count as alone again after
            // another key had been pressed. Alt together with Ctrl or Shift doesn't count as
            // alone.
            if (!key->isAutoRepeat())
                m_altAlone = (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
            // The press is passed on, so Alt+letter keeps working; the decision falls at the
            // release.
            return false;
        }
        if (!m_altAlone)
            return false;
        m_altAlone = false;
        if (tipsShow)
            leaveKeyTips();
        else
            showKeyTips();
        return true;
    }
    if (type == QEvent::KeyRelease)
        return false;

    if (IsToggleKey(key)) {
        if (tipsShow)
            leaveKeyTips();
        else
            showKeyTips();
        return true;
    }
    return tipsShow && keyTipKey(key);
}

void Ribbon::clearTipLabels()
{
    // placeTips calls this at each redraw, and at the Buttons level the focused button has to stay
    // raised, so it is lowered only once the tips have ended.
    if (m_level == KeyTipLevel::None)
        focusButton(nullptr);
    // A label may have gone with the page, menu or ribbon it was drawn on; its guarded pointer is
    // then null, and deleting null does nothing.
    for (const QPointer<QLabel> &label : std::as_const(m_tipLabels))
        delete label.data();
    m_tipLabels.clear();
}

QLabel *Ribbon::tipLabel(QWidget *over, const QString &tip, const QPoint &anchor)
{
    auto *label = new QLabel(tip, over);
    label->setObjectName(QStringLiteral("RibbonKeyTip"));
    // Clicks pass through to the button or tab beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral(
        "QLabel { background: #fbfbfb; color: #1f1f1f; border: 1px solid #5f6b7a;"
        " border-radius: 2px; padding: 0px 3px; font-size: 8pt; font-weight: bold; }"));
    label->adjustSize();
    // At least as wide as high, so a single letter doesn't give a narrow strip.
    label->resize(qMax(label->width(), label->height()), label->height());
    // Centred on the anchor, kept inside what it is drawn on.
    QPoint at = anchor - QPoint(label->width() / 2, label->height() / 2);
    // On a widget 400 wide, a label 20 wide anchored at 395 would start at 385 and is moved to
    // 380. If the label is wider than the widget, it starts at 0.
    at.setX(qBound(0, at.x(), qMax(0, over->width() - label->width())));
    at.setY(qBound(0, at.y(), qMax(0, over->height() - label->height())));
    label->move(at);
    // A child added to a widget that is already visible stays hidden until shown.
    label->show();
    label->raise();
    m_tipLabels << label;
    return label;
}

void Ribbon::placeTips()
{
    clearTipLabels();
    // Once the first letter of two-letter tips is typed, only the tips it starts show.
    const auto shows = [this](const QString &tip) {
        // With nothing typed, each non-empty tip passes.
        return !tip.isEmpty() && tip.startsWith(m_typed);
    };
    switch (m_level) {
    case KeyTipLevel::None:
        break;
    case KeyTipLevel::Tabs: {
        if (m_appButton->isVisible() && shows(m_appTip)) {
            // Tips hang below the tab captions, which stay readable.
            tipLabel(this, m_appTip, m_appButton->mapTo(this, QPoint(m_appButton->width() / 2,
                                                                     m_appButton->height() + 4)));
        }
        QTabBar *bar = tabBar();
        for (int i = 0; i < m_tabs->count() && i < m_tabTips.size(); ++i) {
            if (!shows(m_tabTips[i]))
                continue;
            const QRect r = bar->tabRect(i);
            tipLabel(this, m_tabTips[i],
                     bar->mapTo(this, QPoint(r.center().x(), r.bottom() + 4)));
        }
        break;
    }
    case KeyTipLevel::Buttons:
        for (QToolButton *b : currentButtons()) {
            const QString tip = m_tips.value(b->defaultAction()->objectName());
            if (!shows(tip))
                continue;
            // Large buttons carry the tip under the middle, small ones under their icon.
            const bool large = b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
            const QPoint anchor = large ? QPoint(b->width() / 2, b->height() - 6)
                                        : QPoint(4 + b->iconSize().width() / 2, b->height() - 4);
            tipLabel(this, tip, b->mapTo(this, anchor));
        }
        break;
    case KeyTipLevel::Menu:
        for (QAction *a : m_appMenu->actions()) {
            const QString tip = m_tips.value(a->objectName());
            if (a->isSeparator() || !shows(tip))
                continue;
            // At the right end of the item, left of its shortcut.
            const QRect r = m_appMenu->actionGeometry(a);
            int right = r.right() - 6;
            // Leaves the width of the shortcut's text and 10 pixels more, so that the tip doesn't
            // cover it.
            if (!a->shortcut().isEmpty())
                right -= m_appMenu->fontMetrics().horizontalAdvance(
                             a->shortcut().toString(QKeySequence::NativeText)) + 10;
            QLabel *label = tipLabel(m_appMenu, tip, QPoint(right, r.center().y()));
            // tipLabel has centred the label on the anchor; here its right end is put there
            // instead. With right at 194 and a width of 18 it starts at 176; the height it was
            // given stays.
            label->move(right - label->width(), label->y());
        }
        break;
    }
}
