// The login dialog and the login's data work: the credential check, the operator's rights,
// the remembered login and the program-wide login state.
#pragma once

#include "shared/KVZ63Clt.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDropDownBox;
class TFrm_AA_TwoQuery;

// ---- Texts ------------------------------------------------------------------------------
inline const QString LoginFailedText = QStringLiteral("操作员或密码有误，请重新输入！");
inline const QString OperatorEmptyText = QStringLiteral("操作员不能为空，请重新选择！");
inline const QString UpgradeWaitText = QStringLiteral("正在升级数据，请稍候......");
inline const QString LoginWaitText = QStringLiteral("正在登陆系统，请稍候......");
// What the password box shows for a remembered login.
inline const QString RememberedMask = QStringLiteral("********");

// ---- Login modes ------------------------------------------------------------------------
namespace LoginMode {
inline constexpr int Startup = 1;          // first login; runs the schema upgrade
inline constexpr int ChangeOperator = 2;
inline constexpr int Lock = 3;             // only the current operator comes back
} // namespace LoginMode

// Everything a login sets, built apart and assigned as a whole.
struct LoginState {
    QString operatorName;
    QString role;              // AdminRoleText or OtherRoleText
    int staffId = 0;
    QString department;
    QString rights;            // codes in order joined by "-"; empty for an administrator
    int idleLockMinutes = 0;
    bool previewBeforePrint = false;
    bool previewAfterSave = false;
    // Not program-wide: what a remembered login of this operator stores.
    QString rememberToken;
    bool administrator() const { return role == AdminRoleText; }
};

// ---- Data work (any thread, own connections, no window) --------------------------------

// The operator who may log in with this name and password: a staff row with that name
// (letter case aside), "loginflag" 1 and "useflag" 0 whose stored password matches (a
// password never set accepts any); with a remembered token, whose token matches instead.
// The first such row by name, then key, is taken. Answers the empty text and fills *state
// (rights not yet loaded), or LoginFailedText; a failed read also answers LoginFailedText
// (the failure goes to the error log).
QString CheckLoginCredentials(const QString &operatorName, const QString &password,
                              LoginState *state = nullptr, const QString &rememberedToken = QString());


// The staff member's operation codes in code order joined by "-". A failed read gives the
// empty text (no rights) and an error-log record.
QString LoadOperatorRights(int staffId);

// The remembered login: "name" and "pwd" of the first row of "xt_userloginpwd" by name;
// both empty when there is none or the read failed. password is a token, or a plain
// password kept from before tokens.
struct RememberedLogin {
    QString name;
    QString password;
};
RememberedLogin LoadRememberedLogin();
// Writes every row of "xt_userloginpwd": name and token when remember is true, empty texts
// otherwise. Answers the empty text or the failure message (never shown).
QString SaveRememberedLogin(bool remember, const QString &operatorName, const QString &token);

// The whole login of one mode: credentials (the password, or the remembered token when one
// is given), then rights (operators who are not administrators), then, in modes 1 and 2,
// the remembered login. Answers the empty text with *state complete, or the message to show
// (the state is then untouched).
QString PerformLogin(int mode, const QString &operatorName, const QString &password,
                     bool remember, LoginState *state, const QString &rememberedToken = QString());

// Puts a login's state into the program-wide values and sets LoginSucceeded. Window thread.
void ApplyLoginState(const LoginState &state);
// The login state now in force.
LoginState CurrentLoginState();

// "V6.3(Build2022021001)[A1-S1]".
QString LoginVersionText();

// ---- The dialog -------------------------------------------------------------------------

class TFrm_Clt_LoginUser : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_LoginUser(QWidget *owner = nullptr);
    ~TFrm_Clt_LoginUser() override;

    int LoginMode = LoginMode::Startup;   // set before showing
    QString RememberedName;
    QString RememberedPassword;

    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *LB_Ver = nullptr;
    QWidget *GridPanel1 = nullptr;
    QLabel *LB_Title = nullptr;            // the caption
    QLabel *Label1 = nullptr;              // "操作员："
    TDropDownBox *Box_LoginUser = nullptr; // its drop-down is the staff picker
    QWidget *PL_TwoQuery = nullptr;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery1 = nullptr;
    QLabel *Label2 = nullptr;              // "密   码："
    QLineEdit *MaskEdit1 = nullptr;
    QPushButton *BitBtn1 = nullptr;        // "登陆(&O)"
    QPushButton *BitBtn2 = nullptr;        // "取消(&C)"
    QCheckBox *CheckBox1 = nullptr;        // "记住密码"
    QLabel *LB_OfficialURL = nullptr;
    QLabel *LB_Notice = nullptr;

    // The operator box's text.
    QString OperatorText() const;

    void BitBtn1Click();   // log in
    void BitBtn2Click();   // cancel, after the question

    // The action run after a lock-mode dialog was cancelled with yes (the exit sequence).
    static void SetLockExitAction(std::function<void()> action);
    // Whether a window holds typed work that is not saved: leaving the program from a
    // lock-mode dialog then asks DiscardUnsavedText too, and the default answer stays.
    static void SetUnsavedWorkCheck(std::function<bool()> check);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void buildControls();
    // Closes the dialog for good (done() itself asks first).
    void finish(int result);
    // The drop-down of the operator box: staff who may log in.
    void PrepareOperatorPicker();
    void StartLoginLoad();
    void StartLogin();
    void FillRememberedLogin(const RememberedLogin &remembered);
    // The password box forgets the remembered login's mask (emptied).
    void DropRememberedMask();
    // After a refused login: the operator box when empty, else the password selected.
    void FocusAfterRefusal();
    void DragLoginWindow(QMouseEvent *event);

    bool m_maskShown = false;   // the password box holds RememberedMask, untouched
    bool m_started = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

// Shows the login dialog modally in a mode and answers LoginSucceeded. owner none while
// LoginDialogUnowned (the first dialog comes before the main window), else the main window.
bool RunLoginDialog(int mode);
