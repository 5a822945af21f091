// "员工资料": one staff member with its rights, added or changed. The opener sets the open
// mode, the host grid and, for adding, the department a new member starts with, then shows it
// modally. The member and the changes of its rights are saved together.
#pragma once

#include "organisation/MasterDataForms.h"

class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class TActivityIndicator;
class TDateBox;
class TDropDownBox;
class TFrm_AA_OneQuery;
class TRightsGrid;
struct StaffEntry;

// Module 004: the rights of the list's commands and of the editor's buttons.
inline const MasterRights StaffRights{QStringLiteral("004"), QStringLiteral("员工目录")};

class TFrm_AA_StaffEdit1 : public TMasterDataEdit
{
    Q_OBJECT
public:
    explicit TFrm_AA_StaffEdit1(QWidget *owner = nullptr);

    QString PresetDepartment;   // the department of a new member

    QWidget *Panel1;            // the top panel
    QLineEdit *Edit1;           // name
    QLineEdit *Edit2;           // mnemonic code
    QLineEdit *Edit3;           // staff code
    QLineEdit *Edit4;           // phone
    QTabWidget *PageControl1;
    QWidget *TabSheet1;         // "基本信息"
    QWidget *TabSheet2;         // "权限设置"
    TDateBox *Edit_D1;          // birth date
    QComboBox *Box_Sex;
    QLineEdit *Edit5;           // native place
    QComboBox *Box_EDU;
    QLineEdit *Edit6;           // speciality
    QLineEdit *Edit7;           // school
    QLineEdit *Edit8;           // post
    TDropDownBox *Box_Department;
    TDateBox *Edit_D2;          // entry date
    TDateBox *Edit_D3;          // leave date
    QLineEdit *Edit9;           // ID number
    QLineEdit *Edit10;          // post code
    QLineEdit *Edit11;          // address
    QLineEdit *Edit12;          // WeChat
    QLineEdit *Edit13;          // e-mail
    QLineEdit *Edit14;          // QQ
    QPlainTextEdit *Memo1;      // remark
    QCheckBox *CB_GLY;          // "管理员标志"
    QCheckBox *CB_SJY;          // "设计员标志"
    QCheckBox *CB_YWY;          // "业务员标志"
    QCheckBox *CB_SKR;          // "收款人标志"
    QCheckBox *CB_FKR;          // "付款人标志"
    QCheckBox *CB_LZ;           // "离职标志"
    QCheckBox *CB_DL;           // "登陆标志"
    QLabel *LB_UpdateLog;
    TActivityIndicator *AID_Label;
    TActivityIndicator *AID_Right;
    TRightsGrid *StringGrid1;
    QWidget *PL_OneQuery;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1;

    void FillStaffEditor(int mode);
    void StartStaffLoad() { LoadRecord(); }
    void StartStaffRightsLoad();
    void StartStaffLabelLoad();
    void StartStaffSave() { StartSave(); }
    void CopySavedStaffToGrid() { CopySavedToHost(); }
    // What the boxes show (window thread).
    StaffEntry CollectStaffEntry() const;

    void Edit9Exit();
    void Box_DepartmentPropertiesInitPopup();

protected:
    void FillEditor(int mode) override { FillStaffEditor(mode); }
    QString EmptyNameText() const override;
    bool CheckSave() override;
    SaveWork MakeSaveWork(int saveAction, int recordId) override;
    // The boxes and flags, and whether a right was ticked or cleared since the load or save.
    QStringList TypedTexts() const override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_started = false;
};

// Runs the editor modally for a picker's add button and frees it.
void OpenStaffEditor(const EditorRequest &request);
