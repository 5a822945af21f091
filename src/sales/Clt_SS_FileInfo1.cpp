/*
 * Reads sizes and quantities out of chosen files or a folder and appends the recognised ones as
 * lines to the host table. A first worker recognises each path and passes the result to the window
 * thread as a list row; saving copies the rows and choices for a second worker, which loads what
 * the lines need, has them appended and closes the dialog. The list is the store between the two:
 * the state kept on each row decides which rows are saved and whether closing asks first. exec
 * waits for the workers before it returns.
 */
#include "sales/Clt_SS_FileInfo1.h"

#include "organisation/AA_OneQuery.h"
#include "platform/ActivityIndicator.h"
#include "platform/DropDownBox.h"
#include "platform/Prompts.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "sales/FileLines.h"
#include "shared/AA_TwoQuery.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/ChildWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Held on column 0 of each row: 1 for recognised, 0 for not. AddResultRow writes it;
// HoldsUnsavedWork and StartLinesAppend read it, so they do not depend on the status wording
// shown.
constexpr int StateRole = Qt::UserRole + 1;

// The list's grid lines, drawn over each cell.
class GridLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(0xd0, 0xd0, 0xd0));
        // Bottom and right edges alone: the neighbouring cells supply the other two, so no line is
        // drawn double.
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // At least 22 pixels, which leaves the 20-pixel state icon room above the grid line; a
        // taller font keeps its own height.
        size.setHeight(std::max(size.height(), 22));
        return size;
    }
};

// A round mark of 20 by 20: a white cross on red for a failure, a white tick on green for a
// success.
QIcon StateIcon(bool success)
{
    QPixmap pixmap(20, 20);
    // A new pixmap holds undefined pixels, so the corners outside the circle must be cleared
    // first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(success ? QColor(0x2e, 0x9d, 0x3a) : QColor(0xd9, 0x30, 0x25));
    p.drawEllipse(QRectF(1, 1, 18, 18));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (success) {
        p.drawPolyline(QPolygonF({QPointF(5.5, 10.5), QPointF(8.7, 13.5), QPointF(14.5, 6.8)}));
    } else {
        p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
    }
    return QIcon(pixmap);
}

} // namespace

