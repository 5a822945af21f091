// "产品资料": one product added or edited, with its customer and supplier price lists. The
// opener hands its grid (HostView) and the table behind it; after each save the saved row is
// copied there, so the opener reloads nothing. What is saved and how is GoodsSave.h.
#pragma once

#include "partners/GoodsSave.h"
#include "platform/grid/MemTable.h"
#include "shared/UnsavedWork.h"

#include <QDialog>
#include <optional>

class GridView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TActivityIndicator;
class TDropDownBox;
class TFrm_AA_OneQuery;
class TFrm_AA_TwoQuery;
struct EditorRequest;

inline const QString GoodsAddRight = QStringLiteral("0100603");
inline const QString GoodsChangeRight = QStringLiteral("0100604");
// The label set that relabels the editor: the product list's columns.
inline const QString GoodsListGridName = QStringLiteral("产品目录主项");

class TFrm_AA_GoodsEdit1 : public QDialog, public UnsavedWorkHolder
{
    Q_OBJECT
public:
    explicit TFrm_AA_GoodsEdit1(QWidget *owner = nullptr);
    ~TFrm_AA_GoodsEdit1() override;

    // Set by the opener before showing.
    int OpenMode = 0;                // 0 add, 1 edit the host's current row
    GridView *HostView = nullptr;
    MemTable *HostTable = nullptr;   // the table behind HostView, receives the saved row
    int PresetTypeId = 0;
    QString PresetTypeName;
    // Own state.
    int SaveMode = 0;                // SaveActionKind
    int GoodsId = 0;
    int Saved = 0;                   // 1 once any save succeeded

    // The opener's grid and table; the table defaults to the grid's.
    void SetHost(GridView *view, MemTable *table = nullptr);
    void ApplyRequest(const EditorRequest &request);

    MemTable FDM_Edit1{QStringLiteral("FDM_Edit1")};
    MemTable FDM_Detail1{QStringLiteral("FDM_Detail1")};   // customer prices
    MemTable FDM_Detail2{QStringLiteral("FDM_Detail2")};   // supplier prices
    MemTable FDM_Treeview{QStringLiteral("FDM_Treeview")};

    QWidget *GridPanel1;
    QLineEdit *Edit1;          // 产品名称
    QLineEdit *Edit2;          // 助记码
    QLineEdit *Edit3;          // 产品编号
    TDropDownBox *Box_Unit;
    QTabWidget *PageControl1;
    QWidget *GridPanel2;       // "基本信息"
    TDropDownBox *Box_Goodstype;
    QLineEdit *Edit4;          // 规格型号
    TDropDownBox *Box_Texture, *Box_Craftwork, *Box_Bind, *Box_Parea, *Box_Brand, *Box_Color;
    QLineEdit *Edit10, *Edit8, *Edit9, *Edit11, *Edit12, *Edit13;   // 单价1 to 单价6
    QLineEdit *Edit14;         // 成本价
    QLineEdit *Edit16, *Edit17, *Edit18, *Edit19, *Edit20, *Edit21; // 自定义1 to 自定义6
    QPlainTextEdit *Memo1;     // 备注
    QCheckBox *CheckBox2;      // 外协标志
    QCheckBox *CheckBox1;      // 停用标志
    QLabel *LB_UpdateLog;
    GridView *cxGDBTV_D1;      // "客户价格"
    GridView *cxGDBTV_D2;      // "外协价格"
    QPushButton *SpBtAdd1, *SpBtDelete1, *SpBtAdd2, *SpBtDelete2;
    QPushButton *BitBtn1;      // 保存新增(&S)
    QPushButton *BitBtn2;      // 保存退出(&A)
    QPushButton *BitBtn3;      // 取消退出(&C)
    TActivityIndicator *AID_Tree, *AID_Detail1, *AID_Detail2, *AID_Label;

    // The drop-downs: the category tree, the unit and company pickers, the dictionary picker.
    QWidget *PL_TreeView;
    QTreeWidget *TreeView1;
    QToolButton *SpBtTreeClear;   // "清空数据"
    QToolButton *SpBtTreeClose;   // "退出"
    QWidget *PL_TwoQuery;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery1;   // units
    QWidget *PL_CompanyQuery;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery2;   // companies of the price rows
    QWidget *PL_OneQuery;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1;

    // The price boxes in level order, then the cost price.
    QList<QLineEdit *> PriceEdits() const;
    // What the boxes hold, for the save.
    GoodsEntry CollectEntry() const;

    // Loads (each on a worker of its own).
    void LoadGoodsTypeTree();
    void RunRecordLoad();
    void LoadCustomerPriceList();
    void LoadSupplierPriceList();
    void LoadEditorLabels();
    // 0 empties the boxes (with the category preset), 1 fills them from FDM_Edit1.
    void FillGoodsEditor(int mode);

    void StartGoodsSave();
    void NormalizePriceEdit(QLineEdit *edit);
    // False, after the refusal, when a price box holds no number.
    bool CheckPriceEdits();
    // Step: the saved row (FDM_Edit1) into the host table.
    void CopySavedGoodsToGrid();
    void ShowWait(bool show, const QString &text);
    void ShowSaveError(const QString &text);
    // The name box focused as the editor opens on it (FocusOpeningBox), the caret after its
    // text: a loaded or new record, a refused save.
    void FocusNameBox();

    // Handlers.
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void AddPriceRow(int which);      // 0 customers, 1 suppliers
    void DeletePriceRow(int which);
    void PickTreeNode(QTreeWidgetItem *item);
    void SpBtTreeClearClick();
    void SpBtTreeCloseClick();

    // Typed work that is not saved: a box differs from what the editor was filled with (by
    // its load or for the next new product; prices by their number), or a price list was
    // changed. Never while a load or save runs.
    bool HoldsUnsavedWork() const override;
    // Esc, the close box and 取消退出: closes without saving, once no save runs; typed work
    // asks DiscardUnsavedText first, and the default answer keeps the window.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildPriceGrid(GridView *view, MemTable *table, const QString &companyCaption);
    void RunGoodsSave(const SaveRequest &request, int saveMode);
    // One price list of the product into its table, on the calling worker.
    void LoadPriceList(int which, int goodsId);
    void FocusFirstEnabledButton();
    void CommitPriceCell(QWidget *focusTarget);
    void FillPinyin();
    MemTable &PriceTable(int which) { return which == 0 ? FDM_Detail1 : FDM_Detail2; }
    GridView *PriceGrid(int which) const { return which == 0 ? cxGDBTV_D1 : cxGDBTV_D2; }

    QList<QWidget *> m_chain;
    QList<TDropDownBox *> m_boxes;
    // What the boxes hold, the prices by their number, to tell typed work by.
    GoodsEntry ComparableEntry() const;

    bool m_shown = false;
    bool m_saving = false;
    std::optional<GoodsEntry> m_filledEntry;   // the boxes as the editor filled them
};

// Runs the editor modally on the request and frees it (the two-column picker's add button).
void OpenGoodsEditor(const EditorRequest &request);
