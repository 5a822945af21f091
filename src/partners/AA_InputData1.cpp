/*
 * Leads an import from an Excel workbook through three pages: choosing file and sheet, matching
 * sheet columns to system fields, and the result lists. Workbooks are read on workers behind a
 * wait window, and widgets are filled in window steps afterwards. A successful header read builds
 * the mapping and turns to page 2; the next press checks the required fields and starts the
 * import, which opens the workbook again. The chosen column is kept as a zero-based position in
 * the cell's user data, with -1 for none, and the pick list, the prefill and the import share that
 * convention. ImportKind has to be set before the dialog is first shown.
 */
#include "partners/AA_InputData1.h"

#include "platform/Prompts.h"
#include "platform/sheets/WorkbookReader.h"
#include "shared/KVZ63Clt.h"
#include "shared/SheetText.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/ChildWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <utility>

namespace {

const QString FileMissingText = QStringLiteral("您要导入的文件不存在，请重新选择！");
// Ends in a colon because the reader's own error text is appended to it.
const QString FileWrongText = QStringLiteral("您要导入的文件错误，请重新选择！详细信息：");
const QString NoFileText = QStringLiteral("请选择您要导入的文件！");
const QString NoSheetText = QStringLiteral("请选择您要导入的工作表！");
const QString RequiredText = QStringLiteral("带*号的为必选字段，请重新选择！");
const QString NoTemplateText = QStringLiteral("导入模板不存在！");
const QString ListHint = QStringLiteral("单击右键操作更多......");

// This gives the look of a link and nothing more: a QLabel has no click signal, so the caller must
// also install the dialog's event filter and handle the label there.
QLabel *clickableLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setCursor(Qt::PointingHandCursor);
    l->setToolTip(text);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(p);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

// The value cells of the mapping: chosen from the pick list (an empty entry, then the sheet's
// columns), never typed; the chosen column is kept by its position.
class MappingDelegate : public QStyledItemDelegate
{
public:
    // Holds a pointer to the dialog's column list, not a copy. When BuildMapping replaces the
    // contents, pick lists opened later show the new sheet's columns without a new delegate.
    MappingDelegate(const QStringList *columns, QObject *parent)
        : QStyledItemDelegate(parent), m_columns(columns)
    {}
    // Built anew for each edit. The empty entry takes index 0, so sheet column n sits at index n +
    // 1; the two methods below convert between the two counts.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->addItem(QString());
        box->addItems(*m_columns);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A stored -1 selects the empty entry at 0, and the first column, stored as 0, selects
        // entry 1.
        static_cast<QComboBox *>(editor)->setCurrentIndex(index.data(Qt::UserRole).toInt() + 1);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Picking the sheet's third column gives box index 3 and stores 2; the empty entry gives
        // -1. Two columns with the same title stay apart, as the position is stored and not the
        // text.
        const int column = static_cast<QComboBox *>(editor)->currentIndex() - 1;
        model->setData(index, column, Qt::UserRole);
        // The text is for display alone; CurrentMapping reads the user role. Both have to be
        // written together, or the cell would show a column other than the one imported.
        model->setData(index, column >= 0 ? m_columns->value(column) : QString(), Qt::DisplayRole);
    }

private:
    const QStringList *m_columns;
};

// Writes the list's lines to the file in AppDir and opens it; an empty list does nothing.
// Answers what the operator is told when the file cannot be written or opened.
QString exportLines(QListWidget *list, const QString &fileName)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    // An empty answer means there is nothing to tell, so the callers show no message for an empty
    // list.
    if (lines.isEmpty())
        return {};
    const QString path = AppPath(fileName);
    // Returning here keeps a file left from an earlier export from being opened as if it were the
    // current result.
    if (!WriteImportResultFile(path, lines))
        return QStringLiteral("无法写入文件：%1").arg(path);
    return Prompts::launchAnswer(Prompts::openUrl(path), QStringLiteral("文件"), path);
}

} // namespace

