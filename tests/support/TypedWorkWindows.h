// Windows holding the operator's typed work for the tests of what would end them all (the
// exit, the lock's exit, a restore): one box whose typed text is not saved, asking
// DiscardUnsavedText before it goes, as the documents do.
#pragma once

#include "shell/ChildWindow.h"
#include "shared/UnsavedWork.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

// A child window of the main window.
class TypedChildForm : public TChildForm
{
public:
    explicit TypedChildForm(const QString &caption)
        : TChildForm(caption)
    {
        box = new QLineEdit(this);
        (new QVBoxLayout(this))->addWidget(box);
        setFocusProxy(box);
    }
    bool HoldsUnsavedWork() const override { return box->isModified(); }

    QLineEdit *box;

protected:
    bool DropUnsavedWork() override { return AskDiscardUnsaved(this); }
};

// A window of its own, as the modal editors are.
class TypedEditorDialog : public QDialog, public UnsavedWorkHolder
{
public:
    explicit TypedEditorDialog(QWidget *parent = nullptr)
        : QDialog(parent)
    {
        box = new QLineEdit(this);
        (new QVBoxLayout(this))->addWidget(box);
    }
    bool HoldsUnsavedWork() const override { return box->isModified(); }

    QLineEdit *box;
};
