/*
 * Supplies the paged list base with what is particular to staff: the source table, the search
 * conditions, the department tree and the editor. LoadTreeRows fetches the departments and
 * FillTree turns them into nodes; BuildListCondition then combines the picked node's text with the
 * state button's status to narrow the rows. OpenItemEditor runs the staff editor modally with this
 * list's grid as its host.
 */
#include "organisation/AA_StaffList.h"

#include "organisation/AA_StaffEdit1.h"
#include "organisation/Staff.h"
#include "shared/CategoryTree.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
const QString RootNodeText = QStringLiteral("全部");
} // namespace

const QList<ListSearchItem> &StaffSearchItems()
{
    // The columns carry the prefix a, the alias StaffListSetup gives aa_staff in its from text, so
    // the two must change together. The list is static because callers get a reference to it.
    static const QList<ListSearchItem> items = {
        {QStringLiteral("模糊查询"),
         QStringLiteral(" ((a.name like '%{K}%' or a.namecode like '%{K}%') or a.tablecode like '%{K}%'"
                        " or a.phone like '%{K}%' or a.adr like '%{K}%' or a.remark like '%{K}%')")},
        {QStringLiteral("按员工编号查询"), QStringLiteral(" a.tablecode like '%{K}%'")},
        {QStringLiteral("按员工姓名查询"), QStringLiteral(" (a.name like '%{K}%' or a.namecode like '%{K}%')")},
        {QStringLiteral("按联系电话查询"), QStringLiteral(" (a.phone like '%{K}%')")},
        {QStringLiteral("按地址查询"), QStringLiteral(" (a.adr like '%{K}%')")},
        {QStringLiteral("按备注查询"), QStringLiteral(" a.remark like '%{K}%'")},
        {ShowAllSearchItem, QString()},
    };
    return items;
}

namespace {
// A free function because its result is an argument of the base constructor, when no member of the
// list exists yet.
PagedListSetup StaffListSetup()
{
    PagedListSetup setup;
    setup.caption = StaffListCaption;
    setup.gridName = StaffGridName;
    setup.from = QStringLiteral("aa_staff a");
    setup.table = StaffTable;
    setup.keyField = StaffKey;
    setup.treeCaption = QStringLiteral("部门");
    setup.rights = StaffRights;
    setup.searchItems = StaffSearchItems();
    setup.stateTexts = {QStringLiteral("全部"), QStringLiteral("在职"), QStringLiteral("离职")};
    setup.footers = false;
    return setup;
}
} // namespace

TFrm_AA_StaffList::TFrm_AA_StaffList(QWidget *owner)
    : TPagedMasterList(StaffListSetup(), owner)
{
    setObjectName(QStringLiteral("Frm_AA_StaffList"));
}

StaffStatus TFrm_AA_StaffList::SelectedStatus() const
{
    switch (SelectedState()) {
    case ListState::Normal:
        return StaffStatus::OnJob;
    case ListState::Stopped:
        return StaffStatus::Left;
    case ListState::All:
        break;
    }
    return StaffStatus::All;
}

bool TFrm_AA_StaffList::LoadTreeRows(MemTable *rows)
{
    return LoadStaffDepartments(rows);
}

void TFrm_AA_StaffList::FillTree(MemTable &rows)
{
    // clear() deletes the old items, so a node pointer taken before a refill must not be used
    // after it.
    TreeView1->clear();
    const QIcon icon = CategoryNodeIcon();
    auto *root = new QTreeWidgetItem(TreeView1, {RootNodeText});
    root->setIcon(0, icon);
    for (int r = 0; r < rows.recordCount(); ++r) {
        auto *node = new QTreeWidgetItem(root, {rows.valueAt(r, QStringLiteral("name")).toString()});
        node->setIcon(0, icon);
        node->setData(0, Qt::UserRole, rows.valueAt(r, QStringLiteral("departmentid")));
    }
    rows.close();
    TreeView1->expandAll();
}

QString TFrm_AA_StaffList::BuildListCondition()
{
    // The department is passed by its name, not by the id stored on the node; with no node picked
    // a null string goes in.
    const QTreeWidgetItem *node = SelectedNode();
    return BuildStaffListCondition(BaseCondition, SelectedStatus(),
                                   node ? node->text(0) : QString());
}

void TFrm_AA_StaffList::OpenItemEditor(int openMode)
{
    std::unique_ptr<TFrm_AA_StaffEdit1> editor(new TFrm_AA_StaffEdit1(this));
    // Mode, department and host must be set before exec(), which returns once the editor is
    // closed.
    editor->OpenMode = openMode;
    if (openMode == 0)
        if (const QTreeWidgetItem *node = SelectedNode())
            editor->PresetDepartment = node->text(0);
    editor->SetHost(cxGDBTV_M);
    editor->exec();
    editor.reset();
    // The keyboard comes back to the list, also where no window manager hands it back.
    activateWindow();
}
