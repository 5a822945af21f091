// Enter on a focused button presses that button, as Space does, in every window. Qt alone
// presses a dialog's default button instead, and nothing at all outside dialogs, so a keyboard
// chain that ends on a button would stop there.
#pragma once

// Installs the rule on the running application; a second call does nothing.
void InstallButtonEnterKey();

// Alt with a character is a command key (a button's or a label's mnemonic, a window's
// shortcut), never text: one that no shortcut took reaches a box and would type the character
// there (Qt's boxes take it as text). The box gets nothing. A second call does nothing.
void InstallAltLetterKey();
