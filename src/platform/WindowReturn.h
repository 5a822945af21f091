// A modal window that closes hands the activation back to the window it was opened over. The
// window manager is meant to do so, but one told of a box and its dialog going at once (a
// discard answered yes, the dialog closing behind its box) may leave no window focused at
// all, and the operator's keys would go nowhere. Under X the window under a focused box takes
// the input focus before the box goes, so that no key typed meanwhile goes to the desktop.
#pragma once

// Installs the rule on the running application; a second call does nothing.
void InstallWindowReturn();
