/*
 * Shows the operation log of one bill in a grid and exports it on request. The first showing
 * starts the load, which reads BillId and LogFlag, so both must be set before that. A worker fills
 * a table of its own, which is then moved into FDM_Master1, the table the grid displays.
 */
#include "shell/Clt_OpLog.h"

#include "platform/grid/GridView.h"
#include "shared/GridExport.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/ChildWindow.h"
#include "shell/LogLists.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_Clt_OpLog::TFrm_Clt_OpLog(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("Frm_Clt_OpLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);
    setMinimumSize(MinFormWidth, MinFormHeight);
    SizeFormToWorkArea(this);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter in the dialog from pressing export or close by default.
        b->setAutoDefault(false);
        b->setMinimumSize(75, 28);
        return b;
    };
    SpBtExport = button("SpBtExport", QStringLiteral("导出"));
    SpBtClose = button("SpBtClose", QStringLiteral("退出"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(SpBtExport);
    bar->addWidget(SpBtClose);
    bar->addStretch(1);

    cxGDBTV_M = new GridView(this);
    cxGDBTV_M->setObjectName(QStringLiteral("cxGDBTV_M"));
    SetUpLogGrid(cxGDBTV_M, false);
    // The grid is tied to the member table once; later loads replace its content, not the table
    // itself.
    cxGDBTV_M->setTable(&FDM_Master1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(cxGDBTV_M, 1);
    ChainAfterGrid(cxGDBTV_M, LayoutButtons(bar));

    connect(SpBtExport, &QPushButton::clicked, this, &TFrm_Clt_OpLog::SpBtExportClick);
    connect(SpBtClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Members are destroyed before the QDialog base deletes its child widgets, so the grid would
// otherwise still point at a table that is gone.
TFrm_Clt_OpLog::~TFrm_Clt_OpLog()
{
    // The grid lets go of the table before the table goes.
    cxGDBTV_M->setTable(nullptr);
}

void TFrm_Clt_OpLog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loads once per dialog: a restore after minimising or a second showing keeps the rows already
    // there.
    if (!m_shown) {
        m_shown = true;
        StartBillOpLogLoad();
    }
}

void TFrm_Clt_OpLog::ShowWait(bool show, const QString &text)
{
    ShowListWaitStep(this, cxGDBTV_M, {}, show, text, ListWaitMode::Load);
}

// Takes over the rows without copying them; the caller's table must not be used afterwards.
void TFrm_Clt_OpLog::FillOpLogRows(MemTable &&rows)
{
    FDM_Master1.assign(std::move(rows));
    ClearGridSortOrder(cxGDBTV_M);
}

void TFrm_Clt_OpLog::StartBillOpLogLoad()
{
    // Copied before the worker starts, so the job keeps the values of this moment even if the
    // members change.
    const int billId = BillId, logFlag = LogFlag;
    RunWorker(this, [this, billId, logFlag] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); }, WaitTextLoading,
                       [&] {
                           // Filled apart from FDM_Master1, which the grid may be painting
                           // meanwhile. Only a load that reports ok is handed over through
                           // SyncStep; after a failed one the grid keeps its earlier content.
                           MemTable rows;
                           if (LoadBillOpLog(&rows, billId, logFlag).ok)
                               SyncStep([&] { FillOpLogRows(std::move(rows)); });
                       });
    });
}

void TFrm_Clt_OpLog::SpBtExportClick()
{
    ExportGridWithDialog(this, cxGDBTV_M);
}
