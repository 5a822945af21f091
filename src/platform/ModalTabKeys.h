// Ctrl+Tab and Ctrl+PageDown (forward), Ctrl+Shift+Tab and Ctrl+PageUp (back) in a modal window
// switch that window's own tabs and go no further: the window area of the main window behind it
// would otherwise take Ctrl+Tab and switch its child windows under the dialog. The tabs are
// those of the tab widget holding the focus, else the first shown one; hidden and disabled
// tabs are passed over; a window without tabs swallows the keys.
#pragma once

// Installs the rule on the running application; a second call does nothing.
void InstallModalTabKeys();
