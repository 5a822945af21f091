/*
 * Creates or changes one print style in a dialog that loads and saves on worker threads. The
 * opener sets the mode, kind, optional template path and list, then shows the dialog; the first
 * showEvent starts FormShow and StartLoad, and FillEditor puts the result into the boxes. Saving
 * checks the input, packs it into a PrintStyleInput and hands it to SavePrintStyle together with a
 * copy of the loaded row. After success the stored row replaces FDM_Edit1, goes into the opener's
 * list, and the dialog closes. Workers take values copied beforehand and touch widgets and member
 * tables only inside SyncStep.
 */
#include "documents/PR_PrintCfgEdit1.h"

#include "documents/PrintKinds.h"
#include "documents/PrintStyles.h"
#include "organisation/MasterDataForms.h"
#include "organisation/MasterDataSave.h"
#include "platform/EnterChain.h"
#include "platform/grid/GridView.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

// Sets two colour roles so that one helper serves both kinds of widget: a label draws with
// WindowText, a line edit with Text.
void MakeGrey(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, Qt::gray);
    p.setColor(QPalette::Text, Qt::gray);
    w->setPalette(p);
}

} // namespace

TFrm_PR_PrintCfgEdit1::TFrm_PR_PrintCfgEdit1(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Frm_PR_PrintCfgEdit1"));
    setWindowTitle(QStringLiteral("打印资料"));
    // The operator goes on after the style's name.
    OpenOnCaret(this);
    setFont(MasterWindowFont());
    setFixedSize(347, 396);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setGeometry(8, 8, 331, 330);

    // Left edge and width shared by the boxes. The labels are widened below to start at 6 and take
    // x - 10 = 100 pixels, so they end at 106, just short of the boxes at 110.
    const int x = 110, w = 200;
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setMaxVisibleItems(20);
    ComboBox1->setEditable(false);
    Label4 = PlaceEditorBox(ComboBox1, "ComboBox1", QStringLiteral("样式类型："), x, 24, w);
    Label4->setObjectName(QStringLiteral("Label4"));
    MakeGrey(Label4);
    Edit1 = MakeEditorBox(Panel1, "Edit1", QStringLiteral("样式名称："), x, 70, w, 50, &Label3);
    Edit2 = MakeEditorBox(Panel1, "Edit2", QStringLiteral("自定义抬头："), x, 116, w, 50, &Label5);
    Edit4 = MakeEditorBox(Panel1, "Edit4", QStringLiteral("说明："), x, 162, w, 50, &Label2);
    Edit3 = MakeEditorBox(Panel1, "Edit3", QStringLiteral("打印文件名称："), x, 208, w, 255, &Label1);
    Edit3->setReadOnly(true);
    MakeGrey(Edit3);
    MakeGrey(Label1);
    // The longest label needs more room than the shared helper gives.
    for (QLabel *l : {Label4, Label3, Label5, Label2, Label1})
        l->setGeometry(6, l->y(), x - 10, l->height());
    Label3->setObjectName(QStringLiteral("Label3"));
    Label5->setObjectName(QStringLiteral("Label5"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label1->setObjectName(QStringLiteral("Label1"));
    CheckBox1 = MakeEditorCheckBox(Panel1, "CheckBox1", QStringLiteral("默认样式"), x, 254);

    BitBtn2 = MakeEditorButton(this, "BitBtn2", QStringLiteral("保存(&S)"));
    BitBtn3 = MakeEditorButton(this, "BitBtn3", QStringLiteral("取消(&C)"));
    // The buttons are placed from the right edge: 347 - 180 - 16 = 151 for save and 347 - 98 = 249
    // for cancel. That leaves 8 pixels between them and ends the row at 339, level with the
    // panel's right side (8 + 331).
    BitBtn2->setGeometry(347 - 2 * 90 - 8 - 8, 350, 90, 30);
    BitBtn3->setGeometry(347 - 90 - 8, 350, 90, 30);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_PR_PrintCfgEdit1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrm_PR_PrintCfgEdit1::BitBtn3Click);

    for (QWidget *box : {static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(Edit1),
                         static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit4),
                         static_cast<QWidget *>(Edit3), static_cast<QWidget *>(CheckBox1)})
        box->installEventFilter(this);
    // Follows the order on screen, where Edit4 (y 162) stands above Edit3 (y 208). ComboBox1 is
    // left out because it is disabled and cannot take the focus.
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit4);
    setTabOrder(Edit4, Edit3);
    setTabOrder(Edit3, CheckBox1);
    setTabOrder(CheckBox1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
}