TFrm_Clt_SS_FileInfo1::TFrm_Clt_SS_FileInfo1(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Frm_Clt_SS_FileInfo1"));
    setWindowTitle(QStringLiteral("文件开单"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // exec still uses the dialog after it has closed, to wait for its workers, so closing must not
    // delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The position is the row state: 0 takes the failure mark, 1 the success mark, as AddResultRow
    // looks them up.
    ImgBillState1 = {StateIcon(false), StateIcon(true)};
    BuildControls();
    InstallPickers();
}

TFrm_Clt_SS_FileInfo1::~TFrm_Clt_SS_FileInfo1() = default;

void TFrm_Clt_SS_FileInfo1::BuildControls()
{
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto box = [this](const char *name) {
        auto *b = new TDropDownBox(this);
        b->setObjectName(QLatin1String(name));
        // The goods are saved by the key in tag(), so a typed name without a picked row would have
        // no key of its own.
        b->setTextEditable(false);
        b->setOpensOnDown(true);
        b->setPlaceholderText(QStringLiteral("下拉选择"));
        return b;
    };
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // QDialog turns autoDefault on for its buttons, and Enter in an edit box would then press
        // one. With it off, Enter reaches keyPressEvent, which decides.
        b->setAutoDefault(false);
        return b;
    };

    // The naming scheme the recognition reads.
    auto *help = new QVBoxLayout;
    for (const QString &text :
         {QStringLiteral("1、自动识别图片(支持JPG、PNG、BMP、TIF、PSD等)中的宽和高；"),
          QStringLiteral("2、自动识别文件名称中宽、高和数量。"),
          QStringLiteral("图片格式：产品名称+分隔符+数量，如：条幅-2"),
          QStringLiteral("文件格式：产品名称+分隔符+宽+分隔符+高+分隔符+数量，如：条幅-2.1-3.6-10")}) {
        auto *l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("color: #0000c0;"));
        help->addWidget(l);
    }

    Label1 = label("Label1", QStringLiteral("产品名称："));
    Label1->setStyleSheet(QStringLiteral("color: red;"));
    Label2 = label("Label2", QStringLiteral("材料类型："));
    Label3 = label("Label3", QStringLiteral("单位转换："));
    Label4 = label("Label4", QStringLiteral("分隔符："));
    Box_Goods = box("Box_Goods");
    Box_Texture = box("Box_Texture");
    Box_Unit = new QComboBox(this);
    Box_Unit->setObjectName(QStringLiteral("Box_Unit"));
    Edit1 = new QLineEdit(QStringLiteral("-"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Box_Goods);
    Label2->setBuddy(Box_Texture);
    Label3->setBuddy(Box_Unit);
    Label4->setBuddy(Edit1);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("选择文件"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral("选择文件夹"));
    AID_Tree = new TActivityIndicator(this);
    AID_Tree->setObjectName(QStringLiteral("AID_Tree"));
    AID_Tree->setActive(false);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setIconSize(QSize(20, 20));
    ListView1->setToolTip(QStringLiteral("单击右键操作"));
    ListView1->setItemDelegate(new GridLineDelegate(ListView1));
    ListView1->setAlternatingRowColors(true);
    QPalette palette = ListView1->palette();
    palette.setColor(QPalette::AlternateBase, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Highlight, QColor(0x00, 0xff, 0xff));
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    ListView1->setPalette(palette);
    const QStringList captions = {QStringLiteral("识别状态"), QStringLiteral("原始信息"), QStringLiteral("文件名称"),
                                  QStringLiteral("原始宽"),   QStringLiteral("原始高"),   QStringLiteral("数量")};
    const int widths[FileListColumnCount] = {100, 300, 200, 90, 90, 90};
    ListView1->setColumnCount(FileListColumnCount);
    ListView1->setHeaderLabels(captions);
    for (int c = 0; c < FileListColumnCount; ++c) {
        ListView1->setColumnWidth(c, widths[c]);
        if (!FileListColumnIsText(c))
            ListView1->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The list sorts itself on a header click; the view's own sorting would turn the header off.
    ListView1->setSortingEnabled(false);
    // sectionClicked is emitted for clickable sections alone, and ListView1ColumnClick hangs on
    // it.
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setStretchLastSection(false);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();

    BitBtn1 = button("BitBtn1", QStringLiteral("保存(&S)"));
    BitBtn3 = button("BitBtn3", QStringLiteral("退出(&C)"));

    AutoResfreshPop1 = new QMenu(this);
    AutoResfreshPop1->setObjectName(QStringLiteral("AutoResfreshPop1"));
    N2 = AutoResfreshPop1->addAction(QStringLiteral("删除"));
    N2->setObjectName(QStringLiteral("N2"));
    N3 = AutoResfreshPop1->addAction(QStringLiteral("清空"));
    N3->setObjectName(QStringLiteral("N3"));

    // ---- layout ----
    auto *choices = new QGridLayout;
    choices->addWidget(Label1, 0, 0);
    choices->addWidget(Box_Goods, 0, 1);
    choices->addWidget(Label2, 0, 2);
    choices->addWidget(Box_Texture, 0, 3);
    choices->addWidget(Label3, 1, 0);
    choices->addWidget(Box_Unit, 1, 1);
    choices->addWidget(Label4, 1, 2);
    choices->addWidget(Edit1, 1, 3);
    choices->setColumnStretch(1, 1);
    choices->setColumnStretch(3, 1);
    auto *files = new QHBoxLayout;
    files->addWidget(SpeedButton1);
    files->addWidget(SpeedButton2);
    files->addStretch(1);
    files->addWidget(AID_Tree);
    auto *top = new QHBoxLayout;
    top->addLayout(choices, 3);
    top->addSpacing(16);
    top->addLayout(help, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn3);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(files);
    main->addWidget(ListView1, 1);
    main->addWidget(ProgressBar1);
    main->addLayout(bottom);

    // Each call puts the second control right after the first, so the chain is built front to
    // back. Enter follows the same chain, since keyPressEvent moves on with focusNextChild.
    setTabOrder(Box_Goods, Box_Texture);
    setTabOrder(Box_Texture, Box_Unit);
    setTabOrder(Box_Unit, Edit1);
    setTabOrder(Edit1, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);
    setTabOrder(SpeedButton2, ListView1);
    setTabOrder(ListView1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn3);

    connect(SpeedButton1, &QPushButton::clicked, this, &TFrm_Clt_SS_FileInfo1::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrm_Clt_SS_FileInfo1::SpeedButton2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Clt_SS_FileInfo1::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    connect(N2, &QAction::triggered, this, &TFrm_Clt_SS_FileInfo1::N2Click);
    connect(N3, &QAction::triggered, this, &TFrm_Clt_SS_FileInfo1::N3Click);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { N2Click(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TFrm_Clt_SS_FileInfo1::ListView1ColumnClick);
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(ListView1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &pos) {
            // A scroll area reports the position in viewport coordinates. Mapping it from the list
            // itself would open the menu too high, by the height of the header.
            const QWidget *at = w == ListView1 ? ListView1->viewport() : w;
            AutoResfreshPop1->popup(at->mapToGlobal(pos));
        });
    }
}

// The panels are built once; the query behind each is set up when its box signals initPopup, so
// building the dialog prepares no query. The goods picker runs without a restriction ("1=1").
void TFrm_Clt_SS_FileInfo1::InstallPickers()
{
    Frm_AA_OneQuery1 = new TFrm_AA_OneQuery;
    Frm_AA_OneQuery1->setObjectName(QStringLiteral("Frm_AA_OneQuery1"));
    PL_OneQuery = PickerPanel(this, "PL_OneQuery", 300, Frm_AA_OneQuery1);
    Frm_AA_TwoQuery1 = new TFrm_AA_TwoQuery;
    Frm_AA_TwoQuery1->setObjectName(QStringLiteral("Frm_AA_TwoQuery1"));
    PL_TwoQuery = PickerPanel(this, "PL_TwoQuery", TwoQueryPopupWidth(false, QStringLiteral("aa_goods")),
                              Frm_AA_TwoQuery1);
    Box_Goods->setPopupControl(PL_TwoQuery);
    connect(Box_Goods, &TDropDownBox::initPopup, this, [this] {
        PrepareTwoQuery(Frm_AA_TwoQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_TwoQuery, Box_Goods,
                        nullptr, nullptr, nullptr, nullptr, GoodsSelectFrom, QStringLiteral("goodsid"),
                        GoodsSelectFields, QStringLiteral("goodsid"), QStringLiteral("1=1"));
    });
    Box_Texture->setPopupControl(PL_OneQuery);
    connect(Box_Texture, &TDropDownBox::initPopup, this, [this] {
        PrepareOneQuery(Frm_AA_OneQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_OneQuery, Box_Texture,
                        QStringLiteral("aa_texture"), QStringLiteral("textureid"), QStringLiteral("*"),
                        QStringLiteral("textureid"), QString());
    });
}

// ---- showing and closing ----------------------------------------------------------------------

void TFrm_Clt_SS_FileInfo1::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window. Filling the unit box then would throw away the operator's choice and resize the
    // window.
    if (!event->spontaneous()) {
        Box_Unit->clear();
        Box_Unit->addItems(UnitConversionEntries());
        Box_Unit->setCurrentIndex(0);
        SizeFormToWorkArea(this);
        EnforceMinFormSize(this);
    }
    QDialog::showEvent(event);
}

void TFrm_Clt_SS_FileInfo1::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    EnforceMinFormSize(this);
}

