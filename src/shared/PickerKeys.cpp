#include "shared/PickerKeys.h"

#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QTreeView>

namespace {

// A character of a search word: a picker character (IsPickerCharacter) but a space, the
// list's own key (it ticks a row).
bool IsSearchCharacter(const QKeyEvent &key)
{
    return IsPickerCharacter(key) && !key.text().front().isSpace();
}

class PickerKeyFilter : public QObject
{
public:
    PickerKeyFilter(QLineEdit *search, GridView *list, std::function<void()> pick)
        : QObject(search), m_search(search), m_list(list), m_pick(std::move(pick))
    {
        search->installEventFilter(this);
        list->treeView()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_list)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (IsPickKey(event)) {
            if (m_pick)
                m_pick();
            return true;
        }
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (watched != m_search && m_search && IsSearchCharacter(*key)) {
            // Typed in the list, the word goes to the search box, after what it holds.
            m_search->setFocus(Qt::OtherFocusReason);
            m_search->deselect();
            m_search->end(false);
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
            QApplication::sendEvent(m_search, &copy);
            return true;
        }
        if (watched == m_search && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            && mods == Qt::NoModifier) {
            // The list moves as under its own arrow keys: the row becomes current and selected.
            QKeyEvent copy(key->type(), key->key(), Qt::NoModifier);
            QApplication::sendEvent(m_list->treeView(), &copy);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QLineEdit> m_search;
    QPointer<GridView> m_list;
    std::function<void()> m_pick;
};

} // namespace

bool IsPickKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

void InstallPickerKeys(QLineEdit *search, GridView *list, std::function<void()> pick)
{
    new PickerKeyFilter(search, list, std::move(pick));
}

QToolButton *MakePickerButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // An empty list is filled by 新增 from the keyboard too.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
