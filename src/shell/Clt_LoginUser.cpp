/*
 * Logs an operator in: at program start, when the operator is changed, and to lift a lock. The
 * data functions come first; they touch no widget, so the dialog's workers can call them, and the
 * dialog returns to its controls through SyncStep. The outcome travels as one LoginState, which
 * PerformLogin fills on the worker and ApplyLoginState publishes to the program's globals just
 * before the dialog ends. RunLoginDialog has to set the mode before the dialog shows, and it
 * answers from LoginSucceeded, which the constructor clears.
 */
#include "shell/Clt_LoginUser.h"

#include "platform/DropDownBox.h"
#include "platform/Prompts.h"
#include "shared/AA_TwoQuery.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"
#include "shared/UnsavedWork.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/MainCommandsRun.h"
#include "shell/SchemaUpgrade.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSqlError>
#include <QWindow>

namespace {

// Kept outside the dialog because RunLoginDialog builds a new dialog each time: an action set once
// serves each later lock. Empty until SetLockExitAction is called, so callers test it before the
// call.
std::function<void()> &lockExitAction()
{
    static std::function<void()> action;
    return action;
}

// Held like the exit action; while no check is set, leaving from the lock asks nothing about
// unsaved work.
std::function<bool()> &unsavedWorkCheck()
{
    static std::function<bool()> check;
    return check;
}

QPixmap SidePicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0.0, QColor(41, 98, 165));
    g.setColorAt(1.0, QColor(20, 52, 104));
    p.fillRect(pixmap.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 28));
    // Both circles run over the edges on purpose of the layout: at 388 x 518 this one is centred
    // near (330, 104) with radius 150, so its right and upper parts are cut off by the pixmap.
    p.drawEllipse(QPointF(size.width() * 0.85, size.height() * 0.2), 150, 150);
    p.drawEllipse(QPointF(size.width() * 0.1, size.height() * 0.9), 120, 120);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Noto Sans CJK SC"));
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    // A band 140 high around the middle, 24 in from each side: for 388 x 518 it starts at (24,
    // 189) and is 340 wide.
    const QRect textRect(24, size.height() / 2 - 70, size.width() - 48, 140);
    // The brand on a line of its own, so the title never breaks inside a word.
    QString text = ProductTitle;
    // The brand has seven letters, so index 7 is the place right behind it. A title that starts
    // otherwise is left to the word wrap.
    if (text.startsWith(QStringLiteral("Tervola")))
        text.insert(7, QLatin1Char('\n'));
    p.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text);
    return pixmap;
}

// Everything scales with the side: 72 gives a circle 68 across, 2 pixels clear of each edge, and a
// letter 36 pixels high. The corners stay transparent.
QPixmap LogoPicture(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(41, 98, 165));
    p.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(side / 2);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("T"));
    return pixmap;
}

} // namespace

// ---- Data work --------------------------------------------------------------------------

QString CheckLoginCredentials(const QString &operatorName, const QString &password,
                              LoginState *state, const QString &rememberedToken)
{
    // Names need not be unique, so the query may answer several rows; the order by staffid makes
    // the choice among them the same each time. The column order matters, since the values are
    // read by position below.
    const QString sql = "select staffid,name,department_name,gly_flag,idlemin,printpreview,"
                        "defaultprint,loginpwd from aa_staff where name="
                        + SqlQuoted(operatorName)
                        + " and loginflag=1 and useflag=0 order by name asc,staffid asc";
    try {
        DbConnection c(DataConnDefName);
        QSqlQuery q = c.select(sql);
        while (q.next()) {
            // The token decides which proof counts: when one is given, the password is not looked
            // at, and an empty token means the password was typed.
            const bool matches = rememberedToken.isEmpty()
                                     ? PasswordMatches(q.value(7), password)
                                     : RememberTokenMatches(q.value(7), operatorName, rememberedToken);
            // Another operator of the same name may still match, so a mismatch moves on to the
            // next row instead of refusing.
            if (!matches)
                continue;
            if (state) {
                LoginState s;
                s.staffId = q.value(0).toInt();
                s.operatorName = q.value(1).toString();
                s.department = q.value(2).toString();
                s.role = q.value(3).toInt() != 0 ? AdminRoleText : OtherRoleText;
                s.idleLockMinutes = q.value(4).toInt();
                s.previewBeforePrint = q.value(5).toInt() != 0;
                s.previewAfterSave = q.value(6).toInt() != 0;
                // Built from the stored password and not from what was typed, so a login with a
                // plain remembered password also yields a token to save.
                s.rememberToken = RememberToken(q.value(7), operatorName);
                *state = s;
            }
            return {};
        }
        // next() answers false at the end of the rows and on an error alike; only lastError tells
        // them apart, so that a broken read is logged and not taken for a wrong password.
        if (q.lastError().isValid())
            throw DbError(q.lastError().text(), sql);
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Select, e.logText());
    }
    // An unknown name, a wrong password and a failed query all end here with the same text; only
    // the error log shows the difference.
    return LoginFailedText;
}

