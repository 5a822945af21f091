// The company information dialog: the one row of "xt_userinfo", whose name printed documents
// carry. Opened from the menu, and at start-up while the name is still the factory one.
#pragma once

#include "platform/grid/MemTable.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTextEdit;

inline const QString CompanyNameEmptyText = QStringLiteral("公司名称不能为空，请重新输入！");
inline const QString CompanyNameFactoryText = QStringLiteral("请正确填写您的公司或个人信息！");
inline const QString SavedOkText = QStringLiteral("保存成功！");

// The refusal of a company name, or an empty text when it may be saved: only the empty name
// and any name holding the factory word are refused.
QString CompanyNameRefusal(const QString &name);

class TFrm_Clt_UserInfo : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool FromMenu MEMBER FromMenu)
    Q_PROPERTY(bool Saved MEMBER Saved)
public:
    explicit TFrm_Clt_UserInfo(QWidget *owner = nullptr);

    MemTable FDM_Edit1;
    QLineEdit *Edit3;   // 公司名称
    QLineEdit *Edit1;   // 联系人
    QLineEdit *Edit2;   // 联系电话
    QLineEdit *Edit4;   // 传真
    QLineEdit *Edit5;   // 邮编
    QLineEdit *Edit6;   // 地址
    QTextEdit *Memo1;   // 公司简介
    QPushButton *BitBtn2;   // 保存(&S)
    QPushButton *BitBtn1;   // 退出(&C) / 下次再说(&C)
    bool FromMenu = true;
    bool Saved = false;

    void StartCompanyInfoLoad();
    static bool LoadCompanyInfo(MemTable &rows);
    void FillCompanyInfoFields();
    void StartCompanyInfoSave();
    // Empty text on success, otherwise the message to show.
    QString SaveCompanyInfo(const QStringList &texts);
    // The shared wait step, as the login uses it; hiding in mode 1 puts the caret at the end
    // of the name.
    void ShowWait(bool show, const QString &text, int mode = 1);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RunCompanyInfoSave(const QStringList &texts);
    bool m_waitShown = false;
    bool m_shown = false;
};