TFrm_AA_InputData1::TFrm_AA_InputData1(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("Frm_AA_InputData1"));
    setWindowTitle(QStringLiteral("导入数据"));

    auto *title = new QLabel(QStringLiteral("    说明：通过Excel文件数据快速导入到系统中！"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // With the tabs hidden, pages are turned through ShowPage, which also keeps the two step
    // buttons right.
    PageControl1->tabBar()->hide();
    auto page = [this](const char *name) {
        auto *w = new QWidget;
        w->setObjectName(QLatin1String(name));
        PageControl1->addTab(w, QStringLiteral("请操作......"));
        return w;
    };
    // The order of creation gives the pages the indexes 0, 1 and 2 that ShowPage and the button
    // handlers count on.
    TabSheet1 = page("TabSheet1");
    TabSheet2 = page("TabSheet2");
    TabSheet3 = page("TabSheet3");

    // Page 1: kind, workbook, sheet.
    Box_InputFlag = new QComboBox(TabSheet1);
    Box_InputFlag->setObjectName(QStringLiteral("Box_InputFlag"));
    Edit1 = new QLineEdit(TabSheet1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The path comes from the file dialog and cannot be typed, so Edit1 changes together with the
    // sheet list.
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(TabSheet1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("选择文件"));
    Box_Sheet = new QComboBox(TabSheet1);
    Box_Sheet->setObjectName(QStringLiteral("Box_Sheet"));
    Label5 = clickableLabel(TabSheet1, "Label5", QStringLiteral("查看导入模板"));
    Label5->installEventFilter(this);
    {
        auto *l = new QVBoxLayout(TabSheet1);
        l->addWidget(new QLabel(QStringLiteral("1、请选择导入类别："), TabSheet1));
        auto *kindRow = new QHBoxLayout;
        kindRow->addWidget(Box_InputFlag, 1);
        kindRow->addWidget(Label5);
        l->addLayout(kindRow);
        l->addWidget(new QLabel(QStringLiteral("2、请选择文件："), TabSheet1));
        auto *fileRow = new QHBoxLayout;
        fileRow->addWidget(Edit1, 1);
        fileRow->addWidget(SpeedButton1);
        l->addLayout(fileRow);
        l->addWidget(new QLabel(QStringLiteral("3、请选择工作表："), TabSheet1));
        l->addWidget(Box_Sheet);
        l->addStretch(1);
    }

    // Page 2: the mapping.
    ValueListEditor1 = new QTableWidget(0, 2, TabSheet2);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("系统字段"), QStringLiteral("文件字段")});
    ValueListEditor1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ValueListEditor1->verticalHeader()->hide();
    // Opens the pick list by double click, by the edit key or by a click on the selected cell.
    // AnyKeyPressed is left out, so ordinary typing does not open it.
    ValueListEditor1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                      | QAbstractItemView::SelectedClicked);
    // A view does not take ownership of its delegates, so the table is passed as the parent that
    // deletes it. Column 0 keeps the default delegate and is locked in BuildMapping.
    ValueListEditor1->setItemDelegateForColumn(1, new MappingDelegate(&m_columns, ValueListEditor1));
    ValueListEditor1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets eventFilter see Backspace and Delete before the table does.
    ValueListEditor1->installEventFilter(this);
    {
        auto *l = new QVBoxLayout(TabSheet2);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("请选择系统和文件字段进行匹配："), TabSheet2));
        auto *red = new QLabel(QStringLiteral("(带*号的为必选字段)"), TabSheet2);
        QPalette p = red->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        red->setPalette(p);
        row->addWidget(red);
        row->addStretch(1);
        l->addLayout(row);
        l->addWidget(ValueListEditor1, 1);
    }

    // Page 3: the result lists.
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("导出成功信息(Txt)"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("导出错误信息(Txt)"));
    N2->setObjectName(QStringLiteral("N2"));
    auto list = [this](const char *name) {
        auto *w = new QListWidget(TabSheet3);
        w->setObjectName(QLatin1String(name));
        w->setToolTip(ListHint);
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // Both lists share one menu, and its entries are tied to a list, not to the place of the
        // click: N1 exports the successes and N2 the errors from either. The position arrives in
        // viewport coordinates, hence the mapping through the viewport.
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &at) { PopupMenu1->popup(w->viewport()->mapToGlobal(at)); });
        return w;
    };
    // ListView3 takes the imported lines and ListView2 the failed ones; PostImportResult and the
    // two exports rely on this.
    ListView3 = list("ListView3");
    ListView2 = list("ListView2");
    ProgressBar1 = new QProgressBar(TabSheet3);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    {
        auto *l = new QVBoxLayout(TabSheet3);
        l->addWidget(new QLabel(QStringLiteral("以下成功导入的单据："), TabSheet3));
        l->addWidget(ListView3, 1);
        l->addWidget(new QLabel(QStringLiteral("以下由于错误未成功导入的单据："), TabSheet3));
        l->addWidget(ListView2, 1);
        l->addWidget(ProgressBar1);
    }

    // Bottom bar.
    LB_OfficialURL = clickableLabel(this, "LB_OfficialURL", WebSiteText);
    LB_OfficialURL->installEventFilter(this);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in another
        // control would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("上一步(&P)"));
    BitBtn2 = button("BitBtn2", QStringLiteral("下一步(&N)"));
    BitBtn4 = button("BitBtn4", QStringLiteral("退出(&C)"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LB_OfficialURL);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn4);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFrm_AA_InputData1::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_AA_InputData1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_AA_InputData1::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    connect(N1, &QAction::triggered, this, &TFrm_AA_InputData1::N1Click);
    connect(N2, &QAction::triggered, this, &TFrm_AA_InputData1::N2Click);
    // Clearing the box reports index -1. Without the check, the clear in showEvent would read
    // empty item data and set ImportKind to 0 just before it is used.
    connect(Box_InputFlag, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            ImportKind = Box_InputFlag->itemData(index).toInt();
    });
    ShowPage(0);
}

