/*
 * Keeps one process-wide map from editor kind to opener function, which registration fills and
 * OpenEditor looks up before it calls the opener.
 */
#include "shared/EditorOpeners.h"

#include "shared/TextHelpers.h"

#include <QHash>

namespace {
// Built on first use, so a registration made during static initialisation already finds the map.
QHash<int, EditorOpener> &openers()
{
    static QHash<int, EditorOpener> map;
    return map;
}
} // namespace

void RegisterEditorOpener(EditorKind kind, EditorOpener opener)
{
    if (opener)
        openers().insert(int(kind), std::move(opener));
    else
        openers().remove(int(kind));
}

EditorOpener FindEditorOpener(EditorKind kind)
{
    return openers().value(int(kind));
}

bool OpenEditor(EditorKind kind, const EditorRequest &request)
{
    const EditorOpener opener = FindEditorOpener(kind);
    if (!opener) {
        ShowInfoBox(NotAvailableText, request.parent);
        return false;
    }
    opener(request);
    return true;
}
