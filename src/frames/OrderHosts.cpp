/*
 * Builds the order editors by document kind and runs the two windows around them. Factories sit in
 * one table; a window asks it for its editor on its first show, fills itself with it, sets the
 * editor's members and only then calls LoadBill, which reads them. The add window keeps its editor
 * and calls LoadBill again for a copied order, whose source waits in CopySourceHeaderId and
 * CopySourceLinesId. The edit window reads BillId, BillKind and LockState once, at its first show,
 * so its caller sets them before that, and it takes Changed back from the editor when it closes.
 */
#include "frames/OrderHosts.h"

#include "documents/DocumentSave.h"
#include "frames/OrderEditor.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shell/WindowOpeners.h"

#include <QHash>
#include <QMenu>
#include <QVBoxLayout>

namespace {
QHash<int, OrderEditorFactory> &Factories()
{
    // Made on the first call, so an editor's folder may register during static initialisation,
    // whatever the order of the source files.
    static QHash<int, OrderEditorFactory> factories;
    return factories;
}

// The editor fills the host.
TOrderEditor *PlaceEditor(QWidget *host, int kind)
{
    TOrderEditor *editor = MakeOrderEditor(kind, host);
    // The layout comes after this test: a kind without an editor leaves the host untouched, and
    // the callers go on with a null m_editor.
    if (!editor)
        return nullptr;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    return editor;
}
} // namespace

void RegisterOrderEditor(int kind, OrderEditorFactory factory)
{
    if (factory)
        Factories().insert(kind, std::move(factory));
    else
        Factories().remove(kind);
}

TOrderEditor *MakeOrderEditor(int kind, QWidget *host)
{
    // value() answers an empty function for an unknown kind and, unlike operator[], adds no entry
    // to the table.
    const OrderEditorFactory factory = Factories().value(kind);
    return factory ? factory(host) : nullptr;
}

// ---- the add window -------------------------------------------------------------------------

QString TFrm_AA_ModalAdd1::CaptionOfKind(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("业务开单");
    case 1: return QStringLiteral("外协开单");
    default: return QStringLiteral("新增单据");
    }
}

TFrm_AA_ModalAdd1::TFrm_AA_ModalAdd1(QWidget *owner)
    : TChildForm(CaptionOfKind(NewBillKind), owner)
    , m_kind(NewBillKind)
{
    setObjectName(QStringLiteral("Frm_AA_ModalAdd1"));
    // Reached only through the main window's copy of an order.
    Pop_CopyData = new QMenu(this);
    Pop_CopyData->setObjectName(QStringLiteral("Pop_CopyData"));
    N1 = Pop_CopyData->addAction(QStringLiteral("复制单据"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, &TFrm_AA_ModalAdd1::N1Click);
}

void TFrm_AA_ModalAdd1::showEvent(QShowEvent *event)
{
    TChildForm::showEvent(event);
    // A window hidden and shown again gets another show event; a second editor would be laid over
    // the order being typed.
    if (m_shown)
        return;
    m_shown = true;
    m_editor = PlaceEditor(this, m_kind);
    if (m_editor) {
        m_editor->EditMode = 0;
        m_editor->BillId = 0;
        m_editor->LoadBill();
    }
}

bool TFrm_AA_ModalAdd1::HoldsUnsavedWork() const
{
    return m_editor && m_editor->HasUnsavedWork();
}

bool TFrm_AA_ModalAdd1::DropUnsavedWork()
{
    return AskDiscardUnsaved(this);
}

void TFrm_AA_ModalAdd1::N1Click()
{
    if (m_kind != 0 || !m_editor)
        return;
    // A copy not made is dropped: the next new order must not take it.
    const auto dropCopy = [] {
        CopySourceHeaderId = 0;
        CopySourceLinesId = 0;
    };
    // Tested before the unsaved work, so the operator is not asked to discard an order that is
    // just being stored.
    if (m_editor->isSaving()) {
        dropCopy();
        ShowInfoBox(CopyWhileSavingText, m_editor);
        return;
    }
    if (m_editor->HasUnsavedWork() && !AskDiscardUnsaved(this)) {
        dropCopy();
        return;
    }
    // The same editor starts over; its EditMode is still the 0 set at the first show.
    m_editor->LoadBill();
}

// ---- the edit window ------------------------------------------------------------------------

TFrm_AA_ModalEdit1::TFrm_AA_ModalEdit1(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Frm_AA_ModalEdit1"));
    setWindowTitle(QStringLiteral("修改单据"));
    Changed = false;
}

void TFrm_AA_ModalEdit1::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        m_editor = PlaceEditor(this, BillKind);
        if (m_editor) {
            m_editor->EditMode = 1;
            m_editor->BillId = BillId;
            m_editor->LockState = LockState;
            m_editor->LoadBill();
        }
        setWindowTitle(LockState != 0 ? QStringLiteral("单据明细") : QStringLiteral("修改单据"));
        SizeFormToWorkArea(this);
        EnforceMinFormSize(this);
    }
    QDialog::showEvent(event);
}

void TFrm_AA_ModalEdit1::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    EnforceMinFormSize(this);
}

bool TFrm_AA_ModalEdit1::HoldsUnsavedWork() const
{
    return m_editor && m_editor->HasUnsavedWork();
}

void TFrm_AA_ModalEdit1::reject()
{
    // Returning without the base call keeps the dialog open. Otherwise QDialog::reject goes on to
    // done(), which hands over Changed.
    if (HoldsUnsavedWork() && !AskDiscardUnsaved(this))
        return;
    QDialog::reject();
}

void TFrm_AA_ModalEdit1::done(int result)
{
    // Accepting and rejecting both end here, so Changed is current before exec() returns to the
    // caller. Without an editor it keeps the value it had.
    if (m_editor)
        Changed = m_editor->Changed;
    QDialog::done(result);
}

void RegisterOrderHostOpeners()
{
    RegisterChildOpener(QStringLiteral("TFrm_AA_ModalAdd1"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_AA_ModalAdd1(parent); });
}
