/*
 * Turns a company role into a working paged list. The role picks the captions, query, rights and
 * search items handed to the base list, and decides which batch commands join its popup menu.
 * While the list runs, the category rows become tree nodes, and the picked node, the state and the
 * role's flag are joined into the load condition. Adding and editing go through the role's modal
 * editor, which receives this list's table and view.
 */
#include "partners/AA_CompanyList.h"

#include "partners/AA_CustomerEdit1.h"
#include "partners/AA_ProviderEdit1.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "shared/CategoryTree.h"
#include "shared/EditorOpeners.h"
#include "shared/TextHelpers.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include <memory>

namespace {

// Only the captions pass through arg(); the conditions keep their SQL percent signs and the {K}
// mark as written. The columns are qualified with "a.", so the role's FROM text has to give the
// company table that alias.
QList<ListSearchItem> searchItems(const QString &who)
{
    return {
        {QStringLiteral("模糊查询"),
         QStringLiteral(" ((a.name like '%{K}%' or a.namecode like '%{K}%') or a.tablecode like '%{K}%' or"
                        " a.linkman like '%{K}%' or a.phone like '%{K}%' or a.adr like '%{K}%')")},
        {QStringLiteral("按%1编号查询").arg(who), QStringLiteral(" a.tablecode like '%{K}%'")},
        {QStringLiteral("按%1名称查询").arg(who), QStringLiteral(" (a.name like '%{K}%' or a.namecode like '%{K}%')")},
        {QStringLiteral("按联系人查询"), QStringLiteral(" (a.linkman like '%{K}%')")},
        {QStringLiteral("按联系电话查询"), QStringLiteral(" (a.phone like '%{K}%')")},
        {QStringLiteral("按地址查询"), QStringLiteral(" a.adr like '%{K}%'")},
        {QStringLiteral("按备注查询"), QStringLiteral(" a.remark like '%{K}%'")},
        {ShowAllSearchItem, QString()},
    };
}

} // namespace

// Both lists are built once, on the first call, and live as long as the program, so the returned
// reference stays valid.
const QList<ListSearchItem> &CompanySearchItems(CompanyRole role)
{
    static const QList<ListSearchItem> customers = searchItems(QStringLiteral("客户"));
    static const QList<ListSearchItem> suppliers = searchItems(QStringLiteral("外协"));
    return role == CompanyRole::Customer ? customers : suppliers;
}

QString BuildCompanyListWhere(CompanyRole role, const QString &baseCondition, ListState state,
                              const QString &levelCode)
{
    // The flag is appended with a leading "and", so it relies on a condition already standing
    // before it.
    QString where = AppendStateAndCategory(baseCondition, state, levelCode);
    where += QStringLiteral(" and a.") + QLatin1String(RoleInfo(role).ownFlag) + QStringLiteral("=1");
    return where;
}

PagedListSetup CompanyListSetup(CompanyRole role)
{
    const bool customers = role == CompanyRole::Customer;
    PagedListSetup setup;
    setup.caption = customers ? QStringLiteral("客户目录") : QStringLiteral("外协目录");
    setup.gridName = RoleInfo(role).labelSet;
    setup.from = CompanySelectFrom(role);
    setup.fields = CompanySelectFields(role);
    setup.table = QStringLiteral("aa_company");
    setup.keyField = QStringLiteral("companyid");
    setup.treeCaption = QStringLiteral("类别");
    // The rights take their text from setup.caption, which therefore has to be set first.
    setup.rights = customers ? MasterRights{QStringLiteral("009"), setup.caption}
                             : MasterRights{QStringLiteral("012"), setup.caption};
    setup.searchItems = CompanySearchItems(role);
    setup.stateTexts = {QStringLiteral("全部"), QStringLiteral("正常"), QStringLiteral("停用")};
    setup.footers = true;
    return setup;
}

// The base is built from the parameter because the member Role does not exist yet at that point.
TCompanyList::TCompanyList(CompanyRole role, QWidget *owner)
    : TPagedMasterList(CompanyListSetup(role), owner), Role(role)
{
    const bool customers = role == CompanyRole::Customer;
    // Each command goes in directly before N8, so the order of these calls is the order in the
    // menu.
    auto command = [this](const char *name, const QString &text, void (TCompanyList::*handler)()) {
        QAction *a = new QAction(text, PopupMenu1);
        a->setObjectName(QLatin1String(name));
        PopupMenu1->insertAction(N8, a);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    N20 = command("N20", customers ? QStringLiteral("更新客户类别") : QStringLiteral("更新外协类别"),
                  &TCompanyList::N20Click);
    if (customers) {
        N3 = command("N3", QStringLiteral("更新客户区域"), &TCompanyList::N3Click);
        N4 = command("N4", QStringLiteral("更新使用价格"), &TCompanyList::N4Click);
    }
    N2 = command("N2", customers ? QStringLiteral("更新客户标志") : QStringLiteral("更新外协标志"),
                 &TCompanyList::N2Click);
    PopupMenu1->insertSeparator(N8);
}

void TCompanyList::N20Click()
{
    const CompanyRoleInfo &info = RoleInfo(Role);
    const QString key = QLatin1String(info.typeKey);
    StartCategoryBatchUpdate({QLatin1String(info.typeTable), key,
                              Role == CompanyRole::Customer ? QStringLiteral("客户分类") : QStringLiteral("外协分类"),
                              key, QLatin1String(info.typeNameField)});
}

void TCompanyList::N3Click()
{
    StartPatchBatchUpdate(8, QStringLiteral("careaid"));
}

void TCompanyList::N4Click()
{
    StartPatchBatchUpdate(-12, QStringLiteral("useprice"));
}

void TCompanyList::N2Click()
{
    StartPatchBatchUpdate(-11, QStringLiteral("useflag"));
}

bool TCompanyList::LoadTreeRows(MemTable *rows)
{
    LoadCompanyTypes(Role, rows);
    // The load's outcome is read from the table: rows left closed mean that there is no tree to
    // fill.
    return rows->isActive();
}

void TCompanyList::FillTree(MemTable &rows)
{
    FillCategoryNodes(rows, QLatin1String(RoleInfo(Role).typeKey));
    // The nodes carry their own id, name and level code, which later steps read through
    // NodeDataOf, so the rows can be closed here.
    rows.close();
}

QString TCompanyList::BuildListCondition()
{
    const QTreeWidgetItem *node = SelectedNode();
    return BuildCompanyListWhere(Role, BaseCondition, SelectedState(),
                                 node ? NodeDataOf(node).levelcode : QString());
}

void TCompanyList::OpenItemEditor(int openMode)
{
    std::unique_ptr<TCompanyEdit> editor;
    if (Role == CompanyRole::Customer)
        editor.reset(new TFrm_AA_CustomerEdit1(this));
    else
        editor.reset(new TFrm_AA_ProviderEdit1(this));
    EditorRequest request;
    request.openMode = openMode;
    request.parent = this;
    request.hostTable = &FDM_Master1;
    request.hostView = cxGDBTV_M;
    // Only a new record takes the selected category as its preset; an existing one brings its own.
    if (openMode == 0)
        if (const QTreeWidgetItem *node = SelectedNode()) {
            const NODEDATA data = NodeDataOf(node);
            request.categoryId = data.id;
            request.categoryName = data.name;
        }
    editor->ApplyCompanyRequest(request);
    editor->exec();
    // The editor is destroyed before the list is activated, so its window no longer competes for
    // the focus.
    editor.reset();
    // The keyboard comes back to the list, also where no window manager hands it back.
    activateWindow();
}