// QDialog::closeEvent calls reject() on a visible dialog, so the exit button and the title bar
// also pass the unsaved-work question there.
void TFrm_Clt_SS_FileInfo1::closeEvent(QCloseEvent *event)
{
    // A worker still holds the dialog; it closes the dialog itself when it is done.
    if (isBusy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TFrm_Clt_SS_FileInfo1::HoldsUnsavedWork() const
{
    // One recognised row is enough to count as unsaved work; a list of failures alone closes
    // without a question.
    if (m_linesTaken || isBusy())
        return false;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->data(0, StateRole).toInt() == 1)
            return true;
    return false;
}

void TFrm_Clt_SS_FileInfo1::reject()
{
    // Returning without the base call leaves the dialog visible, and QDialog::closeEvent then
    // ignores the close. Escape arrives here as well.
    if (HoldsUnsavedWork() && !AskDiscardUnsaved(this))
        return;
    QDialog::reject();
}

void TFrm_Clt_SS_FileInfo1::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button and moves on from anything else.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // A focused button without autoDefault passes Enter up to the dialog, so it is clicked
        // from here. The event ends in this branch, and QDialog does not go on to look for a
        // default button.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

int TFrm_Clt_SS_FileInfo1::exec()
{
    const int result = QDialog::exec();
    // The dialog's workers hold it: the opener frees it only after them.
    WaitForWindowWorkers(this);
    return result;
}

// ---- the recognition run ------------------------------------------------------------------------

void TFrm_Clt_SS_FileInfo1::SpeedButton1Click()
{
    const QStringList files = Prompts::openFileNames(this, QStringLiteral("选择文件"));
    if (files.isEmpty())
        return;
    SelectedFiles = files;
    FolderMode = false;
    StartFileRecognition();
}

void TFrm_Clt_SS_FileInfo1::SpeedButton2Click()
{
    FolderPath.clear();
    const QString path = Prompts::folderName(this, QStringLiteral("请选择文件夹路径"));
    // An empty answer is the browser cancelled; a path of blanks names no folder.
    if (path.isEmpty())
        return;
    if (path.trimmed().isEmpty()) {
        ShowInfoBox(EmptyFolderPathText, this);
        return;
    }
    FolderPath = path;
    FolderMode = true;
    StartFileRecognition();
}

// New rows are added to those already listed: a second run extends the list, and nothing here
// drops a file that was chosen before.
void TFrm_Clt_SS_FileInfo1::StartFileRecognition()
{
    const QString separator = FileNameSeparator(Edit1->text());
    // A blank box falls back on the separator FileNameSeparator returned, written back so the
    // operator sees what the run uses.
    if (Edit1->text().trimmed().isEmpty())
        Edit1->setText(separator);
    // Copies for the worker, taken on the window thread: Qt controls may not be read from another
    // thread, and the members may change under a running worker.
    const bool folderMode = FolderMode;
    const QString folder = FolderPath;
    const QStringList files = SelectedFiles;
    RunWorker(this, [this, separator, folderMode, folder, files] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); }, FileRecognitionWaitText,
                       [&] {
                           SyncStep([&] { ShowRecognitionProgress(true, int(files.size())); });
                           // The rows read so far stay, and the list is released, whatever happens.
                           ProtectedWork([&] {
                               // Runs on the worker, so reading a file does not hold up the
                               // window; just the row insertion goes through SyncStep. It returns
                               // whether the file got a row, and a file that is not listed moves
                               // no progress: with 5 chosen and 1 not listed the bar stops at 4 of
                               // 5.
                               auto recognise = [&](const QString &path) {
                                   const FileRecognition r = RecognizeFile(path, separator);
                                   if (r.listed)
                                       SyncStep([&] { AddResultRow(r); });
                                   return r.listed;
                               };
                               if (folderMode) {
                                   // The scan hands over paths one by one, without a total
                                   // beforehand, so rows are added but the bar is not stepped.
                                   ScanFolderFiles(folder, [&](const QString &path) { recognise(path); });
                                   return;
                               }
                               for (const QString &path : files)
                                   if (recognise(path))
                                       SyncStep([&] { StepProgress(); });
                           });
                           SyncStep([&] { ShowRecognitionProgress(false, 0); });
                       });
    });
}

