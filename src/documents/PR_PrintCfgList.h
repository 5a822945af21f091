// The print-style manager "打印配置": the styles of one print kind at a time, with design,
// preview, new, import, retitle, export, restore from the sample and delete of ticked styles.
#pragma once

#include "documents/BillPrint.h"
#include "organisation/MasterDataForms.h"
#include "platform/grid/MemTable.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class GridView;
class QPushButton;
class QTreeWidget;

// The rights of the print configuration: 0103103 new, 0103104 change, 0103105 delete,
// 0103106 export; refusals name "打印配置".
MasterRights PrintCfgRights();

class TFrm_PR_PrintCfgList : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_PR_PrintCfgList(QWidget *owner = nullptr);
    ~TFrm_PR_PrintCfgList() override;

    QTreeWidget *TreeView1;
    MemTable FDM_Master1{QStringLiteral("FDM_Master1")};
    GridView *cxGDBTV_M;
    QPushButton *BitBtn1;   // "编辑样式"
    QPushButton *BitBtn2;   // "新增样式"
    QPushButton *BitBtn8;   // "修改抬头"
    QPushButton *BitBtn10;  // "导入样式"
    QPushButton *BitBtn4;   // "导出样式"
    QPushButton *BitBtn9;   // "恢复默认样式"
    QPushButton *BitBtn7;   // "删除样式"
    QPushButton *BitBtn5;   // "预览样式"
    QPushButton *BitBtn3;   // "退出(&C)"

    int CurrentKind = 0;
    QString BaseCondition;
    QString CurrentCondition;

    // How the design and preview commands print (PrintBill; tests look at the call).
    using PrintCall = std::function<PrintOutcome(int design, int key, const QString &condition,
                                                 MemTable *callerData, int bump, int styleKey,
                                                 QWidget *parent)>;
    PrintCall PrintStyle = PrintBill;

    // Loads the styles of the current kind on a worker behind the wait window.
    void LoadStyles();
    void ShowWait(bool show, const QString &text, int mode);

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn8Click();
    void BitBtn10Click();
    void BitBtn4Click();
    void BitBtn9Click();
    void BitBtn7Click();
    void BitBtn5Click();
    void BitBtn3Click();
    void TreeView1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool HasCurrentStyle() const;
    // The design and preview commands: the checks, then the print call.
    void OpenTemplate(int design, const QString &noStyleText);
    // openMode 0 new (from source, or the sample when empty), 1 the current style.
    void OpenEditor(int openMode, const QString &source, const QString &presetName);

    MasterRights m_rights;
    QPointer<QWidget> m_focusAfterLoad;
    bool m_shown = false;
};