void TFrm_AA_InputData1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can receive further show events, for instance after being hidden. The set-up runs
    // once, so a later one does not reset the box or move the focus.
    if (m_shown)
        return;
    m_shown = true;
    SizeFormToWorkArea(this);
    // Read here and not in the constructor, so the opener can set ImportKind between creating and
    // showing the dialog. The box then offers that single kind, with the kind number as item data.
    const ImportKindInfo &info = ImportKindOf(ImportKind);
    Box_InputFlag->clear();
    Box_InputFlag->addItem(info.kindName, ImportKind);
    Box_InputFlag->setCurrentIndex(0);
    setWindowTitle(info.caption);
    SpeedButton1->setFocus();
}

void TFrm_AA_InputData1::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    EnforceMinFormSize(this);
}

void TFrm_AA_InputData1::ShowPage(int page)
{
    PageControl1->setCurrentIndex(page);
    // Page 0 has no way back and page 2 no way on; page 1 allows both. Going back from page 2 and
    // on again therefore runs the import a second time with the mapping as it stands.
    BitBtn1->setEnabled(page > 0);
    BitBtn2->setEnabled(page < 2);
}

void TFrm_AA_InputData1::SpeedButton1Click()
{
    const QString path = Prompts::openFileName(this, QString(), QString(), ImportFileFilter);
    // A cancelled dialog leaves the earlier file and its sheets as they were.
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        ShowInfoBox(FileMissingText, this);
        Edit1->setFocus();
        return;
    }
    Edit1->setText(path);
    // The old names belong to the previous file. Until the worker has filled the box again,
    // CheckSource finds no sheet and lets nobody go on.
    Box_Sheet->clear();
    StartSheetList(path);
}