// Answers the operator's table codes joined by "-", e.g. the rows 0101 and 0102 become
// "0101-0102". No rows and a failed read both give the empty text.
QString LoadOperatorRights(int staffId)
{
    const QString sql = "select tablecode from xt_authoritydetail where staffid="
                        + QString::number(staffId) + " order by tablecode asc";
    try {
        DbConnection c(DataConnDefName);
        QSqlQuery q = c.select(sql);
        QStringList codes;
        while (q.next())
            codes.append(q.value(0).toString());
        // Without this check a read that broke off halfway would pass as a complete, shorter list
        // of rights.
        if (q.lastError().isValid())
            throw DbError(q.lastError().text(), sql);
        return codes.join(QLatin1Char('-'));
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Select, e.logText());
    }
    return {};
}

// Answers an empty name when no row is there or the read fails; FillRememberedLogin takes that as
// nothing remembered and leaves the boxes as they are.
RememberedLogin LoadRememberedLogin()
{
    const QString sql = QStringLiteral("select name,pwd from xt_userloginpwd order by name asc,"
                                       "userloginpwdid asc limit 1");
    try {
        DbConnection c(DataConnDefName);
        QSqlQuery q = c.select(sql);
        if (q.next())
            return {q.value(0).toString(), q.value(1).toString()};
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Select, e.logText());
    }
    return {};
}

QString SaveRememberedLogin(bool remember, const QString &operatorName, const QString &token)
{
    // Not remembering blanks both columns, so a login with the box unchecked also forgets what an
    // earlier one stored.
    const QString setList = remember ? "name=" + SqlQuoted(operatorName) + ",pwd=" + SqlQuoted(token)
                                     : QStringLiteral("name='',pwd=''");
    return UpdateRecord(0, nullptr, QStringLiteral("xt_userloginpwd"), setList, QString(),
                        QStringLiteral("userloginpwdid<0"), QString(), QString(),
                        QStringLiteral("userloginpwdid"), QString());
}

// The whole login without any window: credentials, then rights, then the remembered login. Answers
// the empty text on success; on a refusal it returns before anything is saved and leaves state
// untouched.
QString PerformLogin(int mode, const QString &operatorName, const QString &password,
                     bool remember, LoginState *state, const QString &rememberedToken)
{
    LoginState built;
    const QString message = CheckLoginCredentials(operatorName, password, &built, rememberedToken);
    if (!message.isEmpty())
        return message;
    // Administrators get no list: ApplyLoginState stores empty rights for them, so the query would
    // be wasted.
    if (!built.administrator())
        built.rights = LoadOperatorRights(built.staffId);
    // Lifting a lock leaves the remembered login alone: the check box is disabled there, and its
    // state says nothing about what the operator wants.
    if (mode == LoginMode::Startup || mode == LoginMode::ChangeOperator)
        SaveRememberedLogin(remember, operatorName, built.rememberToken);   // a failure is only logged
    if (state)
        *state = built;
    return {};
}

// Call it on the window thread in one step with the end of the dialog: LoginSucceeded is what
// RunLoginDialog answers. The remember token is not published, as it only serves
// SaveRememberedLogin.
void ApplyLoginState(const LoginState &state)
{
    CurOperatorName = state.operatorName;
    CurRole = state.role;
    CurStaffId = state.staffId;
    CurDepartment = state.department;
    CurRights = state.administrator() ? QString() : state.rights;
    IdleLockMinutes = state.idleLockMinutes;
    PreviewBeforePrint = state.previewBeforePrint;
    PreviewAfterSave = state.previewAfterSave;
    LoginSucceeded = true;
}

// Gathers the globals ApplyLoginState wrote back into one value. The remember token stays empty,
// since no global holds it.
LoginState CurrentLoginState()
{
    LoginState s;
    s.operatorName = CurOperatorName;
    s.role = CurRole;
    s.staffId = CurStaffId;
    s.department = CurDepartment;
    s.rights = CurRights;
    s.idleLockMinutes = IdleLockMinutes;
    s.previewBeforePrint = PreviewBeforePrint;
    s.previewAfterSave = PreviewAfterSave;
    return s;
}

