// The modal "操作日志" of one document: every log row of the document, oldest first, with
// export. ShowOperationLog sets BillId and LogFlag (as properties) before running it.
#pragma once

#include "platform/grid/MemTable.h"

#include <QDialog>

class GridView;
class QPushButton;

class TFrm_Clt_OpLog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int BillId MEMBER BillId)
    Q_PROPERTY(int LogFlag MEMBER LogFlag)
public:
    explicit TFrm_Clt_OpLog(QWidget *owner = nullptr);
    ~TFrm_Clt_OpLog() override;

    int BillId = 0;    // the document's key
    int LogFlag = 0;   // its kind: 0 sales, 1 outsourcing, 2 receipt or payment, 100 settings

    MemTable FDM_Master1{QStringLiteral("FDM_Master1")};

    GridView *cxGDBTV_M;
    QPushButton *SpBtExport;   // "导出"
    QPushButton *SpBtClose;    // "退出"

    // Loads the document's rows on a worker behind the wait window; returns at once.
    void StartBillOpLogLoad();
    // Steps on the window thread.
    void ShowWait(bool show, const QString &text);
    void FillOpLogRows(MemTable &&rows);

    void SpBtExportClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