void TFrm_AA_InputData1::StartSheetList(const QString &path)
{
    // Opening a workbook reads its directory, and an .xls a child process reads whole: behind
    // the wait window, on a worker.
    RunWorker(this, [this, path] {
        QString failure;
        QStringList names;
        // Success is told by this flag and not by an empty failure text, so a reader that gives no
        // text still counts as failed.
        bool opened = false;
        WorkBehindWait([this](bool show, const QString &text) { ShowWaitStep(this, show, text); }, WaitTextLoading,
                       [&] {
                           WorkbookReader reader;
                           if (!reader.open(path)) {
                               failure = reader.errorText();
                               return;
                           }
                           names = reader.sheetNames();
                           opened = true;
                       });
        // The message and the sheet box belong to the window, so they wait for this step, after
        // the reading is done. When opening failed, the box stays empty and CheckSource keeps page
        // 1 from being left.
        SyncStep([&] {
            if (!opened) {
                ShowInfoBox(FileWrongText + failure, this);
                // Where another file is chosen.
                SpeedButton1->setFocus();
                return;
            }
            Box_Sheet->addItems(names);
            if (Box_Sheet->count() > 0)
                Box_Sheet->setCurrentIndex(0);
            Box_Sheet->setFocus();
        });
    });
}

// Checks in the order the page is filled in and stops at the first gap, putting the focus there.
// The file is looked up again because it may have been moved or deleted since it was chosen.
bool TFrm_AA_InputData1::CheckSource()
{
    const QString path = Edit1->text();
    if (path.isEmpty()) {
        ShowInfoBox(NoFileText, this);
        Edit1->setFocus();
        return false;
    }
    if (!QFileInfo::exists(path)) {
        ShowInfoBox(FileMissingText, this);
        Edit1->setFocus();
        return false;
    }
    if (Box_Sheet->currentText().isEmpty()) {
        ShowInfoBox(NoSheetText, this);
        Box_Sheet->setFocus();
        return false;
    }
    return true;
}

void TFrm_AA_InputData1::StartMappingRead()
{
    // A large sheet takes seconds to read: behind the wait window, on a worker. Only its
    // header is kept; every run reads the rows again.
    const QString path = Edit1->text(), sheetName = Box_Sheet->currentText();
    // Path and sheet name are captured by value, so the worker does not read widgets.
    RunWorker(this, [this, path, sheetName] {
        QString failure;
        QStringList columns;
        bool read = false;
        WorkBehindWait([this](bool show, const QString &text) { ShowWaitStep(this, show, text); }, WaitTextLoading,
                       [&] {
                           WorkbookReader reader;
                           SheetData sheet;
                           // The sheet is read only if the workbook opened; either failure leaves
                           // its reason in the same reader.
                           if (!reader.open(path) || !reader.readSheet(sheetName, &sheet)) {
                               failure = reader.errorText();
                               return;
                           }
                           columns = SheetTableOf(std::move(sheet)).columns;
                           read = true;
                       });
        SyncStep([&] {
            if (!read) {
                ShowInfoBox(failure, this);
                Box_Sheet->setFocus();
                return;
            }
            // The page is turned here and not in the button handler, so a failed read leaves the
            // operator on page 1 with the sheet box focused. The rows are built first, so the page
            // appears filled.
            BuildMapping(columns);
            ShowPage(1);
            ValueListEditor1->setFocus();
            // Row 0, column 1 is the first value cell, ready for choosing from the keyboard.
            ValueListEditor1->setCurrentCell(0, 1);
        });
    });
}

void TFrm_AA_InputData1::BuildMapping(const QStringList &columns)
{
    // Must come before the loop: the prefill and SetMappingValue below both read m_columns, as
    // does the pick list later.
    m_columns = columns;
    const QList<ImportField> &fields = ImportFields(ImportKind);
    // Drops the earlier choices. Coming back from page 1 with Next reads the header afresh and
    // starts from the prefilled mapping.
    ValueListEditor1->clearContents();
    ValueListEditor1->setRowCount(int(fields.size()));
    for (int row = 0; row < fields.size(); ++row) {
        auto *caption = new QTableWidgetItem(fields.at(row).caption);
        // Locks the caption, whose text comes from the field list.
        caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
        ValueListEditor1->setItem(row, 0, caption);
        // The cell has to exist before SetMappingValue runs, which passes over a row without one.
        ValueListEditor1->setItem(row, 1, new QTableWidgetItem);
        SetMappingValue(row, PrefillColumn(fields.at(row).caption, m_columns));
    }
}

