// The style editor "打印资料": a new style from the kind's sample or an imported template, or
// the name, titles, description and default mark of a stored one. The save itself is
// SavePrintStyle; the saved row goes back into the manager's list.
#pragma once

#include "platform/grid/MemTable.h"

#include <QDialog>

class GridView;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrm_PR_PrintCfgEdit1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_PR_PrintCfgEdit1(QWidget *owner = nullptr);

    QFrame *Panel1;
    QLabel *Label4;        // "样式类型：" (grey)
    QComboBox *ComboBox1;  // the eight kinds, always disabled
    QLabel *Label3;        // "样式名称："
    QLineEdit *Edit1;
    QLabel *Label5;        // "自定义抬头："
    QLineEdit *Edit2;
    QLabel *Label2;        // "说明："
    QLineEdit *Edit4;
    QLabel *Label1;        // "打印文件名称：" (grey)
    QLineEdit *Edit3;      // read-only
    QCheckBox *CheckBox1;  // "默认样式"
    QPushButton *BitBtn2;  // "保存(&S)"
    QPushButton *BitBtn3;  // "取消(&C)"

    MemTable FDM_Edit1{QStringLiteral("FDM_Edit1")};
    MemTable FDM_MaxNo{QStringLiteral("FDM_MaxNo")};

    // Set by the opener.
    int OpenMode = 0;              // 0 new style, 1 the list's focused style
    int StyleKind = 0;
    QString TemplateSourcePath;    // an imported template; empty: the kind's sample
    GridView *ListView = nullptr;  // its table receives the saved row

    // Settled by the editor.
    int StyleKey = 0;
    int StyleNumber = 0;
    QString NewFileName;
    QString CopySource;

    void BitBtn2Click();
    void BitBtn3Click();
    // Step: the name box focused as the editor opens on it (FocusOpeningBox), the caret after
    // its last character.
    void FocusNameBox();

    // Esc, the close box and "取消(&C)": closes without saving, once no worker runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void StartLoad();
    void FillEditor(int openMode);
    void StartSave();
    void CopySavedToList();

    bool m_shown = false;
};
