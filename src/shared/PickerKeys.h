// The keys of a picker: its list is walked from the search box and picked from wherever the
// focus is, the box or the list; its buttons stand in the Tab chain. Shown as a drop-down, a
// picker frame that names its search box as its focus proxy gets every character typed into
// the box or cell it drops from, the first one included (FocusDropDownControl in
// platform/DropDownBox.h, whatever panel the host put it on).
#pragma once

#include <QString>
#include <functional>

class GridView;
class QEvent;
class QLineEdit;
class QToolButton;
class QWidget;

// Shown on the picker's status line.
inline const QString PickKeysText = QStringLiteral("Ctrl+Enter 选择");

// A key press of Ctrl with Return or the keypad's Enter.
bool IsPickKey(const QEvent *event);

// Up and Down in the search box move the list's current row as they do in the list itself
// (the row becomes the highlighted one); a character typed in the list goes to the end of the
// search box, which takes the focus, so a word is typed wherever the focus starts; Ctrl+Enter
// in the box or in the list runs pick and goes no further, so the window's own Enter never
// sees it. The other keys (Space ticks a row) are left to the box, the list and their window.
void InstallPickerKeys(QLineEdit *search, GridView *list, std::function<void()> pick);

// A button of a drop-down picker (查询, 清空数据, 新增, 退出): flat, and reached by Tab (Enter or
// Space presses it) while a click leaves the focus where it was.
QToolButton *MakePickerButton(QWidget *parent, const char *name, const QString &caption,
                              const QString &hint = QString());
