// Enter on a focused button presses that button, as Space does, in every window. Qt alone
// presses a dialog's default button instead, and nothing at all outside dialogs, so a keyboard
// chain that ends on a button would stop there.
#pragma once

// Installs the rule on the running application; a second call does nothing.
void InstallButtonEnterKey();
