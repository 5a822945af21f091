// The system settings window: the program-wide settings and the document numbering rules,
// edited in two grids and saved together in one save request.
#pragma once

#include "platform/grid/MemTable.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class GridView;
class QPushButton;
class QTabWidget;
class TActivityIndicator;

inline const QStringList CodeTypeChoices = {
    QStringLiteral("年"),     QStringLiteral("年月"),   QStringLiteral("月年"),
    QStringLiteral("年月日"), QStringLiteral("月日年"), QStringLiteral("自定义")};
inline const QString CustomCodeType = QStringLiteral("自定义");
inline const QStringList SeparatorChoices = {QString(), QStringLiteral("-"), QStringLiteral(".")};
inline const QStringList StartNoChoices = {
    QStringLiteral("01"),     QStringLiteral("001"),     QStringLiteral("0001"),
    QStringLiteral("00001"),  QStringLiteral("000001"),  QStringLiteral("0000001"),
    QStringLiteral("00000001")};
inline const QString DefaultStartNo = QStringLiteral("0001");
inline const QString SettingsLogText = QStringLiteral("【修改】系统设置、编号设置");

// The check of a numbering rule being posted: an unknown "codetype" becomes "自定义", an
// unknown "startno" "0001", and "example" is set to the code the rule gives on `today`
// with its start number.
void CheckNumberingRule(MemTable &rule, const QDate &today);

class TFrm_Clt_SysCfg : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool Saved MEMBER Saved)
public:
    explicit TFrm_Clt_SysCfg(QWidget *owner = nullptr);
    ~TFrm_Clt_SysCfg() override;

    MemTable FDM_Master1;   // settings ("xt_accountset", typeflag 0)
    MemTable FDM_Master2;   // numbering rules ("xt_billconfig")
    QTabWidget *PageControl1;
    GridView *cxGDBTV_M1;
    GridView *cxGDBTV_M2;
    TActivityIndicator *AID_Tree;
    QPushButton *BitBtn4;   // 保存(&S)
    QPushButton *BitBtn1;   // 退出(&C)
    bool Saved = false;

    // Workers: each fills a table of its own.
    static bool LoadSettingsRows(MemTable &rows);
    static bool LoadNumberingRules(MemTable &rows);
    void StartSettingsSave();
    void RunSettingsSave();
    // Empty text on success, otherwise the message to show.
    QString SaveSystemSettings();

    void ShowWait(bool show, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void StartLoads();
    void AfterSettingsSave(const QString &message);
    bool m_shown = false;
};
