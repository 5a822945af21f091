#include "partners/GoodsOpeners.h"

#include "partners/AA_GoodsEdit1.h"
#include "shared/EditorOpeners.h"

void RegisterGoodsOpeners()
{
    // The picker has checked the add right and hands its own list as host, with no category.
    RegisterEditorOpener(EditorKind::Product, OpenGoodsEditor);
}
