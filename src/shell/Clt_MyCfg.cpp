/*
 * Two modal forms with which the logged-in operator changes the settings and the login password of
 * their own staff row. In both, a button or Enter reads the boxes, hands plain values to a
 * RunWorker job, does the database work behind a wait display and comes back through SyncStep to
 * show a message or close. The save functions answer with a text, and an empty text means success;
 * anything else keeps the dialog open. The settings form fills itself from the program-wide values
 * when shown and writes them back only after the row was stored.
 */
#include "shell/Clt_MyCfg.h"

#include "platform/EnterChain.h"
#include "platform/FocusReturn.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool IsEnter(QEvent *event)
{
    // The type test has to come first: the cast below is valid only for key events.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // accepted.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The row has no parent yet; the caller must add it to a layout, which then owns it.
QHBoxLayout *ButtonRow(QPushButton *a, QPushButton *b)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(a);
    row->addWidget(b);
    return row;
}

} // namespace

// "15" stays "15" and "0" is allowed, while "-5", "2.5", an empty text and a number too large for
// int all become "0". An accepted text comes back as typed, not reformatted.
QString CorrectedIdleMinutes(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 0 ? text : QStringLiteral("0");
}

// ---- 我的设置 ---------------------------------------------------------------------------

TFrm_Clt_MyCfg::TFrm_Clt_MyCfg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Frm_Clt_MyCfg"));
    setWindowTitle(QStringLiteral("我的设置"));
    // The operator goes on after the minutes.
    OpenOnCaret(this);
    // This call replaces the whole set of flags. With CustomizeWindowHint only the title bar parts
    // named here appear, so there are no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                   | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CheckBox1 = new QCheckBox(QStringLiteral("打印单据前先预览"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("保存单据后直接打印预览"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then click
    // one. Enter in the minutes box is handled by eventFilter instead.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("离开锁定时间："), Edit1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addStretch();
    layout->addLayout(ButtonRow(BitBtn1, BitBtn2));

    Edit1->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Clt_MyCfg::StartMySettingsSave);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(300, 150);
}

void TFrm_Clt_MyCfg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restored after a minimise: what the operator typed stays.
    if (event->spontaneous())
        return;
    // Filled at each real showing, not in the constructor, so edits dropped by an earlier cancel
    // don't come back.
    Edit1->setText(QString::number(IdleLockMinutes));
    CheckBox1->setChecked(PreviewBeforePrint);
    CheckBox2->setChecked(PreviewAfterSave);
    FocusEdit1();
}

bool TFrm_Clt_MyCfg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1) {
        // Enter saves and is swallowed here, so neither the box nor the dialog acts on it again.
        // An event that leaves the box only corrects the text and then goes on its normal way.
        if (IsEnter(event)) {
            StartMySettingsSave();
            return true;
        }
        if (LeavesTheBox(event))
            Edit1Exit();
    }
    return QDialog::eventFilter(watched, event);
}

// Puts the caret behind the last digit with nothing selected, so typing adds to the number instead
// of replacing it. The window is activated first because a box gets the keyboard only in the
// active window.
void TFrm_Clt_MyCfg::FocusEdit1()
{
    activateWindow();
    Edit1->setFocus();
    Edit1->end(false);
}

void TFrm_Clt_MyCfg::Edit1Exit()
{
    Edit1->setText(CorrectedIdleMinutes(Edit1->text()));
}

void TFrm_Clt_MyCfg::StartMySettingsSave()
{
    // Enter saves straight from the box: its text is taken as leaving the box makes it, so a
    // negative or a text that is no integer stores 0, never a negative idle time.
    Edit1Exit();
    // The conversion needs no check of its own: Edit1Exit has just left a text that reads as an
    // integer of 0 or more.
    RunMySettingsSave(Edit1->text().toInt(), CheckBox1->isChecked(), CheckBox2->isChecked());
}

void TFrm_Clt_MyCfg::RunMySettingsSave(int minutes, bool preview, bool printAfterSave)
{
    RunWorker(this, [this, minutes, preview, printAfterSave] {
        // Starts as the failure text, so work that ends without setting a result is reported as
        // failed and not taken for success.
        QString message = SaveFailedText;
        WorkBehindWait([this](bool show, const QString &text) {
            // The same callback puts the wait display up and takes it down; on the way down the
            // focus goes back to the minutes box.
            ShowWaitStep(this, show, text);
            if (!show)
                FocusEdit1();
        }, WaitTextSaving, [&] { message = SaveMySettings(minutes, preview, printAfterSave); });
        SyncStep([&] {
            if (!message.isEmpty()) {
                ShowInfoBox(message, this);
                FocusEdit1();
                return;
            }
            // Reached only with an empty message. A failed save therefore leaves the running
            // program on the old values, matching the row.
            IdleLockMinutes = minutes;
            PreviewBeforePrint = preview;
            PreviewAfterSave = printAfterSave;
            accept();
        });
    });
}

