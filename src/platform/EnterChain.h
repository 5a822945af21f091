// Entering a box as Tab enters it, the one way every Enter chain of the program moves on and
// every dialog opens: the tab pages the box lies on come forward, and its text is selected, so
// what is typed next replaces it rather than being appended to it. The editors of a stored
// record and the settings dialogs open on the caret after the text instead (OpenOnCaret).
#pragma once

#include <QList>

class QEvent;
class QObject;
class QWidget;

// Focuses the widget as Tab does: the pages of tab widgets it lies on come forward, and the
// text of a line box (a date or drop-down box, an editable combo, a spin box) is selected, also
// when the box held the focus already. A masked box keeps the caret where its mask puts it.
void EnterAsTab(QWidget *widget);

// Selects the whole text of a line box, an editable combo or a spin box, and a date box's
// first section (as Tab does); nothing for other widgets, read-only boxes and masked ones.
void SelectBoxText(QWidget *widget);

// Enter in one widget of the chain enters the next one (EnterAsTab); true when the key was
// taken (the last widget of the chain takes no Enter).
bool FollowEnterChain(QObject *watched, QEvent *event, const QList<QWidget *> &chain);

// One link of a chain given as a table: Enter in control enters next, or the second target
// while next is disabled (a save button during a save, say).
struct EnterLink
{
    QWidget *control = nullptr;
    QWidget *next = nullptr;
    QWidget *nextWhenDisabled = nullptr;
};
bool FollowEnterChain(QObject *watched, QEvent *event, const QList<EnterLink> &links);

// A dialog that puts the caret after the text of the box it opens on, where the operator goes
// on typing (an editor of a stored record, a settings dialog): its first focus selects nothing.
// Called before the dialog first shows.
void OpenOnCaret(QWidget *dialog);
bool OpensOnCaret(const QWidget *dialog);

// The box a dialog opens on, once the dialog is filled (and again after a refused save): the
// caret after its last character in a dialog that opens on the caret, else entered as Tab
// enters it, its text selected.
void FocusOpeningBox(QWidget *box);

// A dialog opens on its first box with the text selected: the first focus a dialog gives a line
// box at its first showing selects its text (SelectBoxText), whatever set the focus. Only that
// first focus: the focus coming back after a question, or to a dialog restored after it or its
// owner was minimised, or shown once more, keeps the caret where it was; drop-downs and popups
// are no dialogs. In a dialog that opens on the caret that first focus selects nothing, though
// it comes with the Tab reason (as QDialog gives it). Installed once by InstallKeyRules; a
// second call does nothing.
void InstallFirstBoxSelection();