void TFrm_AA_InputData1::SetMappingValue(int row, int column)
{
    if (QTableWidgetItem *item = ValueListEditor1->item(row, 1)) {
        // Whatever lies outside the sheet's columns becomes "none". With five columns, 0 to 4 are
        // kept, while 5 or -1 is stored as -1 with an empty text.
        const bool chosen = column >= 0 && column < m_columns.size();
        item->setData(Qt::UserRole, chosen ? column : -1);
        item->setText(chosen ? m_columns.at(column) : QString());
    }
}

// Entry i belongs to field i of ImportFields, because BuildMapping makes one row per field in that
// order. Rows without a choice still add a -1; leaving them out would shift the later fields.
ImportMapping TFrm_AA_InputData1::CurrentMapping() const
{
    ImportMapping mapping;
    for (int row = 0; row < ValueListEditor1->rowCount(); ++row) {
        const QTableWidgetItem *item = ValueListEditor1->item(row, 1);
        mapping << (item ? item->data(Qt::UserRole).toInt() : -1);
    }
    return mapping;
}

void TFrm_AA_InputData1::BitBtn2Click()
{
    if (PageControl1->currentIndex() == 0) {
        // Only starts the read; the page changes once the worker has the header.
        if (CheckSource())
            StartMappingRead();
        return;
    }
    if (PageControl1->currentIndex() != 1)
        return;
    const ImportMapping mapping = CurrentMapping();
    const QList<ImportField> &fields = ImportFields(ImportKind);
    for (int row = 0; row < fields.size(); ++row) {
        // An asterisk in the caption marks a required field. Such a field with -1 stops the run,
        // and the cursor goes to the first one missing; the value() default treats a short mapping
        // as not chosen.
        if (fields.at(row).caption.contains(QLatin1Char('*')) && mapping.value(row, -1) < 0) {
            ShowInfoBox(RequiredText, this);
            ValueListEditor1->setCurrentCell(row, 1);
            ValueListEditor1->setFocus();
            return;
        }
    }
    // The page can be reached again with Back and Next, so lines of an earlier run are removed
    // first.
    ListView2->clear();
    ListView3->clear();
    // Shown before the work starts, so the progress bar and the lists are in view while it runs.
    ShowPage(2);
    StartImport();
}

void TFrm_AA_InputData1::BitBtn1Click()
{
    const int page = PageControl1->currentIndex();
    // Going back changes neither file nor mapping. On page 0 nothing happens.
    if (page > 0)
        ShowPage(page - 1);
}

void TFrm_AA_InputData1::StartImport()
{
    // Kind, mapping, path and sheet are taken here as values, so the run works with what was
    // chosen at its start.
    const int kind = ImportKind;
    const ImportMapping mapping = CurrentMapping();
    const QString path = Edit1->text(), sheetName = Box_Sheet->currentText();
    RunWorker(this, [this, kind, mapping, path, sheetName] {
        QString failure;
        // Goes through the dialog's own ShowWait, not straight to ShowWaitStep, so the result
        // lists also stop repainting.
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); }, WaitTextSaving, [&] {
            WorkbookReader reader;
            SheetData sheet;
            if (!reader.open(path) || !reader.readSheet(sheetName, &sheet)) {
                failure = reader.errorText();
                return;
            }
            const SheetTable table = SheetTableOf(std::move(sheet));
            ImportCallbacks callbacks;
            // The bar moves in hundredths of the rows: a window step per row made the worker
            // wait for the window at every row.
            callbacks.progress = [this, total = 0, pending = 0](int mode, int rows) mutable {
                // Mode 0 brings the row total and mode 1 counts one call per row; other modes end
                // the run. With 1250 rows the threshold is 12, so eleven calls return and the
                // twelfth moves the bar by 12. With 40 rows the division gives 0, qMax raises it
                // to 1 and each row shows.
                if (mode == 0)
                    total = rows;
                else if (mode == 1 && ++pending < qMax(1, total / 100))
                    return;
                // Takes the gathered count and sets it back to 0 in one go, so no row is counted
                // twice.
                const int steps = std::exchange(pending, 0);
                SyncStep([&] {
                    // Stored before the call below, which reads it as the bar's upper end.
                    if (mode == 0)
                        m_progressRows = rows;
                    ShowImportProgress(mode, steps);
                });
            };
            callbacks.post = [this](const QList<ImportLine> &lines) {
                // One window step carries a whole batch of lines, which spares the worker a wait
                // per line.
                SyncStep([&] {
                    for (const ImportLine &line : lines)
                        PostImportResult(line.failed ? 1 : 0, line.row, line.message);
                });
            };
            RunImportRows(kind, mapping, table, callbacks);
        });
        // Said once the window takes input again.
        ShowResultText(failure);
    });
}

