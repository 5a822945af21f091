// "导入数据": the wizard that imports the rows of one worksheet as new products, customers or
// suppliers. Page 1 chooses the workbook and sheet, page 2 matches each target field to a
// sheet column, page 3 runs the import on a worker and lists the result lines. What a row
// becomes is ImportData.h; the window only collects the choices and shows the lines.
#pragma once

#include "partners/ImportData.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

inline const QString ImportFileFilter = QStringLiteral("Excel文件(*.xls,*.xlsx) (*.xls *.xlsx)");

class TFrm_AA_InputData1 : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int ImportKind MEMBER ImportKind)
public:
    explicit TFrm_AA_InputData1(QWidget *owner = nullptr);

    int ImportKind = 0;   // 0 products, 1 customers, 2 suppliers; set by the opener

    QComboBox *Box_InputFlag;
    QLineEdit *Edit1;            // the workbook's path, read-only
    QToolButton *SpeedButton1;   // "选择文件"
    QComboBox *Box_Sheet;
    QLabel *Label5;              // "查看导入模板"
    QTableWidget *ValueListEditor1;
    QListWidget *ListView3;      // success lines
    QListWidget *ListView2;      // error lines
    QMenu *PopupMenu1;
    QAction *N1;                 // "导出成功信息(Txt)"
    QAction *N2;                 // "导出错误信息(Txt)"
    QProgressBar *ProgressBar1;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet3;
    QPushButton *BitBtn1;        // "上一步(&P)"
    QPushButton *BitBtn2;        // "下一步(&N)"
    QPushButton *BitBtn4;        // "退出(&C)"
    QLabel *LB_OfficialURL;

    // The sheet column chosen for each mapping row, -1 for none.
    ImportMapping CurrentMapping() const;
    // The mapping row's sheet column (-1 empties it).
    void SetMappingValue(int row, int column);

    void SpeedButton1Click();
    void Label5Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void N1Click();
    void N2Click();
    void LB_OfficialURLClick();

    // Steps of the run, on the window thread.
    void ShowWait(bool show, const QString &text);
    // 0 the bar from 0 to the rows, shown; 1 steps forward; 2 back to 0, hidden.
    void ShowImportProgress(int mode, int steps = 1);
    void PostImportResult(int failed, int row, const QString &message);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowPage(int page);
    // The file and sheet checks of the first page; false after telling the operator.
    bool CheckSource();
    // Lists the workbook's sheets on a worker behind the wait window, then focuses the sheet
    // box, or tells the operator why the file cannot be opened.
    void StartSheetList(const QString &path);
    // Reads the sheet's header on a worker behind the wait window, then builds the mapping
    // and shows its page, or tells the operator why the sheet cannot be read.
    void StartMappingRead();
    void BuildMapping(const QStringList &columns);
    void StartImport();

    QStringList m_columns;   // the header of the chosen sheet
    int m_progressRows = 0;
    bool m_shown = false;
};
