// Shift+F10 opens the context menu of the focused widget, as the Menu key does, in every window:
// a keyboard context-menu event at the widget's cursor (a grid's current cell), which the
// widget or one of its parents answers with its menu. The desktop makes that event of the Menu
// key itself; of Shift+F10 it makes nothing. A widget that takes Shift+F10 itself keeps it.
#pragma once

// Installs the rule on the running application; a second call does nothing.
void InstallShiftF10MenuKey();