void TFrm_Clt_SS_FileInfo1::ShowWait(bool show, const QString &text)
{
    // A count, not a flag: each show has to be matched by one hide, or it never returns to 0.
    m_waits += show ? 1 : -1;
    ShowListWaitStep(this, HostGrid, {}, show, text, ListWaitMode::Action);
}

void TFrm_Clt_SS_FileInfo1::ShowRecognitionProgress(bool start, int fileCount)
{
    if (start) {
        // Repainting stops while the rows are added. The other branch must follow, or the list
        // would keep showing its old picture.
        ListView1->setUpdatesEnabled(false);
        AID_Tree->setActive(true);
        // Qt shows a range of 0 to 0 as an endless busy bar, so a count of 0 becomes 0 to 1 and
        // the bar stands empty.
        ProgressBar1->setRange(0, std::max(fileCount, 1));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
    } else {
        ProgressBar1->hide();
        ProgressBar1->setValue(0);
        AID_Tree->setActive(false);
        ListView1->setUpdatesEnabled(true);
    }
}

void TFrm_Clt_SS_FileInfo1::StepProgress()
{
    ProgressBar1->setValue(ProgressBar1->value() + 1);
}

void TFrm_Clt_SS_FileInfo1::AddResultRow(const FileRecognition &recognition)
{
    auto *item = new QTreeWidgetItem;
    const int state = recognition.success ? 1 : 0;
    item->setIcon(0, ImgBillState1.value(state));
    item->setData(0, StateRole, state);
    item->setText(0, recognition.success ? FileRecognisedText : FileNotRecognisedText);
    const QStringList texts = recognition.texts();
    // Column 0 holds the status, so text 0 goes to column 1, text 1 to column 2 and so on. texts()
    // has to keep the column order, because StartLinesAppend reads columns 2 to 5.
    for (int c = 0; c < texts.size(); ++c) {
        item->setText(c + 1, texts.at(c));
        if (!FileListColumnIsText(c + 1))
            item->setTextAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    ListView1->addTopLevelItem(item);
}

// ---- the list -------------------------------------------------------------------------------------

QStringList TFrm_Clt_SS_FileInfo1::ItemTexts(const QTreeWidgetItem *item) const
{
    QStringList texts;
    for (int c = 0; c < FileListColumnCount; ++c)
        texts << item->text(c);
    return texts;
}

QList<QStringList> TFrm_Clt_SS_FileInfo1::RowTexts() const
{
    QList<QStringList> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        rows << ItemTexts(ListView1->topLevelItem(i));
    return rows;
}

void TFrm_Clt_SS_FileInfo1::ListView1ColumnClick(int column)
{
    SortAsText = FileListColumnIsText(column);
    SortColumn = column;
    SortToggle = !SortToggle;
    SortList();
}

void TFrm_Clt_SS_FileInfo1::SortList()
{
    QList<QTreeWidgetItem *> items;
    // Taking a row out does not delete it; until addTopLevelItems gives them back, the rows are
    // held by this list alone. Whole items move, so icons and states stay with their texts.
    while (ListView1->topLevelItemCount() > 0)
        items << ListView1->takeTopLevelItem(0);
    // Rows that compare equal keep their previous order, so sorting by width and then by name
    // leaves equal names ordered by width. Equal rows must give false, as the "< 0" does, because
    // std::stable_sort needs a strict order.
    std::stable_sort(items.begin(), items.end(), [this](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return CompareFileRows(ItemTexts(a), ItemTexts(b), SortColumn, SortAsText, SortToggle) < 0;
    });
    ListView1->addTopLevelItems(items);
}

void TFrm_Clt_SS_FileInfo1::N2Click()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    // A current row can exist without being selected; the operator would then be asked to delete a
    // row that is not marked.
    if (!item || !item->isSelected())
        return;
    if (!Prompts::question(this, QStringLiteral("是否确定删除？"), QStringLiteral("询问")))
        return;
    // Deleting a QTreeWidgetItem also removes it from its tree, so no separate take is needed.
    delete item;
}

