// The body the customer list and the supplier list share: the companies of one role a page at
// a time, narrowed by the role's category tree (a node and its whole subtree) and by the stop
// flag, searched by the field the box names; adding and editing through the role's editor,
// which writes into this list's grid.
#pragma once

#include "organisation/PagedMasterList.h"
#include "partners/Companies.h"

// The search box's items of a role and what each searches by.
const QList<ListSearchItem> &CompanySearchItems(CompanyRole role);

// The whole condition of a load: the search part, the state (all, normal, stopped), the
// category's level code (empty: no category) and last the role's flag.
QString BuildCompanyListWhere(CompanyRole role, const QString &baseCondition, ListState state,
                              const QString &levelCode);
inline QString BuildCustomerListWhere(const QString &baseCondition, ListState state, const QString &levelCode)
{
    return BuildCompanyListWhere(CompanyRole::Customer, baseCondition, state, levelCode);
}
inline QString BuildProviderListWhere(const QString &baseCondition, ListState state, const QString &levelCode)
{
    return BuildCompanyListWhere(CompanyRole::Supplier, baseCondition, state, levelCode);
}

// What the list of a role shows.
PagedListSetup CompanyListSetup(CompanyRole role);

class TCompanyList : public TPagedMasterList
{
    Q_OBJECT
public:
    TCompanyList(CompanyRole role, QWidget *owner = nullptr);

    const CompanyRole Role;

    // Batch updates of the ticked rows in the grid's popup; the area and the price rule are
    // the customers' only (null in the supplier list).
    QAction *N20;   // "更新客户类别" / "更新外协类别"
    QAction *N3 = nullptr;   // "更新客户区域"
    QAction *N4 = nullptr;   // "更新使用价格"
    QAction *N2;    // "更新客户标志" / "更新外协标志"
    void N20Click();
    void N3Click();
    void N4Click();
    void N2Click();

protected:
    bool LoadTreeRows(MemTable *rows) override;
    void FillTree(MemTable &rows) override;
    QString BuildListCondition() override;
    void OpenItemEditor(int openMode) override;
};
