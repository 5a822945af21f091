/*
 * Opens the customer or supplier editor for one request; both functions share a template that
 * creates the editor, applies the request before exec, and destroys it on return.
 */
#include "partners/AA_CustomerEdit1.h"
#include "partners/AA_ProviderEdit1.h"
#include "shared/EditorOpeners.h"

#include <memory>

namespace {

template <typename Editor>
void runEditor(const EditorRequest &request)
{
    auto editor = std::make_unique<Editor>(request.parent);
    editor->ApplyCompanyRequest(request);
    editor->exec();
}

} // namespace

void OpenCustomerEditor(const EditorRequest &request)
{
    runEditor<TFrm_AA_CustomerEdit1>(request);
}

void OpenProviderEditor(const EditorRequest &request)
{
    runEditor<TFrm_AA_ProviderEdit1>(request);
}