void TFrm_Clt_SS_FileInfo1::N3Click()
{
    if (ListView1->topLevelItemCount() == 0)
        return;
    if (!Prompts::question(this, QStringLiteral("是否确定清空？"), QStringLiteral("询问")))
        return;
    ListView1->clear();
}

// ---- saving ---------------------------------------------------------------------------------------

PriceCustomer TFrm_Clt_SS_FileInfo1::LineCustomer() const
{
    return PriceCustomer{CompanyId, Party.usePrice, Party.disc};
}

void TFrm_Clt_SS_FileInfo1::BitBtn1Click()
{
    if (ListView1->topLevelItemCount() == 0) {
        close();
        return;
    }
    if (Box_Goods->text().isEmpty()) {
        // The label's trailing colon is cut: "产品名称：" gives "产品名称不能为空，请重新选择！".
        ShowInfoBox(DropLastChar(Label1->text()) + QStringLiteral("不能为空，请重新选择！"), this);
        return;
    }
    StartLinesAppend();
}

// Copies the rows and choices on the window thread before the worker starts. The load then runs on
// the worker, behind the wait, and the append goes back through SyncStep, so the host table does
// not change under the window.
void TFrm_Clt_SS_FileInfo1::StartLinesAppend()
{
    QList<FileLineRow> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        // Files that were not recognised are left out. Column 1, the raw information, is not
        // saved; 2 to 5 are name, width, height and quantity.
        if (item->data(0, StateRole).toInt() == 1)
            rows << FileLineRow{item->text(2), item->text(3), item->text(4), item->text(5)};
    }
    const qint64 goodsId = Box_Goods->tag();
    const PriceCustomer customer = LineCustomer();
    const QString texture = Box_Texture->text();
    const int unitEntry = Box_Unit->currentIndex();
    const double taxRate = TaxRate;
    RunWorker(this, [this, rows, goodsId, customer, texture, unitEntry, taxRate] {
        QString failure;
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); }, WaitTextSaving, [&] {
            const FileLinesLoad load = LoadFileLinesData(goodsId, customer, int(rows.size()));
            SyncStep([&] {
                if (HostTable)
                    failure = AppendFileLines(*HostTable, load, rows, texture, unitEntry, customer, taxRate).failure;
            });
        });
        ShowResultText(failure);
        SyncStep([this] {
            // Set before close(), which leads through reject() to HoldsUnsavedWork: the rows are
            // still listed, and without the flag the operator would be asked whether to discard
            // them.
            m_linesTaken = true;
            close();
        });
    });
}
