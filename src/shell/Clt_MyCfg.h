// The operator's own settings (idle lock, print preview) and the change of his login
// password. Both work on the logged-in operator's staff row only.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

inline const QString NewPasswordsDifferText = QStringLiteral("两次新密码不一致，请重新输入！");
inline const QString NewPasswordTooLongText = QStringLiteral("新密码内容太长，请重新输入！");
inline const QString ResetPasswordQuestion = QStringLiteral("是否确定重置登陆密码为空？");
inline constexpr int PasswordMaxLength = 50;

// The idle minutes as the box keeps them when it is left: a text that is not an integer, or
// a negative one, becomes "0".
QString CorrectedIdleMinutes(const QString &text);

class TFrm_Clt_MyCfg : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_MyCfg(QWidget *owner = nullptr);

    QLineEdit *Edit1;        // idle minutes
    QCheckBox *CheckBox1;    // PreviewBeforePrint
    QCheckBox *CheckBox2;    // PreviewAfterSave
    QPushButton *BitBtn1;    // 保存(&S)
    QPushButton *BitBtn2;    // 退出(&C)

    void Edit1Exit();
    void StartMySettingsSave();
    void RunMySettingsSave(int minutes, bool preview, bool printAfterSave);
    // Empty text on success, otherwise the message to show.
    static QString SaveMySettings(int minutes, bool preview, bool printAfterSave);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FocusEdit1();
};

class TFrm_Clt_UserChangePWD : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_UserChangePWD(QWidget *owner = nullptr);

    QLineEdit *ComboBox1;    // the operator, read-only
    QLineEdit *MaskEdit1;    // old password
    QLineEdit *MaskEdit2;    // new password
    QLineEdit *MaskEdit3;    // new password again
    QPushButton *BitBtn1;    // 保存(&S)
    QPushButton *BitBtn2;    // 退出(&C)
    QPushButton *SpeedButton1; // 重置密码为空
    int PasswordMode = 2;    // 2 change, 0 reset to empty

    void BitBtn1Click();
    void SpeedButton1Click();
    void StartPasswordSave();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