void TFrm_AA_InputData1::ShowWait(bool show, const QString &text)
{
    // The lists take their lines without repainting until the run ends.
    ListView2->setUpdatesEnabled(!show);
    // Turning updates on again makes Qt repaint the list, so the lines gathered meanwhile appear
    // without a further call.
    ListView3->setUpdatesEnabled(!show);
    ShowWaitStep(this, show, text);
}

void TFrm_AA_InputData1::ShowImportProgress(int mode, int steps)
{
    if (mode == 0) {
        // A total of 0 gives the range 0 to 0, which Qt draws as a busy bar without a percentage.
        ProgressBar1->setRange(0, m_progressRows);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
    } else if (mode == 1) {
        // The steps are added to the present value because the callback sends increments, not
        // positions. Rows still uncounted at the end need no step of their own, as the branch
        // below resets and hides the bar.
        ProgressBar1->setValue(ProgressBar1->value() + steps);
    } else {
        ProgressBar1->setValue(0);
        ProgressBar1->hide();
    }
}

// Any failed value other than 0 sends the line to the error list; 0 sends it to the success list.
void TFrm_AA_InputData1::PostImportResult(int failed, int row, const QString &message)
{
    const ImportLine line{failed != 0, row, message};
    (line.failed ? ListView2 : ListView3)->addItem(line.text());
}

void TFrm_AA_InputData1::Label5Click()
{
    // The template depends on the import kind, so its path is worked out at each click and checked
    // before opening.
    const QString path = ImportTemplatePath(ImportKind);
    if (!QFileInfo::exists(path)) {
        ShowInfoBox(NoTemplateText, this);
        return;
    }
    const QString answer = Prompts::launchAnswer(Prompts::openUrl(path), QStringLiteral("导入模板"), path);
    // An empty answer means there is nothing to report.
    if (!answer.isEmpty())
        ShowInfoBox(answer, this);
}

void TFrm_AA_InputData1::N1Click()
{
    const QString answer = exportLines(ListView3, ImportSuccessFile);
    if (!answer.isEmpty())
        ShowInfoBox(answer, this);
}

void TFrm_AA_InputData1::N2Click()
{
    const QString answer = exportLines(ListView2, ImportErrorFile);
    if (!answer.isEmpty())
        ShowInfoBox(answer, this);
}

void TFrm_AA_InputData1::LB_OfficialURLClick()
{
    Prompts::openUrl(WebSiteText);
}

bool TFrm_AA_InputData1::eventFilter(QObject *watched, QEvent *event)
{
    // The two labels react to the release of the button, as a push button does. Returning true
    // ends the event here, so the label itself does not handle it.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label5) {
            Label5Click();
            return true;
        }
        if (watched == LB_OfficialURL) {
            LB_OfficialURLClick();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Backspace or Delete empties the mapping row: the only way to take a choice back.
        if (watched == ValueListEditor1 && (key == Qt::Key_Backspace || key == Qt::Key_Delete)
            && ValueListEditor1->currentRow() >= 0) {
            // Passing -1 clears the stored position and the text together, so a required field
            // emptied this way is caught by the next check.
            SetMappingValue(ValueListEditor1->currentRow(), -1);
            return true;
        }
    }
    // Everything not handled above goes on to the base class, so the table keeps its usual keys
    // and the labels their other events.
    return QDialog::eventFilter(watched, event);
}