QString LoginVersionText()
{
    return "V" + FormatVersionText(ProgramVersion) + "(Build" + QString::number(BuildNumber) + ")"
           + "[A" + QString::number(DbSchemaVersion) + "-S" + QString::number(SVersionNumber) + "]";
}

// ---- The dialog -------------------------------------------------------------------------

TFrm_Clt_LoginUser::TFrm_Clt_LoginUser(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    // Cleared up front, so a dialog that is cancelled leaves it false even when an earlier login
    // had succeeded.
    LoginSucceeded = false;
    setObjectName(QStringLiteral("Frm_Clt_LoginUser"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setFixedSize(680, 518);
    buildControls();
    LB_Notice->setText(NoticeShortText);
    LB_OfficialURL->setText(WebSiteText);
    // rect().center() is half the window's size, (339, 258) for 680 x 518. On a work area of 1920
    // x 1080 at the origin, whose centre is (959, 539), the window lands at (620, 281).
    if (QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFrm_Clt_LoginUser::~TFrm_Clt_LoginUser() = default;

void TFrm_Clt_LoginUser::SetLockExitAction(std::function<void()> action)
{
    lockExitAction() = std::move(action);
}

void TFrm_Clt_LoginUser::SetUnsavedWorkCheck(std::function<bool()> check)
{
    unsavedWorkCheck() = std::move(check);
}

void TFrm_Clt_LoginUser::buildControls()
{
    QFont base(QStringLiteral("Noto Sans CJK SC"));
    base.setPixelSize(13);
    setFont(base);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 388, height());
    Image1->setPixmap(SidePicture(Image1->size()));
    Image1->setScaledContents(true);

    LB_Ver = new QLabel(this);
    LB_Ver->setObjectName(QStringLiteral("LB_Ver"));
    LB_Ver->setGeometry(10, 8, 370, 20);
    LB_Ver->setStyleSheet(QStringLiteral("color: white;"));
    LB_Ver->setCursor(Qt::PointingHandCursor);

    // Takes what the picture leaves: 680 - 388 = 292 pixels, of which the margins of 28 on both
    // sides leave 236 to the controls.
    GridPanel1 = new QWidget(this);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    GridPanel1->setGeometry(388, 0, width() - 388, height());
    auto *grid = new QGridLayout(GridPanel1);
    grid->setContentsMargins(28, 40, 28, 20);
    grid->setVerticalSpacing(14);

    Image2 = new QLabel(GridPanel1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(LogoPicture(72));
    Image2->setAlignment(Qt::AlignCenter);
    grid->addWidget(Image2, 0, 0, 1, 2);

    // The borderless window shows its caption here.
    LB_Title = new QLabel(windowTitle(), GridPanel1);
    LB_Title->setObjectName(QStringLiteral("LB_Title"));
    auto *title = LB_Title;
    QFont tf = base;
    tf.setPixelSize(20);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 1, 0, 1, 2);

    Label1 = new QLabel(QStringLiteral("操作员："), GridPanel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    grid->addWidget(Label1, 2, 0);
    Box_LoginUser = new TDropDownBox(GridPanel1);
    Box_LoginUser->setObjectName(QStringLiteral("Box_LoginUser"));
    Box_LoginUser->setTextEditable(false);
    Box_LoginUser->setPlaceholderText(QStringLiteral("请选择操作员"));
    Box_LoginUser->setMinimumHeight(30);
    grid->addWidget(Box_LoginUser, 2, 1);

    // A child of the dialog and not of the grid panel, hidden until the operator box shows it as
    // its popup; the picker inside is filled only when the popup is about to open.
    PL_TwoQuery = new QWidget(this);
    PL_TwoQuery->setObjectName(QStringLiteral("PL_TwoQuery"));
    PL_TwoQuery->resize(400, 260);
    PL_TwoQuery->hide();
    auto *pickerLayout = new QVBoxLayout(PL_TwoQuery);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    Frm_AA_TwoQuery1 = new TFrm_AA_TwoQuery(PL_TwoQuery);
    Frm_AA_TwoQuery1->setObjectName(QStringLiteral("Frm_AA_TwoQuery1"));
    pickerLayout->addWidget(Frm_AA_TwoQuery1);
    Box_LoginUser->setPopupControl(PL_TwoQuery);
    connect(Box_LoginUser, &TDropDownBox::initPopup, this, &TFrm_Clt_LoginUser::PrepareOperatorPicker);

    Label2 = new QLabel(QStringLiteral("密   码："), GridPanel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(Label2, 3, 0);
    MaskEdit1 = new QLineEdit(GridPanel1);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setEchoMode(QLineEdit::Password);
    MaskEdit1->setPlaceholderText(QStringLiteral("请输入密码"));
    MaskEdit1->setMinimumHeight(30);
    grid->addWidget(MaskEdit1, 3, 1);

    CheckBox1 = new QCheckBox(QStringLiteral("记住密码"), GridPanel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(CheckBox1, 4, 1);

    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("登陆(&O)"), GridPanel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), GridPanel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setMinimumHeight(32);
        buttons->addWidget(b);
    }
    // Return anywhere but on the cancel button logs in.
    BitBtn1->setDefault(true);
    grid->addLayout(buttons, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);

    LB_OfficialURL = new QLabel(GridPanel1);
    LB_OfficialURL->setObjectName(QStringLiteral("LB_OfficialURL"));
    LB_OfficialURL->setToolTip(QStringLiteral("点击打开官方网站"));
    LB_OfficialURL->setStyleSheet(QStringLiteral("color: #2962a5; text-decoration: underline;"));
    LB_OfficialURL->setCursor(Qt::PointingHandCursor);
    LB_OfficialURL->setAlignment(Qt::AlignCenter);
    grid->addWidget(LB_OfficialURL, 7, 0, 1, 2);

    LB_Notice = new QLabel(GridPanel1);
    LB_Notice->setObjectName(QStringLiteral("LB_Notice"));
    LB_Notice->setStyleSheet(QStringLiteral("color: #808080;"));
    LB_Notice->setWordWrap(true);
    LB_Notice->setAlignment(Qt::AlignCenter);
    LB_Notice->setCursor(Qt::PointingHandCursor);
    grid->addWidget(LB_Notice, 8, 0, 1, 2);

    // These are plain labels without a click signal; eventFilter turns their mouse releases into
    // clicks.
    for (QLabel *l : {LB_Ver, LB_OfficialURL, LB_Notice})
        l->installEventFilter(this);
    Box_LoginUser->installEventFilter(this);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Clt_LoginUser::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_Clt_LoginUser::BitBtn2Click);
    MaskEdit1->installEventFilter(this);
    // Another operator voids the remembered password.
    connect(Box_LoginUser, &QLineEdit::textChanged, this, [this](const QString &name) {
        if (name != RememberedName)
            DropRememberedMask();
    });
}

QString TFrm_Clt_LoginUser::OperatorText() const
{
    return Box_LoginUser->text();
}

// Runs each time the box prepares its popup. The filter loginflag=1 is the one
// CheckLoginCredentials applies, so the list does not offer operators whom the login would refuse
// for that flag.
void TFrm_Clt_LoginUser::PrepareOperatorPicker()
{
    // The picker adds its own "useflag=0" and hides its add button for this list.
    PrepareTwoQuery(Frm_AA_TwoQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_TwoQuery,
                    Box_LoginUser, nullptr, nullptr, nullptr, nullptr, QStringLiteral("aa_staff"),
                    QStringLiteral("staffid"),
                    QStringLiteral("staffid,tablecode,name,namecode,department_name"),
                    QStringLiteral("staffid"), QStringLiteral("loginflag=1"));
}

// The mode is looked at here and not in the constructor, because RunLoginDialog sets it only after
// the dialog is built.
void TFrm_Clt_LoginUser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once in its life; the loading must start with the first show
    // only.
    if (m_started)
        return;
    m_started = true;
    LB_Ver->setText(LoginVersionText());
    // A lock is lifted by the same operator, so the name is fixed and only the password is asked.
    // Returning before StartLoginLoad also means no remembered login is filled in: the password
    // has to be typed.
    if (LoginMode == LoginMode::Lock) {
        setWindowTitle(QStringLiteral("离开锁定"));
        LB_Title->setText(windowTitle());
        Box_LoginUser->setText(CurOperatorName);
        Box_LoginUser->setEnabled(false);
        CheckBox1->setEnabled(false);
        MaskEdit1->setFocus();
        return;
    }
    StartLoginLoad();
}

void TFrm_Clt_LoginUser::StartLoginLoad()
{
    // Copied on the window thread, so the worker does not read the dialog's member.
    const int mode = LoginMode;
    // The body touches the dialog only inside steps, which are dropped once it is gone.
    RunWorker(this, [this, mode] {
        // The upgrade comes before the first read of the remembered login, so that the read meets
        // the upgraded tables. Changing the operator skips it, as the program start has already
        // run it.
        if (mode == LoginMode::Startup) {
            SchemaUpgradeResult upgrade = SchemaUpgradeResult::Current;
            WorkBehindWait(UpgradeWaitText, [&upgrade] { upgrade = UpgradeDatabaseSchema(); });
            // The login goes on, but the operator must know the database is not up to date.
            if (upgrade == SchemaUpgradeResult::Failed)
                SyncStep([this] { ShowInfoBox(UpgradeFailedText, this); });
        }
        WorkBehindWait(WaitTextLoading, [this] {
            const RememberedLogin remembered = LoadRememberedLogin();
            SyncStep([&] { FillRememberedLogin(remembered); });
        });
        // With a remembered login the start is Return alone.
        SyncStep([this] {
            if (RememberedName.isEmpty())
                Box_LoginUser->setFocus();
            else
                BitBtn1->setFocus();
        });
    });
}

void TFrm_Clt_LoginUser::FillRememberedLogin(const RememberedLogin &remembered)
{
    // Both values are kept for later: the name to notice a change of operator, the password
    // because StartLogin uses it in place of the mask.
    RememberedName = remembered.name;
    RememberedPassword = remembered.password;
    if (RememberedName.isEmpty())
        return;
    Box_LoginUser->setText(RememberedName);
    // The box shows a fixed mask, never the remembered secret.
    MaskEdit1->setText(RememberedMask);
    // From here on StartLogin ignores the text of the password box and uses RememberedPassword.
    m_maskShown = true;
    CheckBox1->setChecked(true);
}

// Ends the use of the remembered secret. Does nothing when no mask is shown, so a password typed
// by hand survives a change of the operator's name.
void TFrm_Clt_LoginUser::DropRememberedMask()
{
    if (!m_maskShown)
        return;
    m_maskShown = false;
    MaskEdit1->clear();
}

void TFrm_Clt_LoginUser::BitBtn1Click()
{
    if (OperatorText().isEmpty()) {
        ShowInfoBox(OperatorEmptyText, this);
        FocusAfterRefusal();
        return;
    }
    StartLogin();
}

// Reads all input on the window thread and hands copies to the worker, which therefore needs no
// control until its steps.
void TFrm_Clt_LoginUser::StartLogin()
{
    const int mode = LoginMode;
    const QString name = OperatorText();
    // From the mask the remembered secret logs in: a token, or a plain password kept from
    // before tokens (rewritten as a token by this login).
    const bool fromMask = m_maskShown;
    const bool token = fromMask && IsRememberToken(RememberedPassword);
    // Three cases: typed text goes in as the password; a remembered token leaves the password
    // empty and travels in rememberedToken; a remembered plain password goes in as if it had been
    // typed.
    const QString password = fromMask ? (token ? QString() : RememberedPassword) : MaskEdit1->text();
    const QString rememberedToken = token ? RememberedPassword : QString();
    const bool remember = CheckBox1->isChecked();
    // At once, so a second Return cannot start a second login.
    ShowWaitStep(this, true, LoginWaitText);
    RunWorker(this, [this, mode, name, password, rememberedToken, remember] {
        // Starts as a refusal: should the protected work break off before PerformLogin answers,
        // the login counts as failed.
        QString message = LoginFailedText;
        LoginState state;
        ProtectedWork([&] {
            message = PerformLogin(mode, name, password, remember, &state, rememberedToken);
        });
        // Taken down on both outcomes, before any message is shown or the focus is set.
        SyncStep([this] { ShowWaitStep(this, false, QString()); });
        if (!message.isEmpty()) {
            ShowResultText(message);
            SyncStep([this] { FocusAfterRefusal(); });
            return;
        }
        // The whole new state in one step, so nothing ever sees half of it.
        SyncStep([&] {
            ApplyLoginState(state);
            // finish and not accept(): accept() goes through done(), which this class turns into
            // the cancel question.
            finish(QDialog::Accepted);
        });
    });
}

// Puts the operator where the correction is needed: at the name when it is empty, otherwise at the
// password, selected whole so that the next key replaces it.
void TFrm_Clt_LoginUser::FocusAfterRefusal()
{
    if (OperatorText().isEmpty()) {
        Box_LoginUser->setFocus();
        return;
    }
    MaskEdit1->setFocus();
    MaskEdit1->selectAll();
}

void TFrm_Clt_LoginUser::BitBtn2Click()
{
    // Cancelling a change of operator only closes the dialog; in the other modes it means leaving
    // the program, and the question says so.
    const QString text = LoginMode == LoginMode::ChangeOperator
                             ? QStringLiteral("是否确定取消更换操作员？")
                             : QStringLiteral("是否确定退出系统？");
    if (!Prompts::question(this, text))
        return;
    const int mode = LoginMode;
    // Leaving the program drops typed work: asked here, over the locked windows, so that 否
    // keeps the operator at the password.
    if (mode == LoginMode::Lock && unsavedWorkCheck() && unsavedWorkCheck()() && !AskDiscardUnsaved(this))
        return;
    // Both questions are answered by now. The dialog ends before the exit action runs, so the
    // action does not start under a dialog that is still open.
    finish(QDialog::Rejected);
    if (mode == LoginMode::Lock && lockExitAction())
        lockExitAction()();
}

// The one way the dialog really ends. It calls QDialog::done by its full name to get past the
// override below, and resets LoginDialogUnowned, so that flag holds for a single dialog and the
// next one is owned by the main window again.
void TFrm_Clt_LoginUser::finish(int result)
{
    LoginDialogUnowned = false;
    QDialog::done(result);
}

// QDialog's accept() and reject() both arrive here, whatever their result, so only finish can end
// the dialog. While the dialog is disabled the request is dropped without a question.
void TFrm_Clt_LoginUser::done(int result)
{
    // Esc and the window manager's close go through the cancel question.
    Q_UNUSED(result);
    if (isEnabled())
        BitBtn2Click();
}

void TFrm_Clt_LoginUser::closeEvent(QCloseEvent *event)
{
    // The close itself is refused each time; if the operator confirms the question, finish takes
    // the window away.
    event->ignore();
    if (isEnabled())
        BitBtn2Click();
}

bool TFrm_Clt_LoginUser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Clickable labels take their own presses instead of dragging the window.
        if (watched == LB_Ver || watched == LB_OfficialURL || watched == LB_Notice)
            return true;
    }
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == LB_Ver) {
            ShowInfoBox(LB_Ver->text(), this);
            return true;
        }
        if (watched == LB_OfficialURL) {
            TellLaunchFailure(OpenWebSite(), this);
            return true;
        }
        if (watched == LB_Notice) {
            ShowInfoBox(NoticeLongText, this);
            return true;
        }
    }
    if (watched == MaskEdit1 && m_maskShown && event->type() == QEvent::KeyPress) {
        // Typing over the mask starts a new password instead of editing the mask.
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys that change no text keep the mask: an arrow key has no text, and Return or Ctrl+C
        // carries a control character, which is not printable. Return can thus log in from the
        // mask. A dropped mask leaves the box empty, and the key then goes on into it.
        const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint();
        if (typed || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            DropRememberedMask();
    }
    if (watched == Box_LoginUser && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Down opens the list; Enter moves on to the password.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            Box_LoginUser->showPopup();
            return true;
        }
        // Taken here, so the key does not reach the default button and log in before a password is
        // entered.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            MaskEdit1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Lets the window system move the borderless window where it can. Otherwise the distance from the
// window's corner to the pointer is kept: pressed at (700, 300) with the window at (620, 281), it
// is (80, 19).
void TFrm_Clt_LoginUser::DragLoginWindow(QMouseEvent *event)
{
    if (QWindow *w = windowHandle(); w && w->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TFrm_Clt_LoginUser::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        DragLoginWindow(event);
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void TFrm_Clt_LoginUser::mouseMoveEvent(QMouseEvent *event)
{
    // Used only when the system move was refused. With the offset (80, 19), a pointer at (710,
    // 310) puts the window at (630, 291). The button is checked too, so a release that never
    // arrived does not leave the window stuck to the pointer.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void TFrm_Clt_LoginUser::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

// Blocks until the dialog has ended. Answers true only after a login that applied its state; the
// result of exec() is not needed, since LoginSucceeded already tells.
bool RunLoginDialog(int mode)
{
    QWidget *owner = LoginDialogUnowned ? nullptr : Frm_Main;
    TFrm_Clt_LoginUser dialog(owner);
    // Has to come before exec(), whose first show event picks the lock or the loading path by it.
    dialog.LoginMode = mode;
    dialog.exec();
    return LoginSucceeded;
}
