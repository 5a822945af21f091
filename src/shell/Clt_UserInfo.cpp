#include "shell/Clt_UserInfo.h"

#include "platform/EnterChain.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/Startup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

QString CompanyNameRefusal(const QString &name)
{
    if (name.isEmpty())
        return CompanyNameEmptyText;
    if (name.contains(FactoryBrandWord))
        return CompanyNameFactoryText;
    return {};
}

TFrm_Clt_UserInfo::TFrm_Clt_UserInfo(QWidget *owner)
    // Until it was closed once the dialog has no owner: at start-up there is no main window.
    : QDialog(CompanyDialogUnowned ? nullptr : owner ? owner : Frm_Main)
{
    setObjectName(QStringLiteral("Frm_Clt_UserInfo"));
    setWindowTitle(QStringLiteral("公司信息"));
    OpenOnCaret(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                   | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto edit = [this](const char *name, int length) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(length);
        e->installEventFilter(this);
        return e;
    };
    Edit3 = edit("Edit3", 200);
    Edit1 = edit("Edit1", 50);
    Edit2 = edit("Edit2", 100);
    Edit4 = edit("Edit4", 50);
    Edit5 = edit("Edit5", 10);
    Edit6 = edit("Edit6", 100);
    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAcceptRichText(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
    BitBtn2 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    auto label = [](const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    grid->addWidget(label("公司名称："), 0, 0);
    grid->addWidget(Edit3, 0, 1, 1, 3);
    grid->addWidget(label("联系人："), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(label("联系电话："), 1, 2);
    grid->addWidget(Edit2, 1, 3);
    grid->addWidget(label("传真："), 2, 0);
    grid->addWidget(Edit4, 2, 1);
    grid->addWidget(label("邮编："), 2, 2);
    grid->addWidget(Edit5, 2, 3);
    grid->addWidget(label("地址："), 3, 0);
    grid->addWidget(Edit6, 3, 1, 1, 3);
    auto *memoLabel = label("公司简介：");
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(memoLabel, 4, 0);
    grid->addWidget(Memo1, 4, 1, 6, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    grid->addLayout(buttons, 10, 0, 1, 4);

    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_Clt_UserInfo::StartCompanyInfoSave);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(520, 400);
}

void TFrm_Clt_UserInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    StartCompanyInfoLoad();
}

void TFrm_Clt_UserInfo::done(int result)
{
    CompanyDialogUnowned = false;
    ShowWait(false, QString(), 0);
    QDialog::done(result);
}

bool TFrm_Clt_UserInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (FollowEnterChain(watched, event, {Edit3, Edit1, Edit2, Edit4, Edit5, Edit6, Memo1}))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFrm_Clt_UserInfo::ShowWait(bool show, const QString &text, int mode)
{
    if (show == m_waitShown)
        return;
    m_waitShown = show;
    ShowWaitStep(this, show, text);
    // Loaded, or a save refused: the operator goes on after the company name.
    if (!show && mode == 1)
        FocusOpeningBox(Edit3);
}

void TFrm_Clt_UserInfo::StartCompanyInfoLoad()
{
    RunWorker(this, [this] {
        MemTable rows;
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text, 1); },
                       WaitTextLoading, [&] {
                           if (LoadCompanyInfo(rows))
                               SyncStep([&] {
                                   FDM_Edit1.assign(std::move(rows));
                                   FillCompanyInfoFields();
                               });
                       });
    });
}

bool TFrm_Clt_UserInfo::LoadCompanyInfo(MemTable &rows)
{
    return LoadPagedData(&rows, PagedMode::AllRows, QStringLiteral("xt_userinfo"), QStringLiteral("*"),
                         QStringLiteral("userinfoid asc"), false, QString(), 1, QString())
        .ok;
}

void TFrm_Clt_UserInfo::FillCompanyInfoFields()
{
    const bool any = FDM_Edit1.isActive() && !FDM_Edit1.isEmpty();
    if (any)
        FDM_Edit1.first();
    auto text = [&](const char *field) { return any ? FDM_Edit1.asString(QLatin1String(field)) : QString(); };
    Edit3->setText(text("username"));
    Edit1->setText(text("linkman"));
    Edit2->setText(text("phone"));
    Edit4->setText(text("fax"));
    Edit5->setText(text("zip"));
    Edit6->setText(text("adr"));
    Memo1->setPlainText(text("remark"));
}

void TFrm_Clt_UserInfo::StartCompanyInfoSave()
{
    const QString refusal = CompanyNameRefusal(Edit3->text());
    if (!refusal.isEmpty()) {
        ShowInfoBox(refusal, this);
        Edit3->setFocus();
        return;
    }
    RunCompanyInfoSave({Edit3->text(), Edit1->text(), Edit2->text(), Edit4->text(), Edit5->text(),
                        Edit6->text(), Memo1->toPlainText()});
}

void TFrm_Clt_UserInfo::RunCompanyInfoSave(const QStringList &texts)
{
    RunWorker(this, [this, texts] {
        QString message = SaveFailedText;
        SyncStep([&] { ShowWait(true, WaitTextSaving); });
        ProtectedWork([&] { message = SaveCompanyInfo(texts); });
        SyncStep([&] {
            if (!message.isEmpty() && message != QStringLiteral("no")) {
                ShowWait(false, QString(), 1);
                ShowInfoBox(message, this);
                return;
            }
            ShowWait(false, QString(), 0);
            if (FromMenu)
                ShowInfoBox(SavedOkText, this);
            Saved = true;
            accept();
        });
    });
}

QString TFrm_Clt_UserInfo::SaveCompanyInfo(const QStringList &texts)
{
    static const QStringList columns = {
        QStringLiteral("username"), QStringLiteral("linkman"), QStringLiteral("phone"),
        QStringLiteral("fax"),      QStringLiteral("zip"),     QStringLiteral("adr"),
        QStringLiteral("remark")};
    QStringList values;
    for (const QString &t : texts)
        values << SqlQuoted(t);
    // The table is read on the worker while the dialog is disabled: nothing changes it.
    if (!FDM_Edit1.isActive() || FDM_Edit1.isEmpty())
        return InsertRecord(0, nullptr, QStringLiteral("xt_userinfo"), columns.join(QLatin1Char(',')),
                            values.join(QLatin1Char(',')), QString(), QStringLiteral("公司名称"),
                            QStringLiteral("userinfoid"), 0, 0, QString(), QString());
    QStringList set;
    for (int i = 0; i < columns.size(); ++i)
        set << columns.at(i) + QLatin1Char('=') + values.at(i);
    const QString key = QString::number(FDM_Edit1.valueAt(0, QStringLiteral("userinfoid")).toLongLong());
    const QString row = QStringLiteral("userinfoid=") + key;
    return UpdateRecord(0, nullptr, QStringLiteral("xt_userinfo"), set.join(QLatin1Char(',')), row,
                        QStringLiteral("userinfoid<0"), row, QString(), QString(), QString());
}
