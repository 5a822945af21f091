// The body the customer editor and the supplier editor share: one record of "aa_company",
// its category picked from a tree drop-down and, for customers, the area, discount and price
// rule. The role says which columns, rights, texts and numbering rule apply (Companies.h).
#pragma once

#include "organisation/MasterDataForms.h"
#include "partners/Companies.h"

class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class TActivityIndicator;
class TCategoryTreeBox;
class TDropDownBox;
class TFrm_AA_OneQuery;

class TCompanyEdit : public TMasterDataEdit
{
    Q_OBJECT
public:
    TCompanyEdit(CompanyRole role, QWidget *owner = nullptr);

    const CompanyRole Role;
    // The names the openers and the save know these members by.
    int &SaveMode = SaveAction;   // 0 insert and stay, 1 insert and close, 2 update and close
    int &CompanyId = RecordId;    // the opened record; 0 when adding
    int PresetTypeId = 0;         // the category a new record starts with
    QString PresetTypeName;

    // The editor's own category rows, behind the tree.
    MemTable FDM_Treeview{QStringLiteral("FDM_Treeview")};

    QWidget *GridPanel1;          // the top block
    QLineEdit *Edit1;             // name
    QLineEdit *Edit2;             // pinyin code
    QLineEdit *Edit3;             // code
    QLineEdit *Edit4;             // phone
    QTabWidget *PageControl1;
    QWidget *TabSheet1;           // "基本信息"
    TDropDownBox *Box_Goodstype;  // category
    QLineEdit *Edit5;             // contact
    QLineEdit *Edit6;             // WeChat
    QLineEdit *Edit7;             // zip
    QLineEdit *Edit8;             // address
    QLineEdit *Edit9;             // website
    QLineEdit *Edit10;            // e-mail
    QLineEdit *Edit11;            // QQ
    TDropDownBox *Box_Carea = nullptr;     // customers: area
    QLineEdit *Edit12 = nullptr;           // customers: discount
    QComboBox *Box_Useprice = nullptr;     // customers: price rule
    QPlainTextEdit *Memo1;        // remark
    QCheckBox *CheckBox2;         // customers "外协标志", suppliers "客户标志"
    QCheckBox *CheckBox1;         // "停用标志"
    QLabel *LB_UpdateLog;
    TActivityIndicator *AID_Tree;
    TActivityIndicator *AID_Label;
    TCategoryTreeBox *CategoryBox;             // the tree drop-down of Box_Goodstype
    QWidget *PL_OneQuery = nullptr;            // customers: the area drop-down
    TFrm_AA_OneQuery *Frm_OneQuery = nullptr;

    // The opener's request: open mode, host and preset category.
    void ApplyCompanyRequest(const EditorRequest &request);

    // What the boxes hold, as the save takes it (window thread).
    CompanyInput CollectInput() const;
    // 0: a new record (defaults and the preset category); otherwise the loaded row.
    void FillCompanyEditor(int mode);

protected:
    void FillEditor(int mode) override { FillCompanyEditor(mode); }
    QString EmptyNameText() const override { return RoleInfo(Role).emptyNameText; }
    bool CheckSave() override;
    SaveWork MakeSaveWork(int saveAction, int recordId) override;
    std::function<void(MemTable *, int)> RowLoader() const override;
    void NameBoxLeft() override;
    QStringList TypedTexts() const override;
    void showEvent(QShowEvent *event) override;

private:
    void StartTypesLoad();
    void StartCaptionsLoad();
    bool m_started = false;
};