// Loading waits for the first show because the opener fills OpenMode, StyleKind and ListView after
// construction. m_shown keeps a later show from loading again over what was typed.
void TFrm_PR_PrintCfgEdit1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TFrm_PR_PrintCfgEdit1::FormShow()
{
    ComboBox1->clear();
    for (const PrintKind &k : PrintKinds())
        ComboBox1->addItem(k.caption, k.flag);
    MemTable *list = ListView ? ListView->table() : nullptr;
    // Stays 0 for a new style, and also in change mode when the list has no current row.
    StyleKey = 0;
    if (OpenMode == 1 && list && list->currentRow() >= 0)
        StyleKey = list->asInt(QStringLiteral("printcfgid"));
    // A default title for a new style; in change mode FillEditor replaces it with the stored one.
    Edit2->setText(PrintKindOf(StyleKind).caption);
    ComboBox1->setCurrentIndex(ComboBox1->findData(StyleKind));
    ComboBox1->setEnabled(false);
    StartLoad();
}

void TFrm_PR_PrintCfgEdit1::StartLoad()
{
    // Copied before the worker starts, so that the query does not read members from another
    // thread.
    const int key = StyleKey, kind = StyleKind, mode = OpenMode;
    RunWorker(this, [this, key, kind, mode] {
        // Filled here, shown in one step: the editor may be gone when the worker ends.
        WorkBehindWait(WaitTextLoading, [&] {
            MemTable row;
            LoadPagedData(&row, PagedMode::AllRows, QStringLiteral("pr_printcfg"), QStringLiteral("*"),
                          QStringLiteral("printcfgid asc"), false, QString(), 1,
                          QStringLiteral("printcfgid=") + QString::number(key));
            // Only a new style needs a number, so a change skips this query.
            const int largest = mode == 0 ? LargestPrintStyleNumber(kind) : 0;
            SyncStep([&] {
                FDM_Edit1.assign(std::move(row));
                // Rebuilt as a table of one row and one column, from which FillEditor takes the
                // highest number in use.
                FDM_MaxNo.clearFields();
                FDM_MaxNo.addField(QStringLiteral("curno"), MemFieldType::Integer);
                FDM_MaxNo.open();
                FDM_MaxNo.append();
                // A negative answer counts as no styles yet: -1 is stored as 0.
                FDM_MaxNo.setValue(QStringLiteral("curno"), qMax(largest, 0));
                FDM_MaxNo.post();
                FillEditor(mode);
            });
        });
        // A step of its own after WorkBehindWait has returned, so the focus is set once the
        // loading is over and not in the middle of it.
        SyncStep([this] { FocusNameBox(); });
    });
}

// Change mode shows the stored row and returns early, leaving StyleNumber and NewFileName unset.
// New mode settles the number and file name and does not touch Edit1, so a name preset by the
// opener survives.
void TFrm_PR_PrintCfgEdit1::FillEditor(int openMode)
{
    if (openMode == 1) {
        // Without a loaded row the text boxes become blank and the default mark is cleared.
        const bool loaded = FDM_Edit1.isActive() && FDM_Edit1.recordCount() > 0;
        auto text = [&](const char *field) {
            return loaded ? FDM_Edit1.valueAt(0, QLatin1String(field)).toString() : QString();
        };
        ComboBox1->setEnabled(false);
        // Chooses the entry by the stored caption, replacing FormShow's choice by flag. An unknown
        // caption gives index -1, an empty box; the save still passes StyleKind, not this choice.
        ComboBox1->setCurrentIndex(ComboBox1->findText(text("DefaultName")));
        Edit1->setText(text("stylename"));
        Edit2->setText(text("MydefineName"));
        Edit3->setText(text("PrintFile"));
        Edit4->setText(text("remark"));
        CheckBox1->setChecked(loaded && FDM_Edit1.valueAt(0, QStringLiteral("defaultstyle")).toInt() != 0);
        return;
    }
    StyleNumber = NextPrintStyleNumber(FDM_MaxNo.recordCount() > 0
                                           ? FDM_MaxNo.valueAt(0, QStringLiteral("curno")).toInt()
                                           : 0);
    // The name depends on kind and number, so the number has to be settled first.
    NewFileName = PrintStyleFileName(StyleKind, StyleNumber);
    Edit3->setText(NewFileName);
}

