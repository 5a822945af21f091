// The system dictionary "系统字典": the fifteen kinds at the left, the chosen kind's entries
// in the grid, which the item editor adds to and changes.
#pragma once

#include "organisation/MasterDataForms.h"

class QSplitter;
class QTreeWidget;

class TFrm_AA_BaseList : public TMasterDataList
{
    Q_OBJECT
public:
    explicit TFrm_AA_BaseList(QWidget *owner = nullptr);

    QTreeWidget *TreeView1;
    QSplitter *Splitter1;

    // The chosen kind (TableName, KeyFieldName and KindCondition are the list's).
    QString KindCaption;
    QString FieldLabel;
    QString NameFieldName = QStringLiteral("name");

    // Takes the selected node's kind and loads its entries.
    void TreeView1Click();
    void ReloadDictionaryList() { ReloadList(); }
    void DeleteSelectedDictionaryRows() { StartDeleteTickedRows(); }

protected:
    TMasterDataEdit *MakeItemEditor() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
