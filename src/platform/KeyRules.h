// The keys and focus rules that hold in every window of the program, each an application
// filter of its own: Enter presses a focused button (ButtonKeys.h), Alt with a letter is never
// text (ButtonKeys.h), a radio group is entered at its checked button and its arrows choose
// (ButtonKeys.h), a closing modal window hands the activation back (WindowReturn.h),
// Shift+F10 opens the focused widget's menu (MenuKey.h), a dialog opens on its first box with
// the text selected (EnterChain.h) and Ctrl+Tab in a modal window switches its own tabs
// (ModalTabKeys.h). The program and the tests install them through this one call; a second
// call does nothing.
#pragma once

void InstallKeyRules();