QString TFrm_Clt_MyCfg::SaveMySettings(int minutes, bool preview, bool printAfterSave)
{
    // For 15 minutes, preview on and print after save off, this gives
    // "idlemin=15,printpreview=1,defaultprint=0". Only integers are put in, so nothing needs
    // quoting, unlike the name below.
    const QString setList = QStringLiteral("idlemin=%1,printpreview=%2,defaultprint=%3")
                                .arg(minutes)
                                .arg(preview ? 1 : 0)
                                .arg(printAfterSave ? 1 : 0);
    // The key and the name together: a namesake is never changed, a row renamed since the
    // login is missing.
    const QString row = QStringLiteral("staffid=%1 and name=%2")
                            .arg(CurStaffId)
                            .arg(SqlQuoted(CurOperatorName));
    return UpdateRecord(0, nullptr, QStringLiteral("aa_staff"), setList, row,
                        QStringLiteral("staffid<0"), row, QString(), QString(), QString());
}

// ---- 更改登陆密码 -----------------------------------------------------------------------

TFrm_Clt_UserChangePWD::TFrm_Clt_UserChangePWD(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Frm_Clt_UserChangePWD"));
    setWindowTitle(QStringLiteral("更改登陆密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                   | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Builds one box of the form. Each gets the event filter, without which the Enter chain would
    // not see its keys; the masked ones also hide their text and stop at PasswordMaxLength
    // characters.
    auto edit = [this](const char *name, bool masked) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (masked) {
            e->setEchoMode(QLineEdit::Password);
            e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
            e->setMaxLength(PasswordMaxLength);
        }
        e->installEventFilter(this);
        return e;
    };
    ComboBox1 = edit("ComboBox1", false);
    ComboBox1->setReadOnly(true);
    MaskEdit1 = edit("MaskEdit1", true);
    MaskEdit2 = edit("MaskEdit2", true);
    MaskEdit3 = edit("MaskEdit3", true);
    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    SpeedButton1 = new QPushButton(QStringLiteral("重置密码为空"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline; border: none"));
    SpeedButton1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    // Enter on the focused save button presses it.
    BitBtn1->setAutoDefault(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("操作员："), ComboBox1);
    form->addRow(QStringLiteral("旧密码："), MaskEdit1);
    form->addRow(QStringLiteral("新密码："), MaskEdit2);
    form->addRow(QStringLiteral("重复新密码："), MaskEdit3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto *buttons = ButtonRow(BitBtn1, BitBtn2);
    // Index 0 lies before the row's stretch, so the reset link sits at the left edge while save
    // and exit stay at the right.
    buttons->insertWidget(0, SpeedButton1);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Clt_UserChangePWD::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrm_Clt_UserChangePWD::SpeedButton1Click);
    setFixedSize(340, 190);
}

void TFrm_Clt_UserChangePWD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restored after a minimise: the focus stays where the operator left it.
    if (event->spontaneous())
        return;
    ComboBox1->setText(CurOperatorName);
    MaskEdit1->setFocus();
}

bool TFrm_Clt_UserChangePWD::eventFilter(QObject *watched, QEvent *event)
{
    // The chain ends on the save button without pressing it.
    if (FollowEnterChain(watched, event, {ComboBox1, MaskEdit1, MaskEdit2, MaskEdit3, BitBtn1}))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Both checks run before a worker is started and put the focus on the first new-password box. The
// old password is not judged here; it goes along to ChangeOperatorPassword.
void TFrm_Clt_UserChangePWD::BitBtn1Click()
{
    if (MaskEdit2->text() != MaskEdit3->text()) {
        ShowInfoBox(NewPasswordsDifferText, this);
        MaskEdit2->setFocus();
        return;
    }
    // A length of exactly PasswordMaxLength passes.
    if (MaskEdit2->text().size() > PasswordMaxLength) {
        ShowInfoBox(NewPasswordTooLongText, this);
        MaskEdit2->setFocus();
        return;
    }
    // The mode is a member that keeps its last value, so each button sets it right before saving.
    // Otherwise a change tried after a failed reset would still run as mode 0.
    PasswordMode = 2;
    StartPasswordSave();
}

// The reset skips the checks on the new password, but the texts of the old and new boxes are still
// passed on together with mode 0.
void TFrm_Clt_UserChangePWD::SpeedButton1Click()
{
    if (!Prompts::question(this, ResetPasswordQuestion))
        return;
    PasswordMode = 0;
    StartPasswordSave();
}

void TFrm_Clt_UserChangePWD::StartPasswordSave()
{
    // Everything the job needs is copied here, before the worker starts, because widgets may be
    // read only in the window thread. The lambda captures these copies by value.
    const int mode = PasswordMode;
    const QString oldPassword = MaskEdit1->text(), newPassword = MaskEdit2->text();
    const QString name = CurOperatorName;
    const int staffId = CurStaffId;
    RunWorker(this, [=, this] {
        QString message = SaveFailedText;
        WorkBehindWait(WaitTextSaving, [&] {
            message = ChangeOperatorPassword(mode, oldPassword, newPassword, name, staffId);
        });
        SyncStep([&] {
            if (!message.isEmpty()) {
                ShowInfoBox(message, this);
                // Whatever the reason for the refusal, the operator starts again from the old
                // password, with the typed texts still in place.
                MaskEdit1->setFocus();
                return;
            }
            accept();
        });
    });
}
