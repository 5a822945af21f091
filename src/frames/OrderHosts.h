// The two windows that host an order editor: the child window of new orders and the modal
// window of an existing order. They choose the editor by document kind: kind 0 is the sales
// editor, the outsourcing editor kind 1; each folder registers its own.
#pragma once

#include "frames/OrderEditor.h"
#include "shell/ChildWindow.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QMenu;
class QAction;

inline const QString CopyWhileSavingText = QStringLiteral("正在保存单据，请保存完成后再复制单据！");

// Makes the editor of a document kind, owned by the host.
using OrderEditorFactory = std::function<TOrderEditor *(QWidget *host)>;
// A later registration replaces the earlier one; an empty factory removes it.
void RegisterOrderEditor(int kind, OrderEditorFactory factory);
// The editor of the kind, or null when none is registered (the window stays empty).
TOrderEditor *MakeOrderEditor(int kind, QWidget *host);

// The child window of new orders, "业务开单" or "外协开单" by the kind read once at creation.
class TFrm_AA_ModalAdd1 : public TChildForm
{
    Q_OBJECT
public:
    explicit TFrm_AA_ModalAdd1(QWidget *owner = nullptr);

    int billKind() const { return m_kind; }
    TOrderEditor *editor() const { return m_editor; }

    QMenu *Pop_CopyData = nullptr;
    QAction *N1 = nullptr;

    // "复制单据": the hosted sales editor starts a new order copied from the pending source.
    // While a save is under way the copy is refused (CopyWhileSavingText) and dropped: the
    // save's reload would take it otherwise. An order holding typed work asks
    // DiscardUnsavedText first; the default answer keeps it and drops the copy.
    void N1Click();

    // The caption of a kind.
    static QString CaptionOfKind(int kind);

    // The order typed in is not saved (TOrderEditor::HasUnsavedWork): whatever closes the
    // window asks DiscardUnsavedText first.
    bool HoldsUnsavedWork() const override;

protected:
    void showEvent(QShowEvent *event) override;
    bool DropUnsavedWork() override;

private:
    int m_kind = 0;
    QPointer<TOrderEditor> m_editor;
    bool m_shown = false;
};

// The modal window of an existing order.
class TFrm_AA_ModalEdit1 : public QDialog, public UnsavedWorkHolder
{
    Q_OBJECT
public:
    explicit TFrm_AA_ModalEdit1(QWidget *owner = nullptr);

    int BillId = 0;
    int BillKind = 0;
    int LockState = 0;
    bool Changed = false;

    TOrderEditor *editor() const { return m_editor; }

    // The order changed and not saved (TOrderEditor::HasUnsavedWork).
    bool HoldsUnsavedWork() const override;
    void done(int result) override;
    // Esc, the close button and "退出(&C)": an order changed and not saved asks
    // DiscardUnsavedText first; the default answer keeps the window.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<TOrderEditor> m_editor;
    bool m_shown = false;
};

// Registers the child opener of "TFrm_AA_ModalAdd1" with the main window; the registrations of
// the editors' folders run it.
void RegisterOrderHostOpeners();
