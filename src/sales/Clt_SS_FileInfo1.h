// "文件开单": the sales editor's dialog that turns image and document files into lines of the
// order being edited. The operator picks the product (and a material, a unit conversion and the
// separator), chooses files or a folder, and 保存 appends one priced line per recognised file.
// The rules live in FileLines; this window shows, collects and runs the two workers.
#pragma once

#include "shared/PriceRule.h"
#include "shared/UnsavedWork.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QStringList>

class GridView;
class MemTable;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TActivityIndicator;
class TDropDownBox;
class TFrm_AA_OneQuery;
class TFrm_AA_TwoQuery;
struct FileRecognition;

class TFrm_Clt_SS_FileInfo1 : public QDialog, public UnsavedWorkHolder
{
    Q_OBJECT
public:
    explicit TFrm_Clt_SS_FileInfo1(QWidget *owner = nullptr);
    ~TFrm_Clt_SS_FileInfo1() override;

    // Set by the opener.
    int CompanyId = 0;
    GridView *HostGrid = nullptr;       // its painting is held while a worker runs
    MemTable *HostTable = nullptr;      // receives the lines
    PriceCustomer Party;                // the editor's party: its price rule and discount

    // Own state.
    bool FolderMode = false;
    QString FolderPath;
    QStringList SelectedFiles;          // the files chosen last, in the dialog's order
    int SortColumn = 0;
    bool SortAsText = false;
    bool SortToggle = false;

    // ---- controls ----
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    TDropDownBox *Box_Goods = nullptr;
    TDropDownBox *Box_Texture = nullptr;
    QComboBox *Box_Unit = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    TActivityIndicator *AID_Tree = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn3 = nullptr;
    QMenu *AutoResfreshPop1 = nullptr;
    QAction *N2 = nullptr, *N3 = nullptr;
    QWidget *PL_OneQuery = nullptr, *PL_TwoQuery = nullptr;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1 = nullptr;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery1 = nullptr;
    // The state images: 0 failure, 1 success (20 by 20).
    QList<QIcon> ImgBillState1;

    // ---- commands ----
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BitBtn1Click();
    void N2Click();
    void N3Click();
    void ListView1ColumnClick(int column);

    // The recognition run over SelectedFiles or FolderPath, on a worker.
    void StartFileRecognition();
    // The appending of the success rows, on a worker; the dialog closes after it.
    void StartLinesAppend();

    // ---- steps on the window thread ----
    void ShowWait(bool show, const QString &text);
    void ShowRecognitionProgress(bool start, int fileCount);
    void AddResultRow(const FileRecognition &recognition);
    void StepProgress();

    // Every row's caption and five texts, in the list's order.
    QList<QStringList> RowTexts() const;
    // True while a worker holds the dialog.
    bool isBusy() const { return m_waits > 0; }

    // Unsaved work: recognised files that 保存 would make lines of and has not yet.
    bool HoldsUnsavedWork() const override;
    // 退出, Esc and the close box: unsaved work asks DiscardUnsavedText first; the default
    // answer keeps the dialog.
    void reject() override;

    // Modal until closed; the dialog's workers have ended when it returns.
    int exec() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildControls();
    void InstallPickers();
    void SortList();
    QStringList ItemTexts(const QTreeWidgetItem *item) const;
    PriceCustomer LineCustomer() const;

    int m_waits = 0;
    bool m_linesTaken = false;   // 保存 has appended the lines
};
