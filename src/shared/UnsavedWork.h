// Typed work that is not saved: the question asked before it goes, and the windows that may
// hold it (documents, the master-data editors), found by whatever would end them all.
#pragma once

#include <QString>

class QWidget;

inline const QString DiscardUnsavedText = QStringLiteral("单据尚未保存，是否放弃？");

// Asked before a window holding typed work that is not saved goes: true to drop the work;
// Enter (the default answer) and Esc keep the window.
bool AskDiscardUnsaved(QWidget *parent);

// A window that may hold the operator's typed work that is not saved.
class UnsavedWorkHolder
{
public:
    virtual bool HoldsUnsavedWork() const = 0;

protected:
    ~UnsavedWorkHolder() = default;
};

// Whether a shown window of its own (a modal editor, however deep) holds typed work that is
// not saved. The windows inside the main window's area are the main window's to ask.
bool ShownWindowHoldsUnsavedWork();
