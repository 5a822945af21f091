// The keys of a picker's search box: the list beside it is walked and picked from without
// leaving the box.
#pragma once

#include <QString>
#include <functional>

class GridView;
class QLineEdit;

// Shown on the picker's status line.
inline const QString PickKeysText = QStringLiteral("Ctrl+Enter 选择");

// Up and Down in the search box move the list's current row as they do in the list itself
// (the row becomes the highlighted one), Ctrl+Enter runs pick. The box's other keys are left
// to the box and its window.
void InstallPickerKeys(QLineEdit *search, GridView *list, std::function<void()> pick);