void TFrm_PR_PrintCfgEdit1::FocusNameBox()
{
    FocusOpeningBox(Edit1);
}

// Enter walks the boxes like Tab, except that it goes from Edit3 straight to the save button and
// passes over CheckBox1. Returning true consumes the key, so QDialog does not also press its
// default button with it.
bool TFrm_PR_PrintCfgEdit1::eventFilter(QObject *watched, QEvent *event)
{
    if (IsPlainEnterKey(event)) {
        QWidget *next = nullptr;
        if (watched == ComboBox1)
            next = Edit1;
        else if (watched == Edit1)
            next = Edit2;
        else if (watched == Edit2)
            next = Edit4;
        else if (watched == Edit4)
            next = Edit3;
        else if (watched == Edit3 || watched == CheckBox1)
            next = BitBtn2;
        if (next) {
            EnterAsTab(next);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_PR_PrintCfgEdit1::BitBtn2Click()
{
    // A stored style keeps its file, so only a new one needs a template to copy. In change mode
    // CopySource stays empty.
    if (OpenMode == 0) {
        CopySource = TemplateSourcePath.isEmpty() ? PrintSamplePath(StyleKind) : TemplateSourcePath;
        // A file that is not one of our templates could never print: refused like a missing one.
        if (!IsUsableTemplate(CopySource)) {
            ShowInfoBox(TemplateMissingText, this);
            return;
        }
    }
    if (Edit1->text().isEmpty()) {
        ShowInfoBox(StyleNameEmptyText, this, Edit1);
        FocusNameBox();
        return;
    }
    StartSave();
}

void TFrm_PR_PrintCfgEdit1::StartSave()
{
    // Everything typed is gathered here by value; the worker reads no widget.
    PrintStyleInput in;
    in.mode = OpenMode;
    in.kind = StyleKind;
    in.styleKey = StyleKey;
    in.number = StyleNumber;
    in.name = Edit1->text();
    in.title = Edit2->text();
    in.remark = Edit4->text();
    in.isDefault = CheckBox1->isChecked();
    in.copySource = CopySource;
    // The loaded row to compare with, and where the stored row comes back, owned by the worker.
    auto stored = std::make_shared<MemTable>();
    stored->copyFrom(FDM_Edit1);
    RunWorker(this, [this, in, stored] {
        QString answer = SaveFailedText;   // also when the save raised
        WorkBehindWait(WaitTextSaving, [&] {
            // An empty answer means saved; other texts except NothingChangedAnswer are refusals or
            // failures to show.
            answer = SavePrintStyle(in, stored.get());
            if (answer.isEmpty() || answer == NothingChangedAnswer)
                SyncStep([&] {
                    // Moved only on success. After a refusal FDM_Edit1 still holds the row as
                    // loaded, so the next attempt compares with the same starting point.
                    FDM_Edit1.assign(std::move(*stored));
                    CopySavedToList();
                });
        });
        SyncStep([&] {
            if (answer.isEmpty() || answer == NothingChangedAnswer) {
                // accept() does not pass through reject(), so the dialog can close although the
                // worker running this step has not ended.
                accept();
                return;
            }
            // Refused: everything typed stays, and the keys go on after the name. The box
            // names the name box, so its focus return, however late the window is handed
            // back, leaves the caret where FocusNameBox puts it, not where it stood.
            ShowInfoBox(answer, this, Edit1);
            FocusNameBox();
        });
    });
}

void TFrm_PR_PrintCfgEdit1::CopySavedToList()
{
    MemTable *list = ListView ? ListView->table() : nullptr;
    // Without a list or a stored row there is nothing to copy; the save itself stands.
    if (!list || FDM_Edit1.recordCount() == 0)
        return;
    FDM_Edit1.first();
    // The mode decides between adding a row and updating the one whose printcfgid is StyleKey.
    CopySavedRowToHost(FDM_Edit1, *list,
                       OpenMode == 0 ? SaveActionKind::AddAndClose : SaveActionKind::UpdateAndClose,
                       QStringLiteral("printcfgid"), StyleKey);
}

void TFrm_PR_PrintCfgEdit1::BitBtn3Click()
{
    reject();
}

// Skipping the base call leaves the dialog visible, and QDialog then ignores the close request as
// well.
void TFrm_PR_PrintCfgEdit1::reject()
{
    // Not while a load or save is under way: its result belongs in this editor.
    if (RunningWorkerCount(this) == 0)
        QDialog::reject();
}
