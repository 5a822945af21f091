// The shell's own windows that the main window opens by class name, registered like those of
// the higher folders (the executable calls this at start-up).
#pragma once

void RegisterShellOpeners();
