/*
 * Keeps two separate tables from class name to factory function, one for child windows and one for
 * modal dialogs. Registration fills them and the find functions hand out copies. Nothing here
 * locks.
 */
#include "shell/WindowOpeners.h"

#include <QHash>

namespace {

// A function-local static is built at first use, so registration does not depend on the order of
// static initialisation.
QHash<QString, ChildOpener> &ChildOpeners()
{
    static QHash<QString, ChildOpener> openers;
    return openers;
}

QHash<QString, ModalOpener> &ModalOpeners()
{
    static QHash<QString, ModalOpener> openers;
    return openers;
}

} // namespace

void RegisterChildOpener(const QString &windowClass, ChildOpener opener)
{
    // Removing on an empty function keeps the table free of entries that cannot be called.
    if (opener)
        ChildOpeners().insert(windowClass, std::move(opener));
    else
        ChildOpeners().remove(windowClass);
}

void RegisterModalOpener(const QString &windowClass, ModalOpener opener)
{
    if (opener)
        ModalOpeners().insert(windowClass, std::move(opener));
    else
        ModalOpeners().remove(windowClass);
}

ChildOpener FindChildOpener(const QString &windowClass)
{
    // A missing class gives a default-built function, which tests false.
    return ChildOpeners().value(windowClass);
}

ModalOpener FindModalOpener(const QString &windowClass)
{
    return ModalOpeners().value(windowClass);
}

void ClearWindowOpeners()
{
    ChildOpeners().clear();
    ModalOpeners().clear();
}
