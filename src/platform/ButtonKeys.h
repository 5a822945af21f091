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

// A radio group by the keyboard, as every desktop gives it: Tab and Shift+Tab enter a group at
// its checked button, and an arrow key chooses the button it moves to (a click: the button's
// window hears it as one). Groups are the buttons of an exclusive button group, or the
// auto-exclusive buttons of one parent. A second call does nothing.
void InstallRadioGroupKeys();
