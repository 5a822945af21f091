#include "platform/Ribbon.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr int LargeIconSize = 32;
constexpr int SmallIconSize = 16;
constexpr int SmallPerColumn = 3;

// A picture for a command that ships none: a tinted tile with the caption's first character.
QIcon BadgeIcon(const QString &caption, const QString &key, int size)
{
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
    tile.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    p.fillPath(tile, fill);
    p.setPen(tint.darker(130));
    p.drawPath(tile);
    if (!caption.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(qMax(8, size * 5 / 8));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, caption.left(1));
    }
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

} // namespace

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("RibbonTabs"));
    m_tabs->setDocumentMode(true);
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
    m_tabs->setCornerWidget(m_appButton, Qt::TopLeftCorner);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QIcon Ribbon::iconFor(const RibbonCommand &command, int size) const
{
    if (!m_iconFolder.isEmpty() && !command.icon.isEmpty()) {
        const QDir dir(m_iconFolder);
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
    action->setObjectName(command.handler);
    if (!command.shortcut.isEmpty()) {
        action->setShortcut(command.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // Held by the ribbon itself so the key works while the menu is closed.
        addAction(action);
    }
    const QString handler = command.handler;
    connect(action, &QAction::triggered, this, [this, handler] { emit commandTriggered(handler); });
    m_actions.insert(handler, action);
    return action;
}

void Ribbon::build(const RibbonLayout &layout)
{
    // Start from nothing: pages, menu and actions of an earlier build go.
    while (m_tabs->count() > 0) {
        QWidget *page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete page;
    }
    delete m_appMenu;
    qDeleteAll(m_actions);
    m_actions.clear();
    m_buttons.clear();
    m_groups.clear();

    m_appMenu = new QMenu(this);
    m_appMenu->setObjectName(QStringLiteral("RibbonApplicationMenu"));
    m_appButton->setText(layout.applicationCaption);
    m_appButton->setMenu(m_appMenu);
    m_appButton->setVisible(!layout.applicationCaption.isEmpty());

    // Tabs in the order of their first command, groups left to right by number.
    QStringList tabOrder;
    QHash<QString, QList<int>> groupOrder;
    QHash<QString, QList<const RibbonCommand *>> byGroup; // key: tab + '\n' + group
    for (const RibbonCommand &c : layout.commands) {
        if (c.handler.isEmpty() || m_actions.contains(c.handler)) {
            qWarning("Ribbon: command \"%s\" skipped (no handler or handler named twice)",
                     qUtf8Printable(c.caption));
            continue;
        }
        QAction *action = makeAction(c);
        if (c.kind == RibbonItemKind::MenuItem) {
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

    for (const QString &tab : std::as_const(tabOrder)) {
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
                    column = nullptr;
                    button = new QToolButton(group);
                    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                    button->setIconSize(QSize(LargeIconSize, LargeIconSize));
                    button->setMinimumWidth(LargeIconSize + 24);
                    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
                    buttons->addWidget(button);
                } else {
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
                button->setDefaultAction(action);
                button->setAutoRaise(true);
                button->setFocusPolicy(Qt::NoFocus);
                // The button keeps the control's name: the handler without its "Click".
                QString name = c->handler;
                if (name.endsWith(QLatin1String("Click")))
                    name.chop(5);
                button->setObjectName(name);
                m_buttons.insert(c->handler, button);
            }

            auto *caption = new QLabel(commands.first()->groupCaption, group);
            caption->setAlignment(Qt::AlignCenter);
            caption->setEnabled(false);
            caption->setVisible(!commands.first()->groupCaption.trimmed().isEmpty());
            groupLayout->addWidget(caption);
            row->addWidget(group);
            m_groups[tab] << group;
        }
        row->addStretch(1);
        m_tabs->addTab(page, tab);
    }

    // Large buttons set the height of every page, so switching tabs does not jump.
    int height = 0;
    for (int i = 0; i < m_tabs->count(); ++i)
        height = qMax(height, m_tabs->widget(i)->sizeHint().height());
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->widget(i)->setFixedHeight(height);

    if (!setCurrentTab(layout.startTab) && m_tabs->count() > 0)
        m_tabs->setCurrentIndex(0);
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
